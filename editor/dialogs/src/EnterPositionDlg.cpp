/*
 * A dialog that edits a position as three numbers. The constructor builds an X, Y and Z line edit
 * in a grid. OnInitDialog writes m_fX, m_fY and m_fZ into those edits. OnOK parses all three
 * before storing any, so a refused field leaves the whole stored position unchanged.
 */
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <dialogs/EnterPositionDlg.h>

namespace dialogs {

CEnterPositionDlg::CEnterPositionDlg(QWidget* parent) : CItemDialog(parent, "Enter Position") {
    setObjectName("EnterPositionDlg");
    auto* grid = new QGridLayout;
    const char* labels[3] = {"X = ", "Y = ", "Z = "};
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(names[i]);
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(m_edits[i], i, 1);
    }
    Body()->addLayout(grid);
}

void CEnterPositionDlg::OnInitDialog() {
    const float values[3] = {m_fX, m_fY, m_fZ};
    // Nine significant digits in 'g' form are enough for any float to read back as the same value,
    // so opening the dialog and pressing OK changes nothing.
    for (int i = 0; i < 3; ++i)
        m_edits[i]->setText(QString::number(values[i], 'g', 9));
}

bool CEnterPositionDlg::OnOK() {
    float values[3];
    for (int i = 0; i < 3; ++i)
        if (!ReadPosition(this, m_edits[i], values[i]))
            return false;
    m_fX = values[0];
    m_fY = values[1];
    m_fZ = values[2];
    return true;
}

} // namespace dialogs
