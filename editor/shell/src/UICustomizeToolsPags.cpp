/*
 * A tab page that edits the external tools: a name list with a button bar above it, a six-row
 * property grid for the selected tool, and a label explaining why that tool is missing from the
 * Tools menu. Each list entry carries an integer key as item data, and m_records maps keys to tool
 * records, so entries can move or go without losing their record. m_currentKey names the tool
 * shown in the grid. Before the selection changes, SaveRows writes the grid into that record, then
 * ShowRows loads the next one. Notices from the list and the grid arrive through OnMessage. Tools
 * are loaded from the profile on first show and stored on OnOK.
 */
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <platform/DialogTemplate.h>
#include <platform/WindowMessages.h>
#include <shell/UICustomizeToolsPags.h>
#include <uikit/InPlaceEdit.h>
#include <uikit/ListBoxButtonBar.h>
#include <uikit/PropertyListCtrl.h>
#include <uikit/ToolListBox.h>

namespace {

using platform::ui::ControlKind;
using Page = CUICustomizeToolsPags;

// Sizes are in dialog units. The IDC_PROPERTIES frame only marks the place where the constructor
// creates the property grid.
platform::ui::DialogTemplate toolsTemplate() {
    platform::ui::DialogTemplate t;
    t.caption = "Tools";
    t.cx = 252;
    t.cy = 186;
    t.items = {
        {ControlKind::Frame, Page::IDC_BUTTONBAR, "Tools Names :", 7, 4, 238, 13},
        {ControlKind::ListBox, Page::IDC_TOOLLIST, "", 7, 18, 238, 62},
        {ControlKind::LeftText, Page::IDC_REACH, "", 7, 82, 238, 8},
        {ControlKind::Frame, Page::IDC_PROPERTIES, "", 7, 93, 238, 86},
    };
    return t;
}

// Both tables are indexed by the Row value in the constructor's loop, so their entries must follow
// the Row order.
const char* kRowNames[] = {"Command",          "Arguments",       "Initial Directory", "Prompt for arguments",
                           "Minimize Halvorn", "Tool Description"};
const UINT kRowKinds[] = {uikit::PROPKIND_FILE,  uikit::PROPKIND_TEXT,  uikit::PROPKIND_FOLDER,
                          uikit::PROPKIND_CHECK, uikit::PROPKIND_CHECK, uikit::PROPKIND_TEXT};
// The list's own drawing, with the tools the Tools menu cannot reach washed out.
constexpr int kUnreachableRole = Qt::UserRole + 7;
// Wraps the list's existing delegate instead of replacing it, so normal drawing is kept.
class ReachDelegate : public QStyledItemDelegate {
public:
    ReachDelegate(QAbstractItemDelegate* base, QObject* parent) : QStyledItemDelegate(parent), m_base(base) {}
    // Draws through the base delegate, then covers unreachable items with white at alpha 150 of
    // 255. Selected items are left alone so the highlight stays readable.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_base->paint(p, option, index);
        if (index.data(kUnreachableRole).toBool() && !(option.state & QStyle::State_Selected))
            p->fillRect(option.rect, QColor(255, 255, 255, 150));
    }
    // Sizes come from the base unchanged, so the wash never alters row heights.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return m_base->sizeHint(option, index);
    }

private:
    // The wrapped delegate is not deleted here.
    QAbstractItemDelegate* m_base;
};

// Pairs of a description and a pattern, separated by '|' and ending with '|'.
constexpr const char* kCommandFilter =
    "Executable Files (*.exe)|*.exe|Batch Files (*.bat)|*.bat|All Files (*.*)|*|";

} // namespace

CUICustomizeToolsPags::CUICustomizeToolsPags(const platform::Profile& profile, QWidget* parent)
    : QWidget(parent), m_profile(profile) {
    platform::ui::buildDialog(this, toolsTemplate());
    setMinimumSize(size()); // the template's size, inside the sheet's tabs too
    m_reach = qobject_cast<QLabel*>(platform::ui::controlById(this, IDC_REACH));

    m_list = new uikit::CToolListBox();
    m_list->m_dwEditStyle = 0; // a name has no "..." button
    m_list->SubclassDlgItem(IDC_TOOLLIST, this);
    // Parented to m_list, so the wrapper is deleted with the list.
    m_list->setItemDelegate(new ReachDelegate(m_list->itemDelegate(), m_list));
    m_buttons = new uikit::CListBoxButtonBar();
    m_buttons->SubclassDlgItem(IDC_BUTTONBAR, this);
    m_buttons->SetWindowText("Tools Names :");
    m_buttons->SetListBox(m_list);
    // Every change of current row saves the previous tool and shows the new one.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });

    QWidget* place = platform::ui::controlById(this, IDC_PROPERTIES);
    m_properties = new uikit::CPropertyListCtrl();
    // The grid takes the placeholder's geometry, and the placeholder is hidden. Its background
    // uses the button face colour so it matches the page.
    m_properties->Create(0, place->geometry(), this, IDC_PROPERTIES);
    place->hide();
    const QColor face = palette().color(QPalette::Button);
    m_properties->SetBkColor(makeColorRef(static_cast<BYTE>(face.red()), static_cast<BYTE>(face.green()),
                                          static_cast<BYTE>(face.blue())));
    // Rows are added in Row order. The ids returned by AddItem are kept in m_rowIds, which every
    // row accessor reads. Only the Command row gets the file filter.
    for (int r = ROW_COMMAND; r <= ROW_DESCRIPTION; ++r) {
        uikit::PROPERTYITEMINFO info;
        info.label = kRowNames[r];
        info.kind = kRowKinds[r];
        if (r == ROW_COMMAND)
            info.filter = kCommandFilter;
        m_rowIds[r] = m_properties->AddItem(info);
    }
    // The list's notices and the property list's change notices come here.
    platform::ui::setMessageHandler(this, [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return OnMessage(message, wParam, lParam);
    });
}

