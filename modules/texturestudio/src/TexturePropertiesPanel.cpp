/*
 * Lets the user give the current polygon one of the polygon set's images and add new images from
 * RIM files. RebuildImageLists fills a picture list and a name combo in one loop, so index i in
 * both refers to the set's i-th image, and each combo entry holds that image's address. Choosing
 * an image in either view checks that the polygon's coordinates fit it, assigns it to the polygon
 * and tells the router. Adding an image reallocates the set's image table and repoints every
 * polygon, so the stored addresses are only valid until the lists are rebuilt.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <cstring>
#include <modulekit/PictureListCtrl.h>
#include <platform/GamePaths.h>
#include <platform/GameTextQt.h>
#include <platform/Prompts.h>
#include <platform/WindowMessages.h>
#include <scene/level/PolySet.h>
#include <skinwright/ImageFit.h>
#include <skinwright/StudioPanels.h>
#include <uikit/ResourceFileDialog.h>

namespace {

constexpr const char* kImageDoesNotFit =
    "This texture cannot be given to the polygon: in its texels the polygon's texture coordinates "
    "would pass the largest number a level can hold.";

// An image's name as the level holds it (game text), as the lists show it.
QString ImageText(const char* name) {
    // A null name is shown as an empty entry.
    return platform::gameTextToQString(name ? name : "");
}

} // namespace

CTexturePropertiesPanel::CTexturePropertiesPanel(StudioRouter& router, QWidget* parent)
    : StudioPanel(router, parent, QSize(320, 270)) {
    setObjectName("properties");
    auto* pictures = new QWidget(this);
    pictures->setObjectName("pictures");
    pictures->setGeometry(6, 6, 308, 150);
    auto* nameLabel = new QLabel("Original Texture &Name :", this);
    nameLabel->setGeometry(6, 162, 200, 16);
    m_names = new QComboBox(this);
    m_names->setObjectName("names");
    m_names->setGeometry(6, 178, 308, 22);
    nameLabel->setBuddy(m_names);
    auto* sizeLabel = new QLabel("Texture &Size :", this);
    sizeLabel->setGeometry(6, 208, 90, 20);
    auto* tu = new QLabel("Tu =", this);
    tu->setGeometry(100, 208, 30, 20);
    m_width = new QLineEdit(this);
    m_width->setObjectName("width");
    m_width->setGeometry(130, 208, 60, 22);
    // Both size fields are read-only and are filled from the chosen image.
    m_width->setReadOnly(true);
    auto* tv = new QLabel("Tv = ", this);
    tv->setGeometry(200, 208, 30, 20);
    m_height = new QLineEdit(this);
    m_height->setObjectName("height");
    m_height->setGeometry(230, 208, 60, 22);
    m_height->setReadOnly(true);
    sizeLabel->setBuddy(m_width);
    auto* keyLabel = new QLabel("Texture Color Keying :", this);
    keyLabel->setGeometry(6, 240, 140, 20);
    m_keying = new QCheckBox("Enabled", this);
    m_keying->setGeometry(150, 240, 80, 20);
    auto* add = new QPushButton("&Add", this);
    add->setObjectName("add");
    add->setGeometry(239, 238, 75, 24);
    m_pPictures = new CPictureListCtrl;
    m_pPictures->CreateFromItem(pictures);
    // A click in the picture list and a pick in the combo both end in OnPictureClicked with the
    // same index.
    m_pPictures->onPictureClicked = [this](int index) { OnPictureClicked(index); };
    connect(m_names, &QComboBox::activated, this, [this](int index) { OnImageChosen(index); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
}

void CTexturePropertiesPanel::OnInitDialog() {
    RebuildImageLists();
}

void CTexturePropertiesPanel::RebuildImageLists() {
    m_pPictures->RemoveAll();
    m_names->clear();
    // The set is checked on every pass, so a null set leaves both lists empty.
    for (std::uint32_t i = 0; m_pPolySet && i < m_pPolySet->dwImageCount; ++i) {
        POLYIMAGE& image = m_pPolySet->pImages[i];
        const int index = m_pPictures->AddPicture(image.hBitmap, image.dwWidth, image.dwHeight,
                                                  ImageText(image.pszSecondName));
        // The picture item and the combo entry both carry the image's address, which is how
        // ShowImage later finds the entry.
        m_pPictures->SetItemData(index, reinterpret_cast<std::uintptr_t>(&image));
        m_names->addItem(ImageText(image.pszName), QVariant::fromValue(static_cast<void*>(&image)));
    }
    if (m_names->count())
        m_names->setCurrentIndex(0);
}

void CTexturePropertiesPanel::OnImageChosen(int index) {
    // The picture list scrolls to the combo's pick, so the two views stay on the same index.
    m_pPictures->SetScrollPosition(index);
    OnPictureClicked(index);
}

void CTexturePropertiesPanel::OnPictureClicked(int index) {
    // The bound uses the combo's count; the picture list has the same indices because both are
    // filled together.
    if (index < 0 || index >= m_names->count())
        return;
    auto* image = static_cast<POLYIMAGE*>(m_names->itemData(index).value<void*>());
    // An image in whose texels the polygon's coordinates would pass the largest float could not
    // be saved: it is refused here, and the lists go back to the polygon's own image.
    if (image && m_pPolygon && !skinwright::PolygonFitsImage(*m_pPolygon, image)) {
        // m_nRefusals counts how many choices were refused.
        ++m_nRefusals;
        MessageBoxA(platform::ui::hwndFromObject(window()), kImageDoesNotFit, "Texture Polygons", MB_OK);
        // The combo and the picture list go back to the image the polygon already has.
        ShowImage(m_pPolygon->pImage);
        return;
    }
    // The combo is set from here too, so a click in the picture list moves the combo to the same
    // entry.
    m_names->setCurrentIndex(index);
    if (!image)
        return;
    m_width->setText(QString::number(image->dwWidth));
    m_height->setText(QString::number(image->dwHeight));
    // Without a current polygon there is nothing to give the image to.
    if (!m_pPolygon)
        return;
    m_pPolygon->pImage = image;
    // The router is told after the image is assigned, with this panel as the source.
    m_router.OnPolygonChanged(m_pPolygon, this);
}

void CTexturePropertiesPanel::ShowPolygon(POLYREC* polygon) {
    if (polygon == m_pPolygon)
        return;
    m_pPolygon = polygon;
    // A null polygon clears the pointer but leaves the lists and size fields as they were.
    if (polygon)
        ShowImage(polygon->pImage);
}

void CTexturePropertiesPanel::ShowImage(const POLYIMAGE* image) {
    if (!image)
        return;
    // The entry whose record is the image: a whole-record match, never a name prefix.
    for (int i = 0; i < m_names->count(); ++i) {
        if (m_names->itemData(i).value<void*>() != image)
            continue;
        m_names->setCurrentIndex(i);
        m_pPictures->SetScrollPosition(i);
        break;
    }
    // The sizes are shown even when the image has no entry in the lists.
    m_width->setText(QString::number(image->dwWidth));
    m_height->setText(QString::number(image->dwHeight));
}

void CTexturePropertiesPanel::OnAdd() {
    // The studio's resource dialog takes one file, starting in the module's own game folder.
    uikit::CResourceFileDialog dialog(true, m_router.GameFolder(), this, false);
    // The graphics folder as the disk spells it, where it exists.
    const std::string graphics = m_router.GraphicsFolder();
    if (!graphics.empty())
        dialog.m_ofn.initialFolder = graphics;
    // Only a confirmed dialog whose file has the RIM extension, in any case, is added.
    if (dialog.DoModal() != IDOK || !platform::equalIgnoringCase(dialog.GetFileExt(), "RIM"))
        return;
    AddGraphicsTexture(dialog.GetGraphicsRelativePath());
}

bool CTexturePropertiesPanel::AddTexture(const std::string& chosenPath) {
    if (!platform::equalIgnoringCase(platform::extensionPart(chosenPath), ".rim"))
        return false;
    const std::string game = m_router.GameFolder();
    // The path is made relative to the game's graphics folder; without a game folder nothing is
    // added.
    return !game.empty() && AddGraphicsTexture(uikit::PathBelowFolder(chosenPath, game + "/graphics"));
}

bool CTexturePropertiesPanel::AddGraphicsTexture(const std::string& relative) {
    // A file outside the graphics folder has no name there and is never read.
    if (!m_pPolySet || relative.empty())
        return false;
    // The name goes into the level, whose names are game text.
    const platform::GameTextEncoding encoded = platform::fileNameToGameText(relative);
    if (!encoded.ok) {
        MessageBoxA(platform::ui::hwndFromObject(window()),
                    platform::refusedCharacterMessage(encoded).c_str(), "Texture Polygons", MB_OK);
        return false;
    }
    const std::string& gameName = encoded.bytes;
    std::uint32_t size[2] = {0, 0};
    // Names are stored upper case under "graphics\", so the game name "brick.rim" becomes
    // "GRAPHICS\BRICK.RIM".
    const std::string path = platform::asciiUpperCase("graphics\\" + gameName);
    // An image already in the set under that second name, ignoring case, is not added again, and
    // no message is shown.
    for (std::uint32_t i = 0; i < m_pPolySet->dwImageCount; ++i)
        if (const char* second = m_pPolySet->pImages[i].pszSecondName;
            platform::equalIgnoringCase(second ? second : "", path))
            return false;
    // LoadTexture fills size with the width and height that go into the new record.
    CDibBitmap* bitmap = m_router.LoadTexture(path, size);
    if (!bitmap)
        return false;
    // A new table one record longer; polygons follow their records by index.
    const std::uint32_t count = m_pPolySet->dwImageCount;
    auto* table = static_cast<POLYIMAGE*>(std::calloc(count + 1, sizeof(POLYIMAGE)));
    char* name = CopyPolySetText(path.c_str());
    char* secondName = CopyPolySetText(path.c_str());
    if (!table || !name || !secondName) {
        // On a failed allocation the new pieces are freed, and the set is left as it was.
        std::free(table);
        std::free(name);
        std::free(secondName);
        return false;
    }
    if (count)
        std::memcpy(table, m_pPolySet->pImages, count * sizeof(POLYIMAGE));
    table[count] = POLYIMAGE{bitmap, size[0], size[1], name, secondName};
    for (std::uint32_t g = 0; g < m_pPolySet->dwGroupCount; ++g) {
        POLYGROUP& group = m_pPolySet->pGroups[g];
        for (std::uint32_t r = 0; r < group.dwPolygonCount; ++r) {
            // The lookup still searches the old table, because m_pPolySet->pImages is replaced
            // only after this loop; a polygon's image at index i moves to table[i], and a polygon
            // whose image is not found gets null.
            const int index = modulekit::FindPolySetImage(m_pPolySet, group.pPolygons[r].pImage);
            group.pPolygons[r].pImage = index >= 0 ? &table[index] : nullptr;
        }
    }
    // The old table can be freed only after every polygon has been repointed into the new one.
    std::free(m_pPolySet->pImages);
    m_pPolySet->pImages = table;
    m_pPolySet->dwImageCount = count + 1;
    m_router.OnImagesChanged(m_pPolySet, this);
    return true;
}
