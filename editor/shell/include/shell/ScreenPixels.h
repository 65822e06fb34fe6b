#pragma once

#include <QImage>
#include <cstdint>

namespace shell {

// The screen as the display shows it, pending events (paints asked for) handled first; a null
// image without a screen.
QImage GrabScreen();

// How many pixels of the screen, as the display shows them, have the colour 0xRRGGBB. Pending
// events (paints asked for) are handled first, and the screen is read once it has settled (two
// reads agree; two seconds at most). This reads what a person sees, not a window drawn again for
// the count: a picture that was not brought up to date shows as it is.
long CountScreenPixels(std::uint32_t rgb);

// How many pixels of `image` have the colour 0xRRGGBB.
long CountPixels(const QImage& image, std::uint32_t rgb);

} // namespace shell
