#include <cstring>
#include <platform/GamePaths.h>
#include <platform/PathLookupBatch.h>
#include <scene/LevelRange.h>
#include <scene/TextureFit.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/CoordinateSetGuard.h>
#include <scene/level/PolySetWriteBack.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Target {
    CZorObject2* object;
    CZorPolygon2* polygon;
    const POLYREC* record;
};

// The first group of each object name, as a walk over the groups from the first would find it.
std::unordered_map<std::string_view, const POLYGROUP*> GroupsByName(const POLYSET& set) {
    std::unordered_map<std::string_view, const POLYGROUP*> groups;
    groups.reserve(set.dwGroupCount);
    for (std::uint32_t g = 0; g < set.dwGroupCount; ++g)
        groups.try_emplace(set.pGroups[g].pszObjectName ? set.pGroups[g].pszObjectName : "", &set.pGroups[g]);
    return groups;
}

// Pairs every selected polygon with its record, walking as the set was built. False when the
// set and the selection differ in any group, count or corner number.
bool PairUp(const POLYSET& set, CZorObject2* objects, CZorObject2* modules, std::vector<Target>& targets) {
    const auto groups = GroupsByName(set);
    std::vector<std::uint32_t> used(set.dwGroupCount, 0);
    std::size_t records = 0;
    for (std::uint32_t g = 0; g < set.dwGroupCount; ++g)
        records += set.pGroups[g].dwPolygonCount;
    targets.reserve(records);
    for (CZorObject2* first : {objects, modules}) {
        for (CZorObject2* object = first; object; object = object->m_pNext) {
            if (!object->m_pShape)
                continue;
            const char* name = object->GetName() ? object->GetName() : "";
            for (CZorPolygon2* p = object->m_pShape->m_pPolygons; p; p = p->m_pNext) {
                if (!object->m_bSelected && !p->m_bSelected)
                    continue;
                const auto found = groups.find(name);
                if (found == groups.end())
                    return false;
                const POLYGROUP* group = found->second;
                std::uint32_t& next = used[std::size_t(group - set.pGroups)];
                if (next >= group->dwPolygonCount)
                    return false;
                const POLYREC& record = group->pPolygons[next++];
                if (record.dwVertexCount != p->m_nVertexCount)
                    return false;
                targets.push_back({object, p, &record});
            }
        }
    }
    for (std::uint32_t g = 0; g < set.dwGroupCount; ++g)
        if (used[g] != set.pGroups[g].dwPolygonCount)
            return false;
    return true;
}

// What the write-back may change in a polygon. A polygon of a shape that several objects place
// (the crates of a level) comes in the set once for each of them, and the studio edits one of
// those copies: a copy is written only in the fields where it differs from the polygon as it
// was, so the copies left alone never undo an edit of another.
struct PolygonTexturing {
    std::vector<float> texCoords;
    std::uint32_t flags = 0;
    std::uint32_t textureId = 0;
    static PolygonTexturing Of(const CZorPolygon2& polygon) {
        return {std::vector<float>(polygon.m_TexCoords.begin(), polygon.m_TexCoords.end()), polygon.m_dwFlags,
                polygon.m_nTextureId};
    }
    bool operator==(const PolygonTexturing&) const = default;
};

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr std::uint32_t kRecordFlags[3] = {0x10u, 0x20u, 0x01u}; // translucent, double-sided, invisible

bool RecordFlag(const POLYREC& record, std::uint32_t bit) {
    return (bit == 0x10u ? record.bTransparent : bit == 0x20u ? record.bDoubleSided : record.bFlag1) != 0;
}

// Writes each coordinate and each flag that `record` changed against `was` into the polygon:
// field by field, so that two copies of one polygon edited in different fields both arrive, and
// where two copies changed the same field the later copy's value stands. A coordinate whose
// texels could not be written as a finite number keeps the value it has.
void WriteFieldEdits(const POLYREC& record, const PolygonTexturing& was, CZorPolygon2& polygon) {
    const std::size_t floats = std::size_t(polygon.m_nVertexCount) * 2;
    if (record.pTexCoords && was.texCoords.size() >= floats && polygon.m_TexCoords.size() >= floats)
        for (std::size_t k = 0; k < floats; ++k)
            if (!SameBits(record.pTexCoords[k], was.texCoords[k]) &&
                scene::TexelCoordinateFits(polygon, k, record.pTexCoords[k]))
                polygon.m_TexCoords[k] = record.pTexCoords[k];
    for (const std::uint32_t bit : kRecordFlags)
        if (RecordFlag(record, bit) != ((was.flags & bit) != 0))
            polygon.m_dwFlags = RecordFlag(record, bit) ? polygon.m_dwFlags | bit : polygon.m_dwFlags & ~bit;
}

