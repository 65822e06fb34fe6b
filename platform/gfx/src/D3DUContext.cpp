/*
 * Bundles a DirectDraw object, a front buffer, one or two back buffers, an optional depth surface
 * and, when a renderer could be made, a device, behind the ID3DUDirect3DContext interface. Drawing
 * goes to the first back buffer; Present flushes the device and blits that buffer to the front.
 * The front surface's change hook then copies its pixels into an opaque QImage, applying any gamma
 * ramp, and passes that image to the present callback. Window client sizes live in a process-wide
 * map that setWindowClientSize fills and windowed creation reads. The free functions cast the
 * interface to D3DUContext to reach these extras.
 */
#include "D3DUContext.h"

#include "BackendFactory.h"
#include "Direct3DObject.h"

#include <cstring>
#include <map>
#include <mutex>
#include <platform/D3DX.h>
#include <platform/GdiDC.h>

namespace platform::gfx {

namespace {

// The size map is process-wide; the setter and the lookup both take this lock.
std::mutex g_sizesMutex;
std::map<HWND, std::pair<DWORD, DWORD>> g_sizes;

// A window that setWindowClientSize never saw gets 640×480.
std::pair<DWORD, DWORD> clientSize(HWND window) {
    std::lock_guard lock(g_sizesMutex);
    auto it = g_sizes.find(window);
    return it != g_sizes.end() ? it->second : std::pair<DWORD, DWORD>{640, 480};
}

} // namespace

// The back-buffer count is clamped to 1..2, so 0 becomes 1 and 3 becomes 2. If the default backend
// cannot be made, a recording backend still provides surfaces and clears, but no device is
// created: GetDevice and GetDirect3D return null and the render-state setters do nothing.
D3DUContext::D3DUContext(HWND window, DWORD width, DWORD height, DWORD backBuffers, bool zBuffer,
                         bool hardware, bool fullScreen)
    : m_window(window), m_backBufferCount(std::clamp<DWORD>(backBuffers, 1, 2)), m_zBuffer(zBuffer),
      m_fullScreen(fullScreen) {
    std::shared_ptr<Backend> backend = createBackend(defaultBackend());
    const bool haveRenderer = backend != nullptr;
    if (!backend)
        backend = createRecordingBackend(); // surfaces and clears still work, without a device
    m_dd = new DirectDraw(std::move(backend));
    m_dd->SetDisplayMode(width, height, 32, 0, 0);
    if (!makeSurfaces(width, height))
        return;
    if (haveRenderer)
        m_device = new Device(m_dd, m_back[0], hardware);
}

// Released in the reverse order of creation: the device was made from m_dd and m_back[0], and the
// DirectDraw object goes last.
D3DUContext::~D3DUContext() {
    if (m_device)
        m_device->Release();
    releaseSurfaces();
    m_dd->Release();
}

// This is the only place the context is deleted; the creation functions also call it to dispose of
// a context that is not valid().
ULONG D3DUContext::Release() {
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

bool D3DUContext::makeSurfaces(DWORD width, DWORD height) {
    // Each side is clamped to 1..16384 and the clamped size is stored, so Resize compares requests
    // against these values.
    width = std::clamp<DWORD>(width, 1, 16384);
    height = std::clamp<DWORD>(height, 1, 16384);
    m_width = width, m_height = height;
    m_dd->SetDisplayMode(width, height, 32, 0, 0);
    m_front = m_dd->createSurfaceDirect(width, height, PixelFormat::X8R8G8B8,
                                        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_FLIP |
                                            DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY);
    // These hooks capture this. releaseSurfaces clears them first, because a caller may still hold
    // the front surface through GetFrontBuffer after the context is gone.
    m_front->setFrontChanged([this] { frontChanged(); });
    m_front->setGammaChanged([this] { gammaChanged(); });
    for (DWORD i = 0; i < m_backBufferCount; ++i) {
        m_back[i] = m_dd->createSurfaceDirect(width, height, PixelFormat::X8R8G8B8,
                                              DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE | DDSCAPS_FLIP |
                                                  DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY);
    }
    // Only m_back[0] is attached to the front, and the depth surface is attached only to
    // m_back[0]; m_back[1] stays unattached.
    m_front->AddAttachedSurface(m_back[0]);
    if (m_zBuffer) {
        m_depth = m_dd->createSurfaceDirect(width, height, PixelFormat::Depth,
                                            DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY);
        m_back[0]->AddAttachedSurface(m_depth);
    }
    return true;
}

void D3DUContext::releaseSurfaces() {
    if (m_front) {
        m_front->setFrontChanged({});
        m_front->setGammaChanged({});
    }
    // Depth, the second back buffer, the first back buffer, then the front are released. Null
    // entries are skipped and each pointer is cleared, so calling this twice does no harm.
    for (Surface*& s : {std::ref(m_depth), std::ref(m_back[1]), std::ref(m_back[0]), std::ref(m_front)})
        if (s)
            s->Release(), s = nullptr;
}

void D3DUContext::frontChanged() {
    // Any other front format takes the slower path: a whole-image conversion, then a separate
    // gamma pass.
    if (m_front->format() != PixelFormat::X8R8G8B8) {
        m_lastPresented = m_front->toImage().convertToFormat(QImage::Format_RGB32);
        applyGamma(m_lastPresented);
    } else {
        // The front buffer's memory is already 0x??RRGGBB: each row is copied once, straight
        // into the presented picture, whose buffer is reused when nobody else holds it.
        m_front->syncToCpu();
        const int width = int(m_front->width()), height = int(m_front->height());
        // The buffer is rebuilt when the size or format changed, or when a present callback kept a
        // copy of the last image. Reusing a shared buffer would overwrite the picture that
        // callback still holds.
        if (m_lastPresented.width() != width || m_lastPresented.height() != height ||
            m_lastPresented.format() != QImage::Format_RGB32 || !m_lastPresented.isDetached())
            m_lastPresented = QImage(width, height, QImage::Format_RGB32);
        const bool gamma = m_front->hasGammaRamp();
        const DDGAMMARAMP& ramp = m_front->gammaRamp();
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<std::uint32_t*>(m_lastPresented.scanLine(y));
            const std::uint8_t* in = m_front->bits() + std::size_t(y) * m_front->pitch();
            std::memcpy(out, in, std::size_t(width) * 4);
            if (gamma) {
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t c = out[x];
                    // Ramp entries are 16-bit and only their high byte is kept. For example, a red
                    // byte of 0x80 with a ramp entry of 0x8080 stays 0x80. Alpha is forced opaque
                    // because the X8 byte carries nothing.
                    out[x] = 0xFF000000u | std::uint32_t(ramp.red[(c >> 16) & 255] >> 8) << 16 |
                             std::uint32_t(ramp.green[(c >> 8) & 255] >> 8) << 8 | (ramp.blue[c & 255] >> 8);
                }
            } else {
                for (int x = 0; x < width; ++x)
                    out[x] |= 0xFF000000u;
            }
        }
    }
    // The callback gets a reference to m_lastPresented; anything it keeps blocks reuse of the
    // buffer on the next frame.
    if (m_callback)
        m_callback(m_lastPresented);
}

