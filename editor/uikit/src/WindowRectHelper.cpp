/*
 * A QRect that, on construction, takes a widget's screen rectangle. A top-level window gives its
 * frame and a child gives its global client area. With no widget, it takes the primary screen's
 * geometry, and it stays empty if there is no screen either.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <uikit/WindowRectHelper.h>

namespace uikit {

CWindowRectHelper::CWindowRectHelper(const QWidget* pWnd) {
    if (pWnd) {
        if (pWnd->isWindow())
            QRect::operator=(pWnd->frameGeometry());
        else
            QRect::operator=(QRect(pWnd->mapToGlobal(QPoint(0, 0)), pWnd->size()));
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect::operator=(screen->geometry());
    }
}

} // namespace uikit
