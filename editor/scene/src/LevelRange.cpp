#include <cmath>
#include <scene/LevelRange.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>

namespace scene {

bool FitsLevelPosition(double value) {
    // Written truncated toward zero: anything above -2^31 - 1 and up to 2^31 (the float of the
    // largest integer) lands on an integer. NaN fails both comparisons.
    return value > kLowestLevelPosition - 1.0 && value <= kHighestLevelPosition + 1.0;
}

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

float ClampToLevelPosition(float value) {
    if (!(value == value))
        return 0.0f;
    if (!FitsLevelPosition(value))
        return value < 0 ? float(kLowestLevelPosition) : float(kHighestLevelPosition);
    return value;
}

bool ShapeNumbersFit(const CZorShape& shape) {
    if (!std::isfinite(shape.m_fRadius) || !FitsLevelPositions(shape.m_vCentre, 3) ||
        !FitsLevelPositions(shape.m_vMax, 3) || !FitsLevelPositions(shape.m_vMin, 3) ||
        !FitsLevelPositions(shape.m_Vertices.data(), shape.m_Vertices.size()) ||
        !AllFinite(shape.m_Normals.data(), shape.m_Normals.size()))
        return false;
    for (const CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
        if (!AllFinite(p->m_vNormal, 3) || !AllFinite(p->m_TexCoords.data(), p->m_TexCoords.size()))
            return false;
    for (const CZorShape* sub : shape.m_SubShapes)
        if (sub && !ShapeNumbersFit(*sub))
            return false;
    return true;
}

std::string NameList(const std::vector<std::string>& names, std::size_t shown) {
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i) {
        if (i)
            list += ", ";
        list += names[i].empty() ? std::string("(no name)") : names[i];
    }
    if (names.size() > shown)
        list += " and " + std::to_string(names.size() - shown) + " more";
    return list;
}

} // namespace scene
