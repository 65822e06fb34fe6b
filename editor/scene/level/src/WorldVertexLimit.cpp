/*
 * Counts the world-space vertices that a level's object chains would need, and builds the message
 * shown when that count passes kMaxLevelWorldVertices. Each distinct shape is measured once, and
 * that figure is added again for every object that uses the shape.
 */
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/level/WorldVertexLimit.h>
#include <scene/level/ZorObject2.h>
#include <unordered_map>

namespace scene {

// As the buffers are built: a polygon's vertices once filled, and once more closed as an outline.
std::uint64_t ShapeWorldVertices(const CZorShape& shape) {
    std::uint64_t vertices = 0;
    for (const CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
        vertices += 2 * std::uint64_t(p->m_nVertexCount) + 1;
    return vertices;
}

std::uint64_t WorldVertexCount(std::initializer_list<const CZorObject2*> chains) {
    std::unordered_map<const CZorShape*, std::uint64_t> perShape;
    std::uint64_t total = 0;
    for (const CZorObject2* chain : chains)
        for (const CZorObject2* o = chain; o; o = o->m_pNext) {
            // An object with no shape adds no vertices.
            if (!o->m_pShape)
                continue;
            // Only the first object that uses a shape walks its polygons. Later objects reuse the
            // stored figure but still add it to the total.
            auto [it, fresh] = perShape.try_emplace(o->m_pShape, 0);
            if (fresh)
                it->second = ShapeWorldVertices(*o->m_pShape);
            total += it->second;
        }
    return total;
}

std::string WorldVertexLimitText(std::uint64_t vertices) {
    return "the level's objects would hold " + std::to_string(vertices) +
           " world-space vertices, more than the " + std::to_string(kMaxLevelWorldVertices) +
           " a level may have";
}

} // namespace scene
