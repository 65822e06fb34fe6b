// Finding the outlines an object draws again later, and when the earlier copies may be left
// out of a drawing.

#include <cmath>
#include <gtest/gtest.h>
#include <scene/level/OutlineRepeats.h>
#include <string>
#include <vector>

namespace {

// An outline of `count` vertices (the first repeated at the end, as the outline buffer has it)
// around a square of side `side` at height z.
std::vector<D3DVERTEX> Square(float side, float z = 0) {
    std::vector<D3DVERTEX> v = {{0, 0, z, 0, 0, -1, 0, 1},
                                {side, 0, z, 0, 0, -1, 1, 1},
                                {side, side, z, 0, 0, -1, 1, 0},
                                {0, side, z, 0, 0, -1, 0, 0}};
    v.push_back(v.front());
    return v;
}

std::vector<D3DVERTEX> Triangle(float side) {
    std::vector<D3DVERTEX> v = Square(side);
    v.erase(v.begin() + 3, v.end() - 1);
    return v;
}

struct Buffer {
    std::vector<D3DVERTEX> vertices;
    std::vector<std::uint32_t> counts;
    Buffer& operator<<(const std::vector<D3DVERTEX>& outline) {
        vertices.insert(vertices.end(), outline.begin(), outline.end());
        counts.push_back(std::uint32_t(outline.size()));
        return *this;
    }
};

} // namespace

TEST(OutlineRepeats, MarksEveryCopyButTheLastOfEachGroup) {
    const auto a = Square(2), b = Square(3), c = Triangle(2);
    std::vector<D3DVERTEX> nudged = a;
    nudged[2].x = std::nextafter(nudged[2].x, 10.0f);
    std::vector<D3DVERTEX> otherUv = a;
    otherUv[1].tu = 0.5f;
    std::vector<D3DVERTEX> negativeZero = Square(2, -0.0f);
    const struct {
        const char* name;
        std::vector<std::vector<D3DVERTEX>> outlines;
        std::vector<std::uint8_t> later;
    } cases[] = {
        {"no outline repeated", {a, b, c}, {}},
        {"one repeated after another", {a, b, a}, {1, 0, 0}},
        {"three copies", {a, a, a}, {1, 1, 0}},
        {"two groups interleaved", {a, b, a, b, c}, {1, 1, 0, 0, 0}},
        {"one coordinate a step apart", {a, nudged}, {}},
        {"other texture coordinates", {a, otherUv}, {}},
        // Equal in value, not in bytes: kept, as nothing is left out on a guess.
        {"negative zero", {a, negativeZero}, {}},
        {"a triangle on a square's corners", {c, a, c}, {1, 0, 0}},
        {"no polygons", {}, {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Buffer buffer;
        for (const auto& outline : t.outlines)
            buffer << outline;
        EXPECT_EQ(FindOutlinesRepeatedLater(buffer.vertices, buffer.counts), t.later);
    }
}

TEST(OutlineRepeats, PolygonsWithoutVerticesOrBeyondTheBufferAreNeverMarked) {
    const auto a = Square(2);
    Buffer buffer;
    buffer << a;
    buffer.counts.push_back(0); // a polygon without vertices between the copies
    buffer << a;
    EXPECT_EQ(FindOutlinesRepeatedLater(buffer.vertices, buffer.counts),
              (std::vector<std::uint8_t>{1, 0, 0}));

    // The counts claim more vertices than the buffer holds: the copy past its end is not read.
    Buffer cut;
    cut << a << a;
    cut.counts.push_back(5);
    EXPECT_EQ(FindOutlinesRepeatedLater(cut.vertices, cut.counts), (std::vector<std::uint8_t>{1, 0, 0}));
    cut.vertices.resize(7);
    EXPECT_EQ(FindOutlinesRepeatedLater(cut.vertices, cut.counts), (std::vector<std::uint8_t>{}));
}

TEST(OutlineRepeats, ManyPolygonsFindTheirCopiesAcrossTheWholeObject) {
    // 2,000 squares of 1,000 sizes, each size twice and far apart in the chain.
    Buffer buffer;
    for (int round = 0; round < 2; ++round)
        for (int size = 1; size <= 1000; ++size)
            buffer << Square(float(size));
    const std::vector<std::uint8_t> later = FindOutlinesRepeatedLater(buffer.vertices, buffer.counts);
    ASSERT_EQ(later.size(), 2000u);
    for (std::size_t i = 0; i < later.size(); ++i)
        ASSERT_EQ(later[i], i < 1000 ? 1 : 0) << "polygon " << i;
}

TEST(OutlineRepeats, NoDeviceMeansNothingIsLeftOut) {
    EXPECT_FALSE(LastEqualLineDecides(nullptr));
}
