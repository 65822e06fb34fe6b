#include <algorithm>
#include <cstring>
#include <platform/Direct3D.h>
#include <scene/RenderContext.h>
#include <scene/items/BillboardBatch.h>

namespace {

CBillboardBatch* g_pActiveBatch = nullptr;
IDirect3DDevice7* g_pActiveDevice = nullptr;
CBillboardBatch::Mode g_Mode = CBillboardBatch::Mode::Instanced;

// What the pending run holds: one batch gathers at a time (an inner one starts after the outer
// one's run went out, and leaves nothing behind), so one store serves them all. Kept from frame
// to frame: a level's tens of thousands of icons would otherwise touch megabytes of fresh memory
// in every pane.
struct RunStore {
    std::vector<D3DMATRIX> worlds;  // instanced: the icons' world matrices
    std::vector<D3DVERTEX> list;    // otherwise: their triangles in world space
    std::vector<D3DVERTEX> scratch; // one icon's vertices placed
};

RunStore& Store() {
    static RunStore store;
    return store;
}

constexpr DWORD kQuadFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// A point as the device transforms it: the row vector (x, y, z, 1) times the matrix.
void TransformPoint(const D3DMATRIX& m, const D3DVERTEX& in, D3DVERTEX& out) {
    const float x = in.x, y = in.y, z = in.z;
    float w = x * m._14 + y * m._24 + z * m._34 + m._44;
    if (w == 0.0f)
        w = 1.0f;
    out.x = (x * m._11 + y * m._21 + z * m._31 + m._41) / w;
    out.y = (x * m._12 + y * m._22 + z * m._32 + m._42) / w;
    out.z = (x * m._13 + y * m._23 + z * m._33 + m._43) / w;
}

// The matrix normals go through: the inverse transpose of the world matrix (for the
// rotations the billboards use, the matrix itself). The device normalises nothing unless asked,
// so a normal keeps the length the matrix gives it, as it would on the device.
D3DXMATRIX NormalMatrix(const D3DMATRIX& world) {
    const D3DXMATRIX full(world);
    D3DXMATRIX inverse;
    float determinant = 0.0f;
    if (!D3DXMatrixInverse(&inverse, &determinant, &full))
        return full;
    D3DXMATRIX inverseTranspose;
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    return inverseTranspose;
}

} // namespace

CBillboardBatch::CBillboardBatch(IDirect3DDevice7* device) : m_pDevice(device), m_pOuter(g_pActiveBatch) {
    if (m_pOuter)
        m_pOuter->Flush();
    if (m_pDevice && g_Mode == Mode::Instanced &&
        m_pDevice->QueryInterface(IID_IDeviceInstancing, reinterpret_cast<void**>(&m_pInstancing)) != S_OK)
        m_pInstancing = nullptr;
    const bool gathers = device && g_Mode != Mode::Off;
    g_pActiveBatch = gathers ? this : nullptr;
    g_pActiveDevice = gathers ? device : nullptr;
}

CBillboardBatch::~CBillboardBatch() {
    Flush();
    ReleaseInterface(m_pInstancing);
    g_pActiveBatch = m_pOuter;
    g_pActiveDevice = m_pOuter ? m_pOuter->m_pDevice : nullptr;
}

CBillboardBatch* CBillboardBatch::Active(IDirect3DDevice7* device) {
    return device && device == g_pActiveDevice ? g_pActiveBatch : nullptr;
}

void CBillboardBatch::SetMode(Mode mode) {
    g_Mode = mode;
}

void CBillboardBatch::Add(IDirectDrawSurface7* texture, IDirect3DVertexBuffer7* quad, const D3DMATRIX& world,
                          const D3DVERTEX* vertices, std::uint32_t count) {
    if (!vertices || count < 3)
        return;
    if (m_dwPending && (texture != m_pTexture || quad != m_pQuad || count != m_QuadVertices.size() ||
                        // Without a shared buffer the vertices themselves tell the kind.
                        (!quad && !std::equal(vertices, vertices + count, m_QuadVertices.begin(),
                                              [](const D3DVERTEX& a, const D3DVERTEX& b) {
                                                  return std::memcmp(&a, &b, sizeof a) == 0;
                                              }))))
        Flush();
    RunStore& store = Store();
    if (!m_dwPending) {
        m_pTexture = texture;
        m_pQuad = quad;
        m_QuadVertices.assign(vertices, vertices + count);
    }
    ++m_dwPending;
    if (m_pInstancing) {
        store.worlds.push_back(world);
        return;
    }
    const D3DXMATRIX normals = NormalMatrix(world);
    store.scratch.resize(count);
    D3DVERTEX* out = store.scratch.data();
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = vertices[i];
        TransformPoint(world, vertices[i], out[i]);
        const D3DXVECTOR3 n(vertices[i].nx, vertices[i].ny, vertices[i].nz);
        D3DXVECTOR3 r;
        D3DXVec3TransformNormal(&r, &n, &normals);
        out[i].nx = r.x, out[i].ny = r.y, out[i].nz = r.z;
    }
    // The fan (0, i, i + 1) as a list, in the fan's own order and winding.
    const std::size_t at = store.list.size();
    store.list.resize(at + std::size_t(count - 2) * 3);
    D3DVERTEX* list = store.list.data() + at;
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
        *list++ = out[0];
        *list++ = out[i];
        *list++ = out[i + 1];
    }
}

void CBillboardBatch::Flush() {
    if (m_dwPending && m_pDevice) {
        if (g_RenderContext.pBoundTexture != m_pTexture) {
            m_pDevice->SetTexture(0, m_pTexture);
            g_RenderContext.pBoundTexture = m_pTexture;
        }
        if (m_pInstancing)
            FlushInstanced();
        else
            FlushList();
        ++m_dwDrawCalls;
    }
    m_dwPending = 0;
    Store().worlds.clear();
    Store().list.clear();
}

void CBillboardBatch::FlushInstanced() {
    const std::vector<D3DMATRIX>& worlds = Store().worlds;
    m_pInstancing->DrawPrimitiveInstanced(D3DPT_TRIANGLEFAN, kQuadFVF, m_QuadVertices.data(),
                                          static_cast<DWORD>(m_QuadVertices.size()), worlds.data(),
                                          static_cast<DWORD>(worlds.size()));
}

void CBillboardBatch::FlushList() {
    const std::vector<D3DVERTEX>& list = Store().list;
    D3DMATRIX saved{};
    m_pDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &saved);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, kQuadFVF, list.data(), static_cast<DWORD>(list.size()), 0);
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &saved);
}
