/*
 * Draws beveled frames with QPainter from one-pixel fills, using fixed grey colours. The sunken
 * and bump edges each stack two frames, the second inset by one pixel.
 */
#include <QPainter>
#include <uikit/EdgeDrawing.h>

namespace uikit {

QRect RectLTRB(int l, int t, int r, int b) {
    // r and b are exclusive, and negative sizes clamp to zero: (2, 3, 10, 5) gives 8×2, and (5, 0,
    // 2, 4) gives 0×4.
    return QRect(l, t, std::max(0, r - l), std::max(0, b - t));
}

void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Top and left stop one pixel short, so the bottom-right colour owns the corner pixels that
    // both bands touch.
    p.fillRect(x, y, w - 1, 1, topLeft);
    p.fillRect(x, y, 1, h - 1, topLeft);
    p.fillRect(x + w - 1, y, 1, h, bottomRight);
    p.fillRect(x, y + h - 1, w, 1, bottomRight);
}

void DrawEdgeSunken(QPainter& p, const QRect& r) {
    Draw3dRect(p, r, SysButtonShadow(), SysButtonHighlight());
    Draw3dRect(p, r.adjusted(1, 1, -1, -1), SysDarkShadow(), SysButtonFace());
}

void DrawEdgeBump(QPainter& p, const QRect& r) {
    Draw3dRect(p, r, SysButtonFace(), SysDarkShadow());
    Draw3dRect(p, r.adjusted(1, 1, -1, -1), SysButtonShadow(), SysButtonHighlight());
}

QColor SysButtonFace() {
    return QColor(212, 208, 200);
}
QColor SysButtonShadow() {
    return QColor(128, 128, 128);
}
QColor SysButtonHighlight() {
    return QColor(255, 255, 255);
}
QColor SysDarkShadow() {
    return QColor(64, 64, 64);
}

} // namespace uikit
