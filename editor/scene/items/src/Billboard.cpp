/*
 * Draws a textured quad standing at a point in the scene: it faces the eye, lies flat in top and
 * bottom views, or spins about the vertical axis. Create builds the quad's vertices in memory and
 * its bounds. SetDevice and LoadTexture then acquire a shared vertex buffer for those vertices and
 * a shared texture for the type name, and ReleaseDeviceObjects gives both back. Render and Animate
 * set the world matrix and call DrawQuad, which passes the quad to the device's active batch or
 * draws it directly. Selection tests a sphere and a cube of radius half the larger side, which
 * RecalcBounds recomputes whenever the position or size changes.
 */
#include <cmath>
#include <cstring>
#include <numbers>
#include <scene/RenderContext.h>
#include <scene/items/Billboard.h>
#include <scene/items/BillboardBatch.h>
#include <scene/items/BillboardResources.h>
#include <scene/items/BillboardTextures.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/RenderFlags.h>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

CBillboard::CBillboard() {
    // Animate with a facing mode other than 1 or 2 keeps this matrix until Render replaces it.
    D3DXMatrixIdentity(&m_matWorld);
}

CBillboard::~CBillboard() {
    // The shared tables count users, so only the last billboard using a texture or buffer frees
    // it; the device reference goes last.
    ReleaseBillboardTexture(m_pTexture);
    ReleaseBillboardQuad(m_pVertexBuffer);
    ReleaseInterface(m_pDevice);
}

void CBillboard::ReleaseDeviceObjects() {
    ReleaseBillboardQuad(m_pVertexBuffer);
    ReleaseBillboardTexture(m_pTexture);
    ReleaseInterface(m_pDevice);
}

bool CBillboard::Create(IDirect3DDevice7* device, const float position[3], std::uint32_t facingMode,
                        const char* typeName, float width, float height, bool twoSided, float spinSpeed,
                        std::uint32_t mipLevels) {
    // Gives back whatever an earlier Create or SetDevice acquired. Create itself loads no buffer
    // or texture, so until SetDevice or SetMipMapLevel runs LoadTexture, Render and Animate draw
    // nothing.
    ReleaseDeviceObjects();
    m_pVertices.reset();
    m_pDevice = device;
    if (m_pDevice)
        m_pDevice->AddRef();
    m_dwFacingMode = facingMode;
    // Only the pointer is kept, so the name must outlive the billboard.
    m_pszTypeName = typeName;
    m_fWidth = width;
    m_fHeight = height;
    m_bTwoSided = twoSided;
    for (int i = 0; i < 3; ++i)
        m_vPosition[i] = position ? position[i] : 0.0f;
    m_fSpinSpeed = spinSpeed * 1e-6f;
    m_dwMipLevels = mipLevels;

    // With 6 vertices the fan draws (0,1,2) and (0,2,3) for the front, then (0,3,4) and (0,4,5):
    // the same two halves wound the other way, with normal +z, for the back.
    m_dwVertexCount = twoSided ? 6 : 4;
    m_pVertices = std::make_unique<D3DVERTEX[]>(m_dwVertexCount);
    const float w = width / 2, h = height / 2;
    // Each vertex is position, normal, then texture u and v; v is 1 along the bottom edge.
    const D3DVERTEX quad[6] = {
        {-w, -h, 0, 0, 0, -1, 0, 1}, {-w, h, 0, 0, 0, -1, 0, 0}, {w, h, 0, 0, 0, -1, 1, 0},
        {w, -h, 0, 0, 0, -1, 1, 1},  {w, h, 0, 0, 0, 1, 1, 0},   {-w, h, 0, 0, 0, 1, 0, 0},
    };
    for (std::uint32_t i = 0; i < m_dwVertexCount; ++i)
        m_pVertices[i] = quad[i];
    RecalcBounds();
    return true;
}

void CBillboard::SetDevice(IDirect3DDevice7* device) {
    // The old device's objects are released first, because the shared tables key them by device.
    ReleaseDeviceObjects();
    m_pDevice = device;
    if (m_pDevice) {
        m_pDevice->AddRef();
        LoadTexture();
    }
}

void CBillboard::SetMipMapLevel(std::uint32_t levels) {
    // The mip count is part of the texture key, so reloading acquires a different shared texture.
    m_dwMipLevels = levels;
    if (m_pDevice)
        LoadTexture();
}

bool CBillboard::LoadTexture() {
    // Releasing first keeps at most one reference to each shared object, however often this runs.
    ReleaseBillboardQuad(m_pVertexBuffer);
    ReleaseBillboardTexture(m_pTexture);
    if (!m_pszTypeName || !m_pDevice || !m_pVertices)
        return true;
    // Shared with every billboard of the same size and kind on this device (BillboardResources.h).
    m_pVertexBuffer = AcquireBillboardQuad(m_pDevice, m_pVertices.get(), m_dwVertexCount);
    RecalcBounds();
    m_pTexture = AcquireBillboardTexture(m_pDevice, GetBillboardTexture(m_pszTypeName), m_dwMipLevels);
    return true;
}

