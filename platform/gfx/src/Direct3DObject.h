#pragma once

#include "ComObject.h"

#include <platform/Direct3D.h>

namespace platform::gfx {

class DirectDraw;

// The Direct3D object of a DirectDraw object: enumerates the one device kind, creates
// devices on render targets and system-memory vertex buffers.
class Direct3D final : public ComObject<IDirect3D7> {
public:
    explicit Direct3D(DirectDraw* owner);
    ~Direct3D() override;

    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, void* context) override;
    HRESULT CreateDevice(REFIID deviceType, IDirectDrawSurface7* renderTarget,
                         IDirect3DDevice7** out) override;
    HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** out, DWORD flags) override;
    HRESULT EvictManagedTextures() override;

protected:
    const IID& interfaceId() const override { return IID_IDirect3D7; }
    HRESULT queryOther(REFIID iid, void** out) override;

private:
    DirectDraw* m_owner;
};

} // namespace platform::gfx
