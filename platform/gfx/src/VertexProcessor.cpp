/*
 * Turns vertex records described by an FVF code into clip-space GpuVertex values with lit colours,
 * plus one byte per vertex from ClipCuller::outside. fromFVF works out each field's byte offset
 * once. setup must run before any processing: it caches the view and projection matrices, the
 * current world's placement and the lights, already moved into view space. process and
 * processInstances then hand each batch to processPlaced, which reads, transforms and lights every
 * record. A Remembered memo lets vertices with repeated colours skip lighting when no lights are
 * set, and it lasts across all copies of an instanced batch.
 */
#include "VertexProcessor.h"

#include "ClipCuller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gfx {

namespace {

// Written out so that the hot loop needs no call: v' = M v for a column-vector matrix.
inline glm::vec4 mul(const glm::mat4& m, float x, float y, float z, float w) {
    // glm indexes a matrix column first, so m[c][r] is row r of column c, and each output
    // component sums one row across the four columns.
    return {m[0][0] * x + m[1][0] * y + m[2][0] * z + m[3][0] * w,
            m[0][1] * x + m[1][1] * y + m[2][1] * z + m[3][1] * w,
            m[0][2] * x + m[1][2] * y + m[2][2] * z + m[3][2] * w,
            m[0][3] * x + m[1][3] * y + m[2][3] * z + m[3][3] * w};
}

inline glm::vec3 mul(const glm::mat3& m, float x, float y, float z) {
    return {m[0][0] * x + m[1][0] * y + m[2][0] * z, m[0][1] * x + m[1][1] * y + m[2][1] * z,
            m[0][2] * x + m[1][2] * y + m[2][2] * z};
}

// The memcpy puts D3D's rows into glm's columns, so the glm matrix is the transpose. A
// column-vector product with it then equals D3D's row-vector v*M, which is why matrices are
// combined right to left (projection * view * world).
glm::mat4 toGlm(const D3DMATRIX& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], &m.m[0][0], sizeof(float) * 16);
    return g;
}

glm::vec4 toVec(const D3DCOLORVALUE& c) {
    return {c.r, c.g, c.b, c.a};
}

// memcpy reads a float from a possibly unaligned record without breaking aliasing rules.
float readFloat(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

std::uint32_t readU32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// Offsets are in bytes from the record start; fields the code does not set are read as absent
// wherever process checks for an offset >= 0. Example: XYZ|NORMAL|DIFFUSE|TEX1 gives normal 12,
// diffuse 24, tex 28 and stride 36.
bool VertexLayout::fromFVF(DWORD fvf, VertexLayout& out) {
    VertexLayout l;
    int offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        l.position = 0, offset = 12;
        break;
    case D3DFVF_XYZRHW:
        l.position = 0, offset = 16, l.pretransformed = true;
        break;
    default:
        return false; // no position, or the blend-weight forms the system never uses
    }
    if (fvf & D3DFVF_NORMAL)
        l.normal = offset, offset += 12;
    // This field takes 4 bytes of the record but is never read, so only the offset moves.
    if (fvf & D3DFVF_RESERVED1)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE)
        l.diffuse = offset, offset += 4;
    if (fvf & D3DFVF_SPECULAR)
        l.specular = offset, offset += 4;
    // Each texture set is taken as two floats (8 bytes), whatever size bits the code carries.
    l.texCount = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (l.texCount > 8)
        return false;
    if (l.texCount > 0)
        l.tex = offset, offset += 8 * l.texCount;
    l.stride = offset;
    out = l;
    return true;
}

