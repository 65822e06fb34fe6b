/*
 * Translates a Qt slider action into the scroll-bar request code with the same meaning, so slider
 * movement reaches handlers written for scroll-bar codes. Any action without a counterpart maps to
 * SB_ENDSCROLL.
 */
#include "SliderScrollCode.h"

#include <QAbstractSlider>
#include <uikit/ImageStripCtrl.h>

namespace uikit {

UINT scrollCodeForSliderAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    // Dragging the thumb is reported as tracking, once for each move.
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

} // namespace uikit
