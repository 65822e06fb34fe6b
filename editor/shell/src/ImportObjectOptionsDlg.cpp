/*
 * Import options dialog. The caller sets the member flags and adds reference candidates through
 * AddReferenceObject before it is shown. InitDialog runs once, at first show or at accept: it
 * copies the flags to the controls and lists the candidates sorted by name, each with its position
 * as item data. accept reads the controls back and maps the picked entry to a candidate index,
 * which GetReferenceObject turns into a name and data. UpdateEnabledStates makes the radio buttons
 * follow the objects box and the reference controls follow the scaling box.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <platform/DialogTemplate.h>
#include <platform/GameTextQt.h>
#include <platform/WinUser.h>
#include <shell/ImportObjectOptionsDlg.h>

namespace {

platform::ui::DialogTemplate optionsTemplate() {
    using platform::ui::ControlKind;
    using C = CImportObjectOptionsDlg;
    platform::ui::DialogTemplate t;
    t.caption = "Import Object options";
    t.cx = 250;
    t.cy = 170;
    t.items = {
        {ControlKind::GroupBox, -1, "Import", 7, 7, 236, 66},
        {ControlKind::CheckBox, C::kImportLightsId, "Import &Lights", 15, 19, 100, 10},
        {ControlKind::CheckBox, C::kImportObjectsId, "Import &Objects", 15, 32, 100, 10},
        {ControlKind::RadioButton, C::kAsModulesId, "Import Objects as Static (Landscape) &Modules", 27, 45,
         205, 10, platform::ui::WS_GROUP},
        {ControlKind::RadioButton, C::kAsInventoryId, "Import Objects as &Inventory", 27, 57, 205, 10},
        {ControlKind::GroupBox, -1, "Scaling", 7, 78, 236, 66},
        {ControlKind::CheckBox, C::kReferenceScalingId, "Apply reference &scaling", 15, 89, 120, 10},
        {ControlKind::LeftText, -1, "Use this import objects for reference scaling :", 27, 101, 160, 8},
        {ControlKind::DropDownList, C::kReferenceListId, "", 27, 111, 150, 80, platform::ui::CBS_SORT},
        {ControlKind::CheckBox, C::kSkipReferenceId, "Don't import reference object into scene", 27, 128, 205,
         10},
        {ControlKind::DefPushButton, IDOK, "OK", 132, 150, 50, 14},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 193, 150, 50, 14},
    };
    return t;
}

} // namespace

CImportObjectOptionsDlg::CImportObjectOptionsDlg(QWidget* parent) : QDialog(parent) {
    platform::ui::buildDialog(this, optionsTemplate());
    m_lights = platform::ui::controlById<QCheckBox>(this, kImportLightsId);
    m_objects = platform::ui::controlById<QCheckBox>(this, kImportObjectsId);
    m_scaling = platform::ui::controlById<QCheckBox>(this, kReferenceScalingId);
    m_skip = platform::ui::controlById<QCheckBox>(this, kSkipReferenceId);
    m_asModules = platform::ui::controlById<QRadioButton>(this, kAsModulesId);
    m_asInventory = platform::ui::controlById<QRadioButton>(this, kAsInventoryId);
    m_reference = platform::ui::controlById<QComboBox>(this, kReferenceListId);
    // Button ids 0 and 1 match the values of m_nImportAs.
    auto* group = new QButtonGroup(this);
    group->addButton(m_asModules, 0);
    group->addButton(m_asInventory, 1);
    for (auto* box : {m_asModules, m_asInventory})
        box->setAutoExclusive(true);
    // clicked fires on user clicks, not on setChecked, so InitDialog calls UpdateEnabledStates
    // itself.
    connect(m_objects, &QCheckBox::clicked, this, [this] { UpdateEnabledStates(); });
    connect(m_scaling, &QCheckBox::clicked, this, [this] { UpdateEnabledStates(); });
}

// A null name is stored as empty, and duplicates stay separate entries. Candidates must be added
// before the dialog is first shown, since InitDialog lists them only once.
void CImportObjectOptionsDlg::AddReferenceObject(const char* name, std::uintptr_t data) {
    m_candidates.push_back({name ? name : "", data});
}

// With nothing chosen, or an index out of range, this gives an empty name and data 0; data may be
// null.
void CImportObjectOptionsDlg::GetReferenceObject(std::string& name, std::uintptr_t* data) const {
    const bool chosen = m_nChosen >= 0 && m_nChosen < int(m_candidates.size());
    name = chosen ? m_candidates[std::size_t(m_nChosen)].name : "";
    if (data)
        *data = chosen ? m_candidates[std::size_t(m_nChosen)].data : 0;
}

void CImportObjectOptionsDlg::InitDialog() {
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    // With m_bNoLights the box is unchecked and disabled whatever m_bImportLights holds, so
    // ReadControls then stores 0.
    m_lights->setChecked(m_bImportLights && !m_bNoLights);
    m_lights->setEnabled(!m_bNoLights);
    m_objects->setChecked(m_bImportObjects);
    (m_nImportAs == 1 ? m_asInventory : m_asModules)->setChecked(true);
    m_scaling->setChecked(m_bApplyReferenceScaling);
    m_skip->setChecked(m_bSkipReference);
    for (std::size_t i = 0; i < m_candidates.size(); ++i)
        m_reference->addItem(platform::gameTextToQString(m_candidates[i].name), qulonglong(i));
    m_reference->model()->sort(0);
    m_reference->setCurrentIndex(-1); // nothing chosen until the user picks
    UpdateEnabledStates();
}

void CImportObjectOptionsDlg::showEvent(QShowEvent* event) {
    InitDialog();
    QDialog::showEvent(event);
}

// Disabled controls keep their state, and ReadControls still reads it.
void CImportObjectOptionsDlg::UpdateEnabledStates() {
    const bool objects = m_objects->isChecked();
    const bool scaling = m_scaling->isChecked();
    m_asModules->setEnabled(objects);
    m_asInventory->setEnabled(objects);
    m_skip->setEnabled(scaling);
    m_reference->setEnabled(scaling);
}

void CImportObjectOptionsDlg::ReadControls() {
    m_bImportLights = m_lights->isChecked() ? 1 : 0;
    m_bImportObjects = m_objects->isChecked() ? 1 : 0;
    m_nImportAs = m_asInventory->isChecked() ? 1 : 0;
    m_bApplyReferenceScaling = m_scaling->isChecked() ? 1 : 0;
    m_bSkipReference = m_skip->isChecked() ? 1 : 0;
}

void CImportObjectOptionsDlg::accept() {
    InitDialog();
    const int index = m_reference->currentIndex();
    // -1 when the user picked nothing.
    m_nChosen = index < 0 ? -1 : int(m_reference->itemData(index).toULongLong());
    ReadControls();
    QDialog::accept();
}
