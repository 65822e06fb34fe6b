/*
 * Edits one level object: its name, a whole-number position, object and module flags, an attached
 * strategy record, and an orientation that may be typed only when the object's current placement
 * cannot be drawn. OnInitDialog copies the object's fields into members and shows them, mostly in
 * read-only edits. Buttons open child dialogs for flags, polygons, visual and adjacent modules and
 * the strategy. Strategy changes work on a record the dialog owns, marked by m_bOwnsStrategy,
 * until OnOK hands it to the object, and the destructor deletes one that was never handed over.
 * OnOK parses and range-checks every input before writing anything, then updates the object and
 * rebuilds its vertex buffer when it moved or turned.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <dialogs/BrowsePolygonsDlg.h>
#include <dialogs/ChangeFlagsDlg.h>
#include <dialogs/GameTextField.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/ModuleListDlg.h>
#include <dialogs/ObjectPropertiesDlg.h>
#include <dialogs/ObjectStrategyDlg.h>
#include <platform/ByteReader.h>
#include <platform/WinUser.h>
#include <scene/ZorShape.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/ZorStrategy.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <uikit/CustomSliderCtrl.h>

namespace dialogs {

namespace {
// The one strategy type this dialog creates and edits; a record of any other type can only be
// detached.
constexpr std::uint32_t kStrategyKind = 62;
// The data size given to every record written here.
constexpr std::uint32_t kStrategyDataBytes = 32;

QLineEdit* readOnlyEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

// Stores the five values as little-endian 32-bit words at byte offsets 0, 4, 8, 12 and 16, with a
// zero at 20; integrity and explosion keep their bit pattern, so -1 is stored as 0xFFFFFFFF.
void writeStrategy(CZorStrategy& s, const CObjectStrategyDlg& d) {
    s.m_dwDataSize = kStrategyDataBytes;
    platform::storeU32le(s.m_Inline + 0, d.m_dwType);
    platform::storeU32le(s.m_Inline + 4, d.m_dwSubtype);
    platform::storeU32le(s.m_Inline + 8, d.m_dwMass);
    platform::storeU32le(s.m_Inline + 12, static_cast<std::uint32_t>(d.m_nIntegrity));
    platform::storeU32le(s.m_Inline + 16, static_cast<std::uint32_t>(d.m_nExplosion));
    platform::storeU32le(s.m_Inline + 20, 0);
}
} // namespace

CObjectPropertiesDlg::CObjectPropertiesDlg(QWidget* parent, CZorObject2* object)
    : CItemDialog(parent, "Object Properties"), m_pObject(object) {
    setObjectName("ObjectPropertiesDlg");
    auto* grid = new QGridLayout;
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName("objectName");
    grid->addWidget(new QLabel("Name :", this), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1, 1, 5);
    auto* stats = new QGroupBox(this);
    auto* statsGrid = new QGridLayout(stats);
    // Named stat0 to stat2 so OnInitDialog can find them by name.
    const char* statLabels[3] = {"Version No :", "# Polygons :", "# Vertices :"};
    for (int i = 0; i < 3; ++i) {
        statsGrid->addWidget(new QLabel(statLabels[i], stats), 0, 2 * i);
        auto* edit = readOnlyEdit(stats);
        edit->setObjectName(QString("stat%1").arg(i));
        statsGrid->addWidget(edit, 0, 2 * i + 1);
    }
    grid->addWidget(stats, 1, 0, 1, 6);
    grid->addWidget(new QLabel("Position :", this), 2, 0);
    const char* axes[3] = {"X = ", ", Y=", ", Z="};
    for (int i = 0; i < 3; ++i) {
        m_positionEdits[i] = new QLineEdit(this);
        // Named after the coordinate it holds, whatever its label says.
        m_positionEdits[i]->setObjectName(QString("position") + QChar('X' + kPositionEditAxis[i]));
        m_positionLabels[i] = new QLabel(axes[i], this);
        // These labels carry no '&', which GiveLabelsTheirBuddies would pass over, so each is
        // paired with its edit here.
        m_positionLabels[i]->setBuddy(m_positionEdits[i]);
        grid->addWidget(m_positionLabels[i], 3, 2 * i);
        grid->addWidget(m_positionEdits[i], 3, 2 * i + 1);
    }
    grid->addWidget(new QLabel("Orientation :", this), 4, 0);
    for (int i = 0; i < 4; ++i) {
        m_orientationEdits[i] = readOnlyEdit(this);
        m_orientationEdits[i]->setObjectName(QString("orientation%1").arg(i));
        grid->addWidget(m_orientationEdits[i], 5, i);
    }
    auto* box = new QGroupBox("Bounding box :", this);
    auto* boxGrid = new QGridLayout(box);
    // Edits box0 to box2 fill row 0 as max and box3 to box5 fill row 1 as min, the same order
    // m_nBox is filled in.
    for (int i = 0; i < 6; ++i) {
        auto* edit = readOnlyEdit(box);
        edit->setObjectName(QString("box%1").arg(i));
        boxGrid->addWidget(new QLabel(i < 3 ? "max" : "min", box), i / 3, 0);
        boxGrid->addWidget(edit, i / 3, 1 + i % 3);
    }
    grid->addWidget(box, 6, 0, 1, 6);

    m_isModuleBox = new QCheckBox("Is Module :", this);
    m_isModuleBox->setObjectName("isModule");
    m_isModuleBox->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(m_isModuleBox, 7, 0, 1, 2);
    grid->addWidget(new QLabel("Module Flags :", this), 8, 0);
    m_flagsList = new QListWidget(this);
    m_flagsList->setObjectName("flagsList");
    m_flagsList->setMaximumHeight(90);
    grid->addWidget(m_flagsList, 8, 1, 2, 3);
    auto* change = new QPushButton("&Change...", this);
    auto* advanced = new QPushButton("Advanced...", this);
    grid->addWidget(change, 8, 4);
    grid->addWidget(advanced, 9, 4);

    // The environment, reverb and Apply controls are created disabled and are connected to
    // nothing.
    auto* env = new QComboBox(this);
    env->setEnabled(false);
    auto* reverb = new uikit::CCustomSliderCtrl(Qt::Horizontal, this);
    reverb->setEnabled(false);
    grid->addWidget(new QLabel("Env. Type :", this), 10, 0);
    grid->addWidget(env, 10, 1, 1, 2);
    grid->addWidget(new QLabel("Reverb :", this), 11, 0);
    grid->addWidget(new QLabel("flat", this), 11, 1);
    grid->addWidget(reverb, 11, 2, 1, 2);
    grid->addWidget(new QLabel("deep", this), 11, 4);
    auto* apply = new QPushButton("&Apply", this);
    apply->setEnabled(false);
    grid->addWidget(apply, 10, 4);

    auto* buttons = new QHBoxLayout;
    m_strategyButton = new QPushButton("&Strategy...", this);
    m_visualsButton = new QPushButton("&Visuals...", this);
    m_adjacentsButton = new QPushButton("&Adjacents...", this);
    auto* gotoButton = new QPushButton("&Goto", this);
    for (QPushButton* b : {m_strategyButton, m_visualsButton, m_adjacentsButton, gotoButton})
        buttons->addWidget(b);
    Body()->addLayout(grid);
    Body()->addLayout(buttons);

    connect(m_isModuleBox, &QCheckBox::clicked, this, [this] { OnIsModuleClicked(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChangeFlags(); });
    connect(advanced, &QPushButton::clicked, this, [this] { OnAdvanced(); });
    connect(m_visualsButton, &QPushButton::clicked, this, [this] { OnVisuals(); });
    connect(m_adjacentsButton, &QPushButton::clicked, this, [this] { OnAdjacents(); });
    connect(m_strategyButton, &QPushButton::clicked, this, [this] { OnStrategyButton(); });
    connect(gotoButton, &QPushButton::clicked, this, [this] { OnGoto(); });
}

// Only a record the dialog created or copied, and has not yet handed to the object, is deleted.
CObjectPropertiesDlg::~CObjectPropertiesDlg() {
    if (m_bOwnsStrategy)
        delete m_pStrategy;
}

void CObjectPropertiesDlg::OnInitDialog() {
    // Without an object the members and edits keep their defaults.
    if (!m_pObject)
        return;
    CZorObject2& o = *m_pObject;
    m_strName = o.GetName() ? o.GetName() : "";
    m_dwVersion = o.m_dwVersion;
    m_strPolygons = QString::number(o.m_pShape ? o.m_pShape->CountPolygons() : 0);
    m_strVertices = QString::number(o.m_nVertexCount);
    for (int i = 0; i < 3; ++i) {
        // Position and box go through TruncateToInt32; X, Y and Z of the orientation stay floats,
        // while W goes through TruncateToInt32 like the position.
        m_nPosition[i] = items::TruncateToInt32(o.m_vPosition[i]);
        m_fOrientation[i] = o.m_qOrientation[i];
        m_nBox[i] = items::TruncateToInt32(o.m_vMax[i]);
        m_nBox[3 + i] = items::TruncateToInt32(o.m_vMin[i]);
    }
    m_nOrientationW = items::TruncateToInt32(o.m_qOrientation[3]);
    m_dwFlags = o.m_dwFlags;
    m_dwModuleFlags = o.m_dwModuleFlags;
    // This is the object's own record, not owned by the dialog until an attach or edit replaces it
    // with one the dialog made.
    m_pStrategy = o.m_pStrategy;

    ShowGameText(m_nameEdit, m_strName);
    findChild<QLineEdit*>("stat0")->setText(QString::number(m_dwVersion));
    findChild<QLineEdit*>("stat1")->setText(m_strPolygons);
    findChild<QLineEdit*>("stat2")->setText(m_strVertices);
    // An orientation that is no number shows as empty edits, never as "nan"; one that cannot be
    // drawn (not finite, or turning the object past the level's range) may be typed anew.
    for (int i = 0; i < 3; ++i) {
        // Slot i shows coordinate kPositionEditAxis[i], and OnOK reads back through the same
        // mapping.
        m_positionEdits[i]->setText(QString::number(m_nPosition[kPositionEditAxis[i]]));
        m_orientationEdits[i]->setText(std::isfinite(m_fOrientation[i]) ? QString::number(m_fOrientation[i])
                                                                        : QString());
    }
    m_orientationEdits[3]->setText(std::isfinite(o.m_qOrientation[3]) ? QString::number(m_nOrientationW)
                                                                      : QString());
    // Only the object's own placement decides: a shape whose vertices are no numbers is not
    // mended by any rotation.
    m_bOrientationEditable = !scene::ObjectPlacementFits(o, o.m_vPosition, o.m_qOrientation);
    for (QLineEdit* edit : m_orientationEdits) {
        edit->setReadOnly(!m_bOrientationEditable);
        // Cleared after the text is set so OnOK's isModified check sees only what the designer
        // typed.
        edit->setModified(false);
    }
    // An object drawn nowhere (its vertices are no finite numbers) has no box: the edits stay
    // empty rather than show the far corners a box starts from.
    const bool boxed = o.m_vMax[0] >= o.m_vMin[0] && o.m_vMax[1] >= o.m_vMin[1] && o.m_vMax[2] >= o.m_vMin[2];
    for (int i = 0; i < 6; ++i)
        findChild<QLineEdit*>(QString("box%1").arg(i))
            ->setText(boxed ? QString::number(m_nBox[i]) : QString());
    ShowFlags();
    EnableButtons();
}

// A module lists BASE when set, then MODULE and its named module flags, and returns before the
// placed-object bits. Otherwise each set bit of the table is named, so flags 0x400 | 0x8000 give
// PLACED_OBJECT and LOADONPC.
QStringList CObjectPropertiesDlg::FlagNames() const {
    QStringList names;
    if (m_dwFlags & OBJFLAG_MODULE) {
        if (m_dwFlags & OBJFLAG_BASE)
            names << "BASE";
        names << "MODULE";
        if (m_dwModuleFlags & MODULE_FLAG_AIRDUCT)
            names << "MODULE_FLAG_AIRDUCT";
        if (m_dwModuleFlags & MODULE_FLAG_DRAW_SKY)
            names << "MODULE_FLAG_DRAW_SKY";
        return names;
    }
    const std::pair<std::uint32_t, const char*> placed[] = {{0x400, "PLACED_OBJECT"},
                                                            {0x800, "MARINEGAME_OBJECT"},
                                                            {0x1000, "VESSIDGAME_OBJECT"},
                                                            {0x2000, "THAROKGAME_OBJECT"},
                                                            {0x8000, "LOADONPC"},
                                                            {0x100000, "NOEASYLEVELPLACEMENT"},
                                                            {0x200000, "NOMEDIUMLEVELPLACEMENT"},
                                                            {0x400000, "NOHARDLEVELPLACEMENT"}};
    for (const auto& [bit, name] : placed)
        if (m_dwFlags & bit)
            names << name;
    return names;
}

void CObjectPropertiesDlg::ShowFlags() {
    // m_bIsModule follows the flags each time they change and drives EnableButtons.
    m_bIsModule = (m_dwFlags & OBJFLAG_MODULE) != 0;
    m_isModuleBox->setChecked(m_bIsModule);
    m_flagsList->clear();
    m_flagsList->addItems(FlagNames());
}

void CObjectPropertiesDlg::EnableButtons() {
    // Modules get the Visuals and Adjacents lists; only a non-module gets the strategy menu.
    m_adjacentsButton->setEnabled(m_bIsModule);
    m_visualsButton->setEnabled(m_bIsModule);
    m_strategyButton->setEnabled(!m_bIsModule);
}

void CObjectPropertiesDlg::OnIsModuleClicked() {
    // Ticking swaps PLACED_OBJECT for MODULE and unticking swaps back; all other bits are kept.
    if (m_isModuleBox->isChecked())
        m_dwFlags = (m_dwFlags & ~OBJFLAG_PLACED_OBJECT) | OBJFLAG_MODULE;
    else
        m_dwFlags = (m_dwFlags & ~OBJFLAG_MODULE) | OBJFLAG_PLACED_OBJECT;
    ShowFlags();
    EnableButtons();
}

void CObjectPropertiesDlg::OnChangeFlags() {
    CChangeFlagsDlg dialog(this);
    // The flag dialog gets names and values in table order along with the current flags; Cancel
    // leaves the flags as they were.
    for (const NAMEDFLAG& flag : kObjectFlagNames) {
        dialog.m_Names.push_back(flag.pszName);
        dialog.m_Values.push_back(flag.dwValue);
    }
    dialog.m_dwFlags = m_dwFlags;
    if (RunModal(dialog) != IDOK)
        return;
    m_dwFlags = dialog.m_dwFlags;
    ShowFlags();
    EnableButtons();
}

void CObjectPropertiesDlg::OnAdvanced() {
    CBrowsePolygonsDlg dialog(this, m_pObject);
    RunModal(dialog);
    EnableButtons();
}

void CObjectPropertiesDlg::OnVisuals() {
    CModuleListDlg dialog(this, m_pObject, CModuleListDlg::VisualModules, "Visual Modules");
    RunModal(dialog);
}

void CObjectPropertiesDlg::OnAdjacents() {
    CModuleListDlg dialog(this, m_pObject, CModuleListDlg::AdjacentModules, "Adjacent Modules");
    RunModal(dialog);
}

// Without a strategy only Attach is offered. With one, Detach always is and Edit only for
// kStrategyKind, matching the guard in OnEditStrategy.
CObjectPropertiesDlg::StrategyMenuState CObjectPropertiesDlg::GetStrategyMenuState() const {
    if (m_pStrategy)
        return {false, m_pStrategy->m_dwType == kStrategyKind, true};
    return {true, false, false};
}

void CObjectPropertiesDlg::OnStrategyButton() {
    QMenu menu(this);
    const StrategyMenuState state = GetStrategyMenuState();
    menu.addAction("&Attach new Strategy...", this, [this] { OnAttachStrategy(); })->setEnabled(state.attach);
    menu.addAction("&Edit Strategy...", this, [this] { OnEditStrategy(); })->setEnabled(state.edit);
    menu.addAction("&Detach Strategy", this, [this] { OnDetachStrategy(); })->setEnabled(state.detach);
    // The menu opens at the button's top-right corner.
    menu.exec(m_strategyButton->mapToGlobal(QPoint(m_strategyButton->width(), 0)));
}

void CObjectPropertiesDlg::OnAttachStrategy() {
    CObjectStrategyDlg dialog(this);
    if (RunModal(dialog) != IDOK)
        return;
    // A new record of kStrategyKind with number 0. A record the dialog already owned is deleted,
    // while the object's own stays with it until OnOK replaces it.
    auto* strategy = new CZorStrategy;
    strategy->m_dwType = kStrategyKind;
    strategy->m_dwNumber = 0;
    writeStrategy(*strategy, dialog);
    if (m_bOwnsStrategy)
        delete m_pStrategy;
    m_pStrategy = strategy;
    m_bOwnsStrategy = true;
    m_bStrategyChanged = true;
}

void CObjectPropertiesDlg::OnEditStrategy() {
    if (!m_pStrategy || m_pStrategy->m_dwType != kStrategyKind)
        return;
    CObjectStrategyDlg dialog(this);
    // Read back from the same offsets writeStrategy stores to, with integrity and explosion turned
    // back into signed numbers.
    dialog.m_dwType = platform::loadU32le(m_pStrategy->m_Inline + 0);
    dialog.m_dwSubtype = platform::loadU32le(m_pStrategy->m_Inline + 4);
    dialog.m_dwMass = platform::loadU32le(m_pStrategy->m_Inline + 8);
    dialog.m_nIntegrity = static_cast<int>(platform::loadU32le(m_pStrategy->m_Inline + 12));
    dialog.m_nExplosion = static_cast<int>(platform::loadU32le(m_pStrategy->m_Inline + 16));
    if (RunModal(dialog) != IDOK)
        return;
    if (!m_bOwnsStrategy) {
        // Edited on a copy: Cancel on this dialog leaves the object's own record alone.
        auto* copy = new CZorStrategy(*m_pStrategy);
        m_pStrategy = copy;
        m_bOwnsStrategy = true;
    }
    writeStrategy(*m_pStrategy, dialog);
    m_bStrategyChanged = true;
}

// Only an owned record is deleted; the object keeps its own until OnOK passes the null to
// SetStrategy.
void CObjectPropertiesDlg::OnDetachStrategy() {
    if (m_bOwnsStrategy)
        delete m_pStrategy;
    m_pStrategy = nullptr;
    m_bOwnsStrategy = false;
    m_bStrategyChanged = true;
}

void CObjectPropertiesDlg::OnGoto() {
    // Set before accept so the caller can see it after the close; accept still runs OnOK, so a
    // refused input keeps the dialog open with m_bGoto already 1.
    m_bGoto = 1;
    accept();
}

bool CObjectPropertiesDlg::OnOK() {
    std::string name;
    // Every check runs before any write, so the first refused input returns false with members and
    // object untouched.
    if (!ReadGameText(this, m_nameEdit, name))
        return false;
    std::int32_t position[3];
    // Read by slot but stored by axis, so position is in X, Y, Z order.
    for (int i = 0; i < 3; ++i)
        if (!ReadSigned(this, m_positionEdits[i], INT32_MIN, INT32_MAX, position[kPositionEditAxis[i]]))
            return false;
    // Only an orientation the designer typed is written back: all four numbers of it.
    float orientation[4] = {};
    // The orientation counts as typed only when the edits were writable and one of them changed;
    // then all four must parse.
    const bool turned =
        m_bOrientationEditable && std::any_of(std::begin(m_orientationEdits), std::end(m_orientationEdits),
                                              [](QLineEdit* e) { return e->isModified(); });
    for (int i = 0; turned && i < 4; ++i) {
        double value = 0;
        if (!ReadFloat(this, m_orientationEdits[i], value))
            return false;
        orientation[i] = static_cast<float>(value);
    }
    if (m_pObject) {
        // The place the object will have (an axis whose whole number was not changed keeps its
        // own value) under the one rule of every edit: nothing that can be drawn stops being so.
        const CZorObject2& o = *m_pObject;
        float placed[3];
        int movedAxis = -1;
        for (int i = 0; i < 3; ++i) {
            // Compared with the shown whole number, so an axis left alone keeps its fractional
            // value and a changed axis is placed exactly at the typed integer.
            const bool changed = position[i] != items::TruncateToInt32(o.m_vPosition[i]);
            placed[i] = changed ? static_cast<float>(position[i]) : o.m_vPosition[i];
            // The first changed axis picks the edit that a position refusal focuses.
            if (changed && movedAxis < 0)
                movedAxis = i;
        }
        const float* turnedTo = turned ? orientation : o.m_qOrientation;
        if ((turned || movedAxis >= 0) && !scene::ObjectEditFaults(o, placed, turnedTo).empty()) {
            // The turn is tested again at the old position: if it faults there the orientation is
            // blamed, otherwise the position is.
            if (turned && !scene::ObjectEditFaults(o, o.m_vPosition, orientation).empty()) {
                RefuseValue(m_orientationEdits[0],
                            "This orientation turns the object past the level's range: please "
                            "enter a rotation (a quaternion of length 1).");
                return false;
            }
            int edit = 0;
            // Finds the slot that shows the moved axis, stopping at slot 2 if no earlier slot
            // matches.
            while (edit < 2 && kPositionEditAxis[edit] != (movedAxis < 0 ? 0 : movedAxis))
                ++edit;
            RefuseValue(m_positionEdits[edit],
                        QString("This position carries the object past the level's range: please enter a "
                                "position that keeps it between %1 and %2.")
                            .arg(qlonglong(scene::kLowestLevelPosition))
                            .arg(qlonglong(scene::kHighestLevelPosition)));
            return false;
        }
    }
    m_strName = std::move(name);
    std::copy(position, position + 3, m_nPosition);
    if (turned) {
        std::copy(orientation, orientation + 3, m_fOrientation);
        // The member W is truncated as on load, while the object below receives the full float.
        m_nOrientationW = items::TruncateToInt32(orientation[3]);
    }
    if (!m_pObject)
        return true;
    CZorObject2& o = *m_pObject;
    if (turned)
        std::copy(orientation, orientation + 4, o.m_qOrientation);
    o.m_dwFlags = m_dwFlags;
    // Module flags are cleared once the object is no longer a module.
    o.m_dwModuleFlags = (m_dwFlags & OBJFLAG_MODULE) ? m_dwModuleFlags : 0;
    bool moved = false;
    // Only changed axes are written, so untouched ones keep their fractions.
    for (int i = 0; i < 3; ++i)
        if (m_nPosition[i] != items::TruncateToInt32(o.m_vPosition[i])) {
            o.m_vPosition[i] = static_cast<float>(m_nPosition[i]);
            moved = true;
        }
    // The vertex buffer is rebuilt only when the placement changed.
    if (moved || turned)
        o.BuildVertexBuffer();
    o.SetName(m_strName.c_str());
    // The object's strategy is replaced only after an attach, edit or detach.
    if (m_bStrategyChanged) {
        o.SetStrategy(m_pStrategy); // the object takes it over
        // Cleared so the destructor leaves the record to the object.
        m_bOwnsStrategy = false;
    }
    return true;
}

} // namespace dialogs
