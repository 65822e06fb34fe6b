/*
 * Computes per-vertex colours for a scene's modules from its ambient level and its selected
 * lights. There are two methods: a quick one that uses only distance and facing, and a ray-traced
 * one that also follows each light's shadow ray through the level's polygons. SetUp flattens every
 * module's world-space vertices, normals and shadowing polygons into shared arrays, gives each
 * module a contiguous slice, and builds one bounding-volume hierarchy per module plus one over the
 * modules. RunQuick or RunRaytrace then lights fixed-size units of vertices on the workers, and
 * Apply copies finished modules' colours into the scene. The Reference functions reach the same
 * colours by walking the scene directly.
 */
#include <algorithm>
#include <cmath>
#include <scene/RayTriangle.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/level/HeavyPass.h>
#include <scene/level/LevelGeometry.h>
#include <scene/level/TriangleBvh.h>
#include <scene/level/VertexLighting.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace lighting {

// Model 0 is constant; model 1 falls linearly, so d = r/2 gives 0.5 and it turns negative past the
// range; model 2 gives 1/(9d/r + 1), so d = r/2 gives about 0.18 and d = r gives 0.1. A range of
// zero or less, or an unknown model, gives 0.
float Attenuation(int model, float distance, float range) {
    switch (model) {
    case 0:
        return 1.0f;
    case 1:
        return range > 0 ? 1.0f - distance / range : 0.0f;
    case 2:
        return range > 0 ? 1.0f / (9.0f * distance / range + 1.0f) : 0.0f;
    default:
        return 0.0f;
    }
}

// Only red, green and blue are packed; alpha is always written as 0xFF and rgba[3] is ignored.
std::uint32_t PackColour(const float rgba[4]) {
    auto channel = [](float c) {
        // NaN and negative sums (a light of negative colour) both end at 0.
        const float limited = c > 1.0f ? 1.0f : (c > 0.0f ? c : 0.0f);
        // The scaled value is truncated, so 0.5 becomes 127 and only 1.0 reaches 255.
        return static_cast<std::uint32_t>(limited * 255.0f);
    };
    return 0xFF000000u | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

// Pulls the end of a shadow ray back by one unit plus a ten-thousandth of its length (100 becomes
// 98.99), so a hit at the lit vertex itself, such as its own polygon, does not count.
float ShadowRayEnd(float maxDistance) {
    return maxDistance - (1.0f + maxDistance * 1e-4f);
}

// The corners are packed as four xyz triples at most; a quad is tested as triangles (0,1,2) and
// then (0,2,3), and a hit counts only strictly between the ray's start and the shortened end.
float PolygonTransmission(const float* corners, std::uint32_t cornerCount, std::uint32_t flags,
                          const float origin[3], const float direction[3], float maxDistance) {
    if (cornerCount < 3)
        return 1.0f;
    const float end = ShadowRayEnd(maxDistance);
    auto blocks = [&](const float* triangle) {
        float t = 0;
        return IntersectRayTrianglePacked(triangle, origin, direction, &t) && t > 0.0f && t < end;
    };
    bool blocked = blocks(corners);
    if (!blocked && cornerCount >= 4) {
        // Corners 0, 2 and 3 form the quad's second triangle, split along the diagonal 0-2.
        const float second[9] = {corners[0], corners[1], corners[2],  corners[6], corners[7],
                                 corners[8], corners[9], corners[10], corners[11]};
        blocked = blocks(second);
    }
    if (!blocked)
        return 1.0f;
    // A blocking translucent polygon passes a fixed share of the light; any other blocker stops it
    // completely.
    return (flags & POLYFLAG_TRANSLUCENT) ? kTransparentTransmission : 0.0f;
}

} // namespace lighting

