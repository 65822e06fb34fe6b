#pragma once

// A system-memory vertex buffer: the records live in CPU memory and are read at draw time.

#include "ComObject.h"

#include <platform/Direct3D.h>
#include <vector>

namespace platform::gfx {

class VertexBuffer final : public ComObject<IDirect3DVertexBuffer7> {
public:
    VertexBuffer(const D3DVERTEXBUFFERDESC& desc, int stride);

    HRESULT Lock(DWORD flags, void** data, DWORD* size) override;
    HRESULT Unlock() override;
    HRESULT GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) override;
    HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) override;

    const D3DVERTEXBUFFERDESC& desc() const { return m_desc; }
    int stride() const { return m_stride; }
    const std::uint8_t* data() const { return m_data.data(); }
    bool isLocked() const { return m_locked; }

protected:
    const IID& interfaceId() const override { return IID_IDirect3DVertexBuffer7; }

private:
    D3DVERTEXBUFFERDESC m_desc;
    int m_stride;
    std::vector<std::uint8_t> m_data;
    bool m_locked = false;
};

} // namespace platform::gfx
