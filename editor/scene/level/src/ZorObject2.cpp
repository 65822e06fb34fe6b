/*
 * Handles level objects that link into a chain through m_pNext. Each object owns its strategy,
 * placed light, module tables and vertex intensities, and holds a reference on the Direct3D
 * device. ReadChunks and WriteChunks carry that state to and from RIF items one chunk at a time.
 * BuildVertexBuffer turns the shared shape into two system-memory buffers already in world space:
 * a lit fill buffer and a closed outline buffer. It then takes the bounding box from the fill
 * buffer, and picking, sphere and box tests read that box or buffer afterwards. A global counter
 * is bumped whenever a placement or a box may have changed.
 */
#include "PutLittleEndian.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <meshport/ImportRecords.h>
#include <platform/D3DTypes.h>
#include <platform/Direct3D.h>
#include <scene/RayTriangle.h>
#include <scene/RifAccess.h>
#include <scene/SlabPool.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorStrategy.h>
#include <scene/level/OutlineRepeats.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <string>
#include <vector>

namespace {

using scene::level::PutF32;
using scene::level::PutU32;

// Fixed part of OBJHEAD1: flags (4 bytes), 16 skipped bytes, three int32 positions (12), four
// float orientation values (16), then object id, version and shape id (12). That totals 60 bytes,
// and the name follows.
constexpr std::size_t kHeadBytes = 60;

} // namespace

// Objects come from the slab pool, so the matching sized operator delete below must hand back the
// same size.
void* CZorObject2::operator new(std::size_t size) {
    return SlabPool::AllocateFor<CZorObject2>(size);
}

void CZorObject2::operator delete(void* object, std::size_t size) noexcept {
    SlabPool::ReleaseFor<CZorObject2>(object, size);
}

CZorObject2::CZorObject2(IDirect3DDevice7* device) : m_pDevice(device) {
    // An object that is never built still has a usable identity transform.
    D3DXMatrixIdentity(&m_mWorld);
    // This reference is dropped in the destructor, or in SetDevice when the device is swapped.
    if (m_pDevice)
        m_pDevice->AddRef();
}

CZorObject2::CZorObject2(IDirect3DDevice7* device, CZorShape* shape, const IMPORTMESH* mesh, bool asModule)
    : CZorObject2(device) {
    m_pShape = shape;
    // A new object takes its shape's id as both its object id and its shape id, or 0 when there is
    // no shape.
    m_dwObjectId = m_dwShapeId = shape ? shape->m_dwShapeId : 0;
    m_dwFlags = asModule ? OBJFLAG_MODULE : OBJFLAG_PLACED_OBJECT;
    m_dwVersion = 1;
    // With no import record, position and orientation keep the values the class starts with.
    if (!mesh)
        return;
    if (mesh->name)
        SetName(mesh->name);
    std::memcpy(m_vPosition, mesh->position, sizeof m_vPosition);
    // The record's three reserved words and its scale are read as the quaternion x, y, z, w.
    std::memcpy(&m_qOrientation[0], &mesh->reserved2[0], 4);
    std::memcpy(&m_qOrientation[1], &mesh->reserved2[1], 4);
    std::memcpy(&m_qOrientation[2], &mesh->reserved2[2], 4);
    m_qOrientation[3] = mesh->scale;
}

