/*
 * Declares a reference-counted context that implements ID3DUDirect3DContext over the layer's
 * DirectDraw object, surfaces and device. It holds a window, a front surface, up to two back
 * surfaces, an optional depth surface and a device. It also keeps clear colour and depth values
 * and a private setState helper for render-state setters. A host can register a callback that
 * receives a QImage and another that runs on gamma changes. presentAgain reruns frontChanged for
 * the current front surface.
 */
#pragma once

#include "Device.h"
#include "DirectDrawObject.h"
#include "Surface.h"

#include <atomic>
#include <platform/D3DU.h>

namespace platform::gfx {

// Instances start with one reference and have a private destructor, so outside code cannot delete
// them or create them on the stack; giving a context up goes through Release.
class D3DUContext final : public ID3DUDirect3DContext {
public:
    D3DUContext(HWND window, DWORD width, DWORD height, DWORD backBuffers, bool zBuffer, bool hardware,
                bool fullScreen);

    ULONG Release() override;
    // The count is atomic, so references can be taken from several threads; the new count is
    // returned.
    ULONG AddRef() override { return ++m_refs; }
    IDirectDrawSurface7* GetBackBuffer(DWORD index) override;
    HRESULT GetSize(DWORD* width, DWORD* height) override;
    IDirectDrawSurface7* GetFrontBuffer() override;
    HRESULT Resize(DWORD width, DWORD height) override;
    IDirectDraw7* GetDirectDraw() override;
    IDirect3D7* GetDirect3D() override;
    IDirect3DDevice7* GetDevice() override;
    HRESULT Present(DWORD flags) override;
    HRESULT DrawText(float x, float y, D3DCOLOR colour, const char* text) override;
    HRESULT Restore() override;
    HRESULT Clear(DWORD flags) override;
    HRESULT SetClearColor(D3DCOLOR colour) override;
    HRESULT SetClearDepth(float depth) override;
    HRESULT SetLighting(DWORD on) override;
    HRESULT SetDithering(bool on) override;
    HRESULT SetSpecularHighlights(bool on) override;
    HRESULT SetTexturePerspective(DWORD on) override;
    HRESULT SetFullSceneAntiAliasing(bool on) override;
    HRESULT SetEdgeAntiAliasing(bool on) override;
    HRESULT SetCullMode(DWORD cull) override;
    HRESULT SetDepthFunc(DWORD func) override;
    HRESULT SetWBuffer(bool on) override;

    // A context counts as usable only while its front surface pointer is set.
    bool valid() const { return m_front != nullptr; }
    void setPresentCallback(std::function<void(const QImage&)> cb) { m_callback = std::move(cb); }
    void setGammaCallback(std::function<void()> cb) { m_gammaCallback = std::move(cb); }
    // Does nothing while m_front is null.
    void presentAgain() {
        if (m_front)
            frontChanged();
    }
    QImage lastPresented() const { return m_lastPresented; }
    bool fullScreen() const { return m_fullScreen; }
    HWND window() const { return m_window; }

private:
    ~D3DUContext();
    bool makeSurfaces(DWORD width, DWORD height);
    void releaseSurfaces();
    void frontChanged();
    void gammaChanged();
    void applyGamma(QImage& image) const;
    HRESULT setState(D3DRENDERSTATETYPE state, DWORD value);

    std::atomic<ULONG> m_refs{1};
    HWND m_window;
    DWORD m_width = 0, m_height = 0, m_backBufferCount;
    bool m_zBuffer, m_fullScreen;
    DirectDraw* m_dd = nullptr;
    Surface* m_front = nullptr;
    // There is room for at most two back surfaces; unused slots stay null.
    Surface* m_back[2] = {nullptr, nullptr};
    Surface* m_depth = nullptr;
    Device* m_device = nullptr;
    D3DCOLOR m_clearColour = 0;
    // Defaults to 1.0, the far end of the usual 0 to 1 depth range.
    float m_clearDepth = 1.0f;
    std::function<void(const QImage&)> m_callback;
    std::function<void()> m_gammaCallback;
    QImage m_lastPresented;
};

} // namespace platform::gfx
