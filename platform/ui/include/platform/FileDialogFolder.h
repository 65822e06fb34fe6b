#pragma once

// Where a file dialog or a folder browser opens when its caller gives it no folder of its own.
// The program runs in its own folder, so the dialog's default (the current folder) would be the
// install folder; instead it opens where the user last was:
//   1. the folder of the file last chosen with OK in any file dialog (kept in the settings when
//      the program gives them, so across starts);
//   2. before any was chosen, the folder of the file being edited;
//   3. else the game folder's "levels" folder (matched without regard to letter case);
//   4. else the home folder ($HOME);
//   5. else the root folder.
// A place that is not an existing folder given by an absolute path is passed over, and so is
// one that leads to the program's own folder, whatever its name (a stored "/proc/self/cwd", a
// link). A dialog's own folder counts when it is an existing folder, or, for a file dialog, when
// its initial name is an absolute path. Only the program knows the file being edited and the
// game folder: it hands them down here.
//
// Folder names are bytes. Qt keeps file names as text and cannot name a folder whose bytes are
// no UTF-8: such a dialog opens in the nearest folder above it that Qt can name.

#include <functional>
#include <optional>
#include <platform/PlatformApi.h>
#include <platform/Profile.h>
#include <platform/Prompts.h>
#include <string>

namespace platform::ui {

struct FileDialogPlaces {
    // Where the last folder is kept; without settings it is kept for this process only.
    std::optional<platform::Profile> settings;
    // The path of the file being edited; empty when it has none (a new level).
    std::function<std::string()> documentPath;
    // The game folder; empty when none is known.
    std::function<std::string()> gameFolder;
};

// The settings value that holds the last folder.
inline constexpr const char* kFileDialogSection = "FileDialog";
inline constexpr const char* kLastFolderEntry = "LastFolder";

// Replaces the places (a default-constructed one forgets them).
QM_UI_API void setFileDialogPlaces(FileDialogPlaces places);

// The folder of the file last chosen with OK; empty before any.
QM_UI_API std::string lastFileDialogFolder();
// Notes the folder of a chosen file as the last one (a path that is not absolute is ignored).
QM_UI_API void rememberFileDialogChoice(const std::string& chosenPath);

// The folder a dialog without one of its own opens in, by the order above.
QM_UI_API std::string fileDialogStartFolder();
// Whether `request` names a folder of its own to open in.
QM_UI_API bool hasOwnFolder(const FileDialogRequest& request);
// The folder a folder browser opens in: `own` when it is an existing folder given by an absolute
// path, else the folder of the order above.
QM_UI_API std::string folderBrowserStartFolder(const std::string& own);

// The home folder a dialog falls back to: $HOME when it passes as a place above, else "/".
QM_UI_API std::string dialogHomeFolder();
// Whether `folder` leads to the program's own folder: the current folder (which start-up made
// the program folder) or the one holding the executable, compared as the same folder on disk.
QM_UI_API bool isProgramFolder(const std::string& folder);
// The folder a Qt dialog is shown for `folder`: the folder itself when it exists and its name
// goes through Qt's text and back unchanged, else the nearest folder above it that does; a
// folder that is empty or not absolute stands for dialogHomeFolder(). Never empty.
QM_UI_API std::string folderQtCanOpen(const std::string& folder);

} // namespace platform::ui
