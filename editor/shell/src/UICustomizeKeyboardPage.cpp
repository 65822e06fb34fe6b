/*
 * A Qt page for viewing and editing the keyboard shortcuts bound to menu commands. The first show
 * fills the categories from m_menu's popups and copies m_frameTable into m_working. From then on
 * each selection refills the next list: a category fills the commands, and a command fills its
 * shortcuts. Add, Remove and Reset change only m_working. OnOK copies it into m_newTable, and only
 * once the page has been shown and changed.
 */
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <platform/CommandRouter.h>
#include <platform/DialogTemplate.h>
#include <platform/Prompts.h>
#include <shell/MenuLayout.h>
#include <shell/UICustomizeKeyboardPage.h>

namespace {

using platform::ui::ControlKind;
using Page = CUICustomizeKeyboardPage;

// The IDC_HOTKEY frame is only a placeholder; the constructor covers it with a key-sequence
// editor.
platform::ui::DialogTemplate keyboardTemplate() {
    platform::ui::DialogTemplate t;
    t.caption = "Keyboard";
    t.cx = 252;
    t.cy = 186;
    t.items = {
        {ControlKind::LeftText, -1, "Category:", 7, 7, 110, 8},
        {ControlKind::DropDownList, Page::IDC_CATEGORY, "", 7, 17, 110, 80},
        {ControlKind::LeftText, -1, "Commands:", 7, 35, 110, 8},
        {ControlKind::ListBox, Page::IDC_COMMANDS, "", 7, 45, 110, 105},
        {ControlKind::LeftText, -1, "Current Shortcuts:", 127, 7, 118, 8},
        {ControlKind::ListBox, Page::IDC_SHORTCUTS, "", 127, 17, 118, 52},
        {ControlKind::LeftText, -1, "Type new assignment:", 127, 75, 118, 8},
        {ControlKind::Frame, Page::IDC_HOTKEY, "", 127, 85, 118, 14},
        {ControlKind::PushButton, Page::IDC_ADD, "&Add", 127, 105, 56, 14},
        {ControlKind::PushButton, Page::IDC_REMOVE, "R&emove", 189, 105, 56, 14},
        {ControlKind::PushButton, Page::IDC_RESET, "&Reset", 189, 136, 56, 14},
        {ControlKind::LeftText, Page::IDC_DESCRIPTION, "", 7, 156, 238, 24},
    };
    return t;
}

// Menu text such as "&File" is shown as "File".
std::string withoutAmpersands(std::string text) {
    std::erase(text, '&');
    return text;
}

// In the commands list this role holds the command id; in the shortcuts list it holds the packed
// key.
constexpr int kDataRole = Qt::UserRole;

} // namespace

