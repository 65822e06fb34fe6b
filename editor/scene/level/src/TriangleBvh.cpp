#include <algorithm>
#include <numeric>
#include <scene/level/TriangleBvh.h>

namespace {

constexpr std::uint32_t kLeafSize = 4;

} // namespace

void TriangleBvh::Build(const std::vector<Box>& boxes, float margin) {
    m_Nodes.clear();
    m_Boxes = boxes;
    for (Box& b : m_Boxes)
        for (int k = 0; k < 3; ++k) {
            b.lo[k] -= margin;
            b.hi[k] += margin;
        }
    m_Order.resize(m_Boxes.size());
    std::iota(m_Order.begin(), m_Order.end(), 0u);
    if (m_Boxes.empty())
        return;
    std::vector<float> centres(m_Boxes.size() * 3);
    for (std::size_t i = 0; i < m_Boxes.size(); ++i)
        for (int k = 0; k < 3; ++k)
            centres[i * 3 + k] = 0.5f * (m_Boxes[i].lo[k] + m_Boxes[i].hi[k]);
    m_Nodes.reserve(m_Boxes.size() / 2 + 1);
    m_Nodes.push_back({});
    BuildNode(0, 0, static_cast<std::uint32_t>(m_Boxes.size()), centres);
}

// Splits at the median of the widest axis of the centres: depth stays near log2 of the count,
// well inside the traversal stack. The two children of a node sit next to each other.
void TriangleBvh::BuildNode(std::uint32_t index, std::uint32_t first, std::uint32_t count,
                            std::vector<float>& centres) {
    Box box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    float cLo[3] = {1e30f, 1e30f, 1e30f}, cHi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::uint32_t i = first; i < first + count; ++i) {
        const Box& b = m_Boxes[m_Order[i]];
        for (int k = 0; k < 3; ++k) {
            box.lo[k] = std::min(box.lo[k], b.lo[k]);
            box.hi[k] = std::max(box.hi[k], b.hi[k]);
            cLo[k] = std::min(cLo[k], centres[m_Order[i] * 3 + k]);
            cHi[k] = std::max(cHi[k], centres[m_Order[i] * 3 + k]);
        }
    }
    m_Nodes[index].box = box;
    if (count <= kLeafSize) {
        m_Nodes[index].first = first;
        m_Nodes[index].count = count;
        return;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (cHi[k] - cLo[k] > cHi[axis] - cLo[axis])
            axis = k;
    const std::uint32_t half = count / 2;
    std::nth_element(
        m_Order.begin() + first, m_Order.begin() + first + half, m_Order.begin() + first + count,
        [&](std::uint32_t a, std::uint32_t b) { return centres[a * 3 + axis] < centres[b * 3 + axis]; });
    const auto left = static_cast<std::uint32_t>(m_Nodes.size());
    m_Nodes.push_back({});
    m_Nodes.push_back({});
    m_Nodes[index].first = left;
    m_Nodes[index].count = 0;
    BuildNode(left, first, half, centres);
    BuildNode(left + 1, first + half, count - half, centres);
}
