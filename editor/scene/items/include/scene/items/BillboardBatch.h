#pragma once

#include <cstdint>
#include <platform/D3DX.h>
#include <platform/Direct3D.h>
#include <vector>

// Gathers the icon squares drawn while it is active and draws each run of squares of one kind
// (the same texture and the same quad) in one call. A level with thousands of lights would
// otherwise hand the device one draw, one world matrix and one set-up per icon.
// Where the device draws copies of one quad by their world matrices (IDeviceInstancing), a run
// is the quad and its icons' matrices, drawn exactly as the icons one by one would be; elsewhere
// it is one list of triangles in world space.
// Squares are drawn in the order they came: a run ends where the kind changes, and a drawing
// that is not gathered (a highlighted icon) has the pending run drawn first.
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
    // `texture`; `quad` is the vertex buffer that holds the same vertices (icons of one kind
    // share it).
    void Add(IDirectDrawSurface7* texture, IDirect3DVertexBuffer7* quad, const D3DMATRIX& world,
             const D3DVERTEX* vertices, std::uint32_t count);
    // Draws what is pending.
    void Flush();

    std::uint32_t DrawCalls() const { return m_dwDrawCalls; }
    // Whether this batch draws its runs through the device's instancing.
    bool Instanced() const { return m_pInstancing != nullptr; }

    // How batches made from now on draw (tests): through a device's instancing where it offers
    // it (the default), every run as a list of triangles in world space (as for a device
    // without it), or not at all: each icon then draws itself on its own.
    enum class Mode { Instanced, List, Off };
    static void SetMode(Mode mode);

private:
    void FlushInstanced();
    void FlushList();

    IDirect3DDevice7* m_pDevice;
    IDeviceInstancing* m_pInstancing = nullptr; // one reference, when the device offers it
    CBillboardBatch* m_pOuter;
    // The pending run: its kind, and its icons (their matrices, or their triangles in world
    // space), kept in storage shared by all batches so that it is not made anew every frame.
    IDirectDrawSurface7* m_pTexture = nullptr;
    IDirect3DVertexBuffer7* m_pQuad = nullptr;
    std::vector<D3DVERTEX> m_QuadVertices;
    std::uint32_t m_dwPending = 0;
    std::uint32_t m_dwDrawCalls = 0;
};
