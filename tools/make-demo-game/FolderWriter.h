#pragma once

// Writes files into one folder and nowhere else. Every file is first written whole in a staging
// folder inside it, then renamed into place; the folders on the way are opened one by one without
// following links, and a symbolic link where a folder or a file is to be written is refused, so
// nothing is ever written outside the folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace demo {

// Reads a file the tool finds in the folder, as the writer checks one it is to write: a symbolic
// link, or anything but a regular file (a FIFO would block the tool for ever, a device stream
// without end), is refused with std::runtime_error naming it; nothing (no value) when the file
// is missing or cannot be read.
std::optional<std::string> readFolderFile(const std::filesystem::path& path);

class FolderWriter {
public:
    // Makes `root` when it is missing (the root itself is taken as given) and a staging folder in
    // it. Throws std::runtime_error on failure.
    explicit FolderWriter(std::filesystem::path root);
    ~FolderWriter();
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    const std::filesystem::path& root() const { return m_root; }

    // Throws std::runtime_error, naming it, when `target` (a path below the root) or a folder on
    // the way to it is a symbolic link, or is something other than a folder (on the way) or a
    // regular file (at the end). A target that does not exist yet passes.
    void refuseLinks(const std::filesystem::path& target) const;

    // A fresh path in the staging folder, for a file that a writer of its own (the archive and
    // level writers) makes and publish() then moves into place.
    std::filesystem::path staged(const std::filesystem::path& target);
    // Moves the staged file to `target`, making the folders on the way. Throws on failure.
    void publish(const std::filesystem::path& staged, const std::filesystem::path& target);
    // Writes `size` bytes to `target` through a staged file; an executable one has the executable
    // bits the umask allows.
    void write(const std::filesystem::path& target, const void* data, std::size_t size,
               bool executable = false);

private:
    std::filesystem::path relativeOf(const std::filesystem::path& target) const;
    // The folder that holds `relative`, opened without following links (made when `create`);
    // -1 when a folder on the way is missing and not to be made.
    int openParent(const std::filesystem::path& relative, bool create) const;
    void checkFinal(int folder, const std::filesystem::path& relative) const;

    std::filesystem::path m_root;
    std::filesystem::path m_staging;
    int m_rootFd = -1;
    int m_stagingFd = -1; // locked while this writer lives
    unsigned m_counter = 0;
};

} // namespace demo
