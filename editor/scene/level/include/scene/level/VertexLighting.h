#pragma once

// Vertex lighting of the modules: the quick method (no shadows) and the ray-traced method, in
// which every polygon of every module can shadow a light. The scene is copied into plain
// world-space arrays by workers while the user-interface thread waits; the workers then read
// only that copy and write only their own vertices' colours, and the colours reach the scene only
// through Apply on the user-interface thread. The straightforward algorithms are kept below as the reference
// the fast one must equal bit for bit.

#include <atomic>
#include <cstdint>
#include <memory>
#include <platform/LargeBlocks.h>
#include <scene/level/TriangleBvh.h>
#include <scene/level/WorkerFilledArray.h>
#include <string>
#include <vector>

class CZorObject2;
class CZorPolygon2;
class CZorScene2;
class HeavyPass;

struct LightingOptions {
    int attenuation = 0; // 0 none, 1 linear, 2 inverse
    bool useAllLights = false;
    bool diffuse = false;
};

// The new colours of every module, in module chain order.
using ModuleColours = std::vector<std::vector<std::uint32_t>>;

namespace lighting {

// Transmission of a transparent polygon; two of them let 0.8464 through.
inline constexpr float kTransparentTransmission = 0.92f;
// A light blocked to this transmission or less gives nothing.
inline constexpr float kBlockedTransmission = 0.001f;

// Attenuation of a light at distance d with range R by model (0 for an unknown model or a
// range of 0 or less, which would otherwise divide by zero).
float Attenuation(int model, float distance, float range);
// 0xAARRGGBB of a working colour: each channel limited to 0..1 and truncated, alpha 0xFF.
std::uint32_t PackColour(const float rgba[4]);
// A shadow ray from the light runs to the vertex at maxDistance. A hit that close to the vertex
// is the vertex's own polygon or one of its neighbours, met through rounding, so the ray stops
// one unit (a millimetre) plus a ten-thousandth of its length short of the vertex.
float ShadowRayEnd(float maxDistance);
// The transmission of one world-space polygon (three or four corners, nine or twelve floats)
// for the ray: 0.92 for a blocking transparent polygon, 0 for a blocking opaque one, else 1.
float PolygonTransmission(const float* corners, std::uint32_t cornerCount, std::uint32_t flags,
                          const float origin[3], const float direction[3], float maxDistance);

} // namespace lighting

class VertexLighting {
public:
    // Copies the modules, their polygons and the light set of the scene (user-interface thread,
    // the copying shared among `workers`, 0: one per core).
    VertexLighting(const CZorScene2& scene, LightingOptions options, unsigned workers = 0);
    // The same on the workers of `pass`, which a run can use afterwards.
    VertexLighting(const CZorScene2& scene, LightingOptions options, HeavyPass& pass);
    ~VertexLighting();
    VertexLighting(const VertexLighting&) = delete;
    VertexLighting& operator=(const VertexLighting&) = delete;

    // False when the scene has no light set or the set has no lights: nothing is to be done.
    bool HasLights() const { return m_bHasLights; }
    std::size_t ModuleCount() const { return m_Modules.size(); }
    const std::string& ModuleName(std::size_t module) const;

    // Lights every module; a module's vertices are shared among the workers in runs of a few
    // hundred (the units of the pass). True when all of them were lit; after a cancel the
    // modules finished keep their colours (Finished tells which).
    bool RunQuick(HeavyPass& pass);
    bool RunRaytrace(HeavyPass& pass);
    // The module a unit of RunQuick and RunRaytrace belongs to (units go in module order), and
    // the modules finished so far; readable from any thread while a run goes on.
    std::size_t ModuleOfUnit(std::size_t unit) const { return m_UnitModule[unit]; }
    std::size_t ModulesFinished() const { return m_nModulesFinished.load(std::memory_order_relaxed); }
    // One whole module by either method; `cancel` is looked at between lights.
    void LightModuleQuick(std::size_t module);
    void LightModuleRaytrace(std::size_t module, const std::atomic<bool>* cancel);

