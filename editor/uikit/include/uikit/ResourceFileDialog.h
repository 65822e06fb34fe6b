#pragma once

// The file dialog for texture (RIM) and sound (WAV) resources, starting in the game's graphics
// folder. A chosen texture is named by its path below that folder, with backslashes, as the
// level's texture names are; a file outside the folder has no such name. The editor's allows
// several files at once; the texture studio's one.

#include <platform/FileDialog.h>
#include <string>

namespace uikit {

class CResourceFileDialog : public platform::ui::CFileDialog {
public:
    static constexpr const char* kFilter = "RIM Files (*.rim)|*.rim|WAV Files (*.wav)|*.wav||";

    CResourceFileDialog(bool open, const std::string& gameFolder, QWidget* parent = nullptr,
                        bool multipleSelection = true);
    // After OK: the chosen RIM file's path below the graphics folder ("walls\\door.rim"); empty
    // for another kind of file or one outside the folder.
    std::string GetGraphicsRelativePath() const;
    const std::string& GraphicsFolder() const { return m_strGraphicsFolder; }

private:
    std::string m_strGraphicsFolder;
};

// The part of a full path below `folder` (compared without regard to case, separators of either
// kind), with backslashes; empty when the path is not inside the folder. ".." is resolved first,
// so the result never climbs out of it.
std::string PathBelowFolder(const std::string& path, const std::string& folder);

// Removes the game's graphics folder from the front of a chosen file's name, when the name
// starts with it; any other name stays as it is.
void StripGraphicsFolder(std::string& name, const std::string& gameFolder);

} // namespace uikit
