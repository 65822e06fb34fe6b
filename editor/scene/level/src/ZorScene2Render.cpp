// Scene drawing: one editor pane (in chain order or distance-sorted through the sphere
// visibility), the game-mode frame, game-mode preparation and tear-down, and the bracket
// calls around every drawing.

#include <algorithm>
#include <cmath>
#include <platform/D3DTypes.h>
#include <platform/D3DX.h>
#include <platform/DebugOutput.h>
#include <platform/Direct3D.h>
#include <scene/RenderContext.h>
#include <scene/ZorTextureList.h>
#include <scene/items/Billboard.h>
#include <scene/items/BillboardBatch.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <vector>

namespace {

// A sphere result with any of these bits lies wholly outside one plane of the view volume.
constexpr DWORD kSphereCulled = 0x01FFF000u; // D3DSTATUS_CLIPINTERSECTIONALL
// Placed objects farther than this (squared, 10000 units) from the camera are left out of
// the unsorted perspective drawing.
constexpr float kPlacedObjectReach2 = 100000000.0f;
constexpr std::uint32_t kOrthographicViews =
    RF_VIEW_TOP | RF_VIEW_BOTTOM | RF_VIEW_LEFT | RF_VIEW_RIGHT | RF_VIEW_FRONT | RF_VIEW_REAR;

SceneStatusHook g_statusHook = nullptr;
void* g_statusContext = nullptr;

float SquaredDistance(const float a[3], const float b[3]) {
    float d = 0;
    for (int i = 0; i < 3; ++i)
        d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

// Alpha blending on for the billboards, with the factors under which their icons' alpha
// shows: a device left at its defaults (ONE, ZERO) would paint the transparent corners too.
// Their back faces culled: a double-sided polygon drawn last leaves culling off, and both
// sides of an icon would then be blended in, so the icons would look different whenever
// culling left out the farthest item.
void EnableBillboardBlending(IDirect3DDevice7* device) {
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    g_RenderContext.dwAlphaBlending = 1;
    if (g_RenderContext.dwCullMode != D3DCULL_CW) {
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
        g_RenderContext.dwCullMode = D3DCULL_CW;
    }
}

// Numbers the game frames of every scene alike, so that a module brought from one scene into
// another never carries the number of the frame being drawn.
std::uint64_t NextGameFrame() {
    static std::uint64_t frames = 0;
    return ++frames;
}

// One list reused by every sorted drawing, so a redraw does not allocate once it has grown.
std::vector<CZorObject2*>& SortScratch() {
    static std::vector<CZorObject2*> items;
    return items;
}

// Links the items (their distances set, their links cleared) into the draw list, nearest
// first, and returns its head. Each item goes before the first entry that is not nearer than
// itself, so among equal distances the item taken last comes first. A sort of the items,
// later ones first on ties, gives that order without walking the list for every item.
// A distance that is not a number compares false with everything, which no sort can order
// the way the walk does, so such a list is linked one item at a time.
CZorObject2* LinkByDistance(const std::vector<CZorObject2*>& items) {
    if (items.empty())
        return nullptr;
    bool ordered = true;
    for (CZorObject2* o : items)
        if (std::isnan(o->m_fDistance)) {
            ordered = false;
            break;
        }
    if (!ordered) {
        CZorObject2* head = items.front();
        for (std::size_t i = 1; i < items.size(); ++i) {
            CZorObject2* o = items[i];
            if (o->m_fDistance <= head->m_fDistance) {
                o->m_pSortNext = head;
                head->m_pSortPrev = o;
                head = o;
            } else {
                head->InsertSorted(o);
            }
        }
        return head;
    }
    struct Entry {
        float distance;
        std::uint32_t order;
        CZorObject2* object;
    };
    static std::vector<Entry> entries;
    entries.clear();
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        entries.push_back({items[i]->m_fDistance, std::uint32_t(i), items[i]});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.order > b.order);
    });
    CZorObject2* previous = nullptr;
    for (const Entry& e : entries) {
        e.object->m_pSortPrev = previous;
        e.object->m_pSortNext = nullptr;
        if (previous)
            previous->m_pSortNext = e.object;
        previous = e.object;
    }
    return entries.front().object;
}

} // namespace

void ShowSceneStatus(const char* text) {
    if (g_statusHook) {
        g_statusHook(g_statusContext, text);
        return;
    }
    OutputDebugStringA((std::string(text) + "\n").c_str());
}

