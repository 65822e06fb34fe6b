/*
 * Exercises the FFL archive through its C entry points and through the CFFLArchive class. It
 * covers the exact byte layout written, round trips, the 1,000,000-byte size from which entry data
 * is loaded on demand, argument and handle checks, and refusal to overwrite files that are not
 * archives. It also covers failed loads and writes and PackwellApp's readiness gate. listArchive
 * and createArchive wrap the open, walk or add, and close sequence. CloseFFLFile is where changes
 * are written, and where a failed or skipped write shows as 0.
 */
#include "TestData.h"
#include "TestFiles.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <packwell/ErrorStore.h>
#include <packwell/FflArchive.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace packwell;
using Bytes = std::vector<std::uint8_t>;

namespace {

using testfiles::readFile;
using testfiles::writeFile;

struct Entry {
    std::string name;
    Bytes data;
};

// Every entry of an archive file with its data, through the entry points.
std::vector<Entry> listArchive(const fs::path& file) {
    std::vector<Entry> out;
    // TRUE opens an existing file. Before start-up the call gives null instead of INVALID_HFFL, so
    // both count as failure and yield an empty list.
    HFFL h = CreateFFLFile(file.c_str(), TRUE);
    if (!h || h == INVALID_HFFL)
        return out;
    FFLPOSITION pos = GetFirstFFLFilePosition(h);
    FFLFILE f;
    while (GetNextFFLFile(&pos, &f)) {
        const auto* d = static_cast<const std::uint8_t*>(f.pData);
        // A null data pointer, as a failed on-demand load hands out, is listed as an empty entry.
        out.push_back({f.pszName, d ? Bytes(d, d + f.dwSize) : Bytes()});
    }
    // Closing an archive that was only read still returns 1.
    EXPECT_EQ(CloseFFLFile(h), 1u);
    return out;
}

// Writes an archive of the given entries through the entry points.
void createArchive(const fs::path& file, const std::vector<Entry>& entries) {
    // FALSE starts an archive even when the file is missing, as the none.ffl case below shows.
    HFFL h = CreateFFLFile(file.c_str(), FALSE);
    ASSERT_NE(h, INVALID_HFFL);
    for (const Entry& e : entries)
        ASSERT_EQ(AddData(h, e.name.c_str(), e.data.data(), DWORD(e.data.size())), 1u);
    ASSERT_EQ(CloseFFLFile(h), 1u);
}

class FflArchiveTest : public testfiles::TempFolderTest {
protected:
    FflArchiveTest() : TempFolderTest("packwell-ffl") {}
};

} // namespace

// Layout traced: "RFFL", a zero word, count 2, directory 28 bytes, data 12 bytes. Each record is
// offset, size, and the name with its terminator padded to 4, so "abc" takes 8+4 and "wxyz" takes
// 8+8. Data blocks are padded to 4, so "wxyz" starts at offset 8.
TEST_F(FflArchiveTest, WritesTheSpecifiedLayout) {
    const fs::path file = m_dir / "a.ffl";
    createArchive(file, {{"abc", {1, 2, 3, 4, 5}}, {"wxyz", {9}}});
    const Bytes b = readFile(file);
    platform::ByteWriter w;
    w.string("RFFL");
    w.u32le(0);
    w.u32le(2);
    w.u32le(12 + 16); // a 3-character name takes 12 bytes, a 4-character one 16
    w.u32le(8 + 4);   // data sizes rounded up to 4
    w.u32le(0);
    w.u32le(5);
    w.string("abc");
    w.u8(0);
    w.u32le(8);
    w.u32le(1);
    w.string("wxyz");
    w.zeros(4);
    w.bytes("\x01\x02\x03\x04\x05\0\0\0", 8);
    w.bytes("\x09\0\0\0", 4);
    EXPECT_TRUE(b == w.bytes());
}

