#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CDibBitmap;
struct IDirectDrawSurface7;

// One texture of the scene's list: the name (relative to the graphics folder), the decoded
// image (or the built-in picture), its size and transparent colour, and its surface.
class CZorTexture {
public:
    CZorTexture();
    virtual ~CZorTexture();
    CZorTexture(const CZorTexture&) = delete;
    CZorTexture& operator=(const CZorTexture&) = delete;

    // Loads the image of `name` (the built-in picture when that fails). A stored size (from
    // BMPNAMES, 0 when unknown) is kept as the size of a texture whose image is missing. An
    // image whose pixels would take more than `budgetBytes` is not decoded: the built-in picture
    // stands in and the texture is reported as one that did not fit.
    void LoadImage(const std::string& name, std::uint32_t storedWidth = 0, std::uint32_t storedHeight = 0,
                   std::uint64_t budgetBytes = UINT64_MAX);
    // Names the texture without looking for its image, for a reader that never draws: the
    // built-in picture stands in, the stored size is kept as stored (a zero dimension too), and
    // nothing is reported.
    void KeepName(const std::string& name, std::uint32_t storedWidth = 0, std::uint32_t storedHeight = 0);
    // Takes the name and the picture of `other` (loaded apart, for a check before it is used),
    // letting go of its own picture and surface.
    void TakeImage(CZorTexture& other);
    void ReleaseSurface();
    bool IsFallback() const { return m_bFallback; }
    // The bytes of the texture's own decoded picture (0 for the built-in one, which is shared).
    std::uint64_t ImageBytes() const;

    std::string m_strName;
    // Shared: every texture whose image is missing shows the one built-in picture, so a list of
    // tens of thousands of missing names costs no more than one.
    std::shared_ptr<CDibBitmap> m_pBitmap;
    IDirectDrawSurface7* m_pSurface = nullptr;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    std::uint32_t m_dwTransparentColour = 0; // 0x00BBGGRR
    bool m_bTransparent = false;
    std::uint32_t m_dwId = 0;
    CZorTexture* m_pNext = nullptr;
    std::uint32_t m_dwUseCount = 0;
    std::uint32_t m_dwPrevId = 0;

private:
    void UseFallback(std::uint32_t storedWidth, std::uint32_t storedHeight);

    bool m_bFallback = false;
};
