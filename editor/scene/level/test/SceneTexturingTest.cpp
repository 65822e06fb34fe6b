// The texturing operations on a small built scene: exact coordinates, planar mapping on its
// degenerate planes, and normals and flags flipped once per polygon.

#include "SelectionTestSupport.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <vector>

namespace {

// One object of the quad-and-triangle shape, with the selection chosen per test.
struct TexturingScene {
    CZorScene2 scene{nullptr};
    CZorShape* shape = nullptr;
    CZorObject2* object = nullptr;
    CZorPolygon2* quad = nullptr;
    CZorPolygon2* triangle = nullptr;

    TexturingScene() {
        shape = leveltest::QuadAndTriangle().release();
        scene.m_pShapes = shape;
        object = new CZorObject2(nullptr);
        object->m_pShape = shape;
        scene.m_pObjects = object;
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            (p->m_nVertexCount == 4 ? quad : triangle) = p;
    }
    ~TexturingScene() {
        delete scene.m_pSelection;
        scene.m_pSelection = nullptr;
    }
    void Select(CZorPolygon2* polygon, CZorObject2* owner = nullptr) {
        auto* node = new CSelectionItem();
        node->SetPolygon(polygon, owner ? owner : object);
        Add(node);
    }
    void SelectObject() {
        auto* node = new CSelectionItem();
        node->SetObject(object);
        Add(node);
    }
    void Add(CSelectionItem* node) {
        if (scene.m_pSelection)
            scene.m_pSelection->Append(node);
        else
            scene.m_pSelection = node;
    }
};

std::vector<float> Coords(const CZorPolygon2* p) {
    return {p->m_TexCoords.begin(), p->m_TexCoords.end()};
}

void ExpectCoords(const CZorPolygon2* p, const std::vector<float>& expected) {
    const auto actual = Coords(p);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "coordinate " << i;
}

} // namespace

