/*
 * Implements a DirectDraw 7 surface whose pixels live in CPU memory, with rows padded to 32 bytes.
 * Reads go through syncToCpu, which flushes the owner's devices and pulls back newer GPU contents.
 * Writes end in markCpuWritten, which bumps a version and reports changes to a primary surface.
 * Blt clips and scales rectangles and hands them to copyFrom. Lock and GetDC expose the memory
 * directly and each refuses while the other is active. Attached surfaces, such as back buffers,
 * mip levels and a depth buffer, are held with a reference each and released on detach or
 * destruction. Primary surfaces also hand out a gamma-control object.
 */
#include "Surface.h"

#include "DirectDrawObject.h"

#include <algorithm>
#include <cstring>
#include <platform/GdiDC.h>

namespace platform::gfx {

namespace {

// Holds a reference on its surface for its whole life, so the surface outlives every gamma control
// handed out for it.
class GammaControl final : public ComObject<IDirectDrawGammaControl> {
public:
    explicit GammaControl(Surface* s) : m_surface(s) { m_surface->AddRef(); }
    ~GammaControl() override { m_surface->Release(); }
    HRESULT GetGammaRamp(DWORD, DDGAMMARAMP* ramp) override {
        if (!ramp)
            return DDERR_INVALIDPARAMS;
        if (m_surface->hasGammaRamp()) {
            *ramp = m_surface->gammaRamp();
        } else {
            // With no ramp set, reports the identity ramp: i*257 maps 0 to 0 and 255 to 65535.
            for (int i = 0; i < 256; ++i)
                ramp->red[i] = ramp->green[i] = ramp->blue[i] = WORD(i * 257);
        }
        return DD_OK;
    }
    HRESULT SetGammaRamp(DWORD, const DDGAMMARAMP* ramp) override {
        if (!ramp)
            return DDERR_INVALIDPARAMS;
        // Stores the ramp first, so the notification sees the new values.
        m_surface->setGammaRamp(*ramp);
        m_surface->notifyGammaChanged();
        return DD_OK;
    }

protected:
    const IID& interfaceId() const override { return IID_IDirectDrawGammaControl; }

private:
    Surface* m_surface;
};

// Rounds each row up to a multiple of 32 bytes. For example, 10 pixels of R5G6B5 need 20 bytes and
// get a pitch of 32, while 100 pixels of X8R8G8B8 need 400 and get 416. Unknown gives a pitch of
// 0.
DWORD paddedPitch(DWORD width, PixelFormat f) {
    const DWORD row = width * bytesPerPixel(f);
    return (row + 31u) & ~31u;
}

// Clamps to the surface and reports whether anything is left. For example, {-5,-5,3,3} on a 10×10
// surface becomes {0,0,3,3} and returns true, while {12,0,20,5} becomes empty and returns false.
bool clipRect(RECT& r, LONG w, LONG h) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, w);
    r.bottom = std::min<LONG>(r.bottom, h);
    return r.left < r.right && r.top < r.bottom;
}

// The bits a format does not use but always stores set (its "X" part). A pixel copied between
// two surfaces of one format keeps its colour bits and gets these bits set, exactly as a
// decode to 0xAARRGGBB and an encode back would leave it.
std::uint32_t unusedBits(PixelFormat f) {
    switch (f) {
    case PixelFormat::X8R8G8B8:
        return 0xFF000000u;
    case PixelFormat::X1R5G5B5:
        return 0x8000u;
    case PixelFormat::X4R4G4B4:
        return 0xF000u;
    default:
        return 0;
    }
}

// Copies one row of `count` pixels of one format, setting the unused bits on the way.
void copyRowSameFormat(std::uint8_t* out, const std::uint8_t* in, std::size_t count, unsigned bpp,
                       std::uint32_t unused) {
    // memmove tolerates overlapping ranges; the per-pixel reads below use memcpy because rows can
    // start at any byte offset.
    std::memmove(out, in, count * bpp);
    if (!unused)
        return;
    if (bpp == 4) {
        for (std::size_t x = 0; x < count; ++x) {
            std::uint32_t v;
            std::memcpy(&v, out + x * 4, 4);
            v |= unused;
            std::memcpy(out + x * 4, &v, 4);
        }
    } else {
        for (std::size_t x = 0; x < count; ++x) {
            std::uint16_t v;
            std::memcpy(&v, out + x * 2, 2);
            v = std::uint16_t(v | unused);
            std::memcpy(out + x * 2, &v, 2);
        }
    }
}

} // namespace

