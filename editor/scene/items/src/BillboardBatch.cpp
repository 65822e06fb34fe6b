#include <platform/Direct3D.h>
#include <scene/RenderContext.h>
#include <scene/items/BillboardBatch.h>

namespace {

CBillboardBatch* g_pActiveBatch = nullptr;
IDirect3DDevice7* g_pActiveDevice = nullptr;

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
    g_pActiveBatch = device ? this : nullptr;
    g_pActiveDevice = device;
}

CBillboardBatch::~CBillboardBatch() {
    Flush();
    g_pActiveBatch = m_pOuter;
    g_pActiveDevice = m_pOuter ? m_pOuter->m_pDevice : nullptr;
}

CBillboardBatch* CBillboardBatch::Active(IDirect3DDevice7* device) {
    return device && device == g_pActiveDevice ? g_pActiveBatch : nullptr;
}

void CBillboardBatch::Add(IDirectDrawSurface7* texture, const D3DMATRIX& world, const D3DVERTEX* vertices,
                          std::uint32_t count) {
    if (!vertices || count < 3)
        return;
    if (texture != m_pTexture)
        Flush();
    m_pTexture = texture;
    const D3DXMATRIX normals = NormalMatrix(world);
    D3DVERTEX placed[8];
    std::vector<D3DVERTEX> large;
    D3DVERTEX* out = placed;
    if (count > 8) {
        large.resize(count);
        out = large.data();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = vertices[i];
        TransformPoint(world, vertices[i], out[i]);
        const D3DXVECTOR3 n(vertices[i].nx, vertices[i].ny, vertices[i].nz);
        D3DXVECTOR3 r;
        D3DXVec3TransformNormal(&r, &n, &normals);
        out[i].nx = r.x, out[i].ny = r.y, out[i].nz = r.z;
    }
    // The fan (0, i, i + 1) as a list, in the fan's own order and winding.
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
        m_Vertices.push_back(out[0]);
        m_Vertices.push_back(out[i]);
        m_Vertices.push_back(out[i + 1]);
    }
}

void CBillboardBatch::Flush() {
    if (m_Vertices.empty() || !m_pDevice) {
        m_Vertices.clear();
        return;
    }
    D3DMATRIX saved{};
    m_pDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &saved);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    if (g_RenderContext.pBoundTexture != m_pTexture) {
        m_pDevice->SetTexture(0, m_pTexture);
        g_RenderContext.pBoundTexture = m_pTexture;
    }
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, m_Vertices.data(),
                             static_cast<DWORD>(m_Vertices.size()), 0);
    ++m_dwDrawCalls;
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &saved);
    m_Vertices.clear();
}
