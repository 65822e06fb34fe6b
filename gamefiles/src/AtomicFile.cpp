#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <packwell/AtomicFile.h>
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

} // namespace

WriteResult writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                bool overwrite) {
    return writeStreamAtomically(
        path, [bytes](const FileSink& sink) { return sink(bytes); }, overwrite);
}

WriteResult writeStreamAtomically(const std::string& path,
                                  const std::function<bool(const FileSink&)>& produce, bool overwrite) {
    const std::string target = finalTarget(path);
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !overwrite)
        return WriteResult::Exists;
    if (exists && !S_ISREG(existing.st_mode))
        return WriteResult::OpenFailed;

    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return WriteResult::OpenFailed;

    // The new file keeps the permissions of the one it replaces; a new one gets the usual ones.
    mode_t mode;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    try {
        ok = ok && produce([fd](std::span<const std::uint8_t> piece) {
                 return writeAll(fd, piece.data(), piece.size());
             });
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return WriteResult::WriteFailed;
    }

    if (overwrite) {
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            ::unlink(temp.c_str());
            return WriteResult::WriteFailed;
        }
        return WriteResult::Written;
    }
    // Without permission to replace, a file that appeared meanwhile is left alone.
    if (::link(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return error == EEXIST ? WriteResult::Exists : WriteResult::WriteFailed;
    }
    ::unlink(temp.c_str());
    return WriteResult::Written;
}

bool readWholeFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    try {
        out.resize(static_cast<std::size_t>(st.st_size));
    } catch (...) {
        ::close(fd);
        return false;
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank while being read is taken as it was found.
    out.resize(done);
    return true;
}

} // namespace packwell
