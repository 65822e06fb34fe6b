// The hierarchy over boxes: the nodes it takes fit the storage it is given exactly, and a ray
// is offered every box it crosses.

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <scene/level/TriangleBvh.h>
#include <vector>

namespace {

std::vector<TriangleBvh::Box> RandomBoxes(std::uint32_t count, std::mt19937& random) {
    std::uniform_real_distribution<float> at(-1000.0f, 1000.0f), size(0.0f, 60.0f);
    std::vector<TriangleBvh::Box> boxes(count);
    for (TriangleBvh::Box& b : boxes)
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = at(random);
            b.hi[k] = b.lo[k] + size(random);
        }
    return boxes;
}

// Every node a build writes lies inside the NodeCount it announced, and every one of them is
// reached from the root: the shared arrays of a level can be laid out from the counts alone.
TEST(TriangleBvh, BuildsExactlyNodeCountNodes) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> counts;
    for (std::uint32_t n = 0; n <= 300; ++n)
        counts.push_back(n);
    for (std::uint32_t n : {511u, 512u, 513u, 1000u, 4097u, 65537u})
        counts.push_back(n);
    for (std::uint32_t n : counts) {
        SCOPED_TRACE(n);
        std::vector<TriangleBvh::Box> boxes = RandomBoxes(n, random);
        const std::uint32_t nodes = TriangleBvh::NodeCount(n);
        // Storage with guard nodes behind the announced count.
        TriangleBvh::Node guard{};
        std::memset(&guard, 0xAB, sizeof guard);
        std::vector<TriangleBvh::Node> storage(nodes + 4, guard);
        std::vector<std::uint32_t> order(n);
        std::vector<float> centres(static_cast<std::size_t>(n) * 3);
        TriangleBvh bvh;
        bvh.Build(boxes.data(), n, 0.0f, storage.data(), order.data(), centres.data());
        for (std::uint32_t g = nodes; g < nodes + 4; ++g)
            ASSERT_EQ(std::memcmp(&storage[g], &guard, sizeof guard), 0) << "node written past the count";
        if (!n) {
            EXPECT_EQ(nodes, 0u);
            continue;
        }
        // Walk from the root: every node once, every primitive once in the leaves.
        std::vector<int> reached(nodes, 0), primitives(n, 0);
        std::vector<std::uint32_t> stack{0};
        while (!stack.empty()) {
            const std::uint32_t at = stack.back();
            stack.pop_back();
            ASSERT_LT(at, nodes);
            ++reached[at];
            const TriangleBvh::Node& node = storage[at];
            if (node.count) {
                for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
                    ++primitives[order[i]];
            } else {
                stack.push_back(node.first);
                stack.push_back(node.first + 1);
            }
        }
        EXPECT_EQ(std::count(reached.begin(), reached.end(), 1), static_cast<long>(nodes));
        EXPECT_EQ(std::count(primitives.begin(), primitives.end(), 1), static_cast<long>(n));
    }
}

// Whether the segment origin + t * direction, t in [0, 1], crosses the box (plain slab test).
bool Crosses(const TriangleBvh::Box& b, const float o[3], const float d[3]) {
    double lo = 0.0, hi = 1.0;
    for (int k = 0; k < 3; ++k) {
        if (d[k] == 0.0f) {
            if (o[k] < b.lo[k] || o[k] > b.hi[k])
                return false;
            continue;
        }
        double t0 = (b.lo[k] - o[k]) / static_cast<double>(d[k]);
        double t1 = (b.hi[k] - o[k]) / static_cast<double>(d[k]);
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi)
            return false;
    }
    return true;
}

TEST(TriangleBvh, OffersEveryBoxTheRayCrosses) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(-1100.0f, 1100.0f);
    for (std::uint32_t n : {1u, 5u, 37u, 2000u}) {
        SCOPED_TRACE(n);
        const std::vector<TriangleBvh::Box> boxes = RandomBoxes(n, random);
        TriangleBvh bvh;
        bvh.Build(boxes, 0.0f);
        EXPECT_EQ(bvh.PrimitiveCount(), n);
        std::size_t crossed = 0;
        for (int ray = 0; ray < 300; ++ray) {
            const float o[3] = {at(random), at(random), at(random)};
            float d[3] = {at(random) - o[0], at(random) - o[1], at(random) - o[2]};
            if (ray % 10 == 0)
                d[ray % 3] = 0.0f; // parallel to a pair of faces
            std::vector<int> offered(n, 0);
            bvh.Traverse(o, d, 0.0f, 1.0f, [&](std::uint32_t p) {
                ++offered[p];
                return false;
            });
            for (std::uint32_t p = 0; p < n; ++p)
                if (Crosses(boxes[p], o, d)) {
                    ++crossed;
                    EXPECT_EQ(offered[p], 1) << "ray " << ray << " box " << p;
                }
        }
        if (n == 2000u) {
            EXPECT_GT(crossed, 0u);
        }
    }
}

} // namespace
