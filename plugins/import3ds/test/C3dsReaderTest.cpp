/*
 * Builds 3D Studio files in memory with the test writer, imports them through a session and checks
 * the records the reader hands back: coordinate mapping, face normals, flags, colours, materials,
 * lights, texture vertices, and the error codes for files that are not 3D Studio files, have the
 * wrong version or are damaged. The helpers below build either scene descriptions or raw chunk
 * trees. Raw trees let a test set counts and lengths the writer would not produce. Results are
 * read from the scene pointer that importScene returns or, after a failure, from the session's
 * scene().
 */
#include "C3dsReader.h"

#include "Fixtures.h"
#include "ImportSession.h"
#include "ThreeDsWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace meshport::test;

namespace {

// Wraps a byte vector in a session without touching the disk.
std::unique_ptr<IMPORTSESSION> SessionFor(const std::vector<std::uint8_t>& bytes) {
    return IMPORTSESSION::fromBytes(bytes.data(), bytes.size());
}

// One face over the three vertices in order, so face.vertex is {0, 1, 2}.
MeshDesc Triangle(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
    MeshDesc m;
    m.vertices = {a, b, c};
    m.faces = {{0, 1, 2}};
    return m;
}

// Both boolean fields are false and there is no light description, as most tests need.
SceneDesc OneMesh(const std::string& name, const MeshDesc& mesh) {
    SceneDesc s;
    s.objects.push_back({name, false, false, mesh, std::nullopt});
    return s;
}

// EXPECT_FLOAT_EQ allows only 4 ULPs, so the converted values must come out essentially exact.
void ExpectVec3(const float* v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v[0], x);
    EXPECT_FLOAT_EQ(v[1], y);
    EXPECT_FLOAT_EQ(v[2], z);
}

// Wraps editor-level chunks into a well-formed main chunk.
std::vector<std::uint8_t> EditorFile(std::vector<Chunk> editorChunks) {
    // The version sub-chunk holding 3 comes first, so files built here pass the version check and
    // fail only where a test damages them.
    Chunk main(0x4D4D);
    main.add(std::move(Chunk(0x0002).u32(3)));
    Chunk editor(0x3D3D);
    for (Chunk& c : editorChunks)
        editor.add(std::move(c));
    main.add(std::move(editor));
    return Serialize(main);
}

Chunk ObjectChunk(const std::string& name, std::vector<Chunk> children) {
    Chunk object(0x4000);
    object.name(name);
    for (Chunk& c : children)
        object.add(std::move(c));
    return object;
}

// count is what the chunk claims and actualVertices is how many triples follow; the floats run 0,
// 1, 2, and so on, so a count above actualVertices leaves the chunk too short.
Chunk VertexChunk(std::uint16_t count, std::size_t actualVertices) {
    Chunk v(0x4110);
    v.u16(count);
    for (std::size_t i = 0; i < actualVertices * 3; ++i)
        v.f32(static_cast<float>(i));
    return v;
}

} // namespace

