#pragma once

// What a device needs from a rasteriser. The device does transform, lighting and primitive
// assembly on the CPU and hands the backend finished batches: clip-space vertices with
// their lit colours, drawn with one snapshot of the pipeline state.

#include <cstdint>
#include <memory>
#include <platform/D3DTypes.h>
#include <string>
#include <vector>

namespace platform::gfx {

class Surface;

// One vertex as the rasteriser receives it (40 bytes).
struct GpuVertex {
    float x, y, z, w;  // clip space, Direct3D convention (0 <= z <= w)
    D3DCOLOR diffuse;  // lit diffuse colour with alpha
    D3DCOLOR specular; // lit specular colour
    float u0, v0;      // coordinates for stage 0
    float u1, v1;      // coordinates for stage 1
};
static_assert(sizeof(GpuVertex) == 40);

enum class PrimitiveClass : std::uint8_t { Triangles, Lines, Points };

struct StageState {
    DWORD colorOp, colorArg1, colorArg2;
    DWORD alphaOp, alphaArg1, alphaArg2;
    DWORD addressU, addressV;
    DWORD magFilter, minFilter, mipFilter;
};

// Everything about the pipeline that changes how a batch is rasterised. Compared byte for
// byte to decide whether two draws can share a batch, so it is kept free of padding.
struct DrawState {
    Surface* target;
    Surface* depth;
    Surface* texture[2];
    std::uint64_t textureVersion[2];
    D3DVIEWPORT7 viewport;
    DWORD zEnable, zWrite, zFunc;
    DWORD cullMode, fillMode;
    DWORD alphaTest, alphaFunc, alphaRef;
    DWORD blend, srcBlend, destBlend;
    DWORD specular;
    DWORD textureFactor;
    DWORD primitive;
    StageState stage[2];
};

// Backend data a surface carries (a GL texture, a framebuffer...), freed with the surface.
class SurfaceBackendData {
public:
    virtual ~SurfaceBackendData() = default;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string name() const = 0;
    // Clears rectangles (already clipped to the viewport) of the target and/or its depth.
    virtual void clear(Surface& target, Surface* depth, const std::vector<D3DRECT>& rects, DWORD flags,
                       D3DCOLOR colour, float z) = 0;
    // Memory for the next batch's `count` vertices that the backend draws from without a
    // copy (an upload buffer mapped for writing), or null for the device to use its own.
    // What it returns is written only, never read, and passed to the draw() that follows.
    virtual GpuVertex* mapVertices(std::size_t) { return nullptr; }
    // Draws `indexCount` vertices picked by index from `vertices`. `outside` holds, per
    // vertex, the clip planes it lies outside of (ClipCuller::outside), or is null.
    virtual void draw(const DrawState& state, PrimitiveClass primitive, const GpuVertex* vertices,
                      std::size_t vertexCount, const std::uint8_t* outside, const std::uint32_t* indices,
                      std::size_t indexCount) = 0;
    // Copies what the backend drew into the surface's memory.
    virtual void readBack(Surface& target) = 0;
    virtual void beginScene() {}
    virtual void endScene() {}
    // True when API calls should be written to the call log.
    virtual bool recordsCalls() const { return false; }
    virtual void note(const std::string&) {}
    // Whether the device reports a depth-capable driver.
    virtual bool supportsDepth() const { return true; }
};

} // namespace platform::gfx
