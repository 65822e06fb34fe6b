#pragma once

// Writes 3D Studio files for the tests and the benchmark from a description of what they
// hold, and raw chunk trees for the files that are damaged on purpose.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace meshport::test {

// One chunk: identifier, its own data, then its sub-chunks. The length is computed unless
// `length` forces another value.
struct Chunk {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> data;
    std::vector<Chunk> children;
    std::optional<std::uint32_t> length;

    explicit Chunk(std::uint16_t chunkId = 0) : id(chunkId) {}
    Chunk& u8(std::uint8_t v);
    Chunk& u16(std::uint16_t v);
    Chunk& u32(std::uint32_t v);
    Chunk& f32(float v);
    Chunk& name(const std::string& text); // with its terminating zero
    Chunk& raw(const std::vector<std::uint8_t>& bytes);
    Chunk& add(Chunk child);
};

std::vector<std::uint8_t> Serialize(const Chunk& chunk);

struct Colour {
    bool isFloat = true;
    std::array<float, 3> f{};
    std::array<std::uint8_t, 3> b{};
    static Colour Floats(float r, float g, float b);
    static Colour Bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b);
};

struct Face {
    std::uint16_t a, b, c;
    std::uint16_t flags = 7;
};

struct MaterialGroup {
    std::string material;
    std::vector<std::uint16_t> faces;
};

struct MeshDesc {
    std::vector<std::array<float, 3>> vertices;
    std::vector<Face> faces;
    std::vector<MaterialGroup> groups;
    std::vector<std::array<float, 2>> uvs;
    bool writeVertexChunk = true; // false: a mesh chunk without a vertex list
    bool facesBeforeVertices = false;
};

struct LightDesc {
    std::array<float, 3> position{};
    std::optional<Colour> colour;
    bool off = false;
};

struct ObjectDesc {
    std::string name;
    bool hiddenBeforeMesh = false;
    bool hiddenAfterMesh = false;
    std::optional<MeshDesc> mesh;
    std::optional<LightDesc> light;
};

struct TextureMapDesc {
    std::string name;
    std::optional<float> uScale, vScale, uOffset, vOffset, angle;
};

struct MaterialDesc {
    std::string name;
    std::optional<Colour> ambient, diffuse, specular;
    std::optional<TextureMapDesc> map;
};

struct SceneDesc {
    std::optional<std::uint32_t> version = 3;
    std::optional<float> masterScale;
    std::optional<Colour> ambient;
    std::vector<MaterialDesc> materials;
    std::vector<ObjectDesc> objects;
    // Sprinkles chunks the reader does not handle (mesh matrix, vertex flags, smoothing
    // groups, keyframer data) where real files have them.
    bool otherChunks = false;
};

Chunk BuildScene(const SceneDesc& scene);
std::vector<std::uint8_t> Write3ds(const SceneDesc& scene);
void Write3dsFile(const SceneDesc& scene, const std::filesystem::path& path);
void WriteBytes(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path);

// A mesh of `vertexCount` vertices on a wavy sheet, joined as a strip of triangles
// (at most 65,535 faces), with texture coordinates.
MeshDesc StripMesh(std::uint32_t vertexCount, std::uint32_t seed);
// The benchmark's large file: 100 objects of 65,535 vertices each.
SceneDesc LargeScene();

// A folder of its own under the system's temporary folder, removed with this object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace meshport::test