CZorObject2::~CZorObject2() {
    // The strategy and the three arrays are owned here. The placed light is unregistered from the
    // current light set before it is deleted.
    delete m_pStrategy;
    DeletePlacedLight();
    ReleaseBuffers();
    delete[] m_pVisualModules;
    delete[] m_pAdjacentModules;
    delete[] m_pVertexIntensities;
    if (m_pDevice)
        m_pDevice->Release();
    // The rest of the chain, without recursion so that a long chain cannot exhaust the stack.
    CZorObject2* next = m_pNext;
    m_pNext = nullptr;
    while (next) {
        CZorObject2* after = next->m_pNext;
        // Each node is cut loose before its delete, so its own destructor sees no chain and does
        // not free the nodes that follow it a second time.
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
}

void CZorObject2::DeletePlacedLight() {
    if (!m_pPlacedLights)
        return;
    // Unregistering before the delete keeps the light set from holding a freed pointer. With no
    // current light set, the light is only deleted.
    if (g_pCurrentLightSet)
        g_pCurrentLightSet->UnregisterObjectLight(m_pPlacedLights);
    delete m_pPlacedLights;
    m_pPlacedLights = nullptr;
}

void CZorObject2::ReleaseBuffers() {
    if (m_pVertexBuffer)
        m_pVertexBuffer->Release();
    if (m_pOutlineBuffer)
        m_pOutlineBuffer->Release();
    m_pVertexBuffer = nullptr;
    m_pOutlineBuffer = nullptr;
    // The repeat table describes the outline buffer's contents, so it goes with that buffer.
    m_OutlineRepeatedLater.clear();
}

void CZorObject2::SetVertexIntensities(const std::uint32_t* colours, std::uint32_t count) {
    // This replaces, it does not append: the old array is freed first. A null pointer or a zero
    // count leaves the object with no intensities.
    delete[] m_pVertexIntensities;
    m_pVertexIntensities = nullptr;
    m_nIntensityCount = 0;
    if (!colours || !count)
        return;
    m_pVertexIntensities = new std::uint32_t[count];
    std::memcpy(m_pVertexIntensities, colours, count * sizeof(std::uint32_t));
    m_nIntensityCount = count;
}

void CZorObject2::SetVisualModules(const VISUALMODULE* entries, std::uint32_t count) {
    // Same replace rule as SetVertexIntensities. The entries are copied, so the caller keeps its
    // own array.
    delete[] m_pVisualModules;
    m_pVisualModules = nullptr;
    m_nVisualCount = 0;
    if (!entries || !count)
        return;
    m_pVisualModules = new VISUALMODULE[count];
    std::copy(entries, entries + count, m_pVisualModules);
    m_nVisualCount = count;
}

void CZorObject2::SetAdjacentModules(const ADJACENTMODULE* entries, std::uint32_t count) {
    delete[] m_pAdjacentModules;
    m_pAdjacentModules = nullptr;
    m_nAdjacentCount = 0;
    if (!entries || !count)
        return;
    m_pAdjacentModules = new ADJACENTMODULE[count];
    std::copy(entries, entries + count, m_pAdjacentModules);
    m_nAdjacentCount = count;
}

void CZorObject2::SetStrategy(CZorStrategy* strategy) {
    // Ownership passes to the object. Passing the current strategy again does nothing; deleting it
    // here would leave m_pStrategy pointing at freed memory.
    if (strategy == m_pStrategy)
        return;
    delete m_pStrategy;
    m_pStrategy = strategy;
}

void CZorObject2::SetPlacedLight(CZorPlacedObjectLight2* light) {
    // Same rule as SetStrategy. The old light is unregistered and deleted through
    // DeletePlacedLight.
    if (light == m_pPlacedLights)
        return;
    DeletePlacedLight();
    m_pPlacedLights = light;
}

bool CZorObject2::ReadChunks(RIFITEM* item) {
    platform::ByteReader head;
    // Fails when OBJHEAD1 is missing or shorter than 60 bytes. Later, any truncated chunk or count
    // larger than its payload also fails, but whatever was read before the failure stays set on
    // the object.
    if (!item || !scene::GetChildPayload(item, "OBJHEAD1", head) || head.size() < kHeadBytes)
        return false;
    try {
        m_dwFlags = head.u32le();
        // These 16 bytes are not kept. WriteChunks writes zeros in their place.
        head.skip(16);
        for (float& p : m_vPosition)
            p = static_cast<float>(head.i32le());
        for (float& q : m_qOrientation)
            q = head.f32le();
        m_dwObjectId = head.u32le();
        m_dwVersion = head.u32le();
        m_dwShapeId = head.u32le();
        // The name runs to its terminator or to the end of the chunk.
        const std::uint8_t* name = head.data() + kHeadBytes;
        const std::size_t room = head.size() - kHeadBytes;
        const std::size_t length = name ? strnlen(reinterpret_cast<const char*>(name), room) : 0;
        // Copying into a std::string gives SetName a terminated string even when the chunk holds
        // none.
        SetName(std::string(reinterpret_cast<const char*>(name), length).c_str());
    } catch (const platform::ReadError&) {
        return false;
    }

    platform::ByteReader ints;
    if (scene::GetChildPayload(item, "SHPVTINT", ints)) {
        try {
            // Skips the 8-byte tag and the zero word that WriteChunks puts before the count.
            ints.skip(12);
            const std::uint32_t count = ints.u32le();
            // The count is checked against the bytes left before anything is allocated. For
            // example, 40 bytes left allows at most 10 colours, so a corrupt count cannot request
            // a huge vector.
            if (count > ints.remaining() / 4)
                return false;
            std::vector<std::uint32_t> colours(count);
            for (auto& c : colours)
                c = ints.u32le();
            SetVertexIntensities(colours.data(), count);
        } catch (const platform::ReadError&) {
            return false;
        }
    }

    if (RIFITEM* moduleData = scene::FindChild(item, "MODULEDT")) {
        try {
            platform::ByteReader r;
            if (scene::GetChildPayload(moduleData, "VMDARRAY", r)) {
                const std::uint32_t count = r.u32le();
                // Each entry is 16 bytes: id, word B, word A, then one unused word. With 32 bytes
                // left, a count of 3 is rejected.
                if (count > r.remaining() / 16)
                    return false;
                std::vector<VISUALMODULE> entries(count);
                for (auto& e : entries) {
                    e.dwId = r.u32le();
                    e.dwWordB = r.u32le();
                    e.dwWordA = r.u32le();
                    r.skip(4);
                }
                SetVisualModules(entries.data(), count);
            }
            if (scene::GetChildPayload(moduleData, "ADJMDLEP", r)) {
                const std::uint32_t count = r.u32le();
                // Each entry is 20 bytes: id, entry word, then three int32 coordinates that become
                // floats.
                if (count > r.remaining() / 20)
                    return false;
                std::vector<ADJACENTMODULE> entries(count);
                for (auto& e : entries) {
                    e.dwId = r.u32le();
                    e.dwEntryWord = r.u32le();
                    for (float& p : e.vEntryPoint)
                        p = static_cast<float>(r.i32le());
                }
                SetAdjacentModules(entries.data(), count);
            }
            if (scene::GetChildPayload(moduleData, "MODFLAGS", r))
                m_dwModuleFlags = r.u32le();
            if (scene::GetChildPayload(moduleData, "MODACOUS", r)) {
                m_nAcousticA = r.i32le();
                m_fAcousticB = r.f32le();
            }
        } catch (const platform::ReadError&) {
            return false;
        }
    }

    if (RIFITEM* project = scene::FindChild(item, "OBJPRJDT")) {
        if (RIFITEM* strat = scene::FindChild(project, "ZORSTRAT")) {
            auto* strategy = new CZorStrategy();
            // The strategy replaces the current one only if its chunk reads. Otherwise it is
            // deleted and any earlier strategy stays in place.
            if (strategy->ReadChunk(strat))
                SetStrategy(strategy);
            else
                delete strategy;
        }
    }

    if (RIFITEM* plobjlit = scene::FindChild(item, "PLOBJLIT")) {
        auto* light = new CZorPlacedObjectLight2(this);
        // The light is registered with the current light set before its chunk is read. It is
        // unregistered again if reading fails, so a rejected light never stays in the set.
        if (g_pCurrentLightSet)
            g_pCurrentLightSet->RegisterObjectLight(light, this);
        if (light->ReadChunk(plobjlit, m_vPosition[0], m_vPosition[1], m_vPosition[2])) {
            SetPlacedLight(light);
        } else {
            if (g_pCurrentLightSet)
                g_pCurrentLightSet->UnregisterObjectLight(light);
            delete light;
        }
    }
    return true;
}

RIFITEM* CZorObject2::WriteChunks(void* argument) {
    // Builds an RBOBJECT folder. Each optional child is placed using `last`, the most recently
    // added child: head, strategy folder, intensities, notes, module data, then the placed light.
    // A failure at any step deletes the folder and returns null. The argument is passed through
    // only to the strategy and light writers.
    RIFITEM* folder = scene::CreateFolder("RBOBJECT");
    if (!folder)
        return nullptr;
    bool ok = true;

    // OBJHEAD1: the head, then the name, in (name length + 64) cut down to a multiple of 4.
    const char* name = m_pszName ? m_pszName : "";
    const std::size_t nameLength = std::strlen(name);
    std::vector<std::uint8_t> head;
    PutU32(head, m_dwFlags);
    // Adds 16 zero bytes after the flags, the bytes ReadChunks skips.
    head.resize(20, 0);
    for (float p : m_vPosition)
        PutU32(head, static_cast<std::uint32_t>(items::TruncateToInt32(p)));
    for (float q : m_qOrientation)
        PutF32(head, q);
    PutU32(head, m_dwObjectId);
    PutU32(head, m_dwVersion);
    PutU32(head, m_dwShapeId);
    head.insert(head.end(), name, name + nameLength);
    // The name is padded to (length + 64) rounded down to a multiple of 4, which always leaves at
    // least one zero after it. "Crate" (5): 60+5 = 65 bytes grow to 68. A length-3 name: 63 grows
    // to 64. An empty name: 60 grows to 64.
    head.resize((nameLength + 64) & ~std::size_t{3}, 0);
    RIFITEM* objhead = scene::CreateLeaf("OBJHEAD1", head);
    ok = items::InsertOrDelete(objhead, folder, RIFITEM_LAST) && ok;
    RIFITEM* last = objhead;

    if (ok && m_pStrategy) {
        RIFITEM* project = scene::CreateFolder("OBJPRJDT");
        ok = items::InsertOrDelete(project, folder, last);
        if (ok) {
            last = project;
            ok = items::InsertOrDelete(m_pStrategy->WriteChunk(argument), project, RIFITEM_LAST);
        }
    }

    if (ok && m_pVertexIntensities && m_nIntensityCount) {
        // The 8-byte tag and the zero word make up the 12 bytes ReadChunks skips before the count.
        std::vector<std::uint8_t> ints{'N', 'O', 'R', 'M', 'A', 'L', 'L', 'T'};
        PutU32(ints, 0);
        PutU32(ints, m_nIntensityCount);
        for (std::uint32_t i = 0; i < m_nIntensityCount; ++i)
            PutU32(ints, m_pVertexIntensities[i]);
        RIFITEM* leaf = scene::CreateLeaf("SHPVTINT", ints);
        ok = items::InsertOrDelete(leaf, folder, last);
        last = leaf;
    }

    if (ok) {
        // A fixed 32-byte note, space-padded with its terminator, written on every save.
        static const char kNotes[32] = "Created by Halvorn V1.0        ";
        RIFITEM* intdt = scene::CreateFolder("OBINTDT");
        ok = items::InsertOrDelete(intdt, folder, last);
        if (ok) {
            last = intdt;
            ok = items::InsertOrDelete(scene::CreateLeaf("OBJNOTES", kNotes, sizeof kNotes), intdt,
                                       RIFITEM_LAST);
        }
    }

    if (ok) {
        // A value of -1 in both acoustic fields means they are unset. Either field differing from
        // -1 writes the MODACOUS leaf.
        const bool acousticsSet = m_nAcousticA != -1 || m_fAcousticB != -1.0f;
        const bool moduleData = m_nVisualCount || m_nAdjacentCount || m_dwModuleFlags ||
                                (m_nAcousticA != -1 && m_fAcousticB != -1.0f);
        if (moduleData) {
            RIFITEM* module = scene::CreateFolder("MODULEDT");
            bool any = false;
            ok = module != nullptr;
            if (ok && acousticsSet) {
                std::vector<std::uint8_t> p;
                // MODACOUS holds an int, a float and a zero word. ReadChunks reads only the first
                // two.
                PutU32(p, static_cast<std::uint32_t>(m_nAcousticA));
                PutF32(p, m_fAcousticB);
                PutU32(p, 0);
                ok = items::InsertOrDelete(scene::CreateLeaf("MODACOUS", p), module, RIFITEM_LAST);
                any = true;
            }
            if (ok && m_dwModuleFlags) {
                std::vector<std::uint8_t> p;
                PutU32(p, m_dwModuleFlags);
                PutU32(p, 0);
                ok = items::InsertOrDelete(scene::CreateLeaf("MODFLAGS", p), module, RIFITEM_LAST);
                any = true;
            }
            if (ok && m_nAdjacentCount) {
                std::vector<std::uint8_t> p;
                // Same 20-byte layout that ReadChunks expects: id, entry word, then the entry
                // point as three integers.
                PutU32(p, m_nAdjacentCount);
                for (std::uint32_t i = 0; i < m_nAdjacentCount; ++i) {
                    const ADJACENTMODULE& e = m_pAdjacentModules[i];
                    PutU32(p, e.dwId);
                    PutU32(p, e.dwEntryWord);
                    for (float f : e.vEntryPoint)
                        PutU32(p, static_cast<std::uint32_t>(items::TruncateToInt32(f)));
                }
                ok = items::InsertOrDelete(scene::CreateLeaf("ADJMDLEP", p), module, RIFITEM_LAST);
                any = true;
            }
            if (ok && m_nVisualCount) {
                std::vector<std::uint8_t> p;
                PutU32(p, m_nVisualCount);
                for (std::uint32_t i = 0; i < m_nVisualCount; ++i) {
                    const VISUALMODULE& e = m_pVisualModules[i];
                    PutU32(p, e.dwId);
                    PutU32(p, e.dwWordB);
                    // Word B is written before word A, matching the read order, followed by a zero
                    // pad word.
                    PutU32(p, e.dwWordA);
                    PutU32(p, 0);
                }
                ok = items::InsertOrDelete(scene::CreateLeaf("VMDARRAY", p), module, RIFITEM_LAST);
                any = true;
            }
            // The MODULEDT folder is attached only if a leaf went into it. An empty folder is
            // deleted, and `last` stays where it was.
            if (ok && any)
                ok = items::InsertOrDelete(module, folder, last);
            else if (module)
                scene::DeleteItem(module);
            if (ok && any)
                last = module;
        }
    }

    if (ok && m_pPlacedLights)
        ok = items::InsertOrDelete(m_pPlacedLights->WriteChunk(argument), folder, last);

    if (!ok) {
        // The caller gets either a complete folder or null, never a partial one.
        scene::DeleteItem(folder);
        return nullptr;
    }
    return folder;
}

namespace {

// Objects are rebuilt on worker threads too (a level's buffers are filled side by side).
std::atomic<std::uint64_t> g_placementChanges{1};

} // namespace

std::uint64_t CZorObject2::PlacementChanges() {
    // Relaxed ordering is enough: only the count itself is shared, and it orders no other data.
    return g_placementChanges.load(std::memory_order_relaxed);
}

void CZorObject2::NotePlacementChange() {
    g_placementChanges.fetch_add(1, std::memory_order_relaxed);
}

void CZorObject2::BuildVertexBuffer() {
    // A build that fails keeps the old box, but the position or shape may have changed: an
    // object without a box has its sphere from them.
    NotePlacementChange();
    // Filling runs only after both buffers exist and the world matrix is set. If preparing fails,
    // the object is left with no buffers and the box keeps its earlier values.
    if (PrepareVertexBuffers())
        FillVertexBuffers();
}

bool CZorObject2::PrepareVertexBuffers() {
    // The fill buffer needs each polygon's vertices once. The outline needs one more per polygon
    // to close the loop. A quad plus a triangle gives total 7 and outline 9.
    std::uint32_t total = 0;
    std::uint32_t outline = 0;
    if (m_pShape) {
        for (CZorPolygon2* p = m_pShape->m_pPolygons; p; p = p->m_pNext) {
            total += p->m_nVertexCount;
            outline += p->m_nVertexCount + 1;
        }
    }
    // The count is stored, and the old buffers released, even when no new buffers can be made.
    m_nVertexCount = total;
    ReleaseBuffers();
    if (!m_pDevice || !m_pShape)
        return false;

    IDirect3D7* d3d = nullptr;
    if (m_pDevice->GetDirect3D(&d3d) != 0 || !d3d)
        return false;
    D3DVERTEXBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwCaps = D3DVBCAPS_SYSTEMMEMORY;
    desc.dwFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    desc.dwNumVertices = total;
    // The outline buffer is only attempted once the fill buffer exists. If either fails, both are
    // released, so an object never holds just one.
    const bool madeFill = d3d->CreateVertexBuffer(&desc, &m_pVertexBuffer, 0) == 0 && m_pVertexBuffer;
    // Outline vertices carry no diffuse colour, so that buffer uses the smaller vertex format.
    desc.dwFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    desc.dwNumVertices = outline;
    const bool madeOutline =
        madeFill && d3d->CreateVertexBuffer(&desc, &m_pOutlineBuffer, 0) == 0 && m_pOutlineBuffer;
    d3d->Release();
    if (!madeFill || !madeOutline) {
        ReleaseBuffers();
        return false;
    }

    const D3DXVECTOR3 centre(m_pShape->m_vCentre[0], m_pShape->m_vCentre[1], m_pShape->m_vCentre[2]);
    const D3DXQUATERNION rotation(m_qOrientation[0], m_qOrientation[1], m_qOrientation[2], m_qOrientation[3]);
    const D3DXVECTOR3 translation(m_vPosition[0], m_vPosition[1], m_vPosition[2]);
    // Rotates about the shape's centre, then translates to the position. FillVertexBuffers bakes
    // this into every vertex, so the buffers hold world coordinates and must be rebuilt after any
    // move.
    D3DXMatrixTransformation(&m_mWorld, nullptr, nullptr, nullptr, &centre, &rotation, &translation);
    // Turns on per-vertex diffuse colour so the stored intensities are used when the fill buffer
    // is drawn.
    m_pDevice->SetRenderState(D3DRENDERSTATE_COLORVERTEX, 1);
    return true;
}

void CZorObject2::FillVertexBuffers() {
    // Relies on PrepareVertexBuffers having succeeded, so m_pShape and both buffers exist. The
    // outline count is worked out the same way as there.
    const std::uint32_t total = m_nVertexCount;
    std::uint32_t outline = 0;
    for (CZorPolygon2* p = m_pShape->m_pPolygons; p; p = p->m_pNext)
        outline += p->m_nVertexCount + 1;

    const std::vector<float>& positions = m_pShape->m_Vertices;
    const std::vector<float>& normals = m_pShape->m_Normals;
    // Positions and normals are flat xyz triples indexed by shape vertex. Each vertex is
    // transformed into world space by m_mWorld.
    auto vertexOf = [&](std::uint32_t index, D3DXVECTOR3& pos, D3DXVECTOR3& nrm) {
        // An index past the shape's vertices is drawn at the origin rather than read past the end.
        const std::size_t at = static_cast<std::size_t>(index) * 3;
        pos = at + 2 < positions.size() ? D3DXVECTOR3(positions[at], positions[at + 1], positions[at + 2])
                                        : D3DXVECTOR3();
        nrm = at + 2 < normals.size() ? D3DXVECTOR3(normals[at], normals[at + 1], normals[at + 2])
                                      : D3DXVECTOR3();
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &pos, &m_mWorld);
        pos = out;
        D3DXVec3TransformNormal(&out, &nrm, &m_mWorld);
        nrm = out;
    };
    // Texture coordinates are per polygon corner, stored as flat uv pairs. Missing ones read as 0.
    auto uvOf = [](const CZorPolygon2* p, std::uint32_t k, float& u, float& v) {
        const std::size_t at = static_cast<std::size_t>(k) * 2;
        u = at + 1 < p->m_TexCoords.size() ? p->m_TexCoords[at] : 0.0f;
        v = at + 1 < p->m_TexCoords.size() ? p->m_TexCoords[at + 1] : 0.0f;
    };

    void* fillData = nullptr;
    void* lineData = nullptr;
    DWORD fillSize = 0;
    DWORD lineSize = 0;
    // Both buffers are new and written whole below: nothing of their old contents is wanted.
    const bool lockedFill = m_pVertexBuffer->Lock(DDLOCK_DISCARDCONTENTS, &fillData, &fillSize) == 0;
    const bool lockedLine = m_pOutlineBuffer->Lock(DDLOCK_DISCARDCONTENTS, &lineData, &lineSize) == 0;
    std::vector<std::uint32_t> outlineCounts;
    // A buffer locked to be overwritten holds whatever its memory held before: each one locked
    // is written whole, also when the other could not be locked.
    const bool writeFill = lockedFill && fillData && fillSize >= total * sizeof(D3DLITVERTEX36);
    const bool writeLine = lockedLine && lineData && lineSize >= outline * sizeof(D3DVERTEX);
    if (lockedFill && !writeFill && fillData)
        std::memset(fillData, 0, fillSize);
    if (lockedLine && !writeLine && lineData)
        std::memset(lineData, 0, lineSize);
    // When one buffer is not being written, its vertices go into these throwaway slots, so a
    // single loop serves both buffers.
    D3DLITVERTEX36 fillSink{};
    D3DVERTEX lineSink{};
    if (writeFill || writeLine) {
        auto* fill = writeFill ? static_cast<D3DLITVERTEX36*>(fillData) : nullptr;
        auto* line = writeLine ? static_cast<D3DVERTEX*>(lineData) : nullptr;
        for (CZorPolygon2* p = m_pShape->m_pPolygons; p; p = p->m_pNext) {
            D3DVERTEX first{};
            for (std::uint32_t k = 0; k < p->m_nVertexCount; ++k) {
                // A corner with no index falls back to shape vertex 0.
                const std::uint32_t index = k < p->m_Indices.size() ? p->m_Indices[k] : 0;
                D3DXVECTOR3 pos, nrm;
                vertexOf(index, pos, nrm);
                float u, v;
                uvOf(p, k, u, v);
                // Intensity is looked up by shape vertex index, not by corner. A missing array or
                // an index past its end gets kDefaultVertexColour.
                const std::uint32_t colour = m_pVertexIntensities && index < m_nIntensityCount
                                                 ? m_pVertexIntensities[index]
                                                 : kDefaultVertexColour;
                *(fill ? fill++ : &fillSink) =
                    D3DLITVERTEX36{pos.x, pos.y, pos.z, nrm.x, nrm.y, nrm.z, colour, u, v};
                const D3DVERTEX corner{pos.x, pos.y, pos.z, nrm.x, nrm.y, nrm.z, u, v};
                *(line ? line++ : &lineSink) = corner;
                if (k == 0)
                    first = corner;
            }
            *(line ? line++ : &lineSink) = first;
            outlineCounts.push_back(p->m_nVertexCount + 1);
        }
        // The repeat table is built from the outline data while it is still locked, and only when
        // that buffer was actually written.
        if (writeLine)
            m_OutlineRepeatedLater =
                FindOutlinesRepeatedLater({static_cast<const D3DVERTEX*>(lineData), outline}, outlineCounts);
        else
            m_OutlineRepeatedLater.clear();
    }
    if (lockedFill)
        m_pVertexBuffer->Unlock();
    if (lockedLine)
        m_pOutlineBuffer->Unlock();
    // The box is read back from the fill buffer after both buffers are unlocked.
    RecalcBounds();
}

