/*
 * Decides whether a polygon's texture coordinates would still fit a level's number range after its
 * picture changes size. Also counts the polygons that would not fit and words the reasons for a
 * message.
 */
#include <scene/TextureFit.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>

namespace scene {

platform::TexelSize TexelSizeOf(const CZorTexture* texture) {
    return platform::texelSizeOf(texture, &CZorTexture::m_nWidth, &CZorTexture::m_nHeight);
}

namespace {

platform::TexelSize SizeOf(const CZorPolygon2& polygon) {
    return {polygon.m_nTexWidth, polygon.m_nTexHeight};
}

// Normalised coordinates written at `size`: each one that gives finite texels now still does.
bool NormalisedFit(const CZorPolygon2& polygon, platform::TexelSize size) {
    const platform::TexelSize now = SizeOf(polygon);
    // A coordinate that already fails at the current size is not held against the new one; only
    // one that fits now but would not fit at the new size fails.
    for (std::size_t i = 0; i < polygon.m_TexCoords.size(); ++i) {
        const float c = polygon.m_TexCoords[i];
        if (platform::texelFits(c, i, now) && !platform::texelFits(c, i, size))
            return false;
    }
    return true;
}

} // namespace

bool FitsResizedPicture(const CZorPolygon2& polygon, platform::TexelSize size) {
    // Texels of the file are either normalised to the new size (and give the same texels back)
    // or kept as read.
    return polygon.HasTexelCoordinates() || NormalisedFit(polygon, size);
}

bool FitsGivenPicture(const CZorPolygon2& polygon, platform::TexelSize size) {
    if (!polygon.HasTexelCoordinates())
        return NormalisedFit(polygon, size);
    // Below type 7 they stay the texels of the file for good.
    if (polygon.m_dwType < 7)
        return true;
    // From type 7 up, a texel is turned into a normalised value by the current size and checked at
    // the new size: texel 64 of a 128-wide picture gives 0.5. Odd indices use the height and even
    // indices the width.
    const platform::TexelSize now = SizeOf(polygon);
    for (std::size_t i = 0; i < polygon.m_TexCoords.size(); ++i) {
        const float texels = polygon.m_TexCoords[i];
        if (!std::isfinite(texels))
            continue;
        const float normalised = static_cast<float>(double(texels) / (i % 2 ? now.height : now.width));
        if (!platform::texelFits(normalised, i, size))
            return false;
    }
    return true;
}

// Counts only polygons whose texture id has an entry in `sizes`, and goes one level into
// sub-shapes, not into their own sub-shapes.
std::size_t PolygonsNotFitting(const CZorShape* shapes, const PictureSizes& sizes, bool withSubShapes) {
    if (sizes.empty())
        return 0;
    std::size_t count = 0;
    auto countIn = [&](const CZorShape& shape) {
        for (const CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
            if (const auto size = sizes.find(p->m_nTextureId); size != sizes.end())
                count += !FitsResizedPicture(*p, size->second);
    };
    for (const CZorShape* shape = shapes; shape; shape = shape->m_pNext) {
        countIn(*shape);
        if (withSubShapes)
            for (const CZorShape* sub : shape->m_SubShapes)
                countIn(*sub);
    }
    return count;
}

std::string NotFittingReason(std::size_t polygons) {
    // The wording switches between singular and plural: "1 polygon has" or, for example, "3
    // polygons have".
    return (polygons == 1 ? std::string("1 polygon has") : std::to_string(polygons) + " polygons have") +
           " texture coordinates that would pass the largest number a level can hold in texels of "
           "that picture.";
}

std::string TextureListFullReason() {
    return "a level holds at most " + std::to_string(kMaxTextures) +
           " textures, each with its own number up to " + std::to_string(kLargestTextureId) + ".";
}

} // namespace scene
