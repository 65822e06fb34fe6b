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

std::uint32_t PackColour(const float rgba[4]) {
    auto channel = [](float c) {
        // NaN and negative sums (a light of negative colour) both end at 0.
        const float limited = c > 1.0f ? 1.0f : (c > 0.0f ? c : 0.0f);
        return static_cast<std::uint32_t>(limited * 255.0f);
    };
    return 0xFF000000u | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

float ShadowRayEnd(float maxDistance) {
    return maxDistance - (1.0f + maxDistance * 1e-4f);
}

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
        const float second[9] = {corners[0], corners[1], corners[2],  corners[6], corners[7],
                                 corners[8], corners[9], corners[10], corners[11]};
        blocked = blocks(second);
    }
    if (!blocked)
        return 1.0f;
    return (flags & POLYFLAG_TRANSLUCENT) ? kTransparentTransmission : 0.0f;
}

} // namespace lighting

namespace {

using namespace lighting;

struct LightRef {
    const float* position;
    float range;
    const float* colour;
};

bool SelectedLight(const CZorLight2* light, const LightingOptions& options) {
    return options.useAllLights || (light->m_dwLocalFlags & LIGHT_LOCAL_PRELIGHTING);
}

// One light at one vertex by the quick method.
void AddQuickLight(const float p[3], const float n[3], const LightRef& light, const LightingOptions& options,
                   float work[4]) {
    const float v[3] = {light.position[0] - p[0], light.position[1] - p[1], light.position[2] - p[2]};
    const float d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float attenuation = (options.attenuation == 2 || d < light.range)
                                  ? Attenuation(options.attenuation, d, light.range)
                                  : 0.0f;
    float factor = 1.0f;
    // A light on the vertex itself has no direction: it counts as facing the vertex.
    if (options.diffuse && d > 0.0f) {
        factor = n[0] * (v[0] / d) + n[1] * (v[1] / d) + n[2] * (v[2] / d);
        if (!(factor > 0.0f))
            return;
    }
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
    const float v[3] = {p[0] - light.position[0], p[1] - light.position[1], p[2] - light.position[2]};
    const float d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(d < light.range))
        return;
    const float attenuation = Attenuation(options.attenuation, d, light.range);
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
            factor = -(dir[0] * n[0] + dir[1] * n[1] + dir[2] * n[2]);
            if (!(factor > 0.001f))
                return;
        }
        t = transmission(light.position, dir, d);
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
    count = std::min<std::uint32_t>(static_cast<std::uint32_t>(polygon.m_Indices.size()), 4);
    count = std::min(count, polygon.m_nVertexCount);
    if (count < 3)
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t at = static_cast<std::size_t>(polygon.m_Indices[k]) * 3;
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

float Ambient(const CZorScene2& scene) {
    return static_cast<float>(scene.m_pLightSet->m_dwAmbience) / 65536.0f;
}

} // namespace

// ---- The fast method ----------------------------------------------------------------------

