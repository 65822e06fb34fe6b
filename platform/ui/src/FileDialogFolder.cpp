#include <QDir>
#include <QFile>
#include <filesystem>
#include <mutex>
#include <platform/FileDialogFolder.h>
#include <platform/GamePaths.h>
#include <system_error>

namespace platform::ui {

namespace {

std::mutex g_lock;
FileDialogPlaces g_places;
std::string g_lastFolder; // kept here while the program gives no settings

FileDialogPlaces places() {
    std::lock_guard lock(g_lock);
    return g_places;
}

bool isUsableFolder(const std::string& folder) {
    if (folder.empty())
        return false;
    const std::filesystem::path path(folder);
    std::error_code ec;
    return path.is_absolute() && std::filesystem::is_directory(path, ec);
}

std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

} // namespace

void setFileDialogPlaces(FileDialogPlaces newPlaces) {
    std::lock_guard lock(g_lock);
    g_places = std::move(newPlaces);
    g_lastFolder.clear();
}

std::string lastFileDialogFolder() {
    const FileDialogPlaces now = places();
    if (now.settings)
        return now.settings->GetProfileString(kFileDialogSection, kLastFolderEntry, "");
    std::lock_guard lock(g_lock);
    return g_lastFolder;
}

void rememberFileDialogChoice(const std::string& chosenPath) {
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
    if (now.settings->GetProfileString(kFileDialogSection, kLastFolderEntry, "") != folder)
        now.settings->WriteProfileString(kFileDialogSection, kLastFolderEntry, folder.c_str());
}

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
        if (isUsableFolder(game)) {
            // The game names its folders in any letter case, as every game path is matched.
            if (const auto levels = platform::findFolder(game, "levels");
                levels && isUsableFolder(levels->string()))
                return levels->string();
        }
    }
    return QFile::encodeName(QDir::homePath()).toStdString();
}

bool hasOwnFolder(const FileDialogRequest& request) {
    if (isUsableFolder(request.initialFolder))
        return true;
    return !request.initialName.empty() && std::filesystem::path(request.initialName).is_absolute();
}

} // namespace platform::ui
