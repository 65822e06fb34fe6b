/*
 * Reads a file named from outside into a container, but only if it is a regular file no larger
 * than the caller's limit. openRegular first checks the name with stat, then opens without
 * blocking, rechecks the opened descriptor with fstat and compares its size with the limit.
 * readInto then sizes the container once and loops over read until it is full or the file ends.
 * Every failure is mapped to a FileReadError, and describe turns the result into text.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <platform/RegularFile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Owns one POSIX descriptor and closes it when it goes out of scope, so each early return below
// releases what was opened. A negative value means nothing is owned.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

FileReadResult failure(FileReadError error, int osError = 0, std::uint64_t size = 0) {
    FileReadResult result;
    result.error = error;
    result.osError = osError;
    result.size = size;
    return result;
}

// Errors meaning the path leads nowhere count as Missing: no entry, a non-folder in the middle of
// the path, a name that is too long, or too many links. Anything else, EACCES for one, is
// Unreadable.
FileReadError errorOfOpen(int osError) {
    return osError == ENOENT || osError == ENOTDIR || osError == ENAMETOOLONG || osError == ELOOP
               ? FileReadError::Missing
               : FileReadError::Unreadable;
}

// Opens and checks the file; on success `size` is what fstat found.
FileReadResult openRegular(const std::filesystem::path& path, std::uint64_t maxBytes, int& fd) {
    // fd stays -1 on every failing return, so the caller owns a descriptor only when the result is
    // ok.
    fd = -1;
    // A first look without opening: opening some devices has effects of its own.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        return failure(errorOfOpen(errno), errno);
    if (!S_ISREG(before.st_mode))
        return failure(FileReadError::NotRegular);
    // Non-blocking, in case the name was swapped for a FIFO since the look above.
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0)
        return failure(errorOfOpen(errno), errno);
    Descriptor guard(opened);
    struct stat info {};
    // This check runs on the open descriptor, so it measures the object actually opened even if
    // the name changed after stat.
    if (::fstat(opened, &info) != 0)
        return failure(FileReadError::Unreadable, errno);
    if (!S_ISREG(info.st_mode))
        return failure(FileReadError::NotRegular);
    // A negative st_size is taken as 0.
    const auto size = static_cast<std::uint64_t>(info.st_size < 0 ? 0 : info.st_size);
    if (size > maxBytes)
        return failure(FileReadError::TooLarge, 0, size);
    // The guard closes `opened` on return, so the caller gets its own duplicate. The result then
    // carries None together with the size fstat found.
    fd = ::dup(opened);
    if (fd < 0)
        return failure(FileReadError::Unreadable, errno);
    return failure(FileReadError::None, 0, size);
}

template <typename Container>
FileReadResult readInto(const std::filesystem::path& path, Container& out, std::uint64_t maxBytes) {
    // Cleared first, so every failure leaves the container empty.
    out.clear();
    int raw = -1;
    FileReadResult result = openRegular(path, maxBytes, raw);
    if (!result)
        return result;
    Descriptor fd(raw);
    try {
        // The buffer is sized once from fstat. An allocation that fails at this size is reported
        // as TooLarge instead of escaping as an exception.
        out.resize(static_cast<std::size_t>(result.size));
    } catch (const std::bad_alloc&) {
        return failure(FileReadError::TooLarge, 0, result.size);
    } catch (const std::length_error&) {
        return failure(FileReadError::TooLarge, 0, result.size);
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd.get(), reinterpret_cast<char*>(out.data()) + done, out.size() - done);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            out.clear();
            return failure(FileReadError::Unreadable, error, result.size);
        }
        // Reaching the end before the expected size means the file shrank, and the resize at 530
        // cuts the container to what was read. Bytes added after fstat are never asked for.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return result;
}

} // namespace

const char* fileReadErrorText(FileReadError error) {
    switch (error) {
    case FileReadError::None:
        return "";
    case FileReadError::Missing:
        return "not found";
    case FileReadError::NotRegular:
        return "not a regular file";
    case FileReadError::TooLarge:
        return "too large";
    case FileReadError::Unreadable:
        return "cannot be read";
    }
    // Reached only by a value outside the named enumerators.
    return "cannot be read";
}

std::string FileReadResult::describe(const std::filesystem::path& path) const {
    std::string text = fileReadErrorText(error);
    // Only TooLarge adds the size, and only Unreadable adds the system's text. "twelve.bin"
    // refused at a limit of 4 gives "too large (12 bytes): twelve.bin".
    if (error == FileReadError::TooLarge)
        text += " (" + std::to_string(size) + " bytes)";
    else if (osError != 0 && error == FileReadError::Unreadable)
        text += std::string(" (") + std::strerror(osError) + ")";
    return text + ": " + path.string();
}

FileReadResult readRegularFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                               std::uint64_t maxBytes) {
    return readInto(path, out, maxBytes);
}

FileReadResult readRegularFile(const std::filesystem::path& path, std::vector<char>& out,
                               std::uint64_t maxBytes) {
    return readInto(path, out, maxBytes);
}

FileReadResult readRegularFile(const std::filesystem::path& path, std::string& out, std::uint64_t maxBytes) {
    return readInto(path, out, maxBytes);
}

// stat follows links, so a link to a regular file counts and a dangling link does not.
bool isRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace platform
