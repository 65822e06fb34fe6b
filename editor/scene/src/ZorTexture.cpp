#include <platform/DirectDraw.h>
#include <scene/DibBitmap.h>
#include <scene/TextureImages.h>
#include <scene/ZorTexture.h>

CZorTexture::CZorTexture() = default;

CZorTexture::~CZorTexture() {
    ReleaseSurface();
}

void CZorTexture::ReleaseSurface() {
    if (m_pSurface)
        m_pSurface->Release();
    m_pSurface = nullptr;
}

std::uint64_t CZorTexture::ImageBytes() const {
    return m_bFallback || !m_pBitmap ? 0 : std::uint64_t(m_pBitmap->Pitch()) * m_pBitmap->Height();
}

void CZorTexture::LoadImage(const std::string& name, std::uint32_t storedWidth, std::uint32_t storedHeight,
                            std::uint64_t budgetBytes) {
    ReleaseSurface();
    m_pBitmap.reset();
    m_strName = name;
    TEXTUREIMAGESIZE size;
    std::uint32_t colour = 0;
    bool transparent = false;
    m_pBitmap.reset(LoadTextureBitmap(name, &size, &colour, &transparent, budgetBytes));
    if (m_pBitmap) {
        m_bFallback = false;
        m_nWidth = static_cast<std::uint32_t>(size.cx);
        m_nHeight = static_cast<std::uint32_t>(size.cy);
        m_dwTransparentColour = colour;
        m_bTransparent = transparent;
        return;
    }
    UseFallback(storedWidth, storedHeight);
}

void CZorTexture::KeepName(const std::string& name, std::uint32_t storedWidth, std::uint32_t storedHeight) {
    ReleaseSurface();
    m_pBitmap.reset();
    m_strName = name;
    UseFallback(storedWidth, storedHeight);
    // With no picture to measure, the size is the one the level stores, a zero dimension
    // included: such a reader writes the list back as it read it.
    m_nWidth = storedWidth;
    m_nHeight = storedHeight;
}

void CZorTexture::TakeImage(CZorTexture& other) {
    ReleaseSurface();
    m_strName = std::move(other.m_strName);
    m_pBitmap = std::move(other.m_pBitmap);
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_dwTransparentColour = other.m_dwTransparentColour;
    m_bTransparent = other.m_bTransparent;
    m_bFallback = other.m_bFallback;
}

void CZorTexture::UseFallback(std::uint32_t storedWidth, std::uint32_t storedHeight) {
    // The built-in picture stands in; a size the level recorded for the texture is kept, so
    // the polygons' coordinates and the saved list stay as they were.
    m_bFallback = true;
    static const std::shared_ptr<CDibBitmap> fallback(CDibBitmap::CreateFallback());
    m_pBitmap = fallback;
    m_nWidth = storedWidth && storedHeight ? storedWidth : m_pBitmap->Width();
    m_nHeight = storedWidth && storedHeight ? storedHeight : m_pBitmap->Height();
    m_dwTransparentColour = 0;
    m_bTransparent = false;
}