CUICustomizeKeyboardPage::CUICustomizeKeyboardPage(QWidget* parent) : QWidget(parent) {
    platform::ui::buildDialog(this, keyboardTemplate());
    // size() here is the one buildDialog gave from the template.
    setMinimumSize(size()); // the template's size, inside the sheet's tabs too
    auto control = [this](int id) { return platform::ui::controlById(this, id); };
    m_categories = qobject_cast<QComboBox*>(control(IDC_CATEGORY));
    m_commands = qobject_cast<QListWidget*>(control(IDC_COMMANDS));
    m_shortcuts = qobject_cast<QListWidget*>(control(IDC_SHORTCUTS));
    m_description = qobject_cast<QLabel*>(control(IDC_DESCRIPTION));
    m_description->setWordWrap(true);
    m_add = qobject_cast<QPushButton*>(control(IDC_ADD));
    m_remove = qobject_cast<QPushButton*>(control(IDC_REMOVE));
    // The hot-key field takes the place of its template item.
    QWidget* place = control(IDC_HOTKEY);
    m_hotKey = new QKeySequenceEdit(this);
    m_hotKey->setGeometry(place->geometry());
    // The placeholder gives up its id, so controlById finds the editor in its place.
    platform::ui::setControlId(place, -1);
    place->hide();
    platform::ui::setControlId(m_hotKey, IDC_HOTKEY);
    // The editor can collect several chords, and a second chord cuts the entry back to the first.
    // Setting it back leaves a count of one, which this handler ignores.
    connect(m_hotKey, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& seq) {
        // One key with its modifiers, as a hot-key field holds.
        if (seq.count() > 1)
            SetTypedKey(QKeySequence(seq[0]));
    });
    connect(m_categories, &QComboBox::currentIndexChanged, this, [this] { OnCategoryChanged(); });
    connect(m_commands, &QListWidget::currentRowChanged, this, [this] { OnCommandChanged(); });
    connect(m_shortcuts, &QListWidget::currentRowChanged, this, [this] { OnShortcutChanged(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(qobject_cast<QPushButton*>(control(IDC_RESET)), &QPushButton::clicked, this,
            [this] { OnReset(); });
}

CUICustomizeKeyboardPage::~CUICustomizeKeyboardPage() = default;

// Setup waits for the first show, so m_menu, m_frameTable and m_describe can be filled in after
// construction. Later shows keep the edits made so far.
void CUICustomizeKeyboardPage::showEvent(QShowEvent* event) {
    if (!m_bInitialised)
        OnInitDialog();
    QWidget::showEvent(event);
}

void CUICustomizeKeyboardPage::OnInitDialog() {
    m_bInitialised = true;
    m_bModified = 0;
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    m_working = m_frameTable;
    // Blocking keeps clear() and addItem() from calling OnCategoryChanged early; it is called
    // once, explicitly, below. The item data is the popup's index, so skipping popups with no text
    // does not shift the mapping.
    const QSignalBlocker block(m_categories);
    m_categories->clear();
    for (std::size_t i = 0; i < m_menu.popups.size(); ++i)
        if (!m_menu.popups[i].text.empty())
            m_categories->addItem(QString::fromStdString(withoutAmpersands(m_menu.popups[i].text)), int(i));
    m_categories->setCurrentIndex(m_categories->count() ? 0 : -1);
    OnCategoryChanged();
}

void CUICustomizeKeyboardPage::OnCategoryChanged() {
    const QSignalBlocker blockCommands(m_commands);
    m_commands->clear();
    m_shortcuts->clear();
    m_hotKey->clear();
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    m_description->clear();
    // With no category, the index is -1 and the lists stay empty.
    const int index = m_categories->currentData().isValid() ? m_categories->currentData().toInt() : -1;
    if (index < 0 || index >= int(m_menu.popups.size()))
        return;
    const auto& popup = m_menu.popups[static_cast<std::size_t>(index)];
    for (const auto& item : popup.items) {
        // Entries with no text, or with an id of 0, are not listed, so a chosen command is never
        // 0.
        if (item.text.empty() || !item.id)
            continue;
        auto* entry = new QListWidgetItem(QString::fromStdString(shell::CommandName(popup.text, item.text)));
        entry->setData(kDataRole, item.id);
        m_commands->addItem(entry);
    }
}

UINT CUICustomizeKeyboardPage::ChosenCommand() const {
    const QListWidgetItem* item = m_commands->currentItem();
    return item ? item->data(kDataRole).toUInt() : 0;
}

std::string CUICustomizeKeyboardPage::Description() const {
    return m_description->text().toStdString();
}

void CUICustomizeKeyboardPage::OnCommandChanged() {
    const UINT command = ChosenCommand();
    if (!command) {
        m_add->setEnabled(false);
        return;
    }
    // m_describe is optional; without it the text is just "Description: ".
    const std::string prompt = m_describe ? m_describe(command) : std::string();
    m_description->setText(QString::fromStdString("Description: " + prompt));
    // Blocking keeps clear() from calling OnShortcutChanged; Remove is disabled explicitly below.
    const QSignalBlocker block(m_shortcuts);
    m_shortcuts->clear();
    m_hotKey->clear();
    for (const ACCEL& a : m_working) {
        if (a.cmd != command)
            continue;
        auto* entry = new QListWidgetItem(QString::fromStdString(GetKeyName(a.fVirt, a.key)));
        // The packed key lets OnRemove rebuild the exact ACCEL with UnpackAccel.
        entry->setData(kDataRole, static_cast<uint>(shell::PackAccelKey(a)));
        m_shortcuts->addItem(entry);
    }
    m_add->setEnabled(true);
    m_remove->setEnabled(false);
}

void CUICustomizeKeyboardPage::OnShortcutChanged() {
    m_remove->setEnabled(m_shortcuts->currentItem() != nullptr);
}

void CUICustomizeKeyboardPage::SetTypedKey(const QKeySequence& sequence) {
    m_hotKey->setKeySequence(sequence);
}

// Returns false when the field is empty or the first chord cannot become an accelerator. Only the
// key comes from that conversion; the flags are built from the modifiers. Ctrl+Shift+F5, for
// example, gives FVIRTKEY | FCONTROL | FSHIFT | FNOINVERT.
bool CUICustomizeKeyboardPage::TypedKey(BYTE& flags, WORD& key) const {
    const QKeySequence sequence = m_hotKey->keySequence();
    if (sequence.isEmpty())
        return false;
    ACCEL accel{};
    if (!platform::ui::accelFromKeySequence(QKeySequence(sequence[0]), 0, accel))
        return false;
    // A virtual key; each modifier adds its flag and the no-invert flag.
    flags = FVIRTKEY;
    const Qt::KeyboardModifiers mods = sequence[0].keyboardModifiers();
    if (mods & Qt::AltModifier)
        flags |= FALT | FNOINVERT;
    if (mods & Qt::ControlModifier)
        flags |= FCONTROL | FNOINVERT;
    if (mods & Qt::ShiftModifier)
        flags |= FSHIFT | FNOINVERT;
    key = accel.key;
    return true;
}

void CUICustomizeKeyboardPage::OnAdd() {
    const UINT command = ChosenCommand();
    BYTE flags = 0;
    WORD key = 0;
    if (!command || !TypedKey(flags, key))
        return;
    // The whole of m_working is checked, so a key already bound to any command is refused, this
    // command included. The message names the command that holds the key.
    for (const ACCEL& a : m_working) {
        // The same key with the same modifiers, whatever the no-invert flag says.
        if (a.key == key && (a.fVirt & ~FNOINVERT) == (flags & ~FNOINVERT)) {
            AfxMessageBox("Accelerator key is already assigned to " + GetCommandMenuPath(m_menu, a.cmd),
                          MB_OK);
            return;
        }
    }
    // The command id is narrowed to a WORD.
    const ACCEL added{flags, key, static_cast<WORD>(command)};
    auto* entry = new QListWidgetItem(QString::fromStdString(GetKeyName(flags, key)));
    entry->setData(kDataRole, static_cast<uint>(shell::PackAccelKey(added)));
    m_shortcuts->addItem(entry);
    m_hotKey->clear();
    m_working.push_back(added);
    m_bModified = 1;
}

void CUICustomizeKeyboardPage::OnRemove() {
    const UINT command = ChosenCommand();
    QListWidgetItem* shortcut = m_shortcuts->currentItem();
    if (!command || !shortcut)
        return;
    // Every entry of this command with the same key and exactly the same flags is removed,
    // FNOINVERT included.
    const ACCEL chosen = shell::UnpackAccel(static_cast<WORD>(command), shortcut->data(kDataRole).toUInt());
    std::erase_if(m_working, [&](const ACCEL& a) {
        return a.cmd == command && a.key == chosen.key && a.fVirt == chosen.fVirt;
    });
    // Deleting the item also removes it from the list widget.
    delete shortcut;
    m_remove->setEnabled(m_shortcuts->currentItem() != nullptr);
    m_bModified = 1;
}

void CUICustomizeKeyboardPage::OnReset() {
    // Going back to m_frameTable still marks the page modified, so OnOK writes the table even when
    // it matches.
    m_working = m_frameTable;
    OnCategoryChanged();
    m_bModified = 1;
}

void CUICustomizeKeyboardPage::OnOK() {
    // If nothing changed, or the page was never shown, m_newTable is left as it was.
    if (m_bInitialised && m_bModified)
        m_newTable = m_working;
}
