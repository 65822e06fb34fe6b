#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace platform {

// Whether `value`, stored as a float (rounded to nearest), is a finite number: below the
// midpoint between the largest float and 2^128 in size. Files hold floats that the program
// works out in wider arithmetic (texture coordinates times a texture's size): one past this
// line would be written as infinity.
inline bool roundsToFiniteFloat(double value) {
    constexpr double kFirstInfinite = 0x1.ffffffp127;
    return std::fabs(value) < kFirstInfinite;
}

// What fits a picture. A level keeps a polygon's texture coordinates as texels: each u times
// its picture's width and each v times its height, rounded to a float. The level, its commands,
// the texture studio and the studio's write-back all ask here, so a coordinate one of them takes
// is one the others can write.

// The size a polygon writes its texels with (a picture's size in pixels).
struct TexelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const TexelSize&) const = default;
};

// The size of the built-in picture, which stands in for a texture without a usable size.
inline constexpr std::int32_t kNoPictureSize = 128;

// The size texels are written with where there is no picture: the built-in one's.
inline constexpr TexelSize kNoPictureTexelSize{kNoPictureSize, kNoPictureSize};

// Whether a picture of `width` x `height` has a size to write texels with: both from 1 to
// 2^31 - 1.
inline bool isUsablePictureSize(std::uint64_t width, std::uint64_t height) {
    constexpr std::uint64_t kLargest = 0x7FFFFFFFu;
    return width != 0 && height != 0 && width <= kLargest && height <= kLargest;
}

// The size texels are written with for a picture of `width` x `height`: the usable size, else
// the built-in picture's.
inline TexelSize texelSizeOf(std::uint64_t width, std::uint64_t height) {
    if (!isUsablePictureSize(width, height))
        return kNoPictureTexelSize;
    return {std::int32_t(width), std::int32_t(height)};
}

// The same for a picture that may be missing (NULL): none writes texels at the built-in size.
// `Picture` tells its size as `width` and `height` members given.
template <class Picture, class Size>
inline TexelSize texelSizeOf(const Picture* picture, Size Picture::*width, Size Picture::*height) {
    return picture ? texelSizeOf(std::uint64_t(picture->*width), std::uint64_t(picture->*height))
                   : kNoPictureTexelSize;
}

// A coordinate that is finite and stays finite as texels of a picture of `size` pixels.
inline bool texelFits(double coordinate, std::int32_t size) {
    return std::isfinite(coordinate) && roundsToFiniteFloat(coordinate * size);
}

// Coordinate `index` of a run of (u, v) pairs: u goes with the width, v with the height.
inline bool texelFits(double coordinate, std::size_t index, TexelSize size) {
    return texelFits(coordinate, index % 2 ? size.height : size.width);
}

} // namespace platform
