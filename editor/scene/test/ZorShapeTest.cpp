/*
 * Tests CZorShape against the chunked shape format: a ShapeSpec from the test support is built
 * into a RIF tree, compiled to bytes, parsed back and read, and what Write produces is compiled
 * and compared with the bytes it was read from. Other tests check the fields a read fills, how
 * malformed chunks fail or are dropped, merge pairs, texture linking and remapping, the polygon
 * order AddPolygon keeps, bounds, chains of shapes, mesh import, device references and nested
 * sub-shapes. The fixture's helpers hold the build, read and write steps every test shares.
 */
#include "SceneTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <meshport/ImportRecords.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>
#include <platform/DebugOutput.h>
#include <platform/Direct3D.h>
#include <random>
#include <scene/RifAccess.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>

using namespace scenetest;

namespace {

class ZorShapeTest : public ::testing::Test {
protected:
    // Every test needs BindLibraries to succeed before any RIF item is built, parsed or compiled.
    void SetUp() override { ASSERT_TRUE(BindLibraries()); }

    // Spec to tree to compiled bytes; the Tree owns the root item.
    static Bytes build(const ShapeSpec& spec) {
        Tree tree(BuildShape(spec));
        return Compile(tree.get());
    }

    // Reads the compiled shape into `shape`; false when the read fails.
    static bool read(const Bytes& compiled, CZorShape& shape) {
        // Fails both when the bytes do not parse and when the shape refuses the tree.
        Tree tree = Parse(compiled);
        return tree && shape.Read(tree.get(), false);
    }

    static Bytes write(CZorShape& shape) {
        Tree tree(shape.Write(false));
        // An empty result when Write gives no tree, so a comparison with the original bytes fails.
        return tree ? Compile(tree.get()) : Bytes{};
    }

    static Bytes roundTrip(const Bytes& compiled, bool* ok) {
        CZorShape shape(nullptr);
        *ok = read(compiled, shape);
        // Writes even when the read failed; the caller checks ok.
        return write(shape);
    }

