// Picking and selection of the scene: the click along a ray from the camera, the click along
// an orthographic pane's depth axis, the rubber-band volume, moving what is selected, and the
// untextured and similar-polygon selections.
//
// Only what the designer can see can be picked: hidden objects and billboards and the kinds
// the view filters out (its RF_HIDE* bits) are passed over by every pick.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <scene/RayTriangle.h>
#include <scene/SceneMessage.h>
#include <scene/SceneProfile.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/ScenePicking.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace {

constexpr float kFarthest = 100000000.0f;

// Sets the busy mark for one pick and clears it on every way out.
class BusyScope {
public:
    explicit BusyScope(std::uint8_t& busy) : m_busy(busy) { m_busy = 1; }
    ~BusyScope() { m_busy = 0; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::uint8_t& m_busy;
};

bool chainHidden(const CZorScene2& scene, const CZorObject2* chain, std::uint32_t hideFlags) {
    if (chain == scene.m_pModules)
        return (hideFlags & RF_HIDEMODULES) != 0;
    return (hideFlags & RF_HIDEOBJECTS) != 0;
}

// Appends chains to the scene's selection from one pass, keeping its last node so that a pass
// over thousands of items does not walk the growing chain for every one.
class SelectionTail {
public:
    explicit SelectionTail(CZorScene2& scene) : m_scene(scene), m_last(scene.m_pSelection) {
        while (m_last && m_last->m_pNext)
            m_last = m_last->m_pNext;
    }
    void Add(CSelectionItem* chain) {
        if (!chain)
            return;
        if (!m_last) {
            m_scene.m_pSelection = chain;
        } else {
            m_last->m_pNext = chain;
            chain->m_pPrev = m_last;
        }
        m_last = chain;
        while (m_last->m_pNext)
            m_last = m_last->m_pNext;
    }

private:
    CZorScene2& m_scene;
    CSelectionItem* m_last;
};

// What a ray click found: the item, its node type, and for a polygon its owner.
struct RayHit {
    float t = kFarthest;
    std::uint32_t type = SELITEM_NONE;
    void* item = nullptr;
    CZorObject2* owner = nullptr;
};

} // namespace

bool LineMayHitBox(const float origin[3], const float direction[3], const float lower[3],
                   const float upper[3], float from, float to) {
    float near = from, far = to;
    for (int a = 0; a < 3; ++a) {
        // A margin keeps triangles lying in a face of the box, and rounding, on the safe side.
        const float margin = 1e-4f * std::max(1.0f, upper[a] - lower[a]) + 1e-3f;
        const float lo = lower[a] - margin, hi = upper[a] + margin;
        if (direction[a] == 0.0f) {
            if (origin[a] < lo || origin[a] > hi)
                return false;
            continue;
        }
        const float inv = 1.0f / direction[a];
        float t0 = (lo - origin[a]) * inv, t1 = (hi - origin[a]) * inv;
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return false;
    }
    return true;
}

bool RayHitsBox(const float origin[3], const float direction[3], const float lower[3], const float upper[3],
                float limit) {
    return LineMayHitBox(origin, direction, lower, upper, 0.0f, limit);
}

bool NearestPolygonHit(CZorObject2& object, const float origin[3], const float direction[3], float& nearest,
                       CZorPolygon2** polygon) {
    if (!object.m_pShape || !object.m_pVertexBuffer)
        return false;
    void* data = nullptr;
    DWORD size = 0;
    if (object.m_pVertexBuffer->Lock(DDLOCK_READONLY | DDLOCK_WAIT, &data, &size) != 0)
        return false;
    const auto* v = static_cast<const D3DLITVERTEX36*>(data);
    const std::size_t records = data ? size / sizeof(D3DLITVERTEX36) : 0;
    bool found = false;
    std::size_t first = 0;
    for (CZorPolygon2* p = object.m_pShape->m_pPolygons; p; p = p->m_pNext) {
        const std::size_t n = p->m_nVertexCount;
        // The same fan from vertex 0 the polygon is drawn with, so what is picked is what is seen.
        for (std::size_t k = 1; n >= 3 && first + n <= records && k + 1 < n; ++k) {
            const D3DLITVERTEX36 triangle[3] = {v[first], v[first + k], v[first + k + 1]};
            float t = 0;
            if (IntersectRayTriangle(triangle, origin, direction, &t) && t > 0 && t < nearest) {
                nearest = t;
                *polygon = p;
                found = true;
            }
        }
        first += n;
    }
    object.m_pVertexBuffer->Unlock();
    return found;
}

