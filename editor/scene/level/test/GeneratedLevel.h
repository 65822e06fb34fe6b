#pragma once

// Generated levels for the lighting and detection tests and benchmarks: a grid of rooms (one
// module each) whose walls are meshes of quads and triangles with doorways towards their
// neighbours, a pillar in every other room, some turned rooms, some see-through and some
// shadowless polygons, and a light set. Corners are jittered unless asked not to (then walls
// are exactly coplanar, the hardest case for the candidate search). The same seed gives the
// same level.

#include <cstdint>
#include <memory>

class CZorScene2;
class CZorShape;
class CZorObject2;
class CLightSet;
class CZorLight2;

namespace leveltest {

struct LevelSpec {
    int columns = 4;
    int rows = 4;
    int wallCells = 4; // quads along each wall edge
    int lights = 4;
    float roomSize = 4000.0f; // 4 m
    std::uint32_t seed = 1;
    bool turnSomeRooms = true;
    float lightRange = 1.6f; // in rooms
    float jitter = 4.0f;     // units; 0 gives exactly flat, axis-aligned walls
};

std::unique_ptr<CZorScene2> GenerateLevel(const LevelSpec& spec);
// The number of polygons a spec gives (for sizing a level to a polygon count).
std::uint64_t CountPolygons(const CZorScene2& scene);

// Building blocks for hand-made scenes.
CZorShape* NewShape();
// Adds a polygon of 3 or 4 corners (each its own vertex, normal n) to the shape.
void AddPolygon(CZorShape* shape, const float (*corners)[3], int count, const float normal[3],
                std::uint32_t flags = 0);
CZorObject2* AddModule(CZorScene2& scene, CZorShape* shape, const char* name, std::uint32_t id,
                       const float position[3]);
// A level (with a texture list holding `texture`, and no light set) of `objects` modules that all
// place one shape of `triangles` triangles, each module beside the last.
std::unique_ptr<CZorScene2> ShapePlacedManyTimes(std::uint32_t triangles, std::uint32_t objects,
                                                 const char* texture = "wall.rim");
CZorLight2* AddLight(CZorScene2& scene, const float position[3], float range, float r, float g, float b,
                     bool prelight = true);
void SetAmbient(CZorScene2& scene, std::uint32_t ambience);

} // namespace leveltest
