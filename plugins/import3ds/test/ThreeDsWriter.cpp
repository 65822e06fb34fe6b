/*
 * Builds byte-exact 3ds files for the tests and the benchmark. BuildScene turns a SceneDesc into a
 * tree of Chunk objects, using MaterialChunk, MeshChunk and ColourChunk for the parts. The Chunk
 * builder methods append little-endian fields to a chunk's own data, and add nests sub-chunks.
 * Serialize then writes the tree depth first, each chunk as a 2-byte id and a 4-byte length, then
 * its data, then its children. A length is patched in only after the children are written.
 * StripMesh and LargeScene make large generated content, and TempFolder gives each test a scratch
 * folder that is deleted afterwards.
 */
#include "ThreeDsWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <platform/ByteWriter.h>
#include <stdexcept>

namespace meshport::test {

namespace {

// Low byte first: 0x1234 is written as 0x34, 0x12.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The length is not known until the children are written, so a zero is written first and then
// overwritten.
void SerializeInto(const Chunk& chunk, platform::ByteWriter& out) {
    const std::size_t start = out.size();
    out.u16le(chunk.id);
    out.u32le(0);
    out.bytes(chunk.data.data(), chunk.data.size());
    for (const Chunk& child : chunk.children)
        SerializeInto(child, out);
    // The length at start+2 counts the header, the data and all children. For example, 4 data
    // bytes and no children give 6 + 4 = 10. A set chunk.length replaces this count, which is how
    // damaged files are made.
    out.patchU32le(start + 2, chunk.length ? *chunk.length : static_cast<std::uint32_t>(out.size() - start));
}

Chunk ColourChunk(const Colour& c) {
    // isFloat picks the form: three 4-byte floats (12 bytes) or three single bytes. Only the
    // matching array of the Colour is read.
    if (c.isFloat)
        return std::move(Chunk(0x0010).f32(c.f[0]).f32(c.f[1]).f32(c.f[2]));
    return std::move(Chunk(0x0011).u8(c.b[0]).u8(c.b[1]).u8(c.b[2]));
}

// Counts are written as 16 bits, so vertex, face, group and uv lists longer than 65,535 would
// wrap. StripMesh keeps its faces at or below this limit.
Chunk MeshChunk(const MeshDesc& mesh, bool otherChunks) {
    Chunk trimesh(0x4100);
    Chunk vertices(0x4110);
    vertices.data.reserve(2 + mesh.vertices.size() * 12);
    vertices.u16(static_cast<std::uint16_t>(mesh.vertices.size()));
    for (const auto& v : mesh.vertices)
        vertices.f32(v[0]).f32(v[1]).f32(v[2]);

    Chunk faces(0x4120);
    faces.data.reserve(2 + mesh.faces.size() * 8);
    faces.u16(static_cast<std::uint16_t>(mesh.faces.size()));
    for (const Face& f : mesh.faces)
        faces.u16(f.a).u16(f.b).u16(f.c).u16(f.flags);
    // Material groups are sub-chunks of the face chunk. Each one holds the material name with its
    // zero terminator, a face count, and then the face indices.
    for (const MaterialGroup& group : mesh.groups) {
        Chunk g(0x4130);
        g.name(group.material).u16(static_cast<std::uint16_t>(group.faces.size()));
        for (std::uint16_t index : group.faces)
            g.u16(index);
        faces.add(std::move(g));
    }
    if (otherChunks) {
        // One 4-byte smoothing value per face; the value is always 1.
        Chunk smoothing(0x4150);
        for (std::size_t i = 0; i < mesh.faces.size(); ++i)
            smoothing.u32(1);
        faces.add(std::move(smoothing));
    }

    // When facesBeforeVertices is set, the face chunk goes ahead of the vertex chunk to test
    // reading in either order. An empty face list writes no face chunk in either place.
    if (mesh.facesBeforeVertices && !mesh.faces.empty())
        trimesh.add(faces);
    if (mesh.writeVertexChunk)
        trimesh.add(std::move(vertices));
    if (otherChunks) {
        Chunk flags(0x4111);
        flags.u16(static_cast<std::uint16_t>(mesh.vertices.size()));
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
            flags.u16(0);
        trimesh.add(std::move(flags));
    }
    if (!mesh.uvs.empty()) {
        Chunk uv(0x4140);
        uv.u16(static_cast<std::uint16_t>(mesh.uvs.size()));
        for (const auto& t : mesh.uvs)
            uv.f32(t[0]).f32(t[1]);
        trimesh.add(std::move(uv));
    }
    if (otherChunks) {
        Chunk matrix(0x4160);
        // Nine rotation values forming an identity, followed by a zero translation, so the extra
        // matrix chunk changes nothing if it is applied.
        const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        for (float f : identity)
            matrix.f32(f);
        trimesh.add(std::move(matrix));
    }
    if (!mesh.facesBeforeVertices && !mesh.faces.empty())
        trimesh.add(std::move(faces));
    return trimesh;
}

Chunk MaterialChunk(const MaterialDesc& m) {
    Chunk material(0xAFFF);
    material.add(std::move(Chunk(0xA000).name(m.name)));
    if (m.ambient)
        material.add(std::move(Chunk(0xA010).add(ColourChunk(*m.ambient))));
    if (m.diffuse)
        material.add(std::move(Chunk(0xA020).add(ColourChunk(*m.diffuse))));
    if (m.specular)
        material.add(std::move(Chunk(0xA030).add(ColourChunk(*m.specular))));
    if (m.map) {
        Chunk map(0xA200);
        map.add(std::move(Chunk(0x0030).u16(100))); // percentage, not read
        map.add(std::move(Chunk(0xA300).name(m.map->name)));
        // Each texture parameter gets a chunk only when its optional is set. A reader can
        // therefore tell a missing value from an explicit zero, which the comparison test sees
        // through the material flags.
        const std::pair<std::uint16_t, std::optional<float>> params[] = {{0xA354, m.map->uScale},
                                                                         {0xA356, m.map->vScale},
                                                                         {0xA358, m.map->uOffset},
                                                                         {0xA35A, m.map->vOffset},
                                                                         {0xA35C, m.map->angle}};
        for (const auto& [id, value] : params)
            if (value)
                map.add(std::move(Chunk(id).f32(*value)));
        material.add(std::move(map));
    }
    return material;
}

} // namespace

// Each appender returns *this so calls chain, as in Chunk(id).f32(x).f32(y).
Chunk& Chunk::u8(std::uint8_t v) {
    data.push_back(v);
    return *this;
}
Chunk& Chunk::u16(std::uint16_t v) {
    PutU16(data, v);
    return *this;
}
Chunk& Chunk::u32(std::uint32_t v) {
    PutU32(data, v);
    return *this;
}
Chunk& Chunk::f32(float v) {
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof v);
    // memcpy copies the float's bit pattern into an integer without breaking aliasing rules, and
    // u32 then writes it low byte first.
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}
// The name is stored with a zero terminator, so "Box" takes 4 bytes.
Chunk& Chunk::name(const std::string& text) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
    return *this;
}
Chunk& Chunk::raw(const std::vector<std::uint8_t>& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}
Chunk& Chunk::add(Chunk child) {
    children.push_back(std::move(child));
    return *this;
}

