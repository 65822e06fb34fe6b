/*
 * Implements a Direct3D 7 style rendering device that keeps render, texture-stage, transform,
 * viewport, material and light state, and turns draw calls into batches for a backend.
 * DrawPrimitive, DrawIndexedPrimitive and DrawPrimitiveVB check their arguments and pass raw
 * vertex bytes to draw. draw rebuilds the DrawState when needed, flushes the pending batch when
 * anything it depends on changes, and appends vertex bytes and assembled 32-bit indices. flush
 * processes those vertices on the CPU, possibly across WorkerPool threads, and hands them to the
 * backend. Setters only raise m_setupDirty and m_stateDirty, which are consumed at the next draw.
 * Draws need BeginScene first, and EndScene and the destructor flush what is left.
 */
#include "Device.h"

#include "Direct3DObject.h"
#include "DirectDrawObject.h"
#include "Surface.h"
#include "VertexBuffer.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/glm.hpp>
#include <new>
#include <type_traits>

namespace platform::gfx {

namespace {

// Beyond this many vertices a batch is sent even without a state change.
constexpr std::size_t kMaxBatch = 1u << 18;

// Depends on the enum order POINTLIST < LINELIST < LINESTRIP < triangle types. Both line types map
// to Lines, and list, strip and fan all map to Triangles, so batches only need to split by class.
PrimitiveClass primitiveClass(D3DPRIMITIVETYPE type) {
    return type == D3DPT_POINTLIST   ? PrimitiveClass::Points
           : type <= D3DPT_LINESTRIP ? PrimitiveClass::Lines
                                     : PrimitiveClass::Triangles;
}

// Gives names for the recorded call log. It returns nullptr for any state not listed, so that
// named() can print the number instead.
const char* renderStateName(DWORD s) {
    switch (s) {
    case D3DRENDERSTATE_ANTIALIAS:
        return "ANTIALIAS";
    case D3DRENDERSTATE_ZENABLE:
        return "ZENABLE";
    case D3DRENDERSTATE_FILLMODE:
        return "FILLMODE";
    case D3DRENDERSTATE_SHADEMODE:
        return "SHADEMODE";
    case D3DRENDERSTATE_ZWRITEENABLE:
        return "ZWRITEENABLE";
    case D3DRENDERSTATE_ALPHATESTENABLE:
        return "ALPHATESTENABLE";
    case D3DRENDERSTATE_SRCBLEND:
        return "SRCBLEND";
    case D3DRENDERSTATE_DESTBLEND:
        return "DESTBLEND";
    case D3DRENDERSTATE_CULLMODE:
        return "CULLMODE";
    case D3DRENDERSTATE_ZFUNC:
        return "ZFUNC";
    case D3DRENDERSTATE_ALPHAREF:
        return "ALPHAREF";
    case D3DRENDERSTATE_ALPHAFUNC:
        return "ALPHAFUNC";
    case D3DRENDERSTATE_DITHERENABLE:
        return "DITHERENABLE";
    case D3DRENDERSTATE_ALPHABLENDENABLE:
        return "ALPHABLENDENABLE";
    case D3DRENDERSTATE_SPECULARENABLE:
        return "SPECULARENABLE";
    case D3DRENDERSTATE_EDGEANTIALIAS:
        return "EDGEANTIALIAS";
    case D3DRENDERSTATE_LIGHTING:
        return "LIGHTING";
    case D3DRENDERSTATE_EXTENTS:
        return "EXTENTS";
    case D3DRENDERSTATE_AMBIENT:
        return "AMBIENT";
    case D3DRENDERSTATE_COLORVERTEX:
        return "COLORVERTEX";
    case D3DRENDERSTATE_LOCALVIEWER:
        return "LOCALVIEWER";
    case D3DRENDERSTATE_NORMALIZENORMALS:
        return "NORMALIZENORMALS";
    case D3DRENDERSTATE_DIFFUSEMATERIALSOURCE:
        return "DIFFUSEMATERIALSOURCE";
    case D3DRENDERSTATE_SPECULARMATERIALSOURCE:
        return "SPECULARMATERIALSOURCE";
    case D3DRENDERSTATE_AMBIENTMATERIALSOURCE:
        return "AMBIENTMATERIALSOURCE";
    case D3DRENDERSTATE_EMISSIVEMATERIALSOURCE:
        return "EMISSIVEMATERIALSOURCE";
    default:
        return nullptr;
    }
}

// Gives texture-stage state names for the call log. It returns nullptr for unlisted states, just
// as renderStateName does.
const char* stageStateName(DWORD s) {
    switch (s) {
    case D3DTSS_COLOROP:
        return "COLOROP";
    case D3DTSS_COLORARG1:
        return "COLORARG1";
    case D3DTSS_COLORARG2:
        return "COLORARG2";
    case D3DTSS_ALPHAOP:
        return "ALPHAOP";
    case D3DTSS_ALPHAARG1:
        return "ALPHAARG1";
    case D3DTSS_ALPHAARG2:
        return "ALPHAARG2";
    case D3DTSS_TEXCOORDINDEX:
        return "TEXCOORDINDEX";
    case D3DTSS_MAGFILTER:
        return "MAGFILTER";
    case D3DTSS_MINFILTER:
        return "MINFILTER";
    case D3DTSS_MIPFILTER:
        return "MIPFILTER";
    default:
        return nullptr;
    }
}

// Returns "?" rather than nullptr for unknown types, because callers add the result straight into
// a std::string.
const char* primitiveName(DWORD p) {
    switch (p) {
    case D3DPT_POINTLIST:
        return "POINTLIST";
    case D3DPT_LINELIST:
        return "LINELIST";
    case D3DPT_LINESTRIP:
        return "LINESTRIP";
    case D3DPT_TRIANGLELIST:
        return "TRIANGLELIST";
    case D3DPT_TRIANGLESTRIP:
        return "TRIANGLESTRIP";
    case D3DPT_TRIANGLEFAN:
        return "TRIANGLEFAN";
    default:
        return "?";
    }
}

// A listed state prints by name, for example "ZENABLE". Any state the name tables leave out prints
// as its decimal number.
std::string named(const char* name, DWORD number) {
    return name ? std::string(name) : std::to_string(number);
}

// How many indices primitive assembly makes of `count` vertices of a type.
std::size_t assembledIndexCount(D3DPRIMITIVETYPE type, DWORD count) {
    // Incomplete trailing primitives are dropped. For example, LINELIST of 5 gives 4, LINESTRIP of
    // 5 gives 8, TRIANGLELIST of 7 gives 6, and STRIP or FAN of 5 gives 9. Counts below one
    // primitive, and unknown types, give 0.
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return std::size_t(count / 2) * 2;
    case D3DPT_LINESTRIP:
        return count >= 2 ? std::size_t(count - 1) * 2 : 0;
    case D3DPT_TRIANGLELIST:
        return std::size_t(count / 3) * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count >= 3 ? std::size_t(count - 2) * 3 : 0;
    default:
        return 0;
    }
}

// Writes the indices primitive assembly makes of `count` vertices of a type (as many as
// assembledIndexCount says), vertex i being at(i).
template <typename At> void assembleIndices(D3DPRIMITIVETYPE type, DWORD count, At at, std::uint32_t* out) {
    // `out` must have room for exactly assembledIndexCount(type, count) entries. For a strip of 4
    // vertices this writes 0,1,2 and then 2,1,3. For a fan of 4 vertices it writes 0,1,2 and then
    // 0,2,3.
    switch (type) {
    case D3DPT_POINTLIST:
        for (DWORD i = 0; i < count; ++i)
            *out++ = at(i);
        break;
    case D3DPT_LINELIST:
        for (DWORD i = 0; i + 1 < count; i += 2)
            *out++ = at(i), *out++ = at(i + 1);
        break;
    case D3DPT_LINESTRIP:
        for (DWORD i = 0; i + 1 < count; ++i)
            *out++ = at(i), *out++ = at(i + 1);
        break;
    case D3DPT_TRIANGLELIST:
        for (DWORD i = 0; i + 2 < count; i += 3)
            *out++ = at(i), *out++ = at(i + 1), *out++ = at(i + 2);
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every second triangle is turned so that all keep the strip's winding.
        for (DWORD i = 0; i + 2 < count; ++i) {
            if (i % 2 == 0)
                *out++ = at(i), *out++ = at(i + 1), *out++ = at(i + 2);
            else
                *out++ = at(i + 1), *out++ = at(i), *out++ = at(i + 2);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (DWORD i = 1; i + 1 < count; ++i)
            *out++ = at(0), *out++ = at(i), *out++ = at(i + 1);
        break;
    }
}

// Copies D3D row i into glm column i. The glm matrix is therefore the transpose, which is the same
// transform written for column vectors. A product toGlm(A)*toGlm(B) equals the transpose of the
// D3D product B·A.
glm::mat4 toGlm(const D3DMATRIX& m) {
    glm::mat4 g;
    std::memcpy(&g[0][0], &m.m[0][0], sizeof(float) * 16);
    return g;
}

// Value-initialised so that every off-diagonal element is zero.
D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

} // namespace

// Holds references on both the owner and the target for the device's lifetime. The recording flag
// is read once here and tested before building any log text. The viewport starts out covering the
// whole target with depth range 0 to 1.
Device::Device(DirectDraw* owner, Surface* target, bool hardware)
    : m_owner(owner), m_backend(&owner->backend()), m_target(target), m_hardware(hardware) {
    m_owner->AddRef();
    m_target->AddRef();
    m_owner->registerDevice(this);
    m_recording = m_backend->recordsCalls();
    m_world = m_view = m_projection = identity();
    m_viewport = {0, 0, m_target->width(), m_target->height(), 0.0f, 1.0f};
    setDefaultStates();
}

// Flushes first, while the target and owner are still referenced, because a pending batch draws
// into the target. Unregistering comes before the releases so the owner no longer lists a device
// that is being destroyed.
Device::~Device() {
    flush();
    for (Surface*& t : m_textures)
        if (t)
            t->Release(), t = nullptr;
    m_owner->unregisterDevice(this);
    m_target->Release();
    m_owner->Release();
}

// Z testing starts on only if the target already has a depth buffer at construction.
void Device::setDefaultStates() {
    DWORD* rs = m_rs;
    rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    rs[D3DRENDERSTATE_ZENABLE] = m_target->depthBuffer() ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    rs[D3DRENDERSTATE_LASTPIXEL] = TRUE;
    rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRENDERSTATE_CLIPPING] = TRUE;
    rs[D3DRENDERSTATE_LIGHTING] = TRUE;
    rs[D3DRENDERSTATE_COLORVERTEX] = TRUE;
    rs[D3DRENDERSTATE_LOCALVIEWER] = TRUE;
    rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    // Stage 0 modulates the texture with the current colour and takes alpha from the texture.
    // Every later stage starts disabled, and each stage reads the texture coordinate set with its
    // own number.
    for (DWORD s = 0; s < kD3DMaxTextureStages; ++s) {
        DWORD* t = m_tss[s];
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = s;
        // D3DTSS_ADDRESS is kept equal to ADDRESSU and ADDRESSV, which SetTextureStageState also
        // preserves.
        t[D3DTSS_ADDRESS] = t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        t[D3DTSS_MINFILTER] = D3DTFN_POINT;
        t[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
    }
}

// Forwards the text only while the backend reports that it records calls.
void Device::note(const std::string& text) {
    if (m_backend->recordsCalls())
        m_backend->note(text);
}

// The whole struct is zeroed, so every capability not set below reads as 0. Two blend stages are
// reported because currentState copies only stages 0 and 1.
HRESULT Device::GetCaps(D3DDEVICEDESC7* desc) {
    if (!desc)
        return DDERR_INVALIDPARAMS;
    std::memset(desc, 0, sizeof *desc);
    desc->dwDevCaps = m_hardware ? D3DDEVCAPS_HWRASTERIZATION : 0;
    desc->dwMinTextureWidth = desc->dwMinTextureHeight = 1;
    desc->dwMaxTextureWidth = desc->dwMaxTextureHeight = 4096;
    desc->dwMaxActiveLights = 0xFFFFFFFF; // lighting is done on the CPU: any number
    desc->dwMaxTextureBlendStages = 2;
    desc->dwMaxSimultaneousTextures = 2;
    desc->deviceGUID = m_hardware ? IID_IDirect3DHALDevice : IID_IDirect3DRGBDevice;
    return D3D_OK;
}

// The call is logged before it is validated, so failed calls also appear in the record.
HRESULT Device::BeginScene() {
    if (m_recording)
        note("BeginScene");
    if (m_inScene)
        return D3DERR_SCENE_IN_SCENE;
    if (m_target->IsLost() != DD_OK)
        return DDERR_SURFACELOST;
    // Nested BeginScene calls fail and change no state.
    m_inScene = true;
    m_stateDirty = true; // a depth buffer may have been attached since
    m_backend->beginScene();
    return D3D_OK;
}

// Flushes while still in the scene, so the backend receives the last batch before endScene.
HRESULT Device::EndScene() {
    if (m_recording)
        note("EndScene");
    if (!m_inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    flush();
    m_inScene = false;
    m_backend->endScene();
    return D3D_OK;
}

HRESULT Device::GetDirect3D(IDirect3D7** out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = m_owner->direct3D();
    return D3D_OK;
}

// Only a surface with the 3D-device capability that is not a depth buffer is accepted.
HRESULT Device::SetRenderTarget(IDirectDrawSurface7* target, DWORD) {
    if (m_recording)
        note("SetRenderTarget");
    Surface* s = asSurface(target);
    if (!s || !(s->caps().dwCaps & DDSCAPS_3DDEVICE) || s->isDepth())
        return DDERR_INVALIDPARAMS;
    // The pending batch was drawn for the old target, so it goes out before the switch.
    flush();
    // AddRef comes before Release, so setting the current target again cannot drop its last
    // reference.
    s->AddRef();
    m_target->Release();
    m_target = s;
    // Any viewport set before is replaced by one that covers the new target.
    m_viewport = {0, 0, s->width(), s->height(), 0.0f, 1.0f};
    m_setupDirty = m_stateDirty = true;
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirectDrawSurface7** out) {
    return handOut<IDirectDrawSurface7>(m_target, out);
}

// Pending draws are flushed first so that the clear lands after them. Each rectangle is clipped to
// the viewport and the target. For example, a viewport at (10,10) sized 100×50 gives bounds
// 10..110 and 10..60, so rect {0,0,50,50} becomes {10,10,50,50}.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD) {
    if (m_recording) {
        char text[96];
        std::snprintf(text, sizeof text, "Clear(%u, 0x%X, 0x%08X, %g)", count, flags, colour, double(z));
        note(text);
    }
    // At least one of TARGET or ZBUFFER is needed, and a non-zero count needs a rectangle array.
    if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) == 0 || (count && !rects))
        return DDERR_INVALIDPARAMS;
    Surface* depth = m_target->depthBuffer();
    if ((flags & D3DCLEAR_ZBUFFER) && !depth)
        return D3DERR_ZBUFFER_NOTPRESENT;
    if (m_target->IsLost() != DD_OK)
        return DDERR_SURFACELOST;
    flush();
    // Rectangles are clipped to the viewport; no rectangles means the whole viewport.
    const LONG vx1 = LONG(m_viewport.dwX), vy1 = LONG(m_viewport.dwY);
    const LONG vx2 = std::min<LONG>(vx1 + LONG(m_viewport.dwWidth), LONG(m_target->width()));
    const LONG vy2 = std::min<LONG>(vy1 + LONG(m_viewport.dwHeight), LONG(m_target->height()));
    std::vector<D3DRECT> clipped;
    auto add = [&](D3DRECT r) {
        r.x1 = std::max(r.x1, vx1), r.y1 = std::max(r.y1, vy1);
        r.x2 = std::min(r.x2, vx2), r.y2 = std::min(r.y2, vy2);
        if (r.x1 < r.x2 && r.y1 < r.y2)
            clipped.push_back(r);
    };
    // With no rectangles given, the whole clipped viewport is cleared.
    if (count == 0)
        add({vx1, vy1, vx2, vy2});
    for (DWORD i = 0; i < count; ++i)
        add(rects[i]);
    // If every rectangle clips away, the call succeeds without reaching the backend.
    if (clipped.empty())
        return D3D_OK;
    // The depth surface is passed only when ZBUFFER was asked for, and the depth value is clamped
    // into 0..1.
    m_backend->clear(*m_target, (flags & D3DCLEAR_ZBUFFER) ? depth : nullptr, clipped, flags, colour,
                     std::clamp(z, 0.0f, 1.0f));
    return D3D_OK;
}