// Each file point maps to (-x, -z, -y), so (1, 2, 3) reads (-1, -3, -2) and (7, 8, 10) reads (-7,
// -10, -8); every field the file does not give keeps the default checked here.
TEST(C3dsReaderTest, MeshRecordHoldsConvertedVerticesAndDefaults) {
    auto session = SessionFor(Write3ds(OneMesh("Tri", Triangle({1, 2, 3}, {4, 5, 6}, {7, 8, 10}))));
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->version, 1u);
    EXPECT_EQ(scene->masterScale, 1.0f);
    EXPECT_EQ(scene->ambient, 0u);
    ASSERT_EQ(scene->meshCount, 1u);
    EXPECT_EQ(scene->lightCount, 0u);
    EXPECT_EQ(scene->materialCount, 0u);
    const IMPORTMESH& mesh = scene->meshes[0];
    EXPECT_STREQ(mesh.name, "Tri");
    EXPECT_EQ(mesh.flags, 0x0Du);
    EXPECT_EQ(mesh.vertexCount, 3u);
    EXPECT_EQ(mesh.faceCount, 1u);
    EXPECT_EQ(mesh.reserved, 0u);
    EXPECT_EQ(mesh.texVertexCount, 0u);
    EXPECT_EQ(mesh.texVertices, nullptr);
    EXPECT_EQ(mesh.vertexNormals, nullptr);
    ExpectVec3(mesh.vertices, -1, -3, -2);
    ExpectVec3(mesh.vertices + 3, -4, -6, -5);
    ExpectVec3(mesh.vertices + 6, -7, -10, -8);
    ExpectVec3(mesh.position, 0, 0, 0);
    EXPECT_EQ(mesh.reserved2[0] | mesh.reserved2[1] | mesh.reserved2[2], 0u);
    EXPECT_EQ(mesh.scale, 1.0f);

    const IMPORTFACE& face = mesh.faces[0];
    EXPECT_EQ(face.flags, 0x18u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(face.vertex[c], static_cast<DWORD>(c));
        // With no texture index list in the file, each texture index repeats the vertex index.
        EXPECT_EQ(face.texIndex[c], face.vertex[c]);
        EXPECT_EQ(face.normalIndex[c], 0u);
        EXPECT_EQ(face.reserved[c], 0u);
    }
    EXPECT_EQ(face.material, nullptr);
}

TEST(C3dsReaderTest, FaceNormalIsNormalisedCrossProductOfConvertedEdges) {
    struct Case {
        const char* what;
        std::array<float, 3> a, b, c;
        float nx, ny, nz;
    };
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // File points map to (-x, -z, -y); the normal is (b - a) x (c - b) of the mapped points.
    const Case cases[] = {
        {"unit edges", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0, -1, 0},
        {"long edges are normalised", {0, 0, 0}, {2, 0, 0}, {2, 3, 0}, 0, -1, 0},
        {"other winding", {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, 0, 1, 0},
        {"tilted", {0, 0, 0}, {0, 0, 4}, {0, 3, 4}, 1, 0, 0},
        {"degenerate gives zero", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0, 0, 0},
        {"small but above the cut-off", {0, 0, 0}, {1e-2f, 0, 0}, {1e-2f, 1e-2f, 0}, 0, -1, 0},
        {"below the cut-off", {0, 0, 0}, {1e-3f, 0, 0}, {1e-3f, 1e-3f, 0}, 0, 0, 0},
        // Products of such edges, or their squares, pass the largest float: the direction is kept.
        {"edges of 1e10", {0, 0, 0}, {1e10f, 0, 0}, {1e10f, 1e10f, 0}, 0, -1, 0},
        {"edges of 1e30", {0, 0, 0}, {1e30f, 0, 0}, {1e30f, 1e30f, 0}, 0, -1, 0},
        {"edges of 3e38", {-1.5e38f, 0, 0}, {1.5e38f, 0, 0}, {1.5e38f, 0, 3e38f}, 0, 0, 1},
        // An edge that is no finite number has no direction.
        {"infinite corner", {0, 0, 0}, {kInf, 0, 0}, {1, 1, 0}, 0, 0, 0},
        {"corner not a number", {0, 0, 0}, {1, 0, 0}, {kNaN, 1, 0}, 0, 0, 0},
    };
    // Tracing the unit edges: a, b and c map to (0,0,0), (-1,0,0) and (-1,0,-1), so b - a =
    // (-1,0,0), c - b = (0,0,-1), and their cross product is (0,-1,0). The 1e-2 case has a cross
    // product of length 1e-4 and is kept, while the 1e-3 case's 1e-6 is zeroed, so the cut-off
    // lies between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto session = SessionFor(Write3ds(OneMesh("T", Triangle(c.a, c.b, c.c))));
        IMPORTSCENE* scene = session->importScene();
        ASSERT_NE(scene, nullptr);
        const float* n = scene->meshes[0].faces[0].normal;
        EXPECT_NEAR(n[0], c.nx, 1e-6);
        EXPECT_NEAR(n[1], c.ny, 1e-6);
        EXPECT_NEAR(n[2], c.nz, 1e-6);
    }
}

