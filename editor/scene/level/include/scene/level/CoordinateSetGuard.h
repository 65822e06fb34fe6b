#pragma once

// Keeps an edit of the selected polygons' textures or coordinates (Assign Texture, Shift, Scale
// and Rotate UV, the texture studio's write-back) within the texture coordinate sets a level
// file can number in one shape (scene/level/CoordinateSetLimit.h). Made before the edit, it
// takes what the polygons of the selection's shapes hold; after it, Keep either lets the edit
// stand or gives everything back and tells the designer why.
//
// Only a shape of more polygons than the limit can pass it (each polygon has one set): for all
// others the guard takes and counts nothing.

#include <cstdint>
#include <scene/ZorPolygon2.h>
#include <utility>
#include <vector>

class CZorScene2;
class CZorShape;

class CoordinateSetGuard {
public:
    explicit CoordinateSetGuard(CZorScene2& scene);
    CoordinateSetGuard(const CoordinateSetGuard&) = delete;
    CoordinateSetGuard& operator=(const CoordinateSetGuard&) = delete;

    // True when every shape of the selection holds no more sets than a level can number, or no
    // more than it held before (a level read with more may be mended). Otherwise the polygons of
    // those shapes get back all they held, the texture list drops the textures the edit added,
    // the objects placing the shapes are drawn anew, the designer is told under `caption` (a
    // scene message), and false: nothing of the edit remains.
    bool Keep(const char* caption);

private:
    struct TakenShape {
        CZorShape* shape = nullptr;
        std::uint32_t setsBefore = 0;
        std::vector<std::pair<CZorPolygon2*, CZorPolygon2::TexturingState>> polygons;
    };
    void GiveBack();

    CZorScene2& m_scene;
    std::uint32_t m_textureCount = 0;
    std::vector<TakenShape> m_shapes;
};