    platform::DebugCapture m_debug; // keeps the expected complaints out of the test log
};

// SimpleShape with an animation on polygon 0, the quad, and on polygon 1, the triangle.
ShapeSpec animatedShape() {
    ShapeSpec s = SimpleShape();
    AnimationSpec quad;
    quad.polygon = 0;
    quad.id = 17;
    quad.vertexCount = 4;
    quad.flags = 0x80000000u;
    quad.id2 = 3;
    // A rate of 0 must neither divide by zero nor lose the frames.
    quad.sequences = {SequenceSpec{0, 0, {5}, {0, 0, 128, 0, 128, 128, 0, 128}}};
    AnimationSpec triangle;
    triangle.polygon = 1;
    triangle.id = 4;
    // Two frames of three pairs in the first sequence (12 values) and one frame in the second (6
    // values).
    triangle.sequences = {
        SequenceSpec{0x10000, 0, {1, 2}, {64, 32, -7, 100000, 1, 2, 3, 4, 5, 6, 7, 8}},
        SequenceSpec{0x18000, 0x80000000u, {3}, {-64, -32, 0, 0, 255, 255}},
    };
    s.animations = {quad, triangle};
    return s;
}

// Two sub-shapes that differ only in id, 8 and 9, each without texture names and with two UV sets
// of their own.
ShapeSpec morphShape() {
    ShapeSpec s = SimpleShape();
    s.hasMorph = true;
    s.morphA = 0xAAAA;
    s.morphB = 0xBBBB;
    s.morphPairs = {1, 2, 3, 4};
    ShapeSpec sub = SimpleShape();
    sub.id = 8;
    sub.names.clear();
    sub.uvSets = {{0.5f, 0.25f, 300.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
                  {7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f}};
    s.subShapes = {sub, sub};
    s.subShapes[1].id = 9;
    return s;
}

// 70000 vertices, so the face's indices 69999 and 65536 do not fit in 16 bits; those vertices get
// nonzero coordinates so they are told apart from the rest.
ShapeSpec bigIndexShape() {
    ShapeSpec s;
    s.names = {"a.rim"};
    s.vertices.assign(70000 * 3, 0);
    s.vertices[69999 * 3] = 5000;
    s.vertices[65536 * 3 + 1] = 6000;
    s.normals.assign(70000 * 3, 0.0f);
    s.faces = {FaceSpec{7, 0, 0, 1, 0, {69999, 65536, 1}}};
    s.polygonNormals = {0, 0, 1};
    s.uvSets = {{1, 2, 3, 4, 5, 6}};
    return s;
}

} // namespace

TEST_F(ZorShapeTest, ReadingAndWritingGivesTheSameBytes) {
    struct Case {
        const char* name;
        ShapeSpec spec;
    };
    std::vector<Case> cases;
    // Every case must read, write back the same number of bytes and the same bytes.
    cases.push_back({"quad and triangle", SimpleShape()});
    {
        ShapeSpec s = SimpleShape();
        s.names.clear();
        cases.push_back({"no texture names", s});
        s.names = {"ab"};
        cases.push_back({"one short name", s});
        // A centre chunk and polygon types 2 and 6 together.
        s.hasCentre = true;
        s.faces[0].type = 2;
        s.faces[1].type = 6;
        cases.push_back({"polygon types below 7", s});
    }
    cases.push_back({"texture animations", animatedShape()});
    cases.push_back({"morph sub-shapes", morphShape()});
    cases.push_back({"vertex indices beyond 65535", bigIndexShape()});
    {
        // A single five-vertex face and one empty UV set.
        ShapeSpec s;
        s.vertices = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
        s.normals.assign(15, 0.0f);
        s.faces = {FaceSpec{7, 0, 0, 1, 0, {0, 1, 2, 3, 4}}};
        s.polygonNormals = {1, 0, 0};
        s.uvSets = {{}};
        cases.push_back({"face record without terminator", s});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes original = build(c.spec);
        bool ok = false;
        const Bytes written = roundTrip(original, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(written.size(), original.size());
        // Compared with == so a failure does not print both byte arrays.
        EXPECT_TRUE(written == original);
    }
}

TEST_F(ZorShapeTest, HeaderLengthFollowsTheNames) {
    struct Case {
        std::vector<std::string> names;
        std::size_t length;
    };
    // The lengths fit the names each ending in a zero byte and the whole padded to 4 bytes after
    // 68: "ab" and "abc" take 4, "a" and "b" take 2 + 2, "abcdefg" takes 8.
    const Case cases[] = {{{}, 68}, {{"ab"}, 72}, {{"abc"}, 72}, {{"a", "b"}, 72}, {{"abcdefg"}, 76}};
    for (const auto& c : cases) {
        ShapeSpec s = SimpleShape();
        s.names = c.names;
        CZorShape shape(nullptr);
        ASSERT_TRUE(read(build(s), shape));
        Tree written(shape.Write(false));
        const Bytes header = ChildPayload(written.get(), "SHPHEAD1");
        EXPECT_EQ(header.size(), c.length);
        EXPECT_EQ(header, HeaderPayload(s, false));
    }
}

TEST_F(ZorShapeTest, MarkerWordIsWrittenBackAsReadAndThePlayerTextIsRestored) {
    ShapeSpec s = SimpleShape();
    s.marker = 0xCAFEBABE;
    Bytes header = HeaderPayload(s, false);
    // Overwrites the 16 bytes after the marker word with other text.
    std::memcpy(header.data() + 4, "garbage text 123", 16);
    s.replace = {{"SHPHEAD1", header}};
    CZorShape shape(nullptr);
    ASSERT_TRUE(read(build(s), shape));
    EXPECT_EQ(shape.m_dwMarker, 0xCAFEBABEu);
    Tree written(shape.Write(false));
    // The expected header is the helper's own: the marker comes back as read, the text as the
    // helper writes it.
    s.replace.clear();
    EXPECT_EQ(ChildPayload(written.get(), "SHPHEAD1"), HeaderPayload(s, false));
}

TEST_F(ZorShapeTest, FieldsOfAReadShape) {
    ShapeSpec s = animatedShape();
    s.centreRadius = 1800.5f;
    CZorShape shape(nullptr);
    ASSERT_TRUE(read(build(s), shape));
    EXPECT_EQ(shape.m_dwHeader, 0x11u);
    EXPECT_EQ(shape.m_dwShapeId, 7u);
    EXPECT_EQ(shape.m_nVertexCount, 5u);
    EXPECT_EQ(shape.m_nPolygonCount, 2u);
    EXPECT_EQ(shape.m_fRadius, 1800.5f); // SHPCENTR's radius replaces the header's
    EXPECT_EQ(shape.m_vCentre[1], 1000.0f);
    EXPECT_EQ(shape.m_vMax[1], 2000.0f);
    EXPECT_EQ(shape.m_vMin[0], -1000.0f);
    EXPECT_EQ(shape.m_TextureNames, (std::vector<std::string>{"walls\\brick.rim", "floor.rim"}));
    ASSERT_NE(shape.m_pPolygons, nullptr);
    CZorPolygon2* quad = shape.m_pPolygons;
    CZorPolygon2* triangle = quad->m_pNext;
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(quad->m_nVertexCount, 4u);
    EXPECT_EQ(quad->m_dwType, 9u);
    EXPECT_EQ(quad->m_dwFlags, 0x22u);
    EXPECT_EQ(quad->m_Indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(quad->m_TexCoords[5], 32.5f); // held in texels until linked
    EXPECT_EQ(triangle->m_nVertexCount, 3u);
    // m_nIndex 1, the triangle's place after the quad.
    EXPECT_EQ(triangle->m_nIndex, 1u);
    EXPECT_EQ(triangle->m_pShape, &shape);
    ASSERT_TRUE(triangle->IsAnimated());
    EXPECT_EQ(triangle->m_dwSequenceCount, 2u);
    // Consistent with each frame lasting 1000 * 0x10000 / rate, truncated: 1000 for each of the
    // two frames at 0x10000 and 666 for the one frame at 0x18000.
    EXPECT_EQ(triangle->m_dwTotalTime, 1000u + 1000u + 666u);
    // Frame coordinates are held as fractions of the texture size, 128 until linked: 64 / 128 and
    // 32 / 128.
    EXPECT_FLOAT_EQ(triangle->m_pSequences[0].pFrames[0].uv[0][0], 0.5f);
    EXPECT_FLOAT_EQ(triangle->m_pSequences[0].pFrames[0].uv[0][1], 0.25f);
    // The second sequence starts after the first one's two frames of 1000.
    EXPECT_EQ(triangle->m_pSequences[1].pFrames[0].dwStartTime, 2000u);
    ASSERT_TRUE(quad->IsAnimated());
    // The quad's rate of 0 gives a total time of 0, yet the polygon stays animated.
    EXPECT_EQ(quad->m_dwTotalTime, 0u);
}

TEST_F(ZorShapeTest, AMergedPairIsWrittenAsOneQuadWithoutMergeData) {
    ShapeSpec s;
    s.names = {"a.rim"};
    // Two triangles of the square sharing the diagonal; vertex 0 lies at the origin.
    s.vertices = {0, 0, 0, 1000, 0, 0, 1000, 0, 1000, 0, 0, 1000};
    for (int i = 0; i < 4; ++i)
        s.normals.insert(s.normals.end(), {0.0f, 1.0f, 0.0f});
    // The second face uses UV set 1.
    s.faces = {FaceSpec{7, 0, 0, 1, 0, {0, 1, 2}}, FaceSpec{7, 1, 0, 1, 1, {0, 2, 3}}};
    s.polygonNormals = {0, 1, 0, 0, 1, 0};
    s.uvSets = {{0, 0, 64, 0, 64, 64}, {0, 0, 64, 64, 0, 64}};
    // Polygon 1 is merged into polygon 0 during the read.
    s.mergePairs = {0, 1};
    CZorShape shape(nullptr);
    ASSERT_TRUE(read(build(s), shape));
    EXPECT_EQ(shape.m_nPolygonCount, 1u);
    ASSERT_NE(shape.m_pPolygons, nullptr);
    EXPECT_EQ(shape.m_pPolygons->m_pNext, nullptr);
    EXPECT_EQ(shape.m_pPolygons->m_Indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    // Set 0 gives the pairs of vertices 0, 1 and 2, and the unshared vertex 3 brings its pair (0,
    // 64) from set 1.
    EXPECT_EQ(shape.m_pPolygons->m_TexCoords, (std::vector<float>{0, 0, 64, 0, 64, 64, 0, 64}));

    Tree written(shape.Write(false));
    // One quad's record, and no merge chunk since the merge is already done.
    EXPECT_EQ(ChildPayload(written.get(), "SHPPOLYS").size(), 36u);
    EXPECT_EQ(g_pfnFindFirstRifItem(written.get(), "SHPMRGDT"), nullptr);
    const Bytes header = ChildPayload(written.get(), "SHPHEAD1");
    // The header word at offset 28 holds 1, the polygon count after the merge.
    EXPECT_EQ(platform::loadU32le(header.data() + 28), 1u);
}

TEST_F(ZorShapeTest, MergePairsThatCannotApplyAreSkipped) {
    ShapeSpec s;
    s.names = {"a.rim"};
    s.vertices = {0, 0, 0, 1000, 0, 0, 1000, 0, 1000, 0, 0, 1000, 2000, 0, 0};
    for (int i = 0; i < 5; ++i)
        s.normals.insert(s.normals.end(), {0.0f, 1.0f, 0.0f});
    s.faces = {FaceSpec{7, 0, 0, 1, 0, {0, 1, 2}}, FaceSpec{7, 0, 0, 1, 0, {0, 2, 3}},
               FaceSpec{7, 0, 0, 1, 0, {1, 4, 2}}};
    s.polygonNormals = {0, 1, 0};
    s.uvSets = {{0, 0, 1, 1, 2, 2}};
    // 1 merges into 0; then 2 with the merged-away 1, a self pair, an unknown polygon and a
    // skipped marker.
    s.mergePairs = {0, 1, 2, 1, 2, 2, 2, 99, 0xFFFFFFFFu, 2};
    CZorShape shape(nullptr);
    ASSERT_TRUE(read(build(s), shape));
    // The merged quad and face 2, both in the stored count and along the chain.
    EXPECT_EQ(shape.m_nPolygonCount, 2u);
    EXPECT_EQ(shape.CountPolygons(), 2u);
}

TEST_F(ZorShapeTest, MalformedShapesFailCleanly) {
    struct Case {
        const char* name;
        ShapeSpec spec;
    };
    std::vector<Case> cases;
    // Each case starts from SimpleShape and changes one thing; every case must make the read fail.
    auto with = [](auto change) {
        ShapeSpec s = SimpleShape();
        change(s);
        return s;
    };
    cases.push_back({"short header", with([](ShapeSpec& s) { s.replace = {{"SHPHEAD1", Bytes(40, 1)}}; })});
    cases.push_back({"name count beyond the header", with([](ShapeSpec& s) {
                         Bytes h = HeaderPayload(s, false);
                         // The name count in the header word at offset 64 is far more than the
                         // payload holds.
                         platform::storeU32le(h.data() + 64, 1000);
                         s.replace = {{"SHPHEAD1", h}};
                     })});
    cases.push_back({"name without terminator", with([](ShapeSpec& s) {
                         s.names.clear();
                         Bytes h = HeaderPayload(s, false);
                         platform::storeU32le(h.data() + 64, 1);
                         // One counted name, but its three bytes run to the end of the header with
                         // no zero byte.
                         h.insert(h.end(), {'a', 'b', 'c'});
                         s.replace = {{"SHPHEAD1", h}};
                     })});
    cases.push_back({"huge vertex count", with([](ShapeSpec& s) {
                         Bytes h = HeaderPayload(s, false);
                         // The header word at offset 24 holds the vertex count.
                         platform::storeU32le(h.data() + 24, 0xFFFFFFFFu);
                         s.replace = {{"SHPHEAD1", h}};
                     })});
    // One vertex's 12 bytes where SimpleShape has five.
    cases.push_back({"short vertices", with([](ShapeSpec& s) { s.replace = {{"SHPRAWVT", Bytes(12, 0)}}; })});
    cases.push_back({"short vertex normals", with([](ShapeSpec& s) {
                         // 56 bytes, short of five vertex normals of 12 bytes each.
                         s.replace = {{"SHPVNORM", Bytes(56, 0)}};
                     })});
    cases.push_back({"short faces", with([](ShapeSpec& s) { s.replace = {{"SHPPOLYS", Bytes(36, 0)}}; })});
    // Leaving out any of these chunks fails the read.
    for (const char* chunk : {"SHPHEAD1", "SHPRAWVT", "SHPVNORM", "SHPPOLYS", "SHPPNORM", "SHPUVCRD"})
        cases.push_back({chunk, with([chunk](ShapeSpec& s) { s.omit = {chunk}; })});
    cases.push_back({"vertex index out of range", with([](ShapeSpec& s) {
                         // Index 5 with only vertices 0 to 4.
                         s.faces[1].vertices = {3, 2, 5};
                     })});
    cases.push_back({"normal index out of range", with([](ShapeSpec& s) { s.faces[1].normal = 2; })});
    cases.push_back({"set count beyond SHPUVCRD", with([](ShapeSpec& s) {
                         platform::ByteWriter w;
                         // A set count with no sets behind it.
                         w.u32le(0x40000000u);
                         s.replace = {{"SHPUVCRD", w.take()}};
                     })});
    cases.push_back({"pair count beyond SHPUVCRD", with([](ShapeSpec& s) {
                         platform::ByteWriter w;
                         w.u32le(1);
                         // One set claiming 0x10000000 pairs with a single float present.
                         w.u32le(0x10000000u);
                         w.f32le(1);
                         s.replace = {{"SHPUVCRD", w.take()}};
                     })});
    cases.push_back({"morph pair count beyond FRMMORPH", with([](ShapeSpec& s) {
                         s.hasMorph = true;
                         s.morphPairs = {1, 2};
                         s.morphCountOverride = 0x20000000u;
                     })});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZorShape shape(nullptr);
        EXPECT_FALSE(read(build(c.spec), shape));
    }
}

TEST_F(ZorShapeTest, LongChunksAreReadUpToTheirCounts) {
    ShapeSpec s = SimpleShape();
    // The bytes a read of the padded chunks should write back.
    const Bytes expected = build(s);
    Tree plain = Parse(expected);
    Bytes vertices = ChildPayload(plain.get(), "SHPRAWVT");
    // Twelve bytes past the counted vertices and 36 past the counted faces; the read must ignore
    // them.
    vertices.insert(vertices.end(), 12, 0x55);
    Bytes faces = ChildPayload(plain.get(), "SHPPOLYS");
    faces.insert(faces.end(), 36, 0x66);
    s.replace = {{"SHPRAWVT", vertices}, {"SHPPOLYS", faces}};
    bool ok = false;
    EXPECT_EQ(roundTrip(build(s), &ok), expected);
    EXPECT_TRUE(ok);
}

TEST_F(ZorShapeTest, MalformedAnimationsAreDroppedAndTheShapeKept) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        bool quadAnimated, triangleAnimated;
    };
    // TEXTANIM starts with a record count, then for the first record its polygon at offset 4, its
    // sequence count at 12 and the first sequence's frame count at 36. An error in a record drops
    // that animation and all after it while the shape still reads; fewer records than counted
    // keeps those present.
    const Case cases[] = {
        {"as written", [](Bytes&) {}, true, true},
        {"huge sequence count", [](Bytes& b) { platform::storeU32le(b.data() + 4 + 8, 0x7FFFFFFF); }, false,
         false},
        {"huge frame count", [](Bytes& b) { platform::storeU32le(b.data() + 4 + 24 + 8, 0x7FFFFFFF); }, false,
         false},
        {"record cut in the second polygon",
         [](Bytes& b) { b.erase(b.begin() + std::ptrdiff_t(b.size() > 10 ? b.size() - 10 : 0), b.end()); },
         true, false},
        {"unknown polygon first", [](Bytes& b) { platform::storeU32le(b.data() + 4, 77); }, false, false},
        {"more records counted than present", [](Bytes& b) { platform::storeU32le(b.data(), 9); }, true,
         true},
        {"count only", [](Bytes& b) { b.resize(4); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeSpec s = animatedShape();
        Bytes anim = TextAnimPayload(s);
        c.change(anim);
        s.replace = {{"TEXTANIM", anim}};
        CZorShape shape(nullptr);
        ASSERT_TRUE(read(build(s), shape));
        ASSERT_NE(shape.m_pPolygons, nullptr);
        EXPECT_EQ(shape.m_pPolygons->IsAnimated(), c.quadAnimated);
        EXPECT_EQ(shape.m_pPolygons->m_pNext->IsAnimated(), c.triangleAnimated);
        // Whatever was kept writes out again.
        Tree written(shape.Write(false));
        // Whatever animations remain must still write.
        EXPECT_NE(written, nullptr);
    }
}

// Thousands of animated polygons of records of many lengths (1 to 3 sequences of 1 to 4
// frames, triangles and quads) write exactly the TEXTANIM a plain writer makes of them: the
// payload is gathered through many growths of its buffer, and no byte may move. The polygons,
// all of one texture, stand in the chain as the first and then the others last to first, and
// the records follow the chain, numbered by it.
TEST_F(ZorShapeTest, ManyAnimationsAreWrittenByteForByte) {
    constexpr std::uint32_t kPolygons = 3000;
    ShapeSpec s;
    s.names = {"water.rim"};
    for (std::uint32_t i = 0; i < kPolygons + 3; ++i) {
        // Each polygon i uses vertices i to i + 3, so 3 extra vertices are made.
        s.vertices.insert(s.vertices.end(), {std::int32_t(i) * 10, std::int32_t(i % 2) * 10, 0});
        s.normals.insert(s.normals.end(), {0.0f, 0.0f, 1.0f});
    }
    s.uvSets = {{0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 1, 1, 0, 1}};
    // A fixed seed makes the records the same on every run.
    std::mt19937 random(49);
    for (std::uint32_t i = 0; i < kPolygons; ++i) {
        const bool quad = random() % 2 == 1;
        // Quads use UV set 1 and triangles UV set 0.
        s.faces.push_back(FaceSpec{7, i, 0, 1, std::uint16_t(quad ? 1 : 0),
                                   quad ? std::vector<std::uint32_t>{i, i + 1, i + 3, i + 2}
                                        : std::vector<std::uint32_t>{i, i + 1, i + 2}});
        s.polygonNormals.insert(s.polygonNormals.end(), {0.0f, 0.0f, 1.0f});
        AnimationSpec a;
        a.polygon = i;
        a.id = random();
        a.vertexCount = quad ? 4 : 3;
        a.flags = random() % 2 ? 0x80000000u : 0;
        a.id2 = random();
        for (std::uint32_t q = 0, sequences = 1 + random() % 3; q < sequences; ++q) {
            SequenceSpec sequence{
                0x8000u + std::uint32_t(random() % 0x40000), random() % 2 ? 0x80000000u : 0, {}, {}};
            for (std::uint32_t f = 0, frames = 1 + random() % 4; f < frames; ++f) {
                sequence.textures.push_back(1 + random() % 9);
                for (std::uint32_t c = 0; c < a.vertexCount * 2; ++c)
                    sequence.coordinates.push_back(std::int32_t(random() % 512) - 128);
            }
            a.sequences.push_back(sequence);
        }
        s.animations.push_back(a);
    }
    CZorShape shape(nullptr);
    ASSERT_TRUE(read(build(s), shape));

    ShapeSpec expected = s;
    expected.animations.clear();
    for (std::uint32_t k = 0; k < kPolygons; ++k) {
        // With all polygons on one texture, chain position k holds polygon 0 for k = 0 and polygon
        // kPolygons - k otherwise: for 3000 polygons, position 1 holds polygon 2999 and position
        // 2999 holds polygon 1.
        expected.animations.push_back(s.animations[k == 0 ? 0 : kPolygons - k]);
        // The written record names the chain position, not the polygon the spec gave.
        expected.animations.back().polygon = k;
    }
    Tree written(shape.Write(false));
    ASSERT_NE(written, nullptr);
    const Bytes animations = ChildPayload(written.get(), "TEXTANIM");
    // Over 100 bytes per polygon, so the payload buffer must grow many times.
    EXPECT_GT(animations.size(), 100u * kPolygons);
    EXPECT_TRUE(animations == TextAnimPayload(expected)) << animations.size();
}

TEST_F(ZorShapeTest, LinkedTexturesRoundTripThroughTheirRealSize) {
    // Texture 1 is missing from the game folder; BMPNAMES recorded it as 256 x 200.
    CZorTextureList textures;
    // Texture 1, 256 by 200, named like SimpleShape's first texture.
    const Bytes names = TextureListPayload({{1, 256, 200, "walls\\brick.rim"}});
    Tree bmpnames(g_pfnCreateRifItem("BMPNAMES", 0, names.data(), static_cast<uint32_t>(names.size())));
    ASSERT_TRUE(textures.ReadBmpNames(bmpnames.get()));

    struct Case {
        const char* name;
        std::uint16_t texture;
        std::uint32_t type;
        bool linked;
    };
    const Case cases[] = {
        {"known texture", 1, 9, true},
        {"unknown texture", 4, 9, false},
        {"type below 7", 1, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeSpec s = animatedShape();
        // Every face gets the case's texture and type.
        for (auto& f : s.faces) {
            f.texture = c.texture;
            f.type = c.type;
        }
        const Bytes original = build(s);
        CZorShape shape(nullptr);
        ASSERT_TRUE(read(original, shape));
        shape.LinkTextures(&textures);
        CZorPolygon2* quad = shape.m_pPolygons;
        CZorPolygon2* triangle = quad->m_pNext;
        if (c.linked) {
            EXPECT_EQ(quad->m_nTexWidth, 256);
            EXPECT_EQ(quad->m_nTexHeight, 200);
            // 64 texels / 256 = 0.25.
            EXPECT_FLOAT_EQ(quad->m_TexCoords[2], 0.25f);
            EXPECT_FLOAT_EQ(quad->m_TexCoords[5], 32.5f / 200);
            EXPECT_FLOAT_EQ(triangle->m_pSequences[0].pFrames[0].uv[0][0], 0.25f);
            // 32 / 200 = 0.16.
            EXPECT_FLOAT_EQ(triangle->m_pSequences[0].pFrames[0].uv[0][1], 0.16f);
        } else {
            // Unlinked polygons keep the width of 128 and their texel values.
            EXPECT_EQ(quad->m_nTexWidth, 128);
            // Kept, not zeroed.
            EXPECT_EQ(quad->m_TexCoords[2], 64.0f);
        }
        // The texel values are restored from the texture's real size, so the save equals the bytes
        // read.
        EXPECT_EQ(write(shape), original);
        // A second save of the same shape changes nothing either.
        EXPECT_EQ(write(shape), original);
    }
}

TEST_F(ZorShapeTest, AddPolygonKeepsTexturesTogether) {
    CZorShape shape(nullptr);
    // Polygon i gets texture textures[i].
    const std::uint32_t textures[] = {1, 2, 1, 3, 2};
    for (std::uint32_t i = 0; i < 5; ++i) {
        auto* p = new CZorPolygon2(nullptr, i);
        p->m_nTextureId = textures[i];
        shape.AddPolygon(p);
    }
    std::vector<std::uint32_t> order;
    for (CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext) {
        order.push_back(p->m_nIndex);
        if (p->m_pNext) {
            // The back links agree with the forward links.
            EXPECT_EQ(p->m_pNext->m_pPrev, p);
        }
    }
    // A new texture goes to the head and a polygon of a texture already present goes right behind
    // that texture's first polygon: 0 gives [0], 1 gives [1 0], 2 gives [1 0 2], 3 gives [3 1 0
    // 2], 4 gives [3 1 4 0 2].
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 1, 4, 0, 2}));
}

TEST_F(ZorShapeTest, RemapTranslatesPolygonsAndFramesInTableOrder) {
    CZorShape shape(nullptr);
    ASSERT_TRUE(read(build(animatedShape()), shape));
    // Each entry maps the id in its high 16 bits to its low 16 bits, applied in table order: 1
    // goes to 5 and then to 9, and 3 goes to 4.
    shape.m_RemapTable = {1u << 16 | 5, 5u << 16 | 9, 3u << 16 | 4};
    shape.RemapTextureIds();
    CZorPolygon2* triangle = shape.m_pPolygons->m_pNext;
    EXPECT_EQ(shape.m_pPolygons->m_nTextureId, 9u);
    EXPECT_EQ(triangle->m_nTextureId, 9u);
    EXPECT_EQ(triangle->m_pSequences[0].pFrames[0].dwTextureId, 9u);
    // Texture 2 matches no entry and stays.
    EXPECT_EQ(triangle->m_pSequences[0].pFrames[1].dwTextureId, 2u);
    EXPECT_EQ(triangle->m_pSequences[1].pFrames[0].dwTextureId, 4u);
    // The quad's frame texture 5 meets only the second entry and becomes 9.
    EXPECT_EQ(shape.m_pPolygons->m_pSequences[0].pFrames[0].dwTextureId, 9u);
}

TEST_F(ZorShapeTest, BoundsCentreAndRadius) {
    CZorShape empty(nullptr);
    // A shape without vertices must leave everything at 0.
    empty.ComputeBounds();
    empty.ComputeCentre();
    empty.ComputeRadius();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(empty.m_vMax[i], 0.0f);
        EXPECT_EQ(empty.m_vMin[i], 0.0f);
        EXPECT_EQ(empty.m_vCentre[i], 0.0f);
    }
    EXPECT_EQ(empty.m_fRadius, 0.0f);