// A plain static_cast with no check, so every IDirectDrawSurface7 given here must really be a
// Surface; a null pointer stays null.
Surface* asSurface(IDirectDrawSurface7* s) {
    return static_cast<Surface*>(s);
}

// Pixels start zeroed; registering with the owner and holding a reference on it keep the owner
// alive as long as the surface.
Surface::Surface(DirectDraw* owner, DWORD width, DWORD height, PixelFormat format, const DDSCAPS2& caps)
    : m_owner(owner), m_width(width), m_height(height), m_pitch(paddedPitch(width, format)), m_format(format),
      m_caps(caps), m_pixels(std::size_t(m_pitch) * height, 0) {
    m_owner->AddRef();
    m_owner->registerSurface(this);
    // X8R8G8B8 gets its unused byte set to 0xFF from the start, matching what unusedBits keeps set
    // on every later write.
    if (format == PixelFormat::X8R8G8B8)
        for (DWORD y = 0; y < height; ++y)
            for (DWORD x = 0; x < width; ++x)
                m_pixels[std::size_t(y) * m_pitch + x * 4 + 3] = 0xFF;
}

// The DC goes first because it draws into memory the surface owns. Unregistering happens while the
// owner reference is still held, and the owner is released last.
Surface::~Surface() {
    m_dc.reset();
    m_backendData.reset();
    for (Surface* s : m_attached)
        s->Release();
    if (m_clipper)
        m_clipper->Release();
    m_owner->unregisterSurface(this);
    m_owner->Release();
}

HRESULT Surface::queryOther(REFIID iid, void** out) {
    // Only primary surfaces offer gamma control; any other interface not handled elsewhere gets
    // E_NOINTERFACE.
    if (iid == IID_IDirectDrawGammaControl && isPrimary()) {
        *out = static_cast<IDirectDrawGammaControl*>(new GammaControl(this));
        return S_OK;
    }
    return E_NOINTERFACE;
}

// The first attached non-depth surface with the mipmap cap is the next level; following this link
// repeatedly walks the chain.
Surface* Surface::nextMipLevel() const {
    for (Surface* s : m_attached)
        if (s->m_caps.dwCaps & DDSCAPS_MIPMAP && !s->isDepth())
            return s;
    return nullptr;
}

Surface* Surface::depthBuffer() const {
    for (Surface* s : m_attached)
        if (s->isDepth())
            return s;
    return nullptr;
}

// Devices are flushed first so pending GPU work reaches the backend. A readback happens only when
// the GPU copy is marked newer, and that mark is cleared afterwards.
void Surface::syncToCpu() {
    m_owner->flushDevices();
    if (m_gpuNewer) {
        m_owner->backend().readBack(*this);
        m_gpuNewer = false;
    }
}

// Every CPU write bumps the version; only primary surfaces also report the front buffer as
// changed.
void Surface::markCpuWritten() {
    ++m_version;
    if (isPrimary())
        notifyFrontChanged();
}

void Surface::setGammaRamp(const DDGAMMARAMP& ramp) {
    m_gamma = ramp;
    m_hasGamma = true;
}

// Rejects null, self, duplicates, a second depth buffer, and a depth buffer smaller than this
// surface. For example, a 640×480 target rejects a 320×240 depth surface.
HRESULT Surface::AddAttachedSurface(IDirectDrawSurface7* surface) {
    Surface* s = asSurface(surface);
    if (!s || s == this)
        return DDERR_INVALIDPARAMS;
    if (std::find(m_attached.begin(), m_attached.end(), s) != m_attached.end())
        return DDERR_SURFACEALREADYATTACHED;
    if (s->isDepth() && depthBuffer())
        return DDERR_SURFACEALREADYATTACHED;
    if (s->isDepth() && (s->m_width < m_width || s->m_height < m_height))
        return DDERR_INVALIDPARAMS;
    s->AddRef();
    m_attached.push_back(s);
    return DD_OK;
}

