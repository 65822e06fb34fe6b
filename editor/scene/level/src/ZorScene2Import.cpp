// Bringing content into the level: objects of another level merged with the shapes and
// textures they use, and the meshes and lights of an import plug-in.

#include <algorithm>
#include <array>
#include <bindings/ModuleSlots.h>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <meshport/ImportRecords.h>
#include <platform/ByteReader.h>
#include <platform/PathLookupBatch.h>
#include <scene/LevelRange.h>
#include <scene/RifAccess.h>
#include <scene/SceneMessage.h>
#include <scene/TextureFit.h>
#include <scene/TextureImages.h>
#include <scene/UvSetChain.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/level/CoordinateSetLimit.h>
#include <scene/level/LevelFile.h>
#include <scene/level/PlacementChecks.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/WorldVertexLimit.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint32_t kPlacedObjectFlags = 0xBC00;
constexpr float kImportHeight = 2000.0f;
constexpr UINT kMessageWarning = 0x30; // the exclamation icon of a message box

// Why a merge or an import leaves out the objects whose shapes pass the sets a level can number.
std::string TooManySetsReason(const char* left) {
    return std::string("These objects were not ") + left + ": their shapes would hold more than " +
           std::to_string(CUvSetChain::kMaxSets) +
           " texture coordinate sets, more than a level file can number in one shape:";
}

// One warning naming what an import or a merge left out, after the sentence that says why.
void TellRefused(const std::string& why, const std::vector<std::string>& names) {
    if (names.empty())
        return;
    const std::string text = why + "\r\n\r\n" + scene::NameList(names);
    SceneMessageBox(text.c_str(), "Quillmere", kMessageWarning);
}

std::uint32_t ShapeIdOf(RIFITEM* rebshape) {
    platform::ByteReader r;
    // The header word and four more come before the identifier.
    if (!scene::GetChildPayload(rebshape, "SHPHEAD1", r) || r.size() < 24)
        return 0;
    r.skip(20);
    return r.u32le();
}

std::uint32_t LargestObjectId(const CZorObject2* chain) {
    std::uint32_t largest = 0;
    for (const CZorObject2* o = chain; o; o = o->m_pNext)
        largest = std::max(largest, o->m_dwObjectId);
    return largest;
}

// The offset that lifts merged identifiers above every identifier of the chain. A chain whose
// largest identifier is 0 still holds identifier 0, so the offset is 1 then, not 0.
std::uint32_t IdentifierOffset(bool empty, std::uint32_t largest) {
    return empty ? 0 : largest + 1;
}

// The scale that makes the reference mesh 2000 units high (along z, as the plug-in hands the
// meshes over). Without a reference, or for one without height, only the factor 2000 applies;
// so too for a reference that cannot give a factor (coordinates that are no finite numbers, or
// a height so small that the factor would be infinite): the meshes and lights are then checked
// against the plain factor, and the reference itself is refused with the others that do not fit.
float ImportScale(const IMPORTMESH* reference) {
    float h = 1.0f;
    if (reference && reference->vertices && reference->vertexCount) {
        if (!scene::AllFinite(reference->vertices, std::size_t(reference->vertexCount) * 3)) {
            ShowSceneStatus("The reference object's coordinates are not all finite numbers: imported without "
                            "reference scaling.");
            return kImportHeight;
        }
        float low = reference->vertices[2], high = reference->vertices[2];
        for (DWORD i = 1; i < reference->vertexCount; ++i) {
            low = std::min(low, reference->vertices[3 * i + 2]);
            high = std::max(high, reference->vertices[3 * i + 2]);
        }
        h = high - low;
        if (!(h > 0)) {
            ShowSceneStatus("The reference object has no height: imported without reference scaling.");
            h = 1.0f;
        }
        // A height past the largest float (the ends of a huge reference) still gives a factor.
        if (!std::isfinite(h))
            return static_cast<float>(double(kImportHeight) / (double(high) - double(low)));
    }
    const float factor = 1.0f / h * kImportHeight;
    if (!std::isfinite(factor)) {
        ShowSceneStatus("The reference object is too thin to scale by: imported without reference scaling.");
        return kImportHeight;
    }
    return factor;
}

