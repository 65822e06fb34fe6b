#include "VertexBuffer.h"

namespace platform::gfx {

VertexBuffer::VertexBuffer(const D3DVERTEXBUFFERDESC& desc, int stride)
    : m_desc(desc), m_stride(stride), m_data(std::size_t(desc.dwNumVertices) * std::size_t(stride), 0) {}

HRESULT VertexBuffer::Lock(DWORD, void** data, DWORD* size) {
    if (!data)
        return DDERR_INVALIDPARAMS;
    *data = nullptr;
    if (m_locked)
        return D3DERR_VERTEXBUFFERLOCKED;
    m_locked = true;
    *data = m_data.data();
    if (size)
        *size = DWORD(m_data.size());
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    if (!m_locked)
        return DDERR_NOTLOCKED;
    m_locked = false;
    return D3D_OK;
}

HRESULT VertexBuffer::GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) {
    if (!desc)
        return DDERR_INVALIDPARAMS;
    *desc = m_desc;
    return D3D_OK;
}

HRESULT VertexBuffer::Optimize(IDirect3DDevice7*, DWORD) {
    // Optimised buffers could no longer be locked; the system never asks for one, so the
    // buffer stays as it is.
    return D3D_OK;
}

} // namespace platform::gfx