std::vector<std::uint8_t> Serialize(const Chunk& chunk) {
    platform::ByteWriter out;
    SerializeInto(chunk, out);
    return out.take();
}

Colour Colour::Floats(float r, float g, float b) {
    Colour c;
    c.isFloat = true;
    c.f = {r, g, b};
    return c;
}

Colour Colour::Bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Colour c;
    c.isFloat = false;
    c.b = {r, g, b};
    return c;
}

Chunk BuildScene(const SceneDesc& scene) {
    Chunk main(0x4D4D);
    // A version of std::nullopt leaves out the version chunk altogether; SceneDesc defaults the
    // version to 3.
    if (scene.version)
        main.add(std::move(Chunk(0x0002).u32(*scene.version)));
    Chunk editor(0x3D3D);
    editor.add(std::move(Chunk(0x3D3E).u32(3))); // mesh version, not read
    if (scene.masterScale)
        editor.add(std::move(Chunk(0x0100).f32(*scene.masterScale)));
    if (scene.ambient)
        editor.add(std::move(Chunk(0x2100).add(ColourChunk(*scene.ambient))));
    // All materials are written inside the editor chunk ahead of every object.
    for (const MaterialDesc& m : scene.materials)
        editor.add(MaterialChunk(m));
    for (const ObjectDesc& o : scene.objects) {
        Chunk object(0x4000);
        // The object name is written as the object chunk's own data, ahead of its sub-chunks.
        object.name(o.name);
        // The empty hidden marker can go before or after the mesh chunk, so both orders get
        // tested.
        if (o.hiddenBeforeMesh)
            object.add(Chunk(0x4010));
        if (o.mesh)
            object.add(MeshChunk(*o.mesh, scene.otherChunks));
        if (o.hiddenAfterMesh)
            object.add(Chunk(0x4010));
        if (o.light) {
            Chunk light(0x4600);
            // Light data starts with three position floats, and the optional colour and off marker
            // follow as sub-chunks.
            light.f32(o.light->position[0]).f32(o.light->position[1]).f32(o.light->position[2]);
            if (o.light->colour)
                light.add(ColourChunk(*o.light->colour));
            if (o.light->off)
                light.add(Chunk(0x4620));
            if (scene.otherChunks)
                light.add(std::move(Chunk(0x465B).f32(1.0f))); // multiplier, not read
            object.add(std::move(light));
        }
        editor.add(std::move(object));
    }
    main.add(std::move(editor));
    if (scene.otherChunks)
        main.add(std::move(Chunk(0xB000).add(std::move(Chunk(0xB00A).u16(5).name("MAXSCENE").u32(100)))));
    return main;
}

