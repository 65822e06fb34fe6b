/*
 * Deep-copies a polygon set: images with their name strings first, then groups with their names
 * and polygon records, each record getting its own vertex arrays and an image pointer redirected
 * into the copy's own image array. Every buffer comes from calloc, so pointers not yet filled are
 * null and FreePolySetCopy can free any partial copy.
 */
#include <cstdlib>
#include <cstring>
#include <modulekit/PolySetCopy.h>

namespace modulekit {

namespace {

template <typename T> T* AllocateZeroed(std::size_t count) {
    // A zero count still asks for one element, so a null result only ever means the allocation
    // failed, never that the source was empty.
    return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

float* DuplicateFloats(const float* source, std::size_t count) {
    float* copy = AllocateZeroed<float>(count);
    if (copy && source && count)
        std::memcpy(copy, source, count * sizeof(float));
    return copy;
}

void FreeRecordArrays(POLYREC& record) {
    std::free(record.pPositions);
    std::free(record.pNormals);
    std::free(record.pTexCoords);
    record.pPositions = record.pNormals = record.pTexCoords = nullptr;
}

bool CopyRecord(const POLYSET& source, POLYSET& copy, const POLYREC& from, POLYREC& to) {
    to = from;
    const std::size_t n = from.dwVertexCount;
    // Three floats per vertex for positions and normals, two for texture coordinates; a null
    // source array still yields a zeroed array of that size.
    to.pPositions = DuplicateFloats(from.pPositions, n * 3);
    to.pNormals = DuplicateFloats(from.pNormals, n * 3);
    to.pTexCoords = DuplicateFloats(from.pTexCoords, n * 2);
    // The image is matched by its index in the source set, so the copied record points at the
    // corresponding copied image, or is null when its source pointer lies outside the source's
    // images.
    const int index = FindPolySetImage(&source, from.pImage);
    to.pImage = index >= 0 ? &copy.pImages[index] : nullptr;
    if (!to.pPositions || !to.pNormals || !to.pTexCoords) {
        FreeRecordArrays(to);
        return false;
    }
    return true;
}

bool CopyGroup(const POLYSET& source, POLYSET& copy, const POLYGROUP& from, POLYGROUP& to) {
    to.pszObjectName = CopyPolySetText(from.pszObjectName);
    to.pPolygons = AllocateZeroed<POLYREC>(from.dwPolygonCount);
    if (!to.pszObjectName || !to.pPolygons)
        return false;
    for (std::uint32_t r = 0; r < from.dwPolygonCount; ++r) {
        if (!CopyRecord(source, copy, from.pPolygons[r], to.pPolygons[r]))
            return false;
        // Raised only after a record succeeds; a failed record has already freed its own arrays,
        // so leaving it uncounted avoids freeing them twice.
        to.dwPolygonCount = r + 1;
    }
    return true;
}

} // namespace

int FindPolySetImage(const POLYSET* set, const POLYIMAGE* image) {
    if (!set || !image || !set->pImages)
        return -1;
    for (std::uint32_t i = 0; i < set->dwImageCount; ++i)
        if (&set->pImages[i] == image)
            return int(i);
    return -1;
}

POLYSET* CopyPolySet(const POLYSET* source) {
    if (!source)
        return nullptr;
    POLYSET* copy = AllocateZeroed<POLYSET>(1);
    if (!copy)
        return nullptr;
    // Counts grow as parts are made, so a copy abandoned half-way frees exactly what it holds.
    copy->pImages = AllocateZeroed<POLYIMAGE>(source->dwImageCount);
    copy->pGroups = AllocateZeroed<POLYGROUP>(source->dwGroupCount);
    bool complete = copy->pImages && copy->pGroups;
    for (std::uint32_t i = 0; complete && i < source->dwImageCount; ++i) {
        const POLYIMAGE& from = source->pImages[i];
        POLYIMAGE& to = copy->pImages[i];
        to = from;
        to.pszName = CopyPolySetText(from.pszName);
        to.pszSecondName = CopyPolySetText(from.pszSecondName);
        copy->dwImageCount = i + 1;
        complete = to.pszName && to.pszSecondName;
    }
    for (std::uint32_t g = 0; complete && g < source->dwGroupCount; ++g) {
        // Counted before copying, unlike images, so a group that CopyGroup leaves half-made is
        // still reached and freed by FreePolySetCopy.
        copy->dwGroupCount = g + 1;
        complete = CopyGroup(*source, *copy, source->pGroups[g], copy->pGroups[g]);
    }
    if (!complete) {
        FreePolySetCopy(copy);
        return nullptr;
    }
    return copy;
}

void FreePolySetCopy(POLYSET* set) {
    if (!set)
        return;
    for (std::uint32_t g = 0; g < set->dwGroupCount && set->pGroups; ++g) {
        POLYGROUP& group = set->pGroups[g];
        for (std::uint32_t r = 0; r < group.dwPolygonCount && group.pPolygons; ++r)
            FreeRecordArrays(group.pPolygons[r]);
        std::free(group.pPolygons);
        std::free(group.pszObjectName);
    }
    std::free(set->pGroups);
    for (std::uint32_t i = 0; i < set->dwImageCount && set->pImages; ++i) {
        std::free(set->pImages[i].pszName);
        std::free(set->pImages[i].pszSecondName);
    }
    std::free(set->pImages);
    std::free(set);
}

} // namespace modulekit
