#pragma once

#include <cstdint>
#include <platform/D3DX.h>
#include <vector>

// Gathers the icon squares drawn while it is active into one vertex list in world space and
// draws each run of squares with the same texture in one call. A level with thousands of
// lights would otherwise hand the device one draw, one world matrix and one set-up per icon.
// Squares are drawn in the order they came: a run ends where the texture changes, and a
// drawing that is not gathered (a highlighted icon) has the pending run drawn first.
class CBillboardBatch {
public:
    // Gathers what billboards drawing on `device` hand over until the batch is destroyed.
    explicit CBillboardBatch(IDirect3DDevice7* device);
    ~CBillboardBatch();
    CBillboardBatch(const CBillboardBatch&) = delete;
    CBillboardBatch& operator=(const CBillboardBatch&) = delete;

    // The batch gathering for `device`, or none.
    static CBillboardBatch* Active(IDirect3DDevice7* device);

    // One triangle fan of `count` vertices in its own space, placed by `world`, textured with
    // `texture`.
    void Add(IDirectDrawSurface7* texture, const D3DMATRIX& world, const D3DVERTEX* vertices,
             std::uint32_t count);
    // Draws what is pending (world transform identity for the call, then put back).
    void Flush();

    std::uint32_t DrawCalls() const { return m_dwDrawCalls; }

private:
    IDirect3DDevice7* m_pDevice;
    CBillboardBatch* m_pOuter;
    IDirectDrawSurface7* m_pTexture = nullptr;
    std::vector<D3DVERTEX> m_Vertices; // triangle list, world space
    std::uint32_t m_dwDrawCalls = 0;
};