HRESULT Surface::DeleteAttachedSurface(DWORD, IDirectDrawSurface7* surface) {
    // A null surface detaches everything, dropping each reference held.
    if (!surface) {
        for (Surface* s : m_attached)
            s->Release();
        m_attached.clear();
        return DD_OK;
    }
    auto it = std::find(m_attached.begin(), m_attached.end(), asSurface(surface));
    if (it == m_attached.end())
        return DDERR_NOTFOUND;
    Surface* s = *it;
    m_attached.erase(it);
    s->Release();
    return DD_OK;
}

// The rectangle must already lie inside the surface. Each pixel receives the first bpp bytes of
// `raw`'s memory, with no format conversion.
HRESULT Surface::fill(const RECT& rect, DWORD raw) {
    const unsigned bpp = bytesPerPixel(m_format);
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* p = m_pixels.data() + std::size_t(y) * m_pitch + std::size_t(rect.left) * bpp;
        for (LONG x = rect.left; x < rect.right; ++x, p += bpp)
            std::memcpy(p, &raw, bpp);
    }
    return DD_OK;
}

HRESULT Surface::copyFrom(Surface& src, const RECT& sr, const RECT& dr, bool colourKey) {
    const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    const LONG dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const unsigned sbpp = bytesPerPixel(src.m_format), dbpp = bytesPerPixel(m_format);
    const std::uint32_t key = src.m_colourKey.dwColorSpaceLowValue;
    // One format, one size, no key, two surfaces: whole rows are copied (the usual present).
    if (&src != this && src.m_format == m_format && sw == dw && sh == dh && !colourKey) {
        const std::uint32_t unused = unusedBits(m_format);
        for (LONG y = 0; y < dh; ++y)
            copyRowSameFormat(
                m_pixels.data() + std::size_t(dr.top + y) * m_pitch + std::size_t(dr.left) * dbpp,
                src.m_pixels.data() + std::size_t(sr.top + y) * src.m_pitch + std::size_t(sr.left) * sbpp,
                std::size_t(dw), dbpp, unused);
        return DD_OK;
    }
    // Otherwise through a temporary copy of the picked pixels, so a surface can be copied
    // onto itself.
    std::vector<std::uint32_t> pixels(std::size_t(dw) * std::size_t(dh));
    std::vector<std::uint8_t> mask(std::size_t(dw) * std::size_t(dh));
    for (LONG y = 0; y < dh; ++y) {
        // Nearest-neighbour scaling: source row = top + y*sh/dh, computed in 64 bits. For example,
        // sh = 2 and dh = 4 map rows 0 and 1 to 0, and rows 2 and 3 to 1.
        const LONG sy = sr.top + LONG((long long)y * sh / dh);
        const std::uint8_t* srow = src.m_pixels.data() + std::size_t(sy) * src.m_pitch;
        std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(dw);
        std::uint8_t* keep = mask.data() + std::size_t(y) * std::size_t(dw);
        for (LONG x = 0; x < dw; ++x) {
            const LONG sx = sr.left + LONG((long long)x * sw / dw);
            const std::uint8_t* p = srow + std::size_t(sx) * sbpp;
            std::uint32_t raw = 0;
            // Only the first sbpp bytes are read into a zeroed word, so for 16-bit formats, the
            // key compares against the stored 16-bit value.
            std::memcpy(&raw, p, sbpp);
            // A pixel equal to the source key is skipped, leaving the destination pixel unchanged.
            keep[x] = colourKey && raw == key ? 0 : 1;
            row[x] = decodePixel(src.m_format, p);
        }
    }
    for (LONG y = 0; y < dh; ++y) {
        std::uint8_t* drow = m_pixels.data() + std::size_t(dr.top + y) * m_pitch;
        const std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(dw);
        const std::uint8_t* keep = mask.data() + std::size_t(y) * std::size_t(dw);
        for (LONG x = 0; x < dw; ++x)
            if (keep[x])
                encodePixel(m_format, row[x], drow + std::size_t(dr.left + x) * dbpp);
    }
    return DD_OK;
}

