#pragma once

// A face record names its polygon's texture coordinate set in 16 bits, so a shape holds at most
// CUvSetChain::kMaxSets sets as its writer counts them (equal sets shared). That is what memory
// accepts: an edit that would pass it is refused where it is made (CoordinateSetGuard), a merge
// or an import leaves out a shape past it, the writer never writes such a shape, and a level
// holding one (written by another tool) is told when opened and kept as it is on disk.

#include <cstdint>
#include <string>
#include <vector>

class CZorScene2;
class CZorShape;

namespace scene {

// Whether the shape and each of its sub-shapes hold no more sets than a level can number. A shape
// of no more polygons than that cannot pass it (each polygon has one set) and is not counted.
bool CoordinateSetsFit(const CZorShape& shape);

// A shape of the scene (or one of its sub-shapes) past the limit.
struct ShapePastSets {
    const CZorShape* shape = nullptr; // the scene's shape
    std::string part;                 // "" for the shape itself, else "sub-shape 2" and so on
    std::uint32_t sets = 0;
};
std::vector<ShapePastSets> ShapesPastCoordinateSets(const CZorScene2& scene);

// The shape as the designer finds it: "shape 12 (Module "hall")", after the first module or
// object placing it, or "shape 12" when none does.
std::string ShapeLabel(const CZorScene2& scene, const CZorShape& shape);

// What opening a level with such shapes tells ("" when there are none), and why a save of it is
// refused ("" when it may be saved).
std::string DescribeShapesPastCoordinateSets(const CZorScene2& scene);
std::string CoordinateSetSaveRefusal(const CZorScene2& scene);

// The limit's own sentence, for every message that names it.
std::string CoordinateSetsPastText(const std::string& shape, std::uint32_t sets, const char* verb);

} // namespace scene
