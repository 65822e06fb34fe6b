// Binds libPackwell.so as the editor does: loaded by name from the program's folder, its function
// table filled by InitHelperDLL. Links nothing of Packwell but its header.

#include "MadeLocale.h"
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <packwell/Packwell.h>
#include <platform/ModuleLoader.h>
#include <vector>

namespace {

// Each test loads the module through platform::Module and looks up InitHelperDLL. SetUp stops the
// test with the loader's error if either step fails, so m_init is usable in every test body.
class PackwellModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_module) << platform::lastModuleError();
        m_init = m_module.function<BOOL (*)(void*)>("InitHelperDLL");
        ASSERT_NE(m_init, nullptr);
    }
    // The module's own export addresses, against which the filled table entries are compared.
    void* symbol(const char* name) const { return GetProcAddress(m_module.handle(), name); }
    // A table of `entries` words, pre-filled with a marker so that untouched words show.
    static std::vector<uintptr_t> table(std::size_t entries, std::size_t sizeWord) {
        // `entries` counts the words of the table, size word included, and two guard words follow
        // them. Every word but t[0] starts as 0xA5A5A5A5, so a word still holding it was never
        // written. For 23 entries, t[23] and t[24] are the guards.
        std::vector<uintptr_t> t(entries + 2, 0xA5A5A5A5u);
        t[0] = sizeWord;
        return t;
    }

    platform::Module m_module{"Packwell.dll"};
    BOOL (*m_init)(void*) = nullptr;
};

} // namespace

TEST_F(PackwellModuleTest, FullTableHoldsEveryEntryPointInOrder) {
    // 23 words: the size, the version, a reserved word, then the 20 functions from t[3] onward.
    auto t = table(23, PACKWELLEXPORT_SIZE_92);
    ASSERT_EQ(m_init(t.data()), TRUE);
    const char* const order[] = {"CreateFFLFile",
                                 "CloseFFLFile",
                                 "AddData",
                                 "GetFirstFFLFilePosition",
                                 "GetNextFFLFile",
                                 "GetFirstFFLFileInfoPosition",
                                 "GetNextFFLFileInfo",
                                 "DecompressRIF",
                                 "DecompressRIFFile",
                                 "CompressRIF",
                                 "CompressRIFFile",
                                 "CompressRIM",
                                 "DecompressRIM",
                                 "GetRIMFileInfo",
                                 "CloseRIMHandle",
                                 "CreateRIM",
                                 "GetLastErrorInfo",
                                 "ReleaseMemory",
                                 "GetZorFolder",
                                 "GetFFLArchiveName"};
    EXPECT_EQ(t[1], PACKWELL_VERSION);
    EXPECT_EQ(t[2], 0xA5A5A5A5u) << "the reserved word is not written";
    // Entry i of `order` sits at t[3 + i]. Looking the name up first makes a missing export fail
    // before the comparison.
    for (std::size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        ASSERT_NE(symbol(order[i]), nullptr);
        // The second name of GetFirstFFLFilePosition is the same operation.
        if (std::strcmp(order[i], "GetFirstFFLFileInfoPosition") != 0)
            EXPECT_EQ(reinterpret_cast<void*>(t[3 + i]), symbol(order[i]));
        else
            EXPECT_NE(t[3 + i], 0u);
    }
    // t[23] is the first guard word.
    EXPECT_EQ(t[23], 0xA5A5A5A5u) << "nothing past the table";
}

TEST_F(PackwellModuleTest, ShorterVariants) {
    // 84 and 88 drop entries at the end; 76 has its own order without the information entries.
    auto t88 = table(22, PACKWELLEXPORT_SIZE_88);
    ASSERT_EQ(m_init(t88.data()), TRUE);
    // The 22-word table ends with GetZorFolder, so this variant drops only GetFFLArchiveName.
    EXPECT_EQ(reinterpret_cast<void*>(t88[21]), symbol("GetZorFolder"));
    EXPECT_EQ(t88[22], 0xA5A5A5A5u);

    auto t84 = table(21, PACKWELLEXPORT_SIZE_84);
    ASSERT_EQ(m_init(t84.data()), TRUE);
    // The 21-word table ends at ReleaseMemory, so GetZorFolder goes as well.
    EXPECT_EQ(reinterpret_cast<void*>(t84[20]), symbol("ReleaseMemory"));
    EXPECT_EQ(t84[21], 0xA5A5A5A5u);
    // Slot 8 here still follows the full order, an information entry, unlike the 76 layout.
    EXPECT_NE(reinterpret_cast<void*>(t84[8]), symbol("DecompressRIF"));

    // Without the two information entries, DecompressRIF moves from t[10] to t[8] and
    // ReleaseMemory ends the table at t[18].
    auto t76 = table(19, PACKWELLEXPORT_SIZE_76);
    ASSERT_EQ(m_init(t76.data()), TRUE);
    EXPECT_EQ(t76[1], PACKWELL_VERSION);
    EXPECT_EQ(reinterpret_cast<void*>(t76[8]), symbol("DecompressRIF"));
    EXPECT_EQ(reinterpret_cast<void*>(t76[18]), symbol("ReleaseMemory"));
    EXPECT_EQ(t76[19], 0xA5A5A5A5u);

    // Sizes outside the variants, or between them, are refused and nothing is written.
    for (std::size_t size :
         {std::size_t(0), PACKWELLEXPORT_SIZE_76 - 1, PACKWELLEXPORT_SIZE_76 + sizeof(uintptr_t),
          PACKWELLEXPORT_SIZE_84 + 4, PACKWELLEXPORT_SIZE_92 + sizeof(uintptr_t), std::size_t(92)}) {
        SCOPED_TRACE(size);
        // Room for 24 words plus guards, so larger claimed sizes still hit marker words. Checking
        // from index 1 shows that a refused call does not even write the version.
        auto t = table(24, size);
        EXPECT_EQ(m_init(t.data()), FALSE);
        for (std::size_t i = 1; i < t.size(); ++i)
            EXPECT_EQ(t[i], 0xA5A5A5A5u);
    }
    // A null table is refused as well.
    EXPECT_EQ(m_init(nullptr), FALSE);
}

TEST_F(PackwellModuleTest, WorksThroughTheTable) {
    const localetest::MessagesInEnglish english; // the text checked is the English one
    // With dwSize set to the structure's own size, the calls below reach the library only through
    // the filled function pointers.
    PACKWELLEXPORT exp{};
    exp.dwSize = sizeof exp;
    ASSERT_EQ(m_init(&exp), TRUE);

    const char text[] = "A level buffer, compressed and expanded through the editor's function table.";
    DWORD packedSize = 0;
    void* packed = exp.pfnCompressRIF(text, sizeof text, &packedSize);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(std::memcmp(packed, "REBCRIF1", 8), 0);
    DWORD size = 0;
    void* back = exp.pfnDecompressRIF(packed, &size);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(std::memcmp(back, text, sizeof text), 0);
    // Both blocks were allocated by the library and go back through its own ReleaseMemory.
    exp.pfnReleaseMemory(back);
    exp.pfnReleaseMemory(packed);

    // The last error with its text.
    const char plain[] = "plain chunk data";
    // Data without the RIF magic is refused. GetLastErrorInfo then returns code 2000 and also
    // fills `info` with the code and its text.
    EXPECT_EQ(exp.pfnDecompressRIF(plain, &size), nullptr);
    PACKWELLERRORINFO info;
    EXPECT_EQ(exp.pfnGetLastErrorInfo(&info), 2000u);
    EXPECT_EQ(info.dwCode, 2000u);
    EXPECT_STREQ(info.szText, "The given data is not in RIF format");
}