void CBillboard::FaceTowards(const float point[3]) {
    // Rotates only about the vertical axis. For an eye straight along +x the angle is -π/2, and
    // the front normal (0,0,-1) maps to (1,0,0), facing the eye.
    const float angle = std::atan2(-(point[2] - m_vPosition[2]), point[0] - m_vPosition[0]) - kPi / 2;
    D3DXMatrixIdentity(&m_matWorld);
    const float c = std::cos(angle), s = std::sin(angle);
    m_matWorld._11 = c;
    m_matWorld._13 = -s;
    m_matWorld._31 = s;
    m_matWorld._33 = c;
    // Translation goes in the fourth row because the device multiplies row vectors by the matrix.
    m_matWorld._41 = m_vPosition[0];
    m_matWorld._42 = m_vPosition[1];
    m_matWorld._43 = m_vPosition[2];
}

void CBillboard::DrawQuad(bool highlighted) {
    // The batch is used only when it belongs to this billboard's device. Unhighlighted quads are
    // gathered and drawn later.
    if (CBillboardBatch* batch = CBillboardBatch::Active(m_pDevice)) {
        if (!highlighted) {
            batch->Add(m_pTexture, m_pVertexBuffer, m_matWorld, m_pVertices.get(), m_dwVertexCount);
            return;
        }
        // Drawn on its own with the highlight: the icons gathered before it go first.
        batch->Flush();
    }
    // The world transform, material and colour operation are saved and restored, so items drawn
    // afterwards see the device unchanged.
    D3DMATRIX saved{};
    m_pDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &saved);
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_matWorld);
    D3DMATERIAL7 savedMaterial{};
    DWORD savedColourOp = 0;
    // The highlight material may be null; the texture colour is then only added to the lit colour.
    const D3DMATERIAL7* highlight = highlighted ? GetHighlightMaterial() : nullptr;
    if (highlighted) {
        if (highlight) {
            m_pDevice->GetMaterial(&savedMaterial);
            m_pDevice->SetMaterial(highlight);
        }
        m_pDevice->GetTextureStageState(0, D3DTSS_COLOROP, &savedColourOp);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    }
    // g_RenderContext caches the bound texture to skip repeated SetTexture calls, so any code that
    // binds a texture must update it too.
    if (g_RenderContext.pBoundTexture != m_pTexture) {
        m_pDevice->SetTexture(0, m_pTexture);
        g_RenderContext.pBoundTexture = m_pTexture;
    }
    m_pDevice->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, m_pVertexBuffer, 0, m_dwVertexCount, 0);
    if (highlighted) {
        if (highlight)
            m_pDevice->SetMaterial(&savedMaterial);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, savedColourOp);
    }
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &saved);
}

void CBillboard::Render(const float eye[3], std::uint32_t viewFlags) {
    if (!m_bVisible || !m_pVertexBuffer || !m_pDevice)
        return;
    FaceTowards(eye);
    if (viewFlags & (RF_VIEW_TOP | RF_VIEW_BOTTOM)) {
        // The flat rotation replaces the whole matrix, so the translation has to be written back.
        D3DXMatrixRotationX(&m_matWorld, (viewFlags & RF_VIEW_TOP) ? -kPi / 2 : kPi / 2);
        m_matWorld._41 = m_vPosition[0];
        m_matWorld._42 = m_vPosition[1];
        m_matWorld._43 = m_vPosition[2];
    }
    DrawQuad(m_bSelected);
}

void CBillboard::Animate(const float eye[3], std::uint32_t, std::uint32_t elapsed) {
    if (!m_bVisible || !m_pVertexBuffer || !m_pDevice)
        return;
    // Without a region, or with the position outside it, Animate draws nothing.
    if (!g_RenderContext.pRegionMax || !g_RenderContext.pRegionMin ||
        !HitTestBox(g_RenderContext.pRegionMax, g_RenderContext.pRegionMin))
        return;
    if (m_dwFacingMode == 1) {
        FaceTowards(eye);
    } else if (m_dwFacingMode == 2) {
        // The angle grows by elapsed × speed × π; with a Create spin speed of 1000 and 500
        // elapsed, that is 500 × 0.001 × π = π/2.
        m_fSpinAngle += static_cast<float>(elapsed) * m_fSpinSpeed * kPi;
        if (m_fSpinAngle > 2 * kPi)
            m_fSpinAngle -= 2 * kPi;
        const D3DXVECTOR3 axis(0, 1, 0);
        D3DXQUATERNION rotation;
        D3DXQuaternionRotationAxis(&rotation, &axis, m_fSpinAngle);
        const D3DXVECTOR3 translation(m_vPosition[0], m_vPosition[1], m_vPosition[2]);
        D3DXMatrixTransformation(&m_matWorld, nullptr, nullptr, nullptr, nullptr, &rotation, &translation);
    }
    DrawQuad(false);
}