CUICustomizeToolsPags::~CUICustomizeToolsPags() = default;

// wParam is ignored and lParam is read as a list index. ITEMEDITBEGIN and unknown messages do
// nothing and return 0.
LRESULT CUICustomizeToolsPags::OnMessage(UINT message, WPARAM, LPARAM lParam) {
    const int index = static_cast<int>(lParam);
    switch (message) {
    case uikit::WM_USER_ITEMAPPENDED:
        OnItemAppended(index);
        return 0;
    case uikit::WM_USER_ITEMREMOVED:
        OnItemRemoved(index);
        return 0;
    case uikit::WM_USER_ITEMEDITBEGIN:
        return 0;
    case uikit::WM_USER_ITEMEDITED:
        OnItemEdited(index);
        return 0;
    case uikit::WM_USER_PROPERTYCHANGED:
        OnPropertyChanged();
        return 0;
    default:
        return 0;
    }
}

std::string CUICustomizeToolsPags::RowText(Row row) const {
    std::string text;
    m_properties->GetItemText(m_rowIds[row], text);
    return text;
}

// Any non-zero check byte counts as checked.
bool CUICustomizeToolsPags::RowCheck(Row row) const {
    BYTE check = 0;
    m_properties->GetItemCheck(m_rowIds[row], &check);
    return check != 0;
}

// Both setters end in OnPropertyChanged, so the current record and the reach label follow the
// change just as they would after a user edit.
void CUICustomizeToolsPags::SetRowText(Row row, const std::string& text) {
    m_properties->SetItemText(m_rowIds[row], text.c_str());
    OnPropertyChanged();
}

void CUICustomizeToolsPags::SetRowCheck(Row row, bool check) {
    m_properties->SetItemCheck(m_rowIds[row], check ? TRUE : FALSE);
    OnPropertyChanged();
}

std::string CUICustomizeToolsPags::ReachText() const {
    return m_reach->text().toStdString();
}

// An index out of range, such as -1 when nothing is selected, gives 0, the key the page uses for
// no tool.
int CUICustomizeToolsPags::KeyAt(int index) const {
    return index >= 0 && index < m_list->GetCount() ? static_cast<int>(m_list->GetItemData(index)) : 0;
}

// A linear scan of the list. Key 0 returns -1 at once without scanning.
int CUICustomizeToolsPags::IndexOfKey(int key) const {
    for (int i = 0; key && i < m_list->GetCount(); ++i)
        if (KeyAt(i) == key)
            return i;
    return -1;
}

int CUICustomizeToolsPags::CurrentRow() const {
    return m_list->GetCurSel();
}

void CUICustomizeToolsPags::showEvent(QShowEvent* event) {
    if (!m_bInitialised)
        OnInitDialog();
    QWidget::showEvent(event);
}

// Signals are blocked while the list is cleared and refilled, so OnSelectionChanged cannot save
// grid rows into the records being replaced.
void CUICustomizeToolsPags::OnInitDialog() {
    m_bInitialised = true;
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_records.clear();
    // Each loaded tool gets a fresh key, used both as the entry's item data and as its key in
    // m_records. Keys keep rising and are not reused.
    for (shell::ToolRecord& tool : shell::LoadTools(m_profile)) {
        m_list->AddString(tool.name, static_cast<DWORD>(m_nextKey));
        m_records[m_nextKey++] = std::move(tool);
    }
    // No entry is chosen and the rows stay empty until a tool is.
    m_list->setCurrentRow(-1);
    m_currentKey = 0;
    ShowRows();
    UpdateReachability();
}

// With no current record this does nothing. The name comes from the list's text, because names are
// edited in the list rather than in the grid.
void CUICustomizeToolsPags::SaveRows() {
    auto it = m_records.find(m_currentKey);
    if (it == m_records.end())
        return;
    shell::ToolRecord& tool = it->second;
    if (const int index = IndexOfKey(m_currentKey); index >= 0)
        tool.name = m_list->GetText(index);
    tool.command = RowText(ROW_COMMAND);
    tool.arguments = RowText(ROW_ARGUMENTS);
    tool.folder = RowText(ROW_FOLDER);
    tool.prompt = RowCheck(ROW_PROMPT);
    tool.minimize = RowCheck(ROW_MINIMIZE);
    tool.description = RowText(ROW_DESCRIPTION);
}