// Whether every number of the mesh can come into the level once scaled: the scaled vertices and
// position within the position range, and its normals, texture coordinates and orientation
// finite. `faces` may be missing (such a mesh gives no item anyway).
bool MeshFits(const IMPORTMESH& mesh, float factor) {
    const std::size_t values = std::size_t(mesh.vertexCount) * 3;
    for (std::size_t i = 0; mesh.vertices && i < values; ++i)
        if (!scene::FitsLevelPosition(mesh.vertices[i] * factor))
            return false;
    for (float p : mesh.position)
        if (!scene::FitsLevelPosition(p * factor))
            return false;
    float orientation[4];
    std::memcpy(orientation, mesh.reserved2, 12);
    orientation[3] = mesh.scale;
    if (!scene::AllFinite(orientation, 4))
        return false;
    if (mesh.vertexNormals && !scene::AllFinite(mesh.vertexNormals, values))
        return false;
    if (mesh.texVertices && !scene::AllFinite(mesh.texVertices, std::size_t(mesh.texVertexCount) * 2))
        return false;
    for (DWORD f = 0; mesh.faces && f < mesh.faceCount; ++f)
        if (!scene::AllFinite(mesh.faces[f].normal, 3))
            return false;
    return true;
}

bool LightFits(const IMPORTLIGHT& light, float factor) {
    for (float p : light.position)
        if (!scene::FitsLevelPosition(p * factor))
            return false;
    return scene::FitsLevelPosition(light.range * factor);
}

void ScaleFloats(float* values, std::size_t count, float factor) {
    for (std::size_t i = 0; i < count; ++i)
        values[i] *= factor;
}

std::string ObjectNameOf(const CZorObject2& object) {
    return object.GetName() ? object.GetName() : "";
}

// Drops the module-list entries that name no merged module (an object of the other file that
// was not chosen, or any object when they were merged as placed objects, which are no modules
// of this level) and renumbers the others.
template <class Entry>
void RenumberEntries(Entry*& entries, std::uint32_t& count,
                     const std::unordered_map<std::uint32_t, CZorObject2*>& merged, bool asModules) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto it = merged.find(entries[i].dwId);
        if (!asModules || it == merged.end())
            continue;
        Entry entry = entries[i];
        entry.dwId = it->second->m_dwObjectId; // already given its new identifier
        entry.pObject = it->second;
        entries[kept++] = entry;
    }
    count = kept;
    if (!kept) {
        delete[] entries;
        entries = nullptr;
    }
}

// New identifiers for merged items: each old one plus the offset, as designed, unless that passes
// 0xFFFFFFFF (the offset of a chain holding 0xFFFFFFFF is itself 0) or meets an identifier
// already taken; then every merged item is renumbered into the lowest free identifiers, so that
// no two items of the level ever share one.
class MergedIds {
public:
    // `distinct`: the old identifiers name different items, so a repeated one must be renumbered too.
    MergedIds(std::unordered_set<std::uint32_t> taken, std::uint32_t offset, bool chainEmpty,
              std::uint32_t largest, const std::vector<std::uint32_t>& oldIds, bool distinct)
        : m_taken(std::move(taken)), m_offset(offset) {
        m_renumber = !chainEmpty && largest == 0xFFFFFFFFu;
        std::unordered_set<std::uint32_t> seen;
        for (std::uint32_t id : oldIds) {
            if (!seen.insert(id).second) {
                m_renumber = m_renumber || distinct;
                continue;
            }
            const std::uint64_t moved = std::uint64_t(id) + offset;
            if (moved > 0xFFFFFFFFu || m_taken.count(std::uint32_t(moved)))
                m_renumber = true;
        }
    }
    bool Renumbered() const { return m_renumber; }
    // The new identifier of `old`; the same for the same old identifier.
    std::uint32_t Of(std::uint32_t old) {
        if (!m_renumber)
            return old + m_offset;
        const auto [it, fresh] = m_given.try_emplace(old, 0);
        if (fresh) {
            while (m_taken.count(m_next))
                ++m_next;
            it->second = m_next;
            m_taken.insert(m_next);
        }
        return it->second;
    }
    // A fresh identifier for an item whose old one another merged item has already taken.
    std::uint32_t Fresh() {
        while (m_taken.count(m_next))
            ++m_next;
        m_taken.insert(m_next);
        return m_next;
    }

private:
    std::unordered_set<std::uint32_t> m_taken;
    std::uint32_t m_offset;
    bool m_renumber = false;
    std::uint32_t m_next = 0;
    std::unordered_map<std::uint32_t, std::uint32_t> m_given;
};

