/*
 * Keeps each registry hive as a text file in the registry folder, with one cache per file path
 * that is checked against the file's stat signature on every access. Reads go through refresh and
 * pass the cached tree to the caller's reader. Writes take an exclusive flock on a per-hive lock
 * file, refresh from disk so that other processes' changes are kept, move an unreadable file
 * aside, let the writer change the tree and, when it reports a change, serialize the tree with
 * HiveFile and replace the file atomically. One mutex serializes all access within the process;
 * problems go to the debug output, and the ones the user should see are queued for takeNotices.
 */
#include "FileRegistryBackend.h"

#include "HiveFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <platform/DebugOutput.h>
#include <platform/FileSizeSignal.h>
#include <platform/Registry.h>
#include <platform/RegistryStore.h>
#include <platform/RegularFile.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Turns an errno value into the text used in failure messages; callers pass errno straight after
// the failing call, before another call can change it.
std::string systemError(int error) {
    return std::strerror(error);
}

// Closes a descriptor when it goes out of scope (and with it any lock taken on it).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor to the caller so it can close it and check close's result; after that
    // the destructor does nothing.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Function-local statics, so the notice queue is built on first use whatever the order of static
// initialization; noticeMutex guards every access to pendingNotices.
std::mutex& noticeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& pendingNotices() {
    static std::vector<std::string> notices;
    return notices;
}

// A text for the user as well as the debug output: the shell shows what gathered in a message box.
void notify(const std::string& text) {
    outputDebugString("Registry: " + text + "\n");
    std::lock_guard lock(noticeMutex());
    // At most 16 texts wait for the user; later ones reach only the debug output until takeNotices
    // empties the queue.
    if (pendingNotices().size() < 16)
        pendingNotices().push_back(text);
}

// The file a hive's name leads to through symbolic links (a dotfiles habit): a save replaces
// that file, so the link and the file it points to stay as the user made them. The name itself
// when it is no link, or when the links loop or cannot be read.
std::string followLinks(const std::string& path) {
    std::string current = path;
    // 40 hops bound a loop of links; past them the original name is used.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size() - 1);
        // A link that cannot be read falls back to the name itself, not to the hops taken so far.
        if (n <= 0)
            return path;
        std::string next(target.data(), static_cast<std::size_t>(n));
        // A relative target is relative to the link's folder: "/h/.config/q/HKEY_CURRENT_USER.reg"
        // pointing to "../dots/x" becomes "/h/.config/q/../dots/x".
        if (next.front() != '/') {
            const auto slash = current.rfind('/');
            next = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
        }
        current = std::move(next);
    }
    return path;
}

// The folder part of a path, used for the folder sync after the rename: "/a/b" gives "/a", "/b"
// gives "/", "b" gives ".".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates each prefix of the folder in turn with mode 0700: for "/home/u/.config/quillmere" it
// tries "/home", "/home/u" and then the rest, accepting EEXIST. Empty prefixes from a leading or
// doubled slash are skipped.
bool makeFolders(const std::string& folder, std::string& failure) {
    std::string path;
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        path = folder.substr(0, end);
        start = end + 1;
        if (path.empty() || path.back() == '/')
            continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            failure = "cannot create folder " + path + ": " + systemError(errno);
            return false;
        }
    }
    // mkdir also returns EEXIST for a plain file, so this final check makes sure the whole path
    // ends in a folder.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        failure = folder + " is not a folder";
        return false;
    }
    return true;
}

