#include <cstring>
#include <platform/PathLookupBatch.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/PolySetWriteBack.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct Target {
    CZorObject2* object;
    CZorPolygon2* polygon;
    const POLYREC* record;
};

const POLYGROUP* GroupNamed(const POLYSET& set, const char* name) {
    for (std::uint32_t g = 0; g < set.dwGroupCount; ++g)
        if (std::strcmp(set.pGroups[g].pszObjectName ? set.pGroups[g].pszObjectName : "", name) == 0)
            return &set.pGroups[g];
    return nullptr;
}

// Pairs every selected polygon with its record, walking as the set was built. False when the
// set and the selection differ in any group, count or corner number.
bool PairUp(const POLYSET& set, CZorObject2* objects, CZorObject2* modules, std::vector<Target>& targets) {
    std::vector<std::uint32_t> used(set.dwGroupCount, 0);
    for (CZorObject2* first : {objects, modules}) {
        for (CZorObject2* object = first; object; object = object->m_pNext) {
            if (!object->m_pShape)
                continue;
            const char* name = object->GetName() ? object->GetName() : "";
            for (CZorPolygon2* p = object->m_pShape->m_pPolygons; p; p = p->m_pNext) {
                if (!object->m_bSelected && !p->m_bSelected)
                    continue;
                const POLYGROUP* group = GroupNamed(set, name);
                if (!group)
                    return false;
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

std::uint32_t FlagsOf(const POLYREC& record, std::uint32_t flags) {
    flags &= ~(0x10u | 0x20u | 0x01u);
    return flags | (record.bTransparent ? 0x10u : 0) | (record.bDoubleSided ? 0x20u : 0) |
           (record.bFlag1 ? 0x01u : 0);
}

} // namespace

std::string TextureNameOfImage(const char* imageName) {
    std::string name = imageName ? imageName : "";
    constexpr const char* kGraphics = "graphics\\";
    if (name.size() > std::strlen(kGraphics) &&
        strncasecmp(name.c_str(), kGraphics, std::strlen(kGraphics)) == 0)
        name.erase(0, std::strlen(kGraphics));
    return name;
}

PolySetWriteBack ApplyPolySet(CZorScene2& scene, const POLYSET& set) {
    PolySetWriteBack result;
    std::vector<Target> targets;
    if (!PairUp(set, scene.m_pObjects, scene.m_pModules, targets))
        return result;
    result.matched = true;
    // The studio's new textures are looked up in the game folder, which is read once for them all.
    const platform::PathLookupBatch lookups;
    std::set<CZorObject2*> touched;
    for (const Target& target : targets) {
        CZorPolygon2& polygon = *target.polygon;
        const POLYREC& record = *target.record;
        bool changed = false;
        const std::size_t floats = std::size_t(polygon.m_nVertexCount) * 2;
        if (record.pTexCoords && polygon.m_TexCoords.size() >= floats &&
            std::memcmp(polygon.m_TexCoords.data(), record.pTexCoords, floats * sizeof(float)) != 0) {
            std::memcpy(polygon.m_TexCoords.data(), record.pTexCoords, floats * sizeof(float));
            changed = true;
        }
        const std::uint32_t flags = FlagsOf(record, polygon.m_dwFlags);
        if (flags != polygon.m_dwFlags) {
            polygon.m_dwFlags = flags;
            changed = true;
        }
        if (record.pImage && scene.m_pTextures) {
            const std::string name = TextureNameOfImage(record.pImage->pszName);
            const CZorTexture* current = scene.m_pTextures->FindById(polygon.m_nTextureId);
            if (!name.empty() && (!current || strcasecmp(current->m_strName.c_str(), name.c_str()) != 0)) {
                const std::uint32_t before = scene.m_pTextures->Count();
                polygon.SetTexture(scene.m_pTextures->Add(name, TEXTURE_NEXT_ID), scene.m_pTextures);
                result.texturesAdded += scene.m_pTextures->Count() - before;
                changed = true;
            }
        }
        if (changed) {
            ++result.polygonsChanged;
            touched.insert(target.object);
        }
    }
    for (CZorObject2* object : touched)
        object->BuildVertexBuffer();
    return result;
}
