// The temporary file behind every whole-file write: its name fits whatever the target's name, a
// writer killed half-way leaves nothing behind (or, where names are needed, nothing the next
// write keeps), and a finished write tells which file it made.

#include "TestData.h"
#include "TestFiles.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <packwell/AtomicFile.h>
#include <packwell/Packwell.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace packwell;
using Bytes = std::vector<std::uint8_t>;

namespace {

using testfiles::readFile;
using testfiles::writeFile;

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// The two ways a temporary is made: unnamed where the file system allows it, named elsewhere.
struct Way {
    const char* name;
    bool unnamed;
};
constexpr Way kWays[] = {{"unnamed temporary", true}, {"named temporary", false}};

class AtomicFileTest : public testfiles::TempFolderTest {
protected:
    AtomicFileTest() : TempFolderTest("packwell-atomic") {}
    void TearDown() override {
        useUnnamedTemporaryFiles(true);
        TempFolderTest::TearDown();
    }
};

// A child that starts writing `path` and stops half-way, holding its temporary open until it is
// killed. Returns its pid once it has written the first half.
pid_t startWriterThatStops(const fs::path& path, const Bytes& half) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        writeStreamAtomically(
            path.string(),
            [&](const FileSink& sink) {
                sink(half);
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
                for (;;)
                    ::pause();
                return true;
            },
            true);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return started ? child : -1;
}

void killAndReap(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace

// A target whose name takes 251 or all 255 bytes a name may have still saves in place, replacing
// the old file and keeping its mode, through the helper and through the level writer's entry point.
TEST_F(AtomicFileTest, TargetsWithNamesAtTheLimitSaveInPlace) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        useUnnamedTemporaryFiles(way.unnamed);
        for (const std::size_t length : {251u, 255u}) {
            SCOPED_TRACE(length);
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
            const std::string name = std::string(length - 4, 'n') + ".rif";
            const fs::path path = m_dir / name;
            writeFile(path, {1, 2, 3});
            ::chmod(path.c_str(), 0640);
            const Bytes fresh = testdata::randomBytes(70000, 3);
            ASSERT_EQ(writeFileAtomically(path.string(), fresh, true), WriteResult::Written)
                << std::strerror(errno);
            EXPECT_TRUE(readFile(path) == fresh);
            EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            EXPECT_EQ(namesIn(m_dir), std::set<std::string>{name}) << "nothing is left beside it";

            // A new file of such a name, where replacing is not allowed.
            const fs::path other = m_dir / (std::string(length - 4, 'm') + ".rif");
            ASSERT_EQ(writeFileAtomically(other.string(), fresh, false), WriteResult::Written);
            EXPECT_EQ(writeFileAtomically(other.string(), {}, false), WriteResult::Exists);
            EXPECT_TRUE(readFile(other) == fresh);

            // The level writer's entry point, as the editor's save and the tools call it.
            const Bytes level = testdata::text(20000, 4);
            ASSERT_GT(CompressRIFFile(level.data(), DWORD(level.size()), path.c_str(), TRUE), 0);
            DWORD size = 0;
            void* back = DecompressRIFFile(path.c_str(), &size);
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(Bytes(static_cast<std::uint8_t*>(back), static_cast<std::uint8_t*>(back) + size) ==
                        level);
            ReleaseMemory(back);
            EXPECT_EQ(namesIn(m_dir).size(), 2u);
        }
    }
}

// A writer killed half-way: the old file is whole. An unnamed temporary leaves nothing; a named
// one is left while its writer lives (another write beside it does not take it away) and is
// removed by the next write into the folder once its writer is gone.
TEST_F(AtomicFileTest, AWriterKilledHalfWayLeavesNothingBehind) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        useUnnamedTemporaryFiles(way.unnamed);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const fs::path level = m_dir / "level.rif";
        const Bytes old = testdata::randomBytes(5000, 8);
        writeFile(level, old);

        const pid_t child = startWriterThatStops(level, testdata::randomBytes(1 << 20, 9));
        ASSERT_GT(child, 0);
        const std::set<std::string> whileWriting = namesIn(m_dir);
        // Another write into the folder meanwhile leaves the live writer's temporary alone.
        ASSERT_EQ(writeFileAtomically((m_dir / "other.rif").string(), old, true), WriteResult::Written);
        EXPECT_EQ(namesIn(m_dir).size(), whileWriting.size() + 1);
        killAndReap(child);

        EXPECT_TRUE(readFile(level) == old) << "the old file is whole";
        const std::set<std::string> afterKill = namesIn(m_dir);
        if (way.unnamed) {
            EXPECT_EQ(afterKill, (std::set<std::string>{"level.rif", "other.rif"}));
        } else {
            ASSERT_EQ(afterKill.size(), 3u) << "the killed writer's temporary is still there";
            for (const std::string& name : afterKill) {
                if (name != "level.rif" && name != "other.rif") {
                    EXPECT_LE(name.size(), 13u) << name;
                }
            }
        }
        // The next save into the folder: only the files themselves remain.
        ASSERT_EQ(writeFileAtomically(level.string(), old, true), WriteResult::Written);
        EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"level.rif", "other.rif"}));
    }
}

// A finished write reports the file it made: the identity a later check compares with.
TEST_F(AtomicFileTest, AFinishedWriteReportsTheNewFile) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        useUnnamedTemporaryFiles(way.unnamed);
        const fs::path path = m_dir / "identity.rif";
        writeFile(path, {1});
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        struct stat written {};
        ASSERT_EQ(writeFileAtomically(path.string(), testdata::randomBytes(3000, 1), true, &written),
                  WriteResult::Written);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(written.st_dev, after.st_dev);
        EXPECT_EQ(written.st_ino, after.st_ino);
        EXPECT_NE(written.st_ino, before.st_ino) << "a new file took the old one's place";
        EXPECT_EQ(written.st_size, 3000);
        EXPECT_EQ(written.st_mtim.tv_sec, after.st_mtim.tv_sec);
        EXPECT_EQ(written.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    }
}