TEST_F(FflArchiveTest, RoundTripsEveryEntryByteForByte) {
    // Below and above the size at which archives are read on demand.
    for (std::size_t big : {std::size_t(1000), std::size_t(1200000)}) {
        SCOPED_TRACE(big);
        std::vector<Entry> entries = {{"graphics\\walls\\brick.rim", testdata::randomBytes(777, 1)},
                                      {"graphics\\walls\\brick.rim", testdata::randomBytes(13, 2)},
                                      {"x", testdata::randomBytes(big, 3)},
                                      {"sounds\\door.wav", testdata::text(4096)}};
        const fs::path file = m_dir / "round.ffl";
        createArchive(file, entries);
        const auto listed = listArchive(file);
        ASSERT_EQ(listed.size(), entries.size()) << "two entries of the same name stay two entries";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(listed[i].name, entries[i].name);
            EXPECT_TRUE(listed[i].data == entries[i].data) << entries[i].name;
        }

        // Adding to an existing archive keeps the old entries (loading those not yet loaded).
        HFFL h = CreateFFLFile(file.c_str(), TRUE);
        const Bytes more = testdata::randomBytes(100, 4);
        ASSERT_EQ(AddData(h, "more", more.data(), DWORD(more.size())), 1u);
        ASSERT_EQ(CloseFFLFile(h), 1u);
        entries.push_back({"more", more});
        const auto again = listArchive(file);
        ASSERT_EQ(again.size(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_TRUE(again[i].data == entries[i].data) << entries[i].name;
    }
}

TEST_F(FflArchiveTest, LargeArchivesAreReadOnDemand) {
    // 999,999 bytes are read when opened; exactly 1,000,000 bytes wait until an entry is asked for.
    for (std::uint64_t total : {std::uint64_t(999999), std::uint64_t(1000000)}) {
        SCOPED_TRACE(total);
        // "d" is written without its terminator, and the three zeros below add the terminator and
        // 2 padding bytes, so the record is 8+4. For 999,999 the data is 999,967 bytes.
        const std::size_t header = 20 + 12; // one entry named "d"
        const Bytes data = testdata::randomBytes(total - header, 5);
        const fs::path file = m_dir / "big.ffl";
        platform::ByteWriter w;
        w.string("RFFL");
        w.u32le(0);
        w.u32le(1);
        w.u32le(12);
        w.u32le(std::uint32_t(data.size()));
        w.u32le(0);
        w.u32le(std::uint32_t(data.size()));
        w.string("d");
        w.zeros(3);
        w.bytes(data.data(), data.size());
        ASSERT_EQ(w.size(), total);
        writeFile(file, w.bytes());

        CFFLArchive archive(file.string());
        ASSERT_EQ(archive.read(), 0u);
        ASSERT_EQ(archive.entries().size(), 1u);
        // Only the smaller file has the entry loaded on opening; load() then fetches it in either
        // case.
        EXPECT_EQ(archive.entries()[0]->loaded, total < 1000000);
        ASSERT_TRUE(archive.load(*archive.entries()[0]));
        const CFFLEntry& entry = *archive.entries()[0];
        EXPECT_TRUE(Bytes(entry.bytes(), entry.bytes() + entry.size) == data);
    }
}

TEST_F(FflArchiveTest, EnumerationAndArguments) {
    const fs::path file = m_dir / "e.ffl";
    createArchive(file, {{"one", {1}}, {"two", {2, 2}}});
    HFFL h = CreateFFLFile(file.c_str(), TRUE);
    FFLPOSITION pos = GetFirstFFLFileInfoPosition(h);
    ASSERT_NE(pos, 0u);
    FFLFILEINFO info;
    ASSERT_EQ(GetNextFFLFileInfo(&pos, &info), 1u);
    EXPECT_STREQ(info.pszName, "one");
    EXPECT_EQ(info.dwSize, 1u);
    EXPECT_NE(info.hEntry, nullptr);
    ASSERT_EQ(GetNextFFLFileInfo(&pos, &info), 1u);
    EXPECT_STREQ(info.pszName, "two");
    // After the last entry the position becomes 0, and a further call with 0 returns 0 and leaves
    // it 0.
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(GetNextFFLFileInfo(&pos, &info), 0u);
    EXPECT_EQ(pos, 0u);

    // A null output record is rejected with kErrorBadArgument.
    EXPECT_EQ(GetNextFFLFile(&pos, nullptr), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    // A position that is no live entry ends the walk instead of being followed.
    int bogus = 0;
    pos = reinterpret_cast<FFLPOSITION>(&bogus);
    FFLFILE f;
    EXPECT_EQ(GetNextFFLFile(&pos, &f), 0u);
    EXPECT_EQ(pos, 0u);

    // Null, INVALID_HFFL and a pointer never returned by CreateFFLFile are all refused. AddData
    // and the walk report kErrorBadArgument, while closing reports kErrorBadFflHandle.
    for (HFFL bad : {HFFL(nullptr), INVALID_HFFL, reinterpret_cast<HFFL>(&bogus)}) {
        EXPECT_EQ(AddData(bad, "n", "x", 1), 0u);
        EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
        EXPECT_EQ(GetFirstFFLFilePosition(bad), 0u);
        EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
        EXPECT_EQ(CloseFFLFile(bad), 0u);
        EXPECT_EQ(lastErrorCode(), kErrorBadFflHandle);
    }
    // Entries need data: a null pointer or a size of 0 is refused.
    EXPECT_EQ(AddData(h, "n", nullptr, 1), 0u);
    EXPECT_EQ(AddData(h, "n", "x", 0), 0u);
    EXPECT_EQ(CloseFFLFile(h), 1u);
    EXPECT_EQ(CloseFFLFile(h), 0u) << "a closed archive is not live any more";

    // Opening: a NULL name, a missing file with and without openExisting, an empty archive.
    EXPECT_EQ(CreateFFLFile(nullptr, TRUE), INVALID_HFFL);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    EXPECT_EQ(CreateFFLFile((m_dir / "none.ffl").c_str(), TRUE), INVALID_HFFL);
    EXPECT_EQ(lastErrorCode(), kErrorFileMissing);
    h = CreateFFLFile((m_dir / "none.ffl").c_str(), FALSE);
    ASSERT_NE(h, INVALID_HFFL);
    EXPECT_EQ(GetFirstFFLFilePosition(h), 0u);
    EXPECT_EQ(CloseFFLFile(h), 1u);
    EXPECT_FALSE(fs::exists(m_dir / "none.ffl")) << "an unchanged archive is not written";
}

TEST_F(FflArchiveTest, FilesThatAreNoArchivesAreNeverOverwritten) {
    // Builds a bare header with the given count and directory size and a data-size word of 0,
    // followed by raw bytes.
    auto withHeader = [](std::uint32_t count, std::uint32_t dirBytes, const Bytes& rest) {
        platform::ByteWriter w;
        w.string("RFFL");
        w.u32le(0);
        w.u32le(count);
        w.u32le(dirBytes);
        w.u32le(0);
        w.bytes(rest.data(), rest.size());
        return w.take();
    };
    // One directory record: offset, size, and the name with its terminator, padded to a multiple
    // of 4.
    auto record = [](std::uint32_t offset, std::uint32_t size, const std::string& name) {
        platform::ByteWriter w;
        w.u32le(offset);
        w.u32le(size);
        w.string(name);
        w.u8(0);
        w.align(4);
        return w.take();
    };
    // The record claims 100 bytes at offset 0, but only 10 bytes follow the directory.
    Bytes pastEnd = withHeader(1, 12, record(0, 100, "a"));
    pastEnd.resize(pastEnd.size() + 10);
    struct Case {
        const char* name;
        Bytes file;
        DWORD code;
    };
    // Each case is malformed in one place. A 12-byte directory cannot hold 1,000,000 records. In
    // "huge offset", 0xFFFFFFF0 plus 0x20 would wrap to 0x10 if added in 32 bits.
    const Case cases[] = {
        {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}, kErrorNotFfl},
        {"empty file", {}, kErrorNotFfl},
        {"header only, cut", {'R', 'F', 'F', 'L', 0, 0}, kErrorNotFfl},
        {"directory past the file", withHeader(1, 4000, record(0, 0, "a")), kErrorNotFfl},
        {"count beyond the directory", withHeader(1000000, 12, record(0, 0, "a")), kErrorNotFfl},
        {"entry data past the file", pastEnd, kErrorNotFfl},
        {"name without terminator", withHeader(1, 12, {0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 'd'}),
         kErrorNotFfl},
        {"huge offset", withHeader(1, 12, record(0xFFFFFFF0u, 0x20, "a")), kErrorNotFfl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_dir / "bad.ffl";
        writeFile(file, c.file);
        clearLastError();
        HFFL h = CreateFFLFile(file.c_str(), TRUE);
        // A file that is no archive still opens as an empty archive with the error recorded.
        // Adding to it works, but closing refuses to write over the file.
        ASSERT_NE(h, INVALID_HFFL);
        EXPECT_EQ(lastErrorCode(), c.code);
        EXPECT_EQ(GetFirstFFLFilePosition(h), 0u) << "the archive stays empty";
        ASSERT_EQ(AddData(h, "new", "data", 4), 1u);
        EXPECT_EQ(CloseFFLFile(h), 0u) << "closing reports that nothing was written";
        EXPECT_TRUE(readFile(file) == c.file) << "the file is left as it was";
    }

    // A folder in place of the file cannot be read: error 1003, and it stays a folder.
    fs::create_directories(m_dir / "dir.ffl");
    HFFL h = CreateFFLFile((m_dir / "dir.ffl").c_str(), TRUE);
    EXPECT_EQ(lastErrorCode(), kErrorOpenFailed);
    AddData(h, "x", "y", 1);
    EXPECT_EQ(CloseFFLFile(h), 0u);
    EXPECT_TRUE(fs::is_directory(m_dir / "dir.ffl"));
}

TEST_F(FflArchiveTest, FailedOnDemandReadsHandOutNoData) {
    // An archive read on demand whose file is cut short after it was opened.
    const Bytes data = testdata::randomBytes(1100000, 6);
    const fs::path file = m_dir / "cut.ffl";
    createArchive(file, {{"first", {1, 2, 3}}, {"big", data}});
    HFFL h = CreateFFLFile(file.c_str(), TRUE);
    // Traced: the directory ends at 20+16+12 = 48, so "first" (3 bytes at 48) lies within the 100
    // bytes kept, while "big", starting at 52, does not.
    fs::resize_file(file, 100);
    FFLPOSITION pos = GetFirstFFLFilePosition(h);
    FFLFILE f;
    ASSERT_EQ(GetNextFFLFile(&pos, &f), 1u);
    EXPECT_STREQ(f.pszName, "first");
    EXPECT_EQ(f.dwSize, 3u);
    errno = EBADF; // stale: the failed load must not leave it as its reason
    ASSERT_EQ(GetNextFFLFile(&pos, &f), 1u);
    EXPECT_EQ(errno, 0) << "a file cut short is no system error";
    EXPECT_STREQ(f.pszName, "big");
    EXPECT_EQ(f.dwSize, 0u);
    EXPECT_EQ(f.pData, nullptr);
    // The failed load is reported as kErrorOpenFailed, while the walk itself still advances and
    // returns 1.
    EXPECT_EQ(lastErrorCode(), kErrorOpenFailed);
    EXPECT_EQ(CloseFFLFile(h), 1u) << "nothing was changed, nothing is written";

    // Writing needs every entry: when one cannot be loaded (its archive file was replaced under
    // it), nothing is written and both files stay as they are.
    createArchive(file, {{"first", {1, 2, 3}}, {"big", data}});
    const Bytes before = readFile(file);
    h = CreateFFLFile(file.c_str(), TRUE);
    const fs::path moved = m_dir / "moved.ffl";
    // Renaming keeps the archive's bytes under moved.ffl; the one-byte file now at the path is
    // what a load of "big" would read.
    fs::rename(file, moved);
    writeFile(file, {'x'});
    AddData(h, "third", "3", 1);
    EXPECT_EQ(CloseFFLFile(h), 0u);
    EXPECT_TRUE(readFile(file) == Bytes{'x'});
    EXPECT_TRUE(readFile(moved) == before);
}

TEST_F(FflArchiveTest, FailedWriteLeavesTheOldArchiveUntouched) {
    const fs::path file = m_dir / "keep.ffl";
    createArchive(file, {{"a", {1, 2, 3}}});
    const Bytes before = readFile(file);
    // The write runs in a child whose file-size limit the new archive passes, as on a full disk.
    const Bytes big = testdata::randomBytes(300000, 11);
    // Forking keeps the file-size limit and the ignored signal out of the test process itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 65,536 bytes lets the old archive stand, but not a new one holding 300,000 bytes.
        const rlimit limit{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        HFFL h = CreateFFLFile(file.c_str(), TRUE);
        AddData(h, "big", big.data(), DWORD(big.size()));
        const DWORD closed = CloseFFLFile(h);
        // errno is read straight after closing, before anything else can change it.
        const int cause = errno;
        ::_exit(closed != 0 ? 1 : lastErrorCode() != kErrorOpenFailed ? 2 : cause != EFBIG ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "closing must report the failed write (1), with code 1003 (2) and errno its reason (3)";
    EXPECT_TRUE(readFile(file) == before);
    // One entry in the folder means no temporary or partial file is left beside the archive.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(FflArchiveTest, NothingWorksBeforeStartUp) {
    const fs::path file = m_dir / "n.ffl";
    createArchive(file, {{"a", {1}}});
    HFFL h = CreateFFLFile(file.c_str(), TRUE);
    FFLPOSITION pos = GetFirstFFLFilePosition(h);
    // While not ready, every entry point refuses, and CreateFFLFile returns null rather than
    // INVALID_HFFL.
    PackwellApp::instance().setReady(false);
    FFLFILE f;
    FFLFILEINFO fi;
    EXPECT_EQ(CreateFFLFile(file.c_str(), TRUE), nullptr);
    EXPECT_EQ(AddData(h, "b", "b", 1), 0u);
    EXPECT_EQ(GetFirstFFLFilePosition(h), 0u);
    EXPECT_EQ(GetNextFFLFile(&pos, &f), 0u);
    EXPECT_EQ(GetNextFFLFileInfo(&pos, &fi), 0u);
    EXPECT_EQ(CloseFFLFile(h), 0u);
    EXPECT_EQ(GetFFLArchiveName("graphics"), nullptr);
    PackwellApp::instance().setReady(true);
    // The handle opened before the pause survives it and closes normally once the app is ready
    // again.
    EXPECT_EQ(CloseFFLFile(h), 1u);
    EXPECT_EQ(listArchive(file).size(), 1u);
}