// A length of 1.000002 comes back bit for bit, so vectors already close to unit length are not
// rescaled; (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
TEST(C3dsReaderTest, NormaliseKeepsNearlyUnitVectors) {
    float kept[3] = {1.000002f, 0, 0};
    NormalizeFaceNormal(kept);
    EXPECT_EQ(kept[0], 1.000002f);
    float scaled[3] = {0, 3, 4};
    NormalizeFaceNormal(scaled);
    ExpectVec3(scaled, 0, 0.6f, 0.8f);
}

TEST(C3dsReaderTest, VersionAboveThreeFailsWithError2) {
    const struct {
        std::optional<std::uint32_t> version;
        bool imports;
    } cases[] = {{3, true}, {0, true}, {std::nullopt, true}, {4, false}, {0xFFFFFFFF, false}};
    // Version 3, version 0 or no version chunk at all imports with code 0; 4 and the largest
    // 32-bit value both give no scene and code 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? std::to_string(*c.version) : "none");
        SceneDesc s = OneMesh("Tri", Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        s.version = c.version;
        auto session = SessionFor(Write3ds(s));
        EXPECT_EQ(session->importScene() != nullptr, c.imports);
        EXPECT_EQ(session->errorCode(), c.imports ? 0u : 2u);
    }
}

TEST(C3dsReaderTest, HiddenChunkMarksMeshesThatFollowIt) {
    SceneDesc s;
    MeshDesc tri = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    s.objects.push_back({"Before", true, false, tri, std::nullopt});
    s.objects.push_back({"After", false, true, tri, std::nullopt});
    s.objects.push_back({"Plain", false, false, tri, std::nullopt});
    auto session = SessionFor(Write3ds(s));
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->meshCount, 3u);
    // Only the object written with its first boolean field set gets 0x400 on top of the plain
    // 0x0D; the second field leaves the flags as they are.
    EXPECT_EQ(scene->meshes[0].flags, 0x40Du);
    EXPECT_EQ(scene->meshes[1].flags, 0x0Du);
    EXPECT_EQ(scene->meshes[2].flags, 0x0Du);
}

TEST(C3dsReaderTest, FaceKeepsFirstMaterialGroupThatListsIt) {
    MeshDesc m = CubeMesh(1.0f);
    m.groups = {{"First", {0, 1, 2}}, {"Second", {2, 3, 4}}, {"Third", {5, 0}}};
    auto session = SessionFor(Write3ds(OneMesh("Box", m)));
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    const IMPORTFACE* f = scene->meshes[0].faces;
    // Face 2 is listed by First and Second, and face 0 by First and Third; both keep First. Faces
    // 6 to 11 are in no group and get a null material.
    const char* expected[12] = {"First", "First", "First", "Second", "Second", "Third",
                                nullptr, nullptr, nullptr, nullptr,  nullptr,  nullptr};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        if (expected[i])
            EXPECT_STREQ(f[i].material, expected[i]);
        else
            EXPECT_EQ(f[i].material, nullptr);
    }
}

TEST(C3dsReaderTest, MeshWithoutVerticesIsDropped) {
    SceneDesc s;
    MeshDesc noVertexChunk = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    noVertexChunk.writeVertexChunk = false;
    MeshDesc empty;
    s.objects.push_back({"NoList", false, false, noVertexChunk, std::nullopt});
    s.objects.push_back({"Empty", false, false, empty, std::nullopt});
    s.objects.push_back({"Kept", false, false, Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), std::nullopt});
    auto session = SessionFor(Write3ds(s));
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    // One object has no vertex chunk and one has an empty mesh; neither becomes a record, so Kept
    // lands at index 0.
    ASSERT_EQ(scene->meshCount, 1u);
    EXPECT_STREQ(scene->meshes[0].name, "Kept");
}

TEST(C3dsReaderTest, FloatColourComponents) {
    const struct {
        float in;
        std::uint8_t out;
    } cases[] = {{1.0f, 0xFF},
                 {0.5f, 0x7F},
                 {0.0f, 0x00},
                 {0.999f, 0xFE},
                 {2.0f, 0xFE},
                 {-0.5f, 0x81},
                 {1e10f, 0x00},
                 {-1e10f, 0x00},
                 {std::numeric_limits<float>::quiet_NaN(), 0x00},
                 {std::numeric_limits<float>::infinity(), 0x00}};
    // The expected bytes match truncating in * 255 and keeping the low byte: 0.5 gives 127.5,
    // truncated to 0x7F; 2.0 gives 510, whose low byte is 0xFE; -0.5 gives -127, stored as 0x81.
    // Values far out of range, NaN and infinity give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(C3dsReader::FloatComponent(c.in), c.out);
    }
}

