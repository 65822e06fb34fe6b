#pragma once

// "Rotate UV Coordinates": the centre (U, V), the angle and the direction of a rotation of the
// selected polygons' texture coordinates. The direction starts unset, so the designer has to
// pick one; OK without a direction is refused. For the texturing commands:
//
//   dialogs::CRotateUVDlg dialog(view);
//   dialog.m_fCentreU = dialog.m_fCentreV = 0.5f;
//   if (dialogs::RunModal(dialog) == IDOK)
//       rotate(dialog.m_fCentreU, dialog.m_fCentreV, dialog.m_fAngle, dialog.m_nDirection);

#include <dialogs/ItemDialog.h>

class QButtonGroup;
class QLineEdit;

namespace dialogs {

class CRotateUVDlg : public CItemDialog {
public:
    enum Direction : int { Clockwise = 0, CounterClockwise = 1 };
    explicit CRotateUVDlg(QWidget* parent = nullptr);
    float m_fCentreU = 0, m_fCentreV = 0;
    float m_fAngle = 0; // degrees
    int m_nDirection = -1;

    QLineEdit* m_uEdit = nullptr;
    QLineEdit* m_vEdit = nullptr;
    QLineEdit* m_angleEdit = nullptr;
    QButtonGroup* m_direction = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;
};

} // namespace dialogs
