#pragma once

// Shared pieces of the scene tests: binding the real Treeloom and Packwell libraries into the
// module slots, and building shape chunks field by field from a small description.

#include <Treeloom.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct IDirectDraw7;
struct IDirectDrawSurface7;
struct IDirect3D7;
struct IDirect3DDevice7;
struct PACKWELLEXPORT;

namespace scenetest {

using Bytes = std::vector<std::uint8_t>;

// Loads libTreeloom.so and libPackwell.so from the executable's folder (once) and fills the
// slots from their function tables. False when either cannot be bound.
bool BindLibraries();
// Packwell's whole function table (for the entries the editor has no slot for, like CreateRIM).
const PACKWELLEXPORT& PackwellTable();

// A device of the graphics layer on a small render target: the recording backend, or OpenGL
// through EGL when `openGL` is set (no device then when OpenGL is not available).
struct DeviceRig {
    // A device drawing into a target of `size` x `size` pixels.
    explicit DeviceRig(bool openGL = false, std::uint32_t size = 16);
    ~DeviceRig();
    DeviceRig(const DeviceRig&) = delete;
    DeviceRig& operator=(const DeviceRig&) = delete;
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;
};

struct TreeDeleter {
    void operator()(RIFITEM* item) const;
};
using Tree = std::unique_ptr<RIFITEM, TreeDeleter>;

Bytes Compile(RIFITEM* root);
Tree Parse(const Bytes& bytes);
// The payload of a child, empty when missing.
Bytes ChildPayload(RIFITEM* folder, const char* name);
// The chunk names of a tree in order, each folder's children in brackets; with `sizes`, each
// payload's length after its name.
std::string DescribeTree(RIFITEM* item, bool sizes);
// The payload bytes of a tree's leaves.
std::uint64_t PayloadBytes(RIFITEM* item);

struct FaceSpec {
    std::uint32_t type = 7;
    std::uint32_t normal = 0;
    std::uint32_t flags = 0;
    std::uint16_t texture = 1;
    std::uint16_t uvSet = 0;
    std::vector<std::uint32_t> vertices; // 3 or 4; any other count is written raw (5 words)
};

struct SequenceSpec {
    std::uint32_t rate = 0x10000;
    std::uint32_t flags = 0;
    std::vector<std::uint32_t> textures;   // one per frame
    std::vector<std::int32_t> coordinates; // per frame, per vertex: u, v (texels)
};

struct AnimationSpec {
    std::uint32_t polygon = 0;
    std::uint32_t id = 0;
    std::uint32_t vertexCount = 3;
    std::uint32_t flags = 0;
    std::uint32_t id2 = 0;
    std::vector<SequenceSpec> sequences;
};

struct ShapeSpec {
    std::uint32_t header = 0x11;
    std::uint32_t id = 7;
    std::uint32_t marker = 0;
    float radius = 1500.25f;
    std::int32_t box[6] = {1000, -1000, 2000, 0, 500, -500}; // max x, min x, max y, min y, max z, min z
    std::vector<std::string> names;
    bool hasCentre = true;
    std::int32_t centre[3] = {0, 1000, 0};
    float centreRadius = 1500.25f;      // the writer writes one radius into both chunks
    std::vector<std::int32_t> vertices; // x, y, z
    std::vector<float> normals;         // per vertex
    std::vector<FaceSpec> faces;
    std::vector<float> polygonNormals;
    std::vector<std::vector<float>> uvSets; // u, v pairs in texels
    std::vector<AnimationSpec> animations;
    std::vector<std::uint32_t> mergePairs; // a, b, a, b, ...
    bool hasMorph = false;
    std::uint32_t morphA = 0, morphB = 0;
    std::vector<std::uint32_t> morphPairs; // a, b per pair (the third word is written 0)
    std::uint32_t morphCountOverride = 0;  // a pair count to write instead of the real one
    std::vector<ShapeSpec> subShapes;
    Bytes bmpList; // BMPLSTST payload inside SHPEXTFL, when not empty
    // Overrides: a payload given here replaces the one built from the fields (for malformed chunks).
    std::vector<std::pair<std::string, Bytes>> replace;
    std::vector<std::string> omit;
};

Bytes HeaderPayload(const ShapeSpec& spec, bool sub);
Bytes TextAnimPayload(const ShapeSpec& spec);
// The REBSHAPE (or SUBSHAPE) folder, children in the writer's order.
RIFITEM* BuildShape(const ShapeSpec& spec, bool sub = false);

// A textured quad and a triangle sharing texture 1, two texture coordinate sets.
ShapeSpec SimpleShape();

// A BMPLSTST / BMPNAMES payload for (number, width, height, name) entries.
struct ListEntry {
    std::uint32_t number;
    std::uint16_t width, height;
    std::string name;
};
Bytes TextureListPayload(const std::vector<ListEntry>& entries);

// Writes a one-image RIM of width x height (made with Packwell) at `path`, making its folders.
bool WriteRimFile(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height);

} // namespace scenetest