// Only WORLD, VIEW and PROJECTION are stored, and any other type is rejected.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    if (m_recording)
        note("SetTransform(" + std::to_string(type) + ")");
    if (!matrix)
        return DDERR_INVALIDPARAMS;
    D3DMATRIX* target = nullptr;
    switch (type) {
    case D3DTRANSFORMSTATE_WORLD:
        target = &m_world;
        break;
    case D3DTRANSFORMSTATE_VIEW:
        target = &m_view;
        break;
    case D3DTRANSFORMSTATE_PROJECTION:
        target = &m_projection;
        break;
    }
    if (!target)
        return DDERR_INVALIDPARAMS;
    // The vertices of the pending batch were drawn under the old matrix: a new one starts a
    // new set-up, or every draw of the batch would land where the first did.
    if (std::memcmp(target, matrix, sizeof *matrix) != 0) {
        *target = *matrix;
        // Setting the same matrix again leaves the batch open.
        m_setupDirty = true;
    }
    return D3D_OK;
}

// Returns copies of the stored matrices. Unknown types fail without writing to the output.
HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
    if (!matrix)
        return DDERR_INVALIDPARAMS;
    switch (type) {
    case D3DTRANSFORMSTATE_WORLD:
        *matrix = m_world;
        return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW:
        *matrix = m_view;
        return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION:
        *matrix = m_projection;
        return D3D_OK;
    }
    return DDERR_INVALIDPARAMS;
}