// The objects and shapes read for a merge that are not in the level yet: whatever stops the
// merge before they are linked in (a merge too large, running out of memory) takes them away
// again with the textures they added, and the level is as it was.
struct PendingMerge {
    std::vector<CZorObject2*> objects;
    std::vector<CZorShape*> shapes;
    CZorTextureList* textures = nullptr;
    std::uint32_t texturesBefore = 0;
    bool linked = false;
    ~PendingMerge() {
        if (linked)
            return;
        for (CZorObject2* o : objects)
            delete o;
        for (CZorShape* s : shapes)
            delete s;
        if (textures)
            textures->KeepFirst(texturesBefore);
    }
};

// The sizes of the textures after the first `count` of the list, by identifier.
scene::PictureSizes SizesFrom(const CZorTextureList& textures, std::uint32_t count) {
    scene::PictureSizes sizes;
    std::uint32_t i = 0;
    for (const CZorTexture* t = textures.First(); t; t = t->m_pNext, ++i)
        if (i >= count)
            sizes.emplace(t->m_dwId, scene::TexelSizeOf(t));
    return sizes;
}

// The level's own polygons (of the shapes from `first` up to the first merged one, `end`) that
// name an identifier the merge gave a texture take its size, and the objects placing them are
// drawn anew.
void FollowAddedTextures(CZorScene2& scene, CZorShape* first, const CZorShape* end,
                         const scene::PictureSizes& added) {
    if (added.empty())
        return;
    std::unordered_set<const CZorShape*> changed;
    for (CZorShape* shape = first; shape && shape != end; shape = shape->m_pNext)
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            if (added.count(p->m_nTextureId)) {
                p->FollowTextureSize(scene.m_pTextures->FindById(p->m_nTextureId));
                changed.insert(shape);
            }
    RebuildObjectsPlacing(scene, changed);
}

} // namespace

bool CZorScene2::MergeRIF(const std::string& path, const RifObjectChooser& choose) {
    scene::RifTreeOwner tree;
    {
        const scene::LevelBytes bytes = scene::ReadLevelBytes(path);
        if (!bytes.bytes.empty())
            tree.root = scene::ParseRifBuffer(bytes.bytes.data(), bytes.bytes.size());
    }
    std::vector<RIFITEM*> items;
    int mode = 1;
    if (tree.root && choose && choose(tree.root, items, mode) && !items.empty())
        MergeRifObjects(tree.root, items, mode);
    return true; // the parsed tree goes with `tree`
}

