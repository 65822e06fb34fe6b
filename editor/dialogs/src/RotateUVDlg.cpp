/*
 * Asks for a rotation centre in U and V, an angle and a direction. OnInitDialog copies the members
 * into the edits and checks the button whose id equals m_nDirection. OnOK parses all three fields
 * and requires a direction before it stores anything, so a refused entry leaves every member
 * unchanged.
 */
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <dialogs/RotateUVDlg.h>

namespace dialogs {

CRotateUVDlg::CRotateUVDlg(QWidget* parent) : CItemDialog(parent, "Rotate UV Coordinates") {
    setObjectName("RotateUVDlg");
    auto* centre = new QGroupBox("Rotation Center :", this);
    auto* centreGrid = new QGridLayout(centre);
    m_uEdit = new QLineEdit(centre);
    m_vEdit = new QLineEdit(centre);
    centreGrid->addWidget(new QLabel("U - Coord :", centre), 0, 0);
    centreGrid->addWidget(m_uEdit, 0, 1);
    centreGrid->addWidget(new QLabel("V -  Coord :", centre), 1, 0);
    centreGrid->addWidget(m_vEdit, 1, 1);
    Body()->addWidget(centre);
    auto* row = new QGridLayout;
    m_angleEdit = new QLineEdit(this);
    row->addWidget(new QLabel("Angle :", this), 0, 0);
    row->addWidget(m_angleEdit, 0, 1);
    m_direction = new QButtonGroup(this);
    auto* clockwise = new QRadioButton("&Clockwise rotation", this);
    auto* counter = new QRadioButton("Counter-clockwise", this);
    // The button ids are the direction values themselves, so checkedId maps straight back to
    // m_nDirection.
    m_direction->addButton(clockwise, Clockwise);
    m_direction->addButton(counter, CounterClockwise);
    row->addWidget(clockwise, 1, 0, 1, 2);
    row->addWidget(counter, 2, 0, 1, 2);
    Body()->addLayout(row);
}

void CRotateUVDlg::OnInitDialog() {
    // Nine significant digits are enough for a float to survive the trip to text and back
    // unchanged.
    m_uEdit->setText(QString::number(m_fCentreU, 'g', 9));
    m_vEdit->setText(QString::number(m_fCentreV, 'g', 9));
    m_angleEdit->setText(QString::number(m_fAngle, 'g', 9));
    // A direction that matches neither id leaves both buttons unchecked, and OnOK then refuses
    // until the user picks one.
    if (QAbstractButton* button = m_direction->button(m_nDirection))
        button->setChecked(true);
}

bool CRotateUVDlg::OnOK() {
    double u = 0, v = 0, angle = 0;
    // The fields are checked in order, and the first one that fails stops the rest.
    if (!ReadFloat(this, m_uEdit, u) || !ReadFloat(this, m_vEdit, v) || !ReadFloat(this, m_angleEdit, angle))
        return false;
    if (m_direction->checkedId() < 0) {
        RefuseValue(m_direction->button(Clockwise), "Please choose the direction of the rotation.");
        return false;
    }
    m_fCentreU = static_cast<float>(u);
    m_fCentreV = static_cast<float>(v);
    m_fAngle = static_cast<float>(angle);
    m_nDirection = m_direction->checkedId();
    return true;
}

} // namespace dialogs
