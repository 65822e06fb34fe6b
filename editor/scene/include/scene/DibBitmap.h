#pragma once

#include <cstdint>
#include <vector>

// The scene's stand-in for a Windows DIB section: a 24-bit image with rows top-down, three
// bytes per pixel in blue, green, red order, each row padded to a multiple of 4 bytes.
class CDibBitmap {
public:
    CDibBitmap(std::uint32_t width, std::uint32_t height);

    std::uint32_t Width() const { return m_nWidth; }
    std::uint32_t Height() const { return m_nHeight; }
    // Bytes from the start of one row to the next (a multiple of 4).
    std::uint32_t Pitch() const { return m_nPitch; }
    std::uint8_t* Row(std::uint32_t y) { return m_Bits.data() + std::size_t(y) * m_nPitch; }
    const std::uint8_t* Row(std::uint32_t y) const { return m_Bits.data() + std::size_t(y) * m_nPitch; }
    void SetPixel(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b);

    // The program's built-in picture for a texture whose image cannot be loaded: 128 x 128,
    // a magenta and grey checkerboard that no designer mistakes for a real texture.
    static CDibBitmap* CreateFallback();

private:
    std::uint32_t m_nWidth;
    std::uint32_t m_nHeight;
    std::uint32_t m_nPitch;
    std::vector<std::uint8_t> m_Bits;
};
