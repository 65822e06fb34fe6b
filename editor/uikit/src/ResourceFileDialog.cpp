/*
 * A file dialog that opens in the game's graphics folder and reports a chosen resource file as a
 * path below that folder, written with backslashes. The helpers in the anonymous namespace switch
 * separators to forward slashes and locate the graphics folder with a case-insensitive search.
 * PathBelowFolder normalises both paths, compares the folder prefix ignoring case and returns the
 * remainder, or an empty string when the path is not strictly inside the folder.
 * StripGraphicsFolder and GetGraphicsRelativePath both rest on PathBelowFolder; the dialog
 * computes its graphics folder once, at construction.
 */
#include <algorithm>
#include <filesystem>
#include <platform/GamePaths.h>
#include <uikit/ResourceFileDialog.h>

namespace uikit {

namespace {

// The string is taken by value, so the caller's copy keeps its backslashes.
std::string slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The game names its folders in any letter case ("Graphics", "GRAPHICS"): the graphics folder
// is found as every other game folder is; where there is none, it is named as the game names it.
std::string graphicsFolderOf(const std::string& gameFolder) {
    std::string folder = slashes(gameFolder);
    if (!folder.empty())
        if (const auto found = platform::findFolder(folder, "graphics"))
            return found->string();
    // Fallback when no folder is found. For example, "C:\Game" becomes "C:/Game/graphics", and an
    // empty game folder gives just "graphics".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "graphics";
}

} // namespace

std::string PathBelowFolder(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string full = fs::path(slashes(path)).lexically_normal().generic_string();
    std::string base = fs::path(slashes(folder)).lexically_normal().generic_string();
    if (!base.empty() && base.back() != '/')
        base += '/';
    // base.size() <= 1 rejects an empty or root folder. The length test rejects the folder itself,
    // since a file must lie strictly below it.
    if (base.size() <= 1 || full.size() <= base.size() ||
        !platform::equalIgnoringCase(std::string_view(full).substr(0, base.size()), base))
        return {};
    std::string rest = full.substr(base.size());
    // A remainder that climbs out through ".." is not counted as below the folder.
    if (rest.empty() || rest.rfind("../", 0) == 0 || rest == "..")
        return {};
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return rest;
}

// The name is left as given when it does not lie below the graphics folder.
void StripGraphicsFolder(std::string& name, const std::string& gameFolder) {
    const std::string below = PathBelowFolder(name, graphicsFolderOf(gameFolder));
    if (!below.empty())
        name = below;
}

CResourceFileDialog::CResourceFileDialog(bool open, const std::string& gameFolder, QWidget* parent,
                                         bool multipleSelection)
    : CFileDialog(open ? TRUE : FALSE, nullptr, nullptr,
                  OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | (multipleSelection ? OFN_ALLOWMULTISELECT : 0u),
                  kFilter, parent),
      m_strGraphicsFolder(graphicsFolderOf(gameFolder)) {
    m_ofn.initialFolder = m_strGraphicsFolder;
}

std::string CResourceFileDialog::GetGraphicsRelativePath() const {
    // Only an extension of RIM, compared ignoring case, gives a relative path; any other extension
    // gives an empty string.
    if (!platform::equalIgnoringCase(GetFileExt(), "RIM"))
        return {};
    return PathBelowFolder(GetPathName(), m_strGraphicsFolder);
}

} // namespace uikit
