/*
 * Turns a RegistryKey tree into the hive text format and back again. write emits kMagic, a comment
 * naming the hive, the root's values, then every key depth-first as a "[path]" header followed by
 * its value lines, and a closing END line. parse walks the text line by line, using LineParser for
 * value lines and keyFromHeader for headers. It creates keys through ParsedKeys without sorting
 * them and sorts each parent's children once at the end. Any line that does not fit the form, or a
 * missing END, makes parse return null with a reason that names the line.
 */
#include "HiveFile.h"

#include <cstdio>
#include <optional>
#include <platform/Registry.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

// Lowercase digits for writing; hexDigit accepts both cases when reading.
const char kHex[] = "0123456789abcdef";

void appendHexByte(std::string& out, BYTE byte) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// Only ASCII 0x20 to 0x7e is written as it is, in both quoted texts and key names, so every line
// of the file stays ASCII and no byte in a name or value can split a line.
bool printable(BYTE c) {
    return c >= 0x20 && c <= 0x7e;
}

// For example, the text a"b followed by a newline and the byte 0xe9 is written as "a\"b\n\xe9"; a
// multibyte UTF-8 character becomes one \x escape per byte. quoted() reverses exactly these
// escapes.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        const BYTE c = static_cast<BYTE>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (printable(c)) {
                out += ch;
            } else {
                out += "\\x";
                appendHexByte(out, c);
            }
        }
    }
    out += '"';
}

// Escapes '%' (the escape marker), '[' and ']' (the header delimiters) and every non-printable
// byte as %hh: "a]b" becomes "a%5db".
void appendKeyName(std::string& out, std::string_view name) {
    for (char ch : name) {
        const BYTE c = static_cast<BYTE>(ch);
        if (printable(c) && c != '%' && c != '[' && c != ']') {
            out += ch;
        } else {
            out += '%';
            appendHexByte(out, c);
        }
    }
}

// Strings are written as text only when their data ends in a zero byte. The zero is dropped on
// writing and added back by stringData on parsing, so 61 62 00 round-trips as "ab". A string
// without it falls through to the hex(type) form, which keeps its exact bytes.
bool terminatedString(const RegistryValue& value) {
    return !value.data.empty() && value.data.back() == 0;
}

// Only called after terminatedString, so size() is at least 1 and the trailing zero is left out.
std::string_view dataText(const RegistryValue& value) {
    return {reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1};
}

// Writes the value name (@ for the default value), then its data in one of four forms: a quoted
// text, expand: plus a quoted text, dword:, or a hex list. Data of a type or length that does not
// fit the first three forms always takes the hex form.
void appendValue(std::string& out, const RegistryValue& value) {
    if (value.name.empty())
        out += '@';
    else
        appendQuoted(out, value.name);
    out += '=';
    if (value.type == REG_SZ && terminatedString(value)) {
        appendQuoted(out, dataText(value));
    } else if (value.type == REG_EXPAND_SZ && terminatedString(value)) {
        out += "expand:";
        appendQuoted(out, dataText(value));
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        // The bytes are little-endian: 78 56 34 12 gives dword:12345678. The top byte is cast
        // first, so the shift into bit 31 works on an unsigned value.
        const DWORD number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                             (static_cast<DWORD>(value.data[3]) << 24);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        out += text;
    } else {
        if (value.type == REG_BINARY) {
            out += "hex:";
        } else {
            char text[24];
            // Sized for "hex(" plus up to eight hex digits and "):"; an empty list writes "hex:"
            // alone, which hexList reads back as no bytes.
            std::snprintf(text, sizeof text, "hex(%x):", value.type);
            out += text;
        }
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            if (i != 0)
                out += ',';
            appendHexByte(out, value.data[i]);
        }
    }
    out += '\n';
}

