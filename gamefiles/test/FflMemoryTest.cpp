// What an archive holds in memory: entries whose data overlap or cover the same bytes share the
// archive's one image of its file, so opening, listing and reading every entry of an archive
// takes memory in proportion to the file, not to the entries times their sizes.
//
// This test program counts every byte allocated through operator new, and refuses (bad_alloc)
// what would pass a budget, so a copy per entry fails here at once instead of filling the machine.

#include "TestFiles.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <new>
#include <packwell/ErrorStore.h>
#include <packwell/FflArchive.h>
#include <packwell/Packwell.h>
#include <platform/ByteWriter.h>
#include <unistd.h>

namespace {

std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_limit{SIZE_MAX};

void* allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    const std::size_t size = ::malloc_usable_size(p);
    const std::size_t held = g_held.fetch_add(size) + size;
    if (held > g_limit.load()) {
        g_held.fetch_sub(size);
        std::free(p);
        throw std::bad_alloc();
    }
    for (std::size_t peak = g_peak.load(); held > peak && !g_peak.compare_exchange_weak(peak, held);) {
    }
    return p;
}

void release(void* p) noexcept {
    if (!p)
        return;
    g_held.fetch_sub(::malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace fs = std::filesystem;
using namespace packwell;

namespace {

// While alive, allocations may hold at most `budget` bytes more than when it was made; peak()
// tells the most they held meanwhile.
class AllocationBudget {
public:
    explicit AllocationBudget(std::size_t budget) : m_start(g_held.load()) {
        g_peak = m_start;
        g_limit = m_start + budget;
    }
    ~AllocationBudget() { g_limit = SIZE_MAX; }
    std::size_t peak() const { return g_peak.load() - m_start; }

private:
    std::size_t m_start;
};

// Resident memory of this process, in bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The byte the test archives hold at `offset` of their data area (a hole reads as 0).
std::uint8_t patternAt(std::uint64_t offset) {
    return static_cast<std::uint8_t>((offset * 131 + 7) >> 3);
}

struct Record {
    std::uint32_t offset;
    std::uint32_t size;
};

// Writes an archive whose directory holds `records` (three-letter names, 12 bytes a record) over
// a data area of `dataBytes`. Only `written` ranges of the data area hold the pattern; the rest
// is a hole of the file, so a large archive costs no disk.
std::uint64_t writeArchive(const fs::path& file, const std::vector<Record>& records, std::uint32_t dataBytes,
                           const std::vector<Record>& written) {
    platform::ByteWriter w;
    w.string("RFFL");
    w.u32le(0);
    w.u32le(static_cast<std::uint32_t>(records.size()));
    w.u32le(static_cast<std::uint32_t>(records.size() * 12));
    w.u32le(dataBytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
        w.u32le(records[i].offset);
        w.u32le(records[i].size);
        const char name[4] = {char('a' + i % 26), char('a' + i / 26 % 26), char('a' + i / 676 % 26), 0};
        w.bytes(name, 4);
    }
    const std::uint64_t dataStart = w.size();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, w.bytes().data(), w.size(), 0), ssize_t(w.size()));
    for (const Record& r : written) {
        std::vector<std::uint8_t> bytes(r.size);
        for (std::uint32_t k = 0; k < r.size; ++k)
            bytes[k] = patternAt(r.offset + k);
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(dataStart + r.offset)),
                  ssize_t(bytes.size()));
    }
    EXPECT_EQ(::ftruncate(fd, off_t(dataStart + dataBytes)), 0);
    ::close(fd);
    return dataStart + dataBytes;
}

class FflMemoryTest : public testfiles::TempFolderTest {
protected:
    FflMemoryTest() : TempFolderTest("packwell-ffl-memory") {}
};

} // namespace

