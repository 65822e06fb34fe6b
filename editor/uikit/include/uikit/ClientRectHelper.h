#pragma once

// A rectangle made from a window's client area: (0, 0, width, height) of the widget, or of the
// primary screen when no widget is given. QRect's right() and bottom() are inclusive; width()
// and height() are the window's.

#include <QRect>

class QWidget;

namespace uikit {

class CClientRectHelper : public QRect {
public:
    explicit CClientRectHelper(const QWidget* pWnd);
};

} // namespace uikit
