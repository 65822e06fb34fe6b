#include <QHeaderView>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <modulekit/ModuleProfile.h>
#include <modulekit/SceneViewCtrl.h>
#include <platform/GameTextQt.h>
#include <platform/WinUser.h>
#include <vitrine/ObjectGalleryDlg.h>

namespace {

// The list's label edit: an edit box over the name (the polygon count is no label), whose text
// nobody takes when it closes, so the label stays the object's name.
class LabelEditNotKept : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        return index.column() == 0 ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

} // namespace

CObjectGalleryDlg::CObjectGalleryDlg(POLYSET* set, QWidget* parent) : QDialog(parent), m_pSet(set) {
    setWindowTitle("Halvorn Object Gallery");
    setObjectName("ObjectGallery");
    setFixedSize(600, 360);
    auto* menus = new QMenuBar(this);
    menus->setGeometry(0, 0, 600, 24);
    QMenu* file = menus->addMenu("&File");
    file->addAction("&Import...");
    file->addAction("&Export...");
    QMenu* edit = menus->addMenu("&Edit");
    edit->addAction("&Object...");
    edit->addAction("&Texture...");
    QMenu* view = menus->addMenu("&View");
    view->addAction("&Background Color...", this, [this] { m_preview->ChooseBackColor(); });
    view->addAction("&Light Color...", this, [this] { m_preview->ChooseLightColor(); });
    view->addSeparator();
    m_zsort = view->addAction("&Z-Sort");
    m_zsort->setCheckable(true);
    connect(m_zsort, &QAction::triggered, this, [this] {
        m_preview->m_bZSort = !m_preview->m_bZSort;
        m_zsort->setChecked(m_preview->m_bZSort);
        m_preview->Render();
    });
    QMenu* help = menus->addMenu("&Help");
    help->addAction("&About...");
    m_list = new QTreeWidget(this);
    m_list->setObjectName("objects");
    m_list->setGeometry(8, 32, 240, 320);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names are edited in place as a list view's labels are: F2, or a click on the chosen name.
    // Nothing takes the edited text, so the name shown is the object's again when the edit ends.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_list->setItemDelegate(new LabelEditNotKept(m_list));
    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName("preview");
    m_placeholder->setGeometry(256, 32, 336, 320);
    connect(
        m_list, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { OnItemChanged(current, previous); });
}

void CObjectGalleryDlg::OnInitDialog() {
    // The client width from the list's own size: its viewport is laid out only once it shows.
    const int client = m_list->width() - 2 * m_list->frameWidth();
    const int w = (client - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / 4;
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"Name", "Polygons"});
    m_list->setColumnWidth(0, 3 * w);
    m_list->setColumnWidth(1, w);
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight);
    m_preview = new C3DSceneViewCtrl(C3DSceneViewCtrl::Variant::ObjectGallery);
    m_preview->CreateFromItem(m_placeholder);
    m_preview->m_bZSort = true;
    for (std::uint32_t g = 0; m_pSet && g < m_pSet->dwGroupCount; ++g) {
        const POLYGROUP& group = m_pSet->pGroups[g];
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, platform::gameTextToQString(group.pszObjectName ? group.pszObjectName : ""));
        item->setText(1, QString::number(group.dwPolygonCount));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, Qt::UserRole, int(g));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_list->sortItems(0, Qt::AscendingOrder);
    if (m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_zsort->setChecked(true);
}

void CObjectGalleryDlg::OnItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (!m_preview)
        return;
    // The old item's change comes first: the preview is cleared before it shows the new one.
    if (previous)
        m_preview->SetPolyGroup(nullptr);
    if (!current)
        return;
    const int index = current->data(0, Qt::UserRole).toInt();
    m_preview->SetPolyGroup(m_pSet && index >= 0 && std::uint32_t(index) < m_pSet->dwGroupCount
                                ? &m_pSet->pGroups[index]
                                : nullptr);
}

bool CObjectGalleryDlg::DoModal() {
    OnInitDialog();
    return modulekit::RunModuleDialog(*this) == IDOK;
}
