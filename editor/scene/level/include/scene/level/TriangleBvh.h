#pragma once

// A bounding-volume hierarchy over boxes (one per triangle or polygon of a level). It only
// chooses candidates for a ray: every box is widened by a margin far larger than the rounding
// of the exact triangle test, so each primitive that test would accept along the segment is
// offered; the caller makes the decision with the exact test itself.
//
// A level holds one hierarchy per module. Their nodes and primitive orders live in arrays the
// caller shares among all of them (each hierarchy its own run, NodeCount of its primitives
// long), so the workers that build them allocate nothing; a hierarchy may also keep storage of
// its own.

#include <cstddef>
#include <cstdint>
#include <vector>

class TriangleBvh {
public:
    struct Box {
        float lo[3];
        float hi[3];
    };
    struct Node {
        Box box;
        std::uint32_t first; // first primitive (leaf) or left child (inner)
        std::uint32_t count; // primitives in a leaf, 0 for an inner node (right child = left + 1)
    };

    TriangleBvh() = default;
    TriangleBvh(const TriangleBvh&) = delete;
    TriangleBvh& operator=(const TriangleBvh&) = delete;
    TriangleBvh(TriangleBvh&&) noexcept = default;
    TriangleBvh& operator=(TriangleBvh&&) noexcept = default;

    // The nodes a hierarchy over `primitives` boxes takes.
    static std::uint32_t NodeCount(std::uint32_t primitives);

    // Builds over `count` boxes in the caller's storage: the boxes are widened by `margin` on
    // every side in place; `nodes` receives NodeCount(count) nodes, `order` count primitive
    // numbers (0 .. count - 1) and `centres` (3 x count floats) is scratch. The storage must
    // outlive the hierarchy.
    void Build(Box* boxes, std::uint32_t count, float margin, Node* nodes, std::uint32_t* order,
               float* centres);
    // Builds over a copy of the boxes, in storage of its own.
    void Build(const std::vector<Box>& boxes, float margin);
    std::size_t PrimitiveCount() const { return m_nPrimitives; }

    // Calls `visit(primitive)` for every primitive whose box the line origin + t * direction
    // crosses for some t in [tMin, tMax], until a call returns true. Returns true when a call did.
    template <class Visit>
    bool Traverse(const float origin[3], const float direction[3], float tMin, float tMax,
                  Visit&& visit) const;

private:
    struct Building {
        Box* boxes;
        Node* nodes;
        std::uint32_t* order;
        const float* centres;
        std::uint32_t nextNode;
    };
    static void BuildNode(Building& b, std::uint32_t index, std::uint32_t first, std::uint32_t count);
    struct Ray {
        double origin[3];
        double inverse[3];
        bool parallel[3];
        double tMin, tMax;
    };
    static bool Crosses(const Box& box, const Ray& ray);

    const Node* m_pNodes = nullptr;
    const std::uint32_t* m_pOrder = nullptr;
    std::uint32_t m_nPrimitives = 0;
    // Storage of its own (the second Build), empty otherwise.
    std::vector<Box> m_OwnBoxes;
    std::vector<Node> m_OwnNodes;
    std::vector<std::uint32_t> m_OwnOrder;
};

template <class Visit>
bool TriangleBvh::Traverse(const float origin[3], const float direction[3], float tMin, float tMax,
                           Visit&& visit) const {
    if (!m_nPrimitives)
        return false;
    Ray ray;
    for (int k = 0; k < 3; ++k) {
        ray.origin[k] = origin[k];
        ray.parallel[k] = direction[k] == 0.0f;
        ray.inverse[k] = ray.parallel[k] ? 0.0 : 1.0 / static_cast<double>(direction[k]);
    }
    ray.tMin = tMin;
    ray.tMax = tMax;
    const Node* nodes = m_pNodes;
    const std::uint32_t* order = m_pOrder;
    std::uint32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const Node& node = nodes[stack[--top]];
        if (!Crosses(node.box, ray))
            continue;
        if (node.count) {
            for (std::uint32_t i = 0; i < node.count; ++i)
                if (visit(order[node.first + i]))
                    return true;
        } else if (top + 2 <= 128) {
            stack[top++] = node.first + 1;
            stack[top++] = node.first;
        }
    }
    return false;
}

inline bool TriangleBvh::Crosses(const Box& box, const Ray& ray) {
    double tMin = ray.tMin, tMax = ray.tMax;
    for (int k = 0; k < 3; ++k) {
        if (ray.parallel[k]) {
            if (ray.origin[k] < box.lo[k] || ray.origin[k] > box.hi[k])
                return false;
            continue;
        }
        double t0 = (box.lo[k] - ray.origin[k]) * ray.inverse[k];
        double t1 = (box.hi[k] - ray.origin[k]) * ray.inverse[k];
        if (t0 > t1) {
            const double swap = t0;
            t0 = t1;
            t1 = swap;
        }
        tMin = t0 > tMin ? t0 : tMin;
        tMax = t1 < tMax ? t1 : tMax;
        if (tMin > tMax)
            return false;
    }
    return true;
}
