#pragma once

// The about box's pictures and credits text, drawn and written by the program itself: the
// 512 x 384 background, the 10 x 250 gradient that tints the scrolling credits, and the
// "ScrlData" credits text in the scroller's mark-up.

#include <QByteArray>
#include <QImage>

namespace uikit {

class CreditsArt {
public:
    static constexpr int kBackgroundWidth = 512, kBackgroundHeight = 384;
    static constexpr int kGradientWidth = 10, kGradientHeight = 250;

    static QImage AboutBackground();
    // Dark at the top and bottom, bright in the middle: the credits fade in and out.
    static QImage CreditsGradient();
    static QByteArray CreditsText();
};

} // namespace uikit