TEST(C3dsReaderTest, LightsAreConvertedWithColourAndSwitch) {
    SceneDesc s;
    s.objects.push_back(
        {"Float", false, false, std::nullopt, LightDesc{{1, 2, 3}, Colour::Floats(1.0f, 0.5f, 0.0f), false}});
    s.objects.push_back(
        {"Bytes", false, false, std::nullopt, LightDesc{{0, 0, 0}, Colour::Bytes(1, 2, 3), true}});
    s.objects.push_back({"Plain", false, false, std::nullopt, LightDesc{{-4, 5, -6}, std::nullopt, false}});
    auto session = SessionFor(Write3ds(s));
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->lightCount, 3u);
    EXPECT_EQ(scene->meshCount, 0u);
    // Colours pack red into the low byte, so Floats(1, 0.5, 0) gives 0x00007FFF and Bytes(1, 2, 3)
    // gives 0x00030201. A colour chunk sets 0x1 and the light's boolean field adds 0x10. Positions
    // follow the mesh mapping, so (-4, 5, -6) becomes (4, 6, -5).
    const struct {
        DWORD flags, colour;
        float x, y, z;
    } expected[] = {{0x1, 0x00007FFF, -1, -3, -2}, {0x11, 0x00030201, 0, 0, 0}, {0x0, 0, 4, 6, -5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const IMPORTLIGHT& l = scene->lights[i];
        EXPECT_EQ(l.flags, expected[i].flags);
        EXPECT_EQ(l.colour, expected[i].colour);
        ExpectVec3(l.position, expected[i].x, expected[i].y, expected[i].z);
        // Each direction component must be negative zero, which only signbit tells apart from +0.
        for (float d : l.direction) {
            EXPECT_EQ(d, 0.0f);
            EXPECT_TRUE(std::signbit(d));
        }
        EXPECT_EQ(l.range, 0.0f);
        EXPECT_EQ(l.reserved | l.reserved2[0] | l.reserved2[1], 0u);
    }
}