// Gives the polygon the record's image when the record changed it, counting the textures added
// to the scene's list. A texture whose size would carry a coordinate past the largest float in
// texels is not given, and not added for it: counted as refused. So is a new one the list cannot
// take, and one whose new identifier polygons of the level already name (a texture the list
// does not hold) while they would not fit its size, which they take as it is added.
void WriteTextureEdit(CZorScene2& scene, const POLYREC& record, const PolygonTexturing& was,
                      CZorPolygon2& polygon, PolySetWriteBack& result) {
    if (!record.pImage || !scene.m_pTextures)
        return;
    CZorTextureList& list = *scene.m_pTextures;
    const std::string name = TextureNameOfImage(record.pImage->pszName);
    const CZorTexture* current = list.FindById(was.textureId);
    if (name.empty() || (current && platform::equalIgnoringCase(current->m_strName, name)))
        return;
    const std::uint32_t count = list.Count();
    const std::uint32_t id = list.Add(name, TEXTURE_NEXT_ID);
    const bool added = list.Count() != count;
    if (!added && !list.FindByName(name)) {
        ++result.texturesListFull;
        return;
    }
    const platform::TexelSize size = scene::TexelSizeOf(list.FindById(id));
    std::size_t notFitting = scene::FitsGivenPicture(polygon, size) ? 0 : 1;
    if (added)
        notFitting += scene::PolygonsNotFitting(scene.m_pShapes, {{id, size}});
    if (notFitting) {
        list.KeepFirst(count);
        result.texturesRefused += notFitting;
        return;
    }
    polygon.SetTexture(id, &list);
    result.texturesAdded += added;
}

} // namespace

std::string TextureNameOfImage(const char* imageName) {
    std::string name = imageName ? imageName : "";
    constexpr const char* kGraphics = "graphics\\";
    if (name.size() > std::strlen(kGraphics) &&
        platform::equalIgnoringCase(std::string_view(name).substr(0, std::strlen(kGraphics)), kGraphics))
        name.erase(0, std::strlen(kGraphics));
    return name;
}

PolySetWriteBack ApplyPolySet(CZorScene2& scene, const POLYSET& set) {
    PolySetWriteBack result;
    std::vector<Target> targets;
    if (!PairUp(set, scene.m_pObjects, scene.m_pModules, targets))
        return result;
    result.matched = true;
    CoordinateSetGuard sets(scene);
    // The studio's new textures are looked up in the game folder, which is read once for them all.
    const platform::PathLookupBatch lookups;
    std::unordered_map<const CZorPolygon2*, PolygonTexturing> before;
    for (const Target& target : targets)
        if (!before.count(target.polygon)) // each copy of a shared polygon would copy it again
            before.emplace(target.polygon, PolygonTexturing::Of(*target.polygon));
    // Coordinates first, for every copy: they are in the form the set was made from (texels of
    // the file for a polygon not yet linked to a texture), which a new texture would change.
    for (const Target& target : targets)
        WriteFieldEdits(*target.record, before.at(target.polygon), *target.polygon);
    for (const Target& target : targets)
        WriteTextureEdit(scene, *target.record, before.at(target.polygon), *target.polygon, result);
    if (!sets.Keep("Texture Polygons")) { // every polygon and the list as they were, drawn as they were
        result.texturesAdded = result.texturesRefused = result.texturesListFull = 0;
        result.coordinateSetsRefused = true;
        return result;
    }
    std::unordered_set<const CZorPolygon2*> changed;
    for (const auto& [polygon, was] : before)
        if (!(PolygonTexturing::Of(*polygon) == was))
            changed.insert(polygon);
    result.polygonsChanged = changed.size();
    // Every object placing a changed polygon is drawn anew, not only the one whose copy was edited.
    // The targets come object by object, each object once, so a repeat can only be the last one.
    std::vector<CZorObject2*> touched;
    for (const Target& target : targets)
        if (changed.count(target.polygon) && (touched.empty() || touched.back() != target.object))
            touched.push_back(target.object);
    for (CZorObject2* object : touched)
        object->BuildVertexBuffer();
    // Polygons that named a new texture's identifier while the list held none take its size now,
    // as Add Textures has them do: the level saves what it shows.
    if (result.texturesAdded)
        FollowTextureSizes(scene);
    return result;
}
