#pragma once

#include <cstdint>
#include <packwell/RimChunk.h>
#include <platform/WinTypes.h>
#include <span>

namespace packwell {

// The BMHD record of a picture (20 bytes, big-endian in the file).
struct BitmapHeader {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t planes = 0;
    std::uint8_t masking = 0;
    std::uint8_t compression = 0;
    std::uint8_t pad = 0;
    std::uint16_t transparentIndex = 0;
    std::uint8_t xAspect = 0;
    std::uint8_t yAspect = 0;
    std::int16_t pageWidth = 0;
    std::int16_t pageHeight = 0;

    static bool read(std::span<const std::uint8_t> bytes, BitmapHeader& out);
    std::vector<std::uint8_t> bytes() const;
};

// The widest and tallest picture decoded: 16384 x 16384 (768 MB of RGB) is far beyond any texture
// the game draws, and the header's 16-bit fields could otherwise ask for 12.9 GB.
inline constexpr unsigned kMaxRimImageSide = 16384;

// One picture of a RIM tree (a FORM of type ILBM): its header, palette and body, decoded on
// request. Every size read from the file is checked against the bytes actually present.
class RimImage {
public:
    // False when the form has no readable BMHD.
    bool load(const RIMChunk& form);

    const BitmapHeader& header() const { return m_header; }
    bool hasPalette() const { return m_hasPalette; }
    std::span<const std::uint8_t> palette() const { return m_palette; }
    DWORD colourCount() const { return static_cast<DWORD>(m_palette.size() / 3); }
    // The palette entry at the transparent index as 0x00BBGGRR; 0 when the index lies beyond the
    // palette.
    DWORD transparentColour() const;
    std::uint64_t rgbSize() const { return std::uint64_t(m_header.width) * m_header.height * 3; }

    // Decodes the picture: each row `pitch` bytes apart, three bytes per pixel in R, G, B order
    // (or B, G, R with `bgr`). Returns 0, or the error code (1010) when the picture cannot be
    // decoded: no palette or body, a body shorter than the picture, a pixel whose index lies
    // beyond the palette, or more planes than a palette index can use.
    DWORD decode(std::uint8_t* out, std::size_t pitch, bool bgr) const;

    // The checks decode makes before it touches a pixel, for callers that allocate the output:
    // 0 when the picture can be decoded as far as its sizes go, else the error code (1010) for
    // a missing palette or body, more than 32 planes, a side beyond kMaxRimImageSide, or a body
    // that cannot hold the picture its header claims (a ByteRun1 pair yields at most 128 bytes).
    DWORD checkSizes() const;

private:
    std::uint64_t bodyBytes() const; // the body's size once unpacked, as the header has it

    BitmapHeader m_header;
    bool m_hasPalette = false;
    bool m_hasBody = false;
    std::span<const std::uint8_t> m_palette;
    std::span<const std::uint8_t> m_body;
};

// Expands ByteRun1 data into exactly out.size() bytes; a run passing the end is cut there.
// False when the input ends first.
bool unpackByteRun1(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

} // namespace packwell
