// D3DX's initialisation, device and display-mode enumeration, and error strings.

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <platform/D3DX.h>
#include <vector>

namespace {

// Full screen is a borderless window on a screen; the picture is rendered at the chosen size
// and scaled. The sizes offered are these (those that fit the screen) and the screen's own.
constexpr D3DX_VIDMODEDESC kModes[] = {
    {640, 480, 32, 60},  {800, 600, 32, 60},   {1024, 768, 32, 60},  {1152, 864, 32, 60},
    {1280, 720, 32, 60}, {1280, 1024, 32, 60}, {1600, 1200, 32, 60}, {1920, 1080, 32, 60},
};

// Lookup table for D3DXGetErrorString; codes not listed get a generic message with the code in
// hex.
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

// The screens as monitors, the primary first. Without a GUI application (tools, plain tests)
// there is one primary screen of unknown size, which offers every size.
struct Monitor {
    QScreen* screen = nullptr;
    bool primary = true;
};

std::vector<Monitor> monitors() {
    std::vector<Monitor> found;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return {Monitor{}};
    QScreen* primary = QGuiApplication::primaryScreen();
    found.push_back({primary, true});
    // Secondary screens follow in the order of QGuiApplication::screens(), skipping the primary so
    // that it appears once.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            found.push_back({screen, false});
    return found;
}

std::vector<D3DX_VIDMODEDESC> modesOf(const Monitor& monitor) {
    if (!monitor.screen)
        return {std::begin(kModes), std::end(kModes)};
    // The size is in device pixels, the logical size times devicePixelRatio; 1280 by 720 at ratio
    // 1.5 gives 1920 by 1080.
    const QSize size = monitor.screen->size() * monitor.screen->devicePixelRatio();
    // Depths of 24 and above report 32; lower depths are reported as they are, but never below 16.
    const DWORD depth = monitor.screen->depth() >= 24 ? 32 : DWORD(std::max(monitor.screen->depth(), 16));
    // A refresh rate of 1 Hz or less counts as unknown and becomes 60; others are rounded, so
    // 59.94 gives 60.
    const DWORD refresh =
        monitor.screen->refreshRate() > 1 ? DWORD(std::lround(monitor.screen->refreshRate())) : 60;
    std::vector<D3DX_VIDMODEDESC> modes;
    // Table sizes keep their width and height but take the screen's depth and refresh; a 1366 by
    // 768 screen keeps 640 by 480 up to 1280 by 720.
    for (const D3DX_VIDMODEDESC& m : kModes)
        if (int(m.width) <= size.width() && int(m.height) <= size.height())
            modes.push_back({m.width, m.height, depth, refresh});
    // The screen's own size is added unless a table entry already has it.
    const D3DX_VIDMODEDESC own{DWORD(size.width()), DWORD(size.height()), depth, refresh};
    if (own.width > 0 && own.height > 0 &&
        std::none_of(modes.begin(), modes.end(), [&](const D3DX_VIDMODEDESC& m) {
            return m.width == own.width && m.height == own.height;
        }))
        modes.push_back(own);
    // Modes are ordered by pixel count, and the sort is stable so equal areas keep table order;
    // 1366 by 768 (1049088) lands after 1280 by 720 (921600).
    std::stable_sort(modes.begin(), modes.end(), [](const D3DX_VIDMODEDESC& a, const D3DX_VIDMODEDESC& b) {
        return a.width * a.height < b.width * b.height;
    });
    return modes;
}

} // namespace

HRESULT D3DXInitialize() {
    return S_OK;
}

HRESULT D3DXUninitialize() {
    return S_OK;
}

// One device, the OpenGL renderer, on each screen.
DWORD D3DXGetDeviceCount() {
    return DWORD(monitors().size());
}

// Every device reports hwLevel 1 and the HAL device GUID. monitor holds the QScreen pointer, which
// is null for the fallback monitor.
HRESULT D3DXGetDeviceDescription(DWORD deviceIndex, D3DX_DEVICEDESC* desc) {
    if (!desc || deviceIndex >= D3DXGetDeviceCount())
        return E_INVALIDARG;
    std::memset(desc, 0, sizeof *desc);
    desc->deviceIndex = deviceIndex;
    desc->hwLevel = 1;
    desc->d3dDeviceGuid = IID_IDirect3DHALDevice;
    std::snprintf(desc->driverDesc, sizeof desc->driverDesc, "%s",
                  "OpenGL rasteriser with CPU vertex lighting");
    // monitors() queries the screens again on each call, so deviceIndex refers to the screen list
    // as it stands now.
    const Monitor monitor = monitors()[deviceIndex];
    desc->monitor = monitor.screen;
    desc->onPrimary = monitor.primary ? 1 : 0;
    return S_OK;
}

DWORD D3DXGetMaxNumVideoModes(DWORD deviceIndex, DWORD) {
    const std::vector<Monitor> all = monitors();
    // An out-of-range device gives 0 modes, which makes D3DXGetVideoMode reject every modeIndex
    // for it.
    return deviceIndex < all.size() ? DWORD(modesOf(all[deviceIndex]).size()) : 0;
}

HRESULT D3DXGetVideoMode(DWORD deviceIndex, DWORD flags, DWORD modeIndex, D3DX_VIDMODEDESC* mode) {
    if (!mode || modeIndex >= D3DXGetMaxNumVideoModes(deviceIndex, flags))
        return E_INVALIDARG;
    *mode = modesOf(monitors()[deviceIndex])[modeIndex];
    // The refresh rate is reported as 0 unless D3DX_GVM_REFRESHRATE is set.
    if (!(flags & D3DX_GVM_REFRESHRATE))
        mode->refreshRate = 0;
    return S_OK;
}

HRESULT D3DXGetErrorString(HRESULT error, DWORD size, char* buffer) {
    if (!buffer || size == 0)
        return E_INVALIDARG;
    const auto it = std::find_if(std::begin(kErrors), std::end(kErrors),
                                 [&](const ErrorText& e) { return e.code == error; });
    // snprintf truncates to size and always terminates, since size is nonzero; unknown codes print
    // as eight hex digits.
    if (it != std::end(kErrors))
        std::snprintf(buffer, size, "%s", it->text);
    else
        std::snprintf(buffer, size, "Unknown error 0x%08X.", static_cast<unsigned>(error));
    return S_OK;
}