    CZorShape shape(nullptr);
    // x from -10 to 20, y from -2 to 40, z from -4 to 4.
    shape.m_Vertices = {-10, 0, 4, 20, 40, 4, 2, -2, -4};
    shape.m_nVertexCount = 3;
    shape.ComputeBounds();
    shape.ComputeCentre();
    shape.ComputeRadius();
    EXPECT_EQ(shape.m_vMax[0], 20.0f);
    EXPECT_EQ(shape.m_vMin[1], -2.0f);
    EXPECT_EQ(shape.m_vMin[2], -4.0f);
    // The centre is the mean of the vertices, (0 + 40 - 2) / 3, not the middle of the box, which
    // would be 19.
    EXPECT_FLOAT_EQ(shape.m_vCentre[1], 38.0f / 3);
    // Half the box's diagonal, with sides 30, 42 and 8.
    EXPECT_FLOAT_EQ(shape.m_fRadius, std::sqrt(30.0f * 30 + 42 * 42 + 8 * 8) / 2);
}

TEST_F(ZorShapeTest, ChainsFindByIdAndDeleteFromTheHead) {
    auto* head = new CZorShape(nullptr);
    CZorShape* last = head;
    // Ids 1 to 1999 linked both ways behind the head.
    for (std::uint32_t id = 1; id < 2000; ++id) {
        auto* s = new CZorShape(nullptr);
        s->m_dwShapeId = id;
        last->m_pNext = s;
        s->m_pPrev = last;
        last = s;
    }
    EXPECT_EQ(head->FindById(1999), last);
    // An id not in the chain gives null.
    EXPECT_EQ(head->FindById(5000), nullptr);
    delete head; // the whole chain goes; the leak checker of the sanitizer build would see the rest
}

