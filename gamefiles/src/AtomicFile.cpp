#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <packwell/AtomicFile.h>
#include <platform/FileSizeSignal.h>
#include <platform/RegularFile.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace packwell {
namespace {

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The file a path stands for: a link is followed, so that replacing it replaces its target.
std::string finalTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// Sets errno to the cause once the clean-up is done, so a caller's message tells the real reason.
WriteResult failWith(WriteResult result, int cause) {
    errno = cause;
    return result;
}

} // namespace

WriteResult writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                bool overwrite) {
    return writeStreamAtomically(
        path, [bytes](const FileSink& sink) { return sink(bytes); }, overwrite);
}

WriteResult writeStreamAtomically(const std::string& path,
                                  const std::function<bool(const FileSink&)>& produce, bool overwrite) {
    // Past a file-size limit a write fails (EFBIG) instead of killing the program mid-save.
    platform::ignoreFileSizeSignal();
    const std::string target = finalTarget(path);
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !overwrite)
        return failWith(WriteResult::Exists, EEXIST);
    if (exists && !S_ISREG(existing.st_mode))
        return failWith(WriteResult::OpenFailed, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);

    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return failWith(WriteResult::OpenFailed, errno);

    // The new file keeps the permissions of the one it replaces; a new one gets the usual ones.
    mode_t mode;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int error = 0;
    auto note = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno ? errno : EIO;
        return ok;
    };
    bool ok = note(::fchmod(fd, mode) == 0);
    try {
        ok = ok && produce([fd, &note](std::span<const std::uint8_t> piece) {
                 errno = 0;
                 return note(writeAll(fd, piece.data(), piece.size()));
             });
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (!ok && error == 0)
        error = EIO; // the producer gave up for a reason of its own
    ok = ok && note(::fsync(fd) == 0);
    ok = note(::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return failWith(WriteResult::WriteFailed, error);
    }

    if (overwrite) {
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            const int renameError = errno;
            ::unlink(temp.c_str());
            return failWith(WriteResult::WriteFailed, renameError);
        }
        return WriteResult::Written;
    }
    // Without permission to replace, a file that appeared meanwhile is left alone.
    if (::link(temp.c_str(), target.c_str()) != 0) {
        const int linkError = errno;
        ::unlink(temp.c_str());
        return failWith(linkError == EEXIST ? WriteResult::Exists : WriteResult::WriteFailed, linkError);
    }
    ::unlink(temp.c_str());
    return WriteResult::Written;
}

bool readWholeFile(const std::string& path, std::string& out) {
    return platform::readRegularFile(path, out).ok();
}

} // namespace packwell
