/*
 * Hosts an existing control in a frameless popup window beside an anchor, and hands the control
 * back when the popup closes. CreatePopup moves the control into the frame and installs an
 * application-wide event filter. The filter passes keys and left clicks inside the frame to the
 * callback, whose answer can swallow the event, close the popup, or both. ClosePopup is the single
 * exit: it notifies the callback, restores the control's parent and geometry, and deletes the
 * frame later. Escape, deactivation, a close event and WM_CANCELMODE all lead there.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <platform/WindowMessages.h>
#include <uikit/QxPopupFrame.h>

namespace uikit {

CQxPopupFrame::CQxPopupFrame() {
    setAttribute(Qt::WA_DeleteOnClose, false); // closing goes through ClosePopup
}

// Restores the control only if ClosePopup never ran and the control is still inside the frame.
CQxPopupFrame::~CQxPopupFrame() {
    if (qApp)
        qApp->removeEventFilter(this);
    // A frame torn down by its parent still hands the control back first.
    if (!m_bClosed && m_pControl && m_pControl->parentWidget() == this) {
        m_pControl->hide();
        m_pControl->setParent(m_hOldParent);
        m_pControl->setGeometry(m_rcOldGeometry);
    }
}

// Prefers a spot below the anchor at its left edge. If too wide, it shifts left to end at the
// anchor's right edge; if too tall, it goes above the anchor; then it is clamped to the screen.
// Example: anchor at (100, 700) sized 80x20, control 200x150, screen 1024x768. Below would end at
// 870, so y becomes 550 and the result is (100, 550, 200x150).
QRect CQxPopupFrame::PlacePopup(const QRect& anchor, const QSize& control, const QSize& screen) {
    // Windows rectangles: right and bottom exclusive.
    const int anchorRight = anchor.left() + anchor.width();
    const int anchorBottom = anchor.top() + anchor.height();
    const int w = control.width(), h = control.height();
    int x = anchor.left(), y = anchorBottom;
    if (x + w > screen.width())
        x = anchorRight - w;
    if (y + h > screen.height())
        y = anchor.top() - h;
    x = std::max(0, std::min(x, screen.width() - w));
    y = std::max(0, std::min(y, screen.height() - h));
    return QRect(x, y, w, h);
}

// On failure the frame deletes itself, so it must be heap-allocated and must not be used after
// FALSE.
BOOL CQxPopupFrame::CreatePopup(QWidget* pControl, QWidget* pAnchor, const QRect* lprcAnchor,
                                IPopupCallback* pCallback) {
    if (!pControl) {
        delete this;
        return FALSE;
    }
    m_pAnchor = pAnchor;
    m_pControl = pControl;
    m_pCallback = pCallback;
    if (m_pCallback && !m_pCallback->CanOpen()) {
        delete this;
        return FALSE;
    }

    QSize screen(1024, 768);
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    const QRect anchor = lprcAnchor ? *lprcAnchor : QRect();
    const QRect place = PlacePopup(anchor, pControl->size(), screen);

    // A control inside another window makes that window the popup's parent; a control that is its
    // own window gets a parentless popup.
    QWidget* frameParent = pControl->window() != pControl ? pControl->window() : nullptr;
    setParent(frameParent, Qt::Popup | Qt::FramelessWindowHint);
    setGeometry(place);

    platform::ui::setMessageHandler(this, [this](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_CANCELMODE) {
            // Cancel-mode becomes a posted close, so the popup closes after the current message is
            // handled.
            PostMessageA(platform::ui::hwndFromObject(this), WM_CLOSE, 0, 0);
            return 0;
        }
        if (message == WM_CLOSE) {
            ClosePopup(TRUE);
            return 0;
        }
        return 0;
    });

    // Parent and geometry are saved before reparenting; ClosePopup and the destructor put them
    // back.
    m_hOldParent = pControl->parentWidget();
    m_rcOldGeometry = pControl->geometry();
    pControl->setParent(this);
    pControl->move(0, 0);
    pControl->show();
    qApp->installEventFilter(this);
    show();
    if (m_pCallback)
        m_pCallback->Opened();
    return TRUE;
}

void CQxPopupFrame::ClosePopup(BOOL bByUser) {
    if (m_bClosed)
        return;
    m_bClosed = true;
    qApp->removeEventFilter(this);
    if (m_pCallback)
        m_pCallback->Closed(bByUser);
    if (m_pControl) {
        m_pControl->hide();
        m_pControl->setParent(m_hOldParent);
        m_pControl->setGeometry(m_rcOldGeometry);
    }
    hide();
    if (m_pAnchor && QApplication::activeWindow() == m_pAnchor->window())
        m_pAnchor->setFocus();
    // Deferred deletion lets callers still on the stack finish, and m_bClosed makes any later call
    // return at once.
    deleteLater();
}

bool CQxPopupFrame::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        ClosePopup(TRUE);
        return true;
    }
    return QWidget::event(event);
}

void CQxPopupFrame::closeEvent(QCloseEvent* event) {
    // Qt closes a popup on a click outside it: the same as losing the activation.
    ClosePopup(TRUE);
    // The close event is ignored because ClosePopup has already hidden the frame and scheduled its
    // deletion.
    event->ignore();
}

// The control itself maps to the callback, and other widgets are looked up through FromWindow.
IPopupCallback* CQxPopupFrame::CallbackFor(QObject* watched) const {
    if (!m_pCallback)
        return nullptr;
    if (watched == m_pControl)
        return m_pCallback;
    return m_pCallback->FromWindow(qobject_cast<QWidget*>(watched));
}

bool CQxPopupFrame::eventFilter(QObject* watched, QEvent* event) {
    if (m_bClosed)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Looks only at events for the frame and for widgets inside it.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    int answer = 0;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            ClosePopup(TRUE);
            return true;
        }
        // Passes the native key code when there is one, else Qt's key code.
        if (IPopupCallback* callback = CallbackFor(watched))
            answer = callback->OnKeyDown(static_cast<WPARAM>(key->nativeVirtualKey()
                                                                 ? key->nativeVirtualKey()
                                                                 : static_cast<quint32>(key->key())),
                                         0, 0);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        if (IPopupCallback* callback = CallbackFor(watched)) {
            const QPoint p = mouse->position().toPoint();
            answer = event->type() == QEvent::MouseButtonPress ? callback->OnLButtonDown(1, p.x(), p.y())
                                                               : callback->OnLButtonUp(0, p.x(), p.y());
        }
        break;
    }
    default:
        break;
    }
    // POPUP_HANDLED swallows the event. POPUP_HANDLED_CLOSE closes the popup and swallows it.
    // POPUP_CLOSE closes the popup but lets the event go on.
    if (answer == POPUP_HANDLED)
        return true;
    if (answer == POPUP_HANDLED_CLOSE || answer == POPUP_CLOSE) {
        ClosePopup(TRUE);
        return answer == POPUP_HANDLED_CLOSE;
    }
    return false;
}

} // namespace uikit
