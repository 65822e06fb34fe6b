/*
 * Builds a POLYSET in C heap memory. Polygons are grouped by their object's name, and each polygon
 * becomes a record holding its own copies of positions, normals and texture coordinates. Each
 * texture a record uses is entered once in the set's image list, and the record points into that
 * list. Arrays grow one element at a time with realloc, so growing the image array can move it,
 * and the records' image pointers are then re-pointed. FreePolySet frees everything the set holds,
 * names included, but not the bitmaps.
 */
#include "PolySetBuilder.h"

#include <cstdlib>
#include <cstring>
#include <platform/GamePaths.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/PolySet.h>
#include <scene/level/ZorObject2.h>

namespace {

// Null counts as the empty string, so a null name matches an empty one, and case is ignored.
bool SameText(const char* a, const char* b) {
    return platform::equalIgnoringCase(a ? a : "", b ? b : "");
}

// Grows an array by one zeroed element; false (the array unchanged) when memory ran out.
template <typename T> bool GrowByOne(T*& array, std::uint32_t count) {
    // The count stays the caller's to raise after it fills the new element, which starts all zero.
    auto* grown = static_cast<T*>(std::realloc(array, (static_cast<std::size_t>(count) + 1) * sizeof(T)));
    if (!grown)
        return false;
    std::memset(&grown[count], 0, sizeof(T));
    array = grown;
    return true;
}

// Only the record's three vertex arrays are freed; its image belongs to the set's image list.
void FreeRecord(POLYREC& r) {
    std::free(r.pTexCoords);
    std::free(r.pNormals);
    std::free(r.pPositions);
}

} // namespace

// The zeroed set has counts of 0 and null arrays, which realloc and free both accept.
POLYSET* NewPolySet() {
    return static_cast<POLYSET*>(std::calloc(1, sizeof(POLYSET)));
}

POLYIMAGE* AddPolySetImage(POLYSET* set, const CDibBitmap* bitmap, const std::uint32_t size[2],
                           const char* name, const char* secondName) {
    if (!set || !size)
        return nullptr;
    // An image with the same width, height and both names is reused, so polygons with the same
    // texture share one entry; the first match in list order wins.
    for (std::uint32_t i = 0; i < set->dwImageCount; ++i) {
        POLYIMAGE& image = set->pImages[i];
        if (image.dwWidth == size[0] && image.dwHeight == size[1] && SameText(image.pszName, name) &&
            SameText(image.pszSecondName, secondName))
            return &image;
    }
    // Both names are copied before the array grows, so a failure at any of the three steps leaves
    // the set as it was.
    char* nameCopy = CopyPolySetText(name);
    char* secondCopy = CopyPolySetText(secondName);
    // The old address only serves to find the index each record pointed at.
    const auto oldAddress = reinterpret_cast<std::uintptr_t>(set->pImages);
    if (!nameCopy || !secondCopy || !GrowByOne(set->pImages, set->dwImageCount)) {
        std::free(nameCopy);
        std::free(secondCopy);
        return nullptr;
    }
    POLYIMAGE& image = set->pImages[set->dwImageCount];
    image.hBitmap = bitmap;
    image.dwWidth = size[0];
    image.dwHeight = size[1];
    image.pszName = nameCopy;
    image.pszSecondName = secondCopy;
    if (reinterpret_cast<std::uintptr_t>(set->pImages) != oldAddress) {
        // Re-point by index: the records' old pointers are only compared as numbers, never read.
        for (std::uint32_t g = 0; g < set->dwGroupCount; ++g) {
            POLYGROUP& group = set->pGroups[g];
            for (std::uint32_t r = 0; r < group.dwPolygonCount; ++r) {
                POLYREC& record = group.pPolygons[r];
                if (!record.pImage)
                    continue;
                const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(record.pImage);
                // For example, a record that pointed two entries past the old base gets
                // &pImages[2]. An offset at or past the old count, or a pointer below the old base
                // (which wraps to a huge index), becomes null.
                const std::uintptr_t index = (at - oldAddress) / sizeof(POLYIMAGE);
                record.pImage = index < set->dwImageCount ? &set->pImages[index] : nullptr;
            }
        }
    }
    // The count rises only now, after re-pointing checked indexes against the old count, so no
    // record is mapped to the new entry.
    ++set->dwImageCount;
    return &image;
}

bool AddPolygonToPolySet(POLYSET* set, CZorObject2* object, CZorPolygon2* polygon,
                         CZorTextureList* textures) {
    if (!set || !object || !polygon)
        return false;
    // Groups are matched by exact, case-sensitive name, and a nameless object joins the group
    // whose name is the empty string.
    const char* objectName = object->GetName() ? object->GetName() : "";
    POLYGROUP* group = nullptr;
    for (std::uint32_t g = 0; g < set->dwGroupCount && !group; ++g)
        if (std::strcmp(set->pGroups[g].pszObjectName, objectName) == 0)
            group = &set->pGroups[g];
    if (!group) {
        char* name = CopyPolySetText(objectName);
        if (!name || !GrowByOne(set->pGroups, set->dwGroupCount)) {
            std::free(name);
            return false;
        }
        // The new group is zeroed by GrowByOne, so it has no polygons and a null array.
        group = &set->pGroups[set->dwGroupCount++];
        group->pszObjectName = name;
    }
    POLYREC record{};
    // If the record cannot be made, a group created just above stays in the set with no polygons.
    if (!MakePolySetRecord(set, object, polygon, textures, record))
        return false;
    // The group array does not move while images are added; `group` is still valid here.
    if (!GrowByOne(group->pPolygons, group->dwPolygonCount)) {
        FreeRecord(record);
        return false;
    }
    // The record is copied by value, and its arrays now belong to the group.
    group->pPolygons[group->dwPolygonCount++] = record;
    return true;
}

