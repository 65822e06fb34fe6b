#pragma once

// The DirectDraw object: makes surfaces and clippers, reports the capability records, keeps
// the display mode a full-screen context asked for, and knows the backend its surfaces and
// devices draw with.

#include "Backend.h"
#include "ComObject.h"
#include "PixelFormat.h"

#include <memory>
#include <platform/DirectDraw.h>
#include <vector>

namespace platform::gfx {

class Surface;
class Device;
class Direct3D;

class DirectDraw final : public ComObject<IDirectDraw7> {
public:
    explicit DirectDraw(std::shared_ptr<Backend> backend);
    ~DirectDraw() override;

    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) override;
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, IUnknown* outer) override;
    HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) override;
    HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD flags) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT RestoreAllSurfaces() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) override;

    Backend& backend() { return *m_backend; }
    const std::shared_ptr<Backend>& backendPtr() const { return m_backend; }
    // The Direct3D object of this DirectDraw object, with a reference for the caller.
    Direct3D* direct3D();

    void registerSurface(Surface* s);
    void unregisterSurface(Surface* s);
    void registerDevice(Device* d);
    void unregisterDevice(Device* d);
    // Sends every device's pending batch to the backend (before pixels are read or written).
    void flushDevices();
    // Marks every surface lost, as a mode change would.
    void loseAllSurfaces();

    // Makes a surface directly (the context's primary surface and back buffers).
    Surface* createSurfaceDirect(DWORD width, DWORD height, PixelFormat format, DWORD caps);

protected:
    const IID& interfaceId() const override { return IID_IDirectDraw7; }
    HRESULT queryOther(REFIID iid, void** out) override;

private:
    std::shared_ptr<Backend> m_backend;
    std::vector<Surface*> m_surfaces;
    std::vector<Device*> m_devices;
    DWORD m_modeWidth = 1024, m_modeHeight = 768, m_modeBpp = 32, m_modeRefresh = 60;
};

} // namespace platform::gfx
