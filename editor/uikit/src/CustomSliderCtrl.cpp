/*
 * A QSlider that takes over a dialog slider by copying its range, value and tick settings and then
 * swapping itself into the dialog. It paints itself in a classic style: a sunken white track, grey
 * tick lines, a raised thumb at the style's handle rectangle and a dotted frame while focused.
 * GetNumTics feeds TickOffsets, which turns the tick count into pixel offsets along the track for
 * paintEvent.
 */
#include <QPainter>
#include <QStyleOptionSlider>
#include <platform/DialogTemplate.h>
#include <uikit/CustomSliderCtrl.h>
#include <uikit/DlgItemReplacement.h>
#include <uikit/EdgeDrawing.h>
#include <vector>

namespace uikit {

CCustomSliderCtrl::CCustomSliderCtrl(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {}

BOOL CCustomSliderCtrl::SubclassDlgItem(UINT nID, QWidget* pParent) {
    // If the id finds no QSlider, the current settings stay and the replacement still runs.
    if (const auto* slider =
            qobject_cast<QSlider*>(platform::ui::controlById(pParent, static_cast<int>(nID)))) {
        setOrientation(slider->orientation());
        setRange(slider->minimum(), slider->maximum());
        setValue(slider->value());
        setTickPosition(slider->tickPosition());
        setTickInterval(slider->tickInterval());
        setPageStep(slider->pageStep());
    }
    return ReplaceDlgItem(pParent, nID, this);
}

int CCustomSliderCtrl::GetNumTics() const {
    if (tickPosition() == QSlider::NoTicks)
        return 0;
    // With no tick interval, the page step stands in, floored at 1 so the division never meets
    // zero: range 0..100, interval 0, page step 10 gives 100/10+1 = 11 tics.
    const int interval = tickInterval() > 0 ? tickInterval() : std::max(1, pageStep());
    return (maximum() - minimum()) / interval + 1;
}

QRect CCustomSliderCtrl::GetThumbRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

std::vector<int> CCustomSliderCtrl::TickOffsets(int extent) const {
    unsigned n = static_cast<unsigned>(GetNumTics());
    // No ticks still yields ten divisions, so the track always shows lines.
    if (n == 0)
        n = 10;
    std::vector<int> offsets;
    // Offsets fall at i/n of the extent for i = 1..n-1, leaving out both ends: n = 4 over 100 px
    // gives 25, 50, 75. n = 1 gives none, and a negative extent counts as 0.
    for (unsigned i = 1; n > 1 && i < n; ++i)
        offsets.push_back(static_cast<int>(i * static_cast<unsigned>(std::max(0, extent)) / n));
    return offsets;
}

void CCustomSliderCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, SysButtonFace());
    // Insets in order: 1 px margin, the focus frame, 1 px more, the 2 px sunken edge, then the
    // white track 2 px further in.
    r.adjust(1, 1, -1, -1);
    if (hasFocus()) {
        QPen dots(Qt::black, 0, Qt::DotLine);
        p.setPen(dots);
        // drawRect covers width+1 pixels, so the frame is shrunk by one to stay inside r.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    r.adjust(1, 1, -1, -1);
    DrawEdgeSunken(p, r);
    r.adjust(2, 2, -2, -2);
    p.fillRect(r, Qt::white);

    p.setPen(QPen(QColor(192, 192, 192), 0));
    const bool vertical = orientation() == Qt::Vertical;
    for (int offset : TickOffsets(vertical ? r.height() : r.width())) {
        if (vertical)
            p.drawLine(r.left() + 2, r.top() + offset, r.right() - 1, r.top() + offset);
        else
            p.drawLine(r.left() + offset, r.top() + 2, r.left() + offset, r.bottom() - 1);
    }

    // The thumb comes from the current style, so it follows the value and range.
    QRect thumb = GetThumbRect();
    Draw3dRect(p, thumb, QColor(192, 192, 192), QColor(64, 0, 0));
    thumb.adjust(1, 1, -1, -1);
    p.fillRect(thumb, SysButtonFace());
    p.setPen(QPen(Qt::black, 0));
    // right and bottom are exclusive (x + width), unlike QRect::right().
    const int right = thumb.x() + thumb.width(), bottom = thumb.y() + thumb.height();
    if (vertical) {
        // The mark sits at the thumb's midpoint. For a thumb at y 10, height 11, bottom is 21 and
        // y is 5 + 10 = 15.
        const int y = (bottom - thumb.top()) / 2 + thumb.top();
        p.drawLine(thumb.left(), y, thumb.left() - 3, y);
    } else {
        const int x = (right - thumb.left()) / 2 + thumb.left();
        p.drawLine(x, thumb.top(), x, bottom - 3);
    }
}

} // namespace uikit
