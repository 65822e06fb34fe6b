/*
 * Installs and removes desktop integration files (MIME package, desktop entries, icons and, with a
 * prefix, a file-manager extension) below the user's data folder or a given prefix, as one
 * FileTransaction. plannedFiles builds the target list from desktopfiles. registerAll refuses if
 * any target holds content it did not write, then writes the files together with a record of
 * created folders and file fingerprints, and runs update-mime-database, undoing everything if that
 * fails. unregisterAll reads the same record to decide which files, folders and MIME database it
 * may delete. That record under the data folder is the only state carried from one run to the
 * next.
 */
#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <packwell/AtomicFile.h>
#include <platform/ModuleLoader.h>
#include <platform/RegularFile.h>
#include <poll.h>
#include <propertypage/DesktopFiles.h>
#include <propertypage/DesktopRegistration.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace propertypage {
namespace {

// What update-mime-database writes beside packages/; it is derived from the packages alone.
constexpr std::array kMimeDatabaseFiles = {"XMLnamespaces", "aliases",   "generic-icons", "globs",
                                           "globs2",        "icons",     "magic",         "mime.cache",
                                           "subclasses",    "treemagic", "types",         "version"};

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// This overload throws std::filesystem::filesystem_error when the folder cannot be read.
bool folderIsEmpty(const std::string& path) {
    return std::filesystem::is_empty(path);
}

// Runs a program found on PATH with its output collected (a tool's chatter is no business of
// the person registering). Its exit code, or -1 when it could not be started.
int runCollecting(const std::vector<std::string>& argv, std::string& output) {
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 copies on descriptors 1 and 2 do
    // not carry the flag, so only they survive the exec.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdout and stderr share the one pipe, so the text shown on failure holds whichever the tool
    // wrote.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for args[0]; the child gets this process's environment.
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    char buffer[4096];
    // Reads until end of file or an error other than EINTR, keeping all output in memory.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports 128 plus the signal number, as a shell does (signal 9
    // gives 137), so -1 still means only that it could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Only absolute values count, so a relative XDG_DATA_HOME falls back to HOME/.local/share; empty
// when neither is usable, which both registerAll and unregisterAll report as an error.
std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return {};
}

// Where the file manager of this system loads extensions from.
std::string systemExtensionFolder() {
#ifdef QM_NAUTILUS_EXTENSION_DIR
    return QM_NAUTILUS_EXTENSION_DIR;
#else
    return {};
#endif
}

// A file's fingerprint in the record: FNV-1a, enough to tell what registration wrote from what
// someone changed since (not a defence against anyone, who could edit the record as well).
std::string fingerprint(const std::string& content) {
    // The 64-bit FNV-1a offset basis and prime; the result is printed as 16 lowercase hex digits.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : content) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    char text[17];
    // The %016 width always gives exactly 16 digits, which fit the 17-byte buffer with its
    // terminator.
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

enum class Found { Missing, Regular, Other };

// What is at `path` (links not followed) and, for a regular file, its content.
Found look(const std::string& path, std::string& content) {
    content.clear();
    struct stat st;
    // lstat reports a link as Other, never following it; ENOTDIR, where a parent is a file, counts
    // as missing, while any other error such as a denied permission is Other, which makes
    // registration refuse.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Found::Missing : Found::Other;
    if (!S_ISREG(st.st_mode))
        return Found::Other;
    // A failed read is also Other, so the caller never takes the file as one it wrote.
    return platform::readRegularFile(path, content, std::uint64_t(256) << 20) ? Found::Regular : Found::Other;
}

// Lines with this prefix carry a fingerprint; the leading # makes readCreatedFolders skip them.
constexpr const char* kFileLinePrefix = "#file ";

// A lone "/" is kept: "/home/u//" becomes "/home/u" and "/" stays "/".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string DesktopRegistration::extensionSubfolder() {
#ifdef QM_NAUTILUS_EXTENSION_SUBDIR
    return QM_NAUTILUS_EXTENSION_SUBDIR;
#else
    return {};
#endif
}

// Without a prefix no extension folder is set, so no extension is planned; with a prefix, data
// goes to prefix/share and the extension to prefix/subfolder.
DesktopRegistration::DesktopRegistration(Options options) : m_options(std::move(options)) {
    if (m_options.programFolder.empty())
        m_options.programFolder = platform::executableFolder();
    if (m_options.sourceFolder.empty())
        m_options.sourceFolder = m_options.programFolder;
    m_options.programFolder = withoutTrailingSlash(m_options.programFolder);
    m_options.sourceFolder = withoutTrailingSlash(m_options.sourceFolder);
    if (m_options.prefix.empty()) {
        // m_root is the base that every path in the record is relative to.
        m_root = m_dataFolder = userDataFolder();
        // Folders made above the data folder (~/.local itself) are recorded too.
        const char* home = std::getenv("HOME");
        // rfind with position 0 is a starts-with test; e.g. HOME=/home/u with data folder
        // /home/u/.local/share makes /home/u the root, so .local and .local/share can be recorded
        // if registration creates them.
        if (home && home[0] == '/' && m_dataFolder.rfind(withoutTrailingSlash(home) + "/", 0) == 0)
            m_root = withoutTrailingSlash(home);
    } else {
        m_root = withoutTrailingSlash(m_options.prefix);
        m_dataFolder = m_root + "/share";
        if (!extensionSubfolder().empty())
            m_extensionFolder = m_root + "/" + extensionSubfolder();
    }
}

// Stores the message for the caller and returns false, so that a failure can be written as return
// fail(...).
bool DesktopRegistration::fail(std::string text) {
    m_error = std::move(text);
    return false;
}

std::string DesktopRegistration::extensionPath() const {
    return m_extensionFolder + "/" + kExtensionFile;
}

std::string DesktopRegistration::recordPath() const {
    return m_dataFolder + "/quillmere/registered-folders.txt";
}

// Contents are rebuilt from the options on every call, so registering and unregistering compare
// against the same text. When the extension is planned it is always the last element; registerAll
// and unregisterAll test planned.back() for it.
std::vector<PlannedFile> DesktopRegistration::plannedFiles() const {
    namespace files = desktopfiles;
    const std::string icons = m_dataFolder + "/icons/hicolor/scalable";
    std::vector<PlannedFile> planned = {
        {m_dataFolder + "/mime/packages/quillmere.xml", files::mimePackage(), 0644},
        {m_dataFolder + "/applications/quillmere.desktop",
         files::editorEntry(m_options.programFolder + "/Quillmere"), 0644},
        {m_dataFolder + "/applications/quillmere-fflprops.desktop",
         files::viewerEntry(m_options.programFolder + "/fflprops"), 0644},
        {icons + "/apps/quillmere.svg", files::applicationIcon(), 0644},
        {icons + "/mimetypes/application-x-zor-ffl.svg", files::documentIcon("FFL", "#b5651d"), 0644},
        {icons + "/mimetypes/application-x-zor-rif.svg", files::documentIcon("RIF", "#3d5a80"), 0644},
    };
    if (!m_extensionFolder.empty()) {
        // The extension gets mode 0755; if its source beside the program cannot be read, it is
        // left out of the plan without an error here.
        PlannedFile extension{extensionPath(), {}, 0755};
        if (packwell::readWholeFile(m_options.sourceFolder + "/" + kExtensionFile, extension.content))
            planned.push_back(std::move(extension));
    }
    return planned;
}

std::vector<std::string> DesktopRegistration::readCreatedFolders() const {
    std::string text;
    std::vector<std::string> folders;
    if (!packwell::readWholeFile(recordPath(), text))
        return folders;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only folders below the root are ever taken from the record.
        if (line.empty() || line.find("..") != std::string::npos || line.front() == '/' ||
            line.front() == '#')
            continue;
        // "." stands for the root itself; e.g. ".local/share/icons" with root /home/u gives
        // /home/u/.local/share/icons.
        folders.push_back(line == "." ? m_root : m_root + "/" + line);
    }
    return folders;
}

