// The binder against the real libraries: each Bind fills the slots of its library from that
// library only, a missing module leaves them empty, and Unbind empties them again.

#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <gtest/gtest.h>

namespace {

TEST(ModuleBinderTest, TheGameLibrariesBindFromTheProgramsFolder) {
    ASSERT_TRUE(bindings::BindGameLibraries());
    EXPECT_NE(g_pfnParseRifBuffer, nullptr);
    EXPECT_NE(g_pfnCreateRifItem, nullptr);
    EXPECT_NE(g_pfnGetRifItemName, nullptr);
    EXPECT_NE(g_pfnGetChildRifItem, nullptr);
    EXPECT_NE(g_pfnCompressRIFFile, nullptr);
    EXPECT_NE(g_pfnDecompressRIM, nullptr);
    EXPECT_NE(g_pfnGetFFLArchiveName, nullptr);
    EXPECT_NE(bindings::BoundPackwellTable().pfnCreateRIM, nullptr);

    bindings::UnbindTreeloom();
    bindings::UnbindPackwell();
    EXPECT_EQ(g_pfnParseRifBuffer, nullptr);
    EXPECT_EQ(g_pfnGetChildRifItem, nullptr);
    EXPECT_EQ(g_pfnDecompressRIFFile, nullptr);
    // A test that emptied the slots gets them back on the next call.
    ASSERT_TRUE(bindings::BindGameLibraries());
    EXPECT_NE(g_pfnDecompressRIFFile, nullptr);
}

TEST(ModuleBinderTest, AMissingModuleLeavesItsSlotsEmpty) {
    TREELOOMEXPORT treeloom{};
    PACKWELLEXPORT packwell{};
    EXPECT_FALSE(bindings::BindTreeloom(nullptr, treeloom));
    EXPECT_EQ(g_pfnParseRifBuffer, nullptr);
    EXPECT_FALSE(bindings::BindPackwell(nullptr, packwell));
    EXPECT_EQ(g_pfnCompressRIFFile, nullptr);
    bindings::BindSkinwright(nullptr);
    bindings::BindVitrine(nullptr);
    bindings::BindWindowHelpers(nullptr, nullptr);
    EXPECT_EQ(g_pfnOpenTextureStudio, nullptr);
    EXPECT_EQ(g_pfnOpenObjectGallery, nullptr);
    EXPECT_EQ(g_pfnAnimateWindow, nullptr);
    ASSERT_TRUE(bindings::BindGameLibraries());
}

TEST(ModuleBinderTest, EachLibraryFillsOnlyTheSlotsItExports) {
    platform::Module hidebank("Hidebank.dll");
    platform::Module treeloom("Treeloom.dll");
    ASSERT_TRUE(hidebank && treeloom);
    bindings::BindHidebank(hidebank.handle());
    EXPECT_NE(g_pfnLoadTexture, nullptr);
    EXPECT_NE(g_pfnGetTextureSize, nullptr);
    // Treeloom has none of the texture studio's or the gallery's entry points.
    bindings::BindSkinwright(treeloom.handle());
    bindings::BindVitrine(treeloom.handle());
    bindings::BindSheetmill(treeloom.handle());
    EXPECT_EQ(g_pfnSkinwrightInitialize, nullptr);
    EXPECT_EQ(g_pfnOpenObjectGallery, nullptr);
    EXPECT_EQ(g_pfnWriteSurfaceToDisk, nullptr);
    bindings::UnbindHidebank();
    EXPECT_EQ(g_pfnLoadTexture, nullptr);
    EXPECT_EQ(g_pfnGetTextureSize, nullptr);
}

} // namespace
