/*
 * Keeps a 24-bit picture as B, G, R bytes in rows padded to a multiple of four bytes, and can
 * build a 128 x 128 checkerboard picture.
 */
#include <scene/DibBitmap.h>

CDibBitmap::CDibBitmap(std::uint32_t width, std::uint32_t height)
    : m_nWidth(width), m_nHeight(height), m_nPitch((width * 3 + 3) & ~3u),
      m_Bits(std::size_t(m_nPitch) * height, 0) {}

void CDibBitmap::SetPixel(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // A pixel outside the picture is dropped without any report.
    if (x >= m_nWidth || y >= m_nHeight)
        return;
    std::uint8_t* p = Row(y) + std::size_t(x) * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

CDibBitmap* CDibBitmap::CreateFallback() {
    auto* bitmap = new CDibBitmap(128, 128);
    for (std::uint32_t y = 0; y < 128; ++y) {
        for (std::uint32_t x = 0; x < 128; ++x) {
            // Squares are 16 pixels wide and alternate magenta and grey, starting with grey at the
            // top-left corner.
            if (((x / 16) + (y / 16)) % 2)
                bitmap->SetPixel(x, y, 255, 0, 255);
            else
                bitmap->SetPixel(x, y, 96, 96, 96);
        }
    }
    return bitmap;
}