bool BillboardRayDistance(const CBillboard& billboard, const float origin[3], const float direction[3],
                          float& nearest) {
    if (!billboard.m_pVertices || billboard.m_dwVertexCount < 3)
        return false;
    // The quad as the perspective pane draws it: turned about the vertical towards the eye at
    // the ray's origin. The matrix the billboard keeps is the one of the pane drawn last, which
    // may be a flat pane's, so it is not used.
    const float* p = billboard.m_vPosition;
    const float angle = std::atan2(-(origin[2] - p[2]), origin[0] - p[0]) - 1.5707963705062866f;
    const float c = std::cos(angle), s = std::sin(angle);
    const std::uint32_t n = std::min<std::uint32_t>(billboard.m_dwVertexCount, 4);
    D3DVERTEX world[4];
    for (std::uint32_t i = 0; i < n; ++i) {
        world[i] = billboard.m_pVertices[i];
        const float x = world[i].x, y = world[i].y, z = world[i].z;
        world[i].x = x * c + z * s + p[0];
        world[i].y = y + p[1];
        world[i].z = -x * s + z * c + p[2];
    }
    bool found = false;
    for (std::uint32_t k = 1; k + 1 < n; ++k) {
        const D3DVERTEX triangle[3] = {world[0], world[k], world[k + 1]};
        float t = 0;
        if (IntersectRayTriangleD3DVertex(triangle, origin, direction, &t) && t > 0 && t < nearest) {
            nearest = t;
            found = true;
        }
    }
    return found;
}

void CZorScene2::DeleteSelection() {
    delete m_pSelection;
    m_pSelection = nullptr;
}

void CZorScene2::RemoveSelectionNode(CSelectionItem* node) {
    if (!node)
        return;
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node->m_pNext;
    else if (m_pSelection == node)
        m_pSelection = node->m_pNext;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node->m_pPrev;
    // Unlinked first: deleting a node deletes the chain behind it, and only this one goes.
    node->m_pNext = nullptr;
    node->m_pPrev = nullptr;
    delete node;
}

void CZorScene2::AppendToSelection(CSelectionItem* chain) {
    if (!chain)
        return;
    if (m_pSelection)
        m_pSelection->Append(chain);
    else
        m_pSelection = chain;
}

namespace {

CSelectionItem* findNode(CSelectionItem* head, const void* item) {
    for (CSelectionItem* n = head; n; n = n->m_pNext)
        if (n->m_pItem == item)
            return n;
    return nullptr;
}

void markHit(const RayHit& hit, bool on) {
    MarkSelectionItem(hit.type, hit.item, on);
}

CSelectionItem* makeNode(const RayHit& hit) {
    if (hit.type == SELITEM_POLYGON) {
        auto* node = new CSelectionItem();
        node->SetPolygon(static_cast<CZorPolygon2*>(hit.item), hit.owner);
        return node;
    }
    if (CSelectionItem* node = MakeSelectionItemForType(hit.type, hit.item))
        return node;
    return new CSelectionItem();
}

} // namespace

int CZorScene2::PickRay(const D3DVECTOR& point, std::uint32_t flags, std::uint32_t hideFlags) {
    if (m_bBusy)
        return 0;
    BusyScope busy(m_bBusy);
    float dir[3] = {point.x - m_vCameraPos[0], point.y - m_vCameraPos[1], point.z - m_vCameraPos[2]};
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    RayHit hit;
    // A point at the camera gives no ray: it hits nothing rather than a direction of NaNs.
    if (length > 0.0f && std::isfinite(length)) {
        for (float& d : dir)
            d /= length;
        FindNearestRayHit(dir, flags, hideFlags, hit.t, hit.type, hit.item, hit.owner);
    }
    JoinRayHit(flags, hit.type, hit.item, hit.owner);
    return 0;
}