// A surface that is lost, locked or has a DC out is refused first. The rest splits into depth
// fills, which are answered by Clear, colour fills of the clipped destination, and copies from
// another surface, which are clipped on both sides with their scale kept before copyFrom.
HRESULT Surface::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags,
                     DDBLTFX* fx) {
    if (m_lost)
        return DDERR_SURFACELOST;
    if (m_locked || m_dc)
        return DDERR_SURFACEBUSY;
    RECT dr = destRect ? *destRect : RECT{0, 0, LONG(m_width), LONG(m_height)};
    // An inverted or empty rectangle is rejected before clipping; a valid rectangle that lies
    // wholly off the surface succeeds without drawing.
    if (dr.left >= dr.right || dr.top >= dr.bottom)
        return DDERR_INVALIDRECT;
    if (isDepth()) {
        // Depth lives in the backend; a depth fill is answered there by Clear.
        return (flags & DDBLT_DEPTHFILL) ? DD_OK : DDERR_UNSUPPORTED;
    }
    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        RECT clipped = dr;
        // Syncing before the fill keeps newer GPU contents outside the filled rectangle from being
        // lost.
        syncToCpu();
        if (clipRect(clipped, LONG(m_width), LONG(m_height)))
            fill(clipped, fx->dwFillColor);
        markCpuWritten();
        return DD_OK;
    }
    Surface* src = asSurface(source);
    if (!src)
        return DDERR_INVALIDPARAMS;
    if (src->m_lost)
        return DDERR_SURFACELOST;
    if (src->isDepth() || src->m_format == PixelFormat::Unknown || m_format == PixelFormat::Unknown)
        return DDERR_UNSUPPORTED;
    RECT sr = sourceRect ? *sourceRect : RECT{0, 0, LONG(src->m_width), LONG(src->m_height)};
    if (sr.left >= sr.right || sr.top >= sr.bottom)
        return DDERR_INVALIDRECT;
    // Clip both rectangles to the real surfaces, keeping the scale between them.
    const double sx = double(sr.right - sr.left) / (dr.right - dr.left);
    const double sy = double(sr.bottom - sr.top) / (dr.bottom - dr.top);
    RECT d = dr;
    if (!clipRect(d, LONG(m_width), LONG(m_height)))
        return DD_OK;
    RECT s{LONG(sr.left + (d.left - dr.left) * sx), LONG(sr.top + (d.top - dr.top) * sy),
           LONG(sr.left + (d.right - dr.left) * sx), LONG(sr.top + (d.bottom - dr.top) * sy)};
    RECT sClipped = s;
    if (!clipRect(sClipped, LONG(src->m_width), LONG(src->m_height)))
        return DD_OK;
    // Source parts outside the source surface are dropped along with their destination.
    d.left += LONG((sClipped.left - s.left) / sx);
    d.top += LONG((sClipped.top - s.top) / sy);
    d.right -= LONG((s.right - sClipped.right) / sx);
    d.bottom -= LONG((s.bottom - sClipped.bottom) / sy);
    if (d.left >= d.right || d.top >= d.bottom)
        return DD_OK;
    // Both surfaces are synced, because the copy reads the source and overwrites only part of the
    // destination.
    src->syncToCpu();
    syncToCpu();
    copyFrom(*src, sClipped, d, (flags & DDBLT_KEYSRC) && src->m_hasColourKey);
    markCpuWritten();
    return DD_OK;
}

// Builds a destination the size of the source rectangle at (x,y) and hands it to Blt without
// flags, so neither a colour key nor a fill applies.
HRESULT Surface::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD) {
    Surface* src = asSurface(source);
    if (!src)
        return DDERR_INVALIDPARAMS;
    RECT sr = sourceRect ? *sourceRect : RECT{0, 0, LONG(src->m_width), LONG(src->m_height)};
    RECT dr{LONG(x), LONG(y), LONG(x) + (sr.right - sr.left), LONG(y) + (sr.bottom - sr.top)};
    return Blt(&dr, source, &sr, 0, nullptr);
}

