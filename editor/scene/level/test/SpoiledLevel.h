#pragma once

// Levels whose numbers cannot be drawn, made as a file from outside would hold them: a clean
// level is written by the level writer and then single float words of its chunks are replaced.
// The clean level: modules "hall" (shape 1) and "tower" (shape 2); placed objects "crate" (3),
// "barrel" (4, with acoustics), "lamp" (5) and "chair" (6); shape 99 placed by no object; the
// textures of the polygons listed; an environment scale of 2 and a reverb mix of 0.5.

#include <cstdint>
#include <string>
#include <vector>

namespace leveltest {

using LevelBytes = std::vector<std::uint8_t>;

// The clean level's chunk bytes (uncompressed, as a plain level file holds them).
LevelBytes CleanLevelBytes();

enum class Spot {
    Orientation,   // object `owner`, quaternion component `index`
    Acoustics,     // object `owner`, acoustic word B
    Radius,        // shape `owner` (its number), both radius words
    VertexNormal,  // shape `owner`, float `index` of its vertex normals
    PolygonNormal, // shape `owner`, float `index` of its polygon normals
    TexCoord,      // shape `owner`, float `index` of its first texture coordinate set
    ReverbMix,     // the level's acoustics
    EnvScale,      // the environment scale (a double)
};

struct Spoil {
    Spot spot;
    std::string owner;
    int index = 0;
    std::uint32_t bits = 0; // the float's bits (for EnvScale: the double of that float)
};

// The bytes with each spoil's word replaced. Fails the running test when a spot is missing.
LevelBytes SpoilLevel(const LevelBytes& clean, const std::vector<Spoil>& spoils);
// Whether the chunk a spoil names holds the spoil's bits: at its place, or for the tables a
// save writes anew (normals, texture coordinate sets), at any word of the chunk.
bool HoldsSpoil(const LevelBytes& level, const Spoil& spoil);

// The level's bytes written as a plain level file.
void WriteLevelFile(const std::string& path, const LevelBytes& bytes);
// A level file's chunk bytes (compressed or plain).
LevelBytes ReadLevelBytes(const std::string& path);

} // namespace leveltest