// A new ramp shows at once: the owner redraws its picture, or, without one that does, the
// last frame is presented again under the new ramp.
void D3DUContext::gammaChanged() {
    if (m_gammaCallback)
        m_gammaCallback();
    else
        frontChanged();
}

// Uses the same per-channel lookup as the fast path in frontChanged.
void D3DUContext::applyGamma(QImage& image) const {
    if (!m_front->hasGammaRamp())
        return;
    const DDGAMMARAMP& ramp = m_front->gammaRamp();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t c = row[x];
            row[x] = 0xFF000000u | std::uint32_t(ramp.red[(c >> 16) & 255] >> 8) << 16 |
                     std::uint32_t(ramp.green[(c >> 8) & 255] >> 8) << 8 | (ramp.blue[c & 255] >> 8);
        }
    }
}

// Index 1 yields null when the context has one back buffer. The caller owns the added reference.
IDirectDrawSurface7* D3DUContext::GetBackBuffer(DWORD index) {
    if (index >= 2 || !m_back[index])
        return nullptr;
    m_back[index]->AddRef();
    return m_back[index];
}

HRESULT D3DUContext::GetSize(DWORD* width, DWORD* height) {
    if (width)
        *width = m_width;
    if (height)
        *height = m_height;
    return DD_OK;
}

IDirectDrawSurface7* D3DUContext::GetFrontBuffer() {
    if (!m_front)
        return nullptr;
    m_front->AddRef();
    return m_front;
}