HRESULT Surface::Flip(IDirectDrawSurface7*, DWORD) {
    // Presenting is the context's business (it copies the back buffer); a bare flip on a
    // primary surface copies its first back buffer onto it.
    for (Surface* s : m_attached)
        if (s->m_caps.dwCaps & DDSCAPS_BACKBUFFER)
            return Blt(nullptr, s, nullptr, DDBLT_WAIT, nullptr);
    return DDERR_UNSUPPORTED;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!caps)
        return DDERR_INVALIDPARAMS;
    // The first attached surface whose caps include every requested bit is returned, with a new
    // reference for the caller.
    for (Surface* s : m_attached)
        if ((s->m_caps.dwCaps & caps->dwCaps) == caps->dwCaps) {
            s->AddRef();
            *out = s;
            return DD_OK;
        }
    return DDERR_NOTFOUND;
}

HRESULT Surface::GetCaps(DDSCAPS2* caps) {
    if (!caps)
        return DDERR_INVALIDPARAMS;
    *caps = m_caps;
    return DD_OK;
}

// Wraps the pixel memory as a QImage without copying, so the image is valid only while m_pixels
// keeps its storage. Formats other than these three give a null image.
QImage Surface::wrapMemory() {
    QImage::Format f = QImage::Format_Invalid;
    switch (m_format) {
    case PixelFormat::X8R8G8B8:
        f = QImage::Format_RGB32;
        break;
    case PixelFormat::A8R8G8B8:
        f = QImage::Format_ARGB32;
        break;
    case PixelFormat::R5G6B5:
        f = QImage::Format_RGB16;
        break;
    default:
        return {};
    }
    return QImage(m_pixels.data(), int(m_width), int(m_height), qsizetype(m_pitch), f);
}