TEST_F(ZorShapeTest, CreateFromMeshGivesEveryFaceItsOwnVertices) {
    float vertices[] = {0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 300};
    float uv[] = {0, 0, 1, 0, 0, 1, 0.5f, 0.5f};
    IMPORTFACE faces[2]{};
    faces[0].vertex[0] = 0, faces[0].vertex[1] = 1, faces[0].vertex[2] = 2;
    faces[0].texIndex[0] = 0, faces[0].texIndex[1] = 1, faces[0].texIndex[2] = 2;
    faces[0].flags = 0x40;
    faces[0].normal[2] = 1;
    // Face 1 shares vertices 0 and 2 with face 0 but must get copies of its own.
    faces[1].vertex[0] = 0, faces[1].vertex[1] = 2, faces[1].vertex[2] = 3;
    faces[1].texIndex[0] = 3, faces[1].texIndex[1] = 9, faces[1].texIndex[2] = 0;
    faces[1].flags = 0x20;
    faces[1].normal[0] = -1;
    char name[] = "Box01";
    IMPORTMESH mesh{};
    mesh.faceCount = 2;
    mesh.vertexCount = 4;
    mesh.texVertexCount = 4;
    mesh.name = name;
    mesh.vertices = vertices;
    mesh.texVertices = uv;
    mesh.faces = faces;

    CZorShape shape(nullptr);
    // Each of the two triangles gets three vertices of its own, six in all.
    ASSERT_TRUE(shape.CreateFromMesh(&mesh, 42));
    EXPECT_EQ(shape.m_dwShapeId, 42u);
    EXPECT_EQ(shape.m_nVertexCount, 6u);
    EXPECT_EQ(shape.m_nPolygonCount, 2u);
    EXPECT_EQ(shape.m_dwMarker, 1u);
    EXPECT_EQ(shape.m_TextureNames, std::vector<std::string>{"Box01"});
    // Vertex 5 is face 1's third corner, the copy of input vertex 3 at z 300.
    EXPECT_EQ(shape.m_Vertices[5 * 3 + 2], 300.0f);
    EXPECT_EQ(shape.m_Normals[3 * 3], -1.0f); // the face normal stands in for missing vertex normals
    // The import writes the new vertex numbers back into the caller's faces.
    EXPECT_EQ(faces[1].vertex[2], 5u);
    EXPECT_EQ(shape.m_vMax[2], 300.0f);
    // Half the diagonal of the 100 by 100 by 300 box.
    EXPECT_FLOAT_EQ(shape.m_fRadius, std::sqrt(100.0f * 100 + 100 * 100 + 300 * 300) / 2);
    // Both polygons have texture 0: the second added sits behind the first.
    CZorPolygon2* first = shape.m_pPolygons;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_pNext, nullptr);
    EXPECT_EQ(first->m_dwType, 7u);
    // Face 0's flags 0x40 become 0x00C00020 and face 1's 0x20 become 0x00C00010.
    EXPECT_EQ(first->m_dwFlags, 0x00C00020u);
    EXPECT_EQ(first->m_pNext->m_dwFlags, 0x00C00010u);
    EXPECT_EQ(first->m_pNext->m_Indices, (std::vector<std::uint32_t>{3, 4, 5}));
    // An unknown texture vertex gives (0, 0).
    EXPECT_EQ(first->m_pNext->m_TexCoords, (std::vector<float>{0.5f, 0.5f, 0, 0, 0, 0}));

    // A corner beyond the four vertices makes the import fail.
    faces[0].vertex[1] = 17;
    CZorShape bad(nullptr);
    EXPECT_FALSE(bad.CreateFromMesh(&mesh, 1));
}

