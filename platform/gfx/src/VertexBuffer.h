#pragma once

// A system-memory vertex buffer: the records live in CPU memory and are read at draw time.

#include "ComObject.h"

#include <memory>
#include <platform/Direct3D.h>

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
    // The records as a draw reads them.
    const std::uint8_t* data() const;
    bool isLocked() const { return m_locked; }

protected:
    const IID& interfaceId() const override { return IID_IDirect3DVertexBuffer7; }

private:
    D3DVERTEXBUFFERDESC m_desc;
    int m_stride;
    // The records start uninitialised: nearly every buffer is filled whole by its first lock,
    // and a level of half a million polygons would otherwise clear a hundred megabytes only to
    // write them again. They read as zeros until a lock that discards the contents
    // (DDLOCK_DISCARDCONTENTS) has let the caller write them.
    void defineContents(bool discard) const;
    std::size_t m_size;
    // Large buffers come from platform::LargeBlocks (huge pages, reused blocks), those from
    // 64 KB from platform::MediumBlocks (cut from such blocks), small ones from the heap.
    static void* allocate(std::size_t size);
    struct Release {
        void operator()(std::uint8_t* data) const;
    };
    std::unique_ptr<std::uint8_t[], Release> m_data;
    mutable bool m_defined = false;
    bool m_locked = false;
};

} // namespace platform::gfx