    bool Finished(std::size_t module) const { return m_Modules[module].finished; }
    // Shadow rays cast so far (one per lit vertex and light that reaches it).
    std::uint64_t ShadowRays() const { return m_nShadowRays.load(std::memory_order_relaxed); }
    // Polygons that can cast a shadow (what every shadow ray of the straightforward method walks).
    std::size_t OccluderCount() const { return m_Occluders.size(); }
    std::vector<std::uint32_t> Colours(std::size_t module) const;
    // Hands every finished module its colours and rebuilds its vertex buffer (user-interface
    // thread; the scene's module chain must be the one copied).
    void Apply(CZorScene2& scene) const;

    // Vertices of one unit of a run.
    static constexpr std::uint32_t kVerticesPerUnit = 256;

private:
    struct Light {
        float position[3];
        float range;
        float colour[4];
    };
    struct Module {
        CZorObject2* object = nullptr;
        std::string name;
        float position[3] = {0, 0, 0};
        float radius = 0;
        std::uint32_t firstVertex = 0, vertexCount = 0;     // in m_Points, m_Normals, m_Colours
        std::uint32_t firstOccluder = 0, occluderCount = 0; // in m_Occluders
        std::uint32_t firstNode = 0, nodeCount = 0;         // its hierarchy's nodes in m_Nodes
        std::uint32_t firstUnit = 0;                        // its first unit of a run
        bool finished = false;
    };
    struct Occluder {
        float corners[12];
        std::uint32_t cornerCount;
        std::uint32_t flags;
    };
    void SetUp(const CZorScene2& scene, HeavyPass& pass);
    float Transmission(const float light[3], const float direction[3], float distance) const;
    bool RunAll(HeavyPass& pass, bool raytrace);
    // Lights the module's vertices [first, first + count) (count at most kVerticesPerUnit);
    // false when cancelled on the way.
    bool LightVerticesQuick(const Module& m, std::uint32_t first, std::uint32_t count);
    bool LightVerticesRaytrace(const Module& m, std::uint32_t first, std::uint32_t count,
                               const std::atomic<bool>* cancel);
    void ModuleFinished(Module& m);

    LightingOptions m_Options;
    bool m_bHasLights = false;
    float m_fAmbient = 0;
    std::vector<Light> m_Lights; // the lights the options select, in chain order
    std::vector<Module> m_Modules;
    // The level's bulk, module after module, each a few to tens of megabytes on a large level:
    // world positions and normals (three floats per vertex), the new colours, the polygons that
    // can cast a shadow with their boxes, and every module's hierarchy over them.
    WorkerFilledArray<float> m_Points, m_Normals;
    WorkerFilledArray<std::uint32_t> m_Colours;
    WorkerFilledArray<Occluder> m_Occluders;
    WorkerFilledArray<TriangleBvh::Box> m_Boxes;
    WorkerFilledArray<TriangleBvh::Node> m_Nodes;
    WorkerFilledArray<std::uint32_t> m_Order;
    std::vector<TriangleBvh> m_ModuleBvhs;
    std::unique_ptr<TriangleBvh> m_pBvh; // over the modules
    std::vector<std::uint32_t> m_UnitModule;
    // The units of its run each module still waits for.
    std::unique_ptr<std::atomic<std::uint32_t>[]> m_UnitsLeft;
    // Changed by every worker: each on a cache line of its own.
    alignas(64) std::atomic<std::uint64_t> m_nShadowRays{0};
    alignas(64) std::atomic<std::size_t> m_nModulesFinished{0};
};

// The straightforward algorithms on the scene objects themselves, one thread: every shadow ray
// walks every polygon of every module and transforms its corners. For tests and benchmarks.
ModuleColours ReferenceQuickLighting(const CZorScene2& scene, LightingOptions options);
// `only`, when given, names the modules to light (by chain index); the others get no colours.
// The benchmark times samples of a large level that way.
ModuleColours ReferenceRaytraceLighting(const CZorScene2& scene, LightingOptions options,
                                        const std::vector<bool>* only = nullptr);
// The transmission of one polygon of a module for a ray, the module's corners put through its
// world matrix on every call.
float ReferenceShadowTransmission(const CZorObject2* module, const CZorPolygon2* polygon,
                                  const float origin[3], const float direction[3], float maxDistance);
