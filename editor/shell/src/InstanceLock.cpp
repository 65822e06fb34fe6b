/*
 * Keeps a second copy of the editor from running unnoticed by holding a per-user lock file with
 * flock. OtherInstanceRunning opens the file and tests it with a non-blocking exclusive lock:
 * success means no other holder, so it keeps a shared lock, and a refusal means another process
 * holds one. Hold takes the shared lock without testing. Release unlocks and closes the file, and
 * the destructor calls it.
 */
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <shell/InstanceLock.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

InstanceLock::InstanceLock(std::string name) : m_name(std::move(name)) {}

InstanceLock::~InstanceLock() {
    Release();
}

std::string InstanceLock::LockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    // A folder only this user may write, so nobody else can plant or hold the lock.
    std::error_code ec;
    const auto folder =
        std::filesystem::temp_directory_path(ec) / ("quillmere-" + std::to_string(::getuid()));
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    // The folder is checked with lstat so a symbolic link, a non-folder or another user's folder
    // is refused; the empty result makes openFile fail.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    return folder.string();
}

bool InstanceLock::openFile() {
    if (m_fd >= 0)
        return true;
    const std::string folder = LockFolder();
    if (folder.empty())
        return false;
    m_path = folder + "/" + m_name + ".lock";
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    return m_fd >= 0;
}

bool InstanceLock::OtherInstanceRunning() {
    if (!openFile())
        return false;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody else: go straight to a share so the next instance sees this one.
        ::flock(m_fd, LOCK_SH);
        m_held = true;
        return false;
    }
    // Failures other than a held lock are reported as no other instance.
    return errno == EWOULDBLOCK;
}

bool InstanceLock::Hold() {
    if (m_held)
        return true;
    if (!openFile())
        return false;
    if (::flock(m_fd, LOCK_SH) != 0)
        return false;
    m_held = true;
    return true;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_held = false;
}

} // namespace shell
