#pragma once

// The three-dimensional frames the kit's controls draw (the window system's 3D rectangles and
// edges), on a QPainter. Rectangles are given as the window system gives them: left, top,
// right and bottom, with right and bottom outside the rectangle.

#include <QColor>
#include <QRect>

class QPainter;

namespace uikit {

// The rectangle from (l, t) up to but not including (r, b); empty when r <= l or b <= t.
QRect RectLTRB(int l, int t, int r, int b);

// A one-pixel frame: top and left in one colour, bottom and right in the other.
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight);

// Two-pixel edges on all four sides: sunken (shadow outside at top-left, light inside) and
// bump (raised outside, sunken inside).
void DrawEdgeSunken(QPainter& p, const QRect& r);
void DrawEdgeBump(QPainter& p, const QRect& r);

// The system colours the controls use.
QColor SysButtonFace();
QColor SysButtonShadow();
QColor SysButtonHighlight();
QColor SysDarkShadow();

} // namespace uikit
