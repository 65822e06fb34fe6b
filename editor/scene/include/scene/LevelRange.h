#pragma once

// What a number must be to live in a level. Level files hold positions, box corners and entry
// points as 32-bit integers, and radii, normals and orientations as floats: a number that is
// not finite, or a position that no 32-bit integer can hold, would be written as something
// else than it is (held at the end of the range, or as whatever NaN turns into). Every way in
// (import, merge, typed values) asks here, so they all draw the line in the same place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CZorPolygon2;
class CZorShape;

namespace scene {

// The lowest and highest position a level file can hold.
constexpr double kLowestLevelPosition = -2147483648.0;
constexpr double kHighestLevelPosition = 2147483647.0;

// A finite value that truncates into a 32-bit integer. The float nearest the largest integer is
// 2147483648 itself, which a typed 2147483647 becomes: it counts as that integer; the next float
// up (2147483904) does not fit.
bool FitsLevelPosition(double value);
bool FitsLevelPositions(const float* values, std::size_t count);
bool AllFinite(const float* values, std::size_t count);
// The value moved to the nearest end of the range when it lies beyond; NaN becomes 0.
float ClampToLevelPosition(float value);

// Every number of the shape and its sub-shapes can be written as it is: finite radius, centre,
// normals and texture coordinates, and vertices and box corners within the position range.
bool ShapeNumbersFit(const CZorShape& shape);

// A texture coordinate is written as texels: the coordinate times its texture's size (as it
// stands for a polygon still holding the texels of its file). A finite coordinate of a large
// texture can pass the largest float there and be written as infinity.
bool TexelFits(double coordinate, std::int32_t size);
// `value` may stand at coordinate `index` (u, v per corner) of the polygon: finite, and finite
// in texels at the polygon's texture size.
bool TexelCoordinateFits(const CZorPolygon2& polygon, std::size_t index, float value);

// What is wrong with a number a level cannot draw or hold. For a run of numbers, the first
// wrong one found.
enum class NumberFault { None, NaN, Infinite, TooLarge };
// "NaN", "infinite", "too large" ("" for None).
const char* NumberFaultText(NumberFault fault);
NumberFault FiniteFault(double value);
NumberFault FiniteFault(const float* values, std::size_t count);
// As FiniteFault, and TooLarge for a finite value past the position range.
NumberFault PositionFault(double value);
NumberFault PositionFault(const float* values, std::size_t count);

// One field of an item whose numbers cannot be drawn: "radius", "vertex normals".
struct FieldFault {
    std::string field;
    NumberFault fault = NumberFault::None;
};
// Every field of the shape and its sub-shapes that ShapeNumbersFit would refuse, in the order
// the shape holds them; a sub-shape's fields are named "sub-shape N radius" and so on.
std::vector<FieldFault> ShapeNumberFaults(const CZorShape& shape);

// "a, b, c" for a message, at most `shown` of them followed by "and n more"; an empty name
// shows as "(no name)". Names are the level's bytes: each is decoded, its control characters
// shown escaped and a long one cut, so no name can break or flood the message.
std::string NameList(const std::vector<std::string>& names, std::size_t shown = 12);

} // namespace scene
