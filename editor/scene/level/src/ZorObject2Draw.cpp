// Object drawing: editor panes (textured or wireframe, with the selection highlighted), the
// game-mode frame with texture animation and counters, and the distance-sorted draw list.

#include <platform/D3DTypes.h>
#include <platform/Direct3D.h>
#include <scene/RenderContext.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/OutlineRepeats.h>
#include <scene/level/ZorObject2.h>

namespace {

// Polygon types below this one are helpers of the game (portals, collision hulls): they are
// only outlined, never filled.
constexpr std::uint32_t kFirstDrawnPolygonType = 7;

DWORD TextureOf(const CZorPolygon2* p) {
    return p->IsAnimated() && p->m_pCurrentFrame ? p->m_pCurrentFrame->dwTextureId : p->m_nTextureId;
}

// Sets the cull mode through the render-state cache.
void SetCullMode(IDirect3DDevice7* device, DWORD mode) {
    if (g_RenderContext.dwCullMode == mode)
        return;
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, mode);
    g_RenderContext.dwCullMode = mode;
}

// Draws a polygon's outline with the highlight material and the vertex colour alone, then
// puts the material back and the colour operation to what the cache says the device had.
void DrawHighlightedOutline(IDirect3DDevice7* device, IDirect3DVertexBuffer7* outline, DWORD start,
                            DWORD count) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    D3DMATERIAL7 saved{};
    const D3DMATERIAL7* highlight = GetHighlightMaterial();
    if (highlight) {
        device->GetMaterial(&saved);
        device->SetMaterial(highlight);
    }
    device->DrawPrimitiveVB(D3DPT_LINESTRIP, outline, start, count, 0);
    if (highlight)
        device->SetMaterial(&saved);
    device->SetTextureStageState(0, D3DTSS_COLOROP, g_RenderContext.dwColorOp0);
}

// Keeps the device's material for the length of a scope and restores it.
class MaterialScope {
public:
    MaterialScope(IDirect3DDevice7* device, bool active) : m_pDevice(device) {
        const D3DMATERIAL7* highlight = active ? GetHighlightMaterial() : nullptr;
        if (!highlight)
            return;
        m_pDevice->GetMaterial(&m_Saved);
        m_pDevice->SetMaterial(highlight);
        m_bActive = true;
    }
    ~MaterialScope() {
        if (m_bActive)
            m_pDevice->SetMaterial(&m_Saved);
    }
    MaterialScope(const MaterialScope&) = delete;
    MaterialScope& operator=(const MaterialScope&) = delete;

private:
    IDirect3DDevice7* m_pDevice;
    D3DMATERIAL7 m_Saved{};
    bool m_bActive = false;
};

} // namespace

void CZorObject2::Render(std::uint32_t flags, const float* /*camera*/, const float* /*viewDirection*/) {
    if (!m_bShown || !m_pDevice || !m_pShape || !m_pVertexBuffer || !m_pOutlineBuffer)
        return;
    MaterialScope whole(m_pDevice, m_bSelected != 0);
    const bool skipRepeats = SkipsRepeatedOutlines(flags);

    std::uint32_t first = 0;
    std::uint32_t index = 0;
    for (CZorPolygon2* p = m_pShape->m_pPolygons; p; p = p->m_pNext, ++index) {
        const std::uint32_t n = p->m_nVertexCount;
        const std::uint32_t start = first;
        first += n;
        if (!n)
            continue;
        const std::uint32_t outlineStart = OutlineStart(start, index);
        if (flags & RF_WIREFRAME) {
            if (skipRepeats && m_OutlineRepeatedLater[index])
                continue; // drawn, the very same, by a later polygon
            if (p->m_bSelected)
                DrawHighlightedOutline(m_pDevice, m_pOutlineBuffer, outlineStart, n + 1);
            else
                m_pDevice->DrawPrimitiveVB(D3DPT_LINESTRIP, m_pOutlineBuffer, outlineStart, n + 1, 0);
            continue;
        }
        if (p->m_dwType < kFirstDrawnPolygonType)
            continue;
        if (m_pTextureList)
            m_pTextureList->BindPolygonTexture(m_pDevice, TextureOf(p), flags, p->m_dwFlags);
        const bool twoSided = p->m_bSelected || (p->m_dwFlags & POLYFLAG_DOUBLESIDED);
        SetCullMode(m_pDevice, twoSided ? D3DCULL_NONE : D3DCULL_CW);
        m_pDevice->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, m_pVertexBuffer, start, n, 0);
        if (p->m_bSelected)
            DrawHighlightedOutline(m_pDevice, m_pOutlineBuffer, outlineStart, n + 1);
    }
}

