/*
 * Implements the Direct3D object that a DirectDraw object hands out: it reports a single
 * hardware-rasterising device, builds devices on 32-bit render targets and builds vertex buffers
 * whose stride comes from their vertex format. Each instance holds a reference on its DirectDraw
 * owner from construction to destruction and passes that owner to every device it creates.
 */
#include "Direct3DObject.h"

#include "Device.h"
#include "DirectDrawObject.h"
#include "Surface.h"
#include "VertexBuffer.h"

#include <cstring>

namespace platform::gfx {

// The reference keeps the owner alive for as long as this object, since devices are built with the
// same pointer.
Direct3D::Direct3D(DirectDraw* owner) : m_owner(owner) {
    m_owner->AddRef();
}

Direct3D::~Direct3D() {
    m_owner->Release();
}

HRESULT Direct3D::queryOther(REFIID iid, void** out) {
    if (iid == IID_IDirectDraw7) {
        m_owner->AddRef();
        *out = static_cast<IDirectDraw7*>(m_owner);
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Hands one description to the callback and ignores its return value; lights are reported as
// unlimited.
HRESULT Direct3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) {
    if (!callback)
        return DDERR_INVALIDPARAMS;
    D3DDEVICEDESC7 desc{};
    desc.dwDevCaps = D3DDEVCAPS_HWRASTERIZATION;
    desc.dwMaxTextureWidth = desc.dwMaxTextureHeight = 4096;
    desc.dwMinTextureWidth = desc.dwMinTextureHeight = 1;
    desc.dwMaxActiveLights = 0xFFFFFFFF;
    desc.dwMaxTextureBlendStages = desc.dwMaxSimultaneousTextures = 2;
    desc.deviceGUID = IID_IDirect3DHALDevice;
    char description[] = "OpenGL rasteriser with CPU vertex lighting";
    char name[] = "Quillmere HAL";
    callback(description, name, &desc, context);
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(REFIID deviceType, IDirectDrawSurface7* renderTarget, IDirect3DDevice7** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    Surface* target = asSurface(renderTarget);
    // A render target must be able to take a 3D device, must not be a depth surface and must be
    // one of the two 32-bit formats.
    if (!target || !(target->caps().dwCaps & DDSCAPS_3DDEVICE) || target->isDepth() ||
        (target->format() != PixelFormat::X8R8G8B8 && target->format() != PixelFormat::A8R8G8B8))
        return DDERR_INVALIDPARAMS;
    // Every device type except the RGB one counts as hardware.
    const bool hardware = !(deviceType == IID_IDirect3DRGBDevice);
    *out = new Device(m_owner, target, hardware);
    return D3D_OK;
}

HRESULT Direct3D::CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out, DWORD) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Vertex counts run from 1 to 16,777,216 (1 << 24); the flags argument is ignored.
    if (!desc || desc->dwNumVertices == 0 || desc->dwNumVertices > (1u << 24))
        return DDERR_INVALIDPARAMS;
    VertexLayout layout;
    if (!VertexLayout::fromFVF(desc->dwFVF, layout))
        return D3DERR_INVALIDVERTEXFORMAT;
    *out = new VertexBuffer(*desc, layout.stride);
    return D3D_OK;
}

HRESULT Direct3D::EvictManagedTextures() {
    return D3D_OK;
}

} // namespace platform::gfx
