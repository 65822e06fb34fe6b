/*
 * Tests the text hive format through HiveFile::parse and HiveFile::write. One test feeds every
 * kind of value line and key escape, one writes an awkward tree and reads it back, one lists
 * malformed texts that must each fail with a message, and one checks that repeated key sections
 * merge. The helpers wrap a body in the magic first line and the closing END line that an accepted
 * text needs.
 */
#include "HiveFile.h"

#include <gtest/gtest.h>
#include <platform/Registry.h>
#include <string>

namespace {

using platform::HiveFile;
using platform::RegistryKey;

// On failure the parser's message and the whole text are printed, and the null result is still
// returned so the caller's ASSERT stops the test.
std::unique_ptr<RegistryKey> parse(const std::string& text) {
    std::string error;
    auto root = HiveFile::parse(text, error);
    EXPECT_TRUE(root) << error << "\n" << text;
    return root;
}

std::string hive(const std::string& body) {
    return std::string(HiveFile::kMagic) + "\n" + body + "END\n";
}

// Copies the raw bytes and adds no terminator.
std::vector<BYTE> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(HiveFileTest, ReadsEveryFormOfValue) {
    // Covers a comment line, a value before any key section (it goes to the root), leading blanks
    // and a trailing carriage return, and key names escaped with percent and two hex digits.
    const auto root = parse(hive("; a comment\n"
                                 "\"RootValue\"=dword:1\n"
                                 "[Software\\Maker]\n"
                                 "  @=\"default\"  \r\n"
                                 "\"Text\"=\"a\\\"b\\\\c\\n\\r\\t\\x00\\xFf\"\n"
                                 "\"Path\"=expand:\"%HOME%\"\n"
                                 "\"Number\"=dword:0000002A\n"
                                 "\"Blob\"=hex:00, ff ,10\n"
                                 "\"Nothing\"=hex:\n"
                                 "\"Multi\"=hex(7):61,00,00\n"
                                 "[Software\\Odd%5b%25%0A]\n"
                                 "\n"));
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->value("RootValue"));
    // dword:1 is stored as four little-endian bytes.
    EXPECT_EQ(root->value("RootValue")->data, (std::vector<BYTE>{1, 0, 0, 0}));
    // Lookups ignore case, but the key keeps the case it was written with.
    const RegistryKey* maker = root->child("SOFTWARE")->child("maker");
    ASSERT_TRUE(maker);
    EXPECT_EQ(maker->name(), "Maker");
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Case cases[] = {
        {"", REG_SZ, bytes(std::string_view("default\0", 8))},
        {"Text", REG_SZ, bytes(std::string_view("a\"b\\c\n\r\t\0\xff\0", 11))},
        {"Path", REG_EXPAND_SZ, bytes(std::string_view("%HOME%\0", 7))},
        {"Number", REG_DWORD, {0x2a, 0, 0, 0}},
        {"Blob", REG_BINARY, {0, 0xff, 0x10}},
        {"Nothing", REG_BINARY, {}},
        {"Multi", REG_MULTI_SZ, {'a', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* value = maker->value(c.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
    // %5b, %25 and %0A decode to '[', '%' and a newline inside the key name.
    EXPECT_TRUE(root->child("Software")->child("Odd[%\n"));
}

TEST(HiveFileTest, WrittenTextReadsBackTheSame) {
    // Each value is one the writer must escape or keep exactly: a string of two zeros, control and
    // high bytes, text without a terminator, an empty expand string, a three-byte dword, an
    // unknown type, plus an empty subkey and a key name with quotes, brackets and percent.
    RegistryKey root;
    root.setValue("rootvalue", REG_DWORD, {1, 2, 3, 4});
    RegistryKey& a = root.addChild("Software");
    RegistryKey& b = a.addChild("Maker \"x\" [y] %z \x01\xe4");
    b.setValue("", REG_SZ, bytes(std::string_view("\0\0", 2)));
    b.setValue("s", REG_SZ, bytes(std::string_view("\x7f\x80\"\\\n", 6)));
    b.setValue("n", REG_SZ, bytes("no terminator"));
    b.setValue("e", REG_EXPAND_SZ, {});
    b.setValue("d", REG_DWORD, {1, 2, 3});
    b.setValue("q", 0xffffffff, {0});
    a.addChild("Empty");
    const std::string text = HiveFile::write(root, "HKEY_CURRENT_USER");
    const auto back = parse(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->sameContent(root)) << text;
    // Writing the parsed tree again must give the same text, so the written form is stable and not
    // just equivalent.
    EXPECT_EQ(HiveFile::write(*back, "HKEY_CURRENT_USER"), text);
}

TEST(HiveFileTest, RefusesMalformedText) {
    // Builds a path of QM_REG_MAX_DEPTH + 1 names, which must be refused.
    const std::string deep = [] {
        std::string path = "k";
        for (int i = 0; i < QM_REG_MAX_DEPTH; ++i)
            path += "\\k";
        return path;
    }();
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text breaks one rule, among them key escapes that yield a backslash or zero byte, a
    // 256-character key name, a dword of nine hex digits and hex bytes that are not two digits
    // each.
    const Case cases[] = {
        {"empty", ""},
        {"other first line", "Windows Registry Editor Version 5.00\n[a]\nEND\n"},
        {"no END", std::string(HiveFile::kMagic) + "\n[a]\n\"v\"=dword:1\n"},
        {"text after END", hive("") + "[a]\n"},
        {"unclosed key", hive("[a\n")},
        {"empty key name", hive("[a\\\\b]\n")},
        {"empty key path", hive("[]\n")},
        {"bad key escape", hive("[a%g0]\n")},
        {"short key escape", hive("[a%4]\n")},
        {"raw bracket in key", hive("[a]b]\n")},
        {"escaped backslash in key", hive("[a%5cb]\n")},
        {"escaped zero in key", hive("[a%00b]\n")},
        {"zero in value name", hive("[a]\n\"a\\x00\"=dword:1\n")},
        {"key name too long", hive("[" + std::string(256, 'x') + "]\n")},
        {"keys too deep", hive("[" + deep + "]\n")},
        {"unquoted name", hive("[a]\nv=dword:1\n")},
        {"empty quoted name", hive("[a]\n\"\"=dword:1\n")},
        {"missing =", hive("[a]\n\"v\" dword:1\n")},
        {"unclosed string", hive("[a]\n\"v\"=\"abc\n")},
        {"unknown escape", hive("[a]\n\"v\"=\"\\q\"\n")},
        {"short \\x", hive("[a]\n\"v\"=\"\\x4\"\n")},
        {"raw control byte", hive("[a]\n\"v\"=\"a\x01\"\n")},
        {"raw high byte", hive("[a]\n\"v\"=\"\xe4\"\n")},
        {"dword too long", hive("[a]\n\"v\"=dword:123456789\n")},
        {"dword empty", hive("[a]\n\"v\"=dword:\n")},
        {"bad hex", hive("[a]\n\"v\"=hex:1,2\n")},
        {"trailing comma", hive("[a]\n\"v\"=hex:01,\n")},
        {"bad type", hive("[a]\n\"v\"=hex(x):01\n")},
        {"unknown data", hive("[a]\n\"v\"=qword:1\n")},
        {"text after value", hive("[a]\n\"v\"=\"x\" y\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(HiveFile::parse(c.text, error), nullptr);
        // A refusal must also say why; an empty message fails the case.
        EXPECT_FALSE(error.empty());
    }
}

TEST(HiveFileTest, LaterLinesMergeIntoEarlierOnes) {
    // [a] is reopened after [A\b]; the second V replaces the first in place, keeping the first
    // name's case and position 0, and w is appended after it.
    const auto root = parse(hive("[a]\n\"v\"=dword:1\n[A\\b]\n[a]\n\"V\"=dword:2\n\"w\"=\"x\"\n"));
    ASSERT_TRUE(root);
    const RegistryKey* a = root->child("a");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->values().size(), 2u);
    EXPECT_EQ(a->values()[0].name, "v");
    EXPECT_EQ(a->values()[0].data, (std::vector<BYTE>{2, 0, 0, 0}));
    EXPECT_TRUE(a->child("B"));
}

} // namespace
