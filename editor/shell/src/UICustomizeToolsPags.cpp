#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <platform/DialogTemplate.h>
#include <platform/FileDialog.h>
#include <platform/Prompts.h>
#include <shell/UICustomizeToolsPags.h>

namespace {

using platform::ui::ControlKind;
using Page = CUICustomizeToolsPags;
constexpr int kKeyRole = Qt::UserRole;

platform::ui::DialogTemplate toolsTemplate() {
    platform::ui::DialogTemplate t;
    t.caption = "Tools";
    t.cx = 252;
    t.cy = 186;
    t.items = {
        {ControlKind::LeftText, -1, "Tools Names :", 7, 7, 80, 8},
        {ControlKind::Frame, Page::IDC_BUTTONBAR, "", 150, 4, 95, 13},
        {ControlKind::ListBox, Page::IDC_TOOLLIST, "", 7, 18, 238, 62},
        {ControlKind::LeftText, Page::IDC_REACH, "", 7, 82, 238, 8},
        {ControlKind::Frame, Page::IDC_PROPERTIES, "", 7, 94, 238, 86},
    };
    return t;
}

const char* kRowNames[] = {"Command",          "Arguments",       "Initial Directory", "Prompt for arguments",
                           "Minimize Halvorn", "Tool Description"};

} // namespace

CUICustomizeToolsPags::CUICustomizeToolsPags(const platform::Profile& profile, QWidget* parent)
    : QWidget(parent), m_profile(profile) {
    platform::ui::buildDialog(this, toolsTemplate());
    m_list = qobject_cast<QListWidget*>(platform::ui::controlById(this, IDC_TOOLLIST));
    m_reach = qobject_cast<QLabel*>(platform::ui::controlById(this, IDC_REACH));
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // An edited entry's text becomes its tool's name.
        if (auto it = m_records.find(KeyOf(item)); it != m_records.end())
            it->second.name = item->text().toStdString();
        UpdateReachability();
    });

    // The list's button bar: new, delete, move up, move down.
    QWidget* barPlace = platform::ui::controlById(this, IDC_BUTTONBAR);
    auto* bar = new QWidget(this);
    bar->setGeometry(barPlace->geometry());
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(2);
    barLayout->addStretch();
    const struct {
        const char* glyph;
        const char* tip;
        std::function<void()> run;
    } buttons[] = {{"+", "New", [this] { m_list->editItem(AppendTool("New Tool")); }},
                   {"\u2715", "Delete", [this] { RemoveCurrentTool(); }},
                   {"\u2191", "Move Up", [this] { MoveCurrentTool(-1); }},
                   {"\u2193", "Move Down", [this] { MoveCurrentTool(1); }}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(bar);
        button->setText(QString::fromUtf8(b.glyph));
        button->setToolTip(b.tip);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, b.run);
        barLayout->addWidget(button);
    }

    // The property rows: a name, then the value with its browse button where it has one.
    QWidget* place = platform::ui::controlById(this, IDC_PROPERTIES);
    auto* rows = new QWidget(this);
    rows->setGeometry(place->geometry());
    rows->setAutoFillBackground(true);
    rows->setBackgroundRole(QPalette::Button);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    for (int r = ROW_COMMAND; r <= ROW_DESCRIPTION; ++r) {
        grid->addWidget(new QLabel(kRowNames[r], rows), r, 0);
        if (r == ROW_PROMPT || r == ROW_MINIMIZE) {
            m_checks[r] = new QCheckBox(rows);
            grid->addWidget(m_checks[r], r, 1, 1, 2);
            continue;
        }
        m_texts[r] = new QLineEdit(rows);
        grid->addWidget(m_texts[r], r, 1, 1, (r == ROW_COMMAND || r == ROW_FOLDER) ? 1 : 2);
        if (r == ROW_COMMAND || r == ROW_FOLDER) {
            auto* browse = new QToolButton(rows);
            browse->setText("...");
            connect(browse, &QToolButton::clicked, this,
                    [this, r] { r == ROW_COMMAND ? BrowseCommand() : BrowseFolder(); });
            grid->addWidget(browse, r, 2);
        }
    }
    grid->setColumnStretch(1, 1);
    // Changing the command decides whether the tool has a menu item.
    connect(m_texts[ROW_COMMAND], &QLineEdit::textEdited, this, [this] {
        SaveRows();
        UpdateReachability();
    });
}

