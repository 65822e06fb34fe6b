/*
 * A two-number dialog that callers fill before opening. They set the caption, prompt, labels and
 * m_fU and m_fV. OnInitDialog pushes these into the widgets, and OnOK parses both edits and stores
 * them only when both read.
 */
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <dialogs/TexOpDlg.h>

namespace dialogs {

CTexOpDlg::CTexOpDlg(QWidget* parent) : CItemDialog(parent, "TEXOP") {
    setObjectName("TexOpDlg");
    auto* grid = new QGridLayout;
    m_prompt = new QLabel(this);
    m_uLabel = new QLabel(this);
    m_vLabel = new QLabel(this);
    m_uEdit = new QLineEdit(this);
    m_uEdit->setObjectName("u");
    m_vEdit = new QLineEdit(this);
    m_vEdit->setObjectName("v");
    grid->addWidget(m_prompt, 0, 0, 1, 2);
    grid->addWidget(m_uLabel, 1, 0);
    grid->addWidget(m_uEdit, 1, 1);
    grid->addWidget(m_vLabel, 2, 0);
    grid->addWidget(m_vEdit, 2, 1);
    Body()->addLayout(grid);
}

void CTexOpDlg::OnInitDialog() {
    // The texts are applied at initialisation rather than in the constructor, so members set after
    // construction take effect.
    setWindowTitle(m_strCaption);
    m_prompt->setText(m_strPrompt);
    m_uLabel->setText(m_strULabel);
    m_vLabel->setText(m_strVLabel);
    // Nine significant digits let a float survive the trip to text and back.
    m_uEdit->setText(QString::number(m_fU, 'g', 9));
    m_vEdit->setText(QString::number(m_fV, 'g', 9));
}

bool CTexOpDlg::OnOK() {
    double u = 0, v = 0;
    if (!ReadFloat(this, m_uEdit, u) || !ReadFloat(this, m_vEdit, v))
        return false;
    m_fU = static_cast<float>(u);
    m_fV = static_cast<float>(v);
    return true;
}

} // namespace dialogs
