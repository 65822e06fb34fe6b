#pragma once

// A DirectDraw surface of this layer: its pixels live in CPU memory at a real pitch (rows
// padded to 32 bytes, so callers that ignore the pitch show it at once). A render target's
// newest pixels may sit in the backend; every CPU access fetches them first, and every CPU
// write bumps the version so the backend uploads again.

#include "Backend.h"
#include "ComObject.h"
#include "PixelFormat.h"

#include <QImage>
#include <functional>
#include <memory>
#include <platform/DirectDraw.h>
#include <platform/LargeBlocks.h>
#include <vector>

namespace platform::gfx {

class DirectDraw;
class GdiDC;

class Surface final : public ComObject<IDirectDrawSurface7> {
public:
    Surface(DirectDraw* owner, DWORD width, DWORD height, PixelFormat format, const DDSCAPS2& caps);
    ~Surface() override;

    // IDirectDrawSurface7
    HRESULT AddAttachedSurface(IDirectDrawSurface7* surface) override;
    HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface7* surface) override;
    HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags,
                DDBLTFX* fx) override;
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) override;
    HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) override;
    HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) override;
    HRESULT GetCaps(DDSCAPS2* caps) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
    HRESULT IsLost() override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event) override;
    HRESULT Unlock(RECT* rect) override;
    HRESULT Restore() override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT GetClipper(IDirectDrawClipper** out) override;
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT GetDDInterface(void** out) override;

    DWORD width() const { return m_width; }
    DWORD height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    DWORD pitch() const { return m_pitch; }
    const DDSCAPS2& caps() const { return m_caps; }
    std::uint8_t* bits() { return m_pixels.data(); }
    DirectDraw* owner() const { return m_owner; }
    bool isPrimary() const { return m_caps.dwCaps & DDSCAPS_PRIMARYSURFACE; }
    bool isDepth() const { return m_format == PixelFormat::Depth; }

    // The next mip level, the attached depth buffer (no reference added).
    Surface* nextMipLevel() const;
    Surface* depthBuffer() const;

    // Brings the backend's newest pixels into memory.
    void syncToCpu();
    // Records a CPU write: the backend must upload before it draws with or into the surface.
    void markCpuWritten();
    void markGpuWritten() { m_gpuNewer = true; }
    bool gpuNewer() const { return m_gpuNewer; }
    void clearGpuNewer() { m_gpuNewer = false; }
    std::uint64_t version() const { return m_version; }

    // Backend data (texture, framebuffer) kept with the surface.
    std::unique_ptr<SurfaceBackendData>& backendData() { return m_backendData; }

    // A copy of the pixels as 0xAARRGGBB (for presenting and tests).
    QImage toImage();
    // Whole-surface view of 32-bit or R5G6B5 memory for QPainter; null otherwise.
    QImage wrapMemory();

    void markLost() { m_lost = true; }
    bool hasColourKey() const { return m_hasColourKey; }

    // Gamma ramp of a primary surface, applied when frames are presented.
    bool hasGammaRamp() const { return m_hasGamma; }
    const DDGAMMARAMP& gammaRamp() const { return m_gamma; }
    void setGammaRamp(const DDGAMMARAMP& ramp);
    // Called after something was written into a primary surface (a present or a Blt).
    void setFrontChanged(std::function<void()> fn) { m_frontChanged = std::move(fn); }
    void notifyFrontChanged() {
        if (m_frontChanged)
            m_frontChanged();
    }
    // Called after a gamma ramp was set through the surface's gamma control: the display
    // shows the new ramp at once, as a hardware ramp would.
    void setGammaChanged(std::function<void()> fn) { m_gammaChanged = std::move(fn); }
    void notifyGammaChanged() {
        if (m_gammaChanged)
            m_gammaChanged();
    }

protected:
    const IID& interfaceId() const override { return IID_IDirectDrawSurface7; }
    HRESULT queryOther(REFIID iid, void** out) override;

private:
    HRESULT copyFrom(Surface& src, const RECT& srcRect, const RECT& destRect, bool colourKey);
    HRESULT fill(const RECT& rect, DWORD rawColour);

    DirectDraw* m_owner;
    DWORD m_width, m_height, m_pitch;
    PixelFormat m_format;
    DDSCAPS2 m_caps;
    // A window-sized target is megabytes of fresh memory, made while the window first shows:
    // large pixel stores come from huge pages (and blocks given back are kept for the next).
    std::vector<std::uint8_t, platform::LargeBlockAllocator<std::uint8_t>> m_pixels;
    std::vector<Surface*> m_attached; // one reference each
    IDirectDrawClipper* m_clipper = nullptr;
    std::unique_ptr<SurfaceBackendData> m_backendData;
    std::unique_ptr<QImage> m_dcImage;
    std::unique_ptr<GdiDC> m_dc;
    DDCOLORKEY m_colourKey{};
    DDGAMMARAMP m_gamma{};
    std::function<void()> m_frontChanged;
    std::function<void()> m_gammaChanged;
    std::uint64_t m_version = 1;
    DWORD m_lockFlags = 0;
    bool m_locked = false;
    bool m_gpuNewer = false;
    bool m_lost = false;
    bool m_hasColourKey = false;
    bool m_hasGamma = false;
};

Surface* asSurface(IDirectDrawSurface7* s);

} // namespace platform::gfx
