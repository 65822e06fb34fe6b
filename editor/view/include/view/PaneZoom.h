#pragma once

// How far an orthographic pane may zoom. Near: a thousandth of a unit across. Far: about ten
// thousand million units across, a little more than twice everything a level can hold (its
// positions are 32-bit integers). Farther out no level shows more, and the pane's matrices lose
// their inverse in float arithmetic (near a million million units across): the grid and the
// status coordinates go, and once the zoom is infinite no zooming back in returns the pane.

namespace view {

constexpr float kSmallestZoom = 0.000001f;
constexpr float kLargestZoom = 10000000.0f;

// The zoom held to the range; one that is not a number becomes the smallest.
constexpr float BoundedZoom(float zoom) {
    if (zoom > kLargestZoom)
        return kLargestZoom;
    return zoom >= kSmallestZoom ? zoom : kSmallestZoom;
}

} // namespace view