void CZorObject2::RecalcBounds() {
    // With no buffer or a failed lock, the box keeps its previous values.
    if (!m_pVertexBuffer)
        return;
    void* data = nullptr;
    DWORD size = 0;
    if (m_pVertexBuffer->Lock(DDLOCK_READONLY, &data, &size) != 0)
        return;
    for (int i = 0; i < 3; ++i) {
        // Starting at ±1e7, an empty buffer leaves min above max, which GetBoundingSphere treats
        // as having no box.
        m_vMax[i] = -10000000.0f;
        m_vMin[i] = 10000000.0f;
    }
    const auto* v = static_cast<const D3DLITVERTEX36*>(data);
    const std::size_t count = data ? size / sizeof(D3DLITVERTEX36) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float p[3] = {v[i].x, v[i].y, v[i].z};
        for (int a = 0; a < 3; ++a) {
            m_vMax[a] = std::max(m_vMax[a], p[a]);
            m_vMin[a] = std::min(m_vMin[a], p[a]);
        }
    }
    m_pVertexBuffer->Unlock();
    // The change is counted after the new box is stored.
    NotePlacementChange();
}

void CZorObject2::SetDevice(IDirect3DDevice7* device) {
    NotePlacementChange();
    // Acts on this object and every object after it in the chain. Buffers tied to the old device
    // are released first. A null device leaves every one of them without buffers.
    for (CZorObject2* o = this; o; o = o->m_pNext) {
        o->ReleaseBuffers();
        if (o->m_pDevice)
            o->m_pDevice->Release();
        o->m_pDevice = device;
        if (device) {
            device->AddRef();
            o->BuildVertexBuffer();
        }
    }
}