// With no current record the grid shows an empty ToolRecord's values and is disabled.
void CUICustomizeToolsPags::ShowRows() {
    const auto it = m_records.find(m_currentKey);
    const shell::ToolRecord empty;
    const shell::ToolRecord& tool = it != m_records.end() ? it->second : empty;
    m_properties->SetItemText(m_rowIds[ROW_COMMAND], tool.command.c_str());
    m_properties->SetItemText(m_rowIds[ROW_ARGUMENTS], tool.arguments.c_str());
    m_properties->SetItemText(m_rowIds[ROW_FOLDER], tool.folder.c_str());
    m_properties->SetItemText(m_rowIds[ROW_DESCRIPTION], tool.description.c_str());
    m_properties->SetItemCheck(m_rowIds[ROW_PROMPT], tool.prompt ? TRUE : FALSE);
    m_properties->SetItemCheck(m_rowIds[ROW_MINIMIZE], tool.minimize ? TRUE : FALSE);
    m_properties->setEnabled(it != m_records.end());
    m_properties->update();
}

// EndEdit comes first so a cell edit still open lands in the grid before SaveRows reads it. Then
// the old tool is saved, the key switches, and the new tool is shown.
void CUICustomizeToolsPags::OnSelectionChanged() {
    m_properties->EndEdit();
    SaveRows();
    m_currentKey = KeyAt(m_list->GetCurSel());
    ShowRows();
    UpdateReachability();
}

// Saves the tool being left before the new entry, at list row index, takes over as current.
void CUICustomizeToolsPags::OnItemAppended(int index) {
    m_properties->EndEdit();
    SaveRows();
    // A new entry gets a new empty tool and becomes the current one at once.
    const int key = m_nextKey++;
    m_records[key] = shell::ToolRecord{};
    if (QListWidgetItem* item = m_list->item(index))
        item->setData(Qt::UserRole, static_cast<uint>(key));
    m_currentKey = key;
    ShowRows();
    UpdateReachability();
}

void CUICustomizeToolsPags::OnItemRemoved(int index) {
    // The entry is still there: its tool goes, and there is no current tool any more.
    m_records.erase(KeyAt(index));
    m_currentKey = 0;
    ShowRows();
    // Deferred to the event loop so it runs after the list has actually dropped the entry. Run
    // now, it would still count that entry.
    QMetaObject::invokeMethod(
        this, [this] { UpdateReachability(); }, Qt::QueuedConnection);
}

// A rename changes only the record's name, then reachability is computed again.
void CUICustomizeToolsPags::OnItemEdited(int index) {
    if (auto it = m_records.find(KeyAt(index)); it != m_records.end())
        it->second.name = m_list->GetText(index);
    UpdateReachability();
}

void CUICustomizeToolsPags::OnPropertyChanged() {
    SaveRows();
    UpdateReachability();
}

// Adds an entry the way the list's editing does: an edit started one past the last row, filled
// with name, then ended.
void CUICustomizeToolsPags::AppendTool(const std::string& name) {
    m_list->BeginEdit(m_list->GetCount());
    if (uikit::CInPlaceEdit* edit = m_list->GetEdit())
        edit->setText(QString::fromStdString(name));
    m_list->EndEdit(FALSE);
}

// Flushes any open cell edit and the grid first. Records come back in list order with names taken
// from the list text. Entries without a record are skipped.
std::vector<shell::ToolRecord> CUICustomizeToolsPags::Tools() {
    m_properties->EndEdit();
    SaveRows();
    std::vector<shell::ToolRecord> tools;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        auto it = m_records.find(KeyAt(i));
        if (it == m_records.end())
            continue;
        it->second.name = m_list->GetText(i);
        tools.push_back(it->second);
    }
    return tools;
}

// Missing keys become empty records, so tools[i] lines up with list row i for
// ToolReachableFromMenu. Each row is marked for ReachDelegate. The label gets text only when the
// current tool is unreachable, and it says why: either the tool has no command, or it falls beyond
// the first kToolCommandCount tools that have one.
void CUICustomizeToolsPags::UpdateReachability() {
    std::vector<shell::ToolRecord> tools;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        auto it = m_records.find(KeyAt(i));
        tools.push_back(it != m_records.end() ? it->second : shell::ToolRecord{});
    }
    for (int i = 0; i < m_list->GetCount(); ++i)
        m_list->item(i)->setData(kUnreachableRole, !shell::ToolReachableFromMenu(tools, i));
    const int row = IndexOfKey(m_currentKey);
    std::string text;
    if (row >= 0 && !shell::ToolReachableFromMenu(tools, row))
        text = tools[static_cast<std::size_t>(row)].command.empty()
                   ? "This tool has no command: the Tools menu does not show it."
                   : "The Tools menu shows the first " + std::to_string(shell::kToolCommandCount) +
                         " tools with a command: this one is not among them.";
    m_reach->setText(QString::fromStdString(text));
}

// Stores the list in its current order, with grid edits flushed through Tools.
void CUICustomizeToolsPags::OnOK() {
    if (!m_bInitialised)
        return; // a page never shown stores nothing
    shell::StoreTools(m_profile, Tools());
}