namespace {

using namespace lighting;

// Non-owning view of one light's data: a position of three floats, a range, and four colour floats
// read in order.
struct LightRef {
    const float* position;
    float range;
    const float* colour;
};

// A unit's working colours (four floats a vertex) start at the ambient light, fully opaque.
void StartAtAmbient(float* work, std::uint32_t count, float ambient) {
    for (std::uint32_t i = 0; i < count; ++i) {
        float* w = work + i * 4;
        w[0] = w[1] = w[2] = ambient;
        w[3] = 1.0f;
    }
}

// A light is used either when the options ask for all lights or when its local flags mark it for
// prelighting.
bool SelectedLight(const CZorLight2* light, const LightingOptions& options) {
    return options.useAllLights || (light->m_dwLocalFlags & LIGHT_LOCAL_PRELIGHTING);
}

// One light at one vertex by the quick method.
void AddQuickLight(const float p[3], const float n[3], const LightRef& light, const LightingOptions& options,
                   float work[4]) {
    const float v[3] = {light.position[0] - p[0], light.position[1] - p[1], light.position[2] - p[2]};
    const float d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The inverse model (2) still lights vertices beyond the range, while the other models add
    // nothing there.
    const float attenuation = (options.attenuation == 2 || d < light.range)
                                  ? Attenuation(options.attenuation, d, light.range)
                                  : 0.0f;
    float factor = 1.0f;
    // A light on the vertex itself has no direction: it counts as facing the vertex.
    if (options.diffuse && d > 0.0f) {
        factor = n[0] * (v[0] / d) + n[1] * (v[1] / d) + n[2] * (v[2] / d);
        // The negated test also rejects a NaN factor; a vertex facing away from the light, or
        // edge-on to it, gets nothing from it.
        if (!(factor > 0.0f))
            return;
    }
    // Contributions of 0.00001 or less are dropped, and that includes the negative values that
    // model 1 gives past the range.
    if (attenuation > 0.00001f) {
        const float scale = factor * attenuation;
        for (int c = 0; c < 4; ++c)
            work[c] += scale * light.colour[c];
    }
}

// One light at one vertex by the ray-traced method; `transmission(light, D, d)` gives the
// light's share that reaches the vertex.
template <class Transmission>
void AddTracedLight(const float p[3], const float n[3], const LightRef& light, const LightingOptions& options,
                    float work[4], Transmission&& transmission) {
    // The vector here runs from the light to the vertex, the direction in which the shadow ray is
    // cast, which is the opposite of the quick method.
    const float v[3] = {p[0] - light.position[0], p[1] - light.position[1], p[2] - light.position[2]};
    const float d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Unlike the quick method, every model stops at the range, including model 2; a NaN distance
    // also fails this test.
    if (!(d < light.range))
        return;
    const float attenuation = Attenuation(options.attenuation, d, light.range);
    // For the falloff models, weak light (0.001 or less) is skipped before any shadow ray is cast.
    if ((options.attenuation == 1 || options.attenuation == 2) && !(attenuation > 0.001f))
        return;
    if (attenuation == 0.0f)
        return; // an unknown model adds nothing
    float factor = 1.0f;
    float t = 1.0f;
    // A light on the vertex itself has no direction: it counts fully, unshadowed.
    if (d > 0.0f) {
        const float dir[3] = {v[0] / d, v[1] / d, v[2] / d};
        if (options.diffuse) {
            // The sign is flipped because dir points towards the vertex, so a normal facing the
            // light gives a positive factor.
            factor = -(dir[0] * n[0] + dir[1] * n[1] + dir[2] * n[2]);
            if (!(factor > 0.001f))
                return;
        }
        t = transmission(light.position, dir, d);
        // A light whose share has fallen to the blocked threshold adds nothing, even though the
        // ray was cast.
        if (t <= kBlockedTransmission)
            return;
    }
    const float scale = t * factor * attenuation;
    for (int c = 0; c < 4; ++c)
        work[c] += scale * light.colour[c];
}

// The shape vertex `index` in world space (a missing entry reads as 0).
void ShapeVertex(const CZorShape& shape, const D3DXMATRIX& world, std::uint32_t index, float p[3],
                 float n[3]) {
    // Index i reads floats 3i to 3i+2 of each array, so a short normals array gives a zero normal
    // rather than a read past its end.
    const std::size_t at = static_cast<std::size_t>(index) * 3;
    float sp[3] = {0, 0, 0}, sn[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        if (at + k < shape.m_Vertices.size())
            sp[k] = shape.m_Vertices[at + k];
        if (at + k < shape.m_Normals.size())
            sn[k] = shape.m_Normals[at + k];
    }
    WorldPoint(world, sp, p);
    WorldDirection(world, sn, n);
}

// The polygon's corners (at most four) in world space; false when it has fewer than three or
// an index outside the shape.
bool PolygonCorners(const CZorPolygon2& polygon, const CZorShape& shape, const D3DXMATRIX& world,
                    float corners[12], std::uint32_t& count) {
    // The corner count is the smallest of the index count, four and the polygon's own vertex
    // count; a polygon with five indices and m_nVertexCount 5 uses four.
    count = std::min<std::uint32_t>(static_cast<std::uint32_t>(polygon.m_Indices.size()), 4);
    count = std::min(count, polygon.m_nVertexCount);
    if (count < 3)
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t at = static_cast<std::size_t>(polygon.m_Indices[k]) * 3;
        // The corners written before a failure are left in place, so callers must ignore them when
        // this returns false.
        if (at + 2 >= shape.m_Vertices.size())
            return false;
        WorldPoint(world, &shape.m_Vertices[at], corners + 3 * k);
    }
    return true;
}

