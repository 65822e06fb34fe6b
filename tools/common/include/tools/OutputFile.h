#pragma once

// The checks every tool makes on a file it is about to write, before it reads or writes
// anything: the output is none of its inputs (as cp refuses "'a' and 'b' are the same file"),
// and a name that already exists is a regular file, not a folder, a FIFO or a device that
// would block the tool or take its bytes elsewhere. And for inputs a library opens by name, the
// same check, so that its "cannot open" comes with the reason.

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace toolcli {

// Whether the two names reach the same file: the same device and inode, so a second name (a
// hard link) or a symbolic link to a file counts as that file. A name that does not exist is
// no file's.
inline bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The usage error for an output that is one of the inputs, or "" when it is none of them.
inline std::string outputIsAnInput(const std::string& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs)
        if (sameFile(input, output))
            return "'" + input + "' and '" + output +
                   "' are the same file: the output would replace the input (nothing written)";
    return {};
}

// Why `output` cannot be written, or "" when it is missing or a regular file (links followed):
// "cannot write OUT: Is a directory", "cannot write OUT: not a regular file".
inline std::string outputRefused(const std::string& output) {
    struct stat st;
    if (::stat(output.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return "cannot write " + output + ": " +
           (S_ISDIR(st.st_mode) ? std::string(std::strerror(EISDIR)) : std::string("not a regular file"));
}

// Why `input`, handed to a library by name, cannot be read: "not a regular file: IN" for a
// folder, a FIFO or a device, as the platform's reader says it; "" otherwise (the library tells
// a missing or unreadable file itself).
inline std::string inputRefused(const std::string& input) {
    struct stat st;
    if (::stat(input.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return "not a regular file: " + input;
}

} // namespace toolcli