void CZorObject2::MoveBy(float dx, float dy, float dz) {
    m_vPosition[0] += dx;
    m_vPosition[1] += dy;
    m_vPosition[2] += dz;
    // Positions are baked into the buffers, so each move rebuilds them and the box.
    BuildVertexBuffer();
}

CZorObject2* CZorObject2::FindById(std::uint32_t id) {
    // Searches only from this object forward. With duplicate ids, the first match wins.
    for (CZorObject2* o = this; o; o = o->m_pNext)
        if (o->m_dwObjectId == id)
            return o;
    return nullptr;
}

std::uint32_t CZorObject2::SelectAllPolygons(bool on) {
    m_bSelected = on ? 1 : 0;
    std::uint32_t count = 0;
    if (m_pShape)
        for (CZorPolygon2* p = m_pShape->m_pPolygons; p; p = p->m_pNext) {
            p->m_bSelected = on ? 1 : 0;
            ++count;
        }
    // Returns the number of polygons touched when selecting, and 0 when clearing. The object's own
    // flag follows `on` in both cases.
    return on ? count : 0;
}

CZorObject2* CZorObject2::FindModuleAt(const float point[3]) {
    // Tried in order: this object, then adjacent entries that are modules, then visual entries
    // with no module check. The first one that contains the point is returned.
    if (IsPointInside(point))
        return this;
    for (std::uint32_t i = 0; i < m_nAdjacentCount; ++i) {
        CZorObject2* o = m_pAdjacentModules[i].pObject;
        if (o && o->IsModule() && o->IsPointInside(point))
            return o;
    }
    for (std::uint32_t i = 0; i < m_nVisualCount; ++i) {
        CZorObject2* o = m_pVisualModules[i].pObject;
        if (o && o->IsPointInside(point))
            return o;
    }
    return nullptr;
}