VertexLighting::VertexLighting(const CZorScene2& scene, LightingOptions options, unsigned workers)
    : m_Options(options) {
    m_bHasLights = SceneHasLights(scene);
    if (!m_bHasLights)
        return;
    m_fAmbient = Ambient(scene);
    for (const LightRef& l : SelectedLights(scene.m_pLightSet, options)) {
        Light light{};
        std::copy(l.position, l.position + 3, light.position);
        light.range = l.range;
        std::copy(l.colour, l.colour + 4, light.colour);
        m_Lights.push_back(light);
    }
    // The modules are laid out here; their world-space copies and hierarchies are made on every
    // core while this thread waits, so nothing else touches the scene meanwhile.
    std::vector<D3DXMATRIX> worlds;
    for (CZorObject2* m = scene.m_pModules; m; m = m->m_pNext) {
        Module module;
        module.object = m;
        module.name = m->GetName() ? m->GetName() : "";
        std::copy(m->m_vPosition, m->m_vPosition + 3, module.position);
        worlds.push_back(ModuleWorldMatrix(*m));
        if (const CZorShape* shape = m->m_pShape)
            module.radius = shape->m_fRadius;
        m_Modules.push_back(std::move(module));
    }
    // Each module's shadowing polygons are counted on the workers; the sums place every
    // module's run of occluders, in the order of the modules, as one walk would.
    HeavyPass pass(workers);
    std::vector<std::uint32_t> firstOccluder(m_Modules.size() + 1, 0);
    pass.Run(m_Modules.size(), [&](std::size_t index, unsigned) {
        std::uint32_t count = 0;
        if (const CZorShape* shape = m_Modules[index].object->m_pShape)
            for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
                count += Shadows(*p, *shape) ? 1 : 0;
        firstOccluder[index + 1] = count;
    });
    for (std::size_t index = 0; index < m_Modules.size(); ++index)
        firstOccluder[index + 1] += firstOccluder[index];
    const std::uint32_t occluders = firstOccluder.back();
    // Written by the workers below, module by module; from huge pages, so that clearing it here
    // on one thread costs a few faults instead of one per 4 KB.
    m_Occluders.resize(occluders);
    m_nOccluders = occluders;
    std::vector<TriangleBvh::Box, platform::LargeBlockAllocator<TriangleBvh::Box>> boxes(occluders);
    std::vector<float> extents(m_Modules.size(), 0.0f);
    pass.Run(m_Modules.size(), [&](std::size_t index, unsigned) {
        Module& module = m_Modules[index];
        const CZorShape* shape = module.object->m_pShape;
        if (!shape)
            return;
        module.points.resize(static_cast<std::size_t>(shape->m_nVertexCount) * 3);
        module.normals.resize(module.points.size());
        for (std::uint32_t i = 0; i < shape->m_nVertexCount; ++i)
            ShapeVertex(*shape, worlds[index], i, &module.points[i * 3], &module.normals[i * 3]);
        std::uint32_t next = firstOccluder[index];
        for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext) {
            if (!Shadows(*p, *shape))
                continue;
            Occluder& o = m_Occluders[next];
            o = Occluder{};
            PolygonCorners(*p, *shape, worlds[index], o.corners, o.cornerCount);
            o.flags = p->m_dwFlags;
            TriangleBvh::Box& box = boxes[next++];
            for (int a = 0; a < 3; ++a)
                box.lo[a] = box.hi[a] = o.corners[a];
            for (std::uint32_t k = 1; k < o.cornerCount; ++k)
                for (int a = 0; a < 3; ++a) {
                    box.lo[a] = std::min(box.lo[a], o.corners[k * 3 + a]);
                    box.hi[a] = std::max(box.hi[a], o.corners[k * 3 + a]);
                }
            for (int a = 0; a < 3; ++a)
                extents[index] = std::max({extents[index], std::fabs(box.lo[a]), std::fabs(box.hi[a])});
        }
    });
    // The margin dwarfs the rounding of the exact test at the level's largest coordinate.
    const float extent = extents.empty() ? 0.0f : *std::max_element(extents.begin(), extents.end());
    const float margin = extent * 1e-4f + 0.01f;
    // One hierarchy per module, and one over the modules' boxes above them.
    m_FirstOccluder = firstOccluder;
    m_ModuleBvhs.resize(m_Modules.size());
    std::vector<TriangleBvh::Box> moduleBoxes(
        m_Modules.size(), TriangleBvh::Box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}});
    pass.Run(m_Modules.size(), [&](std::size_t index, unsigned) {
        const std::vector<TriangleBvh::Box> own(boxes.data() + firstOccluder[index],
                                                boxes.data() + firstOccluder[index + 1]);
        for (const TriangleBvh::Box& b : own)
            for (int a = 0; a < 3; ++a) {
                moduleBoxes[index].lo[a] = std::min(moduleBoxes[index].lo[a], b.lo[a]);
                moduleBoxes[index].hi[a] = std::max(moduleBoxes[index].hi[a], b.hi[a]);
            }
        m_ModuleBvhs[index].Build(own, margin);
    });
    m_pBvh = std::make_unique<TriangleBvh>();
    m_pBvh->Build(moduleBoxes, margin);
}

VertexLighting::~VertexLighting() = default;

const std::string& VertexLighting::ModuleName(std::size_t module) const {
    return m_Modules[module].name;
}

