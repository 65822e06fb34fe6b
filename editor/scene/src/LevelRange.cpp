/*
 * Checks the numbers of a shape against what a level can store: each must be finite, and positions
 * must also lie in the level's position range. The fault of each field is named and listed, going
 * down into sub-shapes, so that an open can name the faults that a merge refuses. Also clamps a
 * value into range and formats lists of names for messages.
 */
#include <cmath>
#include <platform/FloatRange.h>
#include <platform/GameText.h>
#include <scene/LevelRange.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>

namespace scene {

bool FitsLevelPosition(double value) {
    // Written truncated toward zero: anything above -2^31 - 1 and up to 2^31 (the float of the
    // largest integer) lands on an integer. NaN fails both comparisons.
    return value > kLowestLevelPosition - 1.0 && value <= kHighestLevelPosition + 1.0;
}

// An empty list fits.
bool FitsLevelPositions(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!FitsLevelPosition(values[i]))
            return false;
    return true;
}

bool AllFinite(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool TexelFits(double coordinate, std::int32_t size) {
    return platform::texelFits(coordinate, size);
}

// Coordinates kept as texels only need to be finite; normalised ones are checked against the
// polygon's texture size.
bool TexelCoordinateFits(const CZorPolygon2& polygon, std::size_t index, float value) {
    if (polygon.HasTexelCoordinates())
        return std::isfinite(value);
    return platform::texelFits(value, index, {polygon.m_nTexWidth, polygon.m_nTexHeight});
}

float ClampToLevelPosition(float value) {
    // Only NaN compares unequal to itself, so NaN becomes 0.
    if (!(value == value))
        return 0.0f;
    if (!FitsLevelPosition(value))
        return value < 0 ? float(kLowestLevelPosition) : float(kHighestLevelPosition);
    return value;
}

// None, or any value not listed, gives an empty string.
const char* NumberFaultText(NumberFault fault) {
    switch (fault) {
    case NumberFault::NaN:
        return "NaN";
    case NumberFault::Infinite:
        return "infinite";
    case NumberFault::TooLarge:
        return "too large";
    case NumberFault::None:
        break;
    }
    return "";
}

NumberFault FiniteFault(double value) {
    if (std::isnan(value))
        return NumberFault::NaN;
    return std::isinf(value) ? NumberFault::Infinite : NumberFault::None;
}

// Reports the fault of the first value that has one; an empty list gives None.
NumberFault FiniteFault(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (const NumberFault fault = FiniteFault(values[i]); fault != NumberFault::None)
            return fault;
    return NumberFault::None;
}

// NaN and Infinite win over TooLarge: 3e9 is finite but out of range and gives TooLarge, while
// +inf gives Infinite.
NumberFault PositionFault(double value) {
    const NumberFault fault = FiniteFault(value);
    if (fault != NumberFault::None)
        return fault;
    return FitsLevelPosition(value) ? NumberFault::None : NumberFault::TooLarge;
}

NumberFault PositionFault(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (const NumberFault fault = PositionFault(values[i]); fault != NumberFault::None)
            return fault;
    return NumberFault::None;
}

namespace {

// Each field adds at most one entry. The box reports its max corner's fault first and looks at min
// only when max is clean. Across all polygons, normals and coordinates each keep the first fault
// found.
void addShapeFaults(const CZorShape& shape, const std::string& prefix, std::vector<FieldFault>& out) {
    auto add = [&](const char* field, NumberFault fault) {
        if (fault != NumberFault::None)
            out.push_back({prefix + field, fault});
    };
    add("radius", FiniteFault(shape.m_fRadius));
    add("centre", PositionFault(shape.m_vCentre, 3));
    NumberFault box = PositionFault(shape.m_vMax, 3);
    if (box == NumberFault::None)
        box = PositionFault(shape.m_vMin, 3);
    add("box", box);
    add("vertices", PositionFault(shape.m_Vertices.data(), shape.m_Vertices.size()));
    add("vertex normals", FiniteFault(shape.m_Normals.data(), shape.m_Normals.size()));
    NumberFault normals = NumberFault::None;
    NumberFault coordinates = NumberFault::None;
    for (const CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext) {
        if (normals == NumberFault::None)
            normals = FiniteFault(p->m_vNormal, 3);
        if (coordinates == NumberFault::None)
            coordinates = FiniteFault(p->m_TexCoords.data(), p->m_TexCoords.size());
    }
    add("polygon normals", normals);
    add("texture coordinates", coordinates);
    // Sub-shapes are numbered from 1 by their index, so a null sub-shape still uses up its number.
    // Prefixes nest, as in "sub-shape 2 sub-shape 1 radius".
    for (std::size_t i = 0; i < shape.m_SubShapes.size(); ++i)
        if (const CZorShape* sub = shape.m_SubShapes[i])
            addShapeFaults(*sub, prefix + "sub-shape " + std::to_string(i + 1) + " ", out);
}

} // namespace

std::vector<FieldFault> ShapeNumberFaults(const CZorShape& shape) {
    std::vector<FieldFault> faults;
    addShapeFaults(shape, "", faults);
    return faults;
}

// One walk decides both: what a merge refuses is exactly what an open names.
bool ShapeNumbersFit(const CZorShape& shape) {
    return ShapeNumberFaults(shape).empty();
}

// Lists at most `shown` names, joined by commas, with an empty name shown as "(no name)" and the
// rest counted. For example, five names shown three at a time give "a, b, c and 2 more".
std::string NameList(const std::vector<std::string>& names, std::size_t shown) {
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i) {
        if (i)
            list += ", ";
        list += names[i].empty() ? std::string("(no name)") : platform::gameTextForMessage(names[i]);
    }
    if (names.size() > shown)
        list += " and " + std::to_string(names.size() - shown) + " more";
    return list;
}

} // namespace scene
