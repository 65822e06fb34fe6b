#pragma once

// The edit field a list shows over the entry being renamed. Escape and Return and the loss
// of the focus are reported to the owner ("ipc_CtrlMsg"); when the owner agrees the field
// hides itself and gives the focus back.

#include <QLineEdit>
#include <platform/WinUser.h>

namespace uikit {

class CInPlaceEdit : public QLineEdit {
public:
    // The owner is the parent given here (the list that reports go to).
    CInPlaceEdit(QWidget* owner, QWidget* parent);

    // Nothing when already visible or the rectangle is empty.
    void Show(const QRect& rect);
    void Hide();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QWidget* m_pOwner;
};

} // namespace uikit
