#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Writes a whole file so that the old one survives any failure: the bytes go to a temporary file
// beside the target, which replaces the target only once it is complete and flushed. The
// temporary is unnamed where the file system allows it (nothing is left behind by a writer that
// is killed); elsewhere it has a short name of its own, ".qmtmp-" and six characters, so any
// target name that fits the file system fits, and one a killed writer left is removed by the
// next write into the same folder.

struct stat;

namespace packwell {

enum class WriteResult {
    Written,
    Exists,     // the target exists and replacing it was not allowed
    OpenFailed, // the temporary file could not be made
    WriteFailed,
};

// On failure errno holds the cause (EEXIST, EISDIR for a folder in the way, EFBIG past a file-size
// limit, ENOSPC, ...), the temporary file is gone and the old file is as it was. SIGXFSZ is
// ignored from the first call on, so a file-size limit ends the write instead of the program.
// When written, `written` (if given) receives the new file's status: device, inode, size and
// modification time, for callers that notice later changes by others.
WriteResult writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite,
                                struct stat* written = nullptr);

// The same for contents made piece by piece: `produce` hands every piece to the sink it is given
// and returns false when it fails (the sink's own false included), which leaves the old file
// untouched. An exception from `produce` removes the temporary file and passes on.
using FileSink = std::function<bool(std::span<const std::uint8_t>)>;
WriteResult writeStreamAtomically(const std::string& path,
                                  const std::function<bool(const FileSink&)>& produce, bool overwrite,
                                  struct stat* written = nullptr);

// Whether writes may use unnamed temporary files (on by default). Off, every write takes the
// named way that file systems without unnamed files take; for tests of that way.
void useUnnamedTemporaryFiles(bool use);

// Reads a whole regular file (see platform::readRegularFile, whose bound applies). False when it
// is missing, not a regular file, too large or unreadable, with errno holding the system's
// reason, or 0 when there is none.
bool readWholeFile(const std::string& path, std::string& out);

} // namespace packwell
