#pragma once

// Every object holds its polygons twice in world space (the filled vertices and the outlines),
// built from its shape. A shape of a few hundred kilobytes placed by thousands of objects would
// ask for gigabytes of them: what a level may hold is bounded before any buffer is made, and a
// level (or a merge) past the bound is refused as a whole.

#include <cstdint>
#include <initializer_list>
#include <string>

class CZorObject2;
class CZorShape;

namespace scene {

// The most vertices the objects of one level may hold in their vertex buffers, filled and
// outline together: some 570 MB, about eight times the largest level the editor is known to open
// smoothly (half a million polygons).
inline constexpr std::uint64_t kMaxLevelWorldVertices = std::uint64_t(16) << 20;

// The vertices one object placing `shape` holds in its buffers.
std::uint64_t ShapeWorldVertices(const CZorShape& shape);
// The vertices the objects of the given chains (each walked through its m_pNext links) hold in
// their buffers once built, counted per shape once however many objects place it.
std::uint64_t WorldVertexCount(std::initializer_list<const CZorObject2*> chains);

// "the level's objects would hold N world-space vertices, more than the M a level may have".
std::string WorldVertexLimitText(std::uint64_t vertices);

} // namespace scene
