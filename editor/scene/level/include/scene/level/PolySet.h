#pragma once

// The selected-polygon set: a self-contained copy of the selected polygons, grouped by the
// name of their object, with the textures they use stored once. It crosses into the texture
// studio and the object gallery, which read and copy it; FreePolySet frees it.

#include <cstdint>
#include <cstdlib>
#include <cstring>

class CDibBitmap;
class CZorObject2;
class CZorPolygon2;
class CZorTextureList;

struct POLYIMAGE {
    const CDibBitmap* hBitmap; // the scene's own bitmap, not owned
    std::uint32_t dwWidth;
    std::uint32_t dwHeight;
    char* pszName;       // owned
    char* pszSecondName; // owned
};

struct POLYREC {
    std::uint32_t dwVertexCount;
    std::uint8_t bTransparent; // polygon flag 0x10
    std::uint8_t bDoubleSided; // polygon flag 0x20
    std::uint8_t bFlag1;       // polygon flag 0x01
    std::uint8_t bZero;
    float* pPositions; // three per vertex, owned
    float* pNormals;   // three per vertex, owned
    float* pTexCoords; // two per vertex, owned
    float vNormal[3];
    std::uint32_t dwZero;
    POLYIMAGE* pImage; // into the set's image array, or NULL
};

struct POLYGROUP {
    std::uint32_t dwPolygonCount;
    POLYREC* pPolygons;
    char* pszObjectName; // owned
};

struct POLYSET {
    std::uint32_t dwImageCount;
    POLYIMAGE* pImages;
    std::uint32_t dwGroupCount;
    POLYGROUP* pGroups;
};

POLYSET* NewPolySet();
// Adds one polygon of `object` to the group of the object's name. False when the polygon
// cannot be added (no object or polygon, or memory ran out).
bool AddPolygonToPolySet(POLYSET* set, CZorObject2* object, CZorPolygon2* polygon, CZorTextureList* textures);
// Fills `record` with one polygon of `object` as AddPolygonToPolySet adds it to a group (its
// image, when it has one, joins the set's images). False, the record empty, when memory ran out.
bool MakePolySetRecord(POLYSET* set, CZorObject2* object, CZorPolygon2* polygon, CZorTextureList* textures,
                       POLYREC& record);
// The entry for this image (an equal one is shared); NULL when memory ran out.
POLYIMAGE* AddPolySetImage(POLYSET* set, const CDibBitmap* bitmap, const std::uint32_t size[2],
                           const char* name, const char* secondName);
// Adds the selected polygons of every object of the chain from `first` on (all of an object's
// polygons when the object itself is selected), as AddPolygonToPolySet would one by one, at a
// cost that follows the number of polygons whatever the number of groups.
void AddSelectedPolygonsOfChain(POLYSET* set, CZorObject2* first, CZorTextureList* textures);
void FreePolySet(POLYSET* set);
// A C-heap copy of a text for a set's names ("" for NULL), freed with the set; NULL when memory ran out.
// Inline, so the modules that copy sets share it through this header alone.
inline char* CopyPolySetText(const char* text) {
    if (!text)
        text = "";
    const std::size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}