// Lights are moved into view space once per setup, so per-vertex lighting needs no further
// transform.
void VertexProcessor::setup(const LightingSetup& s) {
    m_s = s;
    const glm::mat4 view = toGlm(s.view);
    m_view = view;
    m_projection = toGlm(s.projection);
    // This must follow the two assignments above, because placementFor reads m_view and
    // m_projection.
    m_placement = placementFor(s.world);
    m_globalAmbient = colourToVec(s.ambient);
    m_lights.clear();
    const glm::mat3 view3(view);
    for (const D3DLIGHT7& in : s.lights) {
        Light l{};
        l.type = in.dltType;
        l.position = glm::vec3(view * glm::vec4(in.dvPosition.x, in.dvPosition.y, in.dvPosition.z, 1.0f));
        // Directions use only the 3x3 part so translation does not move them. The stored value is
        // negated and normalised to point toward the light, and a zero-length direction falls back
        // to (0,0,-1).
        glm::vec3 dir = view3 * glm::vec3(in.dvDirection.x, in.dvDirection.y, in.dvDirection.z);
        const float len = glm::length(dir);
        l.direction = len > 0.0f ? -dir / len : glm::vec3(0, 0, -1);
        l.diffuse = toVec(in.dcvDiffuse);
        l.specular = toVec(in.dcvSpecular);
        l.ambient = toVec(in.dcvAmbient);
        l.range = in.dvRange;
        l.falloff = in.dvFalloff;
        l.a0 = in.dvAttenuation0;
        l.a1 = in.dvAttenuation1;
        l.a2 = in.dvAttenuation2;
        // Cosines of the half cone angles are compared directly with the cosine of the vertex's
        // angle in the spot test below.
        l.cosHalfTheta = std::cos(in.dvTheta * 0.5f);
        l.cosHalfPhi = std::cos(in.dvPhi * 0.5f);
        m_lights.push_back(l);
    }
}

VertexProcessor::Placement VertexProcessor::placementFor(const D3DMATRIX& world) const {
    Placement p;
    p.worldView = m_view * toGlm(world);
    p.worldViewProj = m_projection * p.worldView;
    // The inverse transpose keeps normals perpendicular to surfaces under non-uniform scale.
    p.normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.worldView)));
    return p;
}

void VertexProcessor::process(const VertexLayout& layout, const std::uint8_t* data, std::size_t count,
                              GpuVertex* out, std::uint8_t* planes) const {
    Remembered remembered;
    processPlaced(m_placement, layout, data, count, out, planes, remembered);
}

void VertexProcessor::processInstances(const VertexLayout& layout, const std::uint8_t* data,
                                       std::size_t count, const D3DMATRIX* worlds, std::size_t instances,
                                       GpuVertex* out, std::uint8_t* planes) const {
    // The lit colours of a vertex without lights do not depend on where it is: remembered
    // across the copies too.
    Remembered remembered;
    // Each copy writes its own run of count vertices and plane bytes, so out and planes must hold
    // instances * count entries.
    for (std::size_t i = 0; i < instances; ++i)
        processPlaced(placementFor(worlds[i]), layout, data, count, out + i * count, planes + i * count,
                      remembered);
}