// Writes depth-first, and each header holds the key's full escaped path: a root child "a" with a
// child "b" gives "[a]" and then "[a\b]". path is one shared buffer, extended here and cut back to
// mark afterwards so siblings never see each other's names. Keys without values still get a
// header, so empty keys survive.
void appendKey(std::string& out, const RegistryKey& key, std::string& path) {
    const std::size_t mark = path.size();
    if (!path.empty())
        path += '\\';
    appendKeyName(path, key.name());
    // A blank line before each header, for people editing the file; parse skips blank lines.
    out += '\n';
    out += '[';
    out += path;
    out += "]\n";
    for (const RegistryValue& value : key.values())
        appendValue(out, value);
    for (std::size_t i = 0; i < key.childCount(); ++i)
        appendKey(out, key.childAt(i), path);
    path.resize(mark);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the parts of one line; every failure gives a short reason.
class LineParser {
public:
    explicit LineParser(std::string_view line) : m_line(line) {}

    bool atEnd() const { return m_pos >= m_line.size(); }
    char peek() const { return atEnd() ? '\0' : m_line[m_pos]; }
    // The atEnd check matters because peek returns '\0' at the end, so take('\0') would otherwise
    // step past the line.
    bool take(char c) {
        if (peek() != c || atEnd())
            return false;
        ++m_pos;
        return true;
    }
    // substr clamps at the end of the line, so a shorter remainder simply does not match; the
    // cursor moves only on a match.
    bool takeWord(std::string_view word) {
        if (m_line.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }
    void skipBlanks() {
        while (!atEnd() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t'))
            ++m_pos;
    }

    // Exactly two digits; on failure the cursor stays where it was.
    std::optional<BYTE> hexByte() {
        if (m_pos + 2 > m_line.size())
            return std::nullopt;
        const int high = hexDigit(m_line[m_pos]);
        const int low = hexDigit(m_line[m_pos + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        m_pos += 2;
        return static_cast<BYTE>(high * 16 + low);
    }

    // A number of 1 to 8 hex digits.
    std::optional<DWORD> hexNumber() {
        DWORD number = 0;
        int digits = 0;
        while (!atEnd() && hexDigit(m_line[m_pos]) >= 0) {
            // A ninth digit fails instead of overflowing a DWORD, so "dword:123456789" is
            // rejected. The loop stops at the first non-hex character and leaves it for the caller
            // to check.
            if (++digits > 8)
                return std::nullopt;
            number = number * 16 + static_cast<DWORD>(hexDigit(m_line[m_pos++]));
        }
        if (digits == 0)
            return std::nullopt;
        return number;
    }

    std::optional<std::string> quoted(std::string& error) {
        if (!take('"')) {
            error = "a quoted text was expected";
            return std::nullopt;
        }
        std::string text;
        for (;;) {
            if (atEnd()) {
                error = "a quoted text is not closed";
                return std::nullopt;
            }
            const char c = m_line[m_pos++];
            if (c == '"')
                return text;
            if (c != '\\') {
                if (!printable(static_cast<BYTE>(c))) {
                    error = "a quoted text holds an unescaped control or non-ASCII byte";
                    return std::nullopt;
                }
                text += c;
                continue;
            }
            if (atEnd()) {
                error = "a quoted text ends in a backslash";
                return std::nullopt;
            }
            const char escape = m_line[m_pos++];
            switch (escape) {
            case '\\':
            case '"':
                text += escape;
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'x': {
                const std::optional<BYTE> byte = hexByte();
                if (!byte) {
                    error = "\\x is not followed by two hex digits";
                    return std::nullopt;
                }
                text += static_cast<char>(*byte);
                break;
            }
            default:
                error = "unknown escape in a quoted text";
                return std::nullopt;
            }
        }
    }

    // Blanks may surround the bytes and commas, so "01, 02" gives {1, 2}. An empty remainder gives
    // no bytes, and a trailing comma fails because hexByte finds nothing after it.
    std::optional<std::vector<BYTE>> hexList() {
        std::vector<BYTE> data;
        skipBlanks();
        if (atEnd())
            return data;
        for (;;) {
            skipBlanks();
            const std::optional<BYTE> byte = hexByte();
            if (!byte)
                return std::nullopt;
            data.push_back(*byte);
            skipBlanks();
            if (atEnd())
                return data;
            if (!take(','))
                return std::nullopt;
        }
    }

private:
    std::string_view m_line;
    std::size_t m_pos = 0;
};

// Adds back the terminating zero that dataText left out when writing.
std::vector<BYTE> stringData(const std::string& text) {
    std::vector<BYTE> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

// The keys a parse has made, by their parent and folded name: a hive's keys may come in any
// order, and keeping each key's subkeys sorted while reading would move them all for every key
// added out of order. They are sorted once at the end.
class ParsedKeys {
public:
    // Looks a key up by its parent and the RegistryKey::foldName form of its name, so headers
    // whose names fold alike reach the same key.
    RegistryKey* find(RegistryKey* parent, const std::string& name) {
        const auto it = m_keys.find(Key{parent, RegistryKey::foldName(name)});
        return it == m_keys.end() ? nullptr : it->second;
    }
    RegistryKey* add(RegistryKey* parent, std::string name) {
        std::string folded = RegistryKey::foldName(name);
        RegistryKey* key = &parent->appendChildUnsorted(std::move(name));
        m_keys.emplace(Key{parent, std::move(folded)}, key);
        // Each parent is recorded once, so sortAll sorts each list of children once.
        m_parents.insert(parent);
        return key;
    }
    void sortAll() {
        for (RegistryKey* parent : m_parents)
            parent->sortChildren();
    }

private:
    struct Key {
        RegistryKey* parent;
        std::string folded;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            // Combines the hash of the folded name with the pointer's hash, multiplied by 31.
            return std::hash<std::string>()(key.folded) ^ (std::hash<const void*>()(key.parent) * 31);
        }
    };
    std::unordered_map<Key, RegistryKey*, KeyHash> m_keys;
    std::unordered_set<RegistryKey*> m_parents;
};

// "[a\b%5dc]" -> the key below `root`, created as needed; NULL with `error` on a bad path.
RegistryKey* keyFromHeader(RegistryKey& root, ParsedKeys& keys, std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty key path";
        return nullptr;
    }
    RegistryKey* key = &root;
    int depth = 0;
    std::size_t start = 0;
    for (;;) {
        // find gives npos for the last name, and min turns that into the end of the path.
        const std::size_t end = std::min(path.find('\\', start), path.size());
        std::string name;
        for (std::size_t i = start; i < end; ++i) {
            const char c = path[i];
            if (c == '%') {
                // Both digits must lie before the end of this name (i + 2 < end), so an escape
                // cannot reach across a backslash.
                if (i + 2 >= end || hexDigit(path[i + 1]) < 0 || hexDigit(path[i + 2]) < 0) {
                    error = "bad %-escape in a key name";
                    return nullptr;
                }
                name += static_cast<char>(hexDigit(path[i + 1]) * 16 + hexDigit(path[i + 2]));
                i += 2;
            } else if (!printable(static_cast<BYTE>(c)) || c == '[' || c == ']') {
                error = "a key name holds an unescaped character";
                return nullptr;
            } else {
                name += c;
            }
        }
        if (name.empty()) {
            error = "a key path has an empty name";
            return nullptr;
        }
        // A %5c or %00 decoded inside a name is refused: a backslash separates names in a path.
        if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) {
            error = "a key name holds a backslash or a zero byte";
            return nullptr;
        }
        if (name.size() > QM_REG_MAX_KEY_NAME) {
            error = "a key name is too long";
            return nullptr;
        }
        // Depth counts names from the root, so "[a\b]" has depth 2.
        if (++depth > QM_REG_MAX_DEPTH) {
            error = "keys are nested too deeply";
            return nullptr;
        }
        // An existing key is reused, so a header repeated later, or a parent's header placed after
        // its child's (such as "[a\b]" and then "[a]"), reaches the same key.
        RegistryKey* next = keys.find(key, name);
        key = next ? next : keys.add(key, std::move(name));
        if (end == path.size())
            return key;
        start = end + 1;
    }
}

bool parseValueLine(RegistryKey& key, std::string_view line, std::string& error) {
    LineParser parser(line);
    std::string name;
    // '@' names the default value (an empty name); a quoted empty name is refused so that form has
    // only one spelling.
    if (!parser.take('@')) {
        std::optional<std::string> quotedName = parser.quoted(error);
        if (!quotedName)
            return false;
        if (quotedName->empty()) {
            error = "the default value is written @";
            return false;
        }
        if (quotedName->find('\0') != std::string::npos) {
            error = "a value name holds a zero byte";
            return false;
        }
        if (quotedName->size() > QM_REG_MAX_VALUE_NAME) {
            error = "a value name is too long";
            return false;
        }
        name = std::move(*quotedName);
    }
    if (!parser.take('=')) {
        error = "'=' expected after a value name";
        return false;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    // A leading quote means REG_SZ; every other kind starts with a prefix word.
    const bool plainText = parser.peek() == '"';
    if (plainText || parser.takeWord("expand:")) {
        type = plainText ? REG_SZ : REG_EXPAND_SZ;
        std::optional<std::string> text = parser.quoted(error);
        if (!text)
            return false;
        data = stringData(*text);
    } else if (parser.takeWord("dword:")) {
        type = REG_DWORD;
        const std::optional<DWORD> number = parser.hexNumber();
        if (!number) {
            error = "dword: needs one to eight hex digits";
            return false;
        }
        // Stored little-endian, the reverse of appendValue.
        data = {static_cast<BYTE>(*number), static_cast<BYTE>(*number >> 8), static_cast<BYTE>(*number >> 16),
                static_cast<BYTE>(*number >> 24)};
    } else if (parser.takeWord("hex")) {
        type = REG_BINARY;
        if (parser.take('(')) {
            const std::optional<DWORD> number = parser.hexNumber();
            if (!number || !parser.take(')')) {
                error = "hex( needs a type of one to eight hex digits and ')'";
                return false;
            }
            type = *number;
        }
        if (!parser.take(':')) {
            error = "':' expected after hex";
            return false;
        }
        std::optional<std::vector<BYTE>> bytes = parser.hexList();
        if (!bytes) {
            error = "bad hex byte list";
            return false;
        }
        data = std::move(*bytes);
    } else {
        error = "unknown kind of value data";
        return false;
    }
    // Trailing blanks are allowed; any other text after the data makes the line fail.
    parser.skipBlanks();
    if (!parser.atEnd()) {
        error = "unexpected text after the value";
        return false;
    }
    key.setValue(name, type, std::move(data));
    return true;
}

// Strips a trailing '\r' as well, so a file saved with CRLF line ends parses the same.
std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

} // namespace

// The END line marks a complete file: parse rejects text without it, so a file cut short is found
// out.
std::string HiveFile::write(const RegistryKey& root, std::string_view hiveName) {
    std::string out(kMagic);
    out += "\n; ";
    appendKeyName(out, hiveName);
    out += " of Quillmere's registry. Keep the form when editing by hand: a file that does not\n"
           "; follow it is set aside as .corrupt on the next write.\n";
    for (const RegistryValue& value : root.values())
        appendValue(out, value);
    std::string path;
    for (std::size_t i = 0; i < root.childCount(); ++i)
        appendKey(out, root.childAt(i), path);
    out += "\nEND\n";
    return out;
}

// The first line, after trimming, must be kMagic, so even a blank first line fails. Value lines
// before any header belong to the root, because current starts there. After END, only blank and
// comment lines may follow.
std::unique_ptr<RegistryKey> HiveFile::parse(std::string_view text, std::string& error) {
    auto root = std::make_unique<RegistryKey>();
    ParsedKeys keys;
    RegistryKey* current = root.get();
    bool sawMagic = false;
    bool sawEnd = false;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        std::string reason;
        if (!sawMagic) {
            if (line != kMagic) {
                error = "not a Quillmere registry hive (first line)";
                return nullptr;
            }
            sawMagic = true;
            continue;
        }
        if (line.empty() || line.front() == ';')
            continue;
        if (sawEnd) {
            reason = "text after END";
        } else if (line == "END") {
            sawEnd = true;
            continue;
        } else if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']')
                reason = "a key line does not end in ']'";
            else if ((current = keyFromHeader(*root, keys, line.substr(1, line.size() - 2), reason)))
                continue;
        } else if (parseValueLine(*current, line, reason)) {
            continue;
        }
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return nullptr;
    }
    // Reached only for empty text, since any first line is either kMagic or an immediate failure.
    if (!sawMagic) {
        error = "empty file";
        return nullptr;
    }
    if (!sawEnd) {
        error = "the file is truncated (no END line)";
        return nullptr;
    }
    // Sorting happens only once the whole file has parsed, as ParsedKeys' comment describes.
    keys.sortAll();
    return root;
}

} // namespace platform