TEST(SceneTexturing, CoordinateOperationsGiveExactResults) {
    // The quad starts at (0,0) (1,0) (1,1) (0,1).
    struct Case {
        const char* name;
        std::uint32_t (*apply)(CZorScene2&);
        std::vector<float> quad;
    };
    const Case cases[] = {
        {"shift",
         [](CZorScene2& s) { return ShiftSelectedUV(s, 0.5f, -0.25f).polygons; },
         {0.5f, -0.25f, 1.5f, -0.25f, 1.5f, 0.75f, 0.5f, 0.75f}},
        {"scale", [](CZorScene2& s) { return ScaleSelectedUV(s, 2, 3).polygons; }, {0, 0, 2, 0, 2, 3, 0, 3}},
        {"scale then shift",
         [](CZorScene2& s) {
             ScaleSelectedUV(s, 2, 2);
             return ShiftSelectedUV(s, 0.5f, 0).polygons;
         },
         {0.5f, 0, 2.5f, 0, 2.5f, 2, 0.5f, 2}},
        // Direction 0 negates the angle: 90 degrees turns by -90 about the centre.
        {"rotate clockwise",
         [](CZorScene2& s) { return RotateSelectedUV(s, 0.5f, 0.5f, 90, 0).polygons; },
         {0, 1, 0, 0, 1, 0, 1, 1}},
        {"rotate counter-clockwise",
         [](CZorScene2& s) { return RotateSelectedUV(s, 0.5f, 0.5f, 90, 1).polygons; },
         {1, 0, 1, 1, 0, 1, 0, 0}},
        {"rotate about the origin",
         [](CZorScene2& s) { return RotateSelectedUV(s, 0, 0, 180, 1).polygons; },
         {0, 0, -1, 0, -1, -1, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturingScene t;
        t.Select(t.quad);
        const auto triangleBefore = Coords(t.triangle);
        EXPECT_EQ(c.apply(t.scene), 1u);
        ExpectCoords(t.quad, c.quad);
        EXPECT_EQ(Coords(t.triangle), triangleBefore); // not selected, not touched
        EXPECT_EQ(t.scene.m_bBusy, 0);
    }
}

// No coordinate operation makes a number that is not finite, nor one the save would write as
// infinity: a pair it would carry past the largest float, as a coordinate or in texels of the
// polygon's texture, keeps what it had, and one that already is no number stays as it is, bit for bit.
TEST(SceneTexturing, CoordinateOperationsNeverMakeANumberThatIsNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::uint32_t (*apply)(CZorScene2&);
        std::vector<float> before, after;
    };
    constexpr float big = 3e38f;
    const Case cases[] = {
        {"scale past the largest float",
         [](CZorScene2& s) { return ScaleSelectedUV(s, 2e38f, 1).polygons; },
         {0, 0, 1, 0, 2, 1, 0, 1},
         {0, 0, 1, 0, 2, 1, 0, 1}}, // (1, 0) and (2, 1) would be no finite texels: kept
        {"shift past the largest float",
         [](CZorScene2& s) { return ShiftSelectedUV(s, 3e38f, 0).polygons; },
         {0, 0, big, 0, 1, 1, 0, 1},
         {0, 0, big, 0, 1, 1, 0, 1}}, // 3e38 texels of a 128-texel texture are not finite
        {"rotate a huge pair",
         [](CZorScene2& s) { return RotateSelectedUV(s, 0, 0, 45, 1).polygons; },
         {0, 0, big, big, 0, 0, 0, 0},
         {0, 0, big, big, 0, 0, 0, 0}},
        // 3e36 is finite, but 3e36 texels of the 128-texel texture are not: the save would write
        // infinity. 1e36 gives 1.28e38 texels, which a float holds.
        {"scale past the largest float in texels",
         [](CZorScene2& s) { return ScaleSelectedUV(s, 3e36f, 1).polygons; },
         {0, 0, 1, 0, 1, 1, 0, 1},
         {0, 0, 1, 0, 1, 1, 0, 1}},
        {"scale just within the largest float in texels",
         [](CZorScene2& s) { return ScaleSelectedUV(s, 1e36f, 1).polygons; },
         {0, 0, 1, 0, 1, 1, 0, 1},
         {0, 0, 1e36f, 0, 1e36f, 1, 0, 1}},
        {"shift past the largest float in texels",
         [](CZorScene2& s) { return ShiftSelectedUV(s, 0, 2e36f).polygons; },
         {0, 0, 1, 1e36f, 1, 1, 0, 1},
         {0, 2e36f, 1, 1e36f, 1, 2e36f, 0, 2e36f}}, // 3e36 would be 3.84e38 texels: kept
        {"a pair that is no number",
         [](CZorScene2& s) { return ShiftSelectedUV(s, 1, 1).polygons; },
         {nan, 0, 1, 0, 1, 1, 0, 1},
         {nan, 0, 2, 1, 2, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturingScene t;
        t.quad->m_TexCoords.assign(c.before.begin(), c.before.end());
        t.Select(t.quad);
        c.apply(t.scene);
        const auto after = Coords(t.quad);
        ASSERT_EQ(after.size(), c.after.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(i);
            if (std::isnan(c.after[i]))
                EXPECT_EQ(std::bit_cast<std::uint32_t>(after[i]), std::bit_cast<std::uint32_t>(c.before[i]));
            else
                EXPECT_EQ(after[i], c.after[i]);
        }
    }
}

TEST(SceneTexturing, PlanarMappingSpansZeroToOneOnEveryPlane) {
    struct Case {
        const char* name;
        std::vector<float> vertices; // the quad's four corners
        float normal[3];
        std::vector<float> expected; // empty: only the span is checked
    };
    const Case cases[] = {
        // The normal along +z has no rotation axis: a half turn about x maps it.
        {"normal +z", {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 0, 1}, {0, 1, 1, 1, 1, 0, 0, 0}},
        // Along -z no turn is needed.
        {"normal -z", {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 0, -1}, {0, 0, 1, 0, 1, 1, 0, 1}},
        {"normal +x", {0, -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1}, {1, 0, 0}, {}},
        {"tilted", {0, 0, 0, 2, 0, 2, 2, 3, 2, 0, 3, 0}, {0.7071f, 0, -0.7071f}, {}},
        // Every corner at one point: no extent anywhere, so every coordinate is 0.
        {"point", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {0, 0, -1}, {0, 0, 0, 0, 0, 0, 0, 0}},
        // A line along x: u spans 0 to 1, v has no extent and stays 0.
        {"line", {0, 5, 0, 1, 5, 0, 2, 5, 0, 4, 5, 0}, {0, 0, -1}, {0, 0, 0.25f, 0, 0.5f, 0, 1, 0}},
        {"no normal", {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 0, 0}, {0, 0, 1, 0, 1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturingScene t;
        std::copy(c.vertices.begin(), c.vertices.end(), t.shape->m_Vertices.begin());
        std::copy(std::begin(c.normal), std::end(c.normal), t.quad->m_vNormal);
        t.Select(t.quad);
        EXPECT_EQ(AssignPlanarTexture(t.scene, 7), 1u);
        EXPECT_EQ(t.quad->m_nTextureId, 7u);
        const auto uv = Coords(t.quad);
        for (float f : uv)
            ASSERT_TRUE(std::isfinite(f));
        if (!c.expected.empty()) {
            ExpectCoords(t.quad, c.expected);
            continue;
        }
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (std::size_t i = 0; i < uv.size(); ++i) {
            lo[i % 2] = std::min(lo[i % 2], uv[i]);
            hi[i % 2] = std::max(hi[i % 2], uv[i]);
        }
        EXPECT_NEAR(lo[0], 0, 1e-5f);
        EXPECT_NEAR(hi[0], 1, 1e-5f);
        EXPECT_NEAR(lo[1], 0, 1e-5f);
        EXPECT_NEAR(hi[1], 1, 1e-5f);
    }
}

TEST(SceneTexturing, PlanarMappingCoversEverySelectedPolygonInWorldSpace) {
    TexturingScene t;
    t.object->m_vPosition[0] = 100; // world space: the shift must not change the mapping
    t.quad->m_vNormal[2] = -1;
    t.Select(t.quad);
    t.Select(t.triangle);
    EXPECT_EQ(AssignPlanarTexture(t.scene, 3), 2u);
    ExpectCoords(t.quad, {0, 0, 1, 0, 1, 1, 0, 1});
    // The triangle shares the quad's rectangle: its apex (0, 0, 5) sits in the middle.
    ExpectCoords(t.triangle, {0, 0, 1, 0, 0.5f, 0.5f});
    EXPECT_EQ(t.triangle->m_nTextureId, 3u);
    // Nothing selected: nothing assigned.
    TexturingScene empty;
    EXPECT_EQ(AssignPlanarTexture(empty.scene, 3), 0u);
    EXPECT_EQ(empty.quad->m_nTextureId, 1u);
}

TEST(SceneTexturing, FlipNormalsFlipsEachPolygonOnce) {
    TexturingScene t;
    t.SelectObject();
    t.Select(t.quad); // also named by its own node: still flipped once
    EXPECT_EQ(FlipSelectedNormals(t.scene), 2u);
    EXPECT_EQ(t.quad->m_vNormal[2], -1);
    EXPECT_EQ(t.quad->m_Indices[0], 2u); // winding reversed once
    EXPECT_EQ(t.scene.m_bBusy, 0);
    // Once more restores the polygons.
    EXPECT_EQ(FlipSelectedNormals(t.scene), 2u);
    EXPECT_EQ(t.quad->m_vNormal[2], 1);
    EXPECT_EQ(t.quad->m_Indices[0], 0u);
}

TEST(SceneTexturing, FlagsFlipOncePerPolygonAndTwiceRestores) {
    const std::uint32_t bits[] = {POLYFLAG_TRANSLUCENT, POLYFLAG_DOUBLESIDED, POLYFLAG_INVISIBLE,
                                  POLYFLAG_NOLIGHTING};
    for (std::uint32_t bit : bits) {
        SCOPED_TRACE(bit);
        TexturingScene t;
        t.Select(t.quad);
        t.Select(t.quad); // two nodes for one polygon
        t.SelectObject(); // object nodes carry no flags
        const std::uint32_t quadBefore = t.quad->m_dwFlags, triangleBefore = t.triangle->m_dwFlags;
        EXPECT_EQ(FlipSelectedPolygonFlag(t.scene, bit), 1u);
        EXPECT_EQ(t.quad->m_dwFlags, quadBefore ^ bit);
        EXPECT_EQ(t.triangle->m_dwFlags, triangleBefore);
        FlipSelectedPolygonFlag(t.scene, bit);
        EXPECT_EQ(t.quad->m_dwFlags, quadBefore);
    }
}
