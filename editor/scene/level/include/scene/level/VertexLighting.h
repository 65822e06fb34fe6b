#pragma once

// Vertex lighting of the modules: the quick method (no shadows) and the ray-traced method, in
// which every polygon of every module can shadow a light. The scene is copied into plain
// world-space arrays on the user-interface thread; the workers read only that copy and write
// only their own modules' colours, and the colours reach the scene only through Apply on the
// user-interface thread. The straightforward algorithms are kept below as the reference the
// fast one must equal bit for bit.

#include <atomic>
#include <cstdint>
#include <memory>
#include <platform/LargeBlocks.h>
#include <scene/level/TriangleBvh.h>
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
    ~VertexLighting();
    VertexLighting(const VertexLighting&) = delete;
    VertexLighting& operator=(const VertexLighting&) = delete;

    // False when the scene has no light set or the set has no lights: nothing is to be done.
    bool HasLights() const { return m_bHasLights; }
    std::size_t ModuleCount() const { return m_Modules.size(); }
    const std::string& ModuleName(std::size_t module) const;

    // Runs every module as one unit of the pass. True when all of them were lit; after a cancel
    // the modules finished keep their colours (Finished tells which).
    bool RunQuick(HeavyPass& pass);
    bool RunRaytrace(HeavyPass& pass);
    // One module by either method; `cancel` is looked at between lights.
    void LightModuleQuick(std::size_t module);
    void LightModuleRaytrace(std::size_t module, const std::atomic<bool>* cancel);

    bool Finished(std::size_t module) const { return m_Modules[module].finished; }
    // Shadow rays cast so far (one per lit vertex and light that reaches it).
    std::uint64_t ShadowRays() const { return m_nShadowRays.load(std::memory_order_relaxed); }
    // Polygons that can cast a shadow (what every shadow ray of the straightforward method walks).
    std::size_t OccluderCount() const { return m_nOccluders; }
    const std::vector<std::uint32_t>& Colours(std::size_t module) const { return m_Modules[module].colours; }
    // Hands every finished module its colours and rebuilds its vertex buffer (user-interface
    // thread; the scene's module chain must be the one copied).
    void Apply(CZorScene2& scene) const;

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
        std::vector<float> points;  // world positions, three per vertex
        std::vector<float> normals; // world normals, three per vertex
        std::vector<std::uint32_t> colours;
        bool finished = false;
    };
    struct Occluder {
        float corners[12];
        std::uint32_t cornerCount;
        std::uint32_t flags;
    };
    float Transmission(const float light[3], const float direction[3], float distance) const;
    bool RunAll(HeavyPass& pass, bool raytrace);

    LightingOptions m_Options;
    bool m_bHasLights = false;
    float m_fAmbient = 0;
    std::vector<Light> m_Lights; // the lights the options select, in chain order
    std::vector<Module> m_Modules;
    // Tens of megabytes on a large level, written once by the workers: huge pages.
    std::vector<Occluder, platform::LargeBlockAllocator<Occluder>> m_Occluders;
    std::size_t m_nOccluders = 0;
    std::unique_ptr<TriangleBvh> m_pBvh; // over the modules
    std::vector<TriangleBvh> m_ModuleBvhs;
    std::vector<std::uint32_t> m_FirstOccluder; // per module, and the end
    std::atomic<std::uint64_t> m_nShadowRays{0};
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