TEST_F(ZorShapeTest, SetDeviceHandsTheDeviceDownTheChainAndIntoSubShapes) {
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    // AddRef followed by Release leaves the count as it was and returns it.
    auto references = [&rig] {
        rig.device->AddRef();
        return rig.device->Release();
    };
    const ULONG before = references();
    {
        CZorShape head(nullptr);
        auto* next = new CZorShape(nullptr);
        head.m_pNext = next;
        next->m_SubShapes.push_back(new CZorShape(nullptr));
        head.SetDevice(rig.device);
        // The head, the next shape and the sub-shape each hold one reference.
        EXPECT_EQ(references(), before + 3);
        EXPECT_EQ(next->m_SubShapes[0]->m_pDevice, rig.device);
        // Setting null gives all three references back.
        head.SetDevice(nullptr);
        EXPECT_EQ(references(), before);
        // Set again so that the end of the scope has to release them.
        head.SetDevice(rig.device);
    }
    // Deleting the chain released every reference.
    EXPECT_EQ(references(), before);
}

TEST_F(ZorShapeTest, ReadingGroupsPolygonsByTextureAsAddPolygonDoes) {
    ShapeSpec s;
    s.names = {"a.rim"};
    for (int i = 0; i < 7; ++i) {
        s.vertices.insert(s.vertices.end(), {i, 0, 0});
        s.normals.insert(s.normals.end(), {0.0f, 1.0f, 0.0f});
    }
    const std::uint16_t textures[] = {1, 2, 1, 3, 2};
    // Face k starts at vertex k, so a polygon's first index tells which face it came from.
    for (std::uint32_t k = 0; k < 5; ++k)
        s.faces.push_back(FaceSpec{7, 0, 0, textures[k], 0, {k, k + 1, k + 2}});
    s.polygonNormals = {0, 1, 0};
    s.uvSets = {{0, 0, 0, 0, 0, 0}};
    CZorShape shape(nullptr);
    ASSERT_TRUE(read(build(s), shape));
    std::vector<std::uint32_t> order, numbers;
    for (CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext) {
        order.push_back(p->m_Indices[0]);
        numbers.push_back(p->m_nIndex);
    }
    // The same order AddPolygon gives for textures 1, 2, 1, 3, 2.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 1, 4, 0, 2}));
    // The read numbers polygons by their place in the chain, not by their place in the file.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
}

