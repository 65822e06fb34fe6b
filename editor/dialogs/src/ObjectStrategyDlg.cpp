/*
 * Edits an object's strategy: a type from a fixed table, a sub-type whose choices depend on that
 * type, a mass, an integrity level and one of four explosion kinds. OnInitDialog fills the widgets
 * from the m_ members, FillSubtypes rebuilds the sub-type list whenever the type changes, and OnOK
 * writes the widgets back. FillSubtypes also enables mass and integrity only for types flagged
 * physical. The type combo is sorted by name, but each entry carries its row in kStrategyTypes as
 * data, so m_dwType is handled as a row index and never as a combo position.
 */
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <dialogs/ObjectStrategyDlg.h>
#include <dialogs/SpinEdit.h>

namespace dialogs {

namespace {
// Builds the Key sub-types: 0 "Data log", then 1 to 20 as "Pass 1" to "Pass 20", then 30, which is
// 22 rows in all. The pass names live in a function-static vector that is filled once and never
// appended to again, so the c_str() pointers kept in the rows stay valid after this returns.
std::vector<STRATEGYSUBTYPE> keys() {
    std::vector<STRATEGYSUBTYPE> rows{{0, "Data log"}};
    static std::vector<std::string> names;
    if (names.empty())
        for (int i = 1; i <= 20; ++i)
            names.push_back("Pass " + std::to_string(i));
    for (int i = 1; i <= 20; ++i)
        rows.push_back({std::uint32_t(i), names[std::size_t(i - 1)].c_str()});
    rows.push_back({30, "Pass 30 (special)"});
    return rows;
}
} // namespace

// A type's row number is the value stored for it, and the last field marks physical types, whose
// mass and integrity can be edited. An empty sub-type list disables the sub-type combo.
const std::vector<STRATEGYTYPE> kStrategyTypes = {
    {"Static Object", {}, true},
    {"Furniture", {}, true},
    {"Weapon",
     {{0, "Thrummer"},
      {2, "Brakkard"},
      {3, "Flame Thrower"},
      {5, "Vexlar"},
      {6, "Grenade Launcher"},
      {7, "Minigun"},
      {22, "Pistol"},
      {23, "Dartle"}},
     false},
    {"Ammo",
     {{0, "Thrummer"},
      {1, "Shotgun"},
      {2, "Brakkard"},
      {3, "Flamethrower"},
      {4, "Plasma"},
      {5, "Vexlar"},
      {6, "Grenade Launcher"},
      {7, "Minigun"},
      {8, "Thrummer Grenades"}},
     false},
    {"Medikit", {{0, "Stimpack"}, {1, "Full Kit"}, {2, "Booster"}}, false},
    // Both armours carry the same value in the game's table.
    {"Armour", {{1, "Small armour"}, {1, "Big armour"}}, false},
    {"Key", keys(), false},
    {"Boxed Sentry gun", {}, false},
    {"IR Goggles", {}, false},
    {"Video Screen", {}, false},
    {"Data Tape", {}, false},
    {"Motion Tracker Update", {}, false},
    {"Pheromone Pod", {}, false},
    {"Special Pickup", {}, true},
    {"Hit and destruct BASE", {}, false},
    {"Tharok Field Charge", {}, false},
    {"Placed Light", {}, true},
};

CObjectStrategyDlg::CObjectStrategyDlg(QWidget* parent) : CItemDialog(parent, "Object Strategy") {
    setObjectName("ObjectStrategyDlg");
    auto* grid = new QGridLayout;
    m_typeList = new QComboBox(this);
    m_typeList->setObjectName("strategyType");
    m_subtypeList = new QComboBox(this);
    m_subtypeList->setObjectName("strategySubtype");
    m_massEdit = new CSpinEdit(this);
    m_massEdit->Edit()->setObjectName("mass");
    m_massEdit->SetRange(0, 65535);
    m_integrityList = new QComboBox(this);
    m_integrityList->setObjectName("integrity");
    grid->addWidget(new QLabel("Type :", this), 0, 0);
    grid->addWidget(m_typeList, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Sub-type :", this), 1, 0);
    grid->addWidget(m_subtypeList, 1, 1, 1, 2);
    grid->addWidget(new QLabel("Mass :", this), 2, 0);
    grid->addWidget(m_massEdit, 2, 1);
    grid->addWidget(new QLabel("( in 100 g )", this), 2, 2);
    grid->addWidget(new QLabel("Integrity :", this), 3, 0);
    grid->addWidget(m_integrityList, 3, 1);
    auto* explosions = new QGroupBox(this);
    auto* column = new QVBoxLayout(explosions);
    m_explosion = new QButtonGroup(this);
    const char* names[4] = {"&No explosion", "Sm&all explosion", "&Large explosion", "&Molotv explosion"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(names[i], explosions);
        m_explosion->addButton(radio, i);
        column->addWidget(radio);
    }
    grid->addWidget(explosions, 4, 0, 1, 3);
    Body()->addLayout(grid);
    connect(m_typeList, &QComboBox::activated, this, [this] { OnTypeChosen(); });
    connect(m_subtypeList, &QComboBox::activated, this, [this] { OnSubtypeChosen(); });
}

void CObjectStrategyDlg::OnInitDialog() {
    for (int level = 0; level < kIntegrityLevels; ++level)
        m_integrityList->addItem(QString::number(level));
    // An integrity outside 0..kIntegrityLevels-1 leaves nothing selected, and OnOK then stores -1.
    m_integrityList->setCurrentIndex(m_nIntegrity >= 0 && m_nIntegrity < kIntegrityLevels ? m_nIntegrity
                                                                                          : -1);
    for (std::size_t row = 0; row < kStrategyTypes.size(); ++row)
        m_typeList->addItem(kStrategyTypes[row].pszName, QVariant::fromValue(int(row)));
    // The sort moves each entry's row data with it, so the stored type is found with findData. A
    // type value with no row gives index -1, and FillSubtypes then disables the sub-type, mass and
    // integrity widgets.
    m_typeList->model()->sort(0);
    m_typeList->setCurrentIndex(m_typeList->findData(QVariant::fromValue(int(m_dwType))));
    m_massEdit->SetText(QString::number(m_dwMass));
    // button() returns null for an id outside 0..3, which leaves no radio checked; OnOK turns that
    // into 0.
    if (QAbstractButton* radio = m_explosion->button(m_nExplosion))
        radio->setChecked(true);
    FillSubtypes();
}

void CObjectStrategyDlg::FillSubtypes() {
    m_subtypeList->clear();
    const int row = m_typeList->currentData().isValid() ? m_typeList->currentData().toInt() : -1;
    const STRATEGYTYPE* type =
        row >= 0 && row < int(kStrategyTypes.size()) ? &kStrategyTypes[std::size_t(row)] : nullptr;
    if (type && !type->subtypes.empty()) {
        m_subtypeList->setEnabled(true);
        // When values repeat, the later entry wins: an Armour sub-type of 1 selects "Big armour".
        // If nothing matches, the index stays -1 and the combo shows no selection.
        int chosen = -1;
        for (const STRATEGYSUBTYPE& sub : type->subtypes) {
            m_subtypeList->addItem(sub.pszName, QVariant::fromValue(sub.dwValue));
            if (sub.dwValue == m_dwSubtype)
                chosen = m_subtypeList->count() - 1; // the last that matches
        }
        m_subtypeList->setCurrentIndex(chosen);
    } else {
        m_subtypeList->setEnabled(false);
    }
    const bool physical = type && type->bPhysical;
    m_massEdit->setEnabled(physical);
    m_integrityList->setEnabled(physical);
}

void CObjectStrategyDlg::OnTypeChosen() {
    if (m_typeList->currentIndex() < 0)
        return;
    // The sub-type value is kept across a type change, so the new list preselects that value if it
    // contains it.
    m_dwType = static_cast<std::uint32_t>(m_typeList->currentData().toInt());
    FillSubtypes();
}

void CObjectStrategyDlg::OnSubtypeChosen() {
    if (m_subtypeList->currentIndex() >= 0)
        m_dwSubtype = m_subtypeList->currentData().toUInt();
}

bool CObjectStrategyDlg::OnOK() {
    std::uint32_t mass = 0;
    if (!ReadUnsigned(this, m_massEdit->Edit(), 0, 0xFFFFFFFFu, mass))
        return false;
    m_dwMass = mass;
    m_nIntegrity = m_integrityList->currentIndex();
    m_nExplosion = m_explosion->checkedId() < 0 ? 0 : m_explosion->checkedId();
    // activated fires only when the user picks an item, so the combo's current value is read here.
    // With no selection, m_dwSubtype keeps its earlier value.
    OnSubtypeChosen();
    return true;
}

} // namespace dialogs