std::uint32_t CZorScene2::MergeRifObjects(RIFITEM* root, const std::vector<RIFITEM*>& items, int mode) {
    if (!root || items.empty())
        return 0;
    // Where a merged object will stand: a module where the other level had it, anything else
    // 1000 units in front of the camera.
    const auto mergedPosition = [this](const CZorObject2& object) {
        std::array<float, 3> position{object.m_vPosition[0], object.m_vPosition[1], object.m_vPosition[2]};
        if (!object.IsModule())
            for (int a = 0; a < 3; ++a)
                position[a] = scene::ClampToLevelPosition(m_vCameraPos[a] + 1000.0f * m_vViewDir[a]);
        return position;
    };
    TextureFailureBatch textureFailures; // one message for the first missing texture, one for the rest
    platform::PathLookupBatch lookups;   // the graphics folder read once, not once a name
    m_bBusy = 1;
    if (!m_pTextures)
        m_pTextures = new CZorTextureList();
    platform::ByteReader bmpNames;
    const bool hasBmpNames = scene::GetChildPayload(scene::FindChild(root, "REBENVDT"), "BMPNAMES", bmpNames);

    CZorObject2*& chain = mode == 0 ? m_pModules : m_pObjects;
    const std::uint32_t objectOffset = IdentifierOffset(chain == nullptr, LargestObjectId(chain));
    std::uint32_t largestShape = 0;
    for (CZorShape* s = m_pShapes; s; s = s->m_pNext)
        largestShape = std::max(largestShape, s->m_dwShapeId);
    const std::uint32_t shapeOffset = IdentifierOffset(m_pShapes == nullptr, largestShape);

    PendingMerge pending;
    pending.textures = m_pTextures;
    pending.texturesBefore = m_pTextures->Count();
    struct BusyUntilDone {
        std::uint8_t& busy;
        ~BusyUntilDone() { busy = 0; }
    } busy{m_bBusy};
    // Placed-object lights register with this level's light set while the objects are read.
    struct LightSetWhileRead {
        CLightSet* previous = g_pCurrentLightSet;
        ~LightSetWhileRead() { g_pCurrentLightSet = previous; }
    } lightSetWhileRead;
    g_pCurrentLightSet = m_pLightSet;
    std::vector<CZorObject2*>& merged = pending.objects;
    std::unordered_map<std::uint32_t, CZorObject2*> byOldId;
    std::vector<std::string> refused; // objects whose numbers cannot live in this level
    // Each merged shape's vertices are looked at once, however many chosen objects place it.
    scene::PlacementChecks checks;
    for (RIFITEM* item : items) {
        std::unique_ptr<CZorObject2> read(new CZorObject2(m_pDevice));
        if (!read->ReadChunks(item))
            continue;
        if (mode == 0 && !(read->m_dwFlags & OBJFLAG_MODULE))
            read->m_dwFlags = OBJFLAG_MODULE;
        else if (mode != 0 && !(read->m_dwFlags & OBJFLAG_PLACED_OBJECT))
            read->m_dwFlags = kPlacedObjectFlags;
        // What can be told without its shape is told before the shapes are read (as a module or
        // not, the object stands where the merge puts it).
        if (!checks.OwnFaults(*read, mergedPosition(*read).data(), read->m_qOrientation).empty()) {
            refused.push_back(ObjectNameOf(*read));
            continue; // deleted while its placed light is still registered with this level's set
        }
        merged.push_back(read.get());
        CZorObject2* object = read.release();
        byOldId.emplace(object->m_dwObjectId, object);
    }
    std::unordered_set<std::uint32_t> usedShapes;
    for (CZorObject2* o : merged)
        usedShapes.insert(o->m_dwShapeId);
    std::unordered_map<std::uint32_t, CZorShape*> shapes;
    std::vector<CZorShape*>& mergedShapes = pending.shapes;
    std::unordered_set<std::uint32_t> refusedShapes;
    std::unordered_set<std::uint32_t> tooManySets; // of those, shapes a level cannot number the sets of
    std::vector<std::string> refusedForSets;       // the objects placing them
    for (RIFITEM* item : scene::FindChildren(root, "REBSHAPE")) {
        const std::uint32_t id = ShapeIdOf(item);
        if (!usedShapes.count(id) || shapes.count(id) || refusedShapes.count(id))
            continue;
        std::unique_ptr<CZorShape> read(new CZorShape(m_pDevice));
        if (!read->Read(item, false))
            continue;
        if (!scene::ShapeNumbersFit(*read)) {
            refusedShapes.insert(id);
            continue;
        }
        if (!scene::CoordinateSetsFit(*read)) {
            refusedShapes.insert(id);
            tooManySets.insert(id);
            continue;
        }
        mergedShapes.push_back(read.get());
        shapes.emplace(id, read.release());
    }
    // The objects placing a refused shape stay out with it, and so does an object whose own
    // numbers, where it will stand, cannot be drawn: the rule an open tells by. (Deleted while
    // their placed lights are still registered with this level's set.)
    {
        std::erase_if(merged, [&](CZorObject2* object) {
            if (!refusedShapes.count(object->m_dwShapeId)) {
                const auto shape = shapes.find(object->m_dwShapeId);
                object->m_pShape = shape == shapes.end() ? nullptr : shape->second;
                const std::vector<scene::FieldFault> faults =
                    checks.OwnFaults(*object, mergedPosition(*object).data(), object->m_qOrientation);
                object->m_pShape = nullptr;
                if (faults.empty())
                    return false;
            }
            (tooManySets.count(object->m_dwShapeId) ? refusedForSets : refused)
                .push_back(ObjectNameOf(*object));
            if (const auto it = byOldId.find(object->m_dwObjectId);
                it != byOldId.end() && it->second == object)
                byOldId.erase(it);
            delete object;
            return true;
        });
    }
    // Shapes that only refused objects placed go; the others bring their textures in.
    {
        std::unordered_set<std::uint32_t> placed;
        for (const CZorObject2* o : merged)
            placed.insert(o->m_dwShapeId);
        std::erase_if(mergedShapes, [&](CZorShape* shape) {
            if (placed.count(shape->m_dwShapeId))
                return false;
            shapes.erase(shape->m_dwShapeId);
            delete shape;
            return true;
        });
    }
    std::size_t texturesRefused = 0; // pictures the list could not take
    for (CZorShape* shape : mergedShapes) {
        if (!shape->HasBmpList() && hasBmpNames && bmpNames.size() >= 2) {
            shape->m_BmpList.assign(bmpNames.data(), bmpNames.data() + bmpNames.size());
            shape->m_RemapTable.assign(std::size_t(bmpNames.data()[0]) | std::size_t(bmpNames.data()[1]) << 8,
                                       0);
        }
        if (shape->HasBmpList()) {
            const auto& list = shape->BmpList();
            texturesRefused += m_pTextures->RegisterShapeTextures(list.data(), list.size(),
                                                                  shape->m_RemapTable.data(),
                                                                  shape->m_RemapTable.size());
            shape->RemapTextureIds();
        }
    }
    g_pCurrentLightSet = lightSetWhileRead.previous;
    TellRefused("These objects were not merged: they hold numbers that are not finite, or "
                "coordinates outside -2147483648 to 2147483647:",
                refused);
    TellRefused(TooManySetsReason("merged"), refusedForSets);

    // The level with the merged objects must stay within what a level may hold.
    {
        std::unordered_map<std::uint32_t, std::uint64_t> perShape; // each shape's polygons counted once
        for (CZorShape* shape : mergedShapes)
            perShape.emplace(shape->m_dwShapeId, scene::ShapeWorldVertices(*shape));
        std::uint64_t adding = 0;
        for (CZorObject2* o : merged)
            if (const auto shape = perShape.find(o->m_dwShapeId); shape != perShape.end())
                adding += shape->second;
        const std::uint64_t total = scene::WorldVertexCount({m_pModules, m_pObjects}) + adding;
        if (total > scene::kMaxLevelWorldVertices) {
            const std::string reason =
                "The objects were not merged: with them " + scene::WorldVertexLimitText(total);
            ShowSceneStatus(reason.c_str());
            SceneMessageBox(("Could not load scene data !\r\n" + reason).c_str(), "Quillmere");
            return 0;
        }
    }
    if (texturesRefused) {
        const std::string reason = "The objects were not merged: " + scene::TextureListFullReason();
        ShowSceneStatus(reason.c_str());
        SceneMessageBox(("Could not load scene data !\r\n" + reason).c_str(), "Quillmere");
        return 0;
    }
    // An identifier the merge gives one of its textures may be one that polygons of this level
    // name while the list holds no texture of it: they take that texture's size, and must fit it.
    const scene::PictureSizes addedSizes = SizesFrom(*m_pTextures, pending.texturesBefore);
    if (const std::size_t notFitting = scene::PolygonsNotFitting(m_pShapes, addedSizes)) {
        const std::string reason = "The objects were not merged: " + scene::NotFittingReason(notFitting);
        ShowSceneStatus(reason.c_str());
        SceneMessageBox(("Could not load scene data !\r\n" + reason).c_str(), "Quillmere");
        return 0;
    }
    CZorShape* const firstOldShape = m_pShapes;
    std::unordered_set<std::uint32_t> takenShapes;
    for (CZorShape* s = m_pShapes; s; s = s->m_pNext)
        takenShapes.insert(s->m_dwShapeId);
    std::vector<std::uint32_t> oldShapeIds;
    for (CZorShape* shape : mergedShapes)
        oldShapeIds.push_back(shape->m_dwShapeId);
    for (CZorObject2* object : merged)
        oldShapeIds.push_back(object->m_dwShapeId);
    MergedIds newShapeId(std::move(takenShapes), shapeOffset, m_pShapes == nullptr, largestShape, oldShapeIds,
                         false);
    std::unordered_set<std::uint32_t> takenObjects;
    for (CZorObject2* o = chain; o; o = o->m_pNext)
        takenObjects.insert(o->m_dwObjectId);
    std::vector<std::uint32_t> oldObjectIds;
    for (CZorObject2* object : merged)
        oldObjectIds.push_back(object->m_dwObjectId);
    MergedIds newObjectId(std::move(takenObjects), objectOffset, chain == nullptr, LargestObjectId(chain),
                          oldObjectIds, true);
    if (newObjectId.Renumbered() || newShapeId.Renumbered())
        ShowSceneStatus("The merged objects were given new identifiers: with the usual offset they would "
                        "have passed the largest identifier or repeated one of this level.");

    for (CZorShape* shape : mergedShapes)
        shape->m_dwShapeId = newShapeId.Of(shape->m_dwShapeId);
    // Identifiers first (module lists below name merged objects by their new ones). Two chosen
    // objects of the same identifier (a hostile file) are told apart when renumbering.
    {
        std::unordered_set<std::uint32_t> given;
        for (CZorObject2* object : merged) {
            std::uint32_t id = newObjectId.Of(object->m_dwObjectId);
            if (newObjectId.Renumbered() && !given.insert(id).second)
                given.insert(id = newObjectId.Fresh());
            object->m_dwObjectId = id;
        }
    }
    for (CZorObject2* object : merged) {
        const auto shape = shapes.find(object->m_dwShapeId);
        object->m_dwShapeId = newShapeId.Of(object->m_dwShapeId);
        object->m_pShape = shape == shapes.end() ? nullptr : shape->second;
        object->m_pTextureList = m_pTextures;
        // The module lists name objects of the other file: they follow their objects' new
        // identifiers, and entries for objects that were not merged would name strangers.
        RenumberEntries(object->m_pVisualModules, object->m_nVisualCount, byOldId, mode == 0);
        RenumberEntries(object->m_pAdjacentModules, object->m_nAdjacentCount, byOldId, mode == 0);
        const std::array<float, 3> position = mergedPosition(*object);
        std::copy(position.begin(), position.end(), object->m_vPosition);
        if (object->m_pPlacedLights)
            object->m_pPlacedLights->SetPosition(object->m_vPosition);
        object->BuildVertexBuffer();
    }
    // Linked in last, once nothing more needs to be made for them. The merged shapes and objects
    // form chains of their own, each new one at the head (the last read first), and those chains
    // go behind the scene's.
    // Each goes behind the one before it: the chain's end is found once, not once per item.
    CZorShape* lastShape = m_pShapes;
    while (lastShape && lastShape->m_pNext)
        lastShape = lastShape->m_pNext;
    for (auto it = mergedShapes.rbegin(); it != mergedShapes.rend(); ++it) {
        CZorShape* shape = *it;
        shape->m_pNext = nullptr;
        shape->m_pPrev = lastShape;
        (lastShape ? lastShape->m_pNext : m_pShapes) = shape;
        lastShape = shape;
    }

    CZorObject2* lastObject = chain;
    while (lastObject && lastObject->m_pNext)
        lastObject = lastObject->m_pNext;
    for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
        if (lastObject)
            AppendObject(lastObject, *it);
        else
            chain = *it;
        lastObject = *it;
    }
    pending.linked = true;
    (mode == 0 ? m_nModules : m_nObjects) += static_cast<std::uint32_t>(merged.size());

    for (CZorShape* shape : mergedShapes) {
        shape->LinkTextures(m_pTextures);
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext) {
            if (p->m_dwType < 7 || m_pTextures->FindById(p->m_nTextureId))
                continue;
            p->LinkTextureSize(platform::kNoPictureSize, platform::kNoPictureSize);
            static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}};
            for (std::uint32_t v = 0; v < 4 && 2 * v + 1 < p->m_TexCoords.size(); ++v) {
                p->m_TexCoords[2 * v] = kCorners[v][0];
                p->m_TexCoords[2 * v + 1] = kCorners[v][1];
            }
        }
    }
    FollowAddedTextures(*this, firstOldShape, mergedShapes.empty() ? nullptr : mergedShapes.back(), addedSizes);
    RebuildVisibilitySpheres();
    return static_cast<std::uint32_t>(merged.size());
}