// Maps each absolute path to its recorded fingerprint; a later line for the same path replaces an
// earlier one.
std::map<std::string, std::string> DesktopRegistration::readRecordedFiles() const {
    std::string text;
    std::map<std::string, std::string> files;
    if (!packwell::readWholeFile(recordPath(), text))
        return files;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // "#file <fingerprint> <path below the root>"; old readers take it for a comment.
        if (line.rfind(kFileLinePrefix, 0) != 0)
            continue;
        const std::string rest = line.substr(std::string(kFileLinePrefix).size());
        const auto space = rest.find(' ');
        // Skips lines with no space, or nothing after it, such as "#file abcd".
        if (space == std::string::npos || space + 1 >= rest.size())
            continue;
        const std::string relative = rest.substr(space + 1);
        // relative is non-empty by the check above, so front() is valid here.
        if (relative.find("..") != std::string::npos || relative.front() == '/')
            continue;
        files[m_root + "/" + relative] = rest.substr(0, space);
    }
    return files;
}

// A file counts as made by registration if it equals today's planned content, or if its
// fingerprint matches the one stored when it was written, which covers content written under other
// options such as an earlier program folder. With planned null, only the record can vouch for the
// file.
bool DesktopRegistration::madeByRegistration(const std::string& path, const std::string& content,
                                             const std::string* planned,
                                             const std::map<std::string, std::string>& recorded) {
    if (planned && content == *planned)
        return true;
    const auto it = recorded.find(path);
    return it != recorded.end() && it->second == fingerprint(content);
}

