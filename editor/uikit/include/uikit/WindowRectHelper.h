#pragma once

// A rectangle made from a window's whole rectangle in screen coordinates (a top-level window
// with its frame), or the primary screen's when no widget is given.

#include <QRect>

class QWidget;

namespace uikit {

class CWindowRectHelper : public QRect {
public:
    explicit CWindowRectHelper(const QWidget* pWnd);
};

} // namespace uikit