SceneStatusHook SetSceneStatusHook(SceneStatusHook hook, void* context) {
    SceneStatusHook previous = g_statusHook;
    g_statusHook = hook;
    g_statusContext = context;
    return previous;
}

void CZorScene2::RefreshSpheres() {
    if (!m_pSphereCentres || !m_pSphereRadii)
        return;
    m_qwSpheresMadeAt = CZorObject2::PlacementChanges();
    std::uint32_t i = 0;
    for (CZorObject2* chain : {m_pModules, m_pObjects})
        for (CZorObject2* o = chain; o && i < m_nSpheres; o = o->m_pNext, ++i)
            o->GetBoundingSphere(&m_pSphereCentres[i * 3], m_pSphereRadii[i]);
}

void CZorScene2::ComputeSphereVisibility() {
    if (!m_nSpheres || !m_pSphereCentres || !m_pSphereRadii || !m_pSphereResults)
        return;
    // Whatever changed an object's box since the spheres were made (a move, a turn, a vertex
    // edit, a new device), a sphere that no longer holds its object would cut it out of the
    // picture. Nothing changed, and the walk over every object is spared.
    if (m_qwSpheresMadeAt != CZorObject2::PlacementChanges())
        RefreshSpheres();
    // Kept between frames: the sphere count rarely changes, so the copy does not allocate.
    static std::vector<D3DVECTOR> centres;
    centres.resize(m_nSpheres);
    for (std::uint32_t i = 0; i < m_nSpheres; ++i)
        centres[i] =
            D3DVECTOR{m_pSphereCentres[i * 3], m_pSphereCentres[i * 3 + 1], m_pSphereCentres[i * 3 + 2]};
    // A failed test must not leave stale results behind: everything then counts as seen.
    if (m_pDevice->ComputeSphereVisibility(centres.data(), m_pSphereRadii, m_nSpheres, 0, m_pSphereResults) !=
        0)
        for (std::uint32_t i = 0; i < m_nSpheres; ++i)
            m_pSphereResults[i] = 0;
}

bool CZorScene2::BeginRender(std::uint32_t) {
    if (m_bBusy)
        return false;
    if (m_pTextures) {
        m_pTextures->ResetStages(m_pDevice);
    } else {
        g_RenderContext.pBoundTexture = nullptr;
        if (m_pDevice) {
            m_pDevice->SetTexture(0, nullptr);
            m_pDevice->SetTexture(1, nullptr);
        }
    }
    return true;
}

bool CZorScene2::EndRender(std::uint32_t) {
    // The texture list has nothing to finish at the end of a drawing.
    return !m_bBusy;
}

void CZorScene2::PrepareGameMode() {
    if (m_bBusy)
        return;
    for (int a = 0; a < 3; ++a)
        m_vVisibleMin[a] = m_vVisibleMax[a] = 0;
    if (m_pSoundManager)
        m_pSoundManager->RestoreObjects();
    if (m_pLightSet)
        m_pLightSet->ReloadTextures();
    // A camera outside every module keeps the module that was current before.
    if (CZorObject2* module = FirstModuleHoldingCamera())
        SetCurrentModule(module);
    ComputeBoundingBox();
    ShowSceneStatus("Ready...");
    g_RenderStats.dwPolygons = g_RenderStats.dwVertices = g_RenderStats.dwObjects = 0;
    g_RenderContext.pCameraPosition = m_vCameraPos;
    g_RenderContext.pViewDirection = m_vViewDir;
    g_RenderContext.pVelocity = m_vVelocity;
    g_RenderContext.pThrust = m_vThrust;
    g_RenderContext.pListenerFront = m_vListenerFront;
    g_RenderContext.pListenerTop = m_vListenerTop;
    g_RenderContext.pRegionMax = m_vVisibleMax;
    g_RenderContext.pRegionMin = m_vVisibleMin;
    g_RenderContext.pCurrentModule = m_pCurrentModule;
    g_RenderContext.pBoundTexture = nullptr;
    m_fSpeedFactor = 1.0f;
    g_RenderContext.dwCullMode = D3DCULL_CW;
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
}

