/*
 * Converts between Windows-1252 game bytes and UTF-8. Decoding maps each byte through decodeByte
 * and writes it with appendUtf8. Encoding reads characters with readUtf8, maps each back with
 * encodeCharacter, and stops at the first one that fails. fileNameToGameText reuses the encoder
 * but keeps input that is not UTF-8 as raw bytes. gameTextForMessage decodes byte by byte and
 * escapes control characters for one-line display.
 */
#include <array>
#include <cstdint>
#include <cstdio>
#include <platform/GameText.h>

namespace platform {
namespace {

// Windows-1252 from 0x80 to 0x9F; the undefined positions decode to the control character of
// the same number so that they come back as they were.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// For example, 0x80 maps to U+20AC, while the undefined 0x81 maps to U+0081.
char32_t decodeByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte; // ASCII and 0xA0-0xFF are the first 256 characters of Unicode
}

// The byte a character is written as, or -1 when the code page has none.
int encodeCharacter(char32_t c) {
    // U+0080 to U+009F are not returned here. Only those in the table have a byte, so U+0081 gives
    // 0x81 but U+0080 gives -1, because 0x80 holds the euro sign.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    // A linear search over the 32 entries: U+20AC is found at index 0 and gives 0x80.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

// U+20AC is written as E2 82 AC. Anything decodeByte returns is at most U+2122, so decoding never
// reaches the four-byte branch.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One UTF-8 character at `pos`; its length in `length`, 0 when the bytes there are not valid
// UTF-8 (over-long forms, surrogates and values past U+10FFFF included).
char32_t readUtf8(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    length = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    std::size_t count = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // Continuation bytes 0x80-0xBF and leads 0xF8-0xFF fall to the else branch. Leads C0 and C1
    // pass here but fail the minimum check below: C0 AF builds 0x2F, which is below 0x80.
    if ((lead & 0xE0) == 0xC0) {
        count = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short at the end of the text is refused rather than read past the end.
    if (pos + count > text.size())
        return 0;
    for (std::size_t i = 1; i < count; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // ED A0 80 builds U+D800, a surrogate, and is refused just like an over-long or too-large
    // value.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    length = count;
    return c;
}

// The 0x80-0x9F range is only reached through decoded values, which are the five undefined bytes.
bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

} // namespace

std::string gameTextToUtf8(std::string_view bytes) {
    std::string out;
    // Reserves an estimate only: bytes 0x80 and above take two or three UTF-8 bytes, so the string
    // may still grow.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char byte : bytes)
        appendUtf8(out, decodeByte(static_cast<unsigned char>(byte)));
    return out;
}

GameTextEncoding utf8ToGameText(std::string_view utf8) {
    GameTextEncoding result;
    result.bytes.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = 0;
        const char32_t c = readUtf8(utf8, pos, length);
        // Invalid UTF-8 (length 0) and a character with no byte both lead to byte < 0.
        const int byte = length == 0 ? -1 : encodeCharacter(c);
        if (byte < 0) {
            result.ok = false;
            // For invalid UTF-8 the refused value is the raw lead byte, such as 0xFC, and
            // refusedUtf8 stays empty. Callers tell the two kinds of refusal apart by that empty
            // string.
            result.refused = length == 0 ? static_cast<unsigned char>(utf8[pos]) : c;
            if (length != 0)
                result.refusedUtf8 = std::string(utf8.substr(pos, length));
            // Clearing the bytes means a refusal never carries a partial encoding.
            result.bytes.clear();
            return result;
        }
        result.bytes += static_cast<char>(byte);
        pos += length;
    }
    return result;
}

GameTextEncoding fileNameToGameText(std::string_view fileName) {
    GameTextEncoding encoding = utf8ToGameText(fileName);
    // Only the not-UTF-8 case falls back to raw bytes: "Cr\xfcte.rif" is kept, while a UTF-8 name
    // holding a snowman stays refused.
    if (!encoding.ok && encoding.refusedUtf8.empty())
        return GameTextEncoding{std::string(fileName), true, 0, {}};
    return encoding;
}

std::string refusedCharacterMessage(const GameTextEncoding& encoding) {
    char code[16];
    // %04X pads to at least four digits: 0xFC gives U+00FC, and 0x1F600 gives U+1F600.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(encoding.refused));
    if (encoding.refusedUtf8.empty())
        return std::string("The text holds ") + code +
               ", which is not a character, and cannot be stored in the level.";
    return "The character \"" + encoding.refusedUtf8 + "\" (" + code +
           ") cannot be stored in the level: its names are written in the Windows-1252 code page.";
}

std::string gameTextForMessage(std::string_view bytes, std::size_t maxCharacters) {
    std::string out;
    std::size_t characters = 0;
    for (const char byte : bytes) {
        // The check runs before each byte, so text of exactly maxCharacters characters gets no
        // "...". A limit of 0 turns any non-empty text into "...".
        if (characters == maxCharacters) {
            out += "...";
            break;
        }
        const char32_t c = decodeByte(static_cast<unsigned char>(byte));
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (isControl(c)) {
            char escaped[8];
            // Escapes the raw byte, so 0x81 becomes \x81, counted as one character though four are
            // written.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
            out += escaped;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            appendUtf8(out, c);
        }
        ++characters;
    }
    return out;
}

} // namespace platform