void CZorScene2::FindNearestRayHit(const float dir[3], std::uint32_t flags, std::uint32_t hideFlags,
                                   float& nearest, std::uint32_t& type, void*& item, CZorObject2*& owner) {
    // One nearest distance for every kind: a nearer polygon is never overridden by a farther
    // light, nor a nearer particle generator by a farther spawn point.
    if (flags & (SEL_POLYGONS | SEL_OBJECTS)) {
        for (CZorObject2* chain : {m_pModules, m_pObjects}) {
            if (chainHidden(*this, chain, hideFlags))
                continue;
            for (CZorObject2* o = chain; o; o = o->m_pNext) {
                // The box only chooses candidates: every hit counted is the triangle test's own.
                if (!o->m_bShown || !RayHitsBox(m_vCameraPos, dir, o->m_vMin, o->m_vMax, nearest))
                    continue;
                CZorPolygon2* polygon = nullptr;
                if (NearestPolygonHit(*o, m_vCameraPos, dir, nearest, &polygon)) {
                    owner = o;
                    if (flags & SEL_POLYGONS) {
                        type = SELITEM_POLYGON;
                        item = polygon;
                    } else {
                        type = SELITEM_OBJECT;
                        item = o;
                    }
                }
            }
        }
    }
    if ((flags & SEL_LIGHTS) && m_pLightSet && !(hideFlags & RF_HIDESTATICLIGHTS)) {
        for (CZorLight2* light = m_pLightSet->GetFirstLight(); light; light = light->m_pNext)
            if (light->m_bVisible && BillboardRayDistance(*light, m_vCameraPos, dir, nearest)) {
                type = SELITEM_LIGHT;
                item = light;
                owner = nullptr;
            }
    }
    if ((flags & SEL_GENERATORS) && !(hideFlags & RF_HIDEGENERATORS)) {
        for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext)
            if (s->m_bVisible && BillboardRayDistance(*s, m_vCameraPos, dir, nearest)) {
                type = SELITEM_SPAWNPOINT;
                item = s;
                owner = nullptr;
            }
        for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
            if (g->m_bVisible && BillboardRayDistance(*g, m_vCameraPos, dir, nearest)) {
                type = SELITEM_PARTICLEGENERATOR;
                item = g;
                owner = nullptr;
            }
    }
}

void CZorScene2::JoinRayHit(std::uint32_t flags, std::uint32_t type, void* item, CZorObject2* owner) {
    const std::uint32_t mode = flags & SEL_MODEMASK;
    if (!item) {
        // Nothing hit: adding keeps the selection, every other mode empties it.
        if (mode != SEL_ADD)
            DeleteSelection();
        return;
    }
    RayHit hit;
    hit.type = type;
    hit.item = item;
    hit.owner = owner;
    CSelectionItem* existing = findNode(m_pSelection, item);
    markHit(hit, true);
    CSelectionItem* node = makeNode(hit);
    if (!m_pSelection) {
        m_pSelection = node;
        return;
    }
    if (mode == SEL_ADD) {
        if (!existing) {
            m_pSelection->Append(node);
        } else if (type == SELITEM_OBJECT) {
            // Shift-clicking a selected object keeps it selected.
            node->m_pItem = nullptr;
            delete node;
        } else {
            // A toggle of the clicked item alone: the rest of the selection stays.
            node->m_pItem = nullptr;
            delete node;
            RemoveSelectionNode(existing);
            markHit(hit, false);
        }
        return;
    }
    if (mode == SEL_INTERSECT && !existing) {
        DeleteSelection();
        delete node; // clears the item's mark
        return;
    }
    DeleteSelection();
    m_pSelection = node;
    markHit(hit, true);
}

int CZorScene2::CountSelectedPolygonNodes() const {
    return m_pSelection ? int(m_pSelection->CountOfType(SELITEM_POLYGON)) : 0;
}

int CZorScene2::PickSegment(const D3DVECTOR& a, const D3DVECTOR& b, std::uint32_t flags,
                            std::uint32_t hideFlags) {
    if (m_bBusy)
        return 0;
    BusyScope busy(m_bBusy);
    // The placed items make their nodes through the selection's factory.
    InstallSelectionItemFactory();
    DeleteSelection();
    const float start[3] = {a.x, a.y, a.z}, end[3] = {b.x, b.y, b.z};
    const float direction[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    SelectionTail tail(*this);
    if (flags & (SEL_POLYGONS | SEL_OBJECTS))
        for (CZorObject2* chain : {m_pModules, m_pObjects}) {
            if (chainHidden(*this, chain, hideFlags))
                continue;
            for (CZorObject2* o = chain; o; o = o->m_pNext) {
                // The whole selection was deleted above, and every selected mark belongs to a
                // node of it: an unselected object the line misses has nothing to give or to
                // change, and its polygons need no test.
                if (!o->m_bSelected &&
                    !LineMayHitBox(start, direction, o->m_vMin, o->m_vMax, -HUGE_VALF, HUGE_VALF))
                    continue;
                tail.Add(o->PickRay(start, end, flags));
            }
        }
    if ((flags & SEL_LIGHTS) && m_pLightSet && !(hideFlags & RF_HIDESTATICLIGHTS))
        for (CZorLight2* light = m_pLightSet->GetFirstLight(); light; light = light->m_pNext)
            if (light->m_bVisible)
                tail.Add(light->PickSegment(start, end, flags));
    if ((flags & SEL_GENERATORS) && !(hideFlags & RF_HIDEGENERATORS)) {
        for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
            if (g->m_bVisible)
                tail.Add(g->PickSegment(start, end, flags));
        for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext)
            if (s->m_bVisible)
                tail.Add(s->PickSegment(start, end, flags));
    }
    // Sound objects are picked in the flat panes whatever kind is being selected.
    if (m_pSoundManager && !(hideFlags & RF_HIDESOUNDS))
        for (CZorSoundObject* s = m_pSoundManager->m_pObjects; s; s = s->m_pNext)
            if (s->m_bVisible)
                tail.Add(s->PickSegment(start, end, flags));
    return CountSelectedPolygonNodes();
}