// Whether the polygon can cast a shadow: not marked shadowless, three corners or more, all in the shape.
bool Shadows(const CZorPolygon2& polygon, const CZorShape& shape) {
    if (polygon.m_dwFlags & POLYFLAG_INVISIBLE)
        return false;
    const std::uint32_t count =
        std::min(std::min<std::uint32_t>(static_cast<std::uint32_t>(polygon.m_Indices.size()), 4),
                 polygon.m_nVertexCount);
    if (count < 3)
        return false;
    for (std::uint32_t k = 0; k < count; ++k)
        if (static_cast<std::size_t>(polygon.m_Indices[k]) * 3 + 2 >= shape.m_Vertices.size())
            return false;
    return true;
}

// The lights are kept in the set's chain order, which fixes the order in which their colours are
// summed; a null set gives none.
std::vector<LightRef> SelectedLights(const CLightSet* set, const LightingOptions& options) {
    std::vector<LightRef> lights;
    for (const CZorLight2* l = set ? set->GetFirstLight() : nullptr; l; l = l->m_pNext)
        if (SelectedLight(l, options))
            lights.push_back({l->m_vLightPosition, l->m_Light.dvRange, &l->m_Light.dcvDiffuse.r});
    return lights;
}

bool SceneHasLights(const CZorScene2& scene) {
    return scene.m_pLightSet && scene.m_pLightSet->GetFirstLight();
}

// The ambience is read as a 16.16 fixed-point value, so 32768 gives 0.5; callers first make sure
// the light set exists through SceneHasLights.
float Ambient(const CZorScene2& scene) {
    return static_cast<float>(scene.m_pLightSet->m_dwAmbience) / 65536.0f;
}

} // namespace

// ---- The fast method ----------------------------------------------------------------------

VertexLighting::VertexLighting(const CZorScene2& scene, LightingOptions options, unsigned workers)
    : m_Options(options) {
    // Without lights SetUp is skipped, so the module arrays stay empty and RunAll returns false.
    m_bHasLights = SceneHasLights(scene);
    if (!m_bHasLights)
        return;
    // This constructor makes its own pass with the given number of workers, and that pass lives
    // only for the setup.
    HeavyPass pass(workers);
    SetUp(scene, pass);
}

VertexLighting::VertexLighting(const CZorScene2& scene, LightingOptions options, HeavyPass& pass)
    : m_Options(options) {
    m_bHasLights = SceneHasLights(scene);
    if (m_bHasLights)
        SetUp(scene, pass);
}

