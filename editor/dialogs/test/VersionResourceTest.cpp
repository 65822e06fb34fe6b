/*
 * Tests the version-resource helpers on blocks built in memory: reading the build number, the
 * fixed file info and the special-build text. Blocks whose signature is off the 4-byte grid or cut
 * short give no record. The program's own block is also checked against its current version.
 */
#include <dialogs/VersionResource.h>
#include <gtest/gtest.h>

TEST(VersionResourceTest, BuildNumberIsTheLowWordOfTheProductVersion) {
    const auto block = BuildVersionBlock({1, 0, 4, 3834, "beta"});
    EXPECT_EQ(BuildNumberFromBlock(block.data(), block.size()), 3834);
    VS_FIXEDFILEINFO info;
    ASSERT_TRUE(FindFixedFileInfo(block.data(), block.size(), info));
    EXPECT_EQ(info.dwProductVersionMS, 0x00010000u);
    // The third part (4) fills the high word and the build (3834 = 0x0EFA) fills the low word,
    // giving 0x00040EFA. Likewise 1 and 0 give 0x00010000 above.
    EXPECT_EQ(info.dwProductVersionLS, 0x00040EFAu);
    EXPECT_EQ(SpecialBuildFromBlock(block.data(), block.size()), "beta");
}

TEST(VersionResourceTest, BlocksWithoutAnAlignedSignatureGiveNoRecord) {
    auto block = BuildVersionBlock({2, 0, 0, 7, ""});
    // Shifted by one byte the signature sits off the 4-byte grid and is not found.
    std::vector<std::uint8_t> shifted(1, 0);
    shifted.insert(shifted.end(), block.begin(), block.end());
    // Fifty bytes end before the fixed record does.
    const std::vector<std::uint8_t> truncated(block.begin(), block.begin() + 50);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
    } cases[] = {{"shifted", &shifted}, {"cut before the record ends", &truncated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildNumberFromBlock(c.bytes->data(), c.bytes->size()), 0);
    }
    // A null pointer with zero size also yields 0 instead of failing.
    EXPECT_EQ(BuildNumberFromBlock(nullptr, 0), 0);
    // A block built with an empty special-build string reads back as "".
    EXPECT_EQ(SpecialBuildFromBlock(block.data(), block.size()), "");
}

TEST(VersionResourceTest, TheProgramsOwnBlockCarriesItsBuild) {
    const auto& block = ProgramVersionBlock();
    // The program's embedded block must carry the same build as CurrentProgramVersion().
    EXPECT_EQ(BuildNumberFromBlock(block.data(), block.size()), CurrentProgramVersion().build);
}