CUICustomizeToolsPags::~CUICustomizeToolsPags() = default;

QLineEdit* CUICustomizeToolsPags::TextRow(Row row) const {
    return m_texts[row];
}

QCheckBox* CUICustomizeToolsPags::CheckRow(Row row) const {
    return m_checks[row];
}

std::string CUICustomizeToolsPags::ReachText() const {
    return m_reach->text().toStdString();
}

int CUICustomizeToolsPags::KeyOf(const QListWidgetItem* item) const {
    return item ? item->data(kKeyRole).toInt() : 0;
}

int CUICustomizeToolsPags::CurrentRow() const {
    return m_list->currentRow();
}

void CUICustomizeToolsPags::showEvent(QShowEvent* event) {
    if (!m_bInitialised)
        OnInitDialog();
    QWidget::showEvent(event);
}

void CUICustomizeToolsPags::OnInitDialog() {
    m_bInitialised = true;
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_records.clear();
    for (shell::ToolRecord& tool : shell::LoadTools(m_profile)) {
        auto* item = new QListWidgetItem(QString::fromStdString(tool.name), m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(kKeyRole, m_nextKey);
        m_records[m_nextKey++] = std::move(tool);
    }
    // No entry is chosen and the rows stay empty until a tool is.
    m_list->setCurrentRow(-1);
    m_currentKey = 0;
    ShowRows();
    UpdateReachability();
}

void CUICustomizeToolsPags::SaveRows() {
    auto it = m_records.find(m_currentKey);
    if (it == m_records.end() || m_bShowing)
        return;
    shell::ToolRecord& tool = it->second;
    for (int r = 0; r < m_list->count(); ++r)
        if (KeyOf(m_list->item(r)) == m_currentKey)
            tool.name = m_list->item(r)->text().toStdString();
    tool.command = m_texts[ROW_COMMAND]->text().toStdString();
    tool.arguments = m_texts[ROW_ARGUMENTS]->text().toStdString();
    tool.folder = m_texts[ROW_FOLDER]->text().toStdString();
    tool.prompt = m_checks[ROW_PROMPT]->isChecked();
    tool.minimize = m_checks[ROW_MINIMIZE]->isChecked();
    tool.description = m_texts[ROW_DESCRIPTION]->text().toStdString();
}

void CUICustomizeToolsPags::ShowRows() {
    m_bShowing = true;
    const auto it = m_records.find(m_currentKey);
    const shell::ToolRecord empty;
    const shell::ToolRecord& tool = it != m_records.end() ? it->second : empty;
    m_texts[ROW_COMMAND]->setText(QString::fromStdString(tool.command));
    m_texts[ROW_ARGUMENTS]->setText(QString::fromStdString(tool.arguments));
    m_texts[ROW_FOLDER]->setText(QString::fromStdString(tool.folder));
    m_texts[ROW_DESCRIPTION]->setText(QString::fromStdString(tool.description));
    m_checks[ROW_PROMPT]->setChecked(tool.prompt);
    m_checks[ROW_MINIMIZE]->setChecked(tool.minimize);
    for (QLineEdit* e : m_texts)
        if (e)
            e->setEnabled(it != m_records.end());
    for (QCheckBox* c : m_checks)
        if (c)
            c->setEnabled(it != m_records.end());
    m_bShowing = false;
}

void CUICustomizeToolsPags::OnSelectionChanged() {
    SaveRows();
    m_currentKey = KeyOf(m_list->currentItem());
    ShowRows();
    UpdateReachability();
}

QListWidgetItem* CUICustomizeToolsPags::AppendTool(const std::string& name) {
    SaveRows();
    auto* item = new QListWidgetItem(QString::fromStdString(name));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(kKeyRole, m_nextKey);
    shell::ToolRecord tool;
    tool.name = name;
    m_records[m_nextKey++] = tool;
    {
        const QSignalBlocker block(m_list);
        m_list->addItem(item);
        m_list->setCurrentItem(item);
    }
    m_currentKey = KeyOf(item);
    ShowRows();
    UpdateReachability();
    return item;
}

void CUICustomizeToolsPags::RemoveCurrentTool() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_records.erase(KeyOf(item));
    m_currentKey = 0;
    {
        const QSignalBlocker block(m_list);
        delete item;
        m_list->setCurrentRow(-1);
    }
    ShowRows();
    UpdateReachability();
}