// GetTransform also serves as the check on `type`. The result goes through SetTransform, so it is
// logged as a SetTransform and a matrix equal to the current one does not dirty the set-up.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    D3DMATRIX current;
    if (!matrix || FAILED(GetTransform(type, &current)))
        return DDERR_INVALIDPARAMS;
    // The new matrix is applied first: M' = matrix * current.
    const glm::mat4 r = toGlm(current) * toGlm(*matrix);
    // Copying back transposes once more. The r computed above is the transpose of matrix·current,
    // so `out` holds matrix·current in D3D layout.
    D3DMATRIX out;
    std::memcpy(&out.m[0][0], &r[0][0], sizeof(float) * 16);
    return SetTransform(type, &out);
}

HRESULT Device::SetViewport(const D3DVIEWPORT7* viewport) {
    if (m_recording)
        note("SetViewport");
    if (!viewport)
        return DDERR_INVALIDPARAMS;
    // The sums are made in 64 bits so that a huge dwX cannot wrap around and pass the bound. For
    // example, 0xFFFFFFFF plus 2 would become 1 in 32 bits.
    if (viewport->dwWidth == 0 || viewport->dwHeight == 0 ||
        std::uint64_t(viewport->dwX) + viewport->dwWidth > m_target->width() ||
        std::uint64_t(viewport->dwY) + viewport->dwHeight > m_target->height())
        return DDERR_INVALIDPARAMS;
    // The depth range fields are stored as given.
    m_viewport = *viewport;
    m_setupDirty = m_stateDirty = true;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT7* viewport) {
    if (!viewport)
        return DDERR_INVALIDPARAMS;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL7* material) {
    if (m_recording)
        note("SetMaterial");
    if (!material)
        return DDERR_INVALIDPARAMS;
    // Marks the set-up dirty even when the material is unchanged, so the next draw flushes and
    // reruns setupLighting.
    m_material = *material;
    m_setupDirty = true;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL7* material) {
    if (!material)
        return DDERR_INVALIDPARAMS;
    *material = m_material;
    return D3D_OK;
}

