#pragma once

// The "..." button a list shows beside the edit field; a click, Escape and the loss of the
// focus are reported to the owner ("ipc_CtrlMsg").

#include <QPushButton>
#include <platform/WinUser.h>

namespace uikit {

class CInPlaceButton : public QPushButton {
public:
    // nID is the control id the button reports with its clicks.
    CInPlaceButton(QWidget* owner, QWidget* parent, UINT nID = 2);

    void Show(const QRect& rect);
    void Hide();
    bool IsBusy() const { return m_bBusy; }
    UINT GetCtrlId() const { return m_nID; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QWidget* m_pOwner;
    bool m_bBusy = false;
    UINT m_nID;
};

} // namespace uikit
