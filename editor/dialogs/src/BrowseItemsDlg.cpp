/*
 * Provides the shared browse dialog: a tree of items inside a titled group, with Select,
 * Properties and Goto buttons beside it. A tree row may carry an opaque pointer, stored as an
 * integer in its user-data role. AddItem and AddRoot build the rows, and DataOf reads the pointer
 * back. Making a row with a pointer current enables the buttons, but only if m_bActionsOffered
 * allows it. A button closes the dialog and records the requested action in m_nAction.
 */
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <dialogs/BrowseItemsDlg.h>
#include <uikit/IconLibrary.h>

namespace dialogs {

namespace {
// Every row keeps its pointer in column 0 under this role. AddItem writes it and DataOf reads it,
// so both must use the same role.
constexpr int kDataRole = Qt::UserRole;
}

CBrowseItemsDlg::CBrowseItemsDlg(QWidget* parent, const QString& title, const QString& group)
    : CItemDialog(parent, title) {
    auto* row = new QHBoxLayout;
    m_group = new QGroupBox(group, this);
    auto* groupLayout = new QVBoxLayout(m_group);
    m_tree = new QTreeWidget(m_group);
    m_tree->setObjectName("tree");
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setMinimumSize(360, 320);
    groupLayout->addWidget(m_tree);
    row->addWidget(m_group, 1);
    auto* actions = new QVBoxLayout;
    m_select = new QPushButton("&Select", this);
    m_properties = new QPushButton("&Properties...", this);
    m_goto = new QPushButton("Goto", this);
    m_select->setObjectName("select");
    m_properties->setObjectName("properties");
    m_goto->setObjectName("goto");
    // All three buttons start disabled and stay so until a row with data becomes current.
    for (QPushButton* b : {m_select, m_properties, m_goto}) {
        b->setEnabled(false);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    row->addLayout(actions);
    Body()->addLayout(row);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { OnItemChosen(item); });
    connect(m_select, &QPushButton::clicked, this, [this] { OnAction(ActionSelect); });
    connect(m_properties, &QPushButton::clicked, this, [this] { OnAction(ActionProperties); });
    connect(m_goto, &QPushButton::clicked, this, [this] { OnAction(ActionGoto); });
}

void CBrowseItemsDlg::OnInitDialog() {
    // Reset on each showing, so a dialog closed without a button reports no action.
    m_nAction = ActionNone;
}

QTreeWidgetItem* CBrowseItemsDlg::AddItem(QTreeWidgetItem* parent, const QString& text, void* data,
                                          const char* icon) {
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    // A null data pointer is stored as 0, and DataOf turns it back into nullptr. Headings and
    // detail rows therefore count as nothing chosen.
    item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    if (icon)
        item->setIcon(0, uikit::IconLibrary::Icon(icon));
    return item;
}

QTreeWidgetItem* CBrowseItemsDlg::AddRoot(QTreeWidget* tree, const QString& text, const char* icon) {
    auto* item = new QTreeWidgetItem(tree, QStringList{text});
    // A root gets an icon but no data, so selecting it never enables the actions.
    item->setIcon(0, uikit::IconLibrary::Icon(icon));
    return item;
}

void* CBrowseItemsDlg::DataOf(const QTreeWidgetItem* item) {
    // A null item, meaning no current row, yields nullptr.
    return item ? reinterpret_cast<void*>(item->data(0, kDataRole).value<quintptr>()) : nullptr;
}

void CBrowseItemsDlg::OnItemChosen(QTreeWidgetItem* item) {
    m_pChosen = DataOf(item);
    // Both conditions must hold: actions must be offered and the row must carry a pointer.
    // Otherwise all three buttons are disabled.
    const bool on = m_bActionsOffered && m_pChosen != nullptr;
    for (QPushButton* b : {m_select, m_properties, m_goto})
        b->setEnabled(on);
}

void CBrowseItemsDlg::OnAction(int action) {
    // With no chosen item the click does nothing and the dialog stays open.
    if (!m_pChosen)
        return;
    accept();
    // The action is recorded after accept(). It is read by the caller once the dialog has closed.
    m_nAction = action;
}

} // namespace dialogs
