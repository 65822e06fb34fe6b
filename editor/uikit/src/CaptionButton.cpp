/*
 * A focusless button that paints its text over a sunken field of m_clrBack in a 20-size Verdana,
 * with a button-face copy two pixels down and right as a shadow under the m_clrText copy. SetText
 * stores the text and repaints.
 */
#include <QPainter>
#include <platform/WindowsFonts.h>
#include <uikit/CaptionButton.h>
#include <uikit/EdgeDrawing.h>

namespace uikit {

namespace {
QColor qcolor(COLORREF c) {
    return QColor(colorRefRed(c), colorRefGreen(c), colorRefBlue(c));
}
} // namespace

CCaptionButton::CCaptionButton(QWidget* parent)
    : QAbstractButton(parent), m_font(platform::ui::windowsFont("Verdana", 20, 0, true)) {
    setFocusPolicy(Qt::NoFocus);
}

void CCaptionButton::SetText(const QString& text) {
    m_strText = text;
    update();
}

void CCaptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, qcolor(m_clrBack));
    DrawEdgeSunken(p, r);
    p.setFont(m_font);
    p.setClipRect(r);
    // Centred at the reference point, reference point at the top.
    const QFontMetrics metrics(m_font);
    const int textWidth = metrics.horizontalAdvance(m_strText);
    // The horizontal middle: left 10 and width 100 give 60. Each copy starts half the text width
    // left of it, with the baseline one ascent below the top, and the clip keeps long texts inside
    // the button.
    const int cx = (r.left() + r.left() + r.width()) / 2;
    p.setPen(SysButtonFace());
    p.drawText(cx + 2 - textWidth / 2, r.top() + 2 + metrics.ascent(), m_strText);
    p.setPen(qcolor(m_clrText));
    p.drawText(cx - textWidth / 2, r.top() + metrics.ascent(), m_strText);
}

} // namespace uikit
