/*
 * Checks the session around the reader. open reads a whole file from disk into memory, while
 * fromBytes takes bytes directly, and copyErrorText returns the last error code while copying its
 * message into a caller's buffer. Files are first written into a temporary folder.
 */
#include "ImportSession.h"

#include "Fixtures.h"
#include "ThreeDsWriter.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace meshport::test;

TEST(ImportSessionTest, OpenReadsTheWholeFile) {
    TempFolder folder;
    // Fixture 1 is the cube with two materials, hence the one mesh and two materials checked
    // below.
    const auto bytes = Write3ds(WellFormedFixtures()[1].scene);
    WriteBytes(bytes, folder.file("box.3ds"));
    auto session = IMPORTSESSION::open(folder.file("box.3ds").c_str());
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->fileSize(), bytes.size());
    EXPECT_EQ(0, std::memcmp(session->fileData(), bytes.data(), bytes.size()));
    EXPECT_EQ(session->errorCode(), 0u);
    EXPECT_EQ(session->masterScale(), 1.0f); // until the file is read
    EXPECT_EQ(session->ambient(), 0u);
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->meshCount, 1u);
    EXPECT_EQ(scene->materialCount, 2u);
}

TEST(ImportSessionTest, OpenFailsOnWhatIsNoReadableFile) {
    TempFolder folder;
    // A null path, an empty path, a missing file and a folder each give no session.
    EXPECT_EQ(IMPORTSESSION::open(nullptr), nullptr);
    EXPECT_EQ(IMPORTSESSION::open(""), nullptr);
    EXPECT_EQ(IMPORTSESSION::open(folder.file("missing.3ds").c_str()), nullptr);
    EXPECT_EQ(IMPORTSESSION::open(folder.path().c_str()), nullptr);
}

TEST(ImportSessionTest, EmptyFileOpensAndFailsToImport) {
    TempFolder folder;
    // An empty file still opens; only the import fails, with code 1.
    WriteBytes({}, folder.file("empty.3ds"));
    auto session = IMPORTSESSION::open(folder.file("empty.3ds").c_str());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->importScene(), nullptr);
    EXPECT_EQ(session->errorCode(), 1u);
}

TEST(ImportSessionTest, ErrorTextIsCutToTheBufferAndZeroFilled) {
    SceneDesc wrongVersion;
    wrongVersion.version = 4;
    const auto notA3ds = std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
    const auto versionFile = Write3ds(wrongVersion);
    const auto goodFile = Write3ds(WellFormedFixtures()[0].scene);

    const struct {
        const char* what;
        const std::vector<std::uint8_t>* file;
        DWORD length;
        DWORD code;
        const char* text;
    } cases[] = {
        {"cut to ten", &notA3ds, 10, 1, "This is n"},
        {"whole", &notA3ds, 64, 1, "This is no 3Ds file !!!"},
        {"exact fit", &notA3ds, 24, 1, "This is no 3Ds file !!!"},
        {"one short", &notA3ds, 23, 1, "This is no 3Ds file !!"},
        {"one byte", &notA3ds, 1, 1, ""},
        {"version", &versionFile, 64, 2, "Wrong 3Ds Version number (only V3- allowed)"},
        {"no error", &goodFile, 16, 0, ""},
    };
    // The message is 23 characters long: a length of 24 fits it with its terminator, 23 drops one
    // character, 10 keeps nine, and 1 leaves only the terminator. Bytes from the end of the text
    // up to length must be zero, and the byte at length must keep its 'x'.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto session = IMPORTSESSION::fromBytes(c.file->data(), c.file->size());
        session->importScene();
        char buffer[80];
        // Filling with 'x' shows which bytes copyErrorText wrote.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(session->copyErrorText(buffer, c.length), c.code);
        EXPECT_STREQ(buffer, c.text);
        for (DWORD i = static_cast<DWORD>(std::strlen(c.text)); i < c.length; ++i)
            EXPECT_EQ(buffer[i], 0) << i;
        EXPECT_EQ(buffer[c.length], 'x'); // nothing written past the length
    }
}

TEST(ImportSessionTest, ErrorCodeWithoutBufferTouchesNothing) {
    const std::uint8_t junk[8] = {};
    auto session = IMPORTSESSION::fromBytes(junk, sizeof junk);
    session->importScene();
    char buffer[4] = {'a', 'b', 'c', 'd'};
    // A null buffer or a zero length still returns the code and writes nothing.
    EXPECT_EQ(session->copyErrorText(nullptr, 10), 1u);
    EXPECT_EQ(session->copyErrorText(buffer, 0), 1u);
    EXPECT_EQ(buffer[0], 'a');
    // Code 3 has no message.
    EXPECT_EQ(IMPORTSESSION::errorText(3), nullptr);
}