// Everything per module is made on the workers while this thread waits, so nothing else touches
// the scene meanwhile; this thread only adds up where each module's share of the level's arrays
// begins, in the order of the modules, as one walk would lay them out.
void VertexLighting::SetUp(const CZorScene2& scene, HeavyPass& pass) {
    m_fAmbient = Ambient(scene);
    for (const LightRef& l : SelectedLights(scene.m_pLightSet, m_Options)) {
        Light light{};
        std::copy(l.position, l.position + 3, light.position);
        light.range = l.range;
        std::copy(l.colour, l.colour + 4, light.colour);
        m_Lights.push_back(light);
    }
    // The modules are counted first so that each worker can write its own slot of m_Modules
    // without any locking.
    std::size_t count = 0;
    for (const CZorObject2* m = scene.m_pModules; m; m = m->m_pNext)
        ++count;
    m_Modules.resize(count);
    std::size_t index = 0;
    for (CZorObject2* m = scene.m_pModules; m; m = m->m_pNext)
        m_Modules[index++].object = m;
    std::vector<D3DXMATRIX> worlds(count);
    // Each worker fills one module's counts; the worlds vector keeps the matrices for the second
    // pass, so each is computed only once.
    pass.Run(count, [&](std::size_t index, unsigned) {
        Module& module = m_Modules[index];
        const CZorObject2& m = *module.object;
        module.name = m.GetName() ? m.GetName() : "";
        std::copy(m.m_vPosition, m.m_vPosition + 3, module.position);
        worlds[index] = ModuleWorldMatrix(m);
        if (const CZorShape* shape = m.m_pShape) {
            module.radius = shape->m_fRadius;
            module.vertexCount = shape->m_nVertexCount;
            std::uint32_t occluders = 0;
            for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
                occluders += Shadows(*p, *shape) ? 1 : 0;
            module.occluderCount = occluders;
            module.nodeCount = TriangleBvh::NodeCount(occluders);
        }
    });
    // Running sums turn the per-module counts into start offsets: with vertex counts 0 and 70, the
    // second module's firstVertex is 0 and the level holds 70 vertices in all.
    std::size_t vertices = 0, occluders = 0, nodes = 0, units = 0;
    for (Module& module : m_Modules) {
        module.firstVertex = static_cast<std::uint32_t>(vertices);
        module.firstOccluder = static_cast<std::uint32_t>(occluders);
        module.firstNode = static_cast<std::uint32_t>(nodes);
        module.firstUnit = static_cast<std::uint32_t>(units);
        vertices += module.vertexCount;
        occluders += module.occluderCount;
        nodes += module.nodeCount;
        // A module without vertices still takes one unit, which finishes it.
        units += std::max<std::size_t>(1, (module.vertexCount + kVerticesPerUnit - 1) / kVerticesPerUnit);
    }
    // m_UnitModule maps each unit back to its module; the units of one module are contiguous,
    // ending where the next module's firstUnit begins.
    m_UnitModule.resize(units);
    for (std::size_t m = 0; m < m_Modules.size(); ++m) {
        const std::size_t end = m + 1 < m_Modules.size() ? m_Modules[m + 1].firstUnit : units;
        std::fill(m_UnitModule.begin() + m_Modules[m].firstUnit, m_UnitModule.begin() + end,
                  static_cast<std::uint32_t>(m));
    }
    // The per-module unit counters are set at the start of each run in RunAll, not here.
    m_UnitsLeft = std::make_unique<std::atomic<std::uint32_t>[]>(m_Modules.size());
    m_Points.resize(vertices * 3);
    m_Normals.resize(vertices * 3);
    m_Colours.resize(vertices);
    m_Occluders.resize(occluders);
    m_Boxes.resize(occluders);
    m_Order.resize(occluders);
    m_Nodes.resize(nodes);
    std::vector<float> extents(m_Modules.size(), 0.0f);
    pass.Run(m_Modules.size(), [&](std::size_t index, unsigned) {
        const Module& module = m_Modules[index];
        const CZorShape* shape = module.object->m_pShape;
        if (!shape)
            return;
        for (std::uint32_t i = 0; i < module.vertexCount; ++i) {
            const std::size_t at = (static_cast<std::size_t>(module.firstVertex) + i) * 3;
            ShapeVertex(*shape, worlds[index], i, &m_Points[at], &m_Normals[at]);
        }
        // The occluders are written in polygon chain order with the same Shadows filter as the
        // count, so next stays inside this module's slice.
        std::uint32_t next = module.firstOccluder;
        float extent = 0.0f;
        for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext) {
            if (!Shadows(*p, *shape))
                continue;
            Occluder& o = m_Occluders[next];
            o = Occluder{};
            // Shadows has already checked the same corner count and indices, so this call fills
            // the corners and its result need not be tested.
            PolygonCorners(*p, *shape, worlds[index], o.corners, o.cornerCount);
            o.flags = p->m_dwFlags;
            TriangleBvh::Box& box = m_Boxes[next++];
            for (int a = 0; a < 3; ++a)
                box.lo[a] = box.hi[a] = o.corners[a];
            for (std::uint32_t k = 1; k < o.cornerCount; ++k)
                for (int a = 0; a < 3; ++a) {
                    box.lo[a] = std::min(box.lo[a], o.corners[k * 3 + a]);
                    box.hi[a] = std::max(box.hi[a], o.corners[k * 3 + a]);
                }
            for (int a = 0; a < 3; ++a)
                extent = std::max({extent, std::fabs(box.lo[a]), std::fabs(box.hi[a])});
        }
        extents[index] = extent;
    });
    // The margin dwarfs the rounding of the exact test at the level's largest coordinate.
    const float extent = extents.empty() ? 0.0f : *std::max_element(extents.begin(), extents.end());
    // With a largest coordinate of 1000 the margin is 0.11; in a level whose polygons all lie at
    // the origin it is 0.01.
    const float margin = extent * 1e-4f + 0.01f;
    // One hierarchy per module, and one over the modules' boxes above them. The centres are the
    // builds' scratch, one run per module like the boxes.
    m_ModuleBvhs.resize(m_Modules.size());
    std::vector<TriangleBvh::Box> moduleBoxes(m_Modules.size());
    WorkerFilledArray<float> centres(occluders * 3);
    pass.Run(m_Modules.size(), [&](std::size_t index, unsigned) {
        const Module& module = m_Modules[index];
        TriangleBvh::Box* own = m_Boxes.data() + module.firstOccluder;
        // A module with no occluders keeps this inverted box, lo above hi, in the top hierarchy.
        TriangleBvh::Box box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        for (std::uint32_t i = 0; i < module.occluderCount; ++i)
            for (int a = 0; a < 3; ++a) {
                box.lo[a] = std::min(box.lo[a], own[i].lo[a]);
                box.hi[a] = std::max(box.hi[a], own[i].hi[a]);
            }
        moduleBoxes[index] = box;
        // Each build writes only into its module's slices of the nodes, the order and the scratch
        // centres, all taken from the offsets summed above.
        m_ModuleBvhs[index].Build(own, module.occluderCount, margin, m_Nodes.data() + module.firstNode,
                                  m_Order.data() + module.firstOccluder,
                                  centres.data() + std::size_t(module.firstOccluder) * 3);
    });
    // The top hierarchy is built on this thread, once every module's box is known.
    m_pBvh = std::make_unique<TriangleBvh>();
    m_pBvh->Build(moduleBoxes, margin);
}

