/*
 * Lets the user pick one polygon of the current polygon set and edit its three flags and the u,v
 * of up to four corners. OnInitDialog fills the object list with the set's groups. Each item holds
 * a raw pointer to its POLYGROUP, and choosing an object fills the polygon list with pointers into
 * that group's polygon array. Changes are written straight into the selected POLYREC and reported
 * through the router, and ShowPolygon lets a caller refresh the fields. m_coords holds the eight
 * values last shown or accepted, m_shownText and m_shownValue hold what each field showed, and
 * m_bShowing marks the panel's own refreshes so that the edit handlers write nothing back during
 * them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <platform/GameTextQt.h>
#include <platform/Prompts.h>
#include <platform/WindowMessages.h>
#include <skinwright/ImageFit.h>
#include <skinwright/StudioPanels.h>

namespace {

// A group's object name as the level holds it (game text), as the lists show it.
QString GroupName(const POLYGROUP& group) {
    // A group with a null name is listed under an empty name.
    return platform::gameTextToQString(group.pszObjectName ? group.pszObjectName : "");
}

// Up-down positions run from 0 to 256 in steps of 1/256, so the values an up-down can set run from
// 0 to 1 inclusive.
constexpr float kUpDownStep = 0.00390625f; // 1/256
constexpr int kUpDownLowest = 0;
constexpr int kUpDownHighest = 256;
// The & marks each box's keyboard shortcut; kFlagNames holds the object names in the same order.
const char* const kFlagTexts[3] = {"Polygon is &invisible", "Polygon is double-&sided",
                                   "Polygon is &translucent"};
const char* const kFlagNames[3] = {"invisible", "doubleSided", "translucent"};

} // namespace

CPolygonUVPanel::CPolygonUVPanel(StudioRouter& router, QWidget* parent)
    : StudioPanel(router, parent, QSize(320, 300)) {
    setObjectName("uv");
    auto* objectsLabel = new QLabel("Available &Objects :", this);
    objectsLabel->setGeometry(6, 4, 150, 16);
    m_objects = new QComboBox(this);
    m_objects->setObjectName("objects");
    m_objects->setGeometry(6, 20, 150, 22);
    objectsLabel->setBuddy(m_objects);
    auto* polygonsLabel = new QLabel("Available &Polygons :", this);
    polygonsLabel->setGeometry(164, 4, 150, 16);
    m_polygons = new QComboBox(this);
    m_polygons->setObjectName("polygons");
    m_polygons->setGeometry(164, 20, 150, 22);
    polygonsLabel->setBuddy(m_polygons);
    // m_flags 0, 1 and 2 stand for bFlag1, bDoubleSided and bTransparent in every method that
    // reads or writes them.
    for (int i = 0; i < 3; ++i) {
        m_flags[std::size_t(i)] = new QCheckBox(kFlagTexts[i], this);
        m_flags[std::size_t(i)]->setObjectName(kFlagNames[i]);
        m_flags[std::size_t(i)]->setGeometry(6, 50 + i * 20, 300, 18);
        connect(m_flags[std::size_t(i)], &QCheckBox::clicked, this, [this] { OnFlagClicked(); });
    }
    for (int corner = 0; corner < 4; ++corner) {
        auto* box = new QGroupBox(QString("Poly Point &%1:").arg(corner + 1), this);
        // Corner boxes sit two to a row: corner index 2 lands at x 6, y 206.
        box->setGeometry(6 + (corner % 2) * 156, 116 + (corner / 2) * 90, 150, 84);
        for (int axis = 0; axis < 2; ++axis) {
            // Fields are numbered corner*2+axis, the layout of pTexCoords: the u of the first
            // corner is 0 and the v of the fourth is 7.
            const int field = corner * 2 + axis;
            auto* label = new QLabel(axis == 0 ? "U =" : "V =", box);
            label->setGeometry(8, 22 + axis * 28, 28, 20);
            auto* edit = new QLineEdit(box);
            edit->setObjectName(QString("%1%2").arg(axis == 0 ? "u" : "v").arg(corner + 1));
            edit->setGeometry(38, 22 + axis * 28, 80, 22);
            m_fields[std::size_t(field)] = edit;
            for (int up = 0; up < 2; ++up) {
                auto* button = new QToolButton(box);
                button->setArrowType(up == 0 ? Qt::UpArrow : Qt::DownArrow);
                button->setObjectName(edit->objectName() + (up == 0 ? "Up" : "Down"));
                button->setGeometry(120, 22 + axis * 28 + up * 11, 18, 11);
                button->setAutoRepeat(true);
                // Buttons are stored at field*2+up; the up arrow steps the position by +1 and the
                // down arrow by -1.
                m_updowns[std::size_t(field * 2 + up)] = button;
                connect(button, &QToolButton::clicked, this,
                        [this, field, up] { OnUpDown(field, up == 0 ? 1 : -1); });
            }
            connect(edit, &QLineEdit::textEdited, this, [this] { OnCoordinateEdited(); });
            connect(edit, &QLineEdit::editingFinished, this, [this, field] { OnCoordinateLeft(field); });
        }
    }
    connect(m_objects, &QComboBox::activated, this, [this] { OnObjectChange(); });
    connect(m_polygons, &QComboBox::activated, this, [this] { OnPolygonChange(); });
}

void CPolygonUVPanel::OnInitDialog() {
    // The up-downs start at the bottom of their range at every run of the dialog.
    m_upDownPositions.fill(kUpDownLowest);
    m_objects->clear();
    for (std::uint32_t g = 0; m_pPolySet && g < m_pPolySet->dwGroupCount; ++g) {
        POLYGROUP& group = m_pPolySet->pGroups[g];
        m_objects->addItem(GroupName(group), QVariant::fromValue(static_cast<void*>(&group)));
    }
    // With no groups both lists stay empty, and OnObjectChange returns before it reaches the
    // router.
    m_objects->setCurrentIndex(m_objects->count() ? 0 : -1);
    OnObjectChange();
}

// The lists hold raw pointers into the polygon set, so the set must outlive their contents; no
// selection gives null.
POLYREC* CPolygonUVPanel::Current() const {
    return m_polygons->currentIndex() < 0 ? nullptr
                                          : static_cast<POLYREC*>(m_polygons->currentData().value<void*>());
}

void CPolygonUVPanel::OnObjectChange() {
    m_polygons->clear();
    auto* group = m_objects->currentIndex() < 0
                      ? nullptr
                      : static_cast<POLYGROUP*>(m_objects->currentData().value<void*>());
    if (!group)
        return;
    for (std::uint32_t i = 0; i < group->dwPolygonCount; ++i)
        m_polygons->addItem(GroupName(*group) + QString::asprintf("::%u", i),
                            QVariant::fromValue(static_cast<void*>(&group->pPolygons[i])));
    m_polygons->setCurrentIndex(m_polygons->count() ? 0 : -1);
    // The router hears of the shown group before OnPolygonChange reports its first polygon.
    m_router.OnGroupShown(group, this);
    OnPolygonChange();
}

void CPolygonUVPanel::OnPolygonChange() {
    POLYREC* polygon = Current();
    if (!polygon)
        return;
    ShowFields(*polygon);
    m_router.OnPolygonChanged(polygon, this);
}

void CPolygonUVPanel::ShowPolygon(POLYREC* polygon) {
    if (polygon)
        ShowFields(*polygon);
}

void CPolygonUVPanel::ShowFields(const POLYREC& polygon) {
    m_bShowing = true;
    m_flags[0]->setChecked(polygon.bFlag1 != 0);
    m_flags[1]->setChecked(polygon.bDoubleSided != 0);
    m_flags[2]->setChecked(polygon.bTransparent != 0);
    // At most four corners are shown. Fields past the polygon's corner count are blanked, and a
    // polygon with no coordinate array shows the previous m_coords values.
    const std::uint32_t shown = std::min<std::uint32_t>(polygon.dwVertexCount, 4);
    for (std::uint32_t k = 0; k < 8; ++k) {
        if (k < shown * 2 && polygon.pTexCoords)
            m_coords[k] = polygon.pTexCoords[k];
        if (k < shown * 2)
            ShowField(int(k));
        else
            m_fields[k]->setText(m_shownText[k] = QString());
        // All bad marks are cleared, so leaving a field after a refresh brings no message.
        m_badField[k] = false;
    }
    // Fields 6 and 7 are enabled only for polygons with four or more corners; a triangle leaves
    // them blank and disabled.
    EnableFourthCorner(polygon.dwVertexCount >= 4);
    m_bShowing = false;
}

void CPolygonUVPanel::ShowField(int field) {
    // A coordinate that is no finite number (a level may hold one) shows as an empty field.
    const float value = m_coords[std::size_t(field)];
    m_shownValue[std::size_t(field)] = value;
    // Six significant digits are used, so 0.123456789 shows as 0.123457. m_shownValue keeps the
    // exact float so that a refused edit can restore it.
    m_shownText[std::size_t(field)] =
        std::isfinite(value) ? QString::number(double(value), 'g', 6) : QString();
    m_fields[std::size_t(field)]->setText(m_shownText[std::size_t(field)]);
}

void CPolygonUVPanel::EnableFourthCorner(bool on) {
    for (int field = 6; field < 8; ++field) {
        m_fields[std::size_t(field)]->setEnabled(on);
        UpDown(field, true)->setEnabled(on);
        UpDown(field, false)->setEnabled(on);
    }
}

// Only enabled fields whose text differs from what was last shown are parsed, so an untouched
// field keeps its exact float rather than its rounded text. Good fields reach m_coords even when
// another field is bad, and the result is false if any changed field is bad.
bool CPolygonUVPanel::ReadFields() {
    bool all = true;
    const POLYREC* polygon = Current();
    for (int k = 0; k < 8; ++k) {
        if (!m_fields[std::size_t(k)]->isEnabled() ||
            m_fields[std::size_t(k)]->text() == m_shownText[std::size_t(k)])
            continue;
        bool ok = false;
        const float value = m_fields[std::size_t(k)]->text().trimmed().toFloat(&ok);
        m_badField[std::size_t(k)] =
            // A value whose texels would pass the largest float is refused like text that is no
            // number: the level would write it as infinity.
            !ok || !std::isfinite(value) ||
            (polygon && !skinwright::CoordinateFitsImage(value, k, polygon->pImage));
        if (m_badField[std::size_t(k)])
            all = false;
        else
            m_coords[std::size_t(k)] = value;
    }
    return all;
}

void CPolygonUVPanel::WritePolygon(POLYREC& polygon) {
    const std::uint32_t count = std::min<std::uint32_t>(polygon.dwVertexCount, 4);
    // The count is capped at the polygon's corners, up to four, so a triangle's six floats are
    // never overrun.
    for (std::uint32_t k = 0; polygon.pTexCoords && k < count * 2; ++k)
        polygon.pTexCoords[k] = m_coords[k];
    polygon.bFlag1 = m_flags[0]->isChecked() ? 1 : 0;
    polygon.bDoubleSided = m_flags[1]->isChecked() ? 1 : 0;
    polygon.bTransparent = m_flags[2]->isChecked() ? 1 : 0;
}

void CPolygonUVPanel::OnFlagClicked() {
    POLYREC* polygon = Current();
    if (!polygon)
        return;
    // Flag clicks are written at once, whatever state the coordinate fields are in.
    polygon->bFlag1 = m_flags[0]->isChecked() ? 1 : 0;
    polygon->bDoubleSided = m_flags[1]->isChecked() ? 1 : 0;
    polygon->bTransparent = m_flags[2]->isChecked() ? 1 : 0;
    m_router.OnPolygonChanged(polygon, this);
}

void CPolygonUVPanel::OnCoordinateEdited() {
    POLYREC* polygon = Current();
    if (m_bShowing || !polygon)
        return;
    // Half-typed numbers ("0.", "-") are normal while typing: nothing is written until every
    // field parses, and a field still wrong is reported once when it is left.
    if (!ReadFields())
        return;
    WritePolygon(*polygon);
    m_router.OnPolygonChanged(polygon, this);
}

void CPolygonUVPanel::OnCoordinateLeft(int field) {
    if (m_bShowing || !m_badField[std::size_t(field)])
        return;
    ++m_nErrorsShown;
    MessageBoxA(platform::ui::hwndFromObject(window()), "Please enter a number.", "Texture Polygons", MB_OK);
    POLYREC* polygon = Current();
    if (!polygon)
        return;
    // While it was typed, the field's text parsed now and then ("3e3" on the way to "3e36") and
    // was written: the refused text takes back the value the field had before it was typed.
    if (polygon->pTexCoords &&
        std::uint32_t(field) < std::min<std::uint32_t>(polygon->dwVertexCount, 4) * 2) {
        polygon->pTexCoords[field] = m_shownValue[std::size_t(field)];
        m_router.OnPolygonChanged(polygon, this);
    }
    // The refresh resets every field to the polygon's values and clears all bad marks, so other
    // fields' unaccepted text is dropped as well.
    ShowFields(*polygon);
}

void CPolygonUVPanel::OnUpDown(int field, int step) {
    POLYREC* polygon = Current();
    if (!polygon || !m_fields[std::size_t(field)]->isEnabled())
        return;
    // The coordinate takes the up-down's own position before the step, over 256; the position
    // then steps within its range. It never follows the polygon's value.
    int& position = m_upDownPositions[std::size_t(field)];
    // Pending text in the other fields is read first, so WritePolygon does not undo it; a bad
    // field keeps its earlier m_coords value.
    ReadFields();
    // The field's text is ignored. From the start, a first up click sets 0 and a second sets
    // 1/256, which leaves the position at 2.
    m_coords[std::size_t(field)] = float(position) * kUpDownStep;
    m_bShowing = true;
    ShowField(field);
    m_bShowing = false;
    m_badField[std::size_t(field)] = false;
    WritePolygon(*polygon);
    m_router.OnPolygonChanged(polygon, this);
    // The position stays within 0..256, so at 256 each further up click sets 1 again.
    position = std::clamp(position + step, kUpDownLowest, kUpDownHighest);
}
