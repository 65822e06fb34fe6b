#pragma once

// Small selected-polygon sets built in code for the modules' tests, laid out and allocated
// the way the editor builds its own.

#include <QImage>
#include <memory>
#include <modulekit/PolySetCopy.h>
#include <scene/DibBitmap.h>
#include <string>
#include <vector>

namespace fixture {

struct PolygonDesc {
    std::vector<float> positions; // three per corner
    std::vector<float> uvs;       // two per corner
    int image = -1;               // index into the set's images, -1 none
    std::uint8_t transparent = 0, doubleSided = 0, invisible = 0;
};

struct GroupDesc {
    std::string name;
    std::vector<PolygonDesc> polygons;
};

// Owns the bitmaps the set's images point at.
struct OwnedSet {
    POLYSET* set = nullptr;
    std::vector<std::unique_ptr<CDibBitmap>> bitmaps;
    OwnedSet() = default;
    OwnedSet(OwnedSet&&) = default;
    ~OwnedSet() { modulekit::FreePolySetCopy(set); }
};

// Images are solid squares of the given sizes and colours (0xRRGGBB), named "walls\imgN.rim"
// (second name "GRAPHICS\WALLS\IMGN.RIM").
OwnedSet MakeSet(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& imageSizes,
                 const std::vector<GroupDesc>& groups, std::uint32_t colour = 0x806040);

// A unit quad (corners counter-clockwise seen from +z) at depth z, UVs 0..1.
PolygonDesc Quad(float z, int image = 0, float size = 10.0f);
PolygonDesc Triangle(float z, int image = 0);

// The pixels of a picture whose colour (alpha aside) is not `background`.
int PixelsOtherThan(const QImage& picture, QRgb background);

} // namespace fixture
