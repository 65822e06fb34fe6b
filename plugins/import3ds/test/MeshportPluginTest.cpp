// The plug-in as the editor sees it: loaded from PlugIn/Meshport.dlo beside the program
// and driven through its exports only.

#include "Fixtures.h"
#include "ThreeDsWriter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <meshport/ImportRecords.h>
#include <platform/ModuleLoader.h>

using namespace meshport::test;

namespace {

class MeshportPluginTest : public ::testing::Test {
protected:
    // The module loads from a path relative to the working directory. A failed ASSERT in SetUp
    // stops the test before its body runs.
    void SetUp() override {
        module = platform::Module("PlugIn\\Meshport.dlo");
        ASSERT_TRUE(module) << platform::lastModuleError();
        // ExportStruct is looked up as data, not as a function, so GetProcAddress gives its
        // address directly.
        descriptor = static_cast<const ExportStruct*>(GetProcAddress(module.handle(), "ExportStruct"));
        open = module.function<PFN_OPENIMPORTSESSION>("OpenImportSession");
        close = module.function<PFN_CLOSEIMPORTSESSION>("CloseImportSession");
        import = module.function<PFN_IMPORTSCENE>("ImportScene");
        errorText = module.function<PFN_GETLASTERRORTEXT>("GetLastErrorText");
        ASSERT_NE(descriptor, nullptr);
        ASSERT_NE(open, nullptr);
        ASSERT_NE(close, nullptr);
        ASSERT_NE(import, nullptr);
        ASSERT_NE(errorText, nullptr);
    }

    // The module is a fixture member so it stays loaded, keeping the function pointers below valid
    // for the whole test.
    platform::Module module;
    const ExportStruct* descriptor = nullptr;
    PFN_OPENIMPORTSESSION open = nullptr;
    PFN_CLOSEIMPORTSESSION close = nullptr;
    PFN_IMPORTSCENE import = nullptr;
    PFN_GETLASTERRORTEXT errorText = nullptr;
    // Each test gets its own folder, which is removed when the fixture is destroyed.
    TempFolder folder;
};

} // namespace

TEST_F(MeshportPluginTest, DescriptorDescribesAnImportFilter) {
    EXPECT_EQ(descriptor->version, 1u);
    EXPECT_STREQ(descriptor->name, "3D Studio Import Filter");
    EXPECT_EQ(descriptor->flags, 0x7002u);
    // Only the import and export bits are checked by name; the rest of the expected flags value is
    // compared as a whole above.
    EXPECT_EQ(descriptor->flags & FILTER_CAN_EXPORT, 0u);
    EXPECT_NE(descriptor->flags & FILTER_CAN_IMPORT, 0u);
    EXPECT_STREQ(descriptor->description, "3D Studio files (*.3ds)");
    EXPECT_STREQ(descriptor->pattern, "*.3ds");
    ASSERT_NE(descriptor->creator, nullptr);
    EXPECT_GT(std::strlen(descriptor->creator), 0u);
    EXPECT_STREQ(descriptor->versionText, "Version 1.00");
    // An import filter offers no export entry points, and keeps its helpers to itself.
    EXPECT_EQ(GetProcAddress(module.handle(), "OpenExportSession"), nullptr);
    EXPECT_EQ(GetProcAddress(module.handle(), "ExportScene"), nullptr);
    EXPECT_EQ(GetProcAddress(module.handle(), "NormalizeFaceNormal"), nullptr);
}

TEST_F(MeshportPluginTest, SessionImportsAFileAndCloses) {
    const auto path = folder.file("scene.3ds");
    // Fixture 2 is used because it has several meshes, lights and materials, including the hidden
    // box checked below.
    Write3dsFile(WellFormedFixtures()[2].scene, path);
    IMPORTSESSION* session = open(nullptr, path.c_str(), 0);
    ASSERT_NE(session, nullptr);
    IMPORTSCENE* scene = import(session, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->version, 1u);
    EXPECT_EQ(scene->meshCount, 3u);
    EXPECT_EQ(scene->lightCount, 3u);
    EXPECT_EQ(scene->materialCount, 2u);
    EXPECT_STREQ(scene->meshes[1].name, "BoxHidden");
    EXPECT_EQ(scene->meshes[1].flags, 0x40Du);
    char buffer[32];
    // On success the error text is empty and the return value is 0.
    EXPECT_EQ(errorText(session, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(close(session), 0u);
}

TEST_F(MeshportPluginTest, FailedImportReportsItsErrorAndStillCloses) {
    const auto path = folder.file("junk.3ds");
    WriteBytes({'n', 'o', 't', ' ', 'a', ' ', '3', 'd', 's'}, path);
    IMPORTSESSION* session = open(nullptr, path.c_str(), 0);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(import(session, 0), nullptr);
    char buffer[10];
    std::memset(buffer, 'x', sizeof buffer);
    // The text is cut to fit the buffer, leaving room for its terminator: 9 characters plus '\0'
    // fill all 10 bytes, and no 'x' is left.
    EXPECT_EQ(errorText(session, buffer, 10), 1u);
    EXPECT_EQ(std::string(buffer, 10), std::string("This is n\0", 10));
    // The return value reports that an error exists even when no buffer is given.
    EXPECT_EQ(errorText(session, nullptr, 0), 1u);
    EXPECT_EQ(close(session), 0u);
}

TEST_F(MeshportPluginTest, SecondImportDoesNotConvertTwice) {
    const auto path = folder.file("tri.3ds");
    Write3dsFile(WellFormedFixtures()[0].scene, path);
    IMPORTSESSION* session = open(nullptr, path.c_str(), 0);
    ASSERT_NE(session, nullptr);
    IMPORTSCENE* first = import(session, 0);
    ASSERT_NE(first, nullptr);
    const float x = first->meshes[0].vertices[0];
    // A second import hands back the same scene pointer. Running the axis map twice would negate x
    // again, so comparing with the first value and with −1 catches a repeat.
    EXPECT_EQ(import(session, 0), first);
    EXPECT_EQ(first->meshes[0].vertices[0], x);
    EXPECT_EQ(x, -1.0f);
    close(session);
}

TEST_F(MeshportPluginTest, NullAndUnknownSessionsAreRefused) {
    // Opening a missing file fails at open, not at import.
    EXPECT_EQ(open(nullptr, folder.file("missing.3ds").c_str(), 0), nullptr);
    EXPECT_EQ(open(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(close(nullptr), 0u);
    EXPECT_EQ(import(nullptr, 0), nullptr);
    char buffer[8] = "abcdefg";
    // With a null session the buffer is still cleared to an empty string.
    EXPECT_EQ(errorText(nullptr, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");

    // A pointer the plug-in never handed out (or already freed) is never dereferenced.
    alignas(16) unsigned char notASession[256];
    std::memset(notASession, 0xAB, sizeof notASession);
    auto* fake = reinterpret_cast<IMPORTSESSION*>(notASession);
    EXPECT_EQ(import(fake, 0), nullptr);
    EXPECT_EQ(errorText(fake, buffer, sizeof buffer), 0u);
    EXPECT_EQ(close(fake), 0u);

    const auto path = folder.file("tri.3ds");
    Write3dsFile(WellFormedFixtures()[0].scene, path);
    IMPORTSESSION* session = open(nullptr, path.c_str(), 0);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(close(session), 0u);
    // Once closed, a session pointer counts as unknown: import refuses it, and a second close
    // returns 0.
    EXPECT_EQ(import(session, 0), nullptr);
    EXPECT_EQ(close(session), 0u);
}
