#pragma once

// A bounding-volume hierarchy over boxes (one per triangle or polygon of a level). It only
// chooses candidates for a ray: every box is widened by a margin far larger than the rounding
// of the exact triangle test, so each primitive that test would accept along the segment is
// offered; the caller makes the decision with the exact test itself.

#include <cstddef>
#include <cstdint>
#include <vector>

class TriangleBvh {
public:
    struct Box {
        float lo[3];
        float hi[3];
    };

    // Builds over the boxes, each widened by `margin` on every side.
    void Build(const std::vector<Box>& boxes, float margin);
    std::size_t PrimitiveCount() const { return m_Order.size(); }

    // Calls `visit(primitive)` for every primitive whose box the line origin + t * direction
    // crosses for some t in [tMin, tMax], until a call returns true. Returns true when a call did.
    template <class Visit>
    bool Traverse(const float origin[3], const float direction[3], float tMin, float tMax,
                  Visit&& visit) const;

private:
    struct Node {
        Box box;
        std::uint32_t first; // first primitive (leaf) or left child (inner)
        std::uint32_t count; // primitives in a leaf, 0 for an inner node (right child = left + 1)
    };
    void BuildNode(std::uint32_t index, std::uint32_t first, std::uint32_t count,
                   std::vector<float>& centres);
    static bool Crosses(const Box& box, const double origin[3], const double direction[3], double tMin,
                        double tMax);

    std::vector<Node> m_Nodes;
    std::vector<std::uint32_t> m_Order;
    std::vector<Box> m_Boxes;
};

template <class Visit>
bool TriangleBvh::Traverse(const float origin[3], const float direction[3], float tMin, float tMax,
                           Visit&& visit) const {
    if (m_Nodes.empty())
        return false;
    const double o[3] = {origin[0], origin[1], origin[2]};
    const double d[3] = {direction[0], direction[1], direction[2]};
    std::uint32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const Node& node = m_Nodes[stack[--top]];
        if (!Crosses(node.box, o, d, tMin, tMax))
            continue;
        if (node.count) {
            for (std::uint32_t i = 0; i < node.count; ++i)
                if (visit(m_Order[node.first + i]))
                    return true;
        } else if (top + 2 <= 128) {
            stack[top++] = node.first + 1;
            stack[top++] = node.first;
        }
    }
    return false;
}
