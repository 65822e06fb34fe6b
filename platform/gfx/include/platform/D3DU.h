#pragma once

// The Direct3D context library: a windowed or full-screen Direct3D 7 context for a window,
// handing out its DirectDraw object, Direct3D object, device and surfaces.
//
// Rendering is off-screen; presenting copies the back buffer to the front buffer and hands
// the front buffer, with the gamma ramp applied, to whoever shows the window (the view
// widget installs a present callback and tells the library its windows' client sizes).
// "Full screen" is a borderless window covering the screen: the context only remembers it.

#include <QImage>
#include <functional>
#include <platform/Direct3D.h>

struct QM_GFX_API ID3DUDirect3DContext {
    virtual ULONG Release() = 0;
    // Back buffer 0, or 1 for the second one; NULL when there is no such buffer. The caller
    // releases the reference it gets.
    virtual IDirectDrawSurface7* GetBackBuffer(DWORD index) = 0;
    virtual HRESULT GetSize(DWORD* width, DWORD* height) = 0;
    virtual IDirectDrawSurface7* GetFrontBuffer() = 0;
    virtual HRESULT Resize(DWORD width, DWORD height) = 0;
    virtual IDirectDraw7* GetDirectDraw() = 0;
    virtual IDirect3D7* GetDirect3D() = 0;
    virtual IDirect3DDevice7* GetDevice() = 0;
    virtual HRESULT Present(DWORD flags) = 0;
    // One line of text at (x, y) given as fractions of the target size.
    virtual HRESULT DrawText(float x, float y, D3DCOLOR colour, const char* text) = 0;
    virtual HRESULT Restore() = 0;
    // 1: the target; 3: target and depth.
    virtual HRESULT Clear(DWORD flags) = 0;
    virtual HRESULT SetClearColor(D3DCOLOR colour) = 0;
    virtual HRESULT SetClearDepth(float depth) = 0;
    // The first operation set once after creation: lighting on or off.
    virtual HRESULT SetLighting(DWORD on) = 0;
    virtual HRESULT SetDithering(bool on) = 0;
    virtual HRESULT SetSpecularHighlights(bool on) = 0;
    // The second operation set once after creation: perspective-correct texturing.
    virtual HRESULT SetTexturePerspective(DWORD on) = 0;
    virtual HRESULT SetFullSceneAntiAliasing(bool on) = 0;
    virtual HRESULT SetEdgeAntiAliasing(bool on) = 0;
    virtual HRESULT SetCullMode(DWORD cull) = 0;
    virtual HRESULT SetDepthFunc(DWORD func) = 0;
    virtual HRESULT SetWBuffer(bool on) = 0;
    virtual ULONG AddRef() = 0;

protected:
    virtual ~ID3DUDirect3DContext() = default;
};

using LPD3DUDIRECT3DCONTEXT = ID3DUDirect3DContext*;

// Both fill *out with a new context (NULL on failure) and return whether they did. Without
// a working renderer the context still exists, with surfaces but without a device.
QM_GFX_EXPORT bool D3DUCreateContextWindowed(HWND window, DWORD backBuffers, DWORD zBuffer, DWORD deviceIndex,
                                             bool hardware, ID3DUDirect3DContext** out);
QM_GFX_EXPORT bool D3DUCreateContextFullScreen(DWORD width, DWORD height, DWORD depth, DWORD refresh,
                                               HWND window, DWORD backBuffers, DWORD zBuffer,
                                               DWORD deviceIndex, bool hardware, ID3DUDirect3DContext** out);

namespace platform::gfx {

// The client size a windowed context takes for a window (the view keeps it up to date; a
// window never told gets 640 x 480).
QM_GFX_API void setWindowClientSize(HWND window, DWORD width, DWORD height);
// Called with every presented frame (gamma ramp applied), on the presenting thread.
QM_GFX_API void setPresentCallback(ID3DUDirect3DContext* context,
                                   std::function<void(const QImage&)> callback);
// Called when a gamma ramp is set on the context's front buffer, for the owner to present its
// picture again under it; without a callback the last frame is presented again as it was.
QM_GFX_API void setGammaCallback(ID3DUDirect3DContext* context, std::function<void()> callback);
// The front buffer presented again under the ramp it has now, for an owner whose whole picture
// is there (nothing drawn over it after the present) and whose ramp changed while it draws no
// new frame.
QM_GFX_API void presentAgain(ID3DUDirect3DContext* context);
// The last presented frame; a null image before the first.
QM_GFX_API QImage lastPresentedImage(ID3DUDirect3DContext* context);
QM_GFX_API bool isFullScreenContext(ID3DUDirect3DContext* context);
QM_GFX_API HWND contextWindow(ID3DUDirect3DContext* context);

} // namespace platform::gfx
