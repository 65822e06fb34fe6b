#pragma once

// What fits an image of the studio's working copy: the level writes a polygon's coordinates as
// texels of its image (platform/FloatRange.h), so the studio takes no coordinate and gives no
// image that the level could not write as a finite number.

#include <modulekit/PolySetCopy.h>
#include <platform/FloatRange.h>

namespace skinwright {

// The size the polygons of `image` write their texels with (none: 128 x 128).
inline platform::TexelSize ImageTexelSize(const POLYIMAGE* image) {
    return platform::texelSizeOf(image, &POLYIMAGE::dwWidth, &POLYIMAGE::dwHeight);
}

// Whether `value` may stand as coordinate `field` (u, v per corner) of a polygon of `image`.
inline bool CoordinateFitsImage(float value, int field, const POLYIMAGE* image) {
    return platform::texelFits(value, std::size_t(field), ImageTexelSize(image));
}

// Whether the polygon's coordinates that fit its own image fit `image` too.
inline bool PolygonFitsImage(const POLYREC& polygon, const POLYIMAGE* image) {
    const std::size_t count = std::size_t(polygon.dwVertexCount) * 2;
    for (std::size_t k = 0; polygon.pTexCoords && k < count; ++k)
        if (CoordinateFitsImage(polygon.pTexCoords[k], int(k), polygon.pImage) &&
            !CoordinateFitsImage(polygon.pTexCoords[k], int(k), image))
            return false;
    return true;
}

} // namespace skinwright
