/*
 * Tests CZorPolygon2 on polygons placed in a CZorShape: merging two coplanar triangles that share
 * an edge into one quad, the cases where the merge is refused, flipping a polygon, and finding a
 * polygon by index along the shape's chain. Mesh builds the shape and hands each triangle to it
 * through AddPolygon, and the shape's polygon count shows whether a merge took the second polygon
 * out.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>

namespace {

// A shape holding the given vertices (all normals up) and no polygons of its own.
struct Mesh {
    CZorShape shape{nullptr};
    explicit Mesh(std::vector<float> vertices) {
        // Three floats per vertex.
        shape.m_nVertexCount = static_cast<std::uint32_t>(vertices.size() / 3);
        shape.m_Vertices = std::move(vertices);
        for (std::uint32_t i = 0; i < shape.m_nVertexCount; ++i)
            shape.m_Normals.insert(shape.m_Normals.end(), {0.0f, 1.0f, 0.0f});
    }
    // Every triangle gets the same type, texture and up normal, so two of them can merge unless a
    // test changes one of these.
    CZorPolygon2* triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t index) {
        auto* p = new CZorPolygon2(nullptr, index);
        p->m_pShape = &shape;
        p->m_nVertexCount = 3;
        p->m_Indices = {a, b, c};
        // Each u equals the vertex index and each v is 0.5, so a test can see which vertex a
        // texture pair belongs to.
        p->m_TexCoords = {float(a), 0.5f, float(b), 0.5f, float(c), 0.5f};
        p->m_vNormal[1] = 1.0f;
        p->m_dwType = 7;
        p->m_nTextureId = 3;
        shape.AddPolygon(p);
        return p;
    }
};

// A quad away from the origin whose corners all lie in different directions from it (the
// vertex match compares directions from the origin).
std::vector<float> square() {
    // All four corners have y = 50, so any two triangles built from them lie in one plane.
    return {100, 50, 100, 200, 50, 100, 200, 50, 250, 100, 50, 200};
}

} // namespace

TEST(ZorPolygon2Test, MergeRotatesTheUnsharedVertexIntoSecondPlace) {
    struct Case {
        std::uint32_t first[3];
        std::uint32_t second[3];
        std::vector<std::uint32_t> quad;
    };
    // Vertex 1 unshared and already second; unshared last; unshared first.
    const Case cases[] = {
        {{0, 1, 2}, {0, 2, 3}, {0, 1, 2, 3}},
        {{2, 0, 1}, {0, 2, 3}, {0, 1, 2, 3}},
        {{1, 2, 0}, {2, 3, 0}, {0, 1, 2, 3}},
    };
    // A fresh mesh per case, since a merge changes the shape.
    for (const auto& c : cases) {
        Mesh m(square());
        CZorPolygon2* second = m.triangle(c.second[0], c.second[1], c.second[2], 1);
        CZorPolygon2* first = m.triangle(c.first[0], c.first[1], c.first[2], 0);
        // first takes in second; the shared edge is 0-2 in every case, and the result is the quad
        // 0, 1, 2, 3.
        ASSERT_TRUE(first->MergeCoplanar(second));
        EXPECT_EQ(first->m_nVertexCount, 4u);
        EXPECT_EQ(first->m_Indices, c.quad);
        // The texture pairs travel with their vertices.
        for (std::uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(first->m_TexCoords[i * 2], float(first->m_Indices[i]));
        // The merged-away triangle no longer counts in the shape.
        EXPECT_EQ(m.shape.CountPolygons(), 1u);
    }
}

// Each case breaks one condition of an otherwise mergeable pair (0, 1, 2) and (0, 2, 3); a refused
// merge must leave both polygons in the shape.
TEST(ZorPolygon2Test, MergeRefusals) {
    struct Case {
        const char* name;
        void (*change)(CZorPolygon2& a, CZorPolygon2& b);
    };
    const Case cases[] = {
        {"different texture", [](CZorPolygon2&, CZorPolygon2& b) { b.m_nTextureId = 9; }},
        {"different flags", [](CZorPolygon2&, CZorPolygon2& b) { b.m_dwFlags = 0x20; }},
        {"different type", [](CZorPolygon2&, CZorPolygon2& b) { b.m_dwType = 8; }},
        {"tilted normal", [](CZorPolygon2&, CZorPolygon2& b) { b.m_vNormal[0] = 0.5f; }},
        {"zero normal", [](CZorPolygon2&, CZorPolygon2& b) { b.m_vNormal[1] = 0.0f; }},
        {"quad",
         [](CZorPolygon2& a, CZorPolygon2&) {
             a.m_nVertexCount = 4;
             a.m_Indices.push_back(3);
             a.m_TexCoords.insert(a.m_TexCoords.end(), {0, 0});
         }},
        {"no shared edge",
         [](CZorPolygon2&, CZorPolygon2& b) {
             // Only vertex 3, which the first triangle does not have, so no edge is shared.
             b.m_Indices = {3, 3, 3};
         }},
        {"same triangle", [](CZorPolygon2& a, CZorPolygon2& b) { b.m_Indices = a.m_Indices; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m(square());
        CZorPolygon2* b = m.triangle(0, 2, 3, 1);
        CZorPolygon2* a = m.triangle(0, 1, 2, 0);
        c.change(*a, *b);
        EXPECT_FALSE(a->MergeCoplanar(b));
        EXPECT_EQ(m.shape.CountPolygons(), 2u);
    }
    Mesh m(square());
    CZorPolygon2* a = m.triangle(0, 1, 2, 0);
    // A polygon cannot merge with itself.
    EXPECT_FALSE(a->MergeCoplanar(a));
}

TEST(ZorPolygon2Test, MergeWithAVertexAtTheOriginNeedsNoNaN) {
    // Vertex 0 is the origin itself, where a direction from the origin has zero length; the merge
    // must still find the quad.
    Mesh m({0, 0, 0, 100, 0, 0, 100, 0, 100, 0, 0, 100});
    CZorPolygon2* b = m.triangle(0, 2, 3, 1);
    CZorPolygon2* a = m.triangle(0, 1, 2, 0);
    ASSERT_TRUE(a->MergeCoplanar(b));
    EXPECT_EQ(a->m_Indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(ZorPolygon2Test, FlipReversesTheWindingAndTurnsNormals) {
    Mesh m(square());
    m.shape.m_Normals[3 * 3 + 1] = -1.0f; // vertex 3 already faces down
    CZorPolygon2* p = m.triangle(0, 1, 3, 0);
    // Indices 0, 1, 3 reverse to 3, 1, 0, while the expected texture pairs keep their original
    // order.
    p->FlipNormal();
    EXPECT_EQ(p->m_Indices, (std::vector<std::uint32_t>{3, 1, 0}));
    EXPECT_EQ(p->m_TexCoords, (std::vector<float>{0, 0.5f, 1, 0.5f, 3, 0.5f}));
    EXPECT_EQ(p->m_vNormal[1], -1.0f);
    EXPECT_EQ(m.shape.m_Normals[0 * 3 + 1], -1.0f);
    EXPECT_EQ(m.shape.m_Normals[1 * 3 + 1], -1.0f);
    // Vertex 3 stays at -1 instead of returning to 1, so the vertex normals are not simply
    // negated.
    EXPECT_EQ(m.shape.m_Normals[3 * 3 + 1], -1.0f);
    EXPECT_EQ(m.shape.m_Normals[2 * 3 + 1], 1.0f); // not a vertex of the polygon
}

TEST(ZorPolygon2Test, FindByIndexWalksTheChain) {
    Mesh m(square());
    // Both triangles have texture 3, so the second added sits behind the first and the first stays
    // the chain's head.
    CZorPolygon2* a = m.triangle(0, 1, 2, 4);
    m.triangle(0, 2, 3, 9);
    ASSERT_EQ(m.shape.m_pPolygons, a);
    // The search goes by m_nIndex along m_pNext, not by position.
    EXPECT_EQ(a->FindByIndex(9), a->m_pNext);
    EXPECT_EQ(a->FindByIndex(4), a);
    EXPECT_EQ(a->FindByIndex(5), nullptr);
}
