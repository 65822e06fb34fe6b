/*
 * Builds, writes and reads the 32-bit ARGB DDS files of hidebank::DdsImage. withMipChain keeps the
 * given top level and calls halve repeatedly down to 1 x 1, each new pixel coming from
 * averagePixels over a 2 x 2 block. encode emits the 128-byte header, then every level's pixels in
 * order. decode walks the header with a ByteReader, checks it against the icon layout and reads as
 * many levels as the mip count names.
 */
#include <algorithm>
#include <bit>
#include <hidebank/DdsImage.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>

namespace hidebank {

namespace {

// Byte of a pixel at a shift: 24 is alpha, 16 red, 8 green, 0 blue.
std::uint32_t channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// One pixel of the next level from a block of up to four: colours are averaged weighted by
// alpha, alpha itself plainly, both rounded to nearest.
std::uint32_t averagePixels(const std::uint32_t* block, int count) {
    // Four products of an 8-bit colour and alpha stay below 2^18, so the sums cannot overflow.
    std::uint32_t alphaSum = 0, red = 0, green = 0, blue = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t a = channel(block[i], 24);
        alphaSum += a;
        red += channel(block[i], 16) * a;
        green += channel(block[i], 8) * a;
        blue += channel(block[i], 0) * a;
    }
    // A block with no alpha at all becomes transparent black, which also avoids dividing by zero.
    if (alphaSum == 0)
        return 0;
    // Two opaque red pixels 0xFFFF0000 and two 0x00000000 give alphaSum 510, alpha (510+2)/4 = 128
    // and red (130050+255)/510 = 255. The result is 0x80FF0000: full red at half cover, not a
    // darkened red.
    const std::uint32_t alpha = (alphaSum + count / 2) / count;
    auto mean = [alphaSum](std::uint32_t sum) { return (sum + alphaSum / 2) / alphaSum; };
    return alpha << 24 | mean(red) << 16 | mean(green) << 8 | mean(blue);
}

DdsLevel halve(const DdsLevel& above) {
    DdsLevel level;
    // Sides halve but never drop below 1, so a 4 x 1 level gives 2 x 1 and then 1 x 1.
    level.width = std::max<std::uint32_t>(1, above.width / 2);
    level.height = std::max<std::uint32_t>(1, above.height / 2);
    level.pixels.resize(std::size_t(level.width) * level.height);
    for (std::uint32_t y = 0; y < level.height; ++y) {
        for (std::uint32_t x = 0; x < level.width; ++x) {
            std::uint32_t block[4];
            int count = 0;
            for (std::uint32_t dy = 0; dy < 2; ++dy)
                for (std::uint32_t dx = 0; dx < 2; ++dx) {
                    const std::uint32_t sx = x * 2 + dx, sy = y * 2 + dy;
                    // Keeps the block inside the level above; once a side is 1, blocks hold two
                    // pixels and count tells averagePixels so.
                    if (sx < above.width && sy < above.height)
                        block[count++] = above.at(sx, sy);
                }
            level.pixels[std::size_t(y) * level.width + x] = averagePixels(block, count);
        }
    }
    return level;
}

std::uint32_t fullChainLength(std::uint32_t width, std::uint32_t height) {
    // Number of levels from the longer side down to 1: bit_width(128) is 8, matching
    // kIconMipLevels.
    return std::bit_width(std::max(width, height));
}

} // namespace

DdsImage DdsImage::withMipChain(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> top) {
    // The kDdsMaxSide cap keeps every level within the sizes decode accepts.
    if (!std::has_single_bit(width) || !std::has_single_bit(height) || width > kDdsMaxSide ||
        height > kDdsMaxSide)
        throw DdsFormatError("mip chains need power-of-two sides");
    if (top.size() != std::size_t(width) * height)
        throw DdsFormatError("pixel count does not match the size");
    DdsImage image;
    image.m_levels.push_back(DdsLevel{width, height, std::move(top)});
    // Stops only when both sides reach 1, so a 128 x 32 top still yields 8 levels, the short side
    // held at 1 by halve.
    while (image.m_levels.back().width > 1 || image.m_levels.back().height > 1)
        image.m_levels.push_back(halve(image.m_levels.back()));
    return image;
}