// A plain substring search of the whole record for the database line.
bool DesktopRegistration::recordSaysDatabaseIsOurs() const {
    std::string text;
    return packwell::readWholeFile(recordPath(), text) && text.find(kDatabaseLine) != std::string::npos;
}

// Paths outside the root are dropped, since the record holds only root-relative paths; e.g. root
// /home/u and file /home/u/.local/share/x.svg give "#file <hash> .local/share/x.svg".
std::string DesktopRegistration::recordContent(const std::vector<std::string>& folders, bool databaseIsOurs,
                                               const std::vector<PlannedFile>& files) const {
    // The database line, if any, comes first, followed by the file lines and then the folder
    // lines.
    std::string text = databaseIsOurs ? std::string(kDatabaseLine) : std::string();
    for (const auto& file : files)
        if (file.path.size() > m_root.size() && file.path.compare(0, m_root.size() + 1, m_root + "/") == 0)
            text += kFileLinePrefix + fingerprint(file.content) + " " + file.path.substr(m_root.size() + 1) +
                    "\n";
    for (const auto& folder : folders) {
        if (folder == m_root)
            text += ".\n";
        else if (folder.size() > m_root.size() && folder.compare(0, m_root.size() + 1, m_root + "/") == 0)
            text += folder.substr(m_root.size() + 1) + "\n";
    }
    return text;
}

// With refreshCaches off nothing is run and the call succeeds.
bool DesktopRegistration::refreshMimeDatabase() {
    if (!m_options.refreshCaches)
        return true;
    std::string output;
    const int code = runCollecting({"update-mime-database", m_dataFolder + "/mime"}, output);
    if (code == 0)
        return true;
    // -1 comes from runCollecting only when the pipe or the spawn failed.
    if (code == -1)
        return fail("update-mime-database cannot be run (is shared-mime-info installed?)");
    return fail("update-mime-database failed: " + output);
}

