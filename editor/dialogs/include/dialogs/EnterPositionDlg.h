#pragma once

// "Enter Position": three coordinates typed as numbers (the player start's position).

#include <dialogs/ItemDialog.h>

class QLineEdit;

namespace dialogs {

class CEnterPositionDlg : public CItemDialog {
public:
    explicit CEnterPositionDlg(QWidget* parent = nullptr);
    QLineEdit* m_edits[3] = {};
    float m_fX = 0, m_fY = 0, m_fZ = 0;

protected:
    void OnInitDialog() override;
    bool OnOK() override;
};

} // namespace dialogs
