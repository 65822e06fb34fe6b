#pragma once

// GDI pieces the view draws with beyond the surface device context's own: 3D edges, text
// aligned on its centre and baseline, text turned by 90 degrees, and centred one-line text.

#include <platform/GdiDC.h>
#include <string_view>

class QFont;

namespace view {

enum class Edge { Raised, Sunken };

// The two-pixel edge GDI draws around a rectangle (EDGE_RAISED or EDGE_SUNKEN, BF_RECT).
void DrawEdge(platform::gfx::GdiDC& dc, const RECT& rect, Edge edge);
// Text whose horizontal centre and baseline lie at (x, y) (TA_CENTER | TA_BASELINE), in the
// dc's text colour. With `turned` the text runs upwards, turned by 90 degrees about (x, y).
void TextOutCentredBaseline(platform::gfx::GdiDC& dc, int x, int y, std::string_view text, bool turned);
// One line centred in a rectangle (DT_CENTER | DT_VCENTER | DT_SINGLELINE).
void DrawTextCentred(platform::gfx::GdiDC& dc, const RECT& rect, std::string_view text, COLORREF colour);

} // namespace view
