/*
 * A frame-drawn line edit that stays hidden until Show places, selects and focuses it. Enter,
 * Return and Escape go to the owner as CTRLMSG_KEY messages, and focus loss goes to it through
 * SendFocusLostMsg. The edit hides itself only when the owner answers nonzero.
 */
#include <QCursor>
#include <QKeyEvent>
#include <platform/WindowMessages.h>
#include <uikit/CtrlMsgInfo.h>
#include <uikit/InPlaceEdit.h>

namespace uikit {

CInPlaceEdit::CInPlaceEdit(QWidget* owner, QWidget* parent) : QLineEdit(parent), m_pOwner(owner) {
    setFrame(true);
    hide();
}

void CInPlaceEdit::Show(const QRect& rect) {
    if (isVisible() || rect.isEmpty())
        return;
    setGeometry(rect);
    setTextMargins(2, 0, 0, 0);
    show();
    // The old text is selected so that the first key typed replaces it.
    selectAll();
    update();
    setFocus();
}

void CInPlaceEdit::Hide() {
    if (!isVisible())
        return;
    hide();
    if (m_pOwner)
        m_pOwner->setFocus();
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    const bool escape = event->key() == Qt::Key_Escape;
    // Every key but these three keeps its ordinary line-edit behaviour.
    if (!escape && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // Return and Enter both map to VK_RETURN_KEY; the second isVisible check skips Hide when the
    // owner has already hidden the edit.
    if (SendCtrlMsg(m_pOwner, this, CTRLMSG_KEY, escape ? VK_ESCAPE_KEY : VK_RETURN_KEY) && isVisible())
        Hide();
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!isVisible())
        return;
    if (SendFocusLostMsg(m_pOwner, this) && isVisible())
        Hide();
}

} // namespace uikit
