/*
 * Applies a set of file writes and removals as one unit that can be reverted. commit first
 * prepares every step, making missing parent folders, saving each target's previous bytes and
 * mode, and writing new content to a flushed temporary file beside the target, and only then
 * renames or unlinks in order. Any failure calls rollBack, which reverses the finished steps from
 * last to first, restores saved content, deletes new files and leftover temporaries, and removes
 * the folders it made, deepest first. m_steps and m_createdFolders carry this state between the
 * methods.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <packwell/AtomicFile.h>
#include <propertypage/FileTransaction.h>
#include <sys/stat.h>
#include <unistd.h>

namespace propertypage {
namespace {

// E.g. "a/b" gives "a", "/a" gives "/" and "a" gives ".".
std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// lstat, so a dangling link still counts as existing.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Loops over partial writes; a write of zero bytes counts as failure so the loop cannot spin.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A complete, flushed temporary file beside `target`; empty on failure.
std::string writeTemp(const std::string& target, const std::string& content, mode_t mode) {
    const std::string folder = parentOf(target);
    // E.g. /x/y.svg gives /x/.y.svg.XXXXXX; staying in the same folder keeps the later rename on
    // one file system, where it replaces the target atomically.
    std::string temp = folder + "/." + target.substr(folder.size() + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return {};
    // fchmod sets the final mode on the file mkstemp made, and fsync makes the bytes durable
    // before a rename can publish them.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    // close runs even after a failure, and its own error also fails the write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return {};
    }
    return temp;
}

// Must be called right after the failing call, before anything else can change errno.
std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

// Creates nothing: it lists folders that do not exist yet, outermost first for each file and
// without duplicates, so registration can record them before committing.
std::vector<std::string> FileTransaction::missingFolders(const std::vector<PlannedFile>& files) {
    std::vector<std::string> missing;
    for (const auto& file : files) {
        std::vector<std::string> chain;
        // Walks up until it meets an existing folder, "/" or "."; e.g. /h/.local/share/a/f with
        // only /h present gives /h/.local, /h/.local/share, /h/.local/share/a.
        for (std::string folder = parentOf(file.path); folder != "/" && folder != "." && !exists(folder);
             folder = parentOf(folder))
            chain.insert(chain.begin(), folder);
        for (const auto& folder : chain)
            if (std::find(missing.begin(), missing.end(), folder) == missing.end())
                missing.push_back(folder);
    }
    return missing;
}

// Every failure rolls back at once, so a false return leaves the earlier state.
bool FileTransaction::fail(std::string text) {
    m_error = std::move(text);
    rollBack();
    return false;
}

// Folders are recorded in creation order, outermost first, so rollBack's reverse walk removes the
// deepest first.
bool FileTransaction::makeFolders(const std::string& file) {
    std::vector<std::string> chain;
    for (std::string folder = parentOf(file); folder != "/" && folder != "." && !exists(folder);
         folder = parentOf(folder))
        chain.insert(chain.begin(), folder);
    for (const auto& folder : chain) {
        if (::mkdir(folder.c_str(), 0755) != 0)
            return fail(errnoText("cannot make the folder", folder));
        m_createdFolders.push_back(folder);
    }
    return true;
}

bool FileTransaction::prepareWrite(const PlannedFile& file) {
    if (!makeFolders(file.path))
        return false;
    Step step;
    step.path = file.path;
    struct stat st;
    // An existing regular file's bytes and permission bits are saved for restoring; a directory or
    // link is refused.
    if (::lstat(file.path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(file.path + " is there and is not a plain file; it is left alone");
        if (!packwell::readWholeFile(file.path, step.previous))
            return fail(errnoText("cannot read", file.path));
        step.existed = true;
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
        step.previousMode = st.st_mode & 07777;
    }
    step.temp = writeTemp(file.path, file.content, file.mode);
    if (step.temp.empty())
        return fail(errnoText("cannot write beside", file.path));
    m_steps.push_back(std::move(step));
    return true;
}

// An absent path needs no step; a step without a temp is what commit reads as a removal.
bool FileTransaction::prepareRemoval(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    if (!S_ISREG(st.st_mode))
        return fail(path + " is not a plain file; it is left alone");
    Step step;
    step.path = path;
    step.existed = true;
    step.previousMode = st.st_mode & 07777;
    if (!packwell::readWholeFile(path, step.previous))
        return fail(errnoText("cannot read", path));
    m_steps.push_back(std::move(step));
    return true;
}

bool FileTransaction::commit(const std::vector<PlannedFile>& writes,
                             const std::vector<std::string>& removals) {
    // State from an earlier commit is dropped, so rollBack covers only this commit.
    m_steps.clear();
    m_createdFolders.clear();
    m_error.clear();
    // All writes are prepared before any removal, and nothing at a target changes until every step
    // is ready; until then only temporaries and new folders exist.
    for (const auto& file : writes)
        if (!prepareWrite(file))
            return false;
    for (const auto& path : removals)
        if (!prepareRemoval(path))
            return false;
    // Steps apply in the order they were prepared; done marks what rollBack must reverse.
    for (auto& step : m_steps) {
        if (!step.temp.empty()) {
            if (::rename(step.temp.c_str(), step.path.c_str()) != 0)
                return fail(errnoText("cannot put in place", step.path));
            // Cleared because after the rename the temporary name no longer exists.
            step.temp.clear();
        } else if (::unlink(step.path.c_str()) != 0) {
            return fail(errnoText("cannot remove", step.path));
        }
        step.done = true;
    }
    return true;
}

void FileTransaction::rollBack() {
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        // Temporaries of steps that were never applied are deleted first.
        if (!it->temp.empty())
            ::unlink(it->temp.c_str());
        if (!it->done)
            continue;
        // A file that did not exist before is simply removed.
        if (!it->existed) {
            ::unlink(it->path.c_str());
            continue;
        }
        // The saved bytes go back through a fresh temporary and rename with the saved mode;
        // failures are ignored, so the restore is best effort.
        const std::string temp = writeTemp(it->path, it->previous, it->previousMode);
        if (!temp.empty() && ::rename(temp.c_str(), it->path.c_str()) != 0)
            ::unlink(temp.c_str());
    }
    m_steps.clear();
    // Reverse creation order removes deeper folders before their parents; rmdir leaves any folder
    // that is not empty.
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
        ::rmdir(it->c_str());
    m_createdFolders.clear();
}

} // namespace propertypage