void VertexProcessor::processPlaced(const Placement& placement, const VertexLayout& layout,
                                    const std::uint8_t* data, std::size_t count, GpuVertex* out,
                                    std::uint8_t* planes, Remembered& memo) const {
    const D3DMATERIAL7& mat = m_s.material;
    const glm::vec4 matDiffuse = toVec(mat.diffuse), matAmbient = toVec(mat.ambient);
    const glm::vec4 matSpecular = toVec(mat.specular), matEmissive = toVec(mat.emissive);
    const bool lit = m_s.lighting && !layout.pretransformed;
    // The low 16 bits choose the texture set, clamped to the last set present. Example: index 3
    // with two sets reads set 1.
    const int texSet0 = std::min<int>(int(m_s.texCoordIndex[0] & 0xFFFF), std::max(layout.texCount - 1, 0));
    const int texSet1 = std::min<int>(int(m_s.texCoordIndex[1] & 0xFFFF), std::max(layout.texCount - 1, 0));
    const D3DVIEWPORT7& vp = m_s.viewport;
    // Without lights a vertex's lit colours depend on its own two colours alone (the
    // material, the global ambient and the sources are the same for the whole batch), so
    // a run of vertices with the same colours is lit once. Outlines and untextured geometry
    // without vertex colours are lit once per batch.
    const bool unlitByLights = m_lights.empty();
    // These refer into the caller's memo, so a hit can carry over between calls to processPlaced
    // within one processInstances.
    bool& remembered = memo.valid;
    std::uint32_t* const rememberedIn = memo.in;
    D3DCOLOR* const rememberedOut = memo.out;

    // One vertex into `o`, which is a local: `out` may be memory that must not be read.
    auto vertex = [&](const std::uint8_t* v, GpuVertex& o) {
        // A missing diffuse colour reads as opaque white, and a missing specular colour reads as
        // zero.
        const std::uint32_t vDiffuse = layout.diffuse >= 0 ? readU32(v + layout.diffuse) : 0xFFFFFFFFu;
        const std::uint32_t vSpecular = layout.specular >= 0 ? readU32(v + layout.specular) : 0u;
        if (layout.tex >= 0) {
            o.u0 = readFloat(v + layout.tex + 8 * texSet0);
            o.v0 = readFloat(v + layout.tex + 8 * texSet0 + 4);
            o.u1 = readFloat(v + layout.tex + 8 * texSet1);
            o.v1 = readFloat(v + layout.tex + 8 * texSet1 + 4);
        } else {
            o.u0 = o.v0 = o.u1 = o.v1 = 0.0f;
        }
        const glm::vec3 p(readFloat(v), readFloat(v + 4), readFloat(v + 8));
        if (layout.pretransformed) {
            // Screen coordinates back to clip space, keeping 1/rhw as w for perspective.
            const float rhw = readFloat(v + 12);
            // An rhw of zero is treated as w = 1, so the division cannot fail.
            const float w = rhw != 0.0f ? 1.0f / rhw : 1.0f;
            // Example: a viewport at x 0 and 640 wide maps p.x 480 to 0.5. The y axis is flipped
            // because screen rows go down. Each value is multiplied by w, so the GPU's perspective
            // divide gives it back.
            const float nx = vp.dwWidth ? (p.x - float(vp.dwX)) / float(vp.dwWidth) * 2.0f - 1.0f : 0.0f;
            const float ny = vp.dwHeight ? 1.0f - (p.y - float(vp.dwY)) / float(vp.dwHeight) * 2.0f : 0.0f;
            o.x = nx * w, o.y = ny * w, o.z = p.z * w, o.w = w;
            o.diffuse = vDiffuse;
            o.specular = vSpecular;
            return;
        }
        const glm::vec4 clip = mul(placement.worldViewProj, p.x, p.y, p.z, 1.0f);
        o.x = clip.x, o.y = clip.y, o.z = clip.z, o.w = clip.w;
        if (!lit) {
            o.diffuse = vDiffuse;
            o.specular = vSpecular;
            return;
        }
        // A hit is allowed only without lights, where the result depends on nothing but these two
        // input colours.
        if (unlitByLights && remembered && rememberedIn[0] == vDiffuse && rememberedIn[1] == vSpecular) {
            o.diffuse = rememberedOut[0];
            o.specular = rememberedOut[1];
            return;
        }

        // Material colours, from the vertex where the colour-vertex sources say so.
        auto source = [&](DWORD src, const glm::vec4& material) {
            if (m_s.colorVertex) {
                // A vertex colour replaces the material colour only if the record carries that
                // colour; otherwise the material value is used.
                if (src == D3DMCS_COLOR1 && layout.diffuse >= 0)
                    return colourToVec(vDiffuse);
                if (src == D3DMCS_COLOR2 && layout.specular >= 0)
                    return colourToVec(vSpecular);
            }
            return material;
        };
        const glm::vec4 md = source(m_s.diffuseSource, matDiffuse);
        const glm::vec4 ma = source(m_s.ambientSource, matAmbient);
        const glm::vec4 ms = source(m_s.specularSource, matSpecular);
        const glm::vec4 me = source(m_s.emissiveSource, matEmissive);

        const glm::vec3 pos = glm::vec3(mul(placement.worldView, p.x, p.y, p.z, 1.0f));
        glm::vec3 n(0.0f);
        if (layout.normal >= 0) {
            n = mul(placement.normalMatrix, readFloat(v + layout.normal), readFloat(v + layout.normal + 4),
                    readFloat(v + layout.normal + 8));
            if (m_s.normalizeNormals) {
                const float len = glm::length(n);
                if (len > 0.0f)
                    n /= len;
            }
        }
        // With a local viewer, the eye sits at the view-space origin; otherwise every vertex uses
        // the same fixed direction.
        const glm::vec3 toViewer = m_s.localViewer ? glm::normalize(-pos) : glm::vec3(0, 0, -1);

        glm::vec3 ambient(0.0f), diffuse(0.0f), specular(0.0f);
        for (const Light& l : m_lights) {
            glm::vec3 toLight;
            float atten = 1.0f;
            if (l.type == D3DLIGHT_DIRECTIONAL) {
                toLight = l.direction;
            } else {
                const glm::vec3 d = l.position - pos;
                const float dist = glm::length(d);
                if (dist > l.range)
                    continue; // beyond its range a light adds nothing, not even ambient
                toLight = dist > 0.0f ? d / dist : glm::vec3(0, 0, -1);
                // Attenuation is 1 / (a0 + a1*d + a2*d*d); a zero or negative denominator leaves
                // the light at full strength.
                const float denom = l.a0 + l.a1 * dist + l.a2 * dist * dist;
                atten = denom > 0.0f ? 1.0f / denom : 1.0f;
                if (l.type == D3DLIGHT_SPOT) {
                    // rho is the cosine between the spot's axis and the line to the vertex.
                    // Example: cosHalfPhi 0.5, cosHalfTheta 0.9, rho 0.7 and falloff 1 give a
                    // factor of 0.5. The second test also avoids a division by zero when both
                    // cones are equal.
                    const float rho = glm::dot(-toLight, -l.direction);
                    if (rho <= l.cosHalfPhi)
                        atten = 0.0f;
                    else if (rho <= l.cosHalfTheta && l.cosHalfTheta > l.cosHalfPhi)
                        atten *= std::pow((rho - l.cosHalfPhi) / (l.cosHalfTheta - l.cosHalfPhi), l.falloff);
                }
            }
            ambient += glm::vec3(l.ambient) * atten;
            const float nDotL = glm::dot(n, toLight);
            if (nDotL > 0.0f) {
                diffuse += glm::vec3(l.diffuse) * (nDotL * atten);
                if (m_s.specular) {
                    // A Blinn half vector: specular light peaks when the normal bisects the
                    // directions to the light and to the viewer.
                    const glm::vec3 h = glm::normalize(toLight + toViewer);
                    const float nDotH = glm::dot(n, h);
                    if (nDotH > 0.0f)
                        specular += glm::vec3(l.specular) * (std::pow(nDotH, mat.power) * atten);
                }
            }
        }
        // The final colour is emissive + ambient source * (global ambient + light ambient) +
        // diffuse source * diffuse light. Alpha comes from the diffuse source, and specular alpha
        // is always 0.
        const glm::vec3 colour =
            glm::vec3(me) + glm::vec3(ma) * (glm::vec3(m_globalAmbient) + ambient) + glm::vec3(md) * diffuse;
        o.diffuse = vecToColour(glm::vec4(colour, md.a));
        o.specular = m_s.specular ? vecToColour(glm::vec4(glm::vec3(ms) * specular, 0.0f)) : 0u;
        // The result is stored for the next vertex whose colours match.
        if (unlitByLights) {
            remembered = true;
            rememberedIn[0] = vDiffuse, rememberedIn[1] = vSpecular;
            rememberedOut[0] = o.diffuse, rememberedOut[1] = o.specular;
        }
    };

    for (std::size_t i = 0; i < count; ++i) {
        // Building each vertex in a local and then copying it means out is only ever written,
        // never read.
        GpuVertex o;
        vertex(data + i * std::size_t(layout.stride), o);
        out[i] = o;
        planes[i] = std::uint8_t(ClipCuller::outside(o));
    }
}

} // namespace platform::gfx
