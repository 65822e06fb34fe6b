// D3DX's initialisation, device and display-mode enumeration, and error strings.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <platform/D3DX.h>

namespace {

// Full screen is a borderless window on the current screen; these are the sizes offered.
constexpr D3DX_VIDMODEDESC kModes[] = {
    {640, 480, 32, 60},  {800, 600, 32, 60},   {1024, 768, 32, 60},  {1152, 864, 32, 60},
    {1280, 720, 32, 60}, {1280, 1024, 32, 60}, {1600, 1200, 32, 60}, {1920, 1080, 32, 60},
};

struct ErrorText {
    HRESULT code;
    const char* text;
};

constexpr ErrorText kErrors[] = {
    {S_OK, "No error occurred."},
    {E_FAIL, "Generic failure."},
    {E_INVALIDARG, "Invalid parameter."},
    {E_OUTOFMEMORY, "Out of memory."},
    {E_NOTIMPL, "Not implemented (unsupported)."},
    {E_NOINTERFACE, "No such interface."},
    {DDERR_SURFACELOST, "Surface lost: restore the surfaces."},
    {DDERR_SURFACEBUSY, "The surface is busy (locked or its device context is out)."},
    {DDERR_INVALIDRECT, "The rectangle is invalid."},
    {DDERR_INVALIDPIXELFORMAT, "The pixel format is invalid or not supported."},
    {DDERR_NOTFOUND, "The requested item was not found."},
    {DDERR_NOTLOCKED, "The surface is not locked."},
    {DDERR_CANTCREATEDC, "A device context cannot be made for this surface."},
    {DDERR_DCALREADYCREATED, "The surface's device context is already out."},
    {DDERR_SURFACEALREADYATTACHED, "The surface is already attached."},
    {D3DERR_ZBUFFER_NOTPRESENT, "There is no depth buffer."},
    {D3DERR_SCENE_IN_SCENE, "BeginScene inside a scene."},
    {D3DERR_SCENE_NOT_IN_SCENE, "Not inside a scene."},
    {D3DERR_INVALIDVERTEXFORMAT, "The vertex format is invalid."},
    {D3DERR_INVALIDPRIMITIVETYPE, "The primitive type is invalid."},
    {D3DERR_VERTEXBUFFERLOCKED, "The vertex buffer is locked."},
    {D3DERR_INITFAILED, "The Direct3D device could not be initialised."},
};

} // namespace

HRESULT D3DXInitialize() {
    return S_OK;
}

HRESULT D3DXUninitialize() {
    return S_OK;
}

DWORD D3DXGetDeviceCount() {
    return 1;
}

HRESULT D3DXGetDeviceDescription(DWORD deviceIndex, D3DX_DEVICEDESC* desc) {
    if (!desc || deviceIndex >= D3DXGetDeviceCount())
        return E_INVALIDARG;
    std::memset(desc, 0, sizeof *desc);
    desc->deviceIndex = deviceIndex;
    desc->hwLevel = 1;
    desc->d3dDeviceGuid = IID_IDirect3DHALDevice;
    std::snprintf(desc->driverDesc, sizeof desc->driverDesc, "%s",
                  "OpenGL rasteriser with CPU vertex lighting");
    desc->onPrimary = 1;
    return S_OK;
}

DWORD D3DXGetMaxNumVideoModes(DWORD deviceIndex, DWORD) {
    return deviceIndex < D3DXGetDeviceCount() ? DWORD(std::size(kModes)) : 0;
}

HRESULT D3DXGetVideoMode(DWORD deviceIndex, DWORD flags, DWORD modeIndex, D3DX_VIDMODEDESC* mode) {
    if (!mode || modeIndex >= D3DXGetMaxNumVideoModes(deviceIndex, flags))
        return E_INVALIDARG;
    *mode = kModes[modeIndex];
    if (!(flags & D3DX_GVM_REFRESHRATE))
        mode->refreshRate = 0;
    return S_OK;
}

HRESULT D3DXGetErrorString(HRESULT error, DWORD size, char* buffer) {
    if (!buffer || size == 0)
        return E_INVALIDARG;
    const auto it = std::find_if(std::begin(kErrors), std::end(kErrors),
                                 [&](const ErrorText& e) { return e.code == error; });
    if (it != std::end(kErrors))
        std::snprintf(buffer, size, "%s", it->text);
    else
        std::snprintf(buffer, size, "Unknown error 0x%08X.", static_cast<unsigned>(error));
    return S_OK;
}