// Archives whose many entries cover the same or overlapping data, opened and walked through the
// entry points as `ffltool list` and the texture studio do: names and sizes first, then the data
// of every entry. Each entry's data must be the file's bytes at its place, every pointer handed
// out must stay valid until the archive is closed, and what is allocated (and, for an archive
// read on demand, what is resident) stays within a small multiple of the file's size.
TEST_F(FflMemoryTest, EntriesOverTheSameDataShareOneImage) {
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::uint32_t dataBytes;
        std::vector<Record> written; // ranges of the data area holding the pattern
        std::size_t allocationBudget;
    };
    std::vector<Case> cases;
    {
        // Just under the size read whole: 40,000 entries of 480 KB over the same bytes (19 GB if
        // each had its own copy).
        Case c{"40,000 entries over one block, read whole", {}, 500000, {{0, 500000}}, 16u << 20};
        c.records.assign(40000, Record{0, 480000});
        cases.push_back(std::move(c));
    }
    {
        // Read on demand: 600 entries of 24 MB, each starting 16 KB after the one before, over a
        // 34 MB file that is mostly a hole (14 GB as copies).
        Case c{"600 overlapping entries, read on demand", {}, 34u << 20, {}, 4u << 20};
        for (std::uint32_t i = 0; i < 600; ++i)
            c.records.push_back({i * 16384, 24u << 20});
        c.written = {{0, 4096}, {(24u << 20) - 4096, 8192}, {(34u << 20) - 4096, 4096}};
        cases.push_back(std::move(c));
    }
    {
        // Read on demand: 3,000 entries over the same 2 MB, and one small entry past them.
        Case c{"3,000 entries over one block, read on demand", {}, 3u << 20, {{0, 3u << 20}}, 4u << 20};
        c.records.assign(3000, Record{4096, 2u << 20});
        c.records.push_back({(3u << 20) - 100, 100});
        cases.push_back(std::move(c));
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_dir / "shared.ffl";
        const std::uint64_t fileSize = writeArchive(file, c.records, c.dataBytes, c.written);
        const std::size_t residentBefore = residentBytes();
        AllocationBudget budget(c.allocationBudget);

        HFFL h = CreateFFLFile(file.c_str(), TRUE);
        ASSERT_NE(h, INVALID_HFFL);
        ASSERT_EQ(lastErrorCode(), 0u) << "the archive is read";
        std::size_t listed = 0;
        FFLPOSITION pos = GetFirstFFLFileInfoPosition(h);
        FFLFILEINFO info;
        while (GetNextFFLFileInfo(&pos, &info)) {
            ASSERT_EQ(info.dwSize, c.records[listed].size);
            ++listed;
        }
        ASSERT_EQ(listed, c.records.size());

        std::vector<const std::uint8_t*> data;
        pos = GetFirstFFLFilePosition(h);
        FFLFILE f;
        while (GetNextFFLFile(&pos, &f)) {
            ASSERT_NE(f.pData, nullptr) << "entry " << data.size() << " has its data";
            data.push_back(static_cast<const std::uint8_t*>(f.pData));
        }
        ASSERT_EQ(data.size(), c.records.size());
        // Every pointer still shows its entry's bytes once all were read: the first, the last and
        // one in the middle, against the file's content at that place.
        auto expected = [&c](std::uint64_t at) {
            for (const Record& r : c.written)
                if (at >= r.offset && at < std::uint64_t(r.offset) + r.size)
                    return patternAt(at);
            return std::uint8_t(0);
        };
        for (std::size_t i = 0; i < data.size(); ++i) {
            const Record& r = c.records[i];
            for (const std::uint64_t k :
                 {std::uint64_t(0), std::uint64_t(r.size / 2), std::uint64_t(r.size - 1)})
                ASSERT_EQ(data[i][k], expected(r.offset + k)) << "entry " << i << " byte " << k;
        }
        EXPECT_LE(budget.peak(), c.allocationBudget);
        // Whatever operator new does not see (a large archive's image) is at most the file.
        EXPECT_LE(residentBytes(), residentBefore + fileSize + c.allocationBudget + (8u << 20));
        EXPECT_EQ(CloseFFLFile(h), 1u);
    }
}

// Many archives opened and closed one after another give back what they held: the image goes with
// the archive.
TEST_F(FflMemoryTest, ClosingAnArchiveGivesItsImageBack) {
    const fs::path file = m_dir / "again.ffl";
    std::vector<Record> records(50, Record{0, 2u << 20});
    writeArchive(file, records, 2u << 20, {{0, 2u << 20}});
    const std::size_t residentBefore = residentBytes();
    const std::size_t heldBefore = g_held.load();
    for (int round = 0; round < 40; ++round) {
        HFFL h = CreateFFLFile(file.c_str(), TRUE);
        ASSERT_NE(h, INVALID_HFFL);
        FFLPOSITION pos = GetFirstFFLFilePosition(h);
        FFLFILE f;
        while (GetNextFFLFile(&pos, &f))
            ASSERT_NE(f.pData, nullptr);
        ASSERT_EQ(CloseFFLFile(h), 1u);
    }
    EXPECT_LE(g_held.load(), heldBefore + 4096);
    // 40 rounds of a 2 MB image would be 80 MB if none were given back.
    EXPECT_LE(residentBytes(), residentBefore + (16u << 20));
}