void CZorObject2::GetVisualModulesBounds(float upper[3], float lower[3]) const {
    for (int a = 0; a < 3; ++a) {
        // Entries with no linked object are skipped. With none linked, upper stays at -1e6 and
        // lower at 1e6, so upper is below lower.
        upper[a] = -1000000.0f;
        lower[a] = 1000000.0f;
    }
    for (std::uint32_t i = 0; i < m_nVisualCount; ++i) {
        const CZorObject2* o = m_pVisualModules[i].pObject;
        if (!o)
            continue;
        for (int a = 0; a < 3; ++a) {
            upper[a] = std::max(upper[a], o->m_vMax[a]);
            lower[a] = std::min(lower[a], o->m_vMin[a]);
        }
    }
}

void CZorObject2::GetDrawnRegionBounds(float upper[3], float lower[3]) const {
    GetVisualModulesBounds(upper, lower);
    // Widens the visual modules' box to include this object's own box.
    for (int a = 0; a < 3; ++a) {
        upper[a] = std::max(upper[a], m_vMax[a]);
        lower[a] = std::min(lower[a], m_vMin[a]);
    }
}

void CZorObject2::GetBoundingSphere(float centre[3], float& radius) const {
    bool boxed = true;
    for (int a = 0; a < 3; ++a)
        boxed = boxed && m_vMin[a] <= m_vMax[a] && std::isfinite(m_vMax[a] - m_vMin[a]);
    if (!boxed) {
        std::copy(m_vPosition, m_vPosition + 3, centre);
        // With no usable box, falls back to the object's position and the shape's radius, or a
        // radius of 0 with no shape.
        radius = m_pShape ? m_pShape->m_fRadius : 0.0f;
        return;
    }
    float squared = 0;
    for (int a = 0; a < 3; ++a) {
        // A box from 0 to 2 on each axis gives centre (1,1,1). Each half-extent is 1, so squared
        // is 3, and the radius is sqrt(3)*1.0001+0.01 ≈ 1.7422.
        centre[a] = m_vMin[a] + (m_vMax[a] - m_vMin[a]) * 0.5f;
        const float half = (m_vMax[a] - m_vMin[a]) * 0.5f;
        squared += half * half;
    }
    // Rounded up a little, so that a corner of the box never falls just outside.
    radius = std::sqrt(squared) * 1.0001f + 0.01f;
}