bool MakePolySetRecord(POLYSET* set, CZorObject2* object, CZorPolygon2* polygon, CZorTextureList* textures,
                       POLYREC& record) {
    record = POLYREC{};
    const std::uint32_t n = polygon->m_nVertexCount;
    record.dwVertexCount = n;
    record.bTransparent = (polygon->m_dwFlags & 0x10) ? 1 : 0;
    record.bDoubleSided = (polygon->m_dwFlags & 0x20) ? 1 : 0;
    record.bFlag1 = (polygon->m_dwFlags & 0x01) ? 1 : 0;
    for (int a = 0; a < 3; ++a)
        record.vNormal[a] = polygon->m_vNormal[a];
    const std::size_t floats3 = static_cast<std::size_t>(n) * 3;
    // A polygon with no vertices still gets one-element arrays, so a record that succeeds never
    // holds a null vertex array.
    record.pPositions = static_cast<float*>(std::calloc(floats3 ? floats3 : 1, sizeof(float)));
    record.pNormals = static_cast<float*>(std::calloc(floats3 ? floats3 : 1, sizeof(float)));
    record.pTexCoords = static_cast<float*>(std::calloc(n ? n * 2 : 1, sizeof(float)));
    if (!record.pPositions || !record.pNormals || !record.pTexCoords) {
        FreeRecord(record);
        record = POLYREC{};
        return false;
    }
    // A polygon without a shape (a merged object) or with an index past the shape's vertices
    // contributes zeros for those vertices.
    const CZorShape* shape = object->m_pShape ? object->m_pShape : polygon->m_pShape;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::size_t index = k < polygon->m_Indices.size() ? polygon->m_Indices[k] : SIZE_MAX;
        // An index is used only when its whole triple lies inside the array; index 4, for example,
        // needs at least 15 floats. Positions and normals are tested separately, so a shape with
        // fewer normals still gives its positions.
        if (shape && index != SIZE_MAX && index * 3 + 2 < shape->m_Vertices.size())
            std::memcpy(&record.pPositions[k * 3], &shape->m_Vertices[index * 3], 3 * sizeof(float));
        if (shape && index != SIZE_MAX && index * 3 + 2 < shape->m_Normals.size())
            std::memcpy(&record.pNormals[k * 3], &shape->m_Normals[index * 3], 3 * sizeof(float));
        // Texture coordinates come from the polygon itself, two floats per corner in corner order,
        // and not through the vertex index.
        if (k * 2 + 1 < polygon->m_TexCoords.size())
            std::memcpy(&record.pTexCoords[k * 2], &polygon->m_TexCoords[k * 2], 2 * sizeof(float));
    }

    // With no list, an unknown texture id or a failed image entry, pImage stays null and the
    // record still succeeds.
    if (textures) {
        if (const CZorTexture* texture = textures->FindById(polygon->m_nTextureId)) {
            const std::uint32_t size[2] = {texture->m_nWidth, texture->m_nHeight};
            const char* name = texture->m_strName.c_str();
            // The texture's name is used as both names of the image.
            record.pImage = AddPolySetImage(set, texture->m_pBitmap.get(), size, name, name);
        }
    }
    return true;
}

void AddSelectedPolygonsOfChain(POLYSET* set, CZorObject2* first, CZorTextureList* textures) {
    if (!set)
        return;
    PolySetBuilder builder(set);
    for (CZorObject2* object = first; object; object = object->m_pNext) {
        if (!object->m_pShape)
            continue;
        // Every polygon of a selected object is added, but only the selected polygons of an
        // unselected one; objects without a shape are skipped.
        for (CZorPolygon2* p = object->m_pShape->m_pPolygons; p; p = p->m_pNext)
            if (object->m_bSelected || p->m_bSelected)
                builder.Add(object, p, textures);
    }
}

void FreePolySet(POLYSET* set) {
    if (!set)
        return;
    // Each group's records, name and polygon array are freed before the group array, and the image
    // names before the image array; the bitmaps the images point at are left alone.
    for (std::uint32_t g = 0; g < set->dwGroupCount; ++g) {
        POLYGROUP& group = set->pGroups[g];
        for (std::uint32_t r = 0; r < group.dwPolygonCount; ++r)
            FreeRecord(group.pPolygons[r]);
        std::free(group.pszObjectName);
        std::free(group.pPolygons);
    }
    std::free(set->pGroups);
    for (std::uint32_t i = 0; i < set->dwImageCount; ++i) {
        std::free(set->pImages[i].pszSecondName);
        std::free(set->pImages[i].pszName);
    }
    std::free(set->pImages);
    std::free(set);
}
