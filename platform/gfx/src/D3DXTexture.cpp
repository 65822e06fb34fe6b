// D3DX's texture creation and loading on the layer's surfaces.

#include "DirectDrawObject.h"
#include "PixelFormat.h"
#include "Surface.h"

#include <algorithm>
#include <cmath>
#include <platform/D3DX.h>
#include <vector>

using platform::gfx::asSurface;
using platform::gfx::PixelFormat;
using platform::gfx::Surface;

namespace {

// D3DX formats without an equivalent in the layer fall back to A8R8G8B8, and D3DX_SF_R5G5B5 maps
// to X1R5G5B5. d3dxFormat maps back so the caller learns the format actually created.
PixelFormat textureFormat(D3DX_SURFACEFORMAT f) {
    switch (f) {
    case D3DX_SF_A4R4G4B4:
        return PixelFormat::A4R4G4B4;
    case D3DX_SF_X4R4G4B4:
        return PixelFormat::X4R4G4B4;
    case D3DX_SF_R5G6B5:
        return PixelFormat::R5G6B5;
    case D3DX_SF_R5G5B5:
        return PixelFormat::X1R5G5B5;
    case D3DX_SF_A1R5G5B5:
        return PixelFormat::A1R5G5B5;
    case D3DX_SF_X8R8G8B8:
        return PixelFormat::X8R8G8B8;
    default:
        return PixelFormat::A8R8G8B8; // what the layer gives for anything else
    }
}

D3DX_SURFACEFORMAT d3dxFormat(PixelFormat f) {
    switch (f) {
    case PixelFormat::A4R4G4B4:
        return D3DX_SF_A4R4G4B4;
    case PixelFormat::X4R4G4B4:
        return D3DX_SF_X4R4G4B4;
    case PixelFormat::R5G6B5:
        return D3DX_SF_R5G6B5;
    case PixelFormat::X1R5G5B5:
        return D3DX_SF_R5G5B5;
    case PixelFormat::A1R5G5B5:
        return D3DX_SF_A1R5G5B5;
    case PixelFormat::X8R8G8B8:
        return D3DX_SF_X8R8G8B8;
    default:
        return D3DX_SF_A8R8G8B8;
    }
}

// Samples a region of a 0xAARRGGBB image into a w x h result.
std::vector<std::uint32_t> resample(const std::vector<std::uint32_t>& src, int sw, int sh, int w, int h,
                                    bool linear) {
    std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!linear || (sw == w && sh == h)) {
                // Nearest sampling picks the source texel at x * sw / w, with a 64-bit product to
                // avoid overflow; shrinking 256 to 100 maps x = 99 to 99 * 256 / 100 = 253.
                const int sx = int((long long)x * sw / w), sy = int((long long)y * sh / h);
                out[std::size_t(y) * w + x] = src[std::size_t(sy) * sw + sx];
                continue;
            }
            // Box filter over the source texels that the destination texel covers.
            const int x0 = int((long long)x * sw / w),
                      x1 = std::max(x0 + 1, int((long long)(x + 1) * sw / w));
            // When shrinking 4 to 2, x = 0 covers texels 0 to 1 and x = 1 covers texels 2 to 3.
            // When enlarging 2 to 4, x = 1 gives x0 = 0 and x1 = max(1, 1) = 1, a single texel, so
            // enlarging is nearest sampling.
            const int y0 = int((long long)y * sh / h),
                      y1 = std::max(y0 + 1, int((long long)(y + 1) * sh / h));
            // Each 8-bit channel is summed separately: k = 0 to 3 takes blue, green, red and alpha
            // from 0xAARRGGBB.
            std::uint32_t sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < std::min(y1, sh); ++yy)
                for (int xx = x0; xx < std::min(x1, sw); ++xx, ++n) {
                    const std::uint32_t c = src[std::size_t(yy) * sw + xx];
                    for (int k = 0; k < 4; ++k)
                        sum[k] += (c >> (8 * k)) & 255;
                }
            std::uint32_t c = 0;
            for (int k = 0; k < 4; ++k)
                c |= ((sum[k] + std::uint32_t(n) / 2) / std::uint32_t(std::max(n, 1))) << (8 * k);
            out[std::size_t(y) * w + x] = c;
        }
    return out;
}

} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice7* device, DWORD* flags, DWORD* width, DWORD* height,
                          D3DX_SURFACEFORMAT* format, IDirectDrawPalette*, IDirectDrawSurface7** out,
                          DWORD* mipLevels) {
    // out is cleared first, so every later failure leaves it null.
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!device)
        return E_INVALIDARG;
    // Missing or zero sizes become 256, and sizes are capped at 4096; for example, 5000 by 0
    // becomes 4096 by 256.
    DWORD w = width && *width ? *width : 256, h = height && *height ? *height : 256;
    w = std::min<DWORD>(w, 4096), h = std::min<DWORD>(h, 4096);
    const PixelFormat pf = textureFormat(format ? *format : D3DX_SF_A8R8G8B8);
    const bool noMips = flags && (*flags & D3DX_TEXTURE_NOMIPMAP);
    // The DirectDraw object is reached through the device's render target; the target is released
    // once its DirectDraw interface is taken, and dd is released right after CreateSurface.
    IDirectDrawSurface7* targetSurface = nullptr;
    if (FAILED(device->GetRenderTarget(&targetSurface)) || !targetSurface)
        return D3DERR_INVALID_DEVICE;
    IDirectDraw7* dd = nullptr;
    targetSurface->GetDDInterface(reinterpret_cast<void**>(&dd));
    targetSurface->Release();

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = w;
    desc.dwHeight = h;
    desc.ddpfPixelFormat = platform::gfx::ddpfFromFormat(pf);
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    // Unless NOMIPMAP is set, a mipmap chain is requested; the level count is passed only when the
    // caller gave a nonzero one.
    if (!noMips) {
        desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        if (mipLevels && *mipLevels) {
            desc.dwFlags |= DDSD_MIPMAPCOUNT;
            desc.dwMipMapCount = *mipLevels;
        }
    }
    const HRESULT hr = dd->CreateSurface(&desc, out, nullptr);
    dd->Release();
    if (FAILED(hr))
        return hr;
    // Size and format are written back only on success, so the caller sees the values after
    // capping and format fallback.
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (format)
        *format = d3dxFormat(pf);
    // Levels are counted by walking nextMipLevel from the top surface.
    if (mipLevels) {
        DWORD levels = 0;
        for (Surface* s = asSurface(*out); s; s = s->nextMipLevel())
            ++levels;
        *mipLevels = levels;
    }
    return S_OK;
}

