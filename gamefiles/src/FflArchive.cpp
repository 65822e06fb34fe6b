#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <packwell/AtomicFile.h>
#include <packwell/ErrorStore.h>
#include <packwell/FflArchive.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace packwell;

namespace {

std::uint64_t align4(std::uint64_t v) {
    return (v + 3) & ~std::uint64_t(3);
}

bool readAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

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

DWORD CFFLArchive::parse(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                         const std::uint8_t* wholeFile) {
    try {
        platform::ByteReader reader(bytes);
        if (!reader.canRead(20) || std::memcmp(reader.current(), "RFFL", 4) != 0)
            return kErrorNotFfl;
        reader.skip(8);
        const std::uint32_t count = reader.u32le();
        const std::uint32_t directoryBytes = reader.u32le();
        reader.skip(4); // data bytes: the entries' own sizes and offsets say where their data is
        platform::ByteReader directory = reader.sub(directoryBytes);
        const std::uint64_t dataOffset = align4(20 + std::uint64_t(directoryBytes));
        // Each record takes at least 12 bytes, which bounds the count by the directory's size.
        if (count > directoryBytes / 12)
            return kErrorNotFfl;

        std::vector<std::unique_ptr<CFFLEntry>> keep;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t recordStart = directory.position();
            const std::uint32_t offset = directory.u32le();
            const std::uint32_t size = directory.u32le();
            std::string name = directory.cstring();
            directory.seek(
                std::min<std::size_t>(recordStart + align4(8 + name.size() + 1), directory.size()));
            const std::uint64_t at = dataOffset + offset;
            if (at + size > fileSize)
                return kErrorNotFfl;
            auto entry = std::make_unique<CFFLEntry>();
            entry->name = std::move(name);
            entry->size = size;
            entry->fileOffset = at;
            if (wholeFile) {
                entry->data.assign(wholeFile + at, wholeFile + at + size);
                entry->loaded = true;
            }
            keep.push_back(std::move(entry));
        }
        m_dataOffset = dataOffset;
        for (auto& e : keep) {
            CFFLEntry* added = append(std::move(e->name), e->size);
            added->fileOffset = e->fileOffset;
            added->loaded = e->loaded;
            added->data = std::move(e->data);
        }
        return 0;
    } catch (const platform::ReadError&) {
        return kErrorNotFfl;
    }
}

DWORD CFFLArchive::readImage(std::span<const std::uint8_t> image) {
    const DWORD error = parse(image, image.size(), image.data());
    if (error) {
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
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = kErrorOpenFailed;
    } else {
        const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
        try {
            if (fileSize < kWholeFileLimit) {
                std::vector<std::uint8_t> whole(fileSize);
                error = readAt(file.fd, 0, whole.data(), whole.size()) ? parse(whole, fileSize, whole.data())
                                                                       : kErrorOpenFailed;
            } else {
                // Large archives: the header and directory now, each entry's data when asked for.
                std::uint8_t header[20];
                if (!readAt(file.fd, 0, header, sizeof header)) {
                    error = kErrorNotFfl;
                } else if (std::memcmp(header, "RFFL", 4) != 0) {
                    error = kErrorNotFfl;
                } else {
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
        }
    }
    if (error) {
        m_readError = error;
        m_writable = false;
    }
    return error;
}

void CFFLArchive::add(const std::string& name, std::span<const std::uint8_t> bytes) {
    CFFLEntry* entry = append(name, static_cast<std::uint32_t>(bytes.size()));
    entry->data.assign(bytes.begin(), bytes.end());
    entry->loaded = true;
    m_modified = true;
}

bool CFFLArchive::load(CFFLEntry& entry) {
    if (entry.loaded)
        return true;
    const Fd file{::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    try {
        std::vector<std::uint8_t> bytes(entry.size);
        if (!readAt(file.fd, entry.fileOffset, bytes.data(), bytes.size()))
            return false;
        entry.data = std::move(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    entry.loaded = true;
    return true;
}

bool CFFLArchive::buildImage(std::vector<std::uint8_t>& out) {
    std::uint64_t directoryBytes = 0, dataBytes = 0;
    for (const auto& e : m_entries) {
        directoryBytes += align4(8 + e->name.size() + 1);
        dataBytes += align4(e->size);
    }
    if (m_entries.size() > 0xFFFFFFFFu || directoryBytes > 0xFFFFFFFFu || dataBytes > 0xFFFFFFFFu ||
        20 + directoryBytes + dataBytes > SIZE_MAX)
        return false;
    for (const auto& e : m_entries)
        if (!load(*e))
            return false;

    platform::ByteWriter w(static_cast<std::size_t>(20 + directoryBytes + dataBytes));
    w.string("RFFL");
    w.u32le(0);
    w.u32le(static_cast<std::uint32_t>(m_entries.size()));
    w.u32le(static_cast<std::uint32_t>(directoryBytes));
    w.u32le(static_cast<std::uint32_t>(dataBytes));
    std::uint64_t offset = 0;
    for (const auto& e : m_entries) {
        const std::size_t start = w.size();
        w.u32le(static_cast<std::uint32_t>(offset));
        w.u32le(e->size);
        w.string(e->name);
        w.u8(0);
        w.zeros(align4(w.size() - start) - (w.size() - start));
        offset += align4(e->size);
    }
    for (const auto& e : m_entries) {
        w.bytes(e->data.data(), e->data.size());
        w.align(4);
    }
    out = w.take();
    return true;
}

DWORD CFFLArchive::writeIfModified() {
    if (!m_modified)
        return 0;
    if (!m_writable)
        return m_readError ? m_readError : kErrorOpenFailed;
    std::vector<std::uint8_t> image;
    try {
        if (!buildImage(image))
            return kErrorOpenFailed;
    } catch (const std::bad_alloc&) {
        return kErrorOpenFailed;
    }
    if (writeFileAtomically(m_fileName, image, true) != WriteResult::Written)
        return kErrorOpenFailed;
    m_modified = false;
    return 0;
}