TEST(C3dsReaderTest, MaterialsCarryOnlyTheFieldsTheFileGives) {
    SceneDesc s;
    s.materials.push_back({"Full", Colour::Bytes(10, 20, 30), Colour::Floats(1.0f, 0.5f, 0.0f),
                           Colour::Bytes(255, 255, 255), TextureMapDesc{"BRICK.BMP", 2, 3, 0.25f, 0.5f, 45}});
    s.materials.push_back({"Bare", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    s.materials.push_back(
        {"MapOnly", std::nullopt, std::nullopt, std::nullopt,
         TextureMapDesc{"SKY.BMP", std::nullopt, 7, std::nullopt, std::nullopt, std::nullopt}});
    auto session = SessionFor(Write3ds(s));
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->materialCount, 3u);

    const IMPORTMATERIAL& full = scene->materials[0];
    EXPECT_STREQ(full.name, "Full");
    // Nine bits, for the three colours, the map name and its five parameters. MapOnly below, with
    // just a map name and vScale, gets 0x10 | 0x400. The ambient Bytes(10, 20, 30) packs red low,
    // giving 0x001E140A.
    EXPECT_EQ(full.flags, 0x1u | 0x2u | 0x4u | 0x10u | 0x400u | 0x800u | 0x1000u | 0x2000u | 0x8000u);
    EXPECT_EQ(full.ambient, 0x001E140Au);
    EXPECT_EQ(full.diffuse, 0x00007FFFu);
    EXPECT_EQ(full.specular, 0x00FFFFFFu);
    EXPECT_STREQ(full.textureMap, "BRICK.BMP");
    EXPECT_EQ(full.uScale, 2.0f);
    EXPECT_EQ(full.vScale, 3.0f);
    EXPECT_EQ(full.uOffset, 0.25f);
    EXPECT_EQ(full.vOffset, 0.5f);
    EXPECT_EQ(full.angle, 45.0f);
    EXPECT_EQ(full.reserved, 0u);

    const IMPORTMATERIAL& bare = scene->materials[1];
    EXPECT_STREQ(bare.name, "Bare");
    // A material with only a name has flags 0 and a null map name.
    EXPECT_EQ(bare.flags, 0u);
    EXPECT_EQ(bare.textureMap, nullptr);

    const IMPORTMATERIAL& mapOnly = scene->materials[2];
    EXPECT_EQ(mapOnly.flags, 0x10u | 0x400u);
    EXPECT_STREQ(mapOnly.textureMap, "SKY.BMP");
    EXPECT_EQ(mapOnly.vScale, 7.0f);
}

TEST(C3dsReaderTest, MasterScaleAndAmbientReachTheScene) {
    const struct {
        Colour ambient;
        DWORD expected;
    } cases[] = {{Colour::Floats(1.0f, 0.5f, 0.0f), 0x00007FFF},
                 {Colour::Bytes(0x11, 0x22, 0x33), 0x00332211}};
    // The master scale passes through unchanged, and the ambient colour packs like light colours,
    // with red in the low byte.
    for (const auto& c : cases) {
        SceneDesc s = OneMesh("Tri", Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        s.masterScale = 0.0254f;
        s.ambient = c.ambient;
        auto session = SessionFor(Write3ds(s));
        IMPORTSCENE* scene = session->importScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->masterScale, 0.0254f);
        EXPECT_EQ(scene->ambient, c.expected);
    }
}

TEST(C3dsReaderTest, TextureVerticesAreCopiedAndPaddedToTheVertexCount) {
    MeshDesc m = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    m.uvs = {{0.25f, 0.75f}, {1.5f, -2.0f}, {0.0f, 1.0f}};
    {
        auto session = SessionFor(Write3ds(OneMesh("UV", m)));
        IMPORTSCENE* scene = session->importScene();
        ASSERT_NE(scene, nullptr);
        const IMPORTMESH& mesh = scene->meshes[0];
        ASSERT_EQ(mesh.texVertexCount, 3u);
        const float expected[6] = {0.25f, 0.75f, 1.5f, -2.0f, 0.0f, 1.0f};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(mesh.texVertices[i], expected[i]);
    }
    // Fewer texture vertices than vertices: the faces' texture indices still land inside.
    m.uvs.resize(1);
    auto session = SessionFor(Write3ds(OneMesh("UV", m)));
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    const IMPORTMESH& mesh = scene->meshes[0];
    // texVertexCount follows the vertex count rather than the single pair in the file, and the two
    // missing pairs read as zero.
    ASSERT_EQ(mesh.texVertexCount, 3u);
    EXPECT_EQ(mesh.texVertices[0], 0.25f);
    EXPECT_EQ(mesh.texVertices[1], 0.75f);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(mesh.texVertices[i], 0.0f);
    for (DWORD c : mesh.faces[0].texIndex)
        EXPECT_LT(c, mesh.texVertexCount);
}

TEST(C3dsReaderTest, OtherChunksAndChunkOrderDoNotChangeTheResult) {
    MeshDesc m = CubeMesh(3.0f);
    SceneDesc plain = OneMesh("Box", m);
    SceneDesc noisy = plain;
    noisy.otherChunks = true;
    // The noisy file adds chunks the reader skips and writes faces before vertices; vertices must
    // still match byte for byte, and each face must keep its indices and material.
    noisy.objects[0].mesh->facesBeforeVertices = true;
    auto a = SessionFor(Write3ds(plain));
    auto b = SessionFor(Write3ds(noisy));
    IMPORTSCENE* sa = a->importScene();
    IMPORTSCENE* sb = b->importScene();
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    const IMPORTMESH& ma = sa->meshes[0];
    const IMPORTMESH& mb = sb->meshes[0];
    ASSERT_EQ(ma.vertexCount, mb.vertexCount);
    ASSERT_EQ(ma.faceCount, mb.faceCount);
    EXPECT_EQ(0, std::memcmp(ma.vertices, mb.vertices, ma.vertexCount * 3 * sizeof(float)));
    for (DWORD f = 0; f < ma.faceCount; ++f) {
        EXPECT_EQ(0, std::memcmp(ma.faces[f].vertex, mb.faces[f].vertex, sizeof ma.faces[f].vertex));
        EXPECT_STREQ(ma.faces[f].material, mb.faces[f].material);
    }
}

TEST(C3dsReaderTest, MisalignedFileDataGivesAlignedRecords) {
    // Names of every length move the vertex floats to every offset modulo 4.
    for (std::string name : {"A", "Ab", "Abc", "Abcd"}) {
        SCOPED_TRACE(name);
        MeshDesc m = Triangle({1.5f, 2.5f, 3.5f}, {4, 5, 6}, {7, 8, 9});
        m.uvs = {{0.5f, 0.25f}, {1, 1}, {0, 0}};
        auto session = SessionFor(Write3ds(OneMesh(name, m)));
        IMPORTSCENE* scene = session->importScene();
        ASSERT_NE(scene, nullptr);
        const IMPORTMESH& mesh = scene->meshes[0];
        // Both record arrays must be float aligned, whatever offset the floats had in the file.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mesh.vertices) % alignof(float), 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mesh.texVertices) % alignof(float), 0u);
        ExpectVec3(mesh.vertices, -1.5f, -3.5f, -2.5f);
        EXPECT_EQ(mesh.texVertices[0], 0.5f);
        EXPECT_STREQ(mesh.name, name.c_str());
    }
}

TEST(C3dsReaderTest, NotA3dsFileIsError1) {
    // An empty file, a five-byte main header that lacks its sixth byte, a file that opens with the
    // editor id instead of the main one, and plain text all give code 1.
    const std::vector<std::vector<std::uint8_t>> files = {{},
                                                          {0x4D, 0x4D, 0x06, 0x00, 0x00},
                                                          {0x3D, 0x3D, 0x06, 0x00, 0x00, 0x00},
                                                          {'h', 'e', 'l', 'l', 'o', '!', '!'}};
    for (const auto& bytes : files) {
        SCOPED_TRACE(bytes.size());
        auto session = SessionFor(bytes);
        EXPECT_EQ(session->importScene(), nullptr);
        EXPECT_EQ(session->errorCode(), 1u);
    }
}

TEST(C3dsReaderTest, EmptyMainChunkImportsNothing) {
    // A main chunk with nothing inside is accepted: the scene exists and all its counts are zero.
    auto session = SessionFor(Serialize(Chunk(0x4D4D)));
    IMPORTSCENE* scene = session->importScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->meshCount + scene->lightCount + scene->materialCount, 0u);
}

