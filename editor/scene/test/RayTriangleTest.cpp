#include <cstring>
#include <gtest/gtest.h>
#include <scene/RayTriangle.h>
#include <vector>

namespace {

// Three vertex records of `stride` bytes whose first floats are the given positions; the rest
// of each record is filled with a pattern the test must never read as a position.
std::vector<std::uint8_t> triangle(std::size_t stride, const float (&v)[3][3]) {
    std::vector<std::uint8_t> records(stride * 3, 0x7F);
    for (int i = 0; i < 3; ++i)
        std::memcpy(records.data() + stride * i, v[i], 12);
    return records;
}

const float kTriangle[3][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};

} // namespace

TEST(RayTriangleTest, CasesForBothRecordSizes) {
    struct Case {
        const char* name;
        float origin[3];
        float direction[3];
        bool hit;
        float t;
    };
    const Case cases[] = {
        {"interior from the front", {2, 2, -5}, {0, 0, 1}, true, 5},
        {"interior from the back", {2, 2, 5}, {0, 0, -1}, true, 5},
        {"parallel to the plane", {2, 2, 1}, {1, 0, 0}, false, 0},
        {"through vertex 0", {0, 0, -1}, {0, 0, 1}, true, 1},
        {"through the edge V1V2", {5, 5, -1}, {0, 0, 1}, true, 1},
        {"outside", {20, 20, -1}, {0, 0, 1}, false, 0},
        {"behind the origin", {2, 2, 3}, {0, 0, 1}, true, -3},
        {"unnormalised direction", {2, 2, -4}, {0, 0, 2}, true, 2},
    };
    for (std::size_t stride : {std::size_t(36), std::size_t(32)}) {
        const auto records = triangle(stride, kTriangle);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", stride " << stride);
            float t = -999;
            const bool hit = stride == 36
                                 ? IntersectRayTriangle(records.data(), c.origin, c.direction, &t)
                                 : IntersectRayTriangleD3DVertex(records.data(), c.origin, c.direction, &t);
            EXPECT_EQ(hit, c.hit);
            if (c.hit) {
                EXPECT_FLOAT_EQ(t, c.t);
            } else {
                EXPECT_EQ(t, -999);
            }
            EXPECT_EQ(IntersectRayTriangle(triangle(36, kTriangle).data(), c.origin, c.direction, nullptr),
                      c.hit);
        }
    }
}

TEST(RayTriangleTest, DeterminantBandIsOpen) {
    // det = E1 . (D x E2) = 100 * dz for this triangle: dz = 1e-7 gives 1e-5 exactly at the band.
    const auto records = triangle(36, kTriangle);
    const float origin[3] = {2, 2, -1};
    const float inside[3] = {0, 0, 1e-8f};
    EXPECT_FALSE(IntersectRayTriangle(records.data(), origin, inside, nullptr));
    const float outside[3] = {0, 0, 1e-6f};
    EXPECT_TRUE(IntersectRayTriangle(records.data(), origin, outside, nullptr));
}
