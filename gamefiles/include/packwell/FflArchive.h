#pragma once

#include <cstdint>
#include <memory>
#include <platform/WinTypes.h>
#include <span>
#include <string>
#include <vector>

class CFFLArchive;

// One entry of an archive: its name and size, and either its data or, until first asked for, the
// absolute offset of the data in the archive file.
class CFFLEntry {
public:
    CFFLArchive* archive = nullptr;
    std::string name;
    std::uint32_t size = 0;
    bool loaded = false;
    std::uint64_t fileOffset = 0;
    std::vector<std::uint8_t> data;
    CFFLEntry* previous = nullptr;
    CFFLEntry* next = nullptr;
};

// An FFL archive ("RFFL"): a directory of named entries and their data. The file is read when the
// archive is opened (small archives whole, large ones entry by entry on demand) and written only
// when the archive is closed after a change, through a temporary file that replaces the old one.
class CFFLArchive {
public:
    // Archives smaller than this are read whole when opened.
    static constexpr std::uint64_t kWholeFileLimit = 1000000;

    explicit CFFLArchive(std::string fileName) : m_fileName(std::move(fileName)) {}
    CFFLArchive(const CFFLArchive&) = delete;
    CFFLArchive& operator=(const CFFLArchive&) = delete;

    // Reads the archive file. Returns 0, or the error code (1003 cannot be read, 3000 not an
    // archive or a directory reaching past the file); the archive then stays empty and can no
    // longer be written, so a file that was not understood is never replaced.
    DWORD read();
    // Reads the entries of an archive image held in memory (the same checks as read()).
    DWORD readImage(std::span<const std::uint8_t> image);

    void add(const std::string& name, std::span<const std::uint8_t> bytes);
    // Loads an entry's data from the archive file; false when it cannot be read.
    bool load(CFFLEntry& entry);
    // The archive file's bytes for the current entries; false when an entry cannot be loaded or
    // the archive outgrows the format's 32-bit fields.
    bool buildImage(std::vector<std::uint8_t>& out);
    // Writes the archive when it was changed. Returns 0 or the error code.
    DWORD writeIfModified();

    const std::string& fileName() const { return m_fileName; }
    bool modified() const { return m_modified; }
    bool writable() const { return m_writable; }
    CFFLEntry* first() const { return m_entries.empty() ? nullptr : m_entries.front().get(); }
    const std::vector<std::unique_ptr<CFFLEntry>>& entries() const { return m_entries; }

private:
    CFFLEntry* append(std::string name, std::uint32_t size);
    DWORD parse(std::span<const std::uint8_t> headerAndDirectory, std::uint64_t fileSize,
                const std::uint8_t* wholeFile);

    std::string m_fileName;
    std::uint64_t m_dataOffset = 0;
    bool m_modified = false;
    bool m_writable = true;
    DWORD m_readError = 0;
    std::vector<std::unique_ptr<CFFLEntry>> m_entries;
};
