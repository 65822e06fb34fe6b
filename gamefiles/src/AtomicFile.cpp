#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <packwell/AtomicFile.h>
#include <platform/FileSizeSignal.h>
#include <platform/RegularFile.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace packwell {
namespace {

// Named temporaries carry this prefix and six random characters: 13 bytes, whatever the length
// of the target's name, so a target whose name is near the file system's limit still saves.
constexpr char kTempPrefix[] = ".qmtmp-";
constexpr std::size_t kTempPrefixLength = sizeof kTempPrefix - 1;
constexpr std::size_t kTempRandomLength = 6;

bool g_unnamedTemporaries = true;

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

std::string randomSuffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}() ^ (std::uint64_t(::getpid()) << 32)};
    std::string out(kTempRandomLength, '0');
    for (char& c : out)
        c = kAlphabet[generator() % (sizeof kAlphabet - 1)];
    return out;
}

bool isTemporaryName(const char* name) {
    return std::strncmp(name, kTempPrefix, kTempPrefixLength) == 0 &&
           std::strlen(name) == kTempPrefixLength + kTempRandomLength;
}

// Runs `use` on fresh temporary names in `folder` until it stops failing with EEXIST.
template <typename Use> bool withFreshName(const std::string& folder, std::string& name, Use use) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + kTempPrefix + randomSuffix();
        if (use(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// Removes the named temporaries that a save killed half-way left in `folder`. A writer holds a
// lock on its temporary for as long as it lives, so a temporary that can be locked belongs to
// nobody any more; one still being written is never touched.
void removeAbandonedTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened, named;
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The temporary file being written: unnamed (O_TMPFILE) where the file system allows it, so a
// save killed half-way leaves nothing behind; otherwise under a short name, locked while alive.
struct Temporary {
    int fd = -1;
    std::string name; // empty while unnamed

    ~Temporary() {
        const int cause = errno; // the caller's reason outlives the clean-up
        if (!name.empty())
            ::unlink(name.c_str());
        if (fd >= 0)
            ::close(fd);
        errno = cause;
    }

    bool create(const std::string& folder, mode_t mode) {
        // An unnamed file gets its name through /proc/self/fd, so it needs /proc.
        if (g_unnamedTemporaries && ::access("/proc/self/fd", X_OK) == 0) {
            fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            if (fd >= 0) {
                // Held while alive: it may be given a short-lived name just before it replaces the target.
                ::flock(fd, LOCK_EX | LOCK_NB);
                return true;
            }
            // Only a file system without unnamed files falls back; any other cause is the answer.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return false;
        }
        std::string candidate;
        const bool made = withFreshName(folder, candidate, [this, mode](const std::string& path) {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            return fd >= 0;
        });
        if (!made)
            return false;
        name = candidate;
        ::flock(fd, LOCK_EX | LOCK_NB);
        return true;
    }

    // Gives the temporary a name in `folder` (an unnamed one gets one now) without publishing it.
    bool giveName(const std::string& folder) {
        if (!name.empty())
            return true;
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        std::string candidate;
        const bool linked = withFreshName(folder, candidate, [&self](const std::string& path) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
        });
        if (linked)
            name = candidate;
        return linked;
    }

    // Makes the finished temporary the target: replacing it, or only where there is none.
    bool publish(const std::string& folder, const std::string& target, bool replace) {
        if (!replace && name.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }
        if (!giveName(folder))
            return false;
        if (replace) {
            if (::rename(name.c_str(), target.c_str()) != 0)
                return false;
            name.clear();
            return true;
        }
        // Without permission to replace, a file that appeared meanwhile is left alone.
        if (::link(name.c_str(), target.c_str()) != 0)
            return false;
        return true; // the destructor removes the temporary name
    }
};

} // namespace

void useUnnamedTemporaryFiles(bool use) {
    g_unnamedTemporaries = use;
}

WriteResult writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite,
                                struct stat* written) {
    return writeStreamAtomically(
        path, [bytes](const FileSink& sink) { return sink(bytes); }, overwrite, written);
}

WriteResult writeStreamAtomically(const std::string& path,
                                  const std::function<bool(const FileSink&)>& produce, bool overwrite,
                                  struct stat* written) {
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
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    removeAbandonedTemporaries(folder);

    // The new file keeps the permissions of the one it replaces; a new one gets the usual ones.
    mode_t mode;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    Temporary temp;
    if (!temp.create(folder, mode))
        return failWith(WriteResult::OpenFailed, errno);

    int error = 0;
    auto note = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno ? errno : EIO;
        return ok;
    };
    // The mode asked for at creation passed through the umask; an existing file's mode is kept whole.
    bool ok = note(::fchmod(temp.fd, mode) == 0);
    ok = ok && produce([fd = temp.fd, &note](std::span<const std::uint8_t> piece) {
             errno = 0;
             return note(writeAll(fd, piece.data(), piece.size()));
         });
    if (!ok && error == 0)
        error = EIO; // the producer gave up for a reason of its own
    ok = ok && note(::fsync(temp.fd) == 0);
    if (!ok)
        return failWith(WriteResult::WriteFailed, error);

    if (!temp.publish(folder, target, overwrite)) {
        const int cause = errno;
        return failWith(cause == EEXIST && !overwrite ? WriteResult::Exists : WriteResult::WriteFailed,
                        cause);
    }
    if (written)
        ::fstat(temp.fd, written);
    return WriteResult::Written;
}

bool readWholeFile(const std::string& path, std::string& out) {
    const platform::FileReadResult read = platform::readRegularFile(path, out);
    if (!read.ok())
        errno = read.osError; // 0 when the system had nothing to say (not a regular file, too large)
    return read.ok();
}

} // namespace packwell