// Sub-shapes nested in sub-shapes: up to the documented depth they are read as written; deeper
// nesting (a hostile file may nest thousands) refuses the shape with a message instead of
// recursing until the stack runs out.
TEST_F(ZorShapeTest, SubShapeNestingIsBoundedByItsDocumentedDepth) {
    const unsigned limit = CZorShape::kMaxSubShapeDepth;
    const struct {
        unsigned depth;
        bool read;
    } cases[] = {{1, true}, {limit, true}, {limit + 1, false}, {5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // Built from the inside out without recursion: each level's SHPMORPH receives the next.
        ShapeSpec level = SimpleShape();
        level.names.clear();
        level.hasMorph = true;
        level.morphPairs = {1, 2};
        ShapeSpec innermost = SimpleShape();
        innermost.names.clear();
        RIFITEM* inner = BuildShape(innermost, true);
        // c.depth - 1 wrapping levels around the innermost shape, each taking the level below into
        // its SHPMORPH.
        for (unsigned d = 1; d < c.depth; ++d) {
            RIFITEM* outer = BuildShape(level, true);
            g_pfnInsertRifItem(inner, scene::FindChild(outer, "SHPMORPH"), RIFITEM_LAST);
            inner = outer;
        }
        Tree top(BuildShape(level, false));
        g_pfnInsertRifItem(inner, scene::FindChild(top.get(), "SHPMORPH"), RIFITEM_LAST);
        const Bytes compiled = Compile(top.get());
        ASSERT_FALSE(compiled.empty());

        // Cleared so the message check sees only this read's output.
        m_debug.clear();
        CZorShape shape(nullptr);
        EXPECT_EQ(read(compiled, shape), c.read);
        if (c.read) {
            unsigned depth = 0;
            // Follows the first sub-shape down to count the levels read.
            for (const CZorShape* s = &shape; !s->m_SubShapes.empty(); s = s->m_SubShapes.front())
                ++depth;
            EXPECT_EQ(depth, c.depth);
            // A nested shape also writes back its own bytes.
            EXPECT_EQ(write(shape), compiled);
        } else {
            EXPECT_NE(m_debug.text().find("nested more than 32 deep"), std::string::npos) << m_debug.text();
        }
    }
}

// The remap table is settled once instead of walked per polygon; the result must be exactly that
// of applying every entry in order, checked against that walk on random tables whose entries
// chain into each other and back.
TEST_F(ZorShapeTest, RemapGivesWhatApplyingEveryEntryInOrderGives) {
    // A fixed seed gives the same 200 rounds on every run.
    std::mt19937 random(14);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        CZorShape shape(nullptr);
        std::vector<std::pair<CZorPolygon2*, std::uint32_t>> made;
        for (int i = 0; i < 12; ++i) {
            auto* p = new CZorPolygon2(nullptr, 0);
            // Ids and table entries both fall in 0 to 8, so entries often match each other and
            // chain.
            p->m_nTextureId = random() % 9;
            made.emplace_back(p, p->m_nTextureId);
            shape.AddPolygon(p);
        }
        // Between 0 and 39 entries, empty included.
        std::vector<std::uint32_t> table(random() % 40);
        for (std::uint32_t& entry : table)
            entry = (random() % 9) << 16 | (random() % 9);
        shape.m_RemapTable = table;
        shape.RemapTextureIds();
        for (const auto& [p, id] : made) {
            std::uint32_t expected = id;
            // The reference walk: every entry that matches the current id replaces it, in table
            // order.
            for (std::uint32_t entry : table)
                if (expected == entry >> 16)
                    expected = entry & 0xFFFF;
            EXPECT_EQ(p->m_nTextureId, expected);
        }
    }
}

