/*
 * Lets the user rebind the keys for game-mode actions. The page works on its own copy of the
 * global mapping table, m_mappings. Choosing an action in the list shows its current key and every
 * action that shares it, and Assign writes the key from the key editor into the selected row. The
 * copy becomes the live table only when it is saved through TransferSpecial. Every lookup between
 * virtual keys and input codes goes through g_KeyTable.
 */
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <dialogs/HalvSetFullscreenKeysPage.h>
#include <platform/KeyMap.h>
#include <platform/Prompts.h>
#include <scene/SceneProfile.h>
#include <uikit/DlgItemReplacement.h>

using platform::ui::ControlKind;

namespace {

platform::ui::DialogTemplate keysTemplate() {
    using P = CHalvSetFullscreenKeysPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 170;
    t.items = {
        {ControlKind::GroupBox, -1, "Key Assignments :", 5, 5, 240, 160},
        {ControlKind::LeftText, -1, "Function :", 12, 17, 100, 8},
        {ControlKind::ListBox, P::IDC_FUNCTIONS, "", 12, 27, 110, 130},
        {ControlKind::LeftText, -1, "Current Key :", 130, 17, 100, 8},
        {ControlKind::Edit, P::IDC_CURRENT, "", 130, 27, 108, 12, platform::ui::ES_READONLY},
        {ControlKind::LeftText, -1, "New Key :", 130, 45, 100, 8},
        {ControlKind::Edit, P::IDC_HOTKEY, "", 130, 55, 108, 12},
        {ControlKind::PushButton, P::IDC_ASSIGN, "&Assign", 188, 71, 50, 14},
        {ControlKind::LeftText, P::IDC_USEDBY, "Used by\r\n", 130, 92, 108, 64},
    };
    return t;
}

// Returns the first key-table entry for the virtual key, or null when the table does not list it.
const KeyTableEntry* entryByVirtualKey(UINT vk) {
    for (const KeyTableEntry& entry : g_KeyTable)
        if (entry.nVirtKey == vk)
            return &entry;
    return nullptr;
}

// Returns the virtual key of the first entry with this input code, or 0 when the code is not
// listed.
UINT virtualKeyByCode(std::uint16_t code) {
    for (const KeyTableEntry& entry : g_KeyTable)
        if (entry.nDIKCode == code)
            return entry.nVirtKey;
    return 0;
}

QString shown(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace("\r\n", "\n");
    return s;
}

} // namespace

CHalvSetFullscreenKeysPage::CHalvSetFullscreenKeysPage() : CHalvSetPage(IDD) {
    SetTemplate(keysTemplate());
    // The copy starts as the live table, so every row has its action name even before the profile
    // is read.
    std::copy(std::begin(g_Mappings), std::end(g_Mappings), std::begin(m_mappings));
}

void CHalvSetFullscreenKeysPage::OnExchange(BOOL bLoad) {
    TransferSpecial("g_Mappings", m_mappings, bLoad);
    // The whole table is tracked as one block, so a change to any row counts as a change.
    Track("g_Mappings", m_mappings, sizeof m_mappings, bLoad);
}

// Load reads each action's stored code (its live code as the default) into the copy; save
// stores the copy's codes and makes the copy the live table, so a confirmed change takes
// effect in game mode at once and a cancelled one never does.
void CHalvSetFullscreenKeysPage::TransferSpecial(std::string strMember, void* pValue, BOOL bLoad) {
    if (strMember != "g_Mappings") {
        CHalvSetPage::TransferSpecial(strMember, pValue, bLoad);
        return;
    }
    auto* rows = static_cast<KeyMapping*>(pValue);
    const platform::Profile& profile = SceneProfile();
    for (int i = 0; i < kMappingCount; ++i) {
        KeyMapping& row = rows[i];
        if (bLoad) {
            // The row is reset from the live table first, so it keeps its action name and every
            // field the profile does not hold.
            row = g_Mappings[i];
            row.wDInputKey =
                std::uint16_t(profile.GetProfileInt("RenderSettings", row.lpszAction, row.wDInputKey));
            // The virtual key is derived from the code, so a stored code missing from the key
            // table gives 0, which shows as "not handled".
            row.nVirtKey = virtualKeyByCode(row.wDInputKey);
        } else {
            profile.WriteProfileInt("RenderSettings", row.lpszAction, row.wDInputKey);
            g_Mappings[i] = row;
        }
    }
}

