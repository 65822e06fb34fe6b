/*
 * Builds a bounding volume hierarchy over axis-aligned boxes by splitting at the median centre
 * until runs of at most four primitives remain. NodeCount gives the exact number of nodes this
 * split pattern makes, so callers can size the node array before Build. The pointer form of Build
 * writes into the caller's memory and grows the given boxes by the margin in place; the vector
 * form copies the boxes and owns its arrays. A leaf holds a range of the order array with a count
 * above zero; an inner node has a count of zero and a first that names its left child, with the
 * right child right after it.
 */
#include <algorithm>
#include <numeric>
#include <scene/level/TriangleBvh.h>

namespace {

constexpr std::uint32_t kLeafSize = 4;

} // namespace

std::uint32_t TriangleBvh::NodeCount(std::uint32_t primitives) {
    // Every split halves a run (count / 2 and the rest), so the runs of one level have at most
    // two sizes: count them level by level, as (size, runs) pairs, instead of node by node.
    struct Runs {
        std::uint32_t size;
        std::uint64_t runs;
    };
    // For 10 primitives, the level {10 x1} adds 1 node and splits into {5 x2}. That level adds 2
    // nodes and splits into {2 x2} and {3 x2}, which add 4 leaves, for 7 nodes in all. Zero
    // primitives give zero nodes.
    Runs level[4] = {{primitives, primitives ? 1u : 0u}};
    int sizes = primitives ? 1 : 0;
    std::uint64_t nodes = 0;
    while (sizes) {
        Runs next[4];
        int nextSizes = 0;
        for (int i = 0; i < sizes; ++i) {
            nodes += level[i].runs;
            if (level[i].size <= kLeafSize)
                continue;
            // These are the same halves as in BuildNode, with count / 2 on the left: a run of 5
            // gives 2 and 3.
            for (const std::uint32_t half : {level[i].size / 2, level[i].size - level[i].size / 2}) {
                int at = 0;
                while (at < nextSizes && next[at].size != half)
                    ++at;
                if (at == nextSizes)
                    next[nextSizes++] = {half, 0};
                next[at].runs += level[i].runs;
            }
        }
        std::copy(next, next + nextSizes, level);
        sizes = nextSizes;
    }
    return static_cast<std::uint32_t>(nodes);
}

void TriangleBvh::Build(Box* boxes, std::uint32_t count, float margin, Node* nodes, std::uint32_t* order,
                        float* centres) {
    m_pNodes = nodes;
    m_pOrder = order;
    m_nPrimitives = count;
    // With no primitives, nothing is built and no node is written.
    if (!count)
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        Box& b = boxes[i];
        for (int k = 0; k < 3; ++k) {
            b.lo[k] -= margin;
            b.hi[k] += margin;
            centres[i * 3 + k] = 0.5f * (b.lo[k] + b.hi[k]);
        }
        order[i] = i;
    }
    // Node 0 is the root, so child slots are handed out starting at 1.
    Building building{boxes, nodes, order, centres, 1};
    BuildNode(building, 0, 0, count);
}

void TriangleBvh::Build(const std::vector<Box>& boxes, float margin) {
    m_OwnBoxes = boxes;
    const auto count = static_cast<std::uint32_t>(boxes.size());
    m_OwnNodes.resize(NodeCount(count));
    m_OwnOrder.resize(count);
    std::vector<float> centres(static_cast<std::size_t>(count) * 3);
    Build(m_OwnBoxes.data(), count, margin, m_OwnNodes.data(), m_OwnOrder.data(), centres.data());
}

// Splits at the median of the widest axis of the centres: depth stays near log2 of the count,
// well inside the traversal stack. The two children of a node sit next to each other; a node's
// box is its children's together.
void TriangleBvh::BuildNode(Building& b, std::uint32_t index, std::uint32_t first, std::uint32_t count) {
    Node& node = b.nodes[index];
    if (count <= kLeafSize) {
        Box box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        for (std::uint32_t i = first; i < first + count; ++i) {
            const Box& p = b.boxes[b.order[i]];
            for (int k = 0; k < 3; ++k) {
                box.lo[k] = std::min(box.lo[k], p.lo[k]);
                box.hi[k] = std::max(box.hi[k], p.hi[k]);
            }
        }
        node = {box, first, count};
        return;
    }
    float cLo[3] = {1e30f, 1e30f, 1e30f}, cHi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::uint32_t i = first; i < first + count; ++i) {
        const float* c = b.centres + b.order[i] * 3;
        for (int k = 0; k < 3; ++k) {
            cLo[k] = std::min(cLo[k], c[k]);
            cHi[k] = std::max(cHi[k], c[k]);
        }
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (cHi[k] - cLo[k] > cHi[axis] - cLo[axis])
            axis = k;
    const std::uint32_t half = count / 2;
    const float* centres = b.centres;
    // This is only a partial sort: the half of the entries with smaller centres on that axis go
    // left and the rest go right, with neither side ordered within itself.
    std::nth_element(
        b.order + first, b.order + first + half, b.order + first + count,
        [&](std::uint32_t l, std::uint32_t r) { return centres[l * 3 + axis] < centres[r * 3 + axis]; });
    const std::uint32_t left = b.nextNode;
    // Both child slots are reserved before either subtree is built, which keeps siblings adjacent;
    // their descendants take the slots after them.
    b.nextNode += 2;
    BuildNode(b, left, first, half);
    BuildNode(b, left + 1, first + half, count - half);
    const Box& l = b.nodes[left].box;
    const Box& r = b.nodes[left + 1].box;
    // The parent's box is written only after both children hold theirs.
    Node& parent = b.nodes[index];
    for (int k = 0; k < 3; ++k) {
        parent.box.lo[k] = std::min(l.lo[k], r.lo[k]);
        parent.box.hi[k] = std::max(l.hi[k], r.hi[k]);
    }
    parent.first = left;
    parent.count = 0;
}
