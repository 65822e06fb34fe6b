#pragma once

#include <cstdint>
#include <filesystem>
#include <platform/PlatformApi.h>
#include <string>
#include <vector>

// Reading a file whose name came from outside (a level, an archive index, the user): only a
// regular file is ever opened for reading, and opening never waits. A folder (an empty or "."
// name resolves to one), a FIFO, a socket or a device is refused as "not a regular file"
// instead of throwing, blocking forever or streaming without end; a file larger than the
// caller's maximum is refused before any memory is taken for it.

namespace platform {

// The largest input file any reader takes unless it asks for less: far above any level, image,
// sound or archive the game uses, far below what would exhaust a desktop's memory.
inline constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t(1) << 30; // 1 GiB

enum class FileReadError {
    None,
    Missing,    // no such file (or a part of the path is not a folder)
    NotRegular, // a folder, FIFO, socket or device
    TooLarge,   // larger than the maximum asked for
    Unreadable, // no permission, or the read itself failed
};

// A short English reason ("not found", "not a regular file", ...); "" for None.
QM_PLATFORM_API const char* fileReadErrorText(FileReadError error);

// The outcome of a read: on success `bytes` holds the whole file.
struct QM_PLATFORM_API FileReadResult {
    FileReadError error = FileReadError::None;
    int osError = 0;        // errno behind Missing and Unreadable, 0 otherwise
    std::uint64_t size = 0; // the file's size as found (also for TooLarge)

    bool ok() const { return error == FileReadError::None; }
    explicit operator bool() const { return ok(); }
    // "not found: level.rif", "too large (2147483648 bytes, at most 1073741824): big.rif"
    std::string describe(const std::filesystem::path& path) const;
};

// Reads the regular file `path` whole into `out`. At most `maxBytes` are accepted; a file that
// shrinks while being read is taken as far as it went, one that grows is read up to the size it
// had when opened. `out` is cleared on failure.
QM_PLATFORM_API FileReadResult readRegularFile(const std::filesystem::path& path,
                                               std::vector<std::uint8_t>& out,
                                               std::uint64_t maxBytes = kMaxInputFileBytes);
QM_PLATFORM_API FileReadResult readRegularFile(const std::filesystem::path& path, std::vector<char>& out,
                                               std::uint64_t maxBytes = kMaxInputFileBytes);
QM_PLATFORM_API FileReadResult readRegularFile(const std::filesystem::path& path, std::string& out,
                                               std::uint64_t maxBytes = kMaxInputFileBytes);

// Whether `path` names an existing regular file (links followed), without opening it.
QM_PLATFORM_API bool isRegularFile(const std::filesystem::path& path);

} // namespace platform