// A light that is set but never enabled stays out of the lighting set-up.
HRESULT Device::SetLight(DWORD index, const D3DLIGHT7* light) {
    if (m_recording)
        note("SetLight(" + std::to_string(index) + ")");
    if (!light)
        return DDERR_INVALIDPARAMS;
    // Only types from POINT through DIRECTIONAL, and non-negative ranges, are accepted.
    if (light->dltType < D3DLIGHT_POINT || light->dltType > D3DLIGHT_DIRECTIONAL || light->dvRange < 0.0f)
        return DDERR_INVALIDPARAMS;
    m_setupDirty = true;
    auto it = m_lights.find(index);
    if (it == m_lights.end())
        m_lights.emplace(index, LightSlot{*light, false});
    else {
        it->second.light = *light;
        // m_enabledLights holds copies, so it has to be rebuilt only when an enabled light
        // changes.
        m_lightsDirty = m_lightsDirty || it->second.enabled;
    }
    return D3D_OK;
}

// Fails for an index that SetLight or LightEnable has never created.
HRESULT Device::GetLight(DWORD index, D3DLIGHT7* light) {
    if (!light)
        return DDERR_INVALIDPARAMS;
    auto it = m_lights.find(index);
    if (it == m_lights.end())
        return DDERR_INVALIDPARAMS;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    if (m_recording)
        note("LightEnable(" + std::to_string(index) + ", " + std::to_string(enable) + ")");
    // LightEnable(i, FALSE) on an unknown index also creates the default light, left disabled.
    auto it = m_lights.find(index);
    if (it == m_lights.end()) {
        // As Direct3D: enabling a light never set gives a white directional light along +z.
        D3DLIGHT7 l{};
        l.dltType = D3DLIGHT_DIRECTIONAL;
        l.dcvDiffuse = {1, 1, 1, 0};
        l.dvDirection = {0, 0, 1};
        it = m_lights.emplace(index, LightSlot{l, false}).first;
    }
    // Only a real change of the enabled flag rebuilds the light list and the set-up.
    if (it->second.enabled != (enable != FALSE)) {
        it->second.enabled = enable != FALSE;
        m_lightsDirty = true;
        m_setupDirty = true;
    }
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
    if (!enable)
        return DDERR_INVALIDPARAMS;
    auto it = m_lights.find(index);
    if (it == m_lights.end())
        return DDERR_INVALIDPARAMS;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

// A value equal to the stored one changes nothing. Render states feed both the DrawState and the
// lighting set-up, so a change dirties both.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (m_recording)
        note("SetRenderState(" + named(renderStateName(state), state) + ", " + std::to_string(value) + ")");
    if (state >= kD3DRenderStateCount)
        return DDERR_INVALIDPARAMS;
    if (m_rs[state] != value)
        m_rs[state] = value, m_setupDirty = m_stateDirty = true;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (!value || state >= kD3DRenderStateCount)
        return DDERR_INVALIDPARAMS;
    *value = m_rs[state];
    return D3D_OK;
}

// The caller receives its own reference. An empty stage gives nullptr and D3D_OK.
HRESULT Device::GetTexture(DWORD stage, IDirectDrawSurface7** out) {
    if (!out || stage >= kD3DMaxTextureStages)
        return DDERR_INVALIDPARAMS;
    *out = m_textures[stage];
    if (*out)
        (*out)->AddRef();
    return D3D_OK;
}

