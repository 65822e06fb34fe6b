#pragma once

// "Move Camera To": a position typed as three whole numbers, or a scene item found through
// the item browser.

#include <cstdint>
#include <dialogs/ItemDialog.h>

class CZorScene2;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dialogs {

class CMoveCameraDlg : public CItemDialog {
public:
    explicit CMoveCameraDlg(QWidget* parent = nullptr);
    void OnModeChosen(int mode);
    void OnBrowse();

    CZorScene2* m_pScene = nullptr;
    int m_nMode = 0; // 0: a position, 1: a scene item
    std::int32_t m_nX = 0, m_nY = 0, m_nZ = 0;
    QString m_strItem;

    QLineEdit* m_itemEdit = nullptr;
    QLineEdit* m_edits[3] = {}; // X, Y, Z
    QPushButton* m_browseButton = nullptr;
    QRadioButton* m_modeButtons[2] = {};

protected:
    void OnInitDialog() override;
    bool OnOK() override;
};

} // namespace dialogs
