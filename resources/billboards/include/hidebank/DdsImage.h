#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace hidebank {

// The one surface layout every icon of the library has: a DirectDraw Surface file of a
// 128 x 128 image, 32 bits per pixel with alpha, and its full mip chain down to 1 x 1.
inline constexpr std::uint32_t kIconSize = 128;
inline constexpr std::uint32_t kIconMipLevels = 8;
inline constexpr std::uint32_t kDdsHeaderBytes = 128; // "DDS " and the 124-byte surface description
inline constexpr std::uint32_t kIconDdsBytes = 87508;

// Surface description fields, as the surface loaders of the editor expect them.
inline constexpr std::uint32_t kDdsMagic = 0x20534444; // "DDS " read little-endian
inline constexpr std::uint32_t kDdsDescSize = 124;
inline constexpr std::uint32_t kDdsFlags = 0x2100F; // caps, height, width, pitch, pixel format, mip count
inline constexpr std::uint32_t kDdsFlagMipMapCount = 0x20000;
inline constexpr std::uint32_t kDdsPixelFormatSize = 32;
inline constexpr std::uint32_t kDdsPixelFormatFlags = 0x41; // RGB with alpha
inline constexpr std::uint32_t kDdsRedMask = 0x00FF0000;
inline constexpr std::uint32_t kDdsGreenMask = 0x0000FF00;
inline constexpr std::uint32_t kDdsBlueMask = 0x000000FF;
inline constexpr std::uint32_t kDdsAlphaMask = 0xFF000000;
inline constexpr std::uint32_t kDdsCaps = 0x401008; // texture, mip-map, complex

// Largest side decode() accepts; the library's own images are far smaller.
inline constexpr std::uint32_t kDdsMaxSide = 4096;

class DdsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One level of a surface: pixels row by row from the top, each 0xAARRGGBB (straight alpha).
struct DdsLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

// A 32-bit ARGB surface with its mip levels, written and read in the icon layout above.
class DdsImage {
public:
    DdsImage() = default;

    // The top level as given and every smaller level down to 1 x 1, each pixel of a level
    // the alpha-weighted mean of the 2 x 2 block above it (so transparent pixels do not
    // darken the edges). Width and height must be powers of two.
    static DdsImage withMipChain(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> top);

    // The whole file: magic, surface description, then every level's pixels (B, G, R, A bytes).
    std::vector<std::uint8_t> encode() const;

    // Reads a file of this layout: a 32-bit surface with the masks above and an alpha channel,
    // its levels complete. Anything else throws DdsFormatError; nothing is read past the bytes.
    static DdsImage decode(std::span<const std::uint8_t> bytes);

    const std::vector<DdsLevel>& levels() const { return m_levels; }
    std::uint32_t width() const { return m_levels.empty() ? 0 : m_levels.front().width; }
    std::uint32_t height() const { return m_levels.empty() ? 0 : m_levels.front().height; }

private:
    std::vector<DdsLevel> m_levels;
};

} // namespace hidebank