VertexLighting::~VertexLighting() = default;

const std::string& VertexLighting::ModuleName(std::size_t module) const {
    return m_Modules[module].name;
}

std::vector<std::uint32_t> VertexLighting::Colours(std::size_t module) const {
    const Module& m = m_Modules[module];
    // A module that has not finished in the latest run yields an empty vector rather than stale or
    // partial colours.
    if (!m.finished)
        return {};
    return std::vector<std::uint32_t>(m_Colours.begin() + m.firstVertex,
                                      m_Colours.begin() + m.firstVertex + m.vertexCount);
}

float VertexLighting::Transmission(const float light[3], const float direction[3], float distance) const {
    float t = 1.0f;
    // Every transparent blocker multiplies by the same 0.92, so the order in which the hierarchy
    // offers them gives the very product the polygon walk in chain order gives.
    m_pBvh->Traverse(light, direction, 0.0f, distance, [&](std::uint32_t module) {
        const std::uint32_t first = m_Modules[module].firstOccluder;
        return m_ModuleBvhs[module].Traverse(light, direction, 0.0f, distance, [&](std::uint32_t local) {
            const Occluder& o = m_Occluders[first + local];
            const float share =
                PolygonTransmission(o.corners, o.cornerCount, o.flags, light, direction, distance);
            // A polygon that lets everything through leaves t unchanged and lets the walk go on.
            if (share == 1.0f)
                return false;
            t *= share;
            // Returning true once t reaches the blocked threshold ends the walk, because later
            // blockers could only lower it further.
            return t <= kBlockedTransmission;
        });
    });
    return t;
}