int CZorScene2::DoRectSelection(const D3DVECTOR corners[4], D3DVECTOR viewDirection, std::uint32_t flags,
                                std::uint32_t hideFlags) {
    if (m_bBusy)
        return 0;
    BusyScope busy(m_bBusy);
    // The placed items make their nodes through the selection's factory.
    InstallSelectionItemFactory();
    DeleteSelection();
    float c[4][3];
    for (int i = 0; i < 4; ++i)
        c[i][0] = corners[i].x, c[i][1] = corners[i].y, c[i][2] = corners[i].z;
    const float direction[3] = {viewDirection.x, viewDirection.y, viewDirection.z};
    SelectionTail tail(*this);
    if (flags & (SEL_POLYGONS | SEL_OBJECTS)) {
        if (!(hideFlags & RF_HIDEMODULES))
            for (CZorObject2* o = m_pModules; o; o = o->m_pNext)
                tail.Add(o->HitTestSelectionVolume(c, direction, flags));
        if (!(hideFlags & RF_HIDEOBJECTS)) {
            try {
                for (CZorObject2* o = m_pObjects; o; o = o->m_pNext)
                    tail.Add(o->HitTestSelectionVolume(c, direction, flags));
            } catch (...) {
                SceneMessageBox(
                    "General Exception fault in CZorScene2::DoRectSelection when processing objects !",
                    "Quillmere");
            }
        }
    }
    if ((flags & SEL_LIGHTS) && m_pLightSet && !(hideFlags & RF_HIDESTATICLIGHTS))
        for (CZorLight2* light = m_pLightSet->GetFirstLight(); light; light = light->m_pNext)
            if (light->m_bVisible)
                tail.Add(light->PickRay(c, direction, flags));
    auto volumeNode = [&](CBillboard& billboard, std::uint32_t type, void* item) {
        if (billboard.m_bVisible && billboard.HitTestSelectionVolume(c, direction, flags))
            tail.Add(MakeSelectionItemForType(type, item));
    };
    if ((flags & SEL_GENERATORS) && !(hideFlags & RF_HIDEGENERATORS)) {
        for (CZorParticleGenerator* g = m_pParticleGenerators; g; g = g->m_pNext)
            volumeNode(*g, SELITEM_PARTICLEGENERATOR, g);
        for (CZorSpawnPoint2* s = m_pSpawnPoints; s; s = s->m_pNext)
            volumeNode(*s, SELITEM_SPAWNPOINT, s);
    }
    if (m_pSoundManager && !(hideFlags & RF_HIDESOUNDS))
        for (CZorSoundObject* s = m_pSoundManager->m_pObjects; s; s = s->m_pNext)
            volumeNode(*s, SELITEM_SOUNDOBJECT, s);
    return CountSelectedPolygonNodes();
}

namespace {

// A move that would take an item's position past what a level holds (or make it no number)
// leaves the item where it is.
bool MoveFits(const float position[3], float dx, float dy, float dz) {
    const float moved[3] = {position[0] + dx, position[1] + dy, position[2] + dz};
    return scene::FitsLevelPositions(moved, 3);
}

// The rule every edit of an object's place follows: one that can be drawn stays so (its world
// coordinates too stay within the range), one that cannot gets no further fault.
bool ObjectMoveFits(const CZorObject2& object, float dx, float dy, float dz) {
    const float moved[3] = {object.m_vPosition[0] + dx, object.m_vPosition[1] + dy,
                            object.m_vPosition[2] + dz};
    return scene::ObjectEditFaults(object, moved, object.m_qOrientation).empty();
}

} // namespace