void CZorScene2::FreeModuleStateBlocks() {
    if (m_bBusy)
        return;
    ShowSceneStatus("Freeing 3D Module State blocks...");
    if (m_pSoundManager)
        m_pSoundManager->StopAll();
    for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
        g->Stop();
}

void CZorScene2::RenderGame(std::uint32_t flags, std::uint32_t elapsed) {
    if (m_bBusy || !m_pDevice)
        return;
    if (m_pCurrentModule)
        TrackCurrentModule();
    m_pDevice->SetMaterial(&m_mtrlNormal);
    g_RenderContext.pBoundTexture = nullptr;
    if (m_pLightSet) {
        if (CZorLight2* cameraLight = m_pLightSet->GetCameraLight())
            cameraLight->SetPosition(m_vCameraPos);
        m_pLightSet->UpdateForCamera(flags, elapsed, m_vVisibleMax, m_vVisibleMin);
    }
    // The modules' vertex colours carry their pre-computed lighting.
    m_pDevice->SetRenderState(D3DRENDERSTATE_COLORVERTEX, TRUE);
    m_pDevice->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_pDevice->SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    auto placedObjectSources = [&] {
        m_pDevice->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        m_pDevice->SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    };

    if (CZorObject2* current = m_pCurrentModule) {
        // A module is drawn once a frame however often the list names it (a file may repeat
        // one, or name the current module): where it is first met, in list order.
        const std::uint64_t frame = NextGameFrame();
        current->m_qwDrawnInFrame = frame;
        current->RenderGame(flags, elapsed);
        for (std::uint32_t i = 0; i < current->m_nVisualCount; ++i) {
            CZorObject2* visual = current->m_pVisualModules[i].pObject;
            if (!visual || visual->m_qwDrawnInFrame == frame)
                continue;
            visual->m_qwDrawnInFrame = frame;
            visual->RenderGame(flags, elapsed);
        }
        placedObjectSources();
        if (m_pLightSet)
            m_pLightSet->EnableByRange(flags);
        for (CZorObject2* o = m_pObjects; o; o = o->m_pNext)
            if (o->HitTestBox(m_vVisibleMax, m_vVisibleMin))
                o->RenderGame(flags, elapsed);
    } else {
        if (m_pLightSet)
            m_pLightSet->EnableByRange(flags);
        ComputeSphereVisibility();
        placedObjectSources();
        std::uint32_t i = 0;
        for (CZorObject2* m = m_pModules; m; m = m->m_pNext, ++i) {
            // A module beyond the spheres (added since they were built) has no result: drawn.
            const DWORD result = m_pSphereResults && i < m_nSpheres ? m_pSphereResults[i] : 0;
            if (!(result & kSphereCulled))
                m->RenderGame(flags, elapsed);
        }
    }

    m_pDevice->SetMaterial(&m_mtrlSelected);
    EnableBillboardBlending(m_pDevice);
    {
        // Icons of one kind in a row go to the device in one draw.
        CBillboardBatch icons(m_pDevice);
        if (!(flags & RF_HIDEGENERATORS)) {
            for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext)
                s->Animate(m_vCameraPos, flags, elapsed);
            if (m_pPlayerStartMarker)
                m_pPlayerStartMarker->Animate(m_vCameraPos, flags, elapsed);
        }
        if (m_pSoundManager)
            m_pSoundManager->UpdateListener(flags, elapsed);
        for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
            g->Animate(m_vCameraPos, flags, elapsed);
        if (m_pLightSet)
            m_pLightSet->AnimateLights(m_vCameraPos, flags, elapsed);
    }
    m_dwLastFrameMicroseconds = elapsed;
}

