/*
 * Implements the DirectDraw object and its clipper, plus the entry point that creates one on the
 * default backend. CreateSurface checks a description against the size and byte limits and the
 * display mode, then builds a surface and, for a complex mip-map request, a chain of smaller
 * levels, each attached to the one above. Surfaces and devices are listed by raw pointer through
 * the register and unregister calls, so the object can flush every device's pending batch and mark
 * lost or restore every surface. Capability records and video memory figures are fixed, with depth
 * support taken from the backend.
 */
#include "DirectDrawObject.h"

#include "BackendFactory.h"
#include "Device.h"
#include "Direct3DObject.h"
#include "Surface.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {

namespace {

// Only stores the window and the clip rectangles, and hands the rectangles back.
class Clipper final : public ComObject<IDirectDrawClipper> {
public:
    HRESULT SetHWnd(DWORD, HWND window) override {
        m_window = window;
        return DD_OK;
    }
    HRESULT SetClipRects(const RECT* rects, DWORD count) override {
        if (count && !rects)
            return DDERR_INVALIDPARAMS;
        m_rects.assign(rects, rects + count);
        return DD_OK;
    }
    // *count is read and written: on entry, the room in rects; on return, the number stored. With
    // 3 stored and *count 2, two are copied and *count becomes 3, and a null rects only reports
    // the count.
    HRESULT GetClipRects(RECT* rects, DWORD* count) override {
        if (!count)
            return DDERR_INVALIDPARAMS;
        if (rects)
            std::copy_n(m_rects.begin(), std::min<std::size_t>(*count, m_rects.size()), rects);
        *count = DWORD(m_rects.size());
        return DD_OK;
    }

protected:
    const IID& interfaceId() const override { return IID_IDirectDrawClipper; }

private:
    HWND m_window = nullptr;
    std::vector<RECT> m_rects;
};

constexpr DWORD kMaxSide = 16384;
constexpr std::uint64_t kMaxBytes = 512ull << 20;

} // namespace

DirectDraw::DirectDraw(std::shared_ptr<Backend> backend) : m_backend(std::move(backend)) {}

DirectDraw::~DirectDraw() = default;

// Each query makes a new Direct3D object, which carries the caller's reference.
HRESULT DirectDraw::queryOther(REFIID iid, void** out) {
    if (iid == IID_IDirect3D7) {
        *out = static_cast<IDirect3D7*>(direct3D());
        return S_OK;
    }
    return E_NOINTERFACE;
}

Direct3D* DirectDraw::direct3D() {
    return new Direct3D(this);
}

void DirectDraw::registerSurface(Surface* s) {
    m_surfaces.push_back(s);
}

// Removes every entry equal to s. Neither list holds references, so a surface or device has to
// leave its list before it is freed, or the flush and restore loops would reach a freed object.
void DirectDraw::unregisterSurface(Surface* s) {
    m_surfaces.erase(std::remove(m_surfaces.begin(), m_surfaces.end(), s), m_surfaces.end());
}

void DirectDraw::registerDevice(Device* d) {
    m_devices.push_back(d);
}

void DirectDraw::unregisterDevice(Device* d) {
    m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), d), m_devices.end());
}

void DirectDraw::flushDevices() {
    for (Device* d : m_devices)
        d->flush();
}

void DirectDraw::loseAllSurfaces() {
    for (Surface* s : m_surfaces)
        s->markLost();
}

Surface* DirectDraw::createSurfaceDirect(DWORD width, DWORD height, PixelFormat format, DWORD caps) {
    DDSCAPS2 c{};
    c.dwCaps = caps;
    return new Surface(this, width, height, format, c);
}

HRESULT DirectDraw::CreateClipper(DWORD, IDirectDrawClipper** out, IUnknown*) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = new Clipper;
    return DD_OK;
}

