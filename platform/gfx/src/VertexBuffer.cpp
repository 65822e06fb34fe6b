#include "VertexBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <platform/LargeBlocks.h>
#include <platform/MediumBlocks.h>

namespace platform::gfx {

VertexBuffer::VertexBuffer(const D3DVERTEXBUFFERDESC& desc, int stride)
    : m_desc(desc), m_stride(stride), m_size(std::size_t(desc.dwNumVertices) * std::size_t(stride)),
      m_data(static_cast<std::uint8_t*>(allocate(m_size))) {
    if (!m_data)
        throw std::bad_alloc();
}

// A level's objects make hundreds of buffers at once, most of them between a few hundred
// kilobytes and a megabyte: they come from huge pages too, not one fresh mapping each.
void* VertexBuffer::allocate(std::size_t size) {
    if (size >= LargeBlocks::kMinimum)
        return LargeBlocks::allocate(size);
    if (void* block = MediumBlocks::allocate(size))
        return block;
    return std::malloc(size ? size : 1);
}

void VertexBuffer::Release::operator()(std::uint8_t* data) const {
    // Medium blocks are asked first: the first block cut from a chunk starts where the chunk
    // does, and the chunk is a large block too; giving that address to LargeBlocks would hand
    // back the whole chunk under the blocks still cut from it.
    if (!MediumBlocks::release(data) && !LargeBlocks::release(data))
        std::free(data);
}

void VertexBuffer::defineContents(bool discard) const {
    if (m_defined)
        return;
    if (!discard)
        std::memset(m_data.get(), 0, m_size);
    m_defined = true;
}

const std::uint8_t* VertexBuffer::data() const {
    defineContents(false);
    return m_data.get();
}

HRESULT VertexBuffer::Lock(DWORD flags, void** data, DWORD* size) {
    if (!data)
        return DDERR_INVALIDPARAMS;
    *data = nullptr;
    if (m_locked)
        return D3DERR_VERTEXBUFFERLOCKED;
    m_locked = true;
    defineContents((flags & DDLOCK_DISCARDCONTENTS) != 0);
    *data = m_data.get();
    if (size)
        *size = DWORD(m_size);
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