// A zero size is rejected, and an unchanged size is a no-op. Pending batches are flushed before
// the surfaces go. The old back buffer keeps an extra reference until the device has switched to
// the new target, so the device never points at a freed surface. The gamma ramp is carried over to
// the new front.
HRESULT D3DUContext::Resize(DWORD width, DWORD height) {
    if (width == 0 || height == 0)
        return DDERR_INVALIDPARAMS;
    if (width == m_width && height == m_height)
        return DD_OK;
    if (m_device)
        m_device->flush();
    DDGAMMARAMP ramp{};
    const bool hadGamma = m_front && m_front->hasGammaRamp();
    if (hadGamma)
        ramp = m_front->gammaRamp();
    Surface* oldBack = m_back[0];
    oldBack->AddRef();
    releaseSurfaces();
    makeSurfaces(width, height);
    if (hadGamma)
        m_front->setGammaRamp(ramp);
    if (m_device)
        m_device->SetRenderTarget(m_back[0], 0);
    oldBack->Release();
    return DD_OK;
}

IDirectDraw7* D3DUContext::GetDirectDraw() {
    m_dd->AddRef();
    return m_dd;
}

// Unlike GetDirectDraw and GetDevice, this adds no reference.
IDirect3D7* D3DUContext::GetDirect3D() {
    return m_device ? m_dd->direct3D() : nullptr;
}

IDirect3DDevice7* D3DUContext::GetDevice() {
    if (m_device)
        m_device->AddRef();
    return m_device;
}

// The flush makes queued draws land in the back buffer before the blit copies it.
HRESULT D3DUContext::Present(DWORD) {
    if (m_device)
        m_device->flush();
    // The back buffer is copied; its contents stay for the next frame (the view relies on
    // redrawing single panes over an otherwise unchanged picture).
    return m_front->Blt(nullptr, m_back[0], nullptr, DDBLT_WAIT, nullptr);
}

// x and y are fractions of the context size: x 0.5 on a 640-wide context starts the text at pixel
// 320. The colour's alpha byte is dropped. Every successful GetDC is matched by ReleaseDC.
HRESULT D3DUContext::DrawText(float x, float y, D3DCOLOR colour, const char* text) {
    if (!text)
        return DDERR_INVALIDPARAMS;
    HDC dc = nullptr;
    const HRESULT hr = m_back[0]->GetDC(&dc);
    if (FAILED(hr))
        return hr;
    GdiDC* gdi = GdiDC::fromHandle(dc);
    gdi->SetBkMode(TRANSPARENT);
    gdi->SetTextColor(RGB(BYTE(colour >> 16), BYTE(colour >> 8), BYTE(colour)));
    gdi->TextOut(int(x * float(m_width)), int(y * float(m_height)), text);
    return m_back[0]->ReleaseDC(dc);
}

HRESULT D3DUContext::Restore() {
    return m_dd->RestoreAllSurfaces();
}

// Bit 1 asks for the colour target and bit 2 for depth. Without a device only a colour fill is
// possible, so a depth-only request succeeds doing nothing.
HRESULT D3DUContext::Clear(DWORD flags) {
    DWORD d3dFlags = 0;
    if (flags & 1)
        d3dFlags |= D3DCLEAR_TARGET;
    if (flags & 2)
        d3dFlags |= D3DCLEAR_ZBUFFER;
    if (!m_device) {
        if (!(d3dFlags & D3DCLEAR_TARGET))
            return DD_OK;
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = m_clearColour;
        return m_back[0]->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    HRESULT hr = m_device->Clear(0, nullptr, d3dFlags, m_clearColour, m_clearDepth, 0);
    // If no depth buffer exists, the target-only part is retried so the colour still clears.
    if (hr == D3DERR_ZBUFFER_NOTPRESENT)
        hr = m_device->Clear(0, nullptr, d3dFlags & ~D3DCLEAR_ZBUFFER, m_clearColour, m_clearDepth, 0);
    return hr;
}

HRESULT D3DUContext::SetClearColor(D3DCOLOR colour) {
    m_clearColour = colour;
    return DD_OK;
}

HRESULT D3DUContext::SetClearDepth(float depth) {
    m_clearDepth = depth;
    return DD_OK;
}

HRESULT D3DUContext::setState(D3DRENDERSTATETYPE state, DWORD value) {
    return m_device ? m_device->SetRenderState(state, value) : DD_OK;
}

HRESULT D3DUContext::SetLighting(DWORD on) {
    return setState(D3DRENDERSTATE_LIGHTING, on ? TRUE : FALSE);
}

HRESULT D3DUContext::SetDithering(bool on) {
    return setState(D3DRENDERSTATE_DITHERENABLE, on);
}

HRESULT D3DUContext::SetSpecularHighlights(bool on) {
    return setState(D3DRENDERSTATE_SPECULARENABLE, on);
}

HRESULT D3DUContext::SetTexturePerspective(DWORD on) {
    return setState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, on ? TRUE : FALSE);
}

