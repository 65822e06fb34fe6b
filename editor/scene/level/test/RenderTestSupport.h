#pragma once

// Small scenes for the drawing tests: flat polygons at a chosen place, objects made from them
// on a device, and the drawing calls the recording device saw.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <platform/Direct3D.h>
#include <platform/DirectDraw.h>
#include <platform/GfxSupport.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/level/ZorObject2.h>
#include <string>
#include <vector>

namespace rendertest {

struct PolygonSpec {
    std::uint32_t vertices = 4; // 3 or 4
    std::uint32_t type = 7;
    std::uint32_t flags = 0;
    std::uint32_t texture = 1;
    float z = 0; // the plane the polygon lies in
};

// A shape of square (or triangular) polygons of side 2 × half, each in its plane z = spec.z
// (0 unless given), centred on the z axis. The level's front faces wind counter-clockwise (clockwise ones are
// culled): these do so seen from -z, so a camera on -z sees their front.
inline CZorShape* FlatShape(const std::vector<PolygonSpec>& polygons, float half = 1.0f) {
    auto* shape = new CZorShape(nullptr);
    std::uint32_t index = 0;
    CZorPolygon2* last = nullptr;
    for (const PolygonSpec& spec : polygons) {
        auto* p = new CZorPolygon2(nullptr, index++);
        const float z = spec.z;
        const float corners[4][3] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (std::uint32_t k = 0; k < spec.vertices; ++k) {
            p->m_Indices.push_back(shape->m_nVertexCount++);
            shape->m_Vertices.insert(shape->m_Vertices.end(), corners[k], corners[k] + 3);
            shape->m_Normals.insert(shape->m_Normals.end(), {0, 0, -1});
            p->m_TexCoords.insert(p->m_TexCoords.end(), uv[k], uv[k] + 2);
        }
        p->m_nVertexCount = spec.vertices;
        p->m_dwType = spec.type;
        p->m_dwFlags = spec.flags;
        p->m_nTextureId = spec.texture;
        p->m_vNormal[2] = -1;
        p->m_pShape = shape;
        // Linked in the order given (adding by texture would group them).
        if (last) {
            last->m_pNext = p;
            p->m_pPrev = last;
        } else {
            shape->m_pPolygons = p;
        }
        last = p;
        ++shape->m_nPolygonCount;
    }
    shape->m_fRadius = half * 1.5f;
    return shape;
}

// An object of `shape` at `position` with its vertex buffers built on `device`.
inline CZorObject2* MakeObject(IDirect3DDevice7* device, CZorShape* shape, float x, float y, float z,
                               bool module = false, CZorTextureList* textures = nullptr) {
    auto* o = new CZorObject2(device);
    o->m_pShape = shape;
    o->m_pTextureList = textures;
    o->m_dwFlags = module ? OBJFLAG_MODULE : OBJFLAG_PLACED_OBJECT;
    o->m_vPosition[0] = x;
    o->m_vPosition[1] = y;
    o->m_vPosition[2] = z;
    o->BuildVertexBuffer();
    return o;
}

// A device on a square target of `side` pixels with a depth buffer, on the given backend
// (none, with the reason in `why`, when OpenGL is not available). New objects go back to
// the recording backend afterwards.
struct TargetRig {
    TargetRig(platform::gfx::BackendKind kind, DWORD side) {
        if (kind == platform::gfx::BackendKind::OpenGL && !platform::gfx::openGLAvailable(&why))
            return;
        platform::gfx::setDefaultBackend(kind);
        if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) == 0) {
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof desc;
            desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            desc.dwWidth = desc.dwHeight = side;
            desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
            if (dd->CreateSurface(&desc, &target, nullptr) == 0) {
                desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
                if (dd->CreateSurface(&desc, &depth, nullptr) == 0 &&
                    target->AddAttachedSurface(depth) == 0 &&
                    dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)) == 0)
                    d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device);
            }
        }
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
    }
    ~TargetRig() {
        for (IUnknown* p :
             {static_cast<IUnknown*>(device), static_cast<IUnknown*>(d3d), static_cast<IUnknown*>(depth),
              static_cast<IUnknown*>(target), static_cast<IUnknown*>(dd)})
            if (p)
                p->Release();
    }
    TargetRig(const TargetRig&) = delete;
    TargetRig& operator=(const TargetRig&) = delete;
    std::string why;
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirectDrawSurface7* depth = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;
};

// The recorded calls that start with `prefix`, in order.
inline std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& call : platform::gfx::recordedCalls())
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

// The recorded calls from the first that starts with `from` on.
inline std::vector<std::string> CallsFrom(const std::string& from) {
    const std::vector<std::string> all = platform::gfx::recordedCalls();
    auto at =
        std::find_if(all.begin(), all.end(), [&](const std::string& c) { return c.rfind(from, 0) == 0; });
    return std::vector<std::string>(at, all.end());
}

// Whether `wanted` appear in `calls` in this order (other calls may come between).
inline bool InOrder(const std::vector<std::string>& calls, const std::vector<std::string>& wanted) {
    auto at = calls.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, calls.end(), w);
        if (at == calls.end())
            return false;
        ++at;
    }
    return true;
}

} // namespace rendertest
