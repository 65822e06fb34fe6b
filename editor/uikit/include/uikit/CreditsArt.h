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
    // Gold at the top and bottom, cream in the middle: the credits warm up on their way through
    // the window and stay readable over the dark picture all the way.
    static QImage CreditsGradient();
    static QByteArray CreditsText();
};

} // namespace uikit