bool DesktopRegistration::dropMimeDatabaseIfOurs(const std::vector<std::string>& createdFolders,
                                                 bool databaseIsOurs) {
    const std::string mime = m_dataFolder + "/mime";
    if (!isFolder(mime))
        return true;
    // The database is ours if the record says so or if registration itself created the mime
    // folder.
    const bool ours = databaseIsOurs ||
                      std::find(createdFolders.begin(), createdFolders.end(), mime) != createdFolders.end();
    const std::string packages = mime + "/packages";
    // A database that is not ours, or one still holding other packages, is only rebuilt, never
    // removed.
    if (!ours || (isFolder(packages) && !folderIsEmpty(packages)))
        return refreshMimeDatabase();
    // No package is left in a database that only ever held ours: everything beside packages/ is
    // derived from them (the cache files and one folder of per-type files per media type).
    namespace fs = std::filesystem;
    // Unlink failures are ignored; files that are absent simply stay absent.
    for (const char* name : kMimeDatabaseFiles)
        ::unlink((mime + "/" + name).c_str());
    std::error_code ec;
    // The error_code overloads end the loop quietly when a folder cannot be read.
    for (const auto& entry : fs::directory_iterator(mime, ec)) {
        // Linked folders and packages/ are skipped; only .xml files inside each media-type folder
        // are deleted, and rmdir leaves a folder that still holds anything else.
        if (!entry.is_directory() || entry.is_symlink() || entry.path().filename() == "packages")
            continue;
        for (const auto& file : fs::directory_iterator(entry.path(), ec))
            if (file.is_regular_file() && file.path().extension() == ".xml")
                ::unlink(file.path().c_str());
        ::rmdir(entry.path().c_str());
    }
    return true;
}

// Longest paths come first, so a child goes before its parent; rmdir removes only empty folders,
// so a folder holding user files silently stays.
void DesktopRegistration::removeEmptyFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> deepestFirst = folders;
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const auto& folder : deepestFirst)
        ::rmdir(folder.c_str());
}

bool DesktopRegistration::registerAll() {
    m_error.clear();
    m_notes.clear();
    if (m_root.empty())
        return fail("neither XDG_DATA_HOME nor HOME names a folder to register in");
    std::vector<PlannedFile> planned = plannedFiles();
    // Only a control character in the folder makes this empty; an empty folder name still yields a
    // quoted value.
    if (desktopfiles::execArgument(m_options.programFolder).empty())
        return fail("the program folder " + m_options.programFolder +
                    " cannot be written into a desktop entry");
    // Without a prefix the extension cannot be installed, so a note explains the prefix route
    // instead.
    if (m_options.prefix.empty() && !extensionSubfolder().empty())
        m_notes.push_back("GNOME Files loads extensions only from " + systemExtensionFolder() +
                          "; to add the Content page to its Properties, register into the prefix /usr as "
                          "administrator (fflprops --register --prefix /usr). Archives open in fflprops "
                          "from the file manager's Open With menu meanwhile.");
    else if (!m_extensionFolder.empty() && planned.back().path != extensionPath())
        m_notes.push_back(std::string("the file manager extension ") + kExtensionFile + " is not beside " +
                          m_options.sourceFolder + "; the Content page is not installed");

    // A file of the same name that registration did not make (the user's own entry or MIME
    // package) is never overwritten: the whole registration is refused and nothing changes.
    const std::map<std::string, std::string> recorded = readRecordedFiles();
    // Missing targets and files judged ours may be replaced; a directory, a link or a user's file
    // stops registration before anything is written.
    for (const auto& file : planned) {
        std::string content;
        const Found found = look(file.path, content);
        if (found == Found::Missing ||
            (found == Found::Regular && madeByRegistration(file.path, content, &file.content, recorded)))
            continue;
        return fail(file.path + " exists and was not made by fflprops --register; move it away (or remove "
                                "it) and register again");
    }

    // The record lists every folder registration has made, so unregistering removes them.
    // So is a MIME database that was not there before, made for our types alone.
    std::vector<std::string> created = readCreatedFolders();
    // Only a mime folder that holds mime.cache counts as an existing database; an empty or partial
    // folder does not.
    const bool databaseWasThere =
        isFolder(m_dataFolder + "/mime") && ::access((m_dataFolder + "/mime/mime.cache").c_str(), F_OK) == 0;
    // Once the record calls the database ours it stays ours across later registrations; otherwise
    // it is ours only if this run builds it from nothing.
    const bool databaseIsOurs = recordSaysDatabaseIsOurs() || (m_options.refreshCaches && !databaseWasThere);
    // A copy taken without the record, so the record fingerprints only the files it describes and
    // not itself.
    const std::vector<PlannedFile> written = planned;
    // The record is added with empty content so that missingFolders also counts its folder; the
    // content is filled in below.
    planned.push_back({recordPath(), {}, 0644});
    // New folders are merged into the earlier record's list without duplicates, so folders made by
    // an earlier run stay recorded.
    for (const auto& folder : FileTransaction::missingFolders(planned))
        if (std::find(created.begin(), created.end(), folder) == created.end())
            created.push_back(folder);
    planned.back().content = recordContent(created, databaseIsOurs, written);

    FileTransaction transaction;
    if (!transaction.commit(planned, {}))
        return fail(transaction.error());
    if (!refreshMimeDatabase()) {
        // Copied because the cleanup below may overwrite m_error through refreshMimeDatabase.
        const std::string error = m_error;
        // Put back what was there: the files, then a database that matches them again.
        const auto made = transaction.createdFolders();
        transaction.undo();
        // A database that did not exist before this run is deleted once our package is gone; one
        // that existed is rebuilt.
        dropMimeDatabaseIfOurs(made, !databaseWasThere);
        removeEmptyFolders(made);
        return fail(error);
    }
    return true;
}

