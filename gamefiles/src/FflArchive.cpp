/*
 * Reads, extends and rewrites RFFL archives: a 20-byte header (magic, a word, entry count,
 * directory size, data size), then a directory of records (offset, size, NUL-terminated name,
 * padded to 4 bytes), then the entries' data from the first 4-byte boundary after the directory. A
 * file below kWholeFileLimit is read whole, and its entries point straight into that buffer. A
 * larger file has only its header and directory read, and load() pulls each entry's bytes, block
 * by block, into an anonymous mapping when they are asked for. add() keeps new data in the entry
 * itself. writeIfModified() rebuilds the whole image, loading every entry first, and writes it
 * out. Any failed read makes the archive unwritable, so its file is never overwritten.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <packwell/AtomicFile.h>
#include <packwell/ErrorStore.h>
#include <packwell/FflArchive.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace packwell;

namespace {

// Rounds up to a multiple of 4: 0 stays 0, 5 becomes 8, 8 stays 8.
std::uint64_t align4(std::uint64_t v) {
    return (v + 3) & ~std::uint64_t(3);
}

// Partial reads advance and loop until n bytes arrive. On false, errno holds the system's error,
// or 0 when the file simply ended, so callers can tell the two apart.
bool readAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            errno = 0; // the file ended early: no system error
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Closes the descriptor on every return path; the -1 of a failed open is skipped.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Links the new entry after the current last one. Entries are held by unique_ptr, so their
// addresses and the previous/next links survive vector growth.
CFFLEntry* CFFLArchive::append(std::string name, std::uint32_t size) {
    auto entry = std::make_unique<CFFLEntry>();
    entry->archive = this;
    entry->name = std::move(name);
    entry->size = size;
    if (!m_entries.empty()) {
        entry->previous = m_entries.back().get();
        m_entries.back()->next = entry.get();
    }
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

// bytes is either the whole file or just its header and directory, and fileSize bounds every entry
// against the real file. wholeFile is non-null only when bytes is the whole file, which lets
// entries point at their data at once. Any ReadError from the reader becomes kErrorNotFfl.
DWORD CFFLArchive::parse(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                         const std::uint8_t* wholeFile) {
    try {
        platform::ByteReader reader(bytes);
        if (!reader.canRead(20) || std::memcmp(reader.current(), "RFFL", 4) != 0)
            return kErrorNotFfl;
        // Skips the magic and the word after it, leaving the count at offset 8 and the directory
        // size at offset 12.
        reader.skip(8);
        const std::uint32_t count = reader.u32le();
        const std::uint32_t directoryBytes = reader.u32le();
        reader.skip(4); // data bytes: the entries' own sizes and offsets say where their data is
        platform::ByteReader directory = reader.sub(directoryBytes);
        // Directory size 30 gives 20 + 30 = 50, rounded up to 52.
        const std::uint64_t dataOffset = align4(20 + std::uint64_t(directoryBytes));
        // Each record takes at least 12 bytes, which bounds the count by the directory's size.
        if (count > directoryBytes / 12)
            return kErrorNotFfl;

        // Entries are kept aside until the whole directory is read, so a directory that fails
        // half-way leaves the archive empty.
        std::vector<std::unique_ptr<CFFLEntry>> keep;
        keep.reserve(count);
        std::uint64_t end = dataOffset;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t recordStart = directory.position();
            const std::uint32_t offset = directory.u32le();
            const std::uint32_t size = directory.u32le();
            // A record is two words and the name with its NUL, padded to 4: the name "ab" takes 8
            // + 3 = 11, so 12 bytes. The seek is clamped so a last record's padding cannot pass
            // the directory's end.
            std::string name = directory.cstring();
            directory.seek(
                std::min<std::size_t>(recordStart + align4(8 + name.size() + 1), directory.size()));
            // With dataOffset 52, offset 100 and size 10, the file must be at least 162 bytes
            // long.
            const std::uint64_t at = dataOffset + offset;
            if (at + size > fileSize)
                return kErrorNotFfl;
            // Entries may overlap or cover the same data: each points into the one image, so
            // they cost their names, never copies of their data.
            auto entry = std::make_unique<CFFLEntry>();
            entry->archive = this;
            entry->name = std::move(name);
            entry->size = size;
            entry->fileOffset = at;
            if (wholeFile) {
                entry->shared = wholeFile + at;
                entry->loaded = true;
            }
            // end marks the furthest data byte, which bounds the region lazy loading maps.
            end = std::max(end, at + size);
            keep.push_back(std::move(entry));
        }
        m_dataOffset = dataOffset;
        if (!wholeFile) {
            // For large files, the region to map runs from the first data byte to end; load()
            // rejects entries outside it.
            m_largeBase = dataOffset;
            m_largeSize = end - dataOffset;
        }
        // Parsed entries are linked after any already present, as append() would do.
        m_entries.reserve(m_entries.size() + keep.size());
        for (auto& e : keep) {
            if (!m_entries.empty()) {
                e->previous = m_entries.back().get();
                m_entries.back()->next = e.get();
            }
            m_entries.push_back(std::move(e));
        }
        return 0;
    } catch (const platform::ReadError&) {
        return kErrorNotFfl;
    }
}

CFFLArchive::~CFFLArchive() {
    if (m_large)
        ::munmap(m_large, m_largeSize);
}

std::span<const std::uint8_t> CFFLArchive::image() const {
    if (m_large)
        return {m_large, m_largeSize};
    return m_whole;
}

// A bad_alloc while copying or parsing leaves the preset kErrorOpenFailed. Swapping with an empty
// vector frees the buffer's capacity, not just its contents.
DWORD CFFLArchive::readImage(std::span<const std::uint8_t> image) {
    DWORD error = kErrorOpenFailed;
    try {
        m_whole.assign(image.begin(), image.end());
        error = parse(m_whole, m_whole.size(), m_whole.data());
    } catch (const std::bad_alloc&) {
    }
    if (error) {
        std::vector<std::uint8_t>().swap(m_whole);
        m_readError = error;
        m_writable = false;
    }
    return error;
}

DWORD CFFLArchive::read() {
    DWORD error = 0;
    // Non-blocking: an archive name from the index may name a FIFO, which is refused below
    // instead of waiting for a writer.
    const Fd file{::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    struct stat st;
    const bool opened = file.fd >= 0 && ::fstat(file.fd, &st) == 0;
    if (!opened || !S_ISREG(st.st_mode)) {
        if (opened)
            errno = 0; // refused, not failed: nothing the system could say
        error = kErrorOpenFailed;
    } else {
        const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
        try {
            // Entries of a small file point into m_whole, so m_whole must not be resized while
            // they are in use.
            if (fileSize < kWholeFileLimit) {
                m_whole.resize(fileSize);
                error = readAt(file.fd, 0, m_whole.data(), m_whole.size())
                            ? parse(m_whole, fileSize, m_whole.data())
                            : kErrorOpenFailed;
            } else {
                // Large archives: the header and directory now, each entry's data when asked for.
                std::uint8_t header[20];
                // A file shorter than the header ends early and counts as no archive.
                if (!readAt(file.fd, 0, header, sizeof header)) {
                    error = kErrorNotFfl;
                } else if (std::memcmp(header, "RFFL", 4) != 0) {
                    error = kErrorNotFfl;
                } else {
                    // The directory must lie within the file before its buffer is allocated, so a
                    // bogus size cannot request a huge allocation.
                    const std::uint64_t directoryBytes = platform::loadU32le(header + 12);
                    if (20 + directoryBytes > fileSize) {
                        error = kErrorNotFfl;
                    } else {
                        std::vector<std::uint8_t> head(20 + directoryBytes);
                        error = readAt(file.fd, 0, head.data(), head.size()) ? parse(head, fileSize, nullptr)
                                                                             : kErrorOpenFailed;
                    }
                }
            }
        } catch (const std::bad_alloc&) {
            error = kErrorOpenFailed;
            errno = ENOMEM;
        }
    }
    // Once writing is blocked, writeIfModified reports this read error instead of overwriting a
    // file it could not read.
    if (error) {
        std::vector<std::uint8_t>().swap(m_whole);
        m_readError = error;
        m_writable = false;
    }
    return error;
}

// The entry owns a copy of the bytes, and m_modified makes the next writeIfModified rewrite the
// file.
void CFFLArchive::add(const std::string& name, std::span<const std::uint8_t> bytes) {
    CFFLEntry* entry = append(name, static_cast<std::uint32_t>(bytes.size()));
    entry->data.assign(bytes.begin(), bytes.end());
    entry->loaded = true;
    m_modified = true;
}

// Reserves the mapping once. An empty region, or one too big for size_t, is refused with errno 0.
// m_largeFilled keeps one counter per block of how many bytes from its start are read: 2.5 blocks
// of data need 3 counters.
bool CFFLArchive::reserveLargeImage() {
    if (m_large)
        return true;
    if (m_largeSize == 0 || m_largeSize > SIZE_MAX) {
        errno = 0;
        return false;
    }
    // Address space only: pages take memory when a block is read into them.
    void* region = ::mmap(nullptr, static_cast<std::size_t>(m_largeSize), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED)
        return false;
    try {
        m_largeFilled.assign(static_cast<std::size_t>((m_largeSize + kImageBlock - 1) / kImageBlock), 0);
    } catch (const std::bad_alloc&) {
        ::munmap(region, static_cast<std::size_t>(m_largeSize));
        errno = ENOMEM;
        return false;
    }
    m_large = static_cast<std::uint8_t*>(region);
    return true;
}

bool CFFLArchive::load(CFFLEntry& entry) {
    if (entry.loaded)
        return true;
    // Only entries within the region set by parse() can be loaded.
    if (entry.fileOffset < m_largeBase || entry.fileOffset + entry.size > m_largeBase + m_largeSize) {
        errno = 0;
        return false;
    }
    if (entry.size == 0) {
        entry.loaded = true; // nothing to read, and no data to point at
        return true;
    }
    if (!reserveLargeImage())
        return false;
    const std::uint64_t from = entry.fileOffset - m_largeBase;
    const std::uint64_t to = from + entry.size;
    const std::size_t firstBlock = static_cast<std::size_t>(from / kImageBlock);
    // Entry bytes from 100 to 150, with blocks of at least 150 bytes, give first and last block 0.
    const std::size_t lastBlock = static_cast<std::size_t>((to - 1) / kImageBlock);
    // How far into block b the entry needs it filled.
    auto needed = [&](std::size_t b) {
        // In the example above, needed(0) is 150: the entry's end, measured from the block's
        // start.
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(to - b * kImageBlock, kImageBlock));
    };
    bool missing = false;
    for (std::size_t b = firstBlock; b <= lastBlock && !missing; ++b)
        missing = m_largeFilled[b] < needed(b);
    if (missing) {
        // The file is opened anew for each load, as the archive keeps no file open; a file that
        // shrank meanwhile fails the read here instead of faulting later. Bytes once read are
        // never read again, so data already handed out never changes under its reader.
        const Fd file{::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
        struct stat st;
        const bool opened = file.fd >= 0 && ::fstat(file.fd, &st) == 0;
        if (!opened || !S_ISREG(st.st_mode)) {
            if (opened)
                errno = 0;
            return false;
        }
        // Each read runs to the block's end or the region's end, not just to the entry's end, so
        // later entries in the same block often need no read. Counters only grow, because a block
        // fills from its start without gaps.
        for (std::size_t b = firstBlock; b <= lastBlock; ++b) {
            const std::uint64_t blockStart = b * kImageBlock;
            const std::uint64_t blockEnd = std::min<std::uint64_t>(blockStart + kImageBlock, m_largeSize);
            while (m_largeFilled[b] < needed(b)) {
                const std::uint64_t at = blockStart + m_largeFilled[b];
                const ssize_t got = ::pread(file.fd, m_large + at, static_cast<std::size_t>(blockEnd - at),
                                            static_cast<off_t>(m_largeBase + at));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got == 0)
                    errno = 0; // the file shrank since it was opened
                if (got <= 0)
                    return false;
                m_largeFilled[b] += static_cast<std::uint32_t>(got);
            }
        }
    }
    // The pointer stays valid until the destructor unmaps the region.
    entry.shared = m_large + from;
    entry.loaded = true;
    return true;
}

// Sizes come first so that counts past the header's 32-bit fields are refused before anything is
// loaded. Every entry is then loaded, because a large archive's data may still be on disk.
bool CFFLArchive::buildImage(std::vector<std::uint8_t>& out) {
    std::uint64_t directoryBytes = 0, dataBytes = 0;
    for (const auto& e : m_entries) {
        directoryBytes += align4(8 + e->name.size() + 1);
        dataBytes += align4(e->size);
    }
    if (m_entries.size() > 0xFFFFFFFFu || directoryBytes > 0xFFFFFFFFu || dataBytes > 0xFFFFFFFFu ||
        20 + directoryBytes + dataBytes > SIZE_MAX) {
        errno = 0;
        return false;
    }
    for (const auto& e : m_entries)
        if (!load(*e))
            return false;

    platform::ByteWriter w(static_cast<std::size_t>(20 + directoryBytes + dataBytes));
    w.string("RFFL");
    w.u32le(0);
    w.u32le(static_cast<std::uint32_t>(m_entries.size()));
    w.u32le(static_cast<std::uint32_t>(directoryBytes));
    w.u32le(static_cast<std::uint32_t>(dataBytes));
    // Offsets count from the start of the data, matching parse's dataOffset + offset. Sizes 5 and
    // 8 give offsets 0 and 8 and 16 data bytes.
    std::uint64_t offset = 0;
    for (const auto& e : m_entries) {
        const std::size_t start = w.size();
        w.u32le(static_cast<std::uint32_t>(offset));
        w.u32le(e->size);
        w.string(e->name);
        w.u8(0);
        // Pads each record to the same 4-byte length that parse's seek expects.
        w.zeros(align4(w.size() - start) - (w.size() - start));
        offset += align4(e->size);
    }
    for (const auto& e : m_entries) {
        w.bytes(e->bytes(), e->size);
        w.align(4);
    }
    out = w.take();
    return true;
}

// An unmodified archive returns 0 without touching the file, and m_modified is cleared only once
// the write succeeds.
DWORD CFFLArchive::writeIfModified() {
    if (!m_modified)
        return 0;
    if (!m_writable) {
        errno = 0;
        return m_readError ? m_readError : kErrorOpenFailed;
    }
    std::vector<std::uint8_t> image;
    try {
        if (!buildImage(image))
            return kErrorOpenFailed; // errno as load() left it, or 0 past the format's limits
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return kErrorOpenFailed;
    }
    if (writeFileAtomically(m_fileName, image, true) != WriteResult::Written)
        return kErrorOpenFailed;
    m_modified = false;
    return 0;
}
