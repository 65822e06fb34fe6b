/*
 * Translates between DirectDraw pixel-format descriptions, the PixelFormat enum and 0xAARRGGBB
 * colours. A single table, kFormats, lists the bit count, the red, green, blue and alpha masks,
 * and the name of each colour format. formatFromDDPF, ddpfFromFormat and formatName search that
 * table, while Depth is handled outside it. decodePixel and encodePixel work on one pixel in
 * memory, reading and writing bytes in low-to-high order, and widen or truncate channels as
 * needed.
 */
#include "PixelFormat.h"

#include <cstring>

namespace platform::gfx {

namespace {

// One row of the lookup table; an `a` mask of zero marks a format with no alpha channel.
struct FormatInfo {
    PixelFormat format;
    DWORD bits, r, g, b, a;
    const char* name;
};

constexpr FormatInfo kFormats[] = {
    {PixelFormat::X8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, "X8R8G8B8"},
    {PixelFormat::A8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, "A8R8G8B8"},
    {PixelFormat::R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0, "R5G6B5"},
    {PixelFormat::X1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0, "X1R5G5B5"},
    {PixelFormat::A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, "A1R5G5B5"},
    {PixelFormat::A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, "A4R4G4B4"},
    {PixelFormat::X4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0, "X4R4G4B4"},
};

// Widens a channel of `bits` bits to 0–255 by repeating its top bits in the freed low bits. For
// example, 5-bit 31 gives (31<<3)|(31>>2) = 248|7 = 255, and 5-bit 16 gives 128|4 = 132. 6-bit 63
// gives 252|3 = 255, 4-bit 15 gives 15*17 = 255, and 1-bit gives 0 or 255.
std::uint32_t expand(std::uint32_t v, int bits) {
    switch (bits) {
    case 1:
        return v ? 255 : 0;
    case 4:
        return v * 17;
    case 5:
        return (v << 3) | (v >> 2);
    case 6:
        return (v << 2) | (v >> 4);
    default:
        return v;
    }
}

} // namespace

// The match requires the exact bit count and every mask. For example, 16 bits with masks
// 0x7C00/0x03E0/0x001F and no alpha flag gives X1R5G5B5. A description that matches no row gives
// Unknown.
PixelFormat formatFromDDPF(const DDPIXELFORMAT& pf) {
    // Checked before the RGB flag, so any description flagged as a z-buffer counts as Depth,
    // whatever its masks.
    if (pf.dwFlags & DDPF_ZBUFFER)
        return PixelFormat::Depth;
    if (!(pf.dwFlags & DDPF_RGB))
        return PixelFormat::Unknown;
    // The alpha mask counts only when DDPF_ALPHAPIXELS is set, so a stray mask without the flag
    // still matches the X variant.
    const DWORD alpha = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
    for (const FormatInfo& f : kFormats)
        if (f.bits == pf.dwRGBBitCount && f.r == pf.dwRBitMask && f.g == pf.dwGBitMask &&
            f.b == pf.dwBBitMask && f.a == alpha)
            return f.format;
    return PixelFormat::Unknown;
}

// Depth is reported as a 24-bit z-buffer. Unknown, which is not in the table, leaves everything
// zero except dwSize.
DDPIXELFORMAT ddpfFromFormat(PixelFormat format) {
    DDPIXELFORMAT pf;
    std::memset(&pf, 0, sizeof pf);
    pf.dwSize = sizeof pf;
    if (format == PixelFormat::Depth) {
        pf.dwFlags = DDPF_ZBUFFER;
        pf.dwZBufferBitDepth = 24;
        pf.dwZBitMask = 0x00FFFFFF;
        return pf;
    }
    for (const FormatInfo& f : kFormats)
        if (f.format == format) {
            pf.dwFlags = DDPF_RGB | (f.a ? DDPF_ALPHAPIXELS : 0);
            pf.dwRGBBitCount = f.bits;
            pf.dwRBitMask = f.r;
            pf.dwGBitMask = f.g;
            pf.dwBBitMask = f.b;
            pf.dwRGBAlphaBitMask = f.a;
        }
    return pf;
}

// The five 16-bit formats fall to the default; Depth counts as four bytes although only 24 bits
// are used.
unsigned bytesPerPixel(PixelFormat f) {
    switch (f) {
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A8R8G8B8:
    case PixelFormat::Depth:
        return 4;
    case PixelFormat::Unknown:
        return 0;
    default:
        return 2;
    }
}

bool hasAlpha(PixelFormat f) {
    return f == PixelFormat::A8R8G8B8 || f == PixelFormat::A1R5G5B5 || f == PixelFormat::A4R4G4B4;
}

// Memory holds blue, green, red, then alpha, from the lowest byte up. For example, R5G6B5 bytes 00
// F8 read as 0xF800, which gives r = expand(31,5) = 255 and g = b = 0, so the result is
// 0xFFFF0000.
std::uint32_t decodePixel(PixelFormat f, const std::uint8_t* p) {
    switch (f) {
    case PixelFormat::X8R8G8B8:
        // The fourth byte is ignored, and alpha is forced to opaque.
        return 0xFF000000u | (p[0] | p[1] << 8 | p[2] << 16);
    case PixelFormat::A8R8G8B8:
        return std::uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    default:
        break;
    }
    // Every format left at this point stores two bytes, read low byte first.
    const std::uint32_t v = p[0] | p[1] << 8;
    std::uint32_t a = 255, r = 0, g = 0, b = 0;
    switch (f) {
    case PixelFormat::R5G6B5:
        r = expand(v >> 11, 5), g = expand((v >> 5) & 63, 6), b = expand(v & 31, 5);
        break;
    case PixelFormat::A1R5G5B5:
        // A1R5G5B5 sets alpha, then falls through to share the 5-5-5 colour decoding.
        a = expand(v >> 15, 1);
        [[fallthrough]];
    case PixelFormat::X1R5G5B5:
        r = expand((v >> 10) & 31, 5), g = expand((v >> 5) & 31, 5), b = expand(v & 31, 5);
        break;
    case PixelFormat::A4R4G4B4:
        a = expand(v >> 12, 4);
        [[fallthrough]];
    case PixelFormat::X4R4G4B4:
        r = expand((v >> 8) & 15, 4), g = expand((v >> 4) & 15, 4), b = expand(v & 15, 4);
        break;
    default:
        // Unknown and Depth decode to 0.
        return 0;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

// Channels are truncated to their top bits. For example, 0xFF80FF00 into R5G6B5 gives
// (0x80>>3)<<11 = 0x8000, plus (0xFF>>2)<<5 = 0x7E0, plus blue 0, so v = 0x87E0, written as E0 87.
// Unknown and Depth write nothing.
void encodePixel(PixelFormat f, std::uint32_t c, std::uint8_t* p) {
    const std::uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    std::uint32_t v = 0;
    switch (f) {
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A8R8G8B8:
        p[0] = std::uint8_t(b), p[1] = std::uint8_t(g), p[2] = std::uint8_t(r);
        // The X variant stores 0xFF in its unused byte, as decoding expects.
        p[3] = f == PixelFormat::A8R8G8B8 ? std::uint8_t(a) : 0xFF;
        return;
    case PixelFormat::R5G6B5:
        v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        break;
    case PixelFormat::X1R5G5B5:
        // The X formats always set their unused top bits, so the same colour encodes to the same
        // bytes every time.
        v = 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        break;
    case PixelFormat::A1R5G5B5:
        // The single alpha bit is set for alpha of 128 or more, so 0x7F becomes transparent and
        // 0x80 becomes opaque.
        v = (a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        break;
    case PixelFormat::A4R4G4B4:
        v = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        break;
    case PixelFormat::X4R4G4B4:
        v = 0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        break;
    default:
        return;
    }
    p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8);
}

// Depth, which is not in the table, gets its own name; any other value outside the table is
// "unknown".
const char* formatName(PixelFormat f) {
    for (const FormatInfo& i : kFormats)
        if (i.format == f)
            return i.name;
    return f == PixelFormat::Depth ? "D24" : "unknown";
}

} // namespace platform::gfx