bool VertexLighting::LightVerticesQuick(const Module& m, std::uint32_t first, std::uint32_t count) {
    // count is never more than kVerticesPerUnit, so this stack buffer holds a whole unit; a count
    // of zero writes no colours.
    float work[kVerticesPerUnit * 4];
    StartAtAmbient(work, count, m_fAmbient);
    const float* points = m_Points.data() + (std::size_t(m.firstVertex) + first) * 3;
    const float* normals = m_Normals.data() + (std::size_t(m.firstVertex) + first) * 3;
    for (const Light& l : m_Lights) {
        const float dx = l.position[0] - m.position[0], dy = l.position[1] - m.position[1],
                    dz = l.position[2] - m.position[2];
        // A light whose range cannot reach the module's bounding sphere is skipped for every
        // vertex, including under model 2.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) - m.radius > l.range)
            continue;
        const LightRef ref{l.position, l.range, l.colour};
        for (std::uint32_t i = 0; i < count; ++i)
            AddQuickLight(points + i * 3, normals + i * 3, ref, m_Options, work + i * 4);
    }
    std::uint32_t* colours = m_Colours.data() + m.firstVertex + first;
    for (std::uint32_t i = 0; i < count; ++i)
        colours[i] = PackColour(work + i * 4);
    // The quick method cannot be cancelled, so every unit it lights is whole.
    return true;
}

bool VertexLighting::LightVerticesRaytrace(const Module& m, std::uint32_t first, std::uint32_t count,
                                           const std::atomic<bool>* cancel) {
    float work[kVerticesPerUnit * 4];
    StartAtAmbient(work, count, m_fAmbient);
    const float* points = m_Points.data() + (std::size_t(m.firstVertex) + first) * 3;
    const float* normals = m_Normals.data() + (std::size_t(m.firstVertex) + first) * 3;
    std::uint64_t rays = 0;
    // Every shadow ray cast is counted, and the total is added to the shared counter once per
    // unit.
    auto transmission = [this, &rays](const float* light, const float* dir, float d) {
        ++rays;
        return Transmission(light, dir, d);
    };
    bool whole = true;
    for (const Light& l : m_Lights) {
        // Cancellation is checked between lights; the partial sums are then dropped and this
        // unit's colours keep their old values.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            whole = false;
            break;
        }
        const LightRef ref{l.position, l.range, l.colour};
        for (std::uint32_t i = 0; i < count; ++i)
            AddTracedLight(points + i * 3, normals + i * 3, ref, m_Options, work + i * 4, transmission);
    }
    // Rays already cast are counted even when the unit is abandoned.
    m_nShadowRays.fetch_add(rays, std::memory_order_relaxed);
    if (!whole)
        return false;
    std::uint32_t* colours = m_Colours.data() + m.firstVertex + first;
    for (std::uint32_t i = 0; i < count; ++i)
        colours[i] = PackColour(work + i * 4);
    return true;
}