std::vector<std::uint8_t> DdsImage::encode() const {
    if (m_levels.empty())
        throw DdsFormatError("an image without levels cannot be written");
    // A single level is written without the mip-count flag, with a count of zero and plain texture
    // caps, which decode reads back as one level.
    const bool mipMapped = m_levels.size() > 1;
    platform::ByteWriter out;
    out.u32le(kDdsMagic);
    out.u32le(kDdsDescSize);
    out.u32le(mipMapped ? kDdsFlags : kDdsFlags & ~kDdsFlagMipMapCount);
    out.u32le(height());
    out.u32le(width());
    out.u32le(width() * 4); // pitch of the top level
    out.u32le(0);           // depth
    out.u32le(mipMapped ? std::uint32_t(m_levels.size()) : 0);
    out.zeros(44); // alpha bit depth, reserved, surface pointer, colour keys: unused
    out.u32le(kDdsPixelFormatSize);
    out.u32le(kDdsPixelFormatFlags);
    out.u32le(0); // no FourCC
    out.u32le(32);
    out.u32le(kDdsRedMask);
    out.u32le(kDdsGreenMask);
    out.u32le(kDdsBlueMask);
    out.u32le(kDdsAlphaMask);
    out.u32le(mipMapped ? kDdsCaps : 0x1000);
    out.zeros(12); // caps 2 to 4
    out.u32le(0);  // texture stage
    // Each 0xAARRGGBB pixel written little-endian lands as B, G, R, A bytes; the levels follow one
    // another, largest first, with no padding.
    for (const DdsLevel& level : m_levels)
        for (std::uint32_t pixel : level.pixels)
            out.u32le(pixel);
    return out.take();
}

DdsImage DdsImage::decode(std::span<const std::uint8_t> bytes) {
    try {
        platform::ByteReader in(bytes);
        if (in.u32le() != kDdsMagic)
            throw DdsFormatError("not a DDS file");
        // The description is read through a sub-reader of exactly 124 bytes; the pixels are then
        // taken from the outer reader.
        platform::ByteReader desc = in.sub(kDdsDescSize);
        if (desc.u32le() != kDdsDescSize)
            throw DdsFormatError("unexpected surface description size");
        const std::uint32_t flags = desc.u32le();
        const std::uint32_t height = desc.u32le();
        const std::uint32_t width = desc.u32le();
        desc.skip(8); // pitch, depth
        const std::uint32_t mipCount = desc.u32le();
        // Skips the alpha bit depth, reserved words and colour keys, which encode writes as zeros.
        desc.skip(44);
        if (desc.u32le() != kDdsPixelFormatSize)
            throw DdsFormatError("unexpected pixel format size");
        const std::uint32_t pixelFlags = desc.u32le();
        desc.skip(4);
        const std::uint32_t bits = desc.u32le();
        const std::uint32_t red = desc.u32le(), green = desc.u32le(), blue = desc.u32le(),
                            alpha = desc.u32le();
        // Flags beyond RGB-with-alpha are tolerated; only those two are required.
        if ((pixelFlags & kDdsPixelFormatFlags) != kDdsPixelFormatFlags || bits != 32 || red != kDdsRedMask ||
            green != kDdsGreenMask || blue != kDdsBlueMask || alpha != kDdsAlphaMask)
            throw DdsFormatError("only 32-bit ARGB surfaces are read");
        if (width == 0 || height == 0 || width > kDdsMaxSide || height > kDdsMaxSide)
            throw DdsFormatError("surface size out of range");
        // Without the mip-count flag, or with a count of 0, only the top level is read.
        const std::uint32_t levels = (flags & kDdsFlagMipMapCount) && mipCount ? mipCount : 1;
        // A 128 x 128 file may name at most 8 levels; more would ask for levels below 1 x 1.
        if (levels > fullChainLength(width, height))
            throw DdsFormatError("more mip levels than the surface has");

        DdsImage image;
        std::uint32_t w = width, h = height;
        for (std::uint32_t i = 0; i < levels; ++i) {
            DdsLevel level{w, h, {}};
            const std::size_t count = std::size_t(w) * h;
            // Checked for each level before any of its pixels are read.
            if (!in.canRead(count * 4))
                throw DdsFormatError("pixel data cut short");
            level.pixels.resize(count);
            for (std::uint32_t& pixel : level.pixels)
                pixel = in.u32le();
            image.m_levels.push_back(std::move(level));
            w = std::max<std::uint32_t>(1, w / 2);
            h = std::max<std::uint32_t>(1, h / 2);
        }
        // Bytes after the last level are left unread and are not an error.
        return image;
    } catch (const platform::ReadError&) {
        throw DdsFormatError("DDS header cut short");
    }
}

} // namespace hidebank