// Every length, count and index that can point outside its chunk, its array or the file.
TEST(C3dsReaderTest, DamagedFilesFailCleanlyWithError1) {
    const auto good = [] { return Write3ds(OneMesh("Tri", Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}))); };
    // Overrides the length written for the chunk, so that it can disagree with what the chunk
    // holds.
    auto withLength = [](Chunk c, std::uint32_t length) {
        c.length = length;
        return c;
    };
    // positionBytes zero bytes stand for the light position; 12 fill three floats, while 8 leave
    // the position short.
    auto lightChunk = [](std::size_t positionBytes, std::vector<Chunk> children) {
        Chunk light(0x4600);
        for (std::size_t i = 0; i < positionBytes; ++i)
            light.u8(0);
        for (Chunk& c : children)
            light.add(std::move(c));
        return light;
    };
    auto meshWith = [](std::vector<Chunk> children) {
        Chunk mesh(0x4100);
        for (Chunk& c : children)
            mesh.add(std::move(c));
        return mesh;
    };
    // Each face is three u16 vertex indices followed by a u16 0; count may differ from the number
    // of faces listed.
    auto faces = [](std::uint16_t count, std::vector<std::array<std::uint16_t, 3>> list,
                    std::vector<Chunk> groups) {
        Chunk f(0x4120);
        f.u16(count);
        for (const auto& t : list)
            f.u16(t[0]).u16(t[1]).u16(t[2]).u16(0);
        for (Chunk& g : groups)
            f.add(std::move(g));
        return f;
    };
    // A group is a terminated name, a u16 count and the face indices given, which may be fewer
    // than the count.
    auto group = [](const std::string& name, std::uint16_t count, std::vector<std::uint16_t> indices) {
        Chunk g(0x4130);
        g.name(name).u16(count);
        for (auto i : indices)
            g.u16(i);
        return g;
    };

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        // The main chunk's length is the little-endian u32 in bytes 2 to 5, after the two-byte id.
        auto b = good();
        b[2] = b[3] = b[4] = b[5] = 0; // main chunk length 0
        cases.push_back({"main length 0", b});
        b = good();
        // A length of 5 is below the six bytes that the id and length alone take.
        b[2] = 5;
        b[3] = b[4] = b[5] = 0;
        cases.push_back({"main length below a header", b});
        b = good();
        // The stated length is one byte more than the file holds.
        platform::storeU32le(&b[2], static_cast<std::uint32_t>(b.size() + 1));
        cases.push_back({"main length past the file", b});
        b = good();
        // The last chunk's stated length now runs past the end of the data.
        b.resize(b.size() - 3);
        cases.push_back({"file cut short", b});
    }
    cases.push_back({"editor chunk length 0", EditorFile({withLength(Chunk(0x0100).f32(1), 0)})});
    // A child of 5 bytes cannot even hold its own header.
    cases.push_back({"sub-chunk length 5", EditorFile({withLength(Chunk(0x0100).f32(1), 5)})});
    cases.push_back({"object past its parent",
                     EditorFile({withLength(ObjectChunk("A", {meshWith({VertexChunk(1, 1)})}), 200)})});
    cases.push_back({"mesh past its object",
                     EditorFile({ObjectChunk("A", {withLength(meshWith({VertexChunk(1, 1)}), 40)})})});
    cases.push_back({"vertex count larger than its chunk",
                     EditorFile({ObjectChunk("A", {meshWith({VertexChunk(3, 2)})})})});
    cases.push_back(
        {"vertex chunk without count", EditorFile({ObjectChunk("A", {meshWith({Chunk(0x4110).u8(1)})})})});
    cases.push_back(
        {"face count larger than its chunk",
         EditorFile({ObjectChunk("A", {meshWith({VertexChunk(3, 3), faces(2, {{0, 1, 2}}, {})})})})});
    cases.push_back(
        {"face vertex index past the vertices",
         EditorFile({ObjectChunk("A", {meshWith({VertexChunk(3, 3), faces(1, {{0, 1, 3}}, {})})})})});
    cases.push_back(
        {"face index past vertices listed later",
         EditorFile({ObjectChunk("A", {meshWith({faces(1, {{0, 1, 9}}, {}), VertexChunk(3, 3)})})})});
    cases.push_back(
        {"group face index past the faces",
         EditorFile({ObjectChunk(
             "A", {meshWith({VertexChunk(3, 3), faces(1, {{0, 1, 2}}, {group("M", 1, {1})})})})})});
    cases.push_back(
        {"group count larger than its chunk",
         EditorFile({ObjectChunk(
             "A", {meshWith({VertexChunk(3, 3), faces(1, {{0, 1, 2}}, {group("M", 3, {0})})})})})});
    {
        Chunk unterminated(0x4130);
        // The name bytes run to the chunk end with no 0 byte.
        unterminated.raw({'M', 'a', 't'});
        cases.push_back({"group name without terminator",
                         EditorFile({ObjectChunk(
                             "A", {meshWith({VertexChunk(3, 3), faces(1, {{0, 1, 2}}, {unterminated})})})})});
    }
    {
        Chunk object(0x4000);
        // The object name fills the whole chunk with no 0 byte.
        object.raw({'L', 'o', 'n', 'g', 'N', 'a', 'm', 'e'});
        cases.push_back({"object name without terminator", EditorFile({object})});
    }
    cases.push_back({"texture vertex count larger than its chunk",
                     EditorFile({ObjectChunk(
                         "A", {meshWith({VertexChunk(3, 3), Chunk(0x4140).u16(3).f32(0).f32(0)})})})});
    {
        Chunk material(0xAFFF);
        material.add(std::move(Chunk(0xA000).raw({'R', 'e', 'd'})));
        cases.push_back({"material name without terminator", EditorFile({material})});
        Chunk map(0xAFFF);
        map.add(std::move(Chunk(0xA200).add(std::move(Chunk(0xA300).raw({'X'})))));
        cases.push_back({"map name without terminator", EditorFile({map})});
        Chunk param(0xAFFF);
        // The map parameter chunk holds only a u16.
        param.add(std::move(Chunk(0xA200).add(std::move(Chunk(0xA354).u16(1)))));
        cases.push_back({"short map parameter", EditorFile({param})});
        Chunk colour(0xAFFF);
        // The colour sub-chunk holds only two bytes.
        colour.add(std::move(Chunk(0xA020).add(std::move(Chunk(0x0011).u8(1).u8(2)))));
        cases.push_back({"short material colour", EditorFile({colour})});
    }
    // 8 bytes, where the position needs three floats.
    cases.push_back({"light shorter than its position", EditorFile({ObjectChunk("L", {lightChunk(8, {})})})});
    cases.push_back(
        {"light colour short",
         EditorFile({ObjectChunk("L", {lightChunk(12, {std::move(Chunk(0x0010).f32(1).f32(1))})})})});
    // Master scale needs a float; a u16 is two bytes short.
    cases.push_back({"master scale short", EditorFile({Chunk(0x0100).u16(1)})});
    // The ambient colour holds a single float.
    cases.push_back({"ambient colour short",
                     EditorFile({std::move(Chunk(0x2100).add(std::move(Chunk(0x0013).f32(1))))})});
    {
        Chunk main(0x4D4D);
        // EditorFile writes the version as a u32, so two bytes are too few.
        main.add(std::move(Chunk(0x0002).u16(3)));
        cases.push_back({"version chunk short", Serialize(main)});
    }

    // Every damaged file must give no scene and code 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto session = SessionFor(c.bytes);
        EXPECT_EQ(session->importScene(), nullptr);
        EXPECT_EQ(session->errorCode(), 1u);
    }
}

