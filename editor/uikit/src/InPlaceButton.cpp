/*
 * A "..." push button that stays hidden until Show places it, and that talks to its owner only
 * through control messages. A click sends CTRLMSG_BUTTON with the id given at construction. Escape
 * sends CTRLMSG_KEY. Losing focus asks the owner, through SendFocusLostMsg, whether the button
 * should hide.
 */
#include <QCursor>
#include <QKeyEvent>
#include <platform/WindowMessages.h>
#include <uikit/CtrlMsgInfo.h>
#include <uikit/InPlaceButton.h>

namespace uikit {

CInPlaceButton::CInPlaceButton(QWidget* owner, QWidget* parent, UINT nID)
    : QPushButton("...", parent), m_pOwner(owner), m_nID(nID) {
    hide();
    connect(this, &QPushButton::clicked, this, [this] {
        // While the owner handles the click, focusOutEvent ignores focus loss, so a window the
        // owner opens does not hide the button or end the owner's work.
        m_bBusy = true;
        SendCtrlMsg(m_pOwner, nullptr, CTRLMSG_BUTTON, m_nID);
        m_bBusy = false;
    });
}

void CInPlaceButton::Show(const QRect& rect) {
    // A second Show while visible keeps the first geometry, and an empty rectangle never shows the
    // button.
    if (isVisible() || rect.isEmpty())
        return;
    setGeometry(rect);
    show();
    update();
}

void CInPlaceButton::Hide() {
    if (!isVisible())
        return;
    hide();
    if (m_pOwner)
        m_pOwner->setFocus();
}

void CInPlaceButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    SendCtrlMsg(m_pOwner, this, CTRLMSG_KEY, VK_ESCAPE_KEY);
}

void CInPlaceButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    if (!isVisible() || m_bBusy)
        return;
    // A nonzero reply lets the button hide; visibility is checked again because the owner may
    // already have hidden it while answering.
    if (SendFocusLostMsg(m_pOwner, this) && isVisible())
        Hide();
}

} // namespace uikit