HRESULT D3DXLoadTextureFromSurface(IDirect3DDevice7*, IDirectDrawSurface7* texture, DWORD level,
                                   IDirectDrawSurface7* source, RECT* sourceRect, RECT* destRect,
                                   D3DX_FILTERTYPE filter) {
    Surface* dest = asSurface(texture);
    Surface* src = asSurface(source);
    // Depth surfaces are rejected, as are source formats with zero bytes per pixel, since
    // addressing a texel needs a size.
    if (!dest || !src || src->isDepth() || dest->isDepth() ||
        platform::gfx::bytesPerPixel(src->format()) == 0)
        return E_INVALIDARG;
    // A null rectangle means the whole source. The rectangle is clamped to the source, for example
    // {-10, 0, 50, 20} on a 32 by 32 source becomes {0, 0, 32, 20}, and it is an error if it is
    // empty after clamping.
    RECT sr = sourceRect ? *sourceRect : RECT{0, 0, LONG(src->width()), LONG(src->height())};
    sr.left = std::clamp<LONG>(sr.left, 0, LONG(src->width()));
    sr.right = std::clamp<LONG>(sr.right, 0, LONG(src->width()));
    sr.top = std::clamp<LONG>(sr.top, 0, LONG(src->height()));
    sr.bottom = std::clamp<LONG>(sr.bottom, 0, LONG(src->height()));
    if (sr.left >= sr.right || sr.top >= sr.bottom)
        return E_INVALIDARG;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    // Called before bits() is read.
    src->syncToCpu();
    std::vector<std::uint32_t> pixels(std::size_t(sw) * std::size_t(sh));
    const unsigned sbpp = platform::gfx::bytesPerPixel(src->format());
    // The region is decoded into 0xAARRGGBB words, the form that resample works on.
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            pixels[std::size_t(y) * sw + x] = platform::gfx::decodePixel(
                src->format(),
                src->bits() + std::size_t(sr.top + y) * src->pitch() + std::size_t(sr.left + x) * sbpp);

    // The destination rectangle is given for the top level and scales with each level.
    int index = 0;
    bool any = false;
    // The level at index i uses scale 2^-i. With D3DX_DEFAULT every level is written; any other
    // value writes only the level with that index.
    for (Surface* l = dest; l; l = l->nextMipLevel(), ++index) {
        if (level != D3DX_DEFAULT && DWORD(index) != level)
            continue;
        const double scale = std::ldexp(1.0, -index);
        // Left and top are truncated and right and bottom rounded up; {10, 10, 101, 101} at level
        // 1 becomes {5, 5, 51, 51}.
        RECT dr = destRect ? RECT{LONG(destRect->left * scale), LONG(destRect->top * scale),
                                  LONG(std::ceil(destRect->right * scale)),
                                  LONG(std::ceil(destRect->bottom * scale))}
                           : RECT{0, 0, LONG(l->width()), LONG(l->height())};
        dr.left = std::clamp<LONG>(dr.left, 0, LONG(l->width()));
        dr.right = std::clamp<LONG>(dr.right, 0, LONG(l->width()));
        dr.top = std::clamp<LONG>(dr.top, 0, LONG(l->height()));
        dr.bottom = std::clamp<LONG>(dr.bottom, 0, LONG(l->height()));
        // A level where the rectangle collapses after clamping is skipped, not treated as a
        // failure.
        if (dr.left >= dr.right || dr.top >= dr.bottom)
            continue;
        const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
        // Any filter other than D3DX_FT_POINT uses the box filter.
        const auto scaled = resample(pixels, sw, sh, dw, dh, filter != D3DX_FT_POINT);
        DDSURFACEDESC2 locked{};
        locked.dwSize = sizeof locked;
        // A lock failure returns at once; levels already written stay written.
        if (FAILED(l->Lock(&dr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
            return DDERR_SURFACEBUSY;
        const unsigned dbpp = platform::gfx::bytesPerPixel(l->format());
        auto* base = static_cast<std::uint8_t*>(locked.lpSurface);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                platform::gfx::encodePixel(l->format(), scaled[std::size_t(y) * dw + x],
                                           base + std::size_t(y) * std::size_t(locked.lPitch) +
                                               std::size_t(x) * dbpp);
        l->Unlock(nullptr);
        any = true;
    }
    // E_INVALIDARG when nothing was written, for example when level lies beyond the end of the
    // chain.
    return any ? S_OK : E_INVALIDARG;
}
