/*
 * Reads a shape from a tree of RIF chunks into vertices, normals and a doubly linked chain of
 * polygons, writes it back as the same tree, and builds one from an imported mesh. Read wraps
 * ReadChunks, which takes the header, centre, vertices and normals, builds polygons from face
 * records, then applies texture animations and merge pairs and renumbers the chain. AddPolygon,
 * the read loop and GroupPolygonsByTexture each keep polygons of one texture next to each other,
 * and LinkTextures relies on that. Shapes form a singly linked chain through m_pNext, and each may
 * own sub-shapes kept under a morph folder; the device is reference-counted across both. WriteTree
 * serves both a full save and a payload-free outline, and it numbers polygons by their place in
 * the chain before writing.
 */
#include <bindings/ModuleSlots.h>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <meshport/ImportRecords.h>
#include <platform/ByteWriter.h>
#include <platform/DebugOutput.h>
#include <platform/Direct3D.h>
#include <scene/DataBuffer.h>
#include <scene/RifAccess.h>
#include <scene/UvSetChain.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Level files hold coordinates as 32-bit integers truncated toward zero; values beyond the
// range are held at its ends and NaN is written as 0 rather than left to chance.
std::int32_t truncToInt(float value) {
    // NaN is the only value that compares unequal to itself.
    if (!(value == value))
        return 0;
    // The float literal rounds to 2^31, so this catches every value too large for an int32;
    // casting such a value would be undefined.
    if (value >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The payload of a required child: false when it is missing, or shorter than `needed` bytes
// (a short chunk counts as a missing one). An empty chunk is fine when nothing is needed.
bool requiredPayload(RIFITEM* folder, const char* name, std::uint64_t needed, platform::ByteReader& out) {
    // Only the child's presence and size are checked here; the caller reads the contents.
    RIFITEM* item = scene::FindChild(folder, name);
    if (!item) {
        platform::outputDebugString(std::string("Shape: chunk ") + name + " is missing.\n");
        return false;
    }
    // A child whose payload cannot be fetched is treated as empty, so it still passes when
    // `needed` is 0.
    if (!scene::GetPayload(item, out))
        out = platform::ByteReader();
    if (out.size() < needed) {
        platform::outputDebugString(std::string("Shape: chunk ") + name + " is shorter than its count.\n");
        return false;
    }
    return true;
}

// `count` floats at the cursor, checked once for the whole run.
void readFloats(platform::ByteReader& r, std::vector<float>& out, std::size_t count) {
    const std::uint8_t* in = r.bytes(count * 4).data();
    out.resize(count);
    for (auto& f : out) {
        // Each float is its little-endian bit pattern reinterpreted. SHPRAWVT vertices differ:
        // they are stored as integers and converted.
        f = std::bit_cast<float>(platform::loadU32le(in));
        in += 4;
    }
}

} // namespace

// The constructor takes its own reference on the device. Bounds start at zero, so an empty shape
// reports zero extents.
CZorShape::CZorShape(IDirect3DDevice7* device) : m_pDevice(device) {
    if (m_pDevice)
        m_pDevice->AddRef();
    for (int i = 0; i < 3; ++i)
        m_vMax[i] = m_vMin[i] = 0.0f;
}

CZorShape::~CZorShape() {
    // The rest of the chain goes first; walked rather than recursed, so a long chain cannot
    // exhaust the stack.
    CZorShape* next = m_pNext;
    m_pNext = nullptr;
    while (next) {
        CZorShape* after = next->m_pNext;
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
    // The polygon chain belongs to this shape. The next pointer is saved before each delete.
    for (CZorPolygon2* p = m_pPolygons; p;) {
        CZorPolygon2* after = p->m_pNext;
        delete p;
        p = after;
    }
    m_pPolygons = nullptr;
    for (CZorShape* sub : m_SubShapes)
        delete sub;
    m_SubShapes.clear();
    // Releases the reference taken in the constructor or in SetDevice.
    if (m_pDevice)
        m_pDevice->Release();
    m_pDevice = nullptr;
}

// Walks the chain, so the cost grows with the number of polygons.
std::uint32_t CZorShape::CountPolygons() const {
    std::uint32_t n = 0;
    for (const CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext)
        ++n;
    return n;
}

void CZorShape::ComputeBounds() {
    // Fewer than three floats is not even one vertex, so the bounds collapse to zero.
    if (m_Vertices.size() < 3) {
        for (int i = 0; i < 3; ++i)
            m_vMax[i] = m_vMin[i] = 0.0f;
        return;
    }
    for (int i = 0; i < 3; ++i)
        m_vMax[i] = m_vMin[i] = m_Vertices[i];
    // Steps one vertex at a time, and `v + 2` drops a trailing partial vertex. With 7 floats,
    // vertices 0 and 3 are used and float 6 is ignored.
    for (std::size_t v = 3; v + 2 < m_Vertices.size(); v += 3) {
        for (int i = 0; i < 3; ++i) {
            m_vMax[i] = std::max(m_vMax[i], m_Vertices[v + i]);
            m_vMin[i] = std::min(m_vMin[i], m_Vertices[v + i]);
        }
    }
}

void CZorShape::ComputeCentre() {
    // Sums in double to limit rounding over many vertices. A shape with no vertices gets a centre
    // of 0.
    const std::size_t n = m_Vertices.size() / 3;
    double sum[3] = {0, 0, 0};
    for (std::size_t v = 0; v < n; ++v)
        for (int i = 0; i < 3; ++i)
            sum[i] += m_Vertices[v * 3 + i];
    for (int i = 0; i < 3; ++i)
        m_vCentre[i] = n ? static_cast<float>(sum[i] / double(n)) : 0.0f;
}

void CZorShape::ComputeRadius() {
    // Half the diagonal of the box, so ComputeBounds must run first. For a 2 x 2 x 2 box this
    // gives sqrt(12)/2, about 1.73.
    const float dx = m_vMax[0] - m_vMin[0], dy = m_vMax[1] - m_vMin[1], dz = m_vMax[2] - m_vMin[2];
    m_fRadius = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f;
}

CZorShape* CZorShape::FindById(std::uint32_t id) {
    // Searches from this shape onward, never earlier shapes of the chain. When ids repeat, the
    // first match wins.
    for (CZorShape* s = this; s; s = s->m_pNext) {
        if (s->m_dwShapeId == id)
            return s;
    }
    return nullptr;
}

bool CZorShape::AddPolygon(CZorPolygon2* polygon) {
    // A null polygon is accepted and reported as success.
    if (!polygon)
        return true;
    CZorPolygon2* same = m_pPolygons;
    while (same && same->m_nTextureId != polygon->m_nTextureId)
        same = same->m_pNext;
    // Each new polygon goes directly behind the first polygon of its texture, so a run stays
    // together but its later members end up reversed. With chain A(5), adding B(5) gives A B, then
    // adding C(5) gives A C B. A texture not yet seen starts a new run at the head.
    if (same) {
        polygon->m_pPrev = same;
        polygon->m_pNext = same->m_pNext;
        if (same->m_pNext)
            same->m_pNext->m_pPrev = polygon;
        same->m_pNext = polygon;
    } else {
        polygon->m_pPrev = nullptr;
        polygon->m_pNext = m_pPolygons;
        if (m_pPolygons)
            m_pPolygons->m_pPrev = polygon;
        m_pPolygons = polygon;
    }
    return true;
}

void CZorShape::RemapTextureIds() {
    if (m_RemapTable.empty())
        return;
    // The table is applied entry after entry: an id that an entry changes may be changed again
    // by a later one. That walk is settled once for the whole table, from its end: final[i] is
    // where an id ends after entry i applied to it, and `first` the earliest entry for each old
    // id. Each polygon then costs one lookup instead of a pass over a table of up to 65535.
    const std::size_t n = m_RemapTable.size();
    std::vector<std::uint32_t> final(n);
    std::unordered_map<std::uint32_t, std::size_t> first;
    for (std::size_t i = n; i-- > 0;) {
        // Each entry holds the old id in its high 16 bits and the new id in its low 16 bits.
        const std::uint32_t to = m_RemapTable[i] & 0xFFFF;
        const auto later = first.find(to);
        // Trace for entries [1→2, 2→3]. At i=1, no later entry maps 3, so final[1]=3 and
        // first[2]=1. At i=0, id 2 is mapped by entry 1, so final[0]=final[1]=3. Id 1 therefore
        // ends at 3, just as applying the entries in order would give.
        final[i] = later == first.end() ? to : final[later->second];
        // Going backwards, each assignment overwrites the last one, so `first` keeps the earliest
        // entry for an id after i.
        first[m_RemapTable[i] >> 16] = i;
    }
    auto remap = [&](std::uint32_t& id) {
        if (const auto it = first.find(id); it != first.end())
            id = final[it->second];
    };
    // Remaps both the polygon's own id and the id of every animation frame.
    for (CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext) {
        remap(p->m_nTextureId);
        for (std::uint32_t s = 0; s < p->m_dwSequenceCount; ++s) {
            TEXANIMSEQUENCE& seq = p->m_pSequences[s];
            for (std::uint32_t f = 0; f < seq.dwFrameCount; ++f)
                remap(seq.pFrames[f].dwTextureId);
        }
    }
    // Two numbers of the shape's own list may name one picture of the level's.
    GroupPolygonsByTexture();
}

void CZorShape::GroupPolygonsByTexture() {
    // Sub-shapes are grouped first, each on its own chain.
    for (CZorShape* sub : m_SubShapes)
        sub->GroupPolygonsByTexture();
    // Runs in the order they start, each with its polygons in chain order.
    std::unordered_map<std::uint32_t, std::size_t> runOf;
    std::vector<std::vector<CZorPolygon2*>> runs;
    bool split = false;
    for (CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext) {
        const auto [it, added] = runOf.try_emplace(p->m_nTextureId, runs.size());
        if (added)
            runs.emplace_back();
        else
            split |= it->second != runs.size() - 1;
        runs[it->second].push_back(p);
    }
    // When already grouped, the chain and its m_nIndex values are left as they are.
    if (!split)
        return;
    CZorPolygon2* previous = nullptr;
    std::uint32_t n = 0;
    // Runs are relinked in the order they first appear. A B A (p0 p1 p2) becomes p0 p2 p1,
    // numbered 0 1 2.
    for (const auto& run : runs)
        for (CZorPolygon2* p : run) {
            p->m_pPrev = previous;
            (previous ? previous->m_pNext : m_pPolygons) = p;
            p->m_nIndex = n++;
            previous = p;
        }
    if (previous)
        previous->m_pNext = nullptr;
}

void CZorShape::SetDevice(IDirect3DDevice7* device) {
    // Applies to this shape and every later one, and recursively to their sub-shapes. The old
    // device is released before the new one is stored, and each shape takes its own reference.
    for (CZorShape* s = this; s; s = s->m_pNext) {
        if (s->m_pDevice)
            s->m_pDevice->Release();
        s->m_pDevice = device;
        for (CZorShape* sub : s->m_SubShapes)
            sub->SetDevice(device);
        if (device)
            device->AddRef();
    }
}

void CZorShape::LinkTextures(const CZorTextureList* textures) {
    // The chain keeps the polygons of one texture together: one search per run of them.
    bool known = false;
    std::uint32_t lastId = 0;
    const CZorTexture* texture = nullptr;
    for (CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext) {
        // `known` forces a lookup on the first polygon even when its id equals the initial lastId
        // of 0. With no list, every polygon gets a null texture.
        if (!known || p->m_nTextureId != lastId) {
            texture = textures ? textures->FindById(p->m_nTextureId) : nullptr;
            lastId = p->m_nTextureId;
            known = true;
        }
        // Coordinates as read are normalised for a known texture of a polygon of type 7 or
        // above; any other keeps them as read at 128 x 128, so a save gives them back unchanged.
        p->FollowTextureSize(texture);
    }
}

bool CZorShape::Read(RIFITEM* item, bool isSubShape) {
    try {
        return ReadChunks(item, isSubShape);
    } catch (const TooDeep&) {
        // Passed up to the shape of the level, which is refused whole.
        if (m_nSubShapeDepth > 0)
            throw;
        OutputDebugStringA(("Shape: sub-shapes are nested more than " + std::to_string(kMaxSubShapeDepth) +
                            " deep; the shape is not loaded.\n")
                               .c_str());
        return false;
    } catch (const platform::ReadError& e) {
        platform::outputDebugString(std::string("Shape: a chunk ends early: ") + e.what() + "\n");
        return false;
    }
}

bool CZorShape::ReadChunks(RIFITEM* item, bool isSubShape) {
    if (!item)
        return false;
    platform::ByteReader r;
    // 1. The header.
    if (isSubShape) {
        // 44 bytes: four words (16), the radius (4) and six bound integers (24).
        if (!scene::GetChildPayload(item, "SUBSHPHD", r) || r.size() < 44)
            return false;
        m_dwHeader = r.u32le();
        m_dwShapeId = r.u32le();
        m_nVertexCount = r.u32le();
        m_nPolygonCount = r.u32le();
        m_fRadius = r.f32le();
        for (int i = 0; i < 3; ++i) {
            m_vMax[i] = static_cast<float>(r.i32le());
            m_vMin[i] = static_cast<float>(r.i32le());
        }
        // Sub-shape headers carry no marker. 1 is assumed and flagged as not read from the file.
        m_dwMarker = 1;
        m_bMarkerFromFile = false;
    } else {
        // 68 bytes: the header word, 16 skipped bytes, three counts, the radius, six bounds, the
        // marker and the name count.
        if (!scene::GetChildPayload(item, "SHPHEAD1", r) || r.size() < 68)
            return false;
        m_dwHeader = r.u32le();
        r.skip(16);
        m_dwShapeId = r.u32le();
        m_nVertexCount = r.u32le();
        m_nPolygonCount = r.u32le();
        m_fRadius = r.f32le();
        for (int i = 0; i < 3; ++i) {
            m_vMax[i] = static_cast<float>(r.i32le());
            m_vMin[i] = static_cast<float>(r.i32le());
        }
        m_dwMarker = r.u32le();
        m_bMarkerFromFile = true;
        // Each name is a NUL-terminated string taking at least one byte, so a count above the
        // remaining bytes cannot fit.
        const std::uint32_t names = r.u32le();
        if (names > r.remaining() / 1) {
            OutputDebugStringA("Shape: SHPHEAD1 counts more names than it holds.\n");
            return false;
        }
        for (std::uint32_t i = 0; i < names; ++i)
            m_TextureNames.push_back(r.cstring(r.remaining()));
    }

    // 2. Centre and radius, when present and whole.
    if (scene::GetChildPayload(item, "SHPCENTR", r) && r.size() >= 16) {
        for (float& c : m_vCentre)
            c = static_cast<float>(r.i32le());
        m_fRadius = r.f32le();
    }

    // 3. Vertices and vertex normals.
    const std::uint64_t vertexBytes = std::uint64_t(m_nVertexCount) * 12;
    if (!requiredPayload(item, "SHPRAWVT", vertexBytes, r))
        return false;
    // Three coordinates per vertex, stored as signed integers and held as floats.
    m_Vertices.resize(std::size_t(m_nVertexCount) * 3);
    {
        const std::uint8_t* in = r.bytes(m_Vertices.size() * 4).data();
        for (auto& v : m_Vertices) {
            v = static_cast<float>(static_cast<std::int32_t>(platform::loadU32le(in)));
            in += 4;
        }
    }
    if (!requiredPayload(item, "SHPVNORM", vertexBytes, r))
        return false;
    readFloats(r, m_Normals, std::size_t(m_nVertexCount) * 3);

    // 4. Faces, polygon normals and texture coordinate sets.
    platform::ByteReader faces, pnorm, uv;
    // Faces take 36 bytes each. The polygon normals and coordinate sets only have to exist.
    if (!requiredPayload(item, "SHPPOLYS", std::uint64_t(m_nPolygonCount) * 36, faces) ||
        !requiredPayload(item, "SHPPNORM", 0, pnorm) || !requiredPayload(item, "SHPUVCRD", 0, uv))
        return false;
    std::vector<float> polygonNormals;
    // Only whole normals are read: 25 bytes gives 2 normals, which is 6 floats.
    readFloats(pnorm, polygonNormals, (pnorm.size() / 12) * 3);
    std::vector<std::vector<float>> uvSets;
    if (uv.size() >= 4) {
        const std::uint32_t sets = uv.u32le();
        // Each set needs at least its own 4-byte pair count.
        if (sets > uv.remaining() / 4) {
            OutputDebugStringA("Shape: SHPUVCRD counts more sets than it holds.\n");
            return false;
        }
        uvSets.resize(sets);
        for (auto& set : uvSets) {
            const std::uint32_t pairs = uv.u32le();
            // A pair is two floats, 8 bytes.
            if (pairs > uv.remaining() / 8) {
                OutputDebugStringA("Shape: a texture coordinate set counts more pairs than it holds.\n");
                return false;
            }
            readFloats(uv, set, std::size_t(pairs) * 2);
        }
    }

    // 5. Morph data and sub-shapes.
    if (RIFITEM* morph = scene::FindChild(item, "SHPMORPH")) {
        platform::ByteReader m;
        if (scene::GetChildPayload(morph, "FRMMORPH", m) && m.size() >= 12) {
            auto data = std::make_unique<SHAPEMORPHDATA>();
            data->dwWordA = m.u32le();
            data->dwWordB = m.u32le();
            const std::uint32_t pairs = m.u32le();
            // A pair takes 12 bytes: two words are kept and the third is read and discarded. Write
            // puts 0 in its place.
            if (pairs > m.remaining() / 12) {
                OutputDebugStringA("Shape: FRMMORPH counts more pairs than it holds.\n");
                return false;
            }
            data->pairs.resize(std::size_t(pairs) * 2);
            for (std::uint32_t i = 0; i < pairs; ++i) {
                data->pairs[i * 2] = m.u32le();
                data->pairs[i * 2 + 1] = m.u32le();
                m.u32le();
            }
            m_pMorph = std::move(data);
            // Sub-shapes are read only when FRMMORPH is present and at least 12 bytes long.
            for (RIFITEM* child = scene::FindChild(morph, "SUBSHAPE"); child;
                 child = g_pfnFindNextRifItem ? g_pfnFindNextRifItem(child) : nullptr) {
                // The depth is checked before anything is allocated, and the throw unwinds to the
                // top-level Read.
                if (m_nSubShapeDepth >= kMaxSubShapeDepth)
                    throw TooDeep{};
                auto* sub = new CZorShape(m_pDevice);
                sub->m_nSubShapeDepth = m_nSubShapeDepth + 1;
                bool read = false;
                try {
                    read = sub->Read(child, true);
                } catch (...) {
                    delete sub;
                    throw;
                }
                if (read) {
                    m_SubShapes.push_back(sub);
                } else {
                    // A half-read sub-shape would be written back as garbage.
                    OutputDebugStringA("Shape: a sub-shape could not be read and is dropped.\n");
                    delete sub;
                }
            }
        }
    }

    // 6. Merge pairs, applied once the polygons exist.
    platform::ByteReader merges;
    // Read now, but applied in step 9 once polygons can be found by number.
    const bool hasMerges = scene::GetChildPayload(item, "SHPMRGDT", merges);

    // 7. Polygons. Linked as AddPolygon does (behind the first polygon of the same texture,
    // else at the head); the first polygon of a texture never changes while the chain grows
    // that way, so a table of them keeps a large shape from costing a walk per polygon.
    // Faces of one texture mostly follow each other: the last one looked up is tried first.
    std::unordered_map<std::uint32_t, CZorPolygon2*> firstOfTexture;
    // Polygons already in the chain seed the table, so new polygons join their runs.
    for (CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext)
        firstOfTexture.try_emplace(p->m_nTextureId, p);
    std::uint32_t lastTexture = 0;
    CZorPolygon2* lastFirst = nullptr;
    // Maps face-record numbers to polygons for TEXTANIM and the merge pairs.
    std::vector<CZorPolygon2*> byNumber(m_nPolygonCount, nullptr);
    const std::uint32_t normalCount = static_cast<std::uint32_t>(polygonNormals.size() / 3);
    for (std::uint32_t k = 0; k < m_nPolygonCount; ++k) {
        auto* polygon = new CZorPolygon2(m_pDevice, k);
        auto face = faces.bytes(36);
        // On failure only this polygon is deleted. The earlier ones stay in the chain and are
        // freed with the shape.
        if (!polygon->InitFromFace(this, face.data(), polygonNormals.data(), normalCount, uvSets)) {
            delete polygon;
            return false;
        }
        CZorPolygon2* same = nullptr;
        if (lastFirst && lastTexture == polygon->m_nTextureId) {
            same = lastFirst;
        } else {
            // A texture not seen before records this polygon as its first and leaves `same` null,
            // so it goes to the head. The next polygon of that texture then links behind it.
            auto [first, added] = firstOfTexture.try_emplace(polygon->m_nTextureId, polygon);
            if (!added)
                same = first->second;
            lastTexture = polygon->m_nTextureId;
            lastFirst = first->second;
        }
        if (!same) {
            polygon->m_pNext = m_pPolygons;
            if (m_pPolygons)
                m_pPolygons->m_pPrev = polygon;
            m_pPolygons = polygon;
        } else {
            polygon->m_pPrev = same;
            polygon->m_pNext = same->m_pNext;
            if (same->m_pNext)
                same->m_pNext->m_pPrev = polygon;
            same->m_pNext = polygon;
        }
        byNumber[k] = polygon;
    }
    auto find = [&byNumber](std::uint32_t number) {
        // Numbers out of range give null, the same result as a polygon that has been merged away.
        return number < byNumber.size() ? byNumber[number] : nullptr;
    };

    // 8. Texture animations; the first record naming no polygon ends them.
    platform::ByteReader anim;
    if (m_pPolygons && scene::GetChildPayload(item, "TEXTANIM", anim) && anim.size() >= 4) {
        const std::uint32_t records = anim.u32le();
        for (std::uint32_t i = 0; i < records && anim.remaining() >= 4; ++i) {
            // The polygon number is peeked without being consumed. ReadTextureAnimation reads the
            // whole record.
            CZorPolygon2* polygon = find(platform::loadU32le(anim.current()));
            if (!polygon || !polygon->ReadTextureAnimation(anim))
                break;
        }
    }

    // 9. Merged triangle pairs.
    if (hasMerges && m_pPolygons) {
        // A trailing partial pair is ignored, and a number of 0xFFFFFFFF marks an unused pair.
        const std::size_t pairs = merges.size() / 8;
        for (std::size_t i = 0; i < pairs; ++i) {
            const std::uint32_t a = merges.u32le();
            const std::uint32_t b = merges.u32le();
            if (a == 0xFFFFFFFFu || b == 0xFFFFFFFFu)
                continue;
            CZorPolygon2* first = find(a);
            CZorPolygon2* second = find(b);
            // A polygon merged away by an earlier pair is no longer found: the pair is skipped.
            if (!first || !second || first == second)
                continue;
            std::uint32_t gone = b;
            // The argument of MergeCoplanar is treated as the polygon that goes away. When that
            // would be the head, the roles swap so the head is kept.
            if (second == m_pPolygons) {
                std::swap(first, second);
                gone = a;
            }
            // Animated polygons are never merged.
            if (!first->IsAnimated() && !second->IsAnimated() && first->MergeCoplanar(second)) {
                --m_nPolygonCount;
                byNumber[gone] = nullptr;
            }
        }
    }

    // 10. Renumber in chain order.
    std::uint32_t n = 0;
    for (CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext)
        p->m_nIndex = n++;

    // The texture list of the shape's own numbers, kept for the loader.
    if (!isSubShape) {
        if (RIFITEM* ext = scene::FindChild(item, "SHPEXTFL")) {
            platform::ByteReader list;
            if (scene::GetChildPayload(ext, "BMPLSTST", list) && list.size() >= 2) {
                // The list is kept byte for byte. Its first 16-bit word sizes the remap table,
                // which starts filled with zeros.
                m_BmpList.assign(list.data(), list.data() + list.size());
                m_RemapTable.assign(list.u16le(), 0);
            }
        }
    }
    return true;
}

std::uint32_t CZorShape::CountCoordinateSets() const {
    CUvSetChain sets;
    // Each polygon adds its coordinates, and CUvSetChain decides what counts as a set.
    for (const CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext)
        p->AddCoordinateSet(sets);
    return sets.Count();
}

RIFITEM* CZorShape::Write(bool isSubShape) {
    // A full save with payloads.
    return WriteTree(isSubShape, true);
}

RIFITEM* CZorShape::WriteChunkNames(bool isSubShape) {
    // Only the chunk tree, with empty payloads.
    return WriteTree(isSubShape, false);
}

// One walk for both: the chunks a save writes are exactly the chunks the outline has. Without
// payloads the bulk (vertices, faces, texture coordinates) is neither encoded nor copied.
RIFITEM* CZorShape::WriteTree(bool isSubShape, bool payloads) {
    RIFITEM* folder = scene::CreateFolder(isSubShape ? "SUBSHAPE" : "REBSHAPE");
    if (!folder)
        return nullptr;

    // Face records and TEXTANIM name polygons by their place in the chain.
    std::uint32_t k = 0;
    for (CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext)
        p->m_nIndex = k++;

    platform::ByteWriter raw, vnorm;
    // Stops at the vertex count or at the end of the stored array, whichever comes first.
    // Coordinates are written as truncated integers.
    for (std::uint32_t v = 0; payloads && v < m_nVertexCount && std::size_t(v) * 3 + 2 < m_Vertices.size();
         ++v) {
        for (int i = 0; i < 3; ++i)
            raw.i32le(truncToInt(m_Vertices[std::size_t(v) * 3 + i]));
    }
    for (std::uint32_t v = 0; payloads && v < m_nVertexCount && std::size_t(v) * 3 + 2 < m_Normals.size();
         ++v) {
        for (int i = 0; i < 3; ++i)
            vnorm.f32le(m_Normals[std::size_t(v) * 3 + i]);
    }

    platform::ByteWriter polys, pnorm;
    CUvSetChain sets;
    CDataBuffer animation(100, 100, 4);
    std::uint32_t animated = 0;
    std::uint32_t written = 0;
    // `written` counts every polygon even in an outline, so the header's polygon count stays
    // right.
    for (CZorPolygon2* p = m_pPolygons; p; p = p->m_pNext, ++written) {
        if (p->IsAnimated())
            ++animated;
        if (!payloads)
            continue;
        for (float n : p->m_vNormal)
            pnorm.f32le(n);
        std::uint8_t face[36];
        p->WriteFace(face, sets, &animation);
        // Bytes 4 to 7 of the face record take the polygon's place in the chain.
        platform::storeU32le(face + 4, written);
        polys.bytes(face, 36);
    }
    // Past 65,536 sets the face records' numbers would wrap and polygons would reopen on the
    // coordinates of others: such a shape is not written at all.
    if (sets.Count() > CUvSetChain::kMaxSets) {
        OutputDebugStringA(("Shape " + std::to_string(m_dwShapeId) + ": " + std::to_string(sets.Count()) +
                            " texture coordinate sets, more than a face record can number; not written.\n")
                               .c_str());
        // The empty folder is deleted so nothing partial is returned.
        scene::DeleteItem(folder);
        return nullptr;
    }

    platform::ByteWriter centre;
    for (float c : m_vCentre)
        centre.i32le(truncToInt(c));
    centre.f32le(m_fRadius);

    std::vector<std::uint8_t> header;
    // Same layout that Read expects, with the count of written polygons in place of the stored
    // count and no marker.
    if (isSubShape) {
        platform::ByteWriter h;
        h.u32le(m_dwHeader);
        h.u32le(m_dwShapeId);
        h.u32le(m_nVertexCount);
        h.u32le(written);
        h.f32le(m_fRadius);
        for (int i = 0; i < 3; ++i) {
            h.i32le(truncToInt(m_vMax[i]));
            h.i32le(truncToInt(m_vMin[i]));
        }
        header = h.take();
    } else {
        CDataBuffer h(100, 100, 4);
        auto word = [&h](std::uint32_t w) {
            std::uint8_t b[4];
            platform::storeU32le(b, w);
            h.Append(b, 4);
        };
        word(m_dwHeader);
        h.m_nAlign = 20;
        h.Append("Player", 7);
        h.m_nAlign = 4;
        word(m_dwShapeId);
        word(m_nVertexCount);
        word(written);
        std::uint32_t radiusBits;
        std::memcpy(&radiusBits, &m_fRadius, 4);
        word(radiusBits);
        for (int i = 0; i < 3; ++i) {
            word(static_cast<std::uint32_t>(truncToInt(m_vMax[i])));
            word(static_cast<std::uint32_t>(truncToInt(m_vMin[i])));
        }
        // The marker is written only when it was read from a file. Shapes from a sub-shape header
        // or a mesh get 0.
        word(m_bMarkerFromFile ? m_dwMarker : 0);
        word(static_cast<std::uint32_t>(m_TextureNames.size()));
        for (std::size_t i = 0; i < m_TextureNames.size(); ++i) {
            // Names are packed back to back, and only the last one is aligned to 4.
            h.m_nAlign = (i + 1 == m_TextureNames.size()) ? 4 : 1;
            h.Append(m_TextureNames[i].c_str(), static_cast<std::uint32_t>(m_TextureNames[i].size() + 1));
        }
        header.assign(h.m_pData, h.m_pData + h.m_nUsed);
    }

    auto leaf = [payloads](const char* name, const std::vector<std::uint8_t>& bytes) {
        // An outline gets each leaf with an empty payload.
        return scene::CreateLeaf(name, payloads ? bytes : std::vector<std::uint8_t>());
    };
    std::vector<RIFITEM*> children;
    children.push_back(leaf(isSubShape ? "SUBSHPHD" : "SHPHEAD1", header));
    children.push_back(leaf("SHPCENTR", centre.bytes()));
    children.push_back(leaf("SHPRAWVT", raw.bytes()));
    children.push_back(leaf("SHPVNORM", vnorm.bytes()));
    children.push_back(leaf("SHPPOLYS", polys.bytes()));
    children.push_back(leaf("SHPPNORM", pnorm.bytes()));
    children.push_back(leaf("SHPUVCRD", payloads ? sets.Payload() : std::vector<std::uint8_t>()));
    // TEXTANIM is written only when some polygon is animated: a record count, then the records
    // gathered by WriteFace.
    if (animated) {
        platform::ByteWriter a;
        a.u32le(animated);
        a.bytes(animation.m_pData, animation.m_nUsed);
        children.push_back(leaf("TEXTANIM", a.bytes()));
    }
    // The morph folder and FRMMORPH are written only when sub-shapes exist. Each pair is written
    // with a third word of 0.
    if (!m_SubShapes.empty()) {
        RIFITEM* morph = scene::CreateFolder("SHPMORPH");
        platform::ByteWriter f;
        f.u32le(m_pMorph ? m_pMorph->dwWordA : 0);
        f.u32le(m_pMorph ? m_pMorph->dwWordB : 0);
        const std::size_t pairs = m_pMorph ? m_pMorph->pairs.size() / 2 : 0;
        f.u32le(static_cast<std::uint32_t>(pairs));
        for (std::size_t i = 0; i < pairs; ++i) {
            f.u32le(m_pMorph->pairs[i * 2]);
            f.u32le(m_pMorph->pairs[i * 2 + 1]);
            f.u32le(0);
        }
        // Once any step fails, the morph folder is deleted with whatever it holds, and the null
        // pushed below makes the whole write fail.
        bool ok = morph && scene::InsertItem(leaf("FRMMORPH", f.bytes()), morph, nullptr);
        for (CZorShape* sub : m_SubShapes) {
            if (!ok)
                break;
            RIFITEM* subFolder = payloads ? sub->Write(true) : sub->WriteChunkNames(true);
            ok = subFolder && scene::InsertItem(subFolder, morph, RIFITEM_LAST);
            if (!ok)
                scene::DeleteItem(subFolder);
        }
        if (!ok) {
            scene::DeleteItem(morph);
            morph = nullptr;
        }
        children.push_back(morph);
    }

    RIFITEM* after = nullptr;
    bool ok = true;
    // Each child goes after the one before it. From the first failure on, the remaining children
    // are deleted, and so is the folder.
    for (RIFITEM* child : children) {
        if (ok && child && scene::InsertItem(child, folder, after)) {
            after = child;
            continue;
        }
        ok = false;
        scene::DeleteItem(child);
    }
    if (!ok) {
        scene::DeleteItem(folder);
        return nullptr;
    }
    return folder;
}

bool CZorShape::CreateFromMesh(IMPORTMESH* mesh, std::uint32_t id) {
    // Everything is validated before any member changes, so a rejected mesh leaves the shape as it
    // was.
    if (!mesh || (mesh->faceCount && (!mesh->faces || !mesh->vertices)))
        return false;
    // faceCount * 3 must fit in 32 bits: 0x55555556 faces is rejected.
    if (mesh->faceCount > 0xFFFFFFFFu / 3)
        return false;
    // Every corner must name a vertex of the mesh before anything is changed.
    for (DWORD f = 0; f < mesh->faceCount; ++f) {
        for (int c = 0; c < 3; ++c) {
            if (mesh->faces[f].vertex[c] >= mesh->vertexCount)
                return false;
        }
    }
    m_dwShapeId = id;
    m_dwHeader = 0;
    m_nPolygonCount = mesh->faceCount;
    // Vertices are not shared. Each face gets three of its own, so face f owns vertices 3f to
    // 3f+2.
    m_nVertexCount = mesh->faceCount * 3;
    m_dwMarker = 1;
    m_bMarkerFromFile = false;
    m_TextureNames.assign(1, mesh->name ? mesh->name : "");
    m_Vertices.assign(std::size_t(m_nVertexCount) * 3, 0.0f);
    m_Normals.assign(std::size_t(m_nVertexCount) * 3, 0.0f);
    for (DWORD f = 0; f < mesh->faceCount; ++f) {
        IMPORTFACE& face = mesh->faces[f];
        for (int c = 0; c < 3; ++c) {
            const std::size_t target = (std::size_t(f) * 3 + c) * 3;
            std::memcpy(&m_Vertices[target], mesh->vertices + std::size_t(face.vertex[c]) * 3, 12);
            // A normal index that is out of range, or a mesh with no vertex normals, falls back to
            // the face normal.
            if (mesh->vertexNormals && face.normalIndex[c] < mesh->vertexCount)
                std::memcpy(&m_Normals[target], mesh->vertexNormals + std::size_t(face.normalIndex[c]) * 3,
                            12);
            else
                std::memcpy(&m_Normals[target], face.normal, 12);
            // The mesh is rewritten in place so its indices point at the unshared vertices. Corner
            // 1 of face 2 becomes 7.
            face.vertex[c] = f * 3 + c;
            face.normalIndex[c] = f * 3 + c;
        }
    }
    for (DWORD f = 0; f < mesh->faceCount; ++f) {
        // Polygons are numbered by face and linked through AddPolygon, which groups them by
        // texture.
        auto* polygon = new CZorPolygon2(m_pDevice, f);
        polygon->InitFromShapePolygon(this, f, mesh);
        AddPolygon(polygon);
    }
    // The order matters: ComputeRadius uses the bounds just computed.
    ComputeBounds();
    ComputeCentre();
    ComputeRadius();
    return true;
}
