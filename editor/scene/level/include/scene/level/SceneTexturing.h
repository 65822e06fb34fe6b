#pragma once

// The texturing operations of the view's commands, on the polygons of the scene's selection:
// planar texture assignment, shifting, scaling and rotating texture coordinates, flipping
// normals and polygon flags. Each sets the scene's busy flag while it changes geometry, so
// drawing never sees half-changed polygons, and rebuilds the vertex buffers it touched. Each
// returns the number of polygons it changed. Marking the level modified is the caller's.

#include <cstddef>
#include <cstdint>
#include <platform/FloatRange.h>
#include <string>
#include <unordered_set>
#include <vector>

class CZorScene2;
class CZorShape;
class CZorTexture;
class CZorTextureList;

// Planar mapping of every selected polygon that has an owner: the polygons take `textureId`,
// and their coordinates span 0 to 1 over the plane of the first polygon. A selection of zero
// extent along an axis gives 0 on that axis. This and the shift, scale and rotation below are
// refused as a whole, returning 0 polygons and telling why in a scene message, when they would
// give a shape more texture coordinate sets than a level can number (CoordinateSetGuard).
std::uint32_t AssignPlanarTexture(CZorScene2& scene, std::uint32_t textureId);
// What a shift, scale or rotation did: the polygons it went over, and the (u, v) pairs it left
// as they were because the result would be no finite number, or no finite number of texels of
// the polygon's texture (scene/TextureFit.h), for the caller to tell.
struct CoordinateEdit {
    std::uint32_t polygons = 0;
    std::uint32_t pairsKept = 0;
};
CoordinateEdit ShiftSelectedUV(CZorScene2& scene, float du, float dv);
CoordinateEdit ScaleSelectedUV(CZorScene2& scene, float su, float sv);
// Rotates by `degrees` about (cu, cv); direction 0 turns clockwise (the angle is negated).
CoordinateEdit RotateSelectedUV(CZorScene2& scene, float cu, float cv, float degrees, int direction);
// Flips each selected polygon and every polygon of each selected object's shape exactly once,
// however often the selection names it.
std::uint32_t FlipSelectedNormals(CZorScene2& scene);
// Inverts `bit` in the flag word of each selected polygon, once per polygon.
std::uint32_t FlipSelectedPolygonFlag(CZorScene2& scene, std::uint32_t bit);
// After textures were added to the list or given other pictures: every polygon of the level
// takes the size its texture has now (CZorShape::LinkTextures), so the coordinates it shows
// are the ones a save writes and a reload reads. Objects whose coordinates changed (texels of
// a texture the level did not list before) are rebuilt. Returns the number of such polygons.
std::uint32_t FollowTextureSizes(CZorScene2& scene);

// Draws anew every object (module or placed object) of the scene that places one of `shapes`.
void RebuildObjectsPlacing(CZorScene2& scene, const std::unordered_set<const CZorShape*>& shapes);

// Adds the texture `name` as Add Textures does (a new identifier, CZorTextureList::NewId).
// Polygons that named that identifier while the list held no texture of it take its size: when
// the coordinates of one would then pass the largest float in texels, the texture is not added
// (notFitting, how many). A list that can take no more textures (listFull) is left as it is.
struct TextureAddition {
    bool listFull = false;
    std::size_t notFitting = 0;
    bool Refused() const { return listFull || notFitting; }
};
TextureAddition AddTextureIfItFits(CZorScene2& scene, const std::string& name);
// How many polygons Remove Unused would give a texture whose size they do not fit: a polygon
// naming an identifier that no texture has takes the texture that renumbering gives it
// (PlanUnusedTextureRemoval, the removal's own plan).
std::size_t PolygonsNotFittingUnusedRemoval(const CZorScene2& scene);
// How many polygons of `shapes` (and their sub-shapes) would not fit the size they end on when
// every texture of `replaced` (textures of `list`) takes the picture `newName` of `size` and the
// list then keeps one texture per picture (KeepOneTexturePerPicture): the replaced textures'
// polygons, and those of every texture folded into another.
std::size_t PolygonsNotFittingReplacement(const CZorShape* shapes, const CZorTextureList& list,
                                          const std::vector<CZorTexture*>& replaced,
                                          const std::string& newName, platform::TexelSize size);
// After a texture was given the picture of another one the list holds (A-Z folded): one
// texture is kept for it, every polygon of the level that used either uses that one, with the
// coordinates it had on the picture (FoldRepeatedTextures), and the objects of the shapes whose
// polygons moved are rebuilt. Returns the number of textures removed.
std::uint32_t KeepOneTexturePerPicture(CZorScene2& scene);