HRESULT D3DUContext::SetFullSceneAntiAliasing(bool on) {
    return setState(D3DRENDERSTATE_ANTIALIAS, on);
}

HRESULT D3DUContext::SetEdgeAntiAliasing(bool on) {
    return setState(D3DRENDERSTATE_EDGEANTIALIAS, on);
}

HRESULT D3DUContext::SetCullMode(DWORD cull) {
    return setState(D3DRENDERSTATE_CULLMODE, cull);
}

HRESULT D3DUContext::SetDepthFunc(DWORD func) {
    return setState(D3DRENDERSTATE_ZFUNC, func);
}

HRESULT D3DUContext::SetWBuffer(bool on) {
    // Depth is kept as Z in the renderer; W-buffering asks for the same test.
    return setState(D3DRENDERSTATE_ZENABLE, on ? D3DZB_USEW : D3DZB_TRUE);
}

// Only contexts created afterwards read the size; existing contexts are not resized.
void setWindowClientSize(HWND window, DWORD width, DWORD height) {
    std::lock_guard lock(g_sizesMutex);
    g_sizes[window] = {width, height};
}

// These casts rely on every ID3DUDirect3DContext being a D3DUContext, as both creation functions
// below make.
void setPresentCallback(ID3DUDirect3DContext* context, std::function<void(const QImage&)> callback) {
    if (context)
        static_cast<D3DUContext*>(context)->setPresentCallback(std::move(callback));
}

void setGammaCallback(ID3DUDirect3DContext* context, std::function<void()> callback) {
    if (context)
        static_cast<D3DUContext*>(context)->setGammaCallback(std::move(callback));
}

void presentAgain(ID3DUDirect3DContext* context) {
    if (context)
        static_cast<D3DUContext*>(context)->presentAgain();
}

QImage lastPresentedImage(ID3DUDirect3DContext* context) {
    return context ? static_cast<D3DUContext*>(context)->lastPresented() : QImage();
}

bool isFullScreenContext(ID3DUDirect3DContext* context) {
    return context && static_cast<D3DUContext*>(context)->fullScreen();
}

HWND contextWindow(ID3DUDirect3DContext* context) {
    return context ? static_cast<D3DUContext*>(context)->window() : nullptr;
}

} // namespace platform::gfx

using platform::gfx::D3DUContext;

// The size comes from setWindowClientSize, and any non-zero zBuffer asks for a depth surface. On
// failure *out stays null and the half-made context is released, which deletes it.
bool D3DUCreateContextWindowed(HWND window, DWORD backBuffers, DWORD zBuffer, DWORD, bool hardware,
                               ID3DUDirect3DContext** out) {
    if (!out)
        return false;
    *out = nullptr;
    const auto [w, h] = platform::gfx::clientSize(window);
    auto* context = new D3DUContext(window, w, h, backBuffers, zBuffer != 0, hardware, false);
    if (!context->valid()) {
        context->Release();
        return false;
    }
    *out = context;
    return true;
}

bool D3DUCreateContextFullScreen(DWORD width, DWORD height, DWORD depth, DWORD, HWND window,
                                 DWORD backBuffers, DWORD zBuffer, DWORD, bool hardware,
                                 ID3DUDirect3DContext** out) {
    if (!out)
        return false;
    *out = nullptr;
    // An unspecified size (-1) takes the first display mode the layer offers.
    if (width == DWORD(-1) || height == DWORD(-1)) {
        D3DX_VIDMODEDESC mode{};
        D3DXGetVideoMode(0, 0, 0, &mode);
        width = mode.width, height = mode.height;
    }
    // A depth of 16, 32, 0 or -1 is accepted, yet the surfaces are always made 32-bit X8R8G8B8.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        (depth != 16 && depth != 32 && depth != 0 && depth != DWORD(-1)))
        return false;
    auto* context = new D3DUContext(window, width, height, backBuffers, zBuffer != 0, hardware, true);
    if (!context->valid()) {
        context->Release();
        return false;
    }
    *out = context;
    return true;
}