// Calls `visit(polygon, hit)` for each polygon of the shape in chain order, testing the ray
// against the two triangles the polygon is drawn with (a fan from vertex 0); stops when
// `visit` returns false. False when the buffer cannot be read.
template <typename Visit>
static bool WalkRayHits(CZorObject2& o, const float start[3], const float end[3], Visit visit) {
    if (!o.m_pShape || !o.m_pVertexBuffer)
        return false;
    void* data = nullptr;
    DWORD size = 0;
    if (o.m_pVertexBuffer->Lock(DDLOCK_READONLY, &data, &size) != 0)
        return false;
    const auto* v = static_cast<const D3DLITVERTEX36*>(data);
    // The fill buffer holds each polygon's vertices back to back in chain order. `first` tracks
    // where the current polygon starts.
    const std::size_t records = data ? size / sizeof(D3DLITVERTEX36) : 0;
    const float direction[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    std::size_t first = 0;
    for (CZorPolygon2* p = o.m_pShape->m_pPolygons; p; p = p->m_pNext) {
        const std::size_t n = p->m_nVertexCount;
        bool hit = false;
        // Tests the n-2 fan triangles from the polygon's first vertex. A polygon with fewer than 3
        // vertices, or one reaching past the buffer, counts as missed but is still visited.
        if (n >= 3 && first + n <= records) {
            for (std::size_t k = 1; k + 1 < n && !hit; ++k) {
                const D3DLITVERTEX36 triangle[3] = {v[first], v[first + k], v[first + k + 1]};
                hit = IntersectRayTriangle(triangle, start, direction, nullptr);
            }
        }
        // Advancing by n keeps `first` in step with the buffer even for polygons that were not
        // tested.
        first += n;
        if (!visit(p, hit))
            break;
    }
    o.m_pVertexBuffer->Unlock();
    return true;
}

CSelectionItem* CZorObject2::PickRay(const float start[3], const float end[3], std::uint32_t flags) {
    // Hidden objects, and objects with no shape or buffer, are never picked.
    if (!m_bShown || !m_pShape || !m_pVertexBuffer)
        return nullptr;
    const std::uint32_t mode = flags & SEL_MODEMASK;
    std::uint32_t hits = 0;
    WalkRayHits(*this, start, end, [&](CZorPolygon2* p, bool hit) {
        if (hit) {
            // Per polygon: replace (mode 0) selects hits and clears misses. Add selects hits.
            // Subtract clears hits. Intersect clears misses and leaves hits as they were.
            ++hits;
            if (mode == 0 || (mode & SEL_ADD))
                p->m_bSelected = 1;
            else if (mode & SEL_SUBTRACT)
                p->m_bSelected = 0;
        } else if (mode == 0 || (mode & SEL_INTERSECT)) {
            p->m_bSelected = 0;
        }
        // An object pick only needs to know whether the object is hit: it stops at the first
        // polygon hit (stopping at the first selected one would let a polygon selected earlier
        // hide the hit from the add and subtract modes).
        return !((flags & SEL_OBJECTS) && hit);
    });
    const bool hit = hits != 0;
    // In object mode, the object flag is combined with the hit; for example, with add, a selected
    // object that is missed stays selected. Every polygon is then set to match the result.
    if (flags & SEL_OBJECTS) {
        bool selected;
        if (mode == SEL_INTERSECT)
            selected = m_bSelected && hit;
        else if (mode == SEL_ADD)
            selected = m_bSelected || hit;
        else if (mode == SEL_SUBTRACT)
            selected = m_bSelected && !hit;
        else
            selected = hit;
        SelectAllPolygons(selected);
        if (!selected)
            return nullptr;
        auto* node = new CSelectionItem();
        node->SetObject(this);
        return node;
    }
    // Returns every selected polygon of the object, including ones selected by earlier picks,
    // linked in chain order.
    if (flags & SEL_POLYGONS) {
        CSelectionItem* head = nullptr;
        for (CZorPolygon2* p = m_pShape->m_pPolygons; p; p = p->m_pNext) {
            if (!p->m_bSelected)
                continue;
            auto* node = new CSelectionItem();
            node->SetPolygon(p, this);
            if (head)
                head->Append(node);
            else
                head = node;
        }
        return head;
    }
    return nullptr;
}

CSelectionItem* CZorObject2::HitTestSelectionVolume(const float corners[4][3], const float* /*viewDirection*/,
                                                    std::uint32_t flags) {
    // Only object selection is handled. The view direction is not used.
    if (!(flags & SEL_OBJECTS) || !m_bShown || !m_pShape)
        return nullptr;
    // Every corner of the box must lie inside the four planes of the rubber band.
    bool inside = true;
    for (int c = 0; c < 8 && inside; ++c) {
        const float point[3] = {(c & 1) ? m_vMax[0] : m_vMin[0], (c & 2) ? m_vMax[1] : m_vMin[1],
                                (c & 4) ? m_vMax[2] : m_vMin[2]};
        for (int k = 0; k < 4 && inside; ++k) {
            const float* a = corners[k];
            const float* b = corners[(k + 1) % 4];
            float dot = 0;
            for (int i = 0; i < 3; ++i)
                dot += (b[i] - a[i]) * (point[i] - a[i]);
            inside = dot >= 0;
        }
    }
    const std::uint32_t mode = flags & SEL_MODEMASK;
    // Fully inside: intersect keeps the current state, subtract clears, and other modes select.
    // Otherwise add and subtract keep the current state, while replace and intersect clear.
    if (inside) {
        if (mode == SEL_INTERSECT)
            SelectAllPolygons(m_bSelected != 0);
        else if (mode == SEL_SUBTRACT)
            SelectAllPolygons(false);
        else
            SelectAllPolygons(true);
    } else {
        SelectAllPolygons(mode == SEL_ADD || mode == SEL_SUBTRACT ? m_bSelected != 0 : false);
    }
    // A node is returned only when the object ends up selected.
    if (!m_bSelected)
        return nullptr;
    auto* node = new CSelectionItem();
    node->SetObject(this);
    return node;
}

bool CZorObject2::HitTestRay(const float start[3], const float end[3]) {
    bool any = false;
    WalkRayHits(*this, start, end, [&](CZorPolygon2*, bool hit) {
        // The walk stops at the first polygon hit. An object with no shape or buffer reports no
        // hit.
        any = any || hit;
        return !any;
    });
    return any;
}

bool CZorObject2::HitTestBox(const float upper[3], const float lower[3]) {
    // A face counts as inside: an object standing on a module's floor has its position there.
    for (int a = 0; a < 3; ++a)
        if (!(m_vPosition[a] <= upper[a] && m_vPosition[a] >= lower[a]))
            return false;
    return true;
}

void AppendObject(CZorObject2* member, CZorObject2* object) {
    // A null member or object does nothing. The walk to the chain's end makes this linear in chain
    // length.
    if (!member || !object)
        return;
    while (member->m_pNext)
        member = member->m_pNext;
    member->m_pNext = object;
    object->m_pPrev = member;
    // Only `object` itself joins the chain. Anything it was linked to before is cut off from it.
    object->m_pNext = nullptr;
}