void VertexLighting::ModuleFinished(Module& m) {
    m.finished = true;
    m_nModulesFinished.fetch_add(1, std::memory_order_relaxed);
}

void VertexLighting::LightModuleQuick(std::size_t index) {
    Module& m = m_Modules[index];
    // Lights one module on the calling thread, unit by unit, and marks it finished without
    // touching the unit counters.
    for (std::uint32_t first = 0; first < m.vertexCount; first += kVerticesPerUnit)
        LightVerticesQuick(m, first, std::min(kVerticesPerUnit, m.vertexCount - first));
    ModuleFinished(m);
}

void VertexLighting::LightModuleRaytrace(std::size_t index, const std::atomic<bool>* cancel) {
    Module& m = m_Modules[index];
    for (std::uint32_t first = 0; first < m.vertexCount; first += kVerticesPerUnit)
        if (!LightVerticesRaytrace(m, first, std::min(kVerticesPerUnit, m.vertexCount - first), cancel))
            return;
    ModuleFinished(m);
}

bool VertexLighting::RunAll(HeavyPass& pass, bool raytrace) {
    if (!m_bHasLights)
        return false;
    // Each run resets every module's finished flag and sets its counter to the module's number of
    // units, so a module can be lit again.
    for (std::size_t m = 0; m < m_Modules.size(); ++m) {
        m_Modules[m].finished = false;
        const std::size_t end = m + 1 < m_Modules.size() ? m_Modules[m + 1].firstUnit : m_UnitModule.size();
        m_UnitsLeft[m].store(static_cast<std::uint32_t>(end - m_Modules[m].firstUnit));
    }
    m_nModulesFinished.store(0);
    // The result is the pass's own result; the lambda reports nothing itself.
    return pass.Run(m_UnitModule.size(), [&](std::size_t unit, unsigned) {
        Module& m = m_Modules[m_UnitModule[unit]];
        // The unit's position within its module gives its first vertex: the third unit of a module
        // starts at 2*kVerticesPerUnit.
        const std::uint32_t first = static_cast<std::uint32_t>(unit - m.firstUnit) * kVerticesPerUnit;
        const std::uint32_t count =
            first < m.vertexCount ? std::min(kVerticesPerUnit, m.vertexCount - first) : 0;
        const bool whole = raytrace ? LightVerticesRaytrace(m, first, count, &pass.CancelFlag())
                                    : LightVerticesQuick(m, first, count);
        // The worker that lights a module's last run of vertices finishes it; the others' colours
        // are seen through this count.
        if (whole && m_UnitsLeft[m_UnitModule[unit]].fetch_sub(1, std::memory_order_acq_rel) == 1)
            ModuleFinished(m);
    });
}

bool VertexLighting::RunQuick(HeavyPass& pass) {
    return RunAll(pass, false);
}

bool VertexLighting::RunRaytrace(HeavyPass& pass) {
    return RunAll(pass, true);
}

void VertexLighting::Apply(CZorScene2& scene) const {
    std::size_t index = 0;
    // The scene's modules are matched to the records by position and pointer, so a module list
    // changed since setup gets only the entries that still line up.
    for (CZorObject2* m = scene.m_pModules; m && index < m_Modules.size(); m = m->m_pNext, ++index) {
        const Module& lit = m_Modules[index];
        if (!lit.finished || lit.object != m || !m->m_pShape)
            continue;
        m->SetVertexIntensities(m_Colours.data() + lit.firstVertex, lit.vertexCount);
        m->BuildVertexBuffer();
    }
}

// ---- The straightforward algorithms ---------------------------------------------------------