// write may store fewer bytes than asked; the loop continues from where it stopped and retries
// after a signal interruption.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `text` as the new contents of `path`: a temporary file beside it, synced, renamed over
// it, and the folder synced. Any failure leaves the old file as it was.
bool replaceFile(const std::string& folder, const std::string& path, const std::string& text,
                 std::string& failure) {
    // Past a file-size limit the write below fails (EFBIG) instead of killing the program.
    platform::ignoreFileSizeSignal();
    // The process id and a per-process counter make each temporary name distinct across processes
    // and threads, and O_EXCL refuses a leftover file of the same name instead of writing into it.
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    FileDescriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        failure = "cannot create " + temp + ": " + systemError(errno);
        return false;
    }
    // close is checked too, because some file systems report a failed write only there; release
    // keeps the destructor from closing the descriptor a second time.
    if (!writeAll(file.get(), text) || ::fsync(file.get()) != 0 || ::close(file.release()) != 0) {
        failure = "cannot write " + temp + ": " + systemError(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // rename swaps the names in one step only within one file system, which is why the temporary
    // file sits beside the target; readers see either the old file or the new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        failure = "cannot replace " + path + ": " + systemError(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable; a failure here is not reported, because
    // the new contents are already in place.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}

// Uses lstat, so a dangling link still counts as a taken name when a .corrupt name is chosen.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

// Swaps the queue for an empty one under the mutex, so each notice is returned once.
std::vector<std::string> FileRegistryBackend::takeNotices() {
    std::lock_guard lock(noticeMutex());
    return std::exchange(pendingNotices(), {});
}

// Tried in this order: QUILLMERE_REGISTRY_DIR when non-empty, XDG_CONFIG_HOME only when it is
// absolute, then HOME, then the password database entry for the real user id. Read afresh on every
// call, so a changed environment takes effect on the next access.
std::string FileRegistryBackend::folder() {
    if (const char* dir = std::getenv("QUILLMERE_REGISTRY_DIR"); dir && *dir)
        return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/quillmere";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else {
        struct passwd entry {};
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && *found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty())
        return {};
    return home + "/.config/quillmere";
}

// An enum value outside the four hives gives "HKEY_UNKNOWN".
const char* FileRegistryBackend::hiveName(Hive hive) {
    switch (hive) {
    case Hive::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case Hive::CurrentUser:
        return "HKEY_CURRENT_USER";
    case Hive::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case Hive::Users:
        return "HKEY_USERS";
    }
    return "HKEY_UNKNOWN";
}

// Device, inode, size, and the modification and change times to the nanosecond: a replacing rename
// gives a new inode, and an edit in place changes the times or the size, so either one makes the
// next refresh read the file again.
FileRegistryBackend::Signature FileRegistryBackend::signatureOf(const struct stat& st) {
    return Signature{true,
                     static_cast<unsigned long long>(st.st_dev),
                     static_cast<unsigned long long>(st.st_ino),
                     static_cast<unsigned long long>(st.st_size),
                     static_cast<long long>(st.st_mtim.tv_sec),
                     static_cast<long long>(st.st_mtim.tv_nsec),
                     static_cast<long long>(st.st_ctim.tv_sec),
                     static_cast<long long>(st.st_ctim.tv_nsec)};
}

std::string FileRegistryBackend::hiveFileName(Hive hive) {
    return std::string(hiveName(hive)) + ".reg";
}

LONG FileRegistryBackend::refresh(const std::string& path, Cache& cache) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Any stat failure other than a missing file is an I/O error, and it drops the cache so
        // that the next access tries again.
        if (errno != ENOENT && errno != ENOTDIR) {
            cache.loaded = false;
            return ERROR_REGISTRY_IO_FAILED;
        }
        // A missing file is an empty hive. The tree is rebuilt only when the cache held nothing or
        // came from a file that existed, so repeated accesses to a hive with no file keep the same
        // empty tree.
        if (!cache.loaded || cache.signature.exists) {
            cache.root = std::make_unique<RegistryKey>();
            cache.corrupt = false;
            cache.signature = Signature{};
            cache.loaded = true;
        }
        return ERROR_SUCCESS;
    }
    // An unchanged signature reuses the cached tree, and a file already found corrupt keeps
    // failing without being parsed again.
    if (cache.loaded && cache.signature == signatureOf(st))
        return cache.corrupt ? ERROR_REGISTRY_CORRUPT : ERROR_SUCCESS;

    cache.loaded = false;
    // Only a regular file of bounded size: a FIFO would hold start-up forever and a link to a
    // device would be read without end. Such a file cannot be used, like one that does not parse.
    std::string text;
    std::string error;
    std::unique_ptr<RegistryKey> root;
    // A file that is unreadable or has vanished since stat is an I/O error, with loaded left
    // false. Any other read error, such as not a regular file or too large, is handled like a file
    // that does not parse.
    const FileReadResult read = readRegularFile(path, text, kMaxHiveFileBytes);
    if (read.error == FileReadError::Unreadable || read.error == FileReadError::Missing)
        return ERROR_REGISTRY_IO_FAILED;
    cache.signature = signatureOf(st);
    cache.loaded = true;
    if (read)
        root = HiveFile::parse(text, error);
    else
        error = fileReadErrorText(read.error);
    if (root) {
        // Every key gets the load time as its last write time. The walk uses an explicit stack
        // instead of recursion, and const_cast is needed because childAt gives only const access.
        const std::uint64_t loaded = RegistryKey::currentFileTime();
        std::vector<RegistryKey*> pending{root.get()};
        while (!pending.empty()) {
            RegistryKey* key = pending.back();
            pending.pop_back();
            key->setLastWriteTime(loaded);
            for (std::size_t i = 0; i < key->childCount(); ++i)
                pending.push_back(const_cast<RegistryKey*>(&key->childAt(i)));
        }
        cache.root = std::move(root);
        cache.corrupt = false;
        return ERROR_SUCCESS;
    }
    cache.root = std::make_unique<RegistryKey>();
    cache.corrupt = true;
    // Reported once per signature: the same broken file is not reported on every access, but a
    // different broken file is.
    if (!cache.haveReportedCorrupt || !(cache.reportedCorrupt == cache.signature)) {
        cache.haveReportedCorrupt = true;
        cache.reportedCorrupt = cache.signature;
        notify("the settings file " + path + " cannot be read (" + error +
               "); its keys are unavailable. The next change keeps it as " + path +
               ".corrupt and starts the settings anew.");
    }
    return ERROR_REGISTRY_CORRUPT;
}

