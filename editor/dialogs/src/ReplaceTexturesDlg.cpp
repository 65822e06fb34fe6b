#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <dialogs/ReplaceTexturesDlg.h>
#include <new>
#include <platform/GamePaths.h>
#include <platform/GameTextQt.h>
#include <platform/PathLookupBatch.h>
#include <platform/Prompts.h>
#include <scene/DibBitmap.h>
#include <scene/TextureFit.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/ZorScene2.h>
#include <uikit/PictureListCtrl.h>
#include <uikit/ResourceFileDialog.h>

namespace dialogs {

namespace {
// The list's frame: wide enough for a few pictures, high enough for a 128-pixel texture.
constexpr int kFrameWidth = 560, kFrameHeight = 190;

QImage imageOf(const CDibBitmap& bitmap) {
    QImage image(int(bitmap.Width()), int(bitmap.Height()), QImage::Format_RGB32);
    for (std::uint32_t y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.Row(y);
        for (std::uint32_t x = 0; x < bitmap.Width(); ++x)
            image.setPixel(int(x), int(y), qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return image;
}
} // namespace

CReplaceTexturesDlg::CReplaceTexturesDlg(QWidget* parent, CZorTextureList* textures, std::string gameFolder)
    : CItemDialog(parent, "Replace Textures"), m_pTextures(textures), m_strGameFolder(std::move(gameFolder)) {
    setObjectName("ReplaceTexturesDlg");
    m_pictures = new uikit::CPictureListCtrl(this);
    m_pictures->setObjectName("pictures");
    m_pictures->setMinimumSize(kFrameWidth, kFrameHeight);
    Body()->addWidget(m_pictures);
    Buttons()->setStandardButtons(QDialogButtonBox::NoButton);
    Buttons()->addButton("Done", QDialogButtonBox::AcceptRole);
    m_pictures->onPictureClicked = [this](int index) {
        if (index >= 0 && std::size_t(index) < m_names.size())
            OnPictureClicked(m_names[std::size_t(index)]);
    };
    // The double-click notice goes out as the list sends it; the dialog takes no action on it.
    m_pictures->onPictureDoubleClicked = [](int) {};
}

void CReplaceTexturesDlg::OnInitDialog() {
    FillPictures();
}

void CReplaceTexturesDlg::FillPictures() {
    m_pictures->RemoveAll();
    m_names.clear();
    if (!m_pTextures)
        return;
    std::uint32_t tallest = 0;
    for (CZorTexture* t = m_pTextures->First(); t; t = t->m_pNext) {
        const QImage picture = t->m_pBitmap ? imageOf(*t->m_pBitmap) : QImage();
        m_pictures->AddPicture(picture, t->m_nWidth, t->m_nHeight, platform::gameTextToQString(t->m_strName));
        m_names.push_back(t->m_strName);
        tallest = std::max(tallest, t->m_nHeight);
    }
    // Pictures are shown unscaled: the row grows to show the tallest with its caption.
    const int needed = uikit::CPictureListCtrl::MeasureItem(0, tallest).height() + 4 +
                       m_pictures->findChild<QScrollBar*>()->sizeHint().height();
    m_pictures->setMinimumHeight(std::max(kFrameHeight, std::min(needed, 600)));
}

int CReplaceTexturesDlg::ReplaceTexture(const std::string& name, const std::string& newName) {
    int reloaded = 0;
    if (!m_pTextures)
        return 0;
    // One batch a replacement: a file added to the game folder since the last one is seen.
    const platform::PathLookupBatch lookups;
    // The names as bytes, letters A to Z in either case: two names that differ in any other byte
    // are two textures, as the texture list itself tells them apart. Each texture of the name is
    // taken by itself: one whose identifier an earlier texture holds too is not found by it.
    std::vector<CZorTexture*> textures;
    for (CZorTexture* t = m_pTextures->First(); t; t = t->m_pNext)
        if (platform::equalIgnoringCase(t->m_strName, name))
            textures.push_back(t);
    // Every texture of the name takes the same picture, and the list then keeps one texture per
    // picture: the first one's check answers for all, and for the polygons the fold moves.
    const CZorShape* shapes = m_pScene && m_pScene->m_pTextures == m_pTextures ? m_pScene->m_pShapes : nullptr;
    std::size_t notFitting = 0;
    const auto fits = [&](const CZorTexture& picture) {
        notFitting = PolygonsNotFittingReplacement(shapes, *m_pTextures, textures, picture.m_strName,
                                                   scene::TexelSizeOf(&picture));
        return notFitting == 0;
    };
    // A new name the list already holds leaves one texture for the picture, whichever way the
    // reloading ends.
    auto keepOnePerPicture = [this] {
        if (m_pScene && m_pScene->m_pTextures == m_pTextures)
            KeepOneTexturePerPicture(*m_pScene);
        else
            FoldRepeatedTextures(m_pTextures, nullptr);
    };
    try {
        for (CZorTexture* texture : textures)
            if (m_pTextures->Reload(texture, newName, reloaded ? CZorTextureList::ReloadCheck() : fits)) {
                ++reloaded;
                ++m_nReplaced; // counted as it happens: one that ran out of memory stops the rest
            } else if (notFitting) {
                AfxMessageBox("The texture was not replaced: " + scene::NotFittingReason(notFitting), MB_OK);
                return 0;
            }
    } catch (const std::bad_alloc&) {
        if (reloaded)
            keepOnePerPicture();
        throw;
    }
    if (reloaded)
        keepOnePerPicture();
    FillPictures();
    return reloaded;
}

void CReplaceTexturesDlg::OnPictureClicked(const std::string& name) {
    uikit::CResourceFileDialog dialog(true, m_strGameFolder, this);
    dialog.m_ofn.flags &= ~DWORD(OFN_ALLOWMULTISELECT); // one file takes the texture's place
    if (dialog.DoModal() != IDOK)
        return;
    const std::string relative = dialog.GetGraphicsRelativePath();
    if (relative.empty())
        return;
    // The level names the new picture in the game's code page, as it names the others.
    const platform::GameTextEncoding levelName = platform::fileNameToGameText(relative);
    if (!levelName.ok) {
        AfxMessageBox(platform::refusedCharacterMessage(levelName), MB_OK);
        return;
    }
    if (AfxMessageBox("Do you really want to replace all instances of this texture ?", MB_YESNO) != IDYES)
        return;
    try {
        ReplaceTexture(name, levelName.bytes);
    } catch (const std::bad_alloc&) {
        // The textures replaced before memory ran out keep their new picture.
        AfxMessageBox("There is not enough memory to load this texture.", MB_OK);
        FillPictures();
    }
}

} // namespace dialogs
