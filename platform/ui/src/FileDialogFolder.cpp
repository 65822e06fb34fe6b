/*
 * Chooses the folder where file dialogs and folder browsers open, and remembers the folder of the
 * last chosen file. A shared places record holds the settings, a document-path callback and a
 * game-folder callback; setFileDialogPlaces replaces it, and one mutex guards it together with the
 * in-memory last folder. With settings the last folder is stored there; without them it lives in a
 * string that is cleared whenever the places are replaced. fileDialogStartFolder tries the last
 * folder, then the current document's folder, then a "levels" folder under the game folder, then
 * the home folder, and refuses the working folder and the executable's folder at each step.
 * folderQtCanOpen walks up from a folder until it finds one whose name survives the trip through
 * Qt's file-name conversion.
 */
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <platform/FileDialogFolder.h>
#include <platform/FileNameQt.h>
#include <platform/GamePaths.h>
#include <platform/ModuleLoader.h>
#include <sys/stat.h>
#include <system_error>

namespace platform::ui {

namespace {

// Guards g_places and g_lastFolder; callbacks and settings are only called on copies taken out
// under it, so none of them runs while the lock is held.
std::mutex g_lock;
FileDialogPlaces g_places;
std::string g_lastFolder; // kept here while the program gives no settings

// Returns a copy, so callers can call its callbacks and settings without holding the lock.
FileDialogPlaces places() {
    std::lock_guard lock(g_lock);
    return g_places;
}

// Only absolute paths count, because a relative one would be read against the current folder; the
// error_code overload makes an unreadable path count as no folder instead of throwing.
bool isExistingFolder(const std::string& folder) {
    if (folder.empty())
        return false;
    const std::filesystem::path path(folder);
    std::error_code ec;
    return path.is_absolute() && std::filesystem::is_directory(path, ec);
}

// A place the program found for the user (not one the dialog was given).
bool isUsableFolder(const std::string& folder) {
    return isExistingFolder(folder) && !isProgramFolder(folder);
}

// Compares device and inode numbers, so the same folder reached through a symlink or another
// spelling still matches; a path that cannot be stat'ed never matches.
bool sameFolder(const struct stat& a, const std::string& path) {
    struct stat b {};
    return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "/a/b/file.txt" gives "/a/b"; a bare "file.txt" gives "", which callers treat as no folder.
std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

} // namespace

void setFileDialogPlaces(FileDialogPlaces newPlaces) {
    std::lock_guard lock(g_lock);
    g_places = std::move(newPlaces);
    // Dropped so a new set of places never starts from a folder remembered under the old one.
    g_lastFolder.clear();
}

std::string lastFileDialogFolder() {
    const FileDialogPlaces now = places();
    // With settings, the stored entry wins and the in-memory string is ignored; the entry may name
    // a folder that is gone, so callers check it before use.
    if (now.settings)
        return now.settings->GetProfileString(kFileDialogSection, kLastFolderEntry, "");
    std::lock_guard lock(g_lock);
    return g_lastFolder;
}

void rememberFileDialogChoice(const std::string& chosenPath) {
    // A relative path is ignored, since its folder would depend on the current folder.
    if (!std::filesystem::path(chosenPath).is_absolute())
        return;
    const std::string folder = folderOf(chosenPath);
    if (folder.empty())
        return;
    const FileDialogPlaces now = places();
    if (!now.settings) {
        std::lock_guard lock(g_lock);
        g_lastFolder = folder;
        return;
    }
    // Writes only when the folder changed, so repeated choices in one folder cause no settings
    // write.
    if (now.settings->GetProfileString(kFileDialogSection, kLastFolderEntry, "") != folder)
        now.settings->WriteProfileString(kFileDialogSection, kLastFolderEntry, folder.c_str());
}

// Example: a last folder "/gone" that no longer exists is skipped, and a document
// "/home/u/maps/a.map" then gives "/home/u/maps" if that folder exists and is not the program's.
std::string fileDialogStartFolder() {
    const std::string last = lastFileDialogFolder();
    if (isUsableFolder(last))
        return last;
    const FileDialogPlaces now = places();
    if (now.documentPath) {
        const std::string document = now.documentPath();
        if (!document.empty() && isUsableFolder(folderOf(document)))
            return folderOf(document);
    }
    if (now.gameFolder) {
        const std::string game = now.gameFolder();
        if (isExistingFolder(game)) {
            // The game names its folders in any letter case, as every game path is matched.
            if (const auto levels = platform::findFolder(game, "levels");
                levels && isUsableFolder(levels->string()))
                return levels->string();
        }
    }
    return dialogHomeFolder();
}

// True when initialFolder exists or initialName is an absolute path, so the request already says
// where to open.
bool hasOwnFolder(const FileDialogRequest& request) {
    if (isExistingFolder(request.initialFolder))
        return true;
    return !request.initialName.empty() && std::filesystem::path(request.initialName).is_absolute();
}

std::string folderBrowserStartFolder(const std::string& own) {
    return isExistingFolder(own) ? own : fileDialogStartFolder();
}

std::string dialogHomeFolder() {
    // The bytes of $HOME, not Qt's text for them: a home folder named in Latin-1 stays itself.
    const char* home = std::getenv("HOME");
    if (home && isUsableFolder(home))
        return home;
    // Root is the last resort when $HOME is unset, missing, or the program's own folder.
    return "/";
}

bool isProgramFolder(const std::string& folder) {
    struct stat candidate {};
    if (folder.empty() || ::stat(folder.c_str(), &candidate) != 0)
        return false;
    // Matches either the current working folder or the executable's folder.
    return sameFolder(candidate, ".") || sameFolder(candidate, platform::executableFolder());
}

std::string folderQtCanOpen(const std::string& folder) {
    // An empty or relative folder starts the walk from the home folder instead.
    std::filesystem::path at(folder.empty() || folder.front() != '/' ? dialogHomeFolder() : folder);
    for (;;) {
        const std::string bytes = at.string();
        // A folder is accepted only if it exists and decoding its bytes to a QString and encoding
        // them back gives the same bytes; otherwise its parent is tried.
        if (isExistingFolder(bytes) && qstringToFileName(fileNameToQString(bytes)) == bytes)
            return bytes;
        // Root has no relative part, so the walk always ends there at the latest.
        if (!at.has_relative_path())
            return "/";
        at = at.parent_path();
    }
}

} // namespace platform::ui