bool CBillboard::ApplySelectionMode(bool hit, std::uint32_t modeFlags) {
    // Intersect only clears on a miss, add only sets on a hit, subtract only clears on a hit, and
    // any other mode sets the state to the hit. The result is the new state.
    switch (modeFlags & SEL_MODEMASK) {
    case SEL_INTERSECT:
        if (!hit)
            m_bSelected = false;
        break;
    case SEL_ADD:
        if (hit)
            m_bSelected = true;
        break;
    case SEL_SUBTRACT:
        if (hit)
            m_bSelected = false;
        break;
    default:
        m_bSelected = hit;
        break;
    }
    return m_bSelected;
}

bool CBillboard::Select(const float origin[3], const float direction[3], std::uint32_t modeFlags) {
    // HitTestRay tests the whole line through origin and end, so an item behind the origin is also
    // hit.
    const float end[3] = {origin[0] + direction[0], origin[1] + direction[1], origin[2] + direction[2]};
    return ApplySelectionMode(HitTestRay(origin, end), modeFlags);
}

bool CBillboard::HitTestSelectionVolume(const float corners[4][3], const float*, std::uint32_t modeFlags) {
    // Plane i passes through corner i and faces corner i+1. For corners (0,0),(1,0),(1,1),(0,1)
    // this gives x≥0, y≥0, x≤1 and y≤1. Only the cube's two extreme corners are tested.
    D3DXPLANE planes[4];
    for (int i = 0; i < 4; ++i) {
        const float* p = corners[i];
        const float* q = corners[(i + 1) % 4];
        const D3DXVECTOR3 point(p[0], p[1], p[2]);
        const D3DXVECTOR3 normal(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
        D3DXPlaneFromPointNormal(&planes[i], &point, &normal);
    }
    bool inside = true;
    for (int index : {0, 2, 1, 3}) {
        const D3DXPLANE& pl = planes[index];
        for (const float* c : {m_vMax, m_vMin})
            if (!(pl.a * c[0] + pl.b * c[1] + pl.c * c[2] + pl.d >= 0))
                inside = false;
        if (!inside)
            break;
    }
    return ApplySelectionMode(inside, modeFlags);
}

void CBillboard::MoveBy(float dx, float dy, float dz) {
    SetPosition(m_vPosition[0] + dx, m_vPosition[1] + dy, m_vPosition[2] + dz);
}

void CBillboard::SetPosition(const float position[3]) {
    for (int i = 0; i < 3; ++i)
        m_vPosition[i] = position[i];
    RecalcBounds();
}

void CBillboard::SetPosition(float x, float y, float z) {
    const float p[3] = {x, y, z};
    SetPosition(p);
}

bool CBillboard::SetSelected(bool selected) {
    m_bSelected = selected;
    return m_bSelected;
}

bool CBillboard::SetVisible(bool visible) {
    m_bVisible = visible;
    return m_bVisible;
}

bool CBillboard::IsVisible() {
    return m_bVisible;
}

void CBillboard::RecalcBounds() {
    // Bounds are a cube around the position, not the quad: width 2 and height 4 give radius 2 and
    // a box of ±2.
    m_fRadius = std::max(m_fWidth, m_fHeight) / 2;
    for (int i = 0; i < 3; ++i) {
        m_vMax[i] = m_vPosition[i] + m_fRadius;
        m_vMin[i] = m_vPosition[i] - m_fRadius;
    }
}

bool CBillboard::HitTestRay(const float start[3], const float end[3]) {
    float dir[3], d[3];
    for (int i = 0; i < 3; ++i) {
        dir[i] = end[i] - start[i];
        d[i] = start[i] - m_vPosition[i];
    }
    const float dd = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    // A zero-length direction never hits.
    if (!(dd > 0.0f))
        return false;
    const float b = d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2];
    const float c = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - m_fRadius * m_fRadius;
    // Solves |d + t·dir|² = r² for a real t. Start (0,0,-10), end (0,0,-9), centre at the origin,
    // radius 1: dd=1, b=-10, c=99, and 100−99 ≥ 0 is a hit.
    return b * b - dd * c >= 0.0f;
}

bool CBillboard::HitTestBox(const float upper[3], const float lower[3]) {
    // A face counts as inside: a spawn point standing on a module's floor has its position there.
    for (int i = 0; i < 3; ++i)
        if (!(lower[i] <= m_vPosition[i] && m_vPosition[i] <= upper[i]))
            return false;
    return true;
}
