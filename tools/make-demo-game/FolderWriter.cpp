/*
 * Each file is written in full under a numbered name in this writer's staging folder, then renamed
 * into place through a descriptor for its parent folder. That descriptor is reached by opening
 * each folder under the root descriptor in turn with O_NOFOLLOW. relativeOf keeps a target
 * strictly below the root, openParent walks and optionally makes the folders, checkFinal refuses a
 * link or non-regular file at the final name, and publish runs them in that order. The constructor
 * deletes staging folders whose flock it can take, then locks its own until the destructor closes
 * it.
 */
#include "FolderWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <platform/RegularFile.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace demo {
namespace {

// Only this prefix is compared when staging folders are looked for; sizeof counts the terminating
// null, hence the minus one.
constexpr char kStagingPrefix[] = ".qmstage-";

std::runtime_error failure(const fs::path& path, const std::string& what) {
    return std::runtime_error(path.string() + ": " + what);
}

std::runtime_error systemFailure(const fs::path& path, const std::string& what) {
    // errno is read here, so callers that close a descriptor first save errno and restore it to
    // keep the original cause in the message.
    return failure(path, what + ": " + std::strerror(errno));
}

std::runtime_error linkRefused(const fs::path& path) {
    return failure(path, "is a symbolic link; make-demo-game writes nothing through a link");
}

std::runtime_error notRegular(const fs::path& path) {
    return failure(path, "is not a regular file");
}

// Closes its descriptor when the scope ends, so every throw releases it; a negative value means
// there is nothing to close, and copying is deleted so no descriptor is closed twice.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Staging folders of runs that were killed: one whose lock can be taken belongs to nobody.
void removeAbandonedStaging(const fs::path& root, int rootFd) {
    // "." is opened again rather than passing rootFd to fdopendir, because closedir closes the
    // descriptor it was given and m_rootFd must stay open.
    const int listFd = ::openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kStagingPrefix, sizeof kStagingPrefix - 1) != 0)
            continue;
        // A link with the prefix fails O_NOFOLLOW and is skipped; a live writer holds LOCK_EX on
        // its own folder, so LOCK_NB fails and that folder is kept.
        const Fd staging(::openat(rootFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (staging.fd >= 0 && ::flock(staging.fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            fs::remove_all(root / entry->d_name, ec); // never follows the links it meets
        }
    }
    ::closedir(dir);
}

} // namespace

std::optional<std::string> readFolderFile(const fs::path& path) {
    struct stat st;
    // lstat sees a link itself, not what it points to; a missing path gives no value instead of
    // throwing.
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    if (S_ISLNK(st.st_mode))
        throw linkRefused(path);
    if (!S_ISREG(st.st_mode))
        throw notRegular(path);
    std::string bytes;
    const platform::FileReadResult read = platform::readRegularFile(path, bytes);
    // Checked again where it is opened, without waiting: a FIFO put in its place meanwhile.
    if (read.error == platform::FileReadError::NotRegular)
        throw notRegular(path);
    if (!read)
        return std::nullopt;
    return bytes;
}

