/*
 * Checks the table-copying rules without the libraries: the tests hand the Bind functions tables
 * of fake, distinct pointer values and read the slots back. Each test ends by clearing the slots
 * and rebinding the real libraries, so tests that run after it find the slots filled.
 */
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Copying an integer into the pointer's bytes gives a non-null value that differs for each n (n =
// 4 gives 0x1040). These values are only compared, never called.
template <typename F> F fake(std::uintptr_t n) {
    F f;
    const std::uintptr_t value = 0x1000 + n * 0x10;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

// Every pointer-sized word from index 3 on gets its own value (word 5 holds 0x1050). The first
// three words stay zero, and dwSize is set for each case.
PACKWELLEXPORT fakePackwell() {
    PACKWELLEXPORT t{};
    auto* entries = reinterpret_cast<std::uintptr_t*>(&t);
    for (std::size_t i = 3; i < sizeof t / sizeof(std::uintptr_t); ++i)
        entries[i] = 0x1000 + i * 0x10;
    return t;
}

} // namespace

TEST(ModuleSlotsTest, TreeloomSlotsComeFromTheTableAndAShortTableLeavesTheBoundedParserOut) {
    TREELOOMEXPORT t{};
    t.dwSize = sizeof t;
    t.pfnParseRif = fake<PFN_ParseRif>(1);
    t.pfnFindNextRifItem = fake<PFN_FindNextRifItem>(2);
    t.pfnGetRebShapeData = fake<PFN_GetRebShapeData>(3);
    t.pfnParseRifBuffer = fake<PFN_ParseRifBuffer>(4);
    BindTreeloomSlots(&t);
    EXPECT_EQ(g_pfnParseRif, t.pfnParseRif);
    EXPECT_EQ(g_pfnFindNextRifItem, t.pfnFindNextRifItem);
    EXPECT_EQ(g_pfnGetRebShapeData, t.pfnGetRebShapeData);
    EXPECT_EQ(g_pfnParseRifBuffer, t.pfnParseRifBuffer);

    // The table now ends exactly where the bounded parser begins, so holds fails for it by one
    // pointer while the block is still copied.
    t.dwSize = offsetof(TREELOOMEXPORT, pfnParseRifBuffer);
    BindTreeloomSlots(&t);
    EXPECT_EQ(g_pfnParseRif, t.pfnParseRif);
    EXPECT_EQ(g_pfnParseRifBuffer, nullptr);

    // This size is too short even for the block, so every Treeloom slot comes back empty.
    t.dwSize = 8;
    BindTreeloomSlots(&t);
    EXPECT_EQ(g_pfnParseRif, nullptr);
    ClearTreeloomSlots();
    bindings::BindGameLibraries();
}

TEST(ModuleSlotsTest, PackwellVariantsBySize) {
    PACKWELLEXPORT t = fakePackwell();
    struct Case {
        std::size_t size;
        bool zorFolder, archiveName, anything;
    };
    // The last two sizes match no variant; they check that being close to a valid size still fills
    // nothing.
    const Case cases[] = {
        {PACKWELLEXPORT_SIZE_92, true, true, true},        {PACKWELLEXPORT_SIZE_88, true, false, true},
        {PACKWELLEXPORT_SIZE_84, false, false, true},      {PACKWELLEXPORT_SIZE_84 + 4, false, false, false},
        {PACKWELLEXPORT_SIZE_76 + 8, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        t.dwSize = c.size;
        BindPackwellSlots(&t);
        EXPECT_EQ(g_pfnGetZorFolder != nullptr, c.zorFolder);
        EXPECT_EQ(g_pfnGetFFLArchiveName != nullptr, c.archiveName);
        // GetRIMFileInfo stands for "anything was copied", since every variant fills it.
        EXPECT_EQ(g_pfnGetRIMFileInfo != nullptr, c.anything);
        if (c.anything) {
            EXPECT_EQ(g_pfnReleaseMemory, t.pfnReleaseMemory);
            EXPECT_EQ(g_pfnCompressRIFFile, t.pfnCompressRIFFile);
            EXPECT_EQ(g_pfnGetNextFFLFileInfo, t.pfnGetNextFFLFileInfo);
            EXPECT_EQ(g_pfnGetLastErrorInfo, t.pfnGetLastErrorInfo);
        }
    }
    // The short table has an order of its own, without the two file-information entries.
    PACKWELLEXPORT76 s{};
    auto* entries = reinterpret_cast<std::uintptr_t*>(&s);
    // Values from 0x2000 keep these entries apart from t's, so a slot that still held a value from
    // t would fail the checks below.
    for (std::size_t i = 3; i < sizeof s / sizeof(std::uintptr_t); ++i)
        entries[i] = 0x2000 + i * 0x10;
    s.dwSize = PACKWELLEXPORT_SIZE_76;
    BindPackwellSlots(reinterpret_cast<PACKWELLEXPORT*>(&s));
    EXPECT_EQ(g_pfnDecompressRIF, s.pfnDecompressRIF);
    EXPECT_EQ(g_pfnReleaseMemory, s.pfnReleaseMemory);
    EXPECT_EQ(g_pfnGetLastErrorInfo, s.pfnGetLastErrorInfo);
    EXPECT_EQ(g_pfnGetFirstFFLFileInfoPosition, nullptr);
    EXPECT_EQ(g_pfnGetZorFolder, nullptr);
    ClearPackwellSlots();
    bindings::BindGameLibraries();
}
