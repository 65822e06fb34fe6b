#pragma once

// What fits a picture, for the polygons of a level. A polygon writes its coordinates as texels
// of its texture's picture (platform/FloatRange.h), so a picture of another size changes the
// numbers a save writes for coordinates that stay the same on screen: a finite coordinate of a
// large picture can pass the largest float in texels and be written as infinity. Every way that
// changes the size under existing coordinates (a texture given to a polygon, a texture given
// another picture, an identifier that comes to name a texture) asks here first and refuses the
// change, with a message, where a polygon would not fit.

#include <cstddef>
#include <cstdint>
#include <platform/FloatRange.h>
#include <string>
#include <unordered_map>

class CZorPolygon2;
class CZorShape;
class CZorTexture;

namespace scene {

// The size the polygons of `texture` write their texels with (NULL: no texture, 128 x 128).
platform::TexelSize TexelSizeOf(const CZorTexture* texture);

// Whether the polygon's coordinates stay finite in texels when the picture of its texture takes
// `size` (CZorPolygon2::FollowTextureSize). A coordinate that is no finite number of texels now
// is kept as it is and does not count.
bool FitsResizedPicture(const CZorPolygon2& polygon, platform::TexelSize size);
// The same when the polygon is given a texture of `size` (CZorPolygon2::SetTexture): texels of
// the file are first normalised to the size the polygon has now.
bool FitsGivenPicture(const CZorPolygon2& polygon, platform::TexelSize size);

// The sizes textures are about to take, by identifier.
using PictureSizes = std::unordered_map<std::uint32_t, platform::TexelSize>;
// How many polygons of the shapes would not fit the size their texture identifier takes in
// `sizes`. Only the polygons that follow their texture's size are looked at: those of the shapes
// themselves, as CZorShape::LinkTextures, and those of their sub-shapes too when a fold moves
// them (FoldRepeatedTextures).
std::size_t PolygonsNotFitting(const CZorShape* shapes, const PictureSizes& sizes, bool withSubShapes = false);

// "1 polygon" or "n polygons", and why, for the message of an edit refused for them.
std::string NotFittingReason(std::size_t polygons);
// Why a texture was not added: the list holds as many as a level can (CZorTextureList::IsFull).
std::string TextureListFullReason();

} // namespace scene