float ReferenceShadowTransmission(const CZorObject2* module, const CZorPolygon2* polygon,
                                  const float origin[3], const float direction[3], float maxDistance) {
    float corners[12];
    std::uint32_t count = 0;
    // This rebuilds the module's world matrix for every polygon; an invalid polygon or a module
    // without a shape lets all the light through.
    if (!module->m_pShape ||
        !PolygonCorners(*polygon, *module->m_pShape, ModuleWorldMatrix(*module), corners, count))
        return 1.0f;
    return PolygonTransmission(corners, count, polygon->m_dwFlags, origin, direction, maxDistance);
}

namespace {

ModuleColours ReferenceLighting(const CZorScene2& scene, LightingOptions options, bool raytrace,
                                const std::vector<bool>* only) {
    ModuleColours result;
    if (!SceneHasLights(scene))
        return result;
    const float ambient = Ambient(scene);
    const std::vector<LightRef> lights = SelectedLights(scene.m_pLightSet, options);
    // Walks every module's polygons in chain order and stops once the light is blocked; invalid
    // polygons pass all the light, so they match the occluders the fast method leaves out.
    auto transmission = [&](const float* light, const float* dir, float d) {
        float t = 1.0f;
        for (const CZorObject2* m = scene.m_pModules; m; m = m->m_pNext) {
            for (const CZorPolygon2* p = m->m_pShape ? m->m_pShape->m_pPolygons : nullptr; p;
                 p = p->m_pNext) {
                if (p->m_dwFlags & POLYFLAG_INVISIBLE)
                    continue;
                t *= ReferenceShadowTransmission(m, p, light, dir, d);
                if (t <= kBlockedTransmission)
                    break;
            }
            if (t <= kBlockedTransmission)
                return t;
        }
        return t;
    };
    for (const CZorObject2* m = scene.m_pModules; m; m = m->m_pNext) {
        const std::size_t index = result.size();
        // Every module gets a slot, even one that is skipped, so the indices of the result match
        // the order of the modules.
        std::vector<std::uint32_t>& colours = result.emplace_back();
        const CZorShape* shape = m->m_pShape;
        // With a selection, modules outside it or beyond its size keep an empty colour vector.
        if (!shape || (only && (index >= only->size() || !(*only)[index])))
            continue;
        const D3DXMATRIX world = ModuleWorldMatrix(*m);
        std::vector<float> work(static_cast<std::size_t>(shape->m_nVertexCount) * 4);
        for (std::uint32_t i = 0; i < shape->m_nVertexCount; ++i)
            std::copy_n(std::initializer_list<float>{ambient, ambient, ambient, 1.0f}.begin(), 4,
                        &work[i * 4]);
        for (const LightRef& l : lights) {
            // Only the quick method uses the bounding-sphere cull; the traced method's range test
            // is inside AddTracedLight.
            if (!raytrace) {
                const float dx = l.position[0] - m->m_vPosition[0], dy = l.position[1] - m->m_vPosition[1],
                            dz = l.position[2] - m->m_vPosition[2];
                if (std::sqrt(dx * dx + dy * dy + dz * dz) - shape->m_fRadius > l.range)
                    continue;
            }
            for (std::uint32_t i = 0; i < shape->m_nVertexCount; ++i) {
                float p[3], n[3];
                ShapeVertex(*shape, world, i, p, n);
                if (raytrace)
                    AddTracedLight(p, n, l, options, &work[i * 4], transmission);
                else
                    AddQuickLight(p, n, l, options, &work[i * 4]);
            }
        }
        // Colours are packed just as the fast method packs them, so the two results can be
        // compared entry for entry.
        colours.resize(shape->m_nVertexCount);
        for (std::uint32_t i = 0; i < shape->m_nVertexCount; ++i)
            colours[i] = PackColour(&work[i * 4]);
    }
    return result;
}

} // namespace

ModuleColours ReferenceQuickLighting(const CZorScene2& scene, LightingOptions options) {
    return ReferenceLighting(scene, options, false, nullptr);
}

ModuleColours ReferenceRaytraceLighting(const CZorScene2& scene, LightingOptions options,
                                        const std::vector<bool>* only) {
    return ReferenceLighting(scene, options, true, only);
}
