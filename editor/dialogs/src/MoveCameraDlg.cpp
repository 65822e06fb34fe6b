/*
 * Picks a camera target, either as whole-number X, Y and Z or as a scene item name typed or chosen
 * from the all-items browser. Members carry the values in and out, and m_nMode records which radio
 * was chosen. The chosen mode enables its own fields and disables the other's, and without a scene
 * only the position choice can be used.
 */
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <dialogs/BrowseAllItemsDlg.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/MoveCameraDlg.h>
#include <platform/WinUser.h>

namespace dialogs {

CMoveCameraDlg::CMoveCameraDlg(QWidget* parent) : CItemDialog(parent, "Move Camera To") {
    setObjectName("MoveCameraDlg");
    auto* grid = new QGridLayout;
    m_modeButtons[0] = new QRadioButton("&Move the camera to this position :", this);
    m_modeButtons[1] = new QRadioButton("Move the camera to this scene item :", this);
    grid->addWidget(m_modeButtons[0], 0, 0, 1, 6);
    const char* labels[3] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 3; ++i) {
        m_edits[i] = new QLineEdit(this);
        // The edits are named cameraX, cameraY and cameraZ.
        m_edits[i]->setObjectName(QString("camera") + QChar('X' + i));
        grid->addWidget(new QLabel(labels[i], this), 1, 2 * i);
        grid->addWidget(m_edits[i], 1, 2 * i + 1);
    }
    grid->addWidget(m_modeButtons[1], 2, 0, 1, 6);
    m_itemEdit = new QLineEdit(this);
    m_itemEdit->setObjectName("cameraItem");
    m_browseButton = new QPushButton("&Browse...", this);
    grid->addWidget(m_itemEdit, 3, 0, 1, 5);
    grid->addWidget(m_browseButton, 3, 5);
    Body()->addLayout(grid);
    connect(m_modeButtons[0], &QRadioButton::clicked, this, [this] { OnModeChosen(0); });
    connect(m_modeButtons[1], &QRadioButton::clicked, this, [this] { OnModeChosen(1); });
    connect(m_browseButton, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CMoveCameraDlg::OnInitDialog() {
    const std::int32_t values[3] = {m_nX, m_nY, m_nZ};
    for (int i = 0; i < 3; ++i)
        m_edits[i]->setText(QString::number(values[i]));
    m_itemEdit->setText(m_strItem);
    // Any mode other than 1 is treated as the position mode.
    m_modeButtons[m_nMode == 1 ? 1 : 0]->setChecked(true);
    if (!m_pScene) {
        for (QWidget* w : {static_cast<QWidget*>(m_modeButtons[1]), static_cast<QWidget*>(m_itemEdit),
                           static_cast<QWidget*>(m_browseButton)})
            w->setEnabled(false);
        return;
    }
    OnModeChosen(m_nMode == 1 ? 1 : 0);
}

void CMoveCameraDlg::OnModeChosen(int mode) {
    m_nMode = mode;
    for (QLineEdit* edit : m_edits)
        edit->setEnabled(mode == 0);
    m_itemEdit->setEnabled(mode == 1);
    m_browseButton->setEnabled(mode == 1);
}

void CMoveCameraDlg::OnBrowse() {
    CBrowseAllItemsDlg dialog(this, m_pScene);
    // Only an OK with a non-empty choice replaces the typed name.
    if (RunModal(dialog) == IDOK && !dialog.m_strChosen.isEmpty())
        m_itemEdit->setText(dialog.m_strChosen);
}

bool CMoveCameraDlg::OnOK() {
    std::int32_t values[3];
    // All three coordinates are checked in either mode; the first bad one is refused and nothing
    // is stored.
    for (int i = 0; i < 3; ++i)
        if (!ReadSigned(this, m_edits[i], INT32_MIN, INT32_MAX, values[i]))
            return false;
    m_nX = values[0];
    m_nY = values[1];
    m_nZ = values[2];
    // The item text is stored unchecked; m_nMode was already set by the radio clicks.
    m_strItem = m_itemEdit->text();
    return true;
}

} // namespace dialogs
