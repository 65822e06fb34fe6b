/*
 * Draws bevelled edges and centred text on a GdiDC through its QPainter, turning COLORREF values
 * into QColor. The text functions return at once when the painter is inactive or no GUI
 * application exists, and wrap their drawing in save and restore so the dc's pen and transform are
 * unchanged afterwards.
 */
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <view/ViewGdi.h>

namespace view {

namespace {

QColor colourOf(COLORREF c) {
    // COLORREF keeps red in the low byte, then green, then blue: 0x112233 gives red 0x33, green
    // 0x22, blue 0x11.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

void DrawEdge(platform::gfx::GdiDC& dc, const RECT& r, Edge edge) {
    // Rects under 2 pixels either way get no edge, and the inner bevel is drawn only while the
    // 1-pixel inset still leaves 2.
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return;
    const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (edge == Edge::Raised) {
        dc.Draw3dRect(r, 0xE0E0E0, 0x404040);
        if (inner.right - inner.left >= 2 && inner.bottom - inner.top >= 2)
            dc.Draw3dRect(inner, 0xFFFFFF, 0x808080);
    } else {
        dc.Draw3dRect(r, 0x808080, 0xFFFFFF);
        if (inner.right - inner.left >= 2 && inner.bottom - inner.top >= 2)
            dc.Draw3dRect(inner, 0x404040, 0xE0E0E0);
    }
}

void TextOutCentredBaseline(platform::gfx::GdiDC& dc, int x, int y, std::string_view text, bool turned) {
    QPainter& p = dc.painter();
    if (!p.isActive() || !qGuiApp)
        return;
    // The dc's text colour is only reachable by setting it; read it back and put it again.
    const COLORREF colour = dc.SetTextColor(0);
    dc.SetTextColor(colour);
    const QString s = QString::fromLatin1(text.data(), qsizetype(text.size()));
    const QFontMetrics fm(p.font());
    const int half = fm.horizontalAdvance(s) / 2;
    p.save();
    p.setPen(colourOf(colour));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (turned) {
        p.translate(x, y);
        // A -90 degree turn makes the text run upward from (x, y), so -half centres it along that
        // vertical.
        p.rotate(-90.0);
        p.drawText(-half, 0, s);
    } else {
        p.drawText(x - half, y, s);
    }
    p.restore();
}

void DrawTextCentred(platform::gfx::GdiDC& dc, const RECT& r, std::string_view text, COLORREF colour) {
    QPainter& p = dc.painter();
    if (!p.isActive() || !qGuiApp)
        return;
    p.save();
    p.setPen(colourOf(colour));
    // A QRect built from two points includes both corners, so right - 1 and bottom - 1 keep the
    // RECT's exclusive edges.
    p.drawText(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
               Qt::AlignCenter | Qt::TextSingleLine,
               QString::fromLatin1(text.data(), qsizetype(text.size())));
    p.restore();
}

} // namespace view
