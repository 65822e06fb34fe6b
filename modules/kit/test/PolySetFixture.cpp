/*
 * Builds POLYSET test data in memory from calloc, which OwnedSet's destructor releases with
 * FreePolySetCopy while OwnedSet keeps ownership of the bitmaps. Each image is a solid bitmap.
 * Each polygon gets its positions, its UVs and a normal of (0, 0, -1) at every corner, and its
 * image index becomes a pointer into the set's own table. Quad and Triangle give ready
 * descriptors, and PixelsOtherThan counts the pixels of rendered pictures.
 */
#include "PolySetFixture.h"

#include <cstdlib>
#include <cstring>

namespace fixture {

namespace {
float* Floats(const std::vector<float>& values, std::size_t count) {
    // At least one float is allocated, so a zero count still yields a pointer. Values beyond count
    // are dropped, and a short vector leaves trailing zeros.
    auto* out = static_cast<float*>(std::calloc(count ? count : 1, sizeof(float)));
    std::memcpy(out, values.data(), std::min(count, values.size()) * sizeof(float));
    return out;
}
} // namespace

OwnedSet MakeSet(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& imageSizes,
                 const std::vector<GroupDesc>& groups, std::uint32_t colour) {
    OwnedSet owned;
    owned.set = static_cast<POLYSET*>(std::calloc(1, sizeof(POLYSET)));
    POLYSET& set = *owned.set;
    set.dwImageCount = std::uint32_t(imageSizes.size());
    // One extra zeroed record, which also keeps the pointer non-null when there are no images.
    set.pImages = static_cast<POLYIMAGE*>(std::calloc(imageSizes.size() + 1, sizeof(POLYIMAGE)));
    for (std::size_t i = 0; i < imageSizes.size(); ++i) {
        auto bitmap = std::make_unique<CDibBitmap>(imageSizes[i].first, imageSizes[i].second);
        for (std::uint32_t y = 0; y < bitmap->Height(); ++y)
            for (std::uint32_t x = 0; x < bitmap->Width(); ++x)
                bitmap->SetPixel(x, y, std::uint8_t(colour >> 16), std::uint8_t((colour >> 8) + i * 40),
                                 std::uint8_t(colour));
        POLYIMAGE& image = set.pImages[i];
        // The raw pointer stays valid after the unique_ptr is moved into owned.bitmaps, since
        // moving the unique_ptr leaves the bitmap where it is.
        image.hBitmap = bitmap.get();
        image.dwWidth = imageSizes[i].first;
        image.dwHeight = imageSizes[i].second;
        const std::string name = "walls\\img" + std::to_string(i) + ".rim";
        const std::string second = "GRAPHICS\\WALLS\\IMG" + std::to_string(i) + ".RIM";
        image.pszName = CopyPolySetText(name.c_str());
        image.pszSecondName = CopyPolySetText(second.c_str());
        owned.bitmaps.push_back(std::move(bitmap));
    }
    set.dwGroupCount = std::uint32_t(groups.size());
    set.pGroups = static_cast<POLYGROUP*>(std::calloc(groups.size() + 1, sizeof(POLYGROUP)));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        POLYGROUP& group = set.pGroups[g];
        group.pszObjectName = CopyPolySetText(groups[g].name.c_str());
        group.dwPolygonCount = std::uint32_t(groups[g].polygons.size());
        group.pPolygons = static_cast<POLYREC*>(std::calloc(groups[g].polygons.size() + 1, sizeof(POLYREC)));
        for (std::size_t p = 0; p < groups[g].polygons.size(); ++p) {
            const PolygonDesc& desc = groups[g].polygons[p];
            POLYREC& record = group.pPolygons[p];
            // The corner count comes from the positions, and one or two leftover floats are
            // ignored. UVs are cut or zero-filled to two per corner.
            const std::uint32_t n = std::uint32_t(desc.positions.size() / 3);
            record.dwVertexCount = n;
            record.bTransparent = desc.transparent;
            record.bDoubleSided = desc.doubleSided;
            // The descriptor's invisible flag is stored in bFlag1.
            record.bFlag1 = desc.invisible;
            record.pPositions = Floats(desc.positions, n * 3);
            std::vector<float> normals;
            for (std::uint32_t k = 0; k < n; ++k)
                normals.insert(normals.end(), {0, 0, -1});
            record.pNormals = Floats(normals, n * 3);
            record.pTexCoords = Floats(desc.uvs, n * 2);
            record.vNormal[2] = -1;
            // Points into this set's own image table, and a negative index leaves no image.
            record.pImage = desc.image >= 0 ? &set.pImages[desc.image] : nullptr;
        }
    }
    return owned;
}

PolygonDesc Quad(float z, int image, float size) {
    PolygonDesc quad;
    // Corners run (-s,-s), (-s,s), (s,s), (s,-s), so the default size 10 gives a square of side
    // 20.
    quad.positions = {-size, -size, z, -size, size, z, size, size, z, size, -size, z};
    quad.uvs = {0, 1, 0, 0, 1, 0, 1, 1};
    quad.image = image;
    return quad;
}

PolygonDesc Triangle(float z, int image) {
    PolygonDesc triangle;
    triangle.positions = {0, 0, z, 0, 10, z, 10, 0, z};
    triangle.uvs = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    triangle.image = image;
    return triangle;
}

int PixelsOtherThan(const QImage& picture, QRgb background) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
    return count;
}

} // namespace fixture
