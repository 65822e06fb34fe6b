#pragma once

// Bringing an edited copy of the selected-polygon set back into the scene. The set carries no
// pointers to the scene's polygons: its groups and records follow the order in which
// CollectSelectedPolygons walks the scene, so the same walk finds each record's polygon again.

#include <cstddef>
#include <scene/level/PolySet.h>

class CZorScene2;

struct PolySetWriteBack {
    bool matched = false;            // the set has the shape of the scene's selection
    std::size_t polygonsChanged = 0; // polygons whose coordinates, flags or texture changed
    std::size_t texturesAdded = 0;   // textures the scene's list did not hold yet
    // Polygons not given the image their copy chose: in texels of its picture their
    // coordinates, or those of polygons that name the identifier it would be given, would pass
    // the largest float (scene/TextureFit.h). Counted by the polygons that would not fit.
    std::size_t texturesRefused = 0;
    // Polygons not given the image their copy chose: the level's list can take no more
    // textures (CZorTextureList::IsFull).
    std::size_t texturesListFull = 0;
    // Nothing was written: a shape would have held more texture coordinate sets than a level
    // can number (CoordinateSetGuard, which told the designer).
    bool coordinateSetsRefused = false;
};

// Writes each record's texture coordinates, its transparent, double-sided and invisible flags
// and its image (by name; a texture the list lacks is added) into the polygon it was made
// from, and rebuilds the vertex buffers of the objects touched. A set that does not match the
// scene's selection (another group, polygon or corner count) changes nothing. A polygon whose
// shape several objects place comes once for each of them: what any copy changed is written,
// field by field (each coordinate, each flag, the image), and the copies left as they were
// change nothing; where two copies changed the same field, the later copy's value stands. A
// coordinate or image that would make the polygon's texels overflow a float is not written; the
// images are counted, for the caller to tell. Polygons that named a new texture's identifier
// while the list held none take its size. A write-back that would give a shape more texture
// coordinate sets than a level can number is refused as a whole.
PolySetWriteBack ApplyPolySet(CZorScene2& scene, const POLYSET& set);

// The texture-list name of an image name: a leading "graphics\" (any case) is dropped, since
// the list names its textures below the graphics folder.
std::string TextureNameOfImage(const char* imageName);