// Goes only to the debug output, once per path, until a successful write to that path clears the
// entry.
void FileRegistryBackend::reportWriteFailure(const std::string& path, const std::string& what) {
    if (m_reportedWriteFailures.insert(path).second)
        outputDebugString("Registry: cannot store the hive file " + path + ": " + what + "\n");
}

LONG FileRegistryBackend::read(Hive hive, const Reader& reader) {
    std::lock_guard lock(m_mutex);
    const std::string dir = folder();
    // With no folder, the reader sees a fresh empty key each time and nothing is cached.
    if (dir.empty())
        return reader(RegistryKey());
    const std::string path = dir + "/" + hiveFileName(hive);
    // operator[] creates an empty, unloaded cache on the first access to a path.
    Cache& cache = m_caches[path];
    const LONG status = refresh(path, cache);
    if (status != ERROR_SUCCESS)
        return status;
    return reader(*cache.root);
}

LONG FileRegistryBackend::write(Hive hive, const Writer& writer) {
    std::lock_guard lock(m_mutex);
    const std::string dir = folder();
    if (dir.empty()) {
        reportWriteFailure("(no folder)",
                           "neither QUILLMERE_REGISTRY_DIR, XDG_CONFIG_HOME nor a home folder is set");
        return ERROR_REGISTRY_IO_FAILED;
    }
    const std::string path = dir + "/" + hiveFileName(hive);
    std::string failure;
    if (!makeFolders(dir, failure)) {
        reportWriteFailure(path, failure);
        return ERROR_REGISTRY_IO_FAILED;
    }
    // The lock is taken on a separate file because the hive file is replaced by rename, and a lock
    // on it would stay with the old inode.
    const std::string lockPath = path + ".lock";
    FileDescriptor lockFile(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lockFile.get() < 0) {
        reportWriteFailure(path, "cannot open the lock file " + lockPath + ": " + systemError(errno));
        return ERROR_REGISTRY_IO_FAILED;
    }
    // flock waits for writers in other processes; the lock is released when lockFile closes on
    // return, after the new file is in place.
    while (::flock(lockFile.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            reportWriteFailure(path, "cannot lock " + lockPath + ": " + systemError(errno));
            return ERROR_REGISTRY_IO_FAILED;
        }
    }

    Cache& cache = m_caches[path];
    // Refreshing under the lock picks up what another process wrote, so the change applies to the
    // latest contents.
    LONG status = refresh(path, cache);
    if (status == ERROR_REGISTRY_CORRUPT) {
        // Keep the unreadable file for the user before the hive starts anew.
        std::string aside = path + ".corrupt";
        // Picks the first free name among .corrupt, .corrupt.1 … .corrupt.9999; when all of them
        // are taken the write fails rather than overwrite a kept file.
        for (int n = 1; exists(aside) && n < 10000; ++n)
            aside = path + ".corrupt." + std::to_string(n);
        if (exists(aside) || ::rename(path.c_str(), aside.c_str()) != 0) {
            reportWriteFailure(path, "cannot set the unreadable file aside");
            return ERROR_REGISTRY_IO_FAILED;
        }
        notify("the unreadable settings file was kept as " + aside + ".");
        cache.root = std::make_unique<RegistryKey>();
        cache.corrupt = false;
        cache.signature = Signature{};
        status = ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) {
        reportWriteFailure(path, "cannot read the current file");
        return status;
    }

    bool changed = false;
    status = writer(*cache.root, changed);
    // A writer that changed nothing leaves the file untouched.
    if (status != ERROR_SUCCESS || !changed)
        return status;
    // Through a symbolic link to the file it names, still atomically beside that file.
    const std::string target = followLinks(path);
    if (!replaceFile(folderOf(target), target, HiveFile::write(*cache.root, hiveName(hive)), failure)) {
        cache.loaded = false; // the change did not reach the file: read the file again next time
        reportWriteFailure(path, failure);
        return ERROR_REGISTRY_IO_FAILED;
    }
    // A success re-arms the reporting of later failures for this path.
    m_reportedWriteFailures.erase(path);
    struct stat st {};
    // stat follows the link to the new file; taking its signature keeps the next access from
    // reading back this process's own write.
    if (::stat(path.c_str(), &st) == 0)
        cache.signature = signatureOf(st);
    else
        cache.loaded = false;
    return ERROR_SUCCESS;
}

} // namespace platform