// Lists every action bound to the key, separated by spaces; for example two actions on one key
// give "Used by :" followed by both names.
std::string CHalvSetFullscreenKeysPage::UsedByText(UINT nVirtKey) const {
    std::string text = "Used by :\r\n";
    for (const KeyMapping& row : m_mappings)
        if (row.nVirtKey == nVirtKey)
            text += std::string(row.lpszAction) + " ";
    return text;
}

BOOL CHalvSetFullscreenKeysPage::OnInitDialog() {
    // The template's plain edit becomes a key-sequence editor, which HotKeyVirtualKey reads back
    // by its ID.
    auto* hotKey = new QKeySequenceEdit;
    if (!uikit::ReplaceDlgItem(this, IDC_HOTKEY, hotKey))
        delete hotKey;
    CHalvSetPage::OnInitDialog();
    auto* list = Item<QListWidget>(IDC_FUNCTIONS);
    for (int i = 0; i < kMappingCount; ++i) {
        auto* item = new QListWidgetItem(QString::fromLatin1(m_mappings[i].lpszAction), list);
        item->setData(Qt::UserRole, i);
    }
    // The key editor stays disabled until an action is selected; while it is disabled
    // HotKeyVirtualKey returns 0.
    EnableItems({IDC_HOTKEY}, false);
    if (auto* usedBy = Item<QLabel>(IDC_USEDBY)) {
        usedBy->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        usedBy->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        usedBy->setWordWrap(true);
        usedBy->setText(shown("Used by\r\n"));
    }
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) { SelectAction(row); });
    connect(Item<QPushButton>(IDC_ASSIGN), &QPushButton::clicked, this,
            [this] { Assign(HotKeyVirtualKey()); });
    return TRUE;
}

// Uses only the first key of the sequence, ignores modifiers and keeps the low byte of the mapped
// value. Returns 0 when there is no usable key.
UINT CHalvSetFullscreenKeysPage::HotKeyVirtualKey() const {
    auto* hotKey = Item<QKeySequenceEdit>(IDC_HOTKEY);
    if (!hotKey || !hotKey->isEnabled() || hotKey->keySequence().isEmpty())
        return 0;
    const int key = hotKey->keySequence()[0].key();
    return platform::input::vkFromQtKey(key, Qt::NoModifier) & 0xFF;
}

void CHalvSetFullscreenKeysPage::SelectAction(int row) {
    if (row < 0 || row >= kMappingCount)
        return;
    EnableItems({IDC_HOTKEY}, true);
    ShowKey(m_mappings[row].nVirtKey);
}

void CHalvSetFullscreenKeysPage::Assign(UINT nVirtKey) {
    const int row = Item<QListWidget>(IDC_FUNCTIONS)->currentRow();
    const KeyTableEntry* entry = nVirtKey ? entryByVirtualKey(nVirtKey) : nullptr;
    // A key is rejected if it is 0, missing from the key table or has no input code, and also if
    // no action row is selected.
    if (!entry || entry->nDIKCode == 0 || row < 0 || row >= kMappingCount) {
        AfxMessageBox(kNotHandled);
        return;
    }
    m_mappings[row].nVirtKey = entry->nVirtKey;
    m_mappings[row].wDInputKey = std::uint16_t(entry->nDIKCode);
    ShowKey(entry->nVirtKey);
}

// Shows "not handled" for key 0 or a key missing from the table; the used-by list is still built
// for that value.
void CHalvSetFullscreenKeysPage::ShowKey(UINT nVirtKey) {
    const KeyTableEntry* entry = nVirtKey ? entryByVirtualKey(nVirtKey) : nullptr;
    Item<QLineEdit>(IDC_CURRENT)
        ->setText(entry ? QString::fromLatin1(entry->lpszName) : QString("not handled"));
    Item<QLabel>(IDC_USEDBY)->setText(shown(UsedByText(nVirtKey)));
}
