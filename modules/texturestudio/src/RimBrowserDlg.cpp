/*
 * Shows the archive resource tree as a one-folder-at-a-time file dialog and returns the chosen
 * file node. Refill rebuilds the "Look in" path from the root down to the current folder and lists
 * that folder's children. Every combo and list entry carries a pointer to its RESOURCENODE, and
 * NodeAt reads that pointer back. Selecting a file decodes it for the preview and enables Open.
 * Double-clicking a folder, picking a "Look in" entry, the up button and Backspace all change
 * folder through SetFolder, while Open and double-clicking a file record the node and accept.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <cstring>
#include <modulekit/FlatButtonBarCtrl.h>
#include <modulekit/ImagePreviewCtrl.h>
#include <modulekit/ModuleProfile.h>
#include <platform/GamePaths.h>
#include <platform/GameTextQt.h>
#include <platform/WinUser.h>
#include <skinwright/RimBrowserDlg.h>
#include <skinwright/TextureStudioApp.h>

namespace {

// Folder names come from the archive index and file names from the archives: game text.
QString NodeName(const RESOURCENODE& node) {
    // The length is bounded by the array size, so a name that fills szName with no terminator
    // still stops at the end of the array.
    return platform::gameTextToQString(
        std::string_view(node.szName, strnlen(node.szName, sizeof node.szName)));
}

enum Picture { kFolder, kOpenFolder, kRoot, kSound, kFile };

QIcon NodeIcon(Picture picture) {
    // Each call paints a fresh 16×16 transparent pixmap, so icons are not cached.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 60));
    switch (picture) {
    case kFolder:
    case kOpenFolder:
        // A closed and an open folder share one shape and differ only in the fill shade.
        p.setBrush(picture == kFolder ? QColor(230, 200, 90) : QColor(250, 225, 130));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 2);
        break;
    case kRoot:
        p.setBrush(QColor(120, 150, 200));
        p.drawEllipse(2, 2, 12, 12);
        break;
    case kSound:
        p.setBrush(QColor(80, 80, 80));
        p.drawRect(3, 6, 4, 5);
        p.drawLine(7, 6, 12, 2);
        p.drawLine(7, 11, 12, 14);
        break;
    case kFile:
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 14);
        p.fillRect(5, 4, 6, 6, QColor(180, 90, 60));
        break;
    }
    return QIcon(pixmap);
}

bool IsSound(const RESOURCENODE& node) {
    const std::string_view name(node.szName, strnlen(node.szName, sizeof node.szName));
    // Only the last three characters are compared, ignoring case, so "A.WAV" and "b.wav" both
    // count as sounds, and a name shorter than three characters never does.
    return name.size() >= 3 && platform::equalIgnoringCase(name.substr(name.size() - 3), "wav");
}

QImage UpFolderImage() {
    // This is a QImage rather than an icon because the button bar is built from a list of images;
    // it is that bar's only picture.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(230, 200, 90));
    p.drawRect(1, 6, 14, 9);
    p.drawLine(8, 2, 8, 11);
    p.drawLine(8, 2, 5, 5);
    p.drawLine(8, 2, 11, 5);
    return image;
}

} // namespace

CRimBrowserDlg::CRimBrowserDlg(RESOURCENODE& root, QWidget* parent)
    : QDialog(parent), m_root(root), m_pFolder(&root) {
    setWindowTitle("Open RIM File");
    setObjectName("OpenRIMFile");
    setFixedSize(560, 330);
    auto* lookInLabel = new QLabel("Look &in:", this);
    lookInLabel->setGeometry(8, 10, 60, 20);
    m_lookIn = new QComboBox(this);
    m_lookIn->setObjectName("lookIn");
    m_lookIn->setGeometry(70, 8, 230, 24);
    lookInLabel->setBuddy(m_lookIn);
    auto* barItem = new QWidget(this);
    barItem->setGeometry(306, 8, 60, 24);
    m_bar = new CFlatButtonBarCtrl;
    m_bar->CreateFromItem(barItem, {UpFolderImage()}, 16);
    // The bar has one button, so its index is ignored and every release goes up one folder.
    m_bar->onButtonReleased = [this](int) { GoToParent(); };
    m_files = new QListWidget(this);
    m_files->setObjectName("files");
    m_files->setGeometry(8, 40, 358, 190);
    m_files->setMouseTracking(true);
    // The filter lets eventFilter see the list's key presses before the list handles them.
    m_files->installEventFilter(this);
    auto* nameLabel = new QLabel("File &name:", this);
    nameLabel->setGeometry(8, 240, 90, 20);
    m_name = new QLineEdit(this);
    m_name->setObjectName("name");
    m_name->setGeometry(100, 238, 266, 24);
    nameLabel->setBuddy(m_name);
    auto* typeLabel = new QLabel("Files of &type:", this);
    typeLabel->setGeometry(8, 270, 90, 20);
    m_types = new QComboBox(this);
    m_types->setGeometry(100, 268, 266, 24);
    typeLabel->setBuddy(m_types);
    auto* previewItem = new QWidget(this);
    previewItem->setGeometry(376, 8, 176, 150);
    m_preview = new CImagePreviewCtrl;
    m_preview->CreateFromItem(previewItem);
    m_preview->setObjectName("preview");
    m_info = new QLabel("Unavailable", this);
    m_info->setObjectName("info");
    m_info->setGeometry(376, 162, 176, 64);
    m_info->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_showPreview = new QCheckBox("&Show Preview", this);
    m_showPreview->setGeometry(376, 230, 176, 20);
    m_showPreview->setChecked(true);
    m_open = new QPushButton("&Open", this);
    m_open->setObjectName("open");
    m_open->setGeometry(376, 266, 84, 26);
    m_open->setEnabled(false);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(468, 266, 84, 26);
    auto* help = new QPushButton("&Help", this);
    help->setGeometry(468, 296, 84, 26);
    help->setEnabled(false);
    connect(m_lookIn, &QComboBox::activated, this, [this](int index) {
        // Each "Look in" entry stores its node, so choosing an ancestor jumps straight to it;
        // SetFolder ignores null and file nodes.
        SetFolder(static_cast<RESOURCENODE*>(m_lookIn->itemData(index).value<void*>()));
    });
    // Both signals route to OnSelect: a click on the row that is already current does not change
    // the row, so it would not otherwise reload the preview.
    connect(m_files, &QListWidget::currentRowChanged, this, [this](int row) { OnSelect(row); });
    connect(m_files, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OnSelect(m_files->row(item)); });
    connect(m_files, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnActivate(m_files->row(item)); });
    connect(m_open, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This fills the lists for the root before the dialog is shown.
    Refill();
}

bool CRimBrowserDlg::DoModal() {
    // The result is true only when the module dialog run returns IDOK, which happens after
    // accept().
    return modulekit::RunModuleDialog(*this) == IDOK;
}

RESOURCENODE* CRimBrowserDlg::NodeAt(int row) const {
    // A row of -1 (no current row) or past the end gives null instead of reading an item.
    QListWidgetItem* item = row >= 0 ? m_files->item(row) : nullptr;
    return item ? static_cast<RESOURCENODE*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void CRimBrowserDlg::Refill() {
    m_lookIn->clear();
    std::vector<RESOURCENODE*> chain;
    // Walking pParent and inserting each node at the front puts the root first; for the folder
    // root→A→B the chain is root, A, B.
    for (RESOURCENODE* node = m_pFolder; node; node = node->pParent)
        chain.insert(chain.begin(), node);
    for (RESOURCENODE* node : chain) {
        const Picture picture = node == &m_root ? kRoot : node == m_pFolder ? kOpenFolder : kFolder;
        // Indentation is two spaces per depth level, so a folder at dwDepth 2 is shown after four
        // spaces.
        m_lookIn->addItem(NodeIcon(picture), QString(int(node->dwDepth) * 2, ' ') + NodeName(*node),
                          QVariant::fromValue(static_cast<void*>(node)));
    }
    // The last entry is the current folder, because the chain ends with it.
    m_lookIn->setCurrentIndex(m_lookIn->count() - 1);
    // Signals stay blocked while the list is cleared and refilled, so currentRowChanged cannot
    // call OnSelect on rows that are being removed or added.
    const QSignalBlocker quiet(m_files);
    m_files->clear();
    for (RESOURCENODE* child = m_pFolder->pChild; child; child = child->pNext) {
        const Picture picture = !child->bFile ? kFolder : IsSound(*child) ? kSound : kFile;
        auto* item = new QListWidgetItem(NodeIcon(picture), NodeName(*child), m_files);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(child)));
    }
    // A new folder starts with no selection, so the preview, info text and Open button are reset
    // to match.
    m_preview->SetBitmap(nullptr, 0, 0);
    m_info->setText("Unavailable");
    m_open->setEnabled(false);
}

void CRimBrowserDlg::SetFolder(RESOURCENODE* folder) {
    if (!folder || folder->bFile)
        return;
    m_pFolder = folder;
    Refill();
}

void CRimBrowserDlg::GoToParent() {
    if (m_pFolder->pParent)
        SetFolder(m_pFolder->pParent);
}

bool CRimBrowserDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_files && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        GoToParent();
        // Returning true consumes Backspace so the list never handles it itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CRimBrowserDlg::OnSelect(int row) {
    RESOURCENODE* node = NodeAt(row);
    // Folders, sound files and an empty selection cannot be opened, so each of them clears the
    // preview and disables Open.
    if (!node || !node->bFile || IsSound(*node)) {
        m_preview->SetBitmap(nullptr, 0, 0);
        m_info->setText("Unavailable");
        m_open->setEnabled(false);
        return;
    }
    const CTextureStudioApp& app = CTextureStudioApp::Instance();
    ArchiveTextureInfo info;
    // The texture is decoded again from the archive on every selection; info is filled even when
    // decoding fails, which lets its problem text be shown.
    CDibBitmap* bitmap = LoadArchiveTexture(node, app.GameFolder(), app.Packwell(), &info);
    // A damaged texture says what is wrong with it under what could be shown of it.
    const QString problem = info.problem.empty() ? QString() : QString::fromStdString(info.problem);
    if (!bitmap) {
        m_preview->SetBitmap(nullptr, 0, 0);
        m_info->setText(problem.isEmpty() ? QString("Unavailable") : "Unavailable\r\n" + problem);
        m_open->setEnabled(false);
        return;
    }
    m_preview->SetBitmap(bitmap, bitmap->Width(), bitmap->Height());
    // The file name field changes only when a preview succeeds.
    m_name->setText(NodeName(*node));
    // For example, a 64×32 picture with planes 8 and 256 colours shows "Width=64, Height=32",
    // "Depth=8" and "Colors=256" on three lines.
    m_info->setText(QString::asprintf("Width=%u, Height=%u\r\nDepth=%u\r\nColors=%u\r\n", info.width,
                                      info.height, info.planes, info.colours) +
                    (problem.isEmpty() ? QString() : "Damaged: " + problem));
    m_open->setEnabled(true);
}

void CRimBrowserDlg::OnActivate(int row) {
    RESOURCENODE* node = NodeAt(row);
    if (!node)
        return;
    // A double-clicked folder is entered instead of being returned.
    if (!node->bFile) {
        SetFolder(node);
        return;
    }
    m_name->setText(NodeName(*node));
    // m_pCurrent is set before accept() so that GetCurrentNode has the node once the modal run
    // returns.
    m_pCurrent = node;
    accept();
}

void CRimBrowserDlg::OnOpen() {
    // The current row is read again at click time; Open is enabled only after OnSelect has decoded
    // a file.
    RESOURCENODE* node = NodeAt(m_files->currentRow());
    if (!node || !node->bFile)
        return;
    m_pCurrent = node;
    accept();
}
