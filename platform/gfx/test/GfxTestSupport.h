/*
 * Rig builds a DirectDraw object on the backend chosen by create, an off-screen 3D render target,
 * an optional attached depth surface, the IDirect3D7 interface and a HAL device on that target.
 * create stops at the first failure and leaves the later pointers null. The destructor releases
 * only the non-null ones, device first and DirectDraw last. identity, pointLight and colourNear
 * are helpers for matrices, lights and pixel probes.
 */
#pragma once

// Small helpers shared by the graphics tests: a DirectDraw object with a render target, a
// depth buffer and a device on a chosen backend, released in the right order.

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <platform/D3DX.h>
#include <platform/GfxSupport.h>
#include <string>

namespace gfxtest {

struct Rig {
    IDirectDraw7* dd = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirectDrawSurface7* depth = nullptr;
    IDirect3DDevice7* device = nullptr;

    Rig() = default;
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Builds the rig; false (with the reason in *why) when the backend cannot work here.
    bool create(platform::gfx::BackendKind kind, DWORD width, DWORD height, bool withDepth,
                std::string* why) {
        // Set before DirectDrawCreateEx so the new object uses this backend; it stays the default
        // for objects made later in the process.
        platform::gfx::setDefaultBackend(kind);
        if (kind == platform::gfx::BackendKind::OpenGL && !platform::gfx::openGLAvailable(why))
            return false;
        if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr)))
            return false;
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        if (FAILED(dd->CreateSurface(&desc, &target, nullptr)))
            return false;
        if (withDepth) {
            // desc keeps the target's width and height, so the depth buffer always matches the
            // target's size.
            desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
            if (FAILED(dd->CreateSurface(&desc, &depth, nullptr)) ||
                FAILED(target->AddAttachedSurface(depth)))
                return false;
        }
        if (FAILED(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d))))
            return false;
        // The device is made on the target after the depth surface is attached, so depth testing
        // is available from the start.
        return SUCCEEDED(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device));
    }

    ~Rig() {
        for (IUnknown* p :
             {static_cast<IUnknown*>(device), static_cast<IUnknown*>(d3d), static_cast<IUnknown*>(depth),
              static_cast<IUnknown*>(target), static_cast<IUnknown*>(dd)})
            if (p)
                p->Release();
    }

    QImage image() const { return platform::gfx::surfaceImage(target); }
};

inline D3DXMATRIX identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

inline D3DLIGHT7 pointLight(float x, float y, float z, float range, D3DCOLORVALUE diffuse) {
    D3DLIGHT7 l{};
    l.dltType = D3DLIGHT_POINT;
    l.dcvDiffuse = diffuse;
    l.dvPosition = {x, y, z};
    l.dvRange = range;
    // With the other attenuation terms zero, the light does not dim with distance inside dvRange;
    // a light 10 away with diffuse (1, 0.5, 0.25) gives 0xFF8040 on a white surface it faces
    // straight on.
    l.dvAttenuation0 = 1.0f;
    return l;
}

// A channel-wise comparison with a tolerance, for pixel probes.
inline ::testing::AssertionResult colourNear(QRgb actual, QRgb expected, int tolerance) {
    // Alpha is ignored and each channel is checked separately: 0x818000 against 0x808000 fails
    // with tolerance 0 on red alone.
    const int d[3] = {qRed(actual) - qRed(expected), qGreen(actual) - qGreen(expected),
                      qBlue(actual) - qBlue(expected)};
    for (int v : d)
        if (std::abs(v) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "got #%06X, expected #%06X (tolerance %d)", actual & 0xFFFFFF,
                          expected & 0xFFFFFF, tolerance);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

} // namespace gfxtest
