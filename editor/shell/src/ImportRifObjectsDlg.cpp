/*
 * Dialog that picks which RBOBJECT items of a RIF tree to import, with a scaling factor and an
 * import mode. InitDialog runs once: it walks the tree from m_pRoot through the global find-first
 * and find-next function pointers, reads each object's name from its OBJHEAD1 payload, and puts
 * every named object in the to-import list with the item pointer in UserRole. The arrow buttons
 * and double-clicks move entries between the two lists. accept clamps the factor, records the mode
 * and returns the pointers of the to-import list in m_Result.
 */
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <cmath>
#include <cstring>
#include <platform/ByteReader.h>
#include <platform/DialogTemplate.h>
#include <platform/GameTextQt.h>
#include <platform/WinUser.h>
#include <scene/RifAccess.h>
#include <shell/ImportRifObjectsDlg.h>

namespace {

// Byte offset of the name inside the OBJHEAD1 payload; a payload of this length or shorter yields
// an empty name.
constexpr std::size_t kNameOffset = 60;

platform::ui::DialogTemplate rifTemplate() {
    using platform::ui::ControlKind;
    using C = CImportRifObjectsDlg;
    // Both lists take this style, with sorting and multi-selection.
    const DWORD lists = platform::ui::LBS_SORT | platform::ui::LBS_EXTENDEDSEL;
    platform::ui::DialogTemplate t;
    t.caption = "Import RIF objects";
    t.cx = 300;
    t.cy = 190;
    t.items = {
        {ControlKind::LeftText, -1, "Objects available :", 7, 7, 110, 8},
        {ControlKind::ListBox, C::kAvailableId, "", 7, 18, 115, 120, lists},
        {ControlKind::PushButton, C::kAllRightId, ">>", 128, 40, 40, 14},
        {ControlKind::PushButton, C::kRightId, ">", 128, 58, 40, 14},
        {ControlKind::PushButton, C::kLeftId, "<", 128, 76, 40, 14},
        {ControlKind::PushButton, C::kAllLeftId, "<<", 128, 94, 40, 14},
        {ControlKind::LeftText, -1, "Objects to import :", 175, 7, 110, 8},
        {ControlKind::ListBox, C::kToImportId, "", 175, 18, 118, 120, lists},
        {ControlKind::LeftText, -1, "Scaling factor :", 7, 147, 55, 8},
        {ControlKind::Edit, C::kFactorId, "", 64, 145, 50, 12},
        {ControlKind::Frame, C::kFactorSpinId, "", 114, 145, 10, 12},
        {ControlKind::RadioButton, C::kAsModuleId, "Import as Module", 128, 145, 80, 10,
         platform::ui::WS_GROUP},
        {ControlKind::RadioButton, C::kAsPlacedId, "Import as placed object", 128, 157, 100, 10},
        {ControlKind::DefPushButton, IDOK, "OK", 182, 170, 50, 14},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 243, 170, 50, 14},
    };
    return t;
}

// Reads back the pointer InitDialog stored as a quintptr, so it works only on entries made there.
RIFITEM* itemOf(const QListWidgetItem* entry) {
    return reinterpret_cast<RIFITEM*>(entry->data(Qt::UserRole).value<quintptr>());
}

} // namespace

CImportRifObjectsDlg::CImportRifObjectsDlg(QWidget* parent) : QDialog(parent) {
    platform::ui::buildDialog(this, rifTemplate());
    m_available = platform::ui::controlById<QListWidget>(this, kAvailableId);
    m_toImport = platform::ui::controlById<QListWidget>(this, kToImportId);
    m_allRight = platform::ui::controlById<QPushButton>(this, kAllRightId);
    m_right = platform::ui::controlById<QPushButton>(this, kRightId);
    m_left = platform::ui::controlById<QPushButton>(this, kLeftId);
    m_allLeft = platform::ui::controlById<QPushButton>(this, kAllLeftId);
    m_factor = platform::ui::controlById<QLineEdit>(this, kFactorId);
    m_asModule = platform::ui::controlById<QRadioButton>(this, kAsModuleId);
    m_asPlaced = platform::ui::controlById<QRadioButton>(this, kAsPlacedId);
    // The factor's up-down: two arrows stacked in its frame beside the edit, without a buddy.
    // Their notices are answered and change nothing: the factor is typed.
    if (QWidget* spin = platform::ui::controlById(this, kFactorSpinId)) {
        // The up arrow takes the frame's top half rounded down and the down arrow the rest: a
        // height of 13 gives 6 and 7.
        const QRect r = spin->geometry();
        m_spinUp = new QToolButton(spin);
        m_spinDown = new QToolButton(spin);
        m_spinUp->setArrowType(Qt::UpArrow);
        m_spinDown->setArrowType(Qt::DownArrow);
        m_spinUp->setGeometry(0, 0, r.width(), r.height() / 2);
        m_spinDown->setGeometry(0, r.height() / 2, r.width(), r.height() - r.height() / 2);
        for (QToolButton* arrow : {m_spinUp, m_spinDown})
            arrow->setAutoRepeat(true);
    }
    // Button ids 0 and 1 match the values of m_nImportAs.
    auto* group = new QButtonGroup(this);
    group->addButton(m_asModule, 0);
    group->addButton(m_asPlaced, 1);
    for (auto* box : {m_asModule, m_asPlaced})
        box->setAutoExclusive(true);
    connect(m_allRight, &QPushButton::clicked, this, [this] { OnMoveAllRight(); });
    connect(m_right, &QPushButton::clicked, this, [this] { OnMoveRight(); });
    connect(m_left, &QPushButton::clicked, this, [this] { OnMoveLeft(); });
    connect(m_allLeft, &QPushButton::clicked, this, [this] { OnMoveAllLeft(); });
    connect(m_available, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_toImport, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { OnMoveRight(); });
    connect(m_toImport, &QListWidget::itemDoubleClicked, this, [this] { OnMoveLeft(); });
}