FolderWriter::FolderWriter(fs::path root) : m_root(std::move(root)) {
    std::error_code ec;
    // Errors are ignored here; a root that could not be made makes the open below fail and throw.
    fs::create_directories(m_root, ec);
    m_rootFd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_rootFd < 0)
        throw systemFailure(m_root, "cannot open the folder");
    removeAbandonedStaging(m_root, m_rootFd);
    std::string pattern = (m_root / (std::string(kStagingPrefix) + "XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in place in the buffer, which is why pattern's own data is
    // passed and pattern is read back as the path.
    if (!::mkdtemp(pattern.data())) {
        // close may change errno, so the mkdtemp cause is kept for the message.
        const int cause = errno;
        ::close(m_rootFd);
        errno = cause;
        throw systemFailure(m_root, "cannot make a staging folder");
    }
    m_staging = pattern;
    m_stagingFd = ::open(m_staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_stagingFd >= 0)
        ::flock(m_stagingFd, LOCK_EX | LOCK_NB);
}

// The staging folder goes first, with any file staged but never published; closing m_stagingFd
// releases its lock.
FolderWriter::~FolderWriter() {
    std::error_code ec;
    if (!m_staging.empty())
        fs::remove_all(m_staging, ec);
    if (m_stagingFd >= 0)
        ::close(m_stagingFd);
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

fs::path FolderWriter::relativeOf(const fs::path& target) const {
    // Purely lexical, with no filesystem access: root /g with target /g/levels/a.rif gives
    // levels/a.rif; /g/../x gives ../x and /g gives ".", both refused, and a relative target
    // against an absolute root gives an empty path, also refused.
    const fs::path relative = target.lexically_normal().lexically_relative(m_root.lexically_normal());
    if (relative.empty() || relative.is_absolute() || *relative.begin() == ".." || relative == ".")
        throw failure(target, "lies outside the folder " + m_root.string());
    return relative;
}

int FolderWriter::openParent(const fs::path& relative, bool create) const {
    // A duplicate, so the loop can close the current folder at each step without closing m_rootFd;
    // the caller owns the returned descriptor.
    int folder = ::dup(m_rootFd);
    if (folder < 0)
        throw systemFailure(m_root, "cannot open the folder");
    fs::path walked = m_root;
    // For levels/a.rif this walks only "levels"; a file directly under the root has an empty
    // parent, and the root's duplicate is returned.
    for (const fs::path& part : relative.parent_path()) {
        walked /= part;
        struct stat st;
        if (::fstatat(folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing folder that is not to be made returns -1; any other failure throws.
            if (errno != ENOENT || !create) {
                const int cause = errno;
                ::close(folder);
                if (cause == ENOENT)
                    return -1;
                errno = cause;
                throw systemFailure(walked, "cannot look at it");
            }
            // EEXIST is accepted when a folder appears between fstatat and mkdirat; the O_NOFOLLOW
            // open below still checks what is there.
            if (::mkdirat(folder, part.c_str(), 0777) != 0 && errno != EEXIST) {
                const int cause = errno;
                ::close(folder);
                errno = cause;
                throw systemFailure(walked, "cannot make the folder");
            }
        } else if (S_ISLNK(st.st_mode)) {
            ::close(folder);
            throw linkRefused(walked);
        } else if (!S_ISDIR(st.st_mode)) {
            ::close(folder);
            throw failure(walked, "is not a folder");
        }
        // O_NOFOLLOW: a link put in its place meanwhile is refused here, not followed.
        const int next = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int cause = errno;
        ::close(folder);
        if (next < 0) {
            // ELOOP comes from O_NOFOLLOW meeting a link, ENOTDIR from O_DIRECTORY meeting a
            // non-folder; both are reported as a link.
            if (cause == ELOOP || cause == ENOTDIR)
                throw linkRefused(walked);
            errno = cause;
            throw systemFailure(walked, "cannot open the folder");
        }
        folder = next;
    }
    return folder;
}

void FolderWriter::checkFinal(int folder, const fs::path& relative) const {
    struct stat st;
    // A name that does not exist passes: the file is new.
    if (::fstatat(folder, relative.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISLNK(st.st_mode))
        throw linkRefused(m_root / relative);
    if (!S_ISREG(st.st_mode))
        throw notRegular(m_root / relative);
}

void FolderWriter::refuseLinks(const fs::path& target) const {
    const fs::path relative = relativeOf(target);
    const int folder = openParent(relative, false);
    // A folder on the way is missing, so the target cannot exist yet and there is nothing to
    // refuse.
    if (folder < 0)
        return;
    const Fd guard(folder);
    checkFinal(folder, relative);
}

fs::path FolderWriter::staged(const fs::path& target) {
    // The counter keeps equal file names apart: levels/a.rif and maps/a.rif stage as 1-a.rif and
    // 2-a.rif.
    return m_staging / (std::to_string(++m_counter) + "-" + target.filename().string());
}

void FolderWriter::publish(const fs::path& staged, const fs::path& target) {
    const fs::path relative = relativeOf(target);
    const Fd folder(openParent(relative, true));
    checkFinal(folder.fd, relative);
    // A rename replaces a name, never what a link there points to.
    if (::renameat(AT_FDCWD, staged.c_str(), folder.fd, relative.filename().c_str()) != 0)
        throw systemFailure(target, "cannot write");
}

void FolderWriter::write(const fs::path& target, const void* data, std::size_t size, bool executable) {
    // Called only for its check, so a target outside the root throws before anything is staged.
    relativeOf(target);
    const fs::path temp = staged(target);
    {
        // O_EXCL and O_NOFOLLOW refuse any name already in the staging folder; the mode is reduced
        // by the umask.
        const Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            executable ? 0777 : 0666));
        if (out.fd < 0)
            throw systemFailure(target, "cannot write");
        const auto* bytes = static_cast<const char*>(data);
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR
        // is retried, while zero or any other error throws and leaves the staged file for the
        // destructor to remove.
        while (size > 0) {
            const ssize_t n = ::write(out.fd, bytes, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw systemFailure(target, "cannot write");
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        // The bytes are flushed before the rename makes them visible under the target's name.
        if (::fsync(out.fd) != 0)
            throw systemFailure(target, "cannot write");
    }
    // The staged file's descriptor is already closed at the end of the block above.
    publish(temp, target);
}

} // namespace demo