bool CZorScene2::ImportMeshes(IMPORTSCENE* scene, IMPORTMESH* reference, bool asModules, bool skipReference) {
    if (!scene || !scene->meshCount || !scene->meshes)
        return false;
    const float factor = ImportScale(reference);
    // Identifiers follow the count as designed, stepping over any already taken by a shape or
    // by an object of the target chain, so an import never makes two items share one.
    std::unordered_set<std::uint32_t> taken;
    for (CZorShape* s = m_pShapes; s; s = s->m_pNext)
        taken.insert(s->m_dwShapeId);
    for (CZorObject2* o = asModules ? m_pModules : m_pObjects; o; o = o->m_pNext)
        taken.insert(o->m_dwObjectId);
    std::uint32_t& count = asModules ? m_nModules : m_nObjects;
    CZorObject2*& chain = asModules ? m_pModules : m_pObjects;
    std::vector<std::string> refused;
    std::vector<std::string>
        refusedForSets; // meshes of more distinct texture coordinates than a shape can number
    for (DWORD m = 0; m < scene->meshCount; ++m) {
        IMPORTMESH* mesh = &scene->meshes[m];
        if (skipReference && mesh == reference)
            continue;
        if (!MeshFits(*mesh, factor)) {
            refused.push_back(mesh->name ? mesh->name : "");
            continue;
        }
        if (mesh->vertices)
            ScaleFloats(mesh->vertices, std::size_t(mesh->vertexCount) * 3, factor);
        std::uint32_t id = count + 1;
        while (taken.count(id))
            ++id;
        auto* shape = new CZorShape(m_pDevice);
        if (!shape->CreateFromMesh(mesh, id)) {
            delete shape; // a mesh whose faces name missing vertices gives no item
            continue;
        }
        ScaleFloats(mesh->position, 3, factor);
        auto* object = new CZorObject2(m_pDevice, shape, mesh, asModules);
        // The rule an open tells by: an object whose orientation carries the scaled mesh past
        // the level's range, or whose shape came out with numbers that cannot be drawn, stays out.
        if (!scene::ObjectNumberFaults(*object).empty()) {
            refused.push_back(mesh->name ? mesh->name : "");
            delete object;
            delete shape;
            continue;
        }
        // The polygons' texture (0) may be one the level lists: they take its size.
        shape->LinkTextures(m_pTextures);
        if (!scene::CoordinateSetsFit(*shape)) {
            refusedForSets.push_back(mesh->name ? mesh->name : "");
            delete object;
            delete shape;
            continue;
        }
        taken.insert(id);
        ++count;
        shape->m_pNext = m_pShapes;
        if (m_pShapes)
            m_pShapes->m_pPrev = shape;
        m_pShapes = shape;
        object->m_pTextureList = m_pTextures;
        object->m_pNext = chain;
        if (chain)
            chain->m_pPrev = object;
        chain = object;
        object->BuildVertexBuffer();
    }
    TellRefused("These objects were not imported: they hold numbers that are not finite, or "
                "coordinates outside -2147483648 to 2147483647 once scaled:",
                refused);
    TellRefused(TooManySetsReason("imported"), refusedForSets);
    RebuildVisibilitySpheres();
    return true;
}

bool CZorScene2::ImportLights(IMPORTSCENE* scene, IMPORTMESH* reference) {
    if (!scene || !scene->lightCount || !scene->lights)
        return false;
    const float factor = ImportScale(reference);
    if (!m_pLightSet)
        m_pLightSet = new CLightSet(m_pDevice);
    std::vector<std::string> refused;
    for (DWORD i = 0; i < scene->lightCount; ++i) {
        IMPORTLIGHT& light = scene->lights[i];
        // The records carry no names: a light is told by its place in the file.
        if (!LightFits(light, factor)) {
            refused.push_back("light " + std::to_string(i + 1));
            continue;
        }
        light.range *= factor;
        ScaleFloats(light.position, 3, factor);
        m_pLightSet->AddImportedLight(&light);
    }
    TellRefused("These lights were not imported: their positions or ranges are not finite, or lie "
                "outside -2147483648 to 2147483647 once scaled:",
                refused);
    return true;
}