// Returns false when there is no OBJHEAD1 child, so InitDialog skips the object. It returns true
// with an empty name when the payload is too short. strnlen is bounded by the bytes past the
// offset, so the read stays inside the payload.
bool CImportRifObjectsDlg::ObjectName(RIFITEM* rbobject, std::string& name) {
    platform::ByteReader header;
    if (!scene::GetChildPayload(rbobject, "OBJHEAD1", header))
        return false;
    name.clear();
    // The name ends at its zero or at the end of the data, whichever comes first.
    if (header.size() > kNameOffset) {
        const auto* text = reinterpret_cast<const char*>(header.data()) + kNameOffset;
        const std::size_t room = header.size() - kNameOffset;
        name.assign(text, strnlen(text, room));
    }
    return true;
}

void CImportRifObjectsDlg::InitDialog() {
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    m_factor->setText(QString::number(double(m_fScaling)));
    (m_nImportAs == 0 ? m_asModule : m_asPlaced)->setChecked(true);
    // Every named object starts in the to-import list. With no root, or either function pointer
    // null, both lists stay empty.
    if (m_pRoot && g_pfnFindFirstRifItem && g_pfnFindNextRifItem)
        for (RIFITEM* item = g_pfnFindFirstRifItem(m_pRoot, "RBOBJECT"); item;
             item = g_pfnFindNextRifItem(item)) {
            std::string name;
            if (!ObjectName(item, name))
                continue;
            auto* entry = new QListWidgetItem(platform::gameTextToQString(name));
            entry->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
            m_toImport->addItem(entry);
        }
    UpdateButtons();
}

void CImportRifObjectsDlg::showEvent(QShowEvent* event) {
    InitDialog();
    QDialog::showEvent(event);
}

void CImportRifObjectsDlg::Move(QListWidget* from, QListWidget* to, bool all) {
    std::vector<int> rows;
    if (all) {
        for (int i = 0; i < from->count(); ++i)
            rows.push_back(i);
    } else {
        const auto selected = from->selectedItems();
        // With one entry or none selected, the current row moves instead, even if it is not
        // selected.
        if (selected.size() <= 1) {
            if (from->currentRow() >= 0)
                rows.push_back(from->currentRow());
        } else {
            for (const QListWidgetItem* entry : selected)
                rows.push_back(from->row(entry));
        }
    }
    // Rows are taken from the highest down, so taking one never shifts a row still to be taken:
    // for rows 1 and 3, row 3 goes first and row 1 stays valid.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows)
        to->addItem(from->takeItem(row));
    // Cleared so the single-move buttons turn off until the user selects again.
    from->clearSelection();
    to->clearSelection();
    UpdateButtons();
}

void CImportRifObjectsDlg::OnMoveRight() {
    Move(m_available, m_toImport, false);
}
void CImportRifObjectsDlg::OnMoveLeft() {
    Move(m_toImport, m_available, false);
}
void CImportRifObjectsDlg::OnMoveAllRight() {
    Move(m_available, m_toImport, true);
}
void CImportRifObjectsDlg::OnMoveAllLeft() {
    Move(m_toImport, m_available, true);
}

// Single moves need a selection and moves of all need a non-empty list; a double-click moves an
// entry even when its button is off.
void CImportRifObjectsDlg::UpdateButtons() {
    m_right->setEnabled(!m_available->selectedItems().isEmpty());
    m_left->setEnabled(!m_toImport->selectedItems().isEmpty());
    m_allRight->setEnabled(m_available->count() > 0);
    m_allLeft->setEnabled(m_toImport->count() > 0);
}

void CImportRifObjectsDlg::accept() {
    InitDialog();
    bool ok = false;
    const double typed = m_factor->text().toDouble(&ok);
    // Not a number counts as the smallest factor, as does anything below it.
    double factor = ok && std::isfinite(typed) ? typed : 0.0;
    factor = std::clamp(factor, 0.0001, 10000.0);
    m_fScaling = float(factor);
    // Mode 0 is module; anything else is placed.
    m_nImportAs = m_asModule->isChecked() ? 0 : 1;
    m_Result.clear();
    // Pointers follow the order the to-import list shows.
    for (int i = 0; i < m_toImport->count(); ++i)
        m_Result.push_back(itemOf(m_toImport->item(i)));
    QDialog::accept();
}