bool CZorObject2::SkipsRepeatedOutlines(std::uint32_t flags) const {
    if (!(flags & RF_WIREFRAME) || m_OutlineRepeatedLater.empty())
        return false;
    // The table matches the polygons only while the shape keeps the polygons it was built from.
    std::size_t polygons = 0;
    for (const CZorPolygon2* p = m_pShape->m_pPolygons; p; p = p->m_pNext, ++polygons)
        if (p->m_bSelected)
            return false;
    return polygons == m_OutlineRepeatedLater.size() && LastEqualLineDecides(m_pDevice);
}

void CZorObject2::RenderPolygon(CZorPolygon2* polygon, std::uint32_t flags, const float* /*camera*/,
                                const float* /*viewDirection*/) {
    // A hidden object shows none of its polygons, selected or not.
    if (!polygon || !m_bShown || !m_pDevice || !m_pShape || !m_pOutlineBuffer)
        return;
    std::uint32_t first = 0;
    std::uint32_t index = 0;
    CZorPolygon2* p = m_pShape->m_pPolygons;
    for (; p && p != polygon; p = p->m_pNext, ++index)
        first += p->m_nVertexCount;
    if (!p || !p->m_nVertexCount)
        return;
    if (m_pTextureList)
        m_pTextureList->BindPolygonTexture(m_pDevice, TextureOf(p), flags, p->m_dwFlags);
    DrawHighlightedOutline(m_pDevice, m_pOutlineBuffer, OutlineStart(first, index), p->m_nVertexCount + 1);
}

void CZorObject2::RenderGame(std::uint32_t flags, std::uint32_t elapsedMicroseconds) {
    if (!m_bShown || !m_pDevice || !m_pShape || !m_pVertexBuffer)
        return;
    try {
        std::uint32_t first = 0;
        for (CZorPolygon2* p = m_pShape->m_pPolygons; p; p = p->m_pNext) {
            const std::uint32_t n = p->m_nVertexCount;
            if (p->m_dwType >= kFirstDrawnPolygonType && n) {
                if (p->IsAnimated())
                    p->AnimateTexture(m_pVertexBuffer, first, elapsedMicroseconds);
                if (m_pTextureList)
                    m_pTextureList->BindPolygonTexture(m_pDevice, TextureOf(p), flags, p->m_dwFlags);
                SetCullMode(m_pDevice, (p->m_dwFlags & POLYFLAG_DOUBLESIDED) ? D3DCULL_NONE : D3DCULL_CW);
                m_pDevice->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, m_pVertexBuffer, first, n, 0);
            }
            ++g_RenderStats.dwPolygons;
            g_RenderStats.dwVertices += n;
            first += n;
        }
    } catch (...) {
        // The frame goes on with the next object; a buffer left locked by the animation step
        // is released so that the next frame can draw from it.
        m_pVertexBuffer->Unlock();
        return;
    }
    ++g_RenderStats.dwObjects;
}

void CZorObject2::SetSortDistance(const float camera[3]) {
    m_bSortMark = 1;
    m_pSortPrev = nullptr;
    m_pSortNext = nullptr;
    float d = 0;
    for (int a = 0; a < 3; ++a) {
        const float delta = m_vPosition[a] - camera[a];
        d += delta * delta;
    }
    m_fDistance = d;
}

void CZorObject2::InsertSorted(CZorObject2* object) {
    if (!object || object == this)
        return;
    CZorObject2* last = this;
    for (CZorObject2* member = this; member; member = member->m_pSortNext) {
        if (member->m_fDistance >= object->m_fDistance) {
            // Before `member`.
            object->m_pSortPrev = member->m_pSortPrev;
            object->m_pSortNext = member;
            if (member->m_pSortPrev)
                member->m_pSortPrev->m_pSortNext = object;
            member->m_pSortPrev = object;
            return;
        }
        last = member;
    }
    last->m_pSortNext = object;
    object->m_pSortPrev = last;
    object->m_pSortNext = nullptr;
}

void CZorObject2::RenderSorted(const float camera[3], const float viewDirection[3], bool forward,
                               std::uint32_t flags) {
    const bool highlighting = (flags & (RF_VISUALMODULES | RF_ADJACENTMODULES)) != 0;
    auto draw = [&](CZorObject2* o) {
        std::uint32_t f = flags;
        if (highlighting)
            f |= o->m_bSortMark ? RF_WIREFRAME : RF_FULLTEXTURING;
        o->Render(f, camera, viewDirection);
    };
    // Walked in a loop rather than by recursion, so a long list cannot exhaust the stack.
    if (forward) {
        for (CZorObject2* o = this; o; o = o->m_pSortNext)
            draw(o);
        return;
    }
    CZorObject2* tail = this;
    while (tail->m_pSortNext)
        tail = tail->m_pSortNext;
    for (CZorObject2* o = tail;; o = o->m_pSortPrev) {
        draw(o);
        if (o == this || !o->m_pSortPrev)
            break;
    }
}
