/*
 * A rectangle at (0, 0) as large as the widget, or as the primary screen when no widget is given;
 * with neither it stays a default QRect.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <uikit/ClientRectHelper.h>

namespace uikit {

CClientRectHelper::CClientRectHelper(const QWidget* pWnd) {
    if (pWnd) {
        setRect(0, 0, pWnd->width(), pWnd->height());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setRect(0, 0, screen->geometry().width(), screen->geometry().height());
    }
}

} // namespace uikit
