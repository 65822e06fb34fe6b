/*
 * Builds a per-process temporary folder holding small, empty and twelve-byte files, a subfolder, a
 * FIFO and three symbolic links (to a file, to nothing, to the FIFO). Each case runs through
 * readRegularFile into both a byte vector and a string, and through isRegularFile. Further tests
 * check the text of describe, a file without permissions, and a multi-gigabyte file that is
 * refused by size alone.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/RegularFile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileReadError;
using platform::readRegularFile;

namespace {

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrent runs apart, and remove_all clears anything
        // left by an earlier run.
        m_folder = fs::temp_directory_path() / ("qm-regular-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "folder");
        write("small.bin", "abc");
        write("empty.bin", "");
        write("twelve.bin", "0123456789AB");
        // ASSERT stops SetUp when no FIFO can be made, since several cases depend on it.
        ASSERT_EQ(::mkfifo((m_folder / "fifo").c_str(), 0600), 0);
        fs::create_symlink(m_folder / "small.bin", m_folder / "link.bin");
        fs::create_symlink(m_folder / "nowhere", m_folder / "dangling");
        fs::create_symlink(m_folder / "fifo", m_folder / "fifo-link");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void write(const char* name, const std::string& text) {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }

    fs::path m_folder;
};

} // namespace

// A name from a file may lead anywhere: only regular files are read, and nothing blocks (a FIFO
// with no writer would wait forever if it were opened for a blocking read).
TEST_F(RegularFileTest, ReadsRegularFilesOnlyAndNeverBlocks) {
    struct Case {
        fs::path path;
        std::uint64_t maxBytes;
        FileReadError error;
        std::string contents;
    };
    // twelve.bin passes at a limit of 12 and fails at 11, so the limit is inclusive.
    // "small.bin/below" fails with ENOTDIR, which counts as Missing. m_folder / "" ends in a
    // separator and names the folder itself, while the empty path gives ENOENT.
    const Case cases[] = {
        {m_folder / "small.bin", platform::kMaxInputFileBytes, FileReadError::None, "abc"},
        {m_folder / "empty.bin", platform::kMaxInputFileBytes, FileReadError::None, ""},
        {m_folder / "link.bin", platform::kMaxInputFileBytes, FileReadError::None, "abc"},
        {m_folder / "twelve.bin", 12, FileReadError::None, "0123456789AB"},
        {m_folder / "twelve.bin", 11, FileReadError::TooLarge, ""},
        {m_folder / "missing.bin", platform::kMaxInputFileBytes, FileReadError::Missing, ""},
        {m_folder / "small.bin" / "below", platform::kMaxInputFileBytes, FileReadError::Missing, ""},
        {m_folder / "dangling", platform::kMaxInputFileBytes, FileReadError::Missing, ""},
        {m_folder / "folder", platform::kMaxInputFileBytes, FileReadError::NotRegular, ""},
        {m_folder / ".", platform::kMaxInputFileBytes, FileReadError::NotRegular, ""},
        {m_folder / "", platform::kMaxInputFileBytes, FileReadError::NotRegular, ""},
        {m_folder / "fifo", platform::kMaxInputFileBytes, FileReadError::NotRegular, ""},
        {m_folder / "fifo-link", platform::kMaxInputFileBytes, FileReadError::NotRegular, ""},
        {"/dev/zero", platform::kMaxInputFileBytes, FileReadError::NotRegular, ""},
        {"/dev/null", platform::kMaxInputFileBytes, FileReadError::NotRegular, ""},
        {"", platform::kMaxInputFileBytes, FileReadError::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // The container starts with stale contents, which shows that it is cleared on failure and
        // replaced on success.
        std::vector<std::uint8_t> bytes{1, 2, 3};
        const platform::FileReadResult result = readRegularFile(c.path, bytes, c.maxBytes);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.contents);
        // isRegularFile is true exactly for the cases that got past the regular-file check, and
        // TooLarge is one of them.
        EXPECT_EQ(platform::isRegularFile(c.path),
                  c.error == FileReadError::None || c.error == FileReadError::TooLarge);
        std::string text = "stale";
        EXPECT_EQ(readRegularFile(c.path, text, c.maxBytes).error, c.error);
        EXPECT_EQ(text, c.contents);
    }
}

TEST_F(RegularFileTest, DescribesTheReason) {
    std::string text;
    EXPECT_EQ(readRegularFile(m_folder / "twelve.bin", text, 4).describe("twelve.bin"),
              "too large (12 bytes): twelve.bin");
    EXPECT_EQ(readRegularFile(m_folder / "fifo", text).describe("fifo"), "not a regular file: fifo");
    EXPECT_EQ(readRegularFile(m_folder / "gone", text).describe("gone"), "not found: gone");
    if (::geteuid() != 0) { // root reads whatever the mode says
        // With no permission bits, open fails with EACCES, which errorOfOpen maps to Unreadable
        // and osError keeps.
        fs::permissions(m_folder / "small.bin", fs::perms::none);
        const auto result = readRegularFile(m_folder / "small.bin", text);
        EXPECT_EQ(result.error, FileReadError::Unreadable);
        EXPECT_EQ(result.osError, EACCES);
    }
}

// The maximum is checked against the file's size before anything is allocated: a sparse file
// of several gigabytes is refused at once.
TEST_F(RegularFileTest, RefusesAHugeSparseFileWithoutReadingIt) {
    const fs::path huge = m_folder / "huge.bin";
    { std::ofstream(huge).put('x'); }
    // resize_file makes the file 4 GiB, four times the default limit of 1 GiB. The size check
    // refuses it before the container is resized, so bytes stays empty and result.size reports
    // 4294967296.
    fs::resize_file(huge, std::uint64_t(4) << 30);
    std::vector<std::uint8_t> bytes;
    const auto result = readRegularFile(huge, bytes);
    EXPECT_EQ(result.error, FileReadError::TooLarge);
    EXPECT_EQ(result.size, std::uint64_t(4) << 30);
    EXPECT_TRUE(bytes.empty());
}
