#pragma once

#include <cstdint>
#include <memory>
#include <platform/WinTypes.h>
#include <span>
#include <string>
#include <vector>

class CFFLArchive;

// One entry of an archive: its name and size, and the absolute offset of its data in the archive
// file. Entries read from a file share the archive's one image of that file (entries whose data
// overlap share those bytes); an entry added in memory owns a copy of its data.
class CFFLEntry {
public:
    CFFLArchive* archive = nullptr;
    std::string name;
    std::uint32_t size = 0;
    bool loaded = false; // bytes() holds the data
    std::uint64_t fileOffset = 0;
    std::vector<std::uint8_t> data;       // the entry's own copy (entries added in memory)
    const std::uint8_t* shared = nullptr; // or its place in the archive's image
    CFFLEntry* previous = nullptr;
    CFFLEntry* next = nullptr;

    // The entry's data once loaded (size bytes); valid until the archive is destroyed.
    const std::uint8_t* bytes() const { return shared ? shared : data.data(); }
};

// An FFL archive ("RFFL"): a directory of named entries and their data. The file is read when the
// archive is opened (small archives whole, large ones entry by entry on demand) and written only
// when the archive is closed after a change, through a temporary file that replaces the old one.
//
// The data of the entries read from the file live in one image of the file, which every entry
// points into: an archive holds each byte of its file at most once, however many entries cover
// it. A small archive's image is read whole; a large one's is reserved at first need and filled
// in blocks as entries are asked for, so what it holds is what was asked for, and never more
// than the file.
class CFFLArchive {
public:
    // Archives smaller than this are read whole when opened.
    static constexpr std::uint64_t kWholeFileLimit = 1000000;
    // A large archive's image is filled in blocks of this size.
    static constexpr std::uint64_t kImageBlock = 64 * 1024;

    explicit CFFLArchive(std::string fileName) : m_fileName(std::move(fileName)) {}
    ~CFFLArchive();
    CFFLArchive(const CFFLArchive&) = delete;
    CFFLArchive& operator=(const CFFLArchive&) = delete;

    // Reads the archive file. Returns 0, or the error code (1003 cannot be read, 3000 not an
    // archive or a directory reaching past the file); the archive then stays empty and can no
    // longer be written, so a file that was not understood is never replaced. With 1003, errno
    // holds the system's reason (ENOMEM when memory ran out), or 0 when there is none.
    DWORD read();
    // Reads the entries of an archive image held in memory (the same checks as read()); the
    // archive keeps one copy of the image, which the entries share.
    DWORD readImage(std::span<const std::uint8_t> image);

    void add(const std::string& name, std::span<const std::uint8_t> bytes);
    // Loads an entry's data from the archive file into the image; false when it cannot be read,
    // with errno holding the system's reason (ENOMEM when no room could be reserved), or 0 when
    // there is none (a file that shrank since it was opened).
    bool load(CFFLEntry& entry);
    // The archive file's bytes for the current entries; false when an entry cannot be loaded or
    // the archive outgrows the format's 32-bit fields.
    bool buildImage(std::vector<std::uint8_t>& out);
    // Writes the archive when it was changed. Returns 0 or the error code; with 1003, errno holds
    // the system's reason as for load(), or the writing's (ENOSPC, EFBIG, ...).
    DWORD writeIfModified();

    const std::string& fileName() const { return m_fileName; }
    bool modified() const { return m_modified; }
    bool writable() const { return m_writable; }
    CFFLEntry* first() const { return m_entries.empty() ? nullptr : m_entries.front().get(); }
    const std::vector<std::unique_ptr<CFFLEntry>>& entries() const { return m_entries; }
    // The archive's image of its file: the whole file for a small archive, the reserved part of a
    // large one from the data area on (filled only where entries were loaded); empty before.
    std::span<const std::uint8_t> image() const;

private:
    CFFLEntry* append(std::string name, std::uint32_t size);
    DWORD parse(std::span<const std::uint8_t> headerAndDirectory, std::uint64_t fileSize,
                const std::uint8_t* wholeFile);
    bool reserveLargeImage();

    std::string m_fileName;
    std::vector<std::uint8_t> m_whole; // a small archive's file, whole
    // A large archive's image: file bytes [m_largeBase, m_largeBase + m_largeSize), anonymous
    // memory reserved at first need; m_largeFilled tells how many bytes of each block were read.
    std::uint8_t* m_large = nullptr;
    std::uint64_t m_largeBase = 0;
    std::uint64_t m_largeSize = 0;
    std::vector<std::uint32_t> m_largeFilled;
    std::uint64_t m_dataOffset = 0;
    bool m_modified = false;
    bool m_writable = true;
    DWORD m_readError = 0;
    std::vector<std::unique_ptr<CFFLEntry>> m_entries;
};