std::vector<std::uint8_t> Write3ds(const SceneDesc& scene) {
    return Serialize(BuildScene(scene));
}

void WriteBytes(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked once, after the write, so a failure to open and a failed write
    // both end up in the same exception.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void Write3dsFile(const SceneDesc& scene, const std::filesystem::path& path) {
    WriteBytes(Write3ds(scene), path);
}

MeshDesc StripMesh(std::uint32_t vertexCount, std::uint32_t seed) {
    MeshDesc mesh;
    // Vertices are laid out row by row, 256 per row, 10 units apart. seed × 3000 moves each tile
    // along x so tiles do not overlap. For i = 257: column 1, row 1, so x = 10 + 3000·seed, y =
    // 10, and uv = (1/256, 1/256).
    const std::uint32_t columns = 256;
    mesh.vertices.reserve(vertexCount);
    mesh.uvs.reserve(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const float x = static_cast<float>(i % columns) * 10.0f + static_cast<float>(seed) * 3000.0f;
        const float y = static_cast<float>(i / columns) * 10.0f;
        const float z = 50.0f * std::sin(0.05f * x) * std::cos(0.07f * y) + static_cast<float>(seed);
        mesh.vertices.push_back({x, y, z});
        mesh.uvs.push_back(
            {static_cast<float>(i % columns) / columns, static_cast<float>(i / columns) / columns});
    }
    // A strip of n vertices has n − 2 triangles, capped at 65,535 to fit a 16-bit count; fewer
    // than 3 vertices give no faces. For 65,535 vertices this gives 65,533 faces.
    const std::uint32_t faceCount = vertexCount >= 3 ? std::min<std::uint32_t>(vertexCount - 2, 65535) : 0;
    mesh.faces.reserve(faceCount);
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const auto a = static_cast<std::uint16_t>(f);
        // Odd faces swap their first two corners so every triangle in the strip has the same
        // winding. For example, face 1 is (2, 1, 3).
        if (f % 2 == 0)
            mesh.faces.push_back({a, static_cast<std::uint16_t>(f + 1), static_cast<std::uint16_t>(f + 2)});
        else
            mesh.faces.push_back({static_cast<std::uint16_t>(f + 1), a, static_cast<std::uint16_t>(f + 2)});
    }
    // Only even faces join the group, so odd faces have no material. For 65,533 faces the group
    // lists 0, 2, …, 65,532, which is 32,767 entries. The group name alternates with the seed.
    MaterialGroup group{seed % 2 ? "Rock" : "Grass", {}};
    for (std::uint32_t f = 0; f < faceCount; f += 2)
        group.faces.push_back(static_cast<std::uint16_t>(f));
    mesh.groups.push_back(std::move(group));
    return mesh;
}

SceneDesc LargeScene() {
    SceneDesc scene;
    scene.masterScale = 1.0f;
    // These two material names match the group names that StripMesh picks, so every group refers
    // to a material that exists.
    scene.materials.push_back(
        {"Grass", Colour::Bytes(20, 120, 30), Colour::Bytes(40, 160, 50), std::nullopt,
         TextureMapDesc{"GRASS.BMP", 4.0f, 4.0f, std::nullopt, std::nullopt, std::nullopt}});
    scene.materials.push_back(
        {"Rock", std::nullopt, Colour::Floats(0.5f, 0.5f, 0.45f), std::nullopt, std::nullopt});
    for (std::uint32_t i = 0; i < 100; ++i) {
        ObjectDesc object;
        object.name = "Tile" + std::to_string(i);
        object.mesh = StripMesh(65535, i);
        scene.objects.push_back(std::move(object));
    }
    return scene;
}

TempFolder::TempFolder() {
    // mkdtemp swaps the trailing XXXXXX for a unique suffix inside the string's own buffer, so
    // pattern holds the real folder path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "meshport-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace meshport::test