void CZorScene2::Render(std::uint32_t flags) {
    if (m_bBusy || !m_pDevice)
        return;
    m_pDevice->SetMaterial(&m_mtrlNormal);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);

    if (flags & RF_VISIBILITYCHECKS) {
        ComputeSphereVisibility();
        RenderSortedObjects(flags);
    } else {
        for (CZorObject2* m = m_pModules; m; m = m->m_pNext)
            m->Render(flags, m_vCameraPos, m_vViewDir);
        // Far placed objects are left out of the perspective pane; an orthographic pane's
        // camera stands outside the scene box, so distance means nothing there.
        const bool gate = !(flags & kOrthographicViews);
        for (CZorObject2* o = m_pObjects; o; o = o->m_pNext)
            if (!gate || SquaredDistance(o->m_vPosition, m_vCameraPos) <= kPlacedObjectReach2)
                o->Render(flags, m_vCameraPos, m_vViewDir);
    }

    if (m_pSelection) {
        // Selected geometry is drawn again over everything else.
        DWORD zEnable = 0;
        m_pDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable);
        m_pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
        // Drawing a selected polygon binds its texture, which leaves the first stage's colour
        // operation at the polygon's: the icons drawn next would take the lit colour (black in
        // an unlit pane). The operation in force before is put back with the depth test.
        DWORD colourOp = 0;
        m_pDevice->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
        for (CSelectionItem* node = m_pSelection; node; node = node->m_pNext) {
            if (node->GetType() == SELITEM_OBJECT) {
                if (auto* object = static_cast<CZorObject2*>(node->GetItem()))
                    object->Render(flags, m_vCameraPos, m_vViewDir);
            } else if (node->GetType() == SELITEM_POLYGON) {
                if (CZorObject2* owner = node->GetOwner())
                    owner->RenderPolygon(static_cast<CZorPolygon2*>(node->GetItem()), flags, m_vCameraPos,
                                         m_vViewDir);
            }
        }
        m_pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, zEnable);
        m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, colourOp);
        g_RenderContext.dwColorOp0 = colourOp;
    }

    EnableBillboardBlending(m_pDevice);
    if (!(flags & RF_HIDEGENERATORS))
        m_pDevice->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
    {
        // Icons of one kind in a row go to the device in one draw.
        CBillboardBatch icons(m_pDevice);
        if (!(flags & RF_HIDEGENERATORS)) {
            for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext)
                s->Render(m_vCameraPos, flags);
            if (m_pPlayerStartMarker)
                m_pPlayerStartMarker->Render(m_vCameraPos, flags);
        }
        if (!(flags & RF_HIDESOUNDS) && m_pSoundManager)
            m_pSoundManager->RenderAll(flags, m_vCameraPos);
        if (!(flags & RF_HIDESTATICLIGHTS) && m_pLightSet)
            m_pLightSet->RenderLights(flags, m_vCameraPos);
        for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
            g->RenderForView(flags);
    }
    m_pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    g_RenderContext.dwAlphaBlending = 0;
}

void CZorScene2::RenderSortedObjects(std::uint32_t flags) {
    if (m_bBusy)
        return;
    if (flags & RF_PERSPECTIVE) {
        if (m_pCurrentModule)
            TrackCurrentModule();
        else if (CZorObject2* module = FirstModuleHoldingCamera())
            SetCurrentModule(module);
    }

    // The taken items, in the order the walk meets them.
    std::vector<CZorObject2*>& taken = SortScratch();
    taken.clear();
    std::uint32_t sphere = 0;
    auto take = [&](CZorObject2* chain, bool hidden) {
        for (CZorObject2* o = chain; o; o = o->m_pNext, ++sphere) {
            // An item beyond the spheres (added since they were built) has no result: drawn.
            const DWORD result = m_pSphereResults && sphere < m_nSpheres ? m_pSphereResults[sphere] : 0;
            if (hidden || (result & kSphereCulled))
                continue;
            o->SetSortDistance(m_vCameraPos);
            taken.push_back(o);
        }
    };
    take(m_pModules, (flags & RF_HIDEMODULES) != 0);
    take(m_pObjects, (flags & RF_HIDEOBJECTS) != 0);
    CZorObject2* head = LinkByDistance(taken);
    if (!head)
        return;

    if (CZorObject2* current = m_pCurrentModule) {
        if (flags & RF_VISUALMODULES) {
            current->m_bSortMark = 0;
            for (std::uint32_t i = 0; i < current->m_nVisualCount; ++i)
                if (CZorObject2* o = current->m_pVisualModules[i].pObject)
                    o->m_bSortMark = 0;
        } else if (flags & RF_ADJACENTMODULES) {
            current->m_bSortMark = 0;
            for (std::uint32_t i = 0; i < current->m_nAdjacentCount; ++i)
                if (CZorObject2* o = current->m_pAdjacentModules[i].pObject)
                    o->m_bSortMark = 0;
        }
    }
    const bool frontToBack = m_bZBufferCaps && m_bZBuffer;
    head->RenderSorted(m_vCameraPos, m_vViewDir, frontToBack, flags);
}