HRESULT DirectDraw::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown*) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!desc || !(desc->dwFlags & DDSD_CAPS))
        return DDERR_INVALIDPARAMS;
    DDSCAPS2 caps = desc->ddsCaps;
    DWORD width = desc->dwWidth, height = desc->dwHeight;
    // A primary surface always takes the current display mode's size, and the description's width
    // and height are not read for it.
    if (caps.dwCaps & DDSCAPS_PRIMARYSURFACE) {
        width = m_modeWidth, height = m_modeHeight;
    } else if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) {
        return DDERR_INVALIDPARAMS;
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return DDERR_INVALIDPARAMS;
    // Depth caps win over any pixel format given; with neither, the format is X8R8G8B8.
    PixelFormat format = PixelFormat::X8R8G8B8;
    if (caps.dwCaps & DDSCAPS_ZBUFFER)
        format = PixelFormat::Depth;
    else if (desc->dwFlags & DDSD_PIXELFORMAT)
        format = formatFromDDPF(desc->ddpfPixelFormat);
    if (format == PixelFormat::Unknown)
        return DDERR_INVALIDPIXELFORMAT;
    // Every format is sized at 4 bytes per pixel against 512 MiB: 16384 x 8192 passes exactly,
    // 16384 x 16384 fails with DDERR_OUTOFMEMORY.
    if (std::uint64_t(width) * height * 4 > kMaxBytes)
        return DDERR_OUTOFMEMORY;
    if (caps.dwCaps & DDSCAPS_3DDEVICE && format != PixelFormat::X8R8G8B8 && format != PixelFormat::A8R8G8B8)
        return DDERR_INVALIDPIXELFORMAT;

    // A mip-mapped texture brings its chain: the requested count, or down to 1 x 1.
    DWORD levels = 1;
    if ((caps.dwCaps & DDSCAPS_MIPMAP) && (caps.dwCaps & DDSCAPS_COMPLEX)) {
        // full counts levels until both sides reach 1, each side halving but never below 1. For 8
        // x 2 the levels are 8x2, 4x1, 2x1 and 1x1, so full is 4. A DDSD_MIPMAPCOUNT of 0 also
        // gives the full chain, and a larger count is capped at full.
        DWORD full = 1;
        for (DWORD w = width, h = height; w > 1 || h > 1; w = std::max(w / 2, 1u), h = std::max(h / 2, 1u))
            ++full;
        levels = (desc->dwFlags & DDSD_MIPMAPCOUNT) && desc->dwMipMapCount
                     ? std::min(desc->dwMipMapCount, full)
                     : full;
    } else {
        // Without DDSCAPS_COMPLEX a mip-map request becomes a single plain level.
        caps.dwCaps &= ~DDSCAPS_MIPMAP;
    }
    Surface* top = new Surface(this, width, height, format, caps);
    Surface* level = top;
    DWORD w = width, h = height;
    // Repeats the halving used to count the levels, and attaches each new level to the one before
    // it, so the whole chain hangs from top.
    for (DWORD i = 1; i < levels; ++i) {
        w = std::max(w / 2, 1u), h = std::max(h / 2, 1u);
        DDSCAPS2 sub = caps;
        sub.dwCaps2 |= DDSCAPS2_MIPMAPSUBLEVEL;
        Surface* next = new Surface(this, w, h, format, sub);
        const HRESULT attached = level->AddAttachedSurface(next);
        next->Release(); // the level above holds it now, or nothing does
        if (attached != DD_OK) {
            // A format that cannot form a chain (depth has no smaller levels) fails the whole
            // request instead of leaving a chain that points at a freed level.
            top->Release();
            return attached;
        }
        level = next;
    }
    // The colour key is given to the top level only.
    if (desc->dwFlags & DDSD_CKSRCBLT)
        top->SetColorKey(0, &desc->ddckCKSrcBlt);
    *out = top;
    return DD_OK;
}

