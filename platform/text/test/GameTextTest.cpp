/*
 * GoogleTest cases that pin the game-text conversions. They check that every nonzero byte survives
 * a round trip and that sample bytes decode as Windows-1252 and encode back. They also cover which
 * characters are refused and how, how file names fall back to raw bytes, and how message text is
 * escaped and cut.
 */
#include <gtest/gtest.h>
#include <platform/GameText.h>
#include <string>

using platform::gameTextForMessage;
using platform::gameTextToUtf8;
using platform::utf8ToGameText;

namespace {

TEST(GameText, EveryByteComesBackAsItWas) {
    std::string all;
    // The string holds each byte from 1 to 255 once, 255 bytes in all.
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const auto encoded = utf8ToGameText(gameTextToUtf8(all));
    ASSERT_TRUE(encoded.ok);
    EXPECT_EQ(encoded.bytes, all);
}

TEST(GameText, DecodesAsWindows1252) {
    struct Case {
        const char* bytes;
        const char* utf8;
    };
    // Each case is checked in both directions: bytes to UTF-8, then UTF-8 back to the same bytes.
    const Case cases[] = {
        {"Cr\xfcte 1", "Cr\xc3\xbcte 1"}, // ü, 0xA0-0xFF as Latin-1
        {"\x80", "\xe2\x82\xac"},         // € from the defined 0x80-0x9F
        {"\x8a\x9f", "\xc5\xa0\xc5\xb8"}, // Š Ÿ
        {"\x81\x8d\x8f\x90\x9d", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"}, // undefined: C1
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The trace prints the input bytes, so a failure shows which case broke.
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(gameTextToUtf8(c.bytes), c.utf8);
        const auto back = utf8ToGameText(c.utf8);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.bytes, c.bytes);
    }
}

TEST(GameText, RefusesWhatTheCodePageCannotHold) {
    struct Case {
        const char* utf8;
        char32_t refused;
        const char* named;
    };
    // The literal is split after \x9f because the escape would otherwise swallow the hex digit
    // 'e'.
    const Case cases[] = {
        {"Stra\xc3\x9f"
         "e \xe2\x86\x92 north",
         0x2192, "\xe2\x86\x92"},          // an arrow after ß
        {"\xc4\x8c", 0x010C, "\xc4\x8c"},  // Č
        {"x\xc2\x80", 0x0080, "\xc2\x80"}, // U+0080: 0x80 is the euro sign
        {"\xf0\x9f\x98\x80", 0x1F600, "\xf0\x9f\x98\x80"},
        {"bad \xfc byte", 0xFC, ""}, // not UTF-8 at all
        {"\xc0\xaf", 0xC0, ""},      // over-long
        {"\xed\xa0\x80", 0xED, ""},  // a surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const auto encoded = utf8ToGameText(c.utf8);
        EXPECT_FALSE(encoded.ok);
        EXPECT_TRUE(encoded.bytes.empty());
        EXPECT_EQ(encoded.refused, c.refused);
        EXPECT_EQ(encoded.refusedUtf8, c.named);
        const auto message = platform::refusedCharacterMessage(encoded);
        // The quoted character is only checked when one was named. Cases with an empty name get
        // the "not a character" message instead.
        if (*c.named) {
            EXPECT_NE(message.find(std::string("\"") + c.named + "\""), std::string::npos) << message;
        }
    }
}

TEST(GameText, FileNamesBecomeLevelTextAsTheDiskSpellsThem) {
    struct Case {
        const char* file;
        bool ok;
        const char* level;
    };
    const Case cases[] = {
        {"Cr\xc3\xbcte.rif", true, "Cr\xfcte.rif"}, // UTF-8, as Linux names it
        {"Cr\xfcte.rif", true, "Cr\xfcte.rif"},     // Latin-1 bytes are kept
        {"walls\\\xe2\x82\xac.rim", true, "walls\\\x80.rim"},
        {"plain.rif", true, "plain.rif"},
        {"snow\xe2\x98\x83.rif", false, ""}, // a snowman has no byte in the code page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto encoded = platform::fileNameToGameText(c.file);
        EXPECT_EQ(encoded.ok, c.ok);
        EXPECT_EQ(encoded.bytes, c.level);
    }
}

TEST(GameText, MessageTextEscapesControlsAndIsCut) {
    EXPECT_EQ(gameTextForMessage("a\nb\tc\\d"), "a\\nb\\tc\\\\d");
    // 0x01, 0x7F and the undefined 0x81 are escaped as \xHH in uppercase hex, while 0xFC decodes
    // to ü in UTF-8.
    EXPECT_EQ(gameTextForMessage("\x01\x7f\x81 \xfc"), "\\x01\\x7F\\x81 \xc3\xbc");
    // This 29-character text is under the default limit of 64, so its own "..." passes through and
    // only the line break is escaped.
    EXPECT_EQ(gameTextForMessage("... and 0 more\n... and 0 more"), "... and 0 more\\n... and 0 more");
    // 100 characters are cut to 8 with "..." added, while exactly 8 on the next line are left
    // whole.
    EXPECT_EQ(gameTextForMessage(std::string(100, 'x'), 8), "xxxxxxxx...");
    EXPECT_EQ(gameTextForMessage(std::string(8, 'x'), 8), "xxxxxxxx");
}

} // namespace