void CZorScene2::MoveSelection(float dx, float dy, float dz) {
    for (CSelectionItem* node = m_pSelection; node; node = node->m_pNext) {
        void* item = node->GetItem();
        if (!item)
            continue;
        switch (node->GetType()) {
        case SELITEM_OBJECT: {
            auto* object = static_cast<CZorObject2*>(item);
            if (!ObjectMoveFits(*object, dx, dy, dz))
                break;
            object->MoveBy(dx, dy, dz);
            break;
        }
        case SELITEM_LIGHT:
        case SELITEM_LIGHT_ALT: {
            auto* light = static_cast<CZorLight2*>(item);
            if (MoveFits(light->m_vLightPosition, dx, dy, dz))
                light->MoveBy(dx, dy, dz);
            break;
        }
        case SELITEM_PARTICLEGENERATOR: {
            auto* generator = static_cast<CZorParticleGenerator*>(item);
            if (MoveFits(generator->m_vGeneratorPosition, dx, dy, dz) &&
                MoveFits(generator->m_vPosition, dx, dy, dz))
                generator->MoveBy(dx, dy, dz);
            break;
        }
        case SELITEM_SOUNDOBJECT: {
            auto* sound = static_cast<CZorSoundObject*>(item);
            if (MoveFits(sound->m_vSoundPosition, dx, dy, dz) && MoveFits(sound->m_vPosition, dx, dy, dz))
                sound->MoveBy(dx, dy, dz);
            break;
        }
        case SELITEM_SPAWNPOINT: {
            auto* spawn = static_cast<CZorSpawnPoint2*>(item);
            if (MoveFits(spawn->m_vPosition, dx, dy, dz))
                spawn->MoveBy(dx, dy, dz);
            break;
        }
        default:
            break;
        }
    }
    // The culling finds a moved object where it now is, not where it was loaded; the next
    // visibility pass finds the spheres up to date.
    RefreshSpheres();
}

std::uint32_t CZorScene2::FindUntexturedPolygons() {
    DeleteSelection();
    SelectionTail tail(*this);
    std::uint32_t count = 0;
    for (CZorObject2* chain : {m_pModules, m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext) {
            if (!o->m_pShape)
                continue;
            for (CZorPolygon2* p = o->m_pShape->m_pPolygons; p; p = p->m_pNext) {
                std::uint32_t id = p->m_nTextureId;
                if (p->m_pSequences && p->m_dwSequenceCount > 0 && p->m_pSequences[0].pFrames &&
                    p->m_pSequences[0].dwFrameCount > 0)
                    id = p->m_pSequences[0].pFrames[0].dwTextureId;
                if (m_pTextures && m_pTextures->FindById(id))
                    continue;
                if (count < 200) {
                    auto* node = new CSelectionItem();
                    node->SetPolygon(p, o);
                    tail.Add(node);
                }
                ++count;
            }
        }
    return count;
}

void CZorScene2::SelectSimilarPolygons(CZorPolygon2* reference, CZorObject2* owner, CZorObject2** objects,
                                       std::uint32_t count) {
    if (!reference || !owner || !objects || count == 0)
        return;
    const float tolerance =
        float(SceneProfile().GetProfileInt("Tweak", "AngularTolerance", 5)) * 0.0174532924f;
    auto worldNormal = [](const CZorPolygon2& p, const CZorObject2& o) {
        const D3DXVECTOR3 n(p.m_vNormal[0], p.m_vNormal[1], p.m_vNormal[2]);
        D3DXVECTOR3 out;
        D3DXVec3TransformNormal(&out, &n, &o.m_mWorld);
        return out;
    };
    const D3DXVECTOR3 r = worldNormal(*reference, *owner);
    bool hasReference = false;
    SelectionTail tail(*this);
    for (std::uint32_t i = 0; i < count; ++i) {
        CZorObject2* o = objects[i];
        if (!o || !o->m_pShape)
            continue;
        for (CZorPolygon2* p = o->m_pShape->m_pPolygons; p; p = p->m_pNext) {
            const D3DXVECTOR3 n = worldNormal(*p, *o);
            // Rounding can carry the cosine of parallel normals past 1: acos would give NaN and
            // the most similar polygons would never match.
            const float cosine = std::clamp(n.x * r.x + n.y * r.y + n.z * r.z, -1.0f, 1.0f);
            if (std::fabs(std::acos(cosine)) < tolerance) {
                auto* node = new CSelectionItem();
                node->SetPolygon(p, o);
                tail.Add(node);
                hasReference = hasReference || p == reference;
            }
        }
    }
    if (m_pSelection && !hasReference && !m_pSelection->Contains(reference)) {
        auto* node = new CSelectionItem();
        node->SetPolygon(reference, owner);
        tail.Add(node);
    }
}