HRESULT DirectDraw::GetCaps(DDCAPS* driver, DDCAPS* emulation) {
    if (!driver && !emulation)
        return DDERR_INVALIDPARAMS;
    // Either record may be null, but not both, and each one given must carry the exact DDCAPS
    // size; each is zeroed before it is filled.
    if ((driver && driver->dwSize != sizeof(DDCAPS)) || (emulation && emulation->dwSize != sizeof(DDCAPS)))
        return DDERR_INVALIDPARAMS;
    if (driver) {
        std::memset(driver, 0, sizeof *driver);
        driver->dwSize = sizeof *driver;
        driver->dwCaps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTSTRETCH;
        // GDI may draw into the back buffer during a scene: GetDC fetches what was drawn.
        driver->dwCaps2 = DDCAPS2_PRIMARYGAMMA | DDCAPS2_WIDESURFACES;
        driver->ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_MIPMAP |
                                 DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER |
                                 DDSCAPS_COMPLEX | DDSCAPS_FLIP | DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;
        // The depth-buffer capabilities are reported only when the backend supports depth.
        if (m_backend->supportsDepth()) {
            driver->dwCaps |= DDCAPS_ZBLTS;
            driver->ddsCaps.dwCaps |= DDSCAPS_ZBUFFER;
            driver->dwZBufferBitDepths = 0x400; // 24 bits (DDBD_24)
        }
        // Memory figures are fixed at 256 MiB total and free, the same as GetAvailableVidMem
        // reports.
        driver->dwVidMemTotal = driver->dwVidMemFree = 256u << 20;
    }
    if (emulation) {
        std::memset(emulation, 0, sizeof *emulation);
        emulation->dwSize = sizeof *emulation;
        emulation->dwCaps = DDCAPS_BLT | DDCAPS_BLTSTRETCH;
        emulation->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_PRIMARYSURFACE;
    }
    return DD_OK;
}

HRESULT DirectDraw::GetDisplayMode(DDSURFACEDESC2* desc) {
    if (!desc)
        return DDERR_INVALIDPARAMS;
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_PITCH;
    desc->dwWidth = m_modeWidth;
    desc->dwHeight = m_modeHeight;
    // Pitch is four bytes per pixel (1024 wide gives 4096), and the format is X8R8G8B8 whatever
    // depth SetDisplayMode recorded.
    desc->lPitch = LONG(m_modeWidth * 4);
    desc->ddpfPixelFormat = ddpfFromFormat(PixelFormat::X8R8G8B8);
    return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND, DWORD) {
    return DD_OK;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        (bpp != 16 && bpp != 32 && bpp != 0))
        return DDERR_INVALIDPARAMS;
    // A depth of 0 is taken as 32. Only the recorded mode changes: existing surfaces keep their
    // size, and a primary surface made later takes the new one.
    m_modeWidth = width, m_modeHeight = height, m_modeBpp = bpp ? bpp : 32, m_modeRefresh = refresh;
    return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode() {
    return DD_OK;
}

HRESULT DirectDraw::RestoreAllSurfaces() {
    // Each surface's Restore result is dropped; the call reports DD_OK regardless.
    for (Surface* s : m_surfaces)
        s->Restore();
    return DD_OK;
}

HRESULT DirectDraw::TestCooperativeLevel() {
    return DD_OK;
}

HRESULT DirectDraw::GetAvailableVidMem(DDSCAPS2*, DWORD* total, DWORD* free) {
    if (total)
        *total = 256u << 20;
    if (free)
        *free = 256u << 20;
    return DD_OK;
}

} // namespace platform::gfx

// Only IID_IDirectDraw7 can be made. If the factory cannot create the default backend, the call
// fails with DDERR_GENERIC and *out stays null.
HRESULT DirectDrawCreateEx(GUID*, void** out, REFIID iid, IUnknown*) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!(iid == IID_IDirectDraw7))
        return E_NOINTERFACE;
    auto backend = platform::gfx::createBackend(platform::gfx::defaultBackend());
    if (!backend)
        return DDERR_GENERIC;
    *out = static_cast<IDirectDraw7*>(new platform::gfx::DirectDraw(std::move(backend)));
    return DD_OK;
}