float VertexLighting::Transmission(const float light[3], const float direction[3], float distance) const {
    float t = 1.0f;
    // Every transparent blocker multiplies by the same 0.92, so the order in which the hierarchy
    // offers them gives the very product the polygon walk in chain order gives.
    m_pBvh->Traverse(light, direction, 0.0f, distance, [&](std::uint32_t module) {
        const std::uint32_t first = m_FirstOccluder[module];
        return m_ModuleBvhs[module].Traverse(light, direction, 0.0f, distance, [&](std::uint32_t local) {
            const Occluder& o = m_Occluders[first + local];
            const float share =
                PolygonTransmission(o.corners, o.cornerCount, o.flags, light, direction, distance);
            if (share == 1.0f)
                return false;
            t *= share;
            return t <= kBlockedTransmission;
        });
    });
    return t;
}

void VertexLighting::LightModuleQuick(std::size_t index) {
    Module& m = m_Modules[index];
    const std::size_t count = m.points.size() / 3;
    std::vector<float> work(count * 4);
    for (std::size_t i = 0; i < count; ++i)
        std::copy_n(std::initializer_list<float>{m_fAmbient, m_fAmbient, m_fAmbient, 1.0f}.begin(), 4,
                    &work[i * 4]);
    for (const Light& l : m_Lights) {
        const float dx = l.position[0] - m.position[0], dy = l.position[1] - m.position[1],
                    dz = l.position[2] - m.position[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) - m.radius > l.range)
            continue;
        const LightRef ref{l.position, l.range, l.colour};
        for (std::size_t i = 0; i < count; ++i)
            AddQuickLight(&m.points[i * 3], &m.normals[i * 3], ref, m_Options, &work[i * 4]);
    }
    m.colours.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m.colours[i] = PackColour(&work[i * 4]);
    m.finished = true;
}

void VertexLighting::LightModuleRaytrace(std::size_t index, const std::atomic<bool>* cancel) {
    Module& m = m_Modules[index];
    const std::size_t count = m.points.size() / 3;
    std::vector<float> work(count * 4);
    for (std::size_t i = 0; i < count; ++i)
        std::copy_n(std::initializer_list<float>{m_fAmbient, m_fAmbient, m_fAmbient, 1.0f}.begin(), 4,
                    &work[i * 4]);
    std::uint64_t rays = 0;
    auto transmission = [this, &rays](const float* light, const float* dir, float d) {
        ++rays;
        return Transmission(light, dir, d);
    };
    for (const Light& l : m_Lights) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            m_nShadowRays.fetch_add(rays, std::memory_order_relaxed);
            return;
        }
        const LightRef ref{l.position, l.range, l.colour};
        for (std::size_t i = 0; i < count; ++i)
            AddTracedLight(&m.points[i * 3], &m.normals[i * 3], ref, m_Options, &work[i * 4], transmission);
    }
    m_nShadowRays.fetch_add(rays, std::memory_order_relaxed);
    m.colours.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m.colours[i] = PackColour(&work[i * 4]);
    m.finished = true;
}

bool VertexLighting::RunAll(HeavyPass& pass, bool raytrace) {
    if (!m_bHasLights)
        return false;
    return pass.Run(m_Modules.size(), [&](std::size_t unit, unsigned) {
        if (raytrace)
            LightModuleRaytrace(unit, &pass.CancelFlag());
        else
            LightModuleQuick(unit);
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
    for (CZorObject2* m = scene.m_pModules; m && index < m_Modules.size(); m = m->m_pNext, ++index) {
        const Module& lit = m_Modules[index];
        if (!lit.finished || lit.object != m || !m->m_pShape)
            continue;
        m->SetVertexIntensities(lit.colours.data(), static_cast<std::uint32_t>(lit.colours.size()));
        m->BuildVertexBuffer();
    }
}

// ---- The straightforward algorithms ---------------------------------------------------------

float ReferenceShadowTransmission(const CZorObject2* module, const CZorPolygon2* polygon,
                                  const float origin[3], const float direction[3], float maxDistance) {
    float corners[12];
    std::uint32_t count = 0;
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
        std::vector<std::uint32_t>& colours = result.emplace_back();
        const CZorShape* shape = m->m_pShape;
        if (!shape || (only && (index >= only->size() || !(*only)[index])))
            continue;
        const D3DXMATRIX world = ModuleWorldMatrix(*m);
        std::vector<float> work(static_cast<std::size_t>(shape->m_nVertexCount) * 4);
        for (std::uint32_t i = 0; i < shape->m_nVertexCount; ++i)
            std::copy_n(std::initializer_list<float>{ambient, ambient, ambient, 1.0f}.begin(), 4,
                        &work[i * 4]);
        for (const LightRef& l : lights) {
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
