#pragma once

// "Replace Textures": every texture of the level as a picture; clicking another picture than the
// current one chooses a RIM file from the graphics folder to take its place wherever the level
// uses it.

#include <dialogs/ItemDialog.h>
#include <string>
#include <vector>

class CZorScene2;
class CZorTextureList;

namespace uikit {
class CPictureListCtrl;
}

namespace dialogs {

class CReplaceTexturesDlg : public CItemDialog {
public:
    CReplaceTexturesDlg(QWidget* parent, CZorTextureList* textures, std::string gameFolder);
    // A click on the picture of a texture with this name (as the level holds it).
    void OnPictureClicked(const std::string& name);
    // Reloads every texture named `name` (letters in any case, every other byte as it is) from
    // `newName`; the number reloaded. A picture in whose texels the coordinates of the level's
    // polygons would pass the largest float replaces nothing, and a message says how many. A new
    // name the list already holds leaves one texture for it, which every polygon of both uses
    // (KeepOneTexturePerPicture).
    int ReplaceTexture(const std::string& name, const std::string& newName);

    CZorTextureList* m_pTextures;
    // The level whose polygons must fit a new picture and follow a replacement onto a picture
    // the list already holds (set by the caller; without one only the list is kept to one
    // texture a picture).
    CZorScene2* m_pScene = nullptr;
    // How many textures the dialog has reloaded from other files while it was open.
    int m_nReplaced = 0;
    // The level's textures, unscaled and captioned with their names, in a row scrolled sideways.
    uikit::CPictureListCtrl* m_pictures = nullptr;

protected:
    void OnInitDialog() override;

private:
    void FillPictures();
    std::string m_strGameFolder;
    // The name of each picture's texture as the level holds it, in the pictures' order.
    std::vector<std::string> m_names;
};

} // namespace dialogs