// Changing a texture affects only the DrawState, not the lighting set-up, so only m_stateDirty is
// raised.
HRESULT Device::SetTexture(DWORD stage, IDirectDrawSurface7* texture) {
    if (m_recording)
        note("SetTexture(" + std::to_string(stage) + ", " + (texture ? "surface" : "NULL") + ")");
    if (stage >= kD3DMaxTextureStages)
        return DDERR_INVALIDPARAMS;
    Surface* s = asSurface(texture);
    // Depth surfaces, and formats whose bytesPerPixel is 0, cannot be textures. A null texture
    // clears the stage.
    if (s && (s->isDepth() || bytesPerPixel(s->format()) == 0))
        return DDERR_INVALIDPARAMS;
    // AddRef before Release keeps a texture alive when it is bound again to the stage that already
    // holds it.
    if (s)
        s->AddRef();
    if (m_textures[stage])
        m_textures[stage]->Release();
    m_textures[stage] = s;
    m_stateDirty = true;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) {
    if (!value || stage >= kD3DMaxTextureStages || state >= kD3DTextureStageStateCount)
        return DDERR_INVALIDPARAMS;
    *value = m_tss[stage][state];
    return D3D_OK;
}

// Unlike SetRenderState, this does not compare with the old value: every call dirties both the
// state and the set-up.
HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    if (m_recording)
        note("SetTextureStageState(" + std::to_string(stage) + ", " + named(stageStateName(state), state) +
             ", " + std::to_string(value) + ")");
    if (stage >= kD3DMaxTextureStages || state >= kD3DTextureStageStateCount)
        return DDERR_INVALIDPARAMS;
    m_tss[stage][state] = value;
    m_setupDirty = m_stateDirty = true;
    if (state == D3DTSS_ADDRESS)
        m_tss[stage][D3DTSS_ADDRESSU] = m_tss[stage][D3DTSS_ADDRESSV] = value;
    return D3D_OK;
}

// The pipeline state is rebuilt only after a call changed it (or a texture's pixels did).
bool Device::refreshState(D3DPRIMITIVETYPE type) {
    // Returns true only when m_state was rebuilt. A texture whose version moved on since the state
    // was built counts as a change even without any setter call. Only stages 0 and 1 are checked,
    // which matches currentState.
    if (!m_stateDirty && type == m_statePrimitive &&
        !(m_state.texture[0] && m_state.textureVersion[0] != m_state.texture[0]->version()) &&
        !(m_state.texture[1] && m_state.textureVersion[1] != m_state.texture[1]->version()))
        return false;
    m_state = currentState(type);
    m_statePrimitive = type;
    m_stateDirty = false;
    return true;
}

// Builds the state from scratch, for the primitive class of `type` and the first two texture
// stages.
DrawState Device::currentState(D3DPRIMITIVETYPE type) const {
    DrawState s;
    // Zeroing the padding matters because draw compares whole states with memcmp.
    std::memset(&s, 0, sizeof s);
    s.target = m_target;
    s.depth = m_target->depthBuffer();
    s.viewport = m_viewport;
    // Without a depth buffer, Z testing is off whatever ZENABLE says.
    s.zEnable = s.depth ? m_rs[D3DRENDERSTATE_ZENABLE] : 0;
    s.zWrite = m_rs[D3DRENDERSTATE_ZWRITEENABLE];
    s.zFunc = m_rs[D3DRENDERSTATE_ZFUNC];
    s.cullMode = m_rs[D3DRENDERSTATE_CULLMODE];
    s.fillMode = m_rs[D3DRENDERSTATE_FILLMODE];
    s.alphaTest = m_rs[D3DRENDERSTATE_ALPHATESTENABLE];
    s.alphaFunc = m_rs[D3DRENDERSTATE_ALPHAFUNC];
    // Only the low byte of ALPHAREF is used.
    s.alphaRef = m_rs[D3DRENDERSTATE_ALPHAREF] & 0xFF;
    s.blend = m_rs[D3DRENDERSTATE_ALPHABLENDENABLE];
    s.srcBlend = m_rs[D3DRENDERSTATE_SRCBLEND];
    s.destBlend = m_rs[D3DRENDERSTATE_DESTBLEND];
    s.specular = m_rs[D3DRENDERSTATE_SPECULARENABLE];
    s.textureFactor = m_rs[D3DRENDERSTATE_TEXTUREFACTOR];
    s.primitive = type;
    for (int i = 0; i < 2; ++i) {
        const DWORD* t = m_tss[i];
        s.stage[i] = {t[D3DTSS_COLOROP],   t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2], t[D3DTSS_ALPHAOP],
                      t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2], t[D3DTSS_ADDRESSU],  t[D3DTSS_ADDRESSV],
                      t[D3DTSS_MAGFILTER], t[D3DTSS_MINFILTER], t[D3DTSS_MIPFILTER]};
        // The version is stored so that refreshState can notice later changes to the texture's
        // pixels.
        s.texture[i] = m_textures[i];
        s.textureVersion[i] = m_textures[i] ? m_textures[i]->version() : 0;
    }
    // A disabled first stage disables the second as well.
    if (s.stage[0].colorOp == D3DTOP_DISABLE)
        s.stage[1].colorOp = D3DTOP_DISABLE;
    // Fan, strip and list of one class rasterise alike.
    s.primitive = (type <= D3DPT_POINTLIST) ? 1 : (type <= D3DPT_LINESTRIP) ? 2 : 3;
    // The class code set above replaces the raw type. A list, strip and fan of one class therefore
    // give identical state bytes and can share a batch.
    return s;
}

// Vertices can be queued with no indices, for example two vertices as a triangle list. Those are
// simply dropped.
void Device::flush() {
    if (m_batchIndexCount == 0) {
        m_batchRaw.clear();
        m_batchVertices = 0;
        return;
    }
    // Processing uses the lighting set-up the batch was drawn under. draw flushes before it reruns
    // setupLighting.
    GpuVertex* vertices = processBatch();
    m_backend->draw(m_batchState, m_batchPrimitive, vertices, m_batchVertices, m_planes.get(),
                    m_batchIndices.get(), m_batchIndexCount);
    // Marks the target as written by the GPU after each draw.
    m_batchState.target->markGpuWritten();
    m_batchRaw.clear();
    m_batchVertices = 0;
    m_batchIndexCount = 0;
}