bool DesktopRegistration::unregisterAll() {
    m_error.clear();
    m_notes.clear();
    if (m_root.empty())
        return fail("neither XDG_DATA_HOME nor HOME names a folder to unregister from");
    const std::vector<std::string> created = readCreatedFolders();
    const bool databaseIsOurs = recordSaysDatabaseIsOurs();
    // Only files whose content is what registration wrote (now, or as the record says) go; a
    // file of the user's by the same name stays, and the user is told.
    const std::map<std::string, std::string> recorded = readRecordedFiles();
    std::vector<std::string> removals;
    // Queues the path for removal when it is a regular file judged ours; anything else present
    // stays and earns a note.
    auto consider = [&](const std::string& path, const std::string* planned) {
        std::string content;
        const Found found = look(path, content);
        if (found == Found::Missing)
            return;
        if (found == Found::Regular && madeByRegistration(path, content, planned, recorded))
            removals.push_back(path);
        else
            m_notes.push_back("left " + path + ": it is not what fflprops --register wrote");
    };
    const std::vector<PlannedFile> planned = plannedFiles();
    for (const auto& file : planned)
        consider(file.path, &file.content);
    // The extension goes even when this build no longer has a copy of it (if the record knows it).
    if (!m_extensionFolder.empty() && (planned.empty() || planned.back().path != extensionPath()))
        consider(extensionPath(), nullptr);
    // The record always goes; a missing record is simply nothing to remove.
    removals.push_back(recordPath());
    FileTransaction transaction;
    if (!transaction.commit({}, removals))
        return fail(transaction.error());
    // The files are gone before the database is rebuilt, so update-mime-database no longer sees
    // our package.
    if (!dropMimeDatabaseIfOurs(created, databaseIsOurs)) {
        // A shared database that cannot be rebuilt would keep naming our types: keep them all.
        const std::string error = m_error;
        transaction.undo();
        // Its result is ignored; the first error is what gets reported.
        refreshMimeDatabase();
        return fail(error);
    }
    // Folders go last, after the files in them are removed.
    removeEmptyFolders(created);
    return true;
}

} // namespace propertypage
