#pragma once

// Transform and lighting of one draw's vertices, with Direct3D 7's fixed-function formulas:
// lighting in camera space; point, spot and directional lights; range cut-off and
// attenuation 1 / (a0 + a1 d + a2 d^2); global and per-light ambient; diffuse and specular
// (Blinn half vector, local or infinite viewer); the colour-vertex material sources.

#include "Backend.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <platform/D3DTypes.h>
#include <vector>

namespace platform::gfx {

struct LightingSetup {
    D3DMATRIX world, view, projection;
    D3DVIEWPORT7 viewport;
    D3DMATERIAL7 material;
    std::vector<D3DLIGHT7> lights; // the enabled ones
    D3DCOLOR ambient;
    bool lighting, specular, localViewer, normalizeNormals, colorVertex;
    DWORD diffuseSource, ambientSource, specularSource, emissiveSource;
    DWORD texCoordIndex[2];
};

// Byte offsets of the parts of one vertex of a flexible format; -1 when absent.
struct VertexLayout {
    int stride = 0;
    int position = -1;
    bool pretransformed = false;
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    int texCount = 0;
    int tex = -1;
    static bool fromFVF(DWORD fvf, VertexLayout& out);
};

class VertexProcessor {
public:
    void setup(const LightingSetup& s);
    // Processes `count` vertices of the given layout into out[0..count), and the clip planes
    // each lies outside of (ClipCuller::outside) into planes[0..count). Thread-safe. `out` is
    // only written, never read: it may be a mapped upload buffer.
    void process(const VertexLayout& layout, const std::uint8_t* data, std::size_t count, GpuVertex* out,
                 std::uint8_t* planes) const;
    // The same `count` vertices once for each of worlds[0..instances), each time placed by its
    // world matrix instead of the set-up's, into out[i * count + k]: exactly what setting each
    // matrix and processing the vertices would give. Thread-safe.
    void processInstances(const VertexLayout& layout, const std::uint8_t* data, std::size_t count,
                          const D3DMATRIX* worlds, std::size_t instances, GpuVertex* out,
                          std::uint8_t* planes) const;

private:
    // The matrices that depend on the world transform.
    struct Placement {
        glm::mat4 worldView{1.0f}, worldViewProj{1.0f};
        glm::mat3 normalMatrix{1.0f};
    };
    // Lit colours remembered from one vertex to the next (see process()).
    struct Remembered {
        bool valid = false;
        std::uint32_t in[2] = {0, 0};
        D3DCOLOR out[2] = {0, 0};
    };
    Placement placementFor(const D3DMATRIX& world) const;
    void processPlaced(const Placement& placement, const VertexLayout& layout, const std::uint8_t* data,
                       std::size_t count, GpuVertex* out, std::uint8_t* planes, Remembered& remembered) const;

    struct Light {
        DWORD type;
        glm::vec3 position;  // camera space
        glm::vec3 direction; // camera space, towards the light, unit (directional and spot)
        glm::vec4 diffuse, specular, ambient;
        float range, falloff, a0, a1, a2, cosHalfTheta, cosHalfPhi;
    };
    LightingSetup m_s{};
    glm::mat4 m_view{1.0f}, m_projection{1.0f};
    Placement m_placement;
    std::vector<Light> m_lights;
    glm::vec4 m_globalAmbient{0.0f};
};

// Inline: both run for every lit vertex.
inline glm::vec4 colourToVec(D3DCOLOR c) {
    constexpr float k = 1.0f / 255.0f;
    return {float((c >> 16) & 255) * k, float((c >> 8) & 255) * k, float(c & 255) * k, float(c >> 24) * k};
}

// A component that is not a number (lighting with a placement of overflowing size) counts as 0:
// std::clamp hands NaN through, and NaN has no integer.
inline D3DCOLOR vecToColour(const glm::vec4& v) {
    auto b = [](float f) { return std::uint32_t((f > 0.0f ? std::min(f, 1.0f) : 0.0f) * 255.0f + 0.5f); };
    return b(v.a) << 24 | b(v.r) << 16 | b(v.g) << 8 | b(v.b);
}

} // namespace platform::gfx