// What a save of the shape would hold, without its contents: the same chunks in the same places,
// all of them empty, and the polygons numbered as a write numbers them.
TEST_F(ZorShapeTest, TheChunkNamesAreThoseOfAWrite) {
    const struct {
        const char* name;
        ShapeSpec spec;
        const char* expected;
    } cases[] = {
        {"quad and triangle", SimpleShape(),
         "REBSHAPE(SHPHEAD1 SHPCENTR SHPRAWVT SHPVNORM SHPPOLYS SHPPNORM SHPUVCRD )"},
        {"texture animations", animatedShape(),
         "REBSHAPE(SHPHEAD1 SHPCENTR SHPRAWVT SHPVNORM SHPPOLYS SHPPNORM SHPUVCRD TEXTANIM )"},
        {"morph sub-shapes", morphShape(),
         "REBSHAPE(SHPHEAD1 SHPCENTR SHPRAWVT SHPVNORM SHPPOLYS SHPPNORM SHPUVCRD SHPMORPH(FRMMORPH "
         "SUBSHAPE(SUBSHPHD SHPCENTR SHPRAWVT SHPVNORM SHPPOLYS SHPPNORM SHPUVCRD ) "
         "SUBSHAPE(SUBSHPHD SHPCENTR SHPRAWVT SHPVNORM SHPPOLYS SHPPNORM SHPUVCRD ) ) )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZorShape shape(nullptr);
        ASSERT_TRUE(read(build(c.spec), shape));
        for (CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
            p->m_nIndex = 99;
        Tree names(shape.WriteChunkNames(false));
        ASSERT_TRUE(names);
        std::vector<std::uint32_t> numbers;
        for (CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
            numbers.push_back(p->m_nIndex);
        Tree full(shape.Write(false));
        ASSERT_TRUE(full);
        EXPECT_EQ(DescribeTree(names.get(), false), c.expected);
        // The skeleton has exactly the shape of a full write.
        EXPECT_EQ(DescribeTree(names.get(), false), DescribeTree(full.get(), false));
        // Every chunk in the skeleton is empty, while the full write has contents.
        EXPECT_EQ(PayloadBytes(names.get()), 0u) << DescribeTree(names.get(), true);
        EXPECT_GT(PayloadBytes(full.get()), 0u);
        std::vector<std::uint32_t> written;
        for (CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
            written.push_back(p->m_nIndex);
        // The numbers WriteChunkNames gave are the ones a full write keeps.
        EXPECT_EQ(numbers, written);
        // The shape is unchanged by it: a write afterwards gives the bytes it was read from.
        EXPECT_TRUE(Compile(full.get()) == build(c.spec));
    }
}