TEST(C3dsReaderTest, RecordsBeforeTheDamageStayInTheSession) {
    Chunk goodObject(0x4000);
    goodObject.name("Good");
    goodObject.add(std::move(Chunk(0x4100).add(VertexChunk(3, 3))));
    Chunk badObject(0x4000);
    badObject.name("Bad");
    badObject.add(std::move(Chunk(0x4100).add(VertexChunk(9, 3))));
    // Bad claims 9 vertices with only 3 present, so the import fails; the Good mesh read before it
    // still sits in scene().
    auto session = SessionFor(EditorFile({goodObject, badObject}));
    EXPECT_EQ(session->importScene(), nullptr);
    EXPECT_EQ(session->errorCode(), 1u);
    ASSERT_EQ(session->scene().meshCount, 1u);
    EXPECT_STREQ(session->scene().meshes[0].name, "Good");
}

TEST(C3dsReaderTest, SecondImportReturnsTheSameRecordsUnconverted) {
    auto session = SessionFor(Write3ds(OneMesh("Tri", Triangle({1, 2, 3}, {4, 5, 6}, {7, 8, 9}))));
    IMPORTSCENE* first = session->importScene();
    ASSERT_NE(first, nullptr);
    // A second call returns the same scene, and its vertices still read (-1, -3, -2), so the
    // mapping is not applied twice.
    IMPORTSCENE* second = session->importScene();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->meshCount, 1u);
    ExpectVec3(second->meshes[0].vertices, -1, -3, -2);

    auto failed = SessionFor(Write3ds([] {
        SceneDesc s;
        s.version = 9;
        return s;
    }()));
    EXPECT_EQ(failed->importScene(), nullptr);
    // A failed import keeps failing, with the same code, on repeat calls.
    EXPECT_EQ(failed->importScene(), nullptr);
    EXPECT_EQ(failed->errorCode(), 2u);
}