HRESULT Surface::GetDC(HDC* dc) {
    if (!dc)
        return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (m_lost)
        return DDERR_SURFACELOST;
    // DC checks come in order: lost, already created, then locked.
    if (m_dc)
        return DDERR_DCALREADYCREATED;
    if (m_locked)
        return DDERR_SURFACEBUSY;
    QImage image = wrapMemory();
    // Formats with no QImage equivalent cannot hand out a DC.
    if (image.isNull())
        return DDERR_CANTCREATEDC;
    syncToCpu();
    // The wrapped image is kept alongside the DC because the DC draws into it; while m_dc is set,
    // Blt and Lock report the surface busy.
    m_dcImage = std::make_unique<QImage>(std::move(image));
    m_dc = std::make_unique<GdiDC>(*m_dcImage);
    *dc = m_dc->handle();
    return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
    if (!m_dc || dc != m_dc->handle())
        return DDERR_NODC;
    // Painting is ended and the DC dropped before its image, then the write is recorded so GDI
    // drawing counts as CPU output.
    m_dc->end();
    m_dc.reset();
    m_dcImage.reset();
    markCpuWritten();
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(DDPIXELFORMAT* format) {
    if (!format)
        return DDERR_INVALIDPARAMS;
    *format = ddpfFromFormat(m_format);
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
    if (!desc)
        return DDERR_INVALIDPARAMS;
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = m_width;
    desc->dwHeight = m_height;
    desc->lPitch = LONG(m_pitch);
    desc->ddpfPixelFormat = ddpfFromFormat(m_format);
    desc->ddsCaps = m_caps;
    // Counts this level plus every level linked below it. For example, a texture with two attached
    // smaller levels reports 3.
    if (m_caps.dwCaps & DDSCAPS_MIPMAP) {
        DWORD levels = 1;
        for (Surface* s = nextMipLevel(); s; s = s->nextMipLevel())
            ++levels;
        desc->dwMipMapCount = levels;
        desc->dwFlags |= DDSD_MIPMAPCOUNT;
    }
    if (m_hasColourKey) {
        desc->ddckCKSrcBlt = m_colourKey;
        desc->dwFlags |= DDSD_CKSRCBLT;
    }
    return DD_OK;
}

HRESULT Surface::IsLost() {
    return m_lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void*) {
    if (!desc)
        return DDERR_INVALIDPARAMS;
    if (m_lost)
        return DDERR_SURFACELOST;
    if (m_locked || m_dc)
        return DDERR_SURFACEBUSY;
    RECT r = rect ? *rect : RECT{0, 0, LONG(m_width), LONG(m_height)};
    // Unlike Blt, Lock does not clip: the rectangle must lie wholly inside the surface and be
    // non-empty.
    if (r.left < 0 || r.top < 0 || r.right > LONG(m_width) || r.bottom > LONG(m_height) ||
        r.left >= r.right || r.top >= r.bottom)
        return DDERR_INVALIDRECT;
    // A discarding lock still flushes devices but skips the readback, dropping the GPU contents
    // instead of reading them back.
    if (flags & DDLOCK_DISCARDCONTENTS)
        m_owner->flushDevices(), m_gpuNewer = false;
    else
        syncToCpu();
    GetSurfaceDesc(desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // lpSurface points at the rectangle's top-left, while lPitch stays the full row pitch, so
    // callers step rows by lPitch.
    desc->lpSurface =
        m_pixels.data() + std::size_t(r.top) * m_pitch + std::size_t(r.left) * bytesPerPixel(m_format);
    m_locked = true;
    m_lockFlags = flags;
    return DD_OK;
}

HRESULT Surface::Unlock(RECT*) {
    if (!m_locked)
        return DDERR_NOTLOCKED;
    m_locked = false;
    // A read-only lock leaves the version unchanged, so no change is reported.
    if (!(m_lockFlags & DDLOCK_READONLY))
        markCpuWritten();
    return DD_OK;
}

HRESULT Surface::Restore() {
    // Clears the lost flag here and on every attached surface, recursively; the pixels are left as
    // they are.
    m_lost = false;
    for (Surface* s : m_attached)
        s->Restore();
    return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper) {
    // The new clipper is referenced before the old one is released, so setting the same clipper
    // again never drops its count to zero.
    if (clipper)
        clipper->AddRef();
    if (m_clipper)
        m_clipper->Release();
    m_clipper = clipper;
    return DD_OK;
}

HRESULT Surface::GetClipper(IDirectDrawClipper** out) {
    return handOut(m_clipper, out);
}

HRESULT Surface::SetColorKey(DWORD, DDCOLORKEY* key) {
    // A null key removes the colour key; the flags are not consulted.
    m_hasColourKey = key != nullptr;
    if (key)
        m_colourKey = *key;
    return DD_OK;
}

HRESULT Surface::GetDDInterface(void** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    m_owner->AddRef();
    *out = static_cast<IDirectDraw7*>(m_owner);
    return DD_OK;
}

// Returns an ARGB32 copy of the current contents; depth and unknown formats come back filled with
// zero.
QImage Surface::toImage() {
    syncToCpu();
    QImage image(int(m_width), int(m_height), QImage::Format_ARGB32);
    if (bytesPerPixel(m_format) == 0 || isDepth()) {
        image.fill(0);
        return image;
    }
    // The 32-bit formats are already 0xAARRGGBB in memory: rows are copied whole.
    const bool direct = m_format == PixelFormat::A8R8G8B8 || m_format == PixelFormat::X8R8G8B8;
    const std::uint32_t unused = unusedBits(m_format);
    const unsigned bpp = bytesPerPixel(m_format);
    for (DWORD y = 0; y < m_height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(int(y)));
        const std::uint8_t* in = m_pixels.data() + std::size_t(y) * m_pitch;
        if (direct) {
            // Setting the unused bits gives X8R8G8B8 an opaque alpha of 0xFF in the ARGB32 image,
            // while A8R8G8B8 keeps its stored alpha.
            copyRowSameFormat(reinterpret_cast<std::uint8_t*>(out), in, m_width, 4, unused);
            continue;
        }
        // 16-bit formats are decoded pixel by pixel into 0xAARRGGBB.
        for (DWORD x = 0; x < m_width; ++x)
            out[x] = decodePixel(m_format, in + std::size_t(x) * bpp);
    }
    return image;
}

} // namespace platform::gfx
