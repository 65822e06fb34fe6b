#pragma once

// A two-number texture-coordinate dialog (U and V) whose caller names it: the caption, the line
// above the numbers and the two labels. The texturing commands use it to shift and to scale the
// texture coordinates of the selected polygons:
//
//   dialogs::CTexOpDlg dialog(view);
//   dialog.m_strCaption = "Shift Texture";
//   dialog.m_strPrompt = "Shift the texture coordinates by :";
//   dialog.m_fU = 0.5f;
//   if (dialogs::RunModal(dialog) == IDOK) use(dialog.m_fU, dialog.m_fV);

#include <dialogs/ItemDialog.h>

class QLabel;
class QLineEdit;

namespace dialogs {

class CTexOpDlg : public CItemDialog {
public:
    explicit CTexOpDlg(QWidget* parent = nullptr);
    float m_fU = 0, m_fV = 0;
    QString m_strULabel = "U - Coord";
    QString m_strVLabel = "V - Coord";
    QString m_strPrompt;
    QString m_strCaption = "TEXOP";

    QLineEdit* m_uEdit = nullptr;
    QLineEdit* m_vEdit = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_uLabel = nullptr;
    QLabel* m_vLabel = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;
};

} // namespace dialogs
