/*
 * Loads the Treeloom library as a module and checks the banner written on load. It then checks
 * that TreeloomInit fills a size-checked table with the library's own exports, and that those
 * pointers can parse, edit, compile and reparse a tree. Slots are read both through named fields
 * and by position, so kEntryNames must follow the table's slot order.
 */
#include "RifTestTree.h"

#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <platform/DebugOutput.h>
#include <platform/ModuleLoader.h>

using riftest::Bytes;

namespace {

// Index i names the export expected in slot i; reordering this list would compare slots against
// the wrong exports.
const char* const kEntryNames[TREELOOM_ENTRY_COUNT] = {
    "ParseRif",         "CompileRif",       "ReleaseBuffer",   "CreateRifItem",   "DeleteRifItem",
    "SetRifItemName",   "GetRifItemName",   "SetRifItemData",  "GetRifItemData",  "IsRifItemFolder",
    "GetParentRifItem", "GetChildRifItem",  "GetNextRifItem",  "GetPrevRifItem",  "InsertRifItem",
    "RemoveRifItem",    "FindFirstRifItem", "FindNextRifItem", "GetRebShapeData", "ParseRifBuffer",
};

void* entryAt(const TREELOOMEXPORT& table, int index) {
    void* entry = nullptr;
    // Skips the first 8 bytes, which come before the entry slots, then steps one pointer width per
    // slot. memcpy reads the pointer without relying on its alignment.
    std::memcpy(&entry, reinterpret_cast<const char*>(&table) + 8 + index * sizeof(void*), sizeof entry);
    return entry;
}

} // namespace

TEST(TreeloomModuleTest, LoadingWritesTheBanner) {
    // RTLD_NOLOAD yields null only when the library is not yet in the process; the banner is
    // written on load, so this test must load it first.
    ASSERT_EQ(::dlopen((platform::executableFolder() + "/libTreeloom.so").c_str(), RTLD_NOW | RTLD_NOLOAD),
              nullptr)
        << "the library must not be loaded before this test";
    platform::DebugCapture capture;
    platform::Module treeloom("Treeloom.dll");
    ASSERT_TRUE(treeloom) << platform::lastModuleError();
    const std::string tildes(39, '~');
    const std::string text = capture.text();
    EXPECT_EQ(text.rfind(tildes + "\n Zor RIF parsing & compiling interface\n", 0), 0u) << text;
    // The banner starts with a 39-tilde line and the title line, and holds five lines in all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    // The last 40 characters are 39 tildes and a newline.
    EXPECT_EQ(text.substr(text.size() - 40), tildes + "\n");
}

TEST(TreeloomModuleTest, InitFillsTheTableWithTheLibrarysOwnExports) {
    platform::Module treeloom("Treeloom.dll");
    ASSERT_TRUE(treeloom);
    auto init = treeloom.function<PFN_TreeloomInit>("TreeloomInit");
    ASSERT_NE(init, nullptr);

    TREELOOMEXPORT table{};
    // TreeloomInit accepts only a table whose size word equals sizeof(TREELOOMEXPORT).
    table.dwSize = sizeof table;
    platform::DebugCapture capture;
    ASSERT_TRUE(init(&table));
    EXPECT_EQ(capture.text(), "Treeloom.dll initialized successfully.\n");
    EXPECT_EQ(table.dwVersion, TREELOOM_VERSION);
    for (int i = 0; i < TREELOOM_ENTRY_COUNT; ++i) {
        SCOPED_TRACE(kEntryNames[i]);
        EXPECT_NE(entryAt(table, i), nullptr);
        // Each slot must hold the same address the module exports under that name.
        EXPECT_EQ(entryAt(table, i), GetProcAddress(treeloom.handle(), kEntryNames[i]));
    }
}

TEST(TreeloomModuleTest, InitRefusesATableOfAnotherSize) {
    platform::Module treeloom("Treeloom.dll");
    auto init = treeloom.function<PFN_TreeloomInit>("TreeloomInit");
    ASSERT_NE(init, nullptr);
    // The sizes include both smaller and larger values, such as the real size minus or plus 8.
    for (uint32_t size : {0u, 80u, 84u, static_cast<uint32_t>(sizeof(TREELOOMEXPORT) - 8),
                          static_cast<uint32_t>(sizeof(TREELOOMEXPORT) + 8)}) {
        SCOPED_TRACE(size);
        TREELOOMEXPORT table{};
        table.dwSize = size;
        table.dwVersion = 0x5A5A5A5A;
        platform::DebugCapture capture;
        EXPECT_FALSE(init(&table));
        // A refused table is left as it was: the sentinel version survives and the first slot
        // stays null.
        EXPECT_EQ(table.dwVersion, 0x5A5A5A5Au);
        EXPECT_EQ(table.pfnParseRif, nullptr);
        EXPECT_EQ(capture.text(), "ERROR: Invalid parameter in Treeloom.dll: TreeloomInit(...)\n"
                                  "please pass a valid pointer to a an existing TREELOOMEXPORT structure\n"
                                  "which has been properly initialized. (dwSize = sizeof(TREELOOMEXPORT))\n");
    }
    EXPECT_FALSE(init(nullptr));
}

TEST(TreeloomModuleTest, TheTableParsesEditsAndCompiles) {
    platform::Module treeloom("Treeloom.dll");
    auto init = treeloom.function<PFN_TreeloomInit>("TreeloomInit");
    ASSERT_NE(init, nullptr);
    TREELOOMEXPORT t{};
    t.dwSize = sizeof t;
    ASSERT_TRUE(init(&t));

    const Bytes file = riftest::folder(
        "REBINFF2", {riftest::leaf("RIFVERSN", riftest::bytesOf("1")), riftest::folder("RBOBJECT", {})});
    RIFITEM* root = t.pfnParseRifBuffer(file.data(), file.size());
    ASSERT_NE(root, nullptr);
    // The lowercase name still finds RBOBJECT, so this lookup ignores case.
    RIFITEM* object = t.pfnFindFirstRifItem(root, "rbobject");
    ASSERT_NE(object, nullptr);
    RIFITEM* head = t.pfnCreateRifItem("OBJHEAD1", 0, "hi", 2);
    // The new leaf becomes RBOBJECT's last, and here only, child.
    ASSERT_TRUE(t.pfnInsertRifItem(head, object, RIFITEM_LAST));
    // Removing with 1 drops RIFVERSN from the tree, so the compiled bytes below lack it.
    t.pfnRemoveRifItem(t.pfnFindFirstRifItem(root, "RIFVERSN"), 1);

    uint32_t size = 0;
    void* compiled = t.pfnCompileRif(root, &size);
    ASSERT_NE(compiled, nullptr);
    const Bytes expected = riftest::folder(
        "REBINFF2", {riftest::folder("RBOBJECT", {riftest::leaf("OBJHEAD1", riftest::bytesOf("hi"))})});
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(compiled), static_cast<uint8_t*>(compiled) + size), expected);
    t.pfnReleaseBuffer(compiled);

    // ParseRif relies on the root's length field alone; RBOBJECT must come back as a folder.
    RIFITEM* again = t.pfnParseRif(expected.data());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(t.pfnIsRifItemFolder(t.pfnGetChildRifItem(again)));
    t.pfnDeleteRifItem(again);
    t.pfnDeleteRifItem(root);
}