// For example, 40000 vertices on an 8-thread pool give min(8, ceil(40000/16384)=3) = 3 parts of
// 13334 vertices each. These cover 0..13334, 13334..26668 and 26668..40000, and each part writes
// its own ranges of `out` and the plane array.
GpuVertex* Device::processBatch() {
    const std::size_t count = m_batchVertices;
    GpuVertex* out = processedMemory(count);
    const std::size_t stride = std::size_t(m_batchLayout.stride);
    // Large batches are lit on several threads; small ones are not worth the hand-over.
    constexpr std::size_t kChunk = 16384;
    WorkerPool& pool = WorkerPool::instance();
    // When the pool has fewer threads than parts would allow, the pool size limits the part count.
    const unsigned parts = unsigned(std::min<std::size_t>(pool.size(), (count + kChunk - 1) / kChunk));
    if (parts <= 1) {
        m_processor.process(m_batchLayout, m_batchRaw.data(), count, out, m_planes.get());
        return out;
    }
    const std::size_t per = (count + parts - 1) / parts;
    pool.run(parts, [&](unsigned part) {
        const std::size_t begin = part * per, end = std::min(count, begin + per);
        if (begin < end)
            m_processor.process(m_batchLayout, m_batchRaw.data() + begin * stride, end - begin, out + begin,
                                m_planes.get() + begin);
    });
    return out;
}

