#include <QDialogButtonBox>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <dialogs/ReplaceTexturesDlg.h>
#include <dialogs/ResourceFileDialog.h>
#include <platform/Prompts.h>
#include <scene/DibBitmap.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>

namespace dialogs {

namespace {
constexpr int kPictureSide = 64;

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
    m_pictures = new QListWidget(this);
    m_pictures->setViewMode(QListView::IconMode);
    m_pictures->setIconSize(QSize(kPictureSide, kPictureSide));
    m_pictures->setGridSize(QSize(kPictureSide + 56, kPictureSide + 36));
    m_pictures->setResizeMode(QListView::Adjust);
    m_pictures->setMovement(QListView::Static);
    m_pictures->setMinimumSize(480, 320);
    Body()->addWidget(m_pictures);
    Buttons()->setStandardButtons(QDialogButtonBox::NoButton);
    Buttons()->addButton("Done", QDialogButtonBox::AcceptRole);
    connect(m_pictures, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OnPictureClicked(item->data(Qt::UserRole).toString()); });
}

void CReplaceTexturesDlg::OnInitDialog() {
    FillPictures();
}

void CReplaceTexturesDlg::FillPictures() {
    m_pictures->clear();
    if (!m_pTextures)
        return;
    for (CZorTexture* t = m_pTextures->First(); t; t = t->m_pNext) {
        const QString name = QString::fromStdString(t->m_strName);
        auto* item = new QListWidgetItem(QString("%1\n%2 x %3").arg(name).arg(t->m_nWidth).arg(t->m_nHeight));
        item->setData(Qt::UserRole, name);
        if (t->m_pBitmap)
            item->setIcon(QPixmap::fromImage(imageOf(*t->m_pBitmap).scaled(kPictureSide, kPictureSide)));
        m_pictures->addItem(item);
    }
}

int CReplaceTexturesDlg::ReplaceTexture(const QString& name, const std::string& newName) {
    int reloaded = 0;
    if (!m_pTextures)
        return 0;
    for (CZorTexture* t = m_pTextures->First(); t; t = t->m_pNext)
        if (QString::fromStdString(t->m_strName).compare(name, Qt::CaseInsensitive) == 0 &&
            m_pTextures->Reload(t->m_dwId, newName))
            ++reloaded;
    m_nReplaced += reloaded;
    FillPictures();
    return reloaded;
}

void CReplaceTexturesDlg::OnPictureClicked(const QString& name) {
    CResourceFileDialog dialog(true, m_strGameFolder, this);
    dialog.m_ofn.flags &= ~DWORD(OFN_ALLOWMULTISELECT); // one file takes the texture's place
    if (dialog.DoModal() != IDOK)
        return;
    const std::string relative = dialog.GetGraphicsRelativePath();
    if (relative.empty())
        return;
    if (AfxMessageBox("Do you really want to replace all instances of this texture ?", MB_YESNO) != IDYES)
        return;
    ReplaceTexture(name, relative);
}

} // namespace dialogs