void CUICustomizeToolsPags::MoveCurrentTool(int delta) {
    const int row = m_list->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    SaveRows();
    // The row takes its tool along: the current tool stays the one being moved.
    const QSignalBlocker block(m_list);
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(target, item);
    m_list->setCurrentItem(item);
    UpdateReachability();
}

std::vector<shell::ToolRecord> CUICustomizeToolsPags::Tools() {
    SaveRows();
    std::vector<shell::ToolRecord> tools;
    for (int r = 0; r < m_list->count(); ++r) {
        auto it = m_records.find(KeyOf(m_list->item(r)));
        if (it == m_records.end())
            continue;
        it->second.name = m_list->item(r)->text().toStdString();
        tools.push_back(it->second);
    }
    return tools;
}

void CUICustomizeToolsPags::UpdateReachability() {
    const std::vector<shell::ToolRecord> tools = [this] {
        std::vector<shell::ToolRecord> list;
        for (int r = 0; r < m_list->count(); ++r) {
            auto it = m_records.find(KeyOf(m_list->item(r)));
            list.push_back(it != m_records.end() ? it->second : shell::ToolRecord{});
        }
        return list;
    }();
    const QSignalBlocker block(m_list);
    for (int r = 0; r < m_list->count(); ++r) {
        const bool reachable = shell::ToolReachableFromMenu(tools, r);
        m_list->item(r)->setForeground(reachable ? palette().text() : palette().placeholderText());
    }
    const int row = m_list->currentRow();
    std::string text;
    if (row >= 0 && !shell::ToolReachableFromMenu(tools, row))
        text = tools[static_cast<std::size_t>(row)].command.empty()
                   ? "This tool has no command: the Tools menu does not show it."
                   : "The Tools menu shows the first " + std::to_string(shell::kToolCommandCount) +
                         " tools with a command: this one is not among them.";
    m_reach->setText(QString::fromStdString(text));
}

void CUICustomizeToolsPags::BrowseCommand() {
    platform::ui::CFileDialog dialog(
        TRUE, nullptr, m_texts[ROW_COMMAND]->text().toStdString().c_str(), 0,
        "Executable Files (*.exe)|*.exe|Batch Files (*.bat)|*.bat|All Files (*.*)|*|", this);
    if (dialog.DoModal() == IDOK) {
        m_texts[ROW_COMMAND]->setText(QString::fromStdString(dialog.GetPathName()));
        SaveRows();
        UpdateReachability();
    }
}

void CUICustomizeToolsPags::BrowseFolder() {
    platform::ui::FolderRequest request;
    request.title = "Initial Directory";
    request.initialFolder = m_texts[ROW_FOLDER]->text().toStdString();
    std::string folder;
    if (platform::ui::promptBackend().browseFolder(this, request, folder)) {
        m_texts[ROW_FOLDER]->setText(QString::fromStdString(folder));
        SaveRows();
    }
}

void CUICustomizeToolsPags::OnOK() {
    if (!m_bInitialised)
        return; // a page never shown stores nothing
    shell::StoreTools(m_profile, Tools());
}