// Shared by DrawPrimitive, DrawIndexedPrimitive and DrawPrimitiveVB. Each call adds to the open
// batch or starts a new one.
HRESULT Device::draw(D3DPRIMITIVETYPE type, DWORD fvf, const std::uint8_t* vertices, DWORD vertexCount,
                     const WORD* indices, DWORD indexCount) {
    if (!m_inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPRIMITIVETYPE;
    // Draws come in long runs of one format: its layout is worked out once per run.
    if (fvf != m_layoutFVF) {
        // A format that fromFVF rejects leaves the cached layout and FVF untouched.
        VertexLayout layout;
        if (!VertexLayout::fromFVF(fvf, layout))
            return D3DERR_INVALIDVERTEXFORMAT;
        m_layout = layout;
        m_layoutFVF = fvf;
    }
    const VertexLayout& layout = m_layout;
    if (!vertices && vertexCount)
        return DDERR_INVALIDPARAMS;
    // For indexed draws, primitive assembly walks the index list; otherwise it walks the vertices.
    const DWORD count = indices ? indexCount : vertexCount;
    // Every index is checked against the vertices passed, before anything is queued.
    if (indices)
        for (DWORD i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount)
                return DDERR_INVALIDPARAMS;

    const PrimitiveClass primitive = primitiveClass(type);
    // m_stateRebuilt carries a rebuild over to the comparison below, then is reset.
    if (refreshState(type))
        m_stateRebuilt = true;
    // A batch flushes on a new primitive class, FVF or set-up, when it already holds more than
    // kMaxBatch vertices, or when a rebuilt state differs byte for byte. It can therefore grow
    // beyond kMaxBatch by up to one draw.
    if (m_batchIndexCount != 0 &&
        (primitive != m_batchPrimitive || fvf != m_batchFVF || m_setupDirty || m_batchVertices > kMaxBatch ||
         (m_stateRebuilt && std::memcmp(&m_state, &m_batchState, sizeof m_state) != 0)))
        flush();
    m_stateRebuilt = false;
    // Runs after the flush, so the batch just sent was processed under the set-up it was drawn
    // with.
    if (m_setupDirty) {
        setupLighting();
        m_setupDirty = false;
    }
    // A batch that goes on has all of these already: the state is a few hundred bytes.
    if (m_batchIndexCount == 0) {
        // Starts a new batch whose state, class, format and layout come from this draw.
        m_batchRaw.clear();
        m_batchVertices = 0;
        m_batchState = m_state;
        m_batchPrimitive = primitive;
        m_batchFVF = fvf;
        m_batchLayout = layout;
    }

    // This draw's vertices follow those already in the batch. With 100 already queued, index 5
    // becomes 105.
    const std::uint32_t base = std::uint32_t(m_batchVertices);
    // A batch that grows large gets room for a full one at once: growing by doubling would copy
    // it over and over (small devices, drawing a few icons, stay small).
    const std::size_t adding = std::size_t(vertexCount) * std::size_t(layout.stride);
    // With stride 32, the reserve is 262144·32·5/4 = 10485760 bytes, or the exact need if that is
    // larger.
    if (m_batchRaw.size() + adding > m_batchRaw.capacity() &&
        m_batchRaw.size() + adding >= LargeBlocks::kMinimum)
        m_batchRaw.reserve(std::max(m_batchRaw.size() + adding,
                                    std::size_t(kMaxBatch) * std::size_t(layout.stride) * 5 / 4));
    m_batchRaw.insert(m_batchRaw.end(), vertices,
                      vertices + std::size_t(vertexCount) * std::size_t(layout.stride));
    m_batchVertices += vertexCount;
    // Captures `indices` by reference, so a null pointer means a non-indexed draw.
    auto at = [&](DWORD i) -> std::uint32_t { return base + (indices ? indices[i] : i); };
    // Room made once and written through a pointer: pushing one index at a time makes the
    // compiler store the list's end after every index.
    assembleIndices(type, count, at, appendIndices(assembledIndexCount(type, count)));
    return D3D_OK;
}

// Draws `count` copies of one vertex set, each under its own world matrix from `worlds`. The
// pending batch is sent first, and every chunk goes to the backend at once instead of staying
// open.
HRESULT Device::DrawPrimitiveInstanced(D3DPRIMITIVETYPE type, DWORD fvf, const void* data, DWORD vertexCount,
                                       const D3DMATRIX* worlds, DWORD count) {
    if (m_recording)
        note(std::string("DrawPrimitiveInstanced(") + primitiveName(type) + ", " +
             std::to_string(vertexCount) + ", " + std::to_string(count) + ")");
    if (!m_inScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPRIMITIVETYPE;
    VertexLayout layout;
    if (!VertexLayout::fromFVF(fvf, layout))
        return D3DERR_INVALIDVERTEXFORMAT;
    const auto* vertices = static_cast<const std::uint8_t*>(data);
    if ((!vertices && vertexCount) || (!worlds && count))
        return DDERR_INVALIDPARAMS;
    // Returning on a zero count here also keeps vertexCount non-zero for the division below.
    const std::size_t indicesEach = assembledIndexCount(type, vertexCount);
    if (count == 0 || indicesEach == 0)
        return D3D_OK;
    const PrimitiveClass primitive = primitiveClass(type);
    // The return value is ignored, because the batch state is taken from m_state directly and no
    // comparison follows.
    refreshState(type);
    // What was drawn before goes first; the copies are batches of their own, of one set-up
    // whatever their world matrices.
    flush();
    // Clears any pending rebuild flag, since this call takes m_state directly.
    m_stateRebuilt = false;
    if (m_setupDirty) {
        setupLighting();
        m_setupDirty = false;
    }
    // The batch fields are set so that flush and later draws see the format and state this call
    // used.
    m_batchState = m_state;
    m_batchPrimitive = primitive;
    m_batchFVF = fvf;
    m_batchLayout = layout;

    // Batches of the usual bound, each processed on the pool's threads by runs of copies.
    const std::size_t each = std::max<std::size_t>(1, kMaxBatch / vertexCount);
    // For example, 10000 copies of 36 vertices give 7281 copies per batch (262144/36), so there
    // are two batches of 7281 and 2719 copies.
    WorkerPool& pool = WorkerPool::instance();
    constexpr std::size_t kChunk = 16384; // vertices: below this one thread does it all
    for (std::size_t first = 0; first < count; first += each) {
        const std::size_t copies = std::min<std::size_t>(each, count - first);
        const std::size_t total = copies * vertexCount;
        GpuVertex* out = processedMemory(total);
        // Parts split the copies, not the vertices, so each part works on whole instances.
        const unsigned parts = unsigned(std::min<std::size_t>(pool.size(), (total + kChunk - 1) / kChunk));
        // Copy `begin` of this chunk uses world matrix first+begin and writes its vertices from
        // begin·vertexCount on.
        auto run = [&](std::size_t begin, std::size_t end) {
            m_processor.processInstances(layout, vertices, vertexCount, worlds + first + begin, end - begin,
                                         out + begin * vertexCount, m_planes.get() + begin * vertexCount);
        };
        if (parts <= 1) {
            run(0, copies);
        } else {
            // Each part takes about per copies, and a part that begins past the end does nothing.
            const std::size_t per = (copies + parts - 1) / parts;
            pool.run(parts, [&](unsigned part) {
                const std::size_t begin = part * per, end = std::min(copies, begin + per);
                if (begin < end)
                    run(begin, end);
            });
        }
        // Reserved once per chunk. Copy i fills the slice at i·indicesEach, with indices offset by
        // i·vertexCount.
        std::uint32_t* indices = appendIndices(copies * indicesEach);
        for (std::size_t i = 0; i < copies; ++i) {
            const std::uint32_t base = std::uint32_t(i * vertexCount);
            assembleIndices(
                type, vertexCount, [base](DWORD k) { return base + k; }, indices + i * indicesEach);
        }
        // The chunk is drawn immediately, so later draws start a fresh batch.
        m_backend->draw(m_batchState, primitive, out, total, m_planes.get(), m_batchIndices.get(),
                        m_batchIndexCount);
        m_batchState.target->markGpuWritten();
        // Resetting the count lets the next chunk reuse the index buffer from its start.
        m_batchIndexCount = 0;
    }
    return D3D_OK;
}

// Answers only IID_IDeviceInstancing, with a new reference. Every other id gives E_NOINTERFACE.
HRESULT Device::queryOther(REFIID iid, void** out) {
    if (iid == IID_IDeviceInstancing) {
        AddRef();
        *out = static_cast<IDeviceInstancing*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

// Grows to the larger of the request and double the old size. For example, capacity 1000 asked for
// 1500 becomes 2000, and asked for 5000 becomes 5000. The old contents are not kept.
GpuVertex* Device::processedMemory(std::size_t count) {
    // The plane array always comes from the device, even when the backend maps the vertex memory.
    if (count > m_planesCapacity) {
        m_planesCapacity = std::max(count, m_planesCapacity * 2);
        m_planes = newBatchArray<std::uint8_t>(m_planesCapacity);
    }
    // Straight into the backend's upload memory where it offers some: no copy of the batch.
    if (GpuVertex* mapped = m_backend->mapVertices(count))
        return mapped;
    if (count > m_processedCapacity) {
        m_processedCapacity = std::max(count, m_processedCapacity * 2);
        m_processed = newBatchArray<GpuVertex>(m_processedCapacity);
    }
    return m_processed.get();
}

// Returns room for n indices that the caller must fill. The pointer stays valid only until the
// next growth.
std::uint32_t* Device::appendIndices(std::size_t n) {
    if (m_batchIndexCount + n > m_batchIndexCapacity) {
        const std::size_t capacity = std::max(m_batchIndexCount + n, m_batchIndexCapacity * 2);
        BatchArray<std::uint32_t> grown = newBatchArray<std::uint32_t>(capacity);
        // Indices already in the batch are copied, because a batch builds up over many draws.
        std::copy_n(m_batchIndices.get(), m_batchIndexCount, grown.get());
        m_batchIndices = std::move(grown);
        m_batchIndexCapacity = capacity;
    }
    std::uint32_t* at = m_batchIndices.get() + m_batchIndexCount;
    m_batchIndexCount += n;
    return at;
}

// Returns raw memory with no constructors run, which the static_assert restricts to trivial types.
template <class T> Device::BatchArray<T> Device::newBatchArray(std::size_t n) {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    // Rejects sizes whose byte count would overflow size_t.
    if (n > SIZE_MAX / sizeof(T))
        throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    // A zero-byte request still allocates one byte, so a null result always means failure.
    void* p = bytes >= LargeBlocks::kMinimum ? LargeBlocks::allocate(bytes) : std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return BatchArray<T>(static_cast<T*>(p));
}

// Undoes either allocation path of newBatchArray. Pointers that LargeBlocks::release does not
// accept go to std::free.
void Device::ArrayRelease::operator()(void* p) const {
    if (!LargeBlocks::release(p))
        std::free(p);
}

// Gathers matrices, viewport, material, enabled lights and lighting states into one LightingSetup
// for m_processor. draw runs it only when m_setupDirty is set.
void Device::setupLighting() {
    LightingSetup setup;
    setup.world = m_world;
    setup.view = m_view;
    setup.projection = m_projection;
    setup.viewport = m_viewport;
    setup.material = m_material;
    // Kept between set-ups: a level's thousands of lights are mostly off, and the set-up runs
    // whenever a matrix or the material changes.
    if (m_lightsDirty) {
        // Rebuilt only after a light was enabled or disabled, or an enabled light was changed.
        m_enabledLights.clear();
        for (const auto& [index, slot] : m_lights)
            if (slot.enabled)
                m_enabledLights.push_back(slot.light);
        m_lightsDirty = false;
    }
    // The lighting set-up receives the enabled light list as rebuilt above.
    setup.lights = m_enabledLights;
    setup.ambient = m_rs[D3DRENDERSTATE_AMBIENT];
    setup.lighting = m_rs[D3DRENDERSTATE_LIGHTING] != 0;
    setup.specular = m_rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    setup.localViewer = m_rs[D3DRENDERSTATE_LOCALVIEWER] != 0;
    setup.normalizeNormals = m_rs[D3DRENDERSTATE_NORMALIZENORMALS] != 0;
    setup.colorVertex = m_rs[D3DRENDERSTATE_COLORVERTEX] != 0;
    setup.diffuseSource = m_rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE];
    setup.ambientSource = m_rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE];
    setup.specularSource = m_rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE];
    setup.emissiveSource = m_rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE];
    // Only stages 0 and 1 pass their texture coordinate index on, as in currentState.
    setup.texCoordIndex[0] = m_tss[0][D3DTSS_TEXCOORDINDEX];
    setup.texCoordIndex[1] = m_tss[1][D3DTSS_TEXCOORDINDEX];
    m_processor.setup(setup);
}

// The trailing flags argument is not used.
HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, DWORD count, DWORD) {
    if (m_recording)
        note(std::string("DrawPrimitive(") + primitiveName(type) + ", " + std::to_string(count) + ")");
    return draw(type, fvf, static_cast<const std::uint8_t*>(vertices), count, nullptr, 0);
}

// A null index pointer must be rejected here, because draw reads null as a non-indexed draw.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices,
                                     DWORD vertexCount, const WORD* indices, DWORD indexCount, DWORD) {
    if (m_recording)
        note(std::string("DrawIndexedPrimitive(") + primitiveName(type) + ", " + std::to_string(indexCount) +
             ")");
    if (!indices)
        return DDERR_INVALIDPARAMS;
    return draw(type, fvf, static_cast<const std::uint8_t*>(vertices), vertexCount, indices, indexCount);
}

// The format and stride come from the buffer's description, and drawing starts `start` vertices
// into its data.
HRESULT Device::DrawPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, DWORD start,
                                DWORD count, DWORD) {
    if (m_recording)
        note(std::string("DrawPrimitiveVB(") + primitiveName(type) + ", " + std::to_string(start) + ", " +
             std::to_string(count) + ")");
    auto* vb = static_cast<VertexBuffer*>(buffer);
    if (!vb)
        return DDERR_INVALIDPARAMS;
    // A locked buffer cannot be drawn from.
    if (vb->isLocked())
        return D3DERR_VERTEXBUFFERLOCKED;
    const D3DVERTEXBUFFERDESC& d = vb->desc();
    // The range check is done in 64 bits, so start plus count cannot wrap.
    if (std::uint64_t(start) + count > d.dwNumVertices)
        return DDERR_INVALIDPARAMS;
    return draw(type, d.dwFVF, vb->data() + std::size_t(start) * vb->stride(), count, nullptr, 0);
}

// Tests each sphere against the six planes of the current world·view·projection volume. For each
// plane it reports a clip bit when the sphere reaches past that plane, and also the intersection
// bit when the sphere lies wholly outside it.
HRESULT Device::ComputeSphereVisibility(const D3DVECTOR* centres, const float* radii, DWORD count, DWORD,
                                        DWORD* results) {
    // A zero count does no work, even if the arrays are null.
    if (count && (!centres || !radii || !results))
        return DDERR_INVALIDPARAMS;
    // Planes of the view volume in world space from the combined matrix (row vectors):
    // left, right, top, bottom, front (near), back (far), in the order of the clip bits.
    const glm::mat4 m = toGlm(m_projection) * toGlm(m_view) * toGlm(m_world);
    // m is the column-form matrix, the transpose of world·view·projection in D3D terms, so t[i] is
    // its row i.
    const glm::mat4 t = glm::transpose(m); // rows of the column form
    // The near plane is row 2 alone, because clip-space z runs from 0 to w.
    const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] - t[1], t[3] + t[1], t[2], t[3] - t[2]};
    for (DWORD i = 0; i < count; ++i) {
        const glm::vec3 c(centres[i].x, centres[i].y, centres[i].z);
        DWORD result = 0;
        for (int p = 0; p < 6; ++p) {
            const float len = glm::length(glm::vec3(planes[p]));
            // A degenerate plane with a zero normal cannot be normalised and is skipped.
            if (len == 0.0f)
                continue;
            // Dividing by the normal's length turns d into a true distance. A positive d means
            // inside that plane.
            const float d = (glm::dot(glm::vec3(planes[p]), c) + planes[p].w) / len;
            // With radius 1, d = -3 sets both bits (wholly outside), d = 0.5 sets only the clip
            // bit (the sphere crosses the plane), and d = 2 sets nothing.
            if (d < -radii[i])
                result |= (D3DCLIP_LEFT << p) | (D3DSTATUS_CLIPINTERSECTIONLEFT << p);
            else if (d < radii[i])
                result |= D3DCLIP_LEFT << p;
        }
        // 0 means the sphere lies wholly inside all six planes.
        results[i] = result;
    }
    return D3D_OK;
}

} // namespace platform::gfx
