// The device on the recording backend: call order, primitive assembly, batching, errors,
// and the CPU vertex lighting checked against hand-computed Direct3D 7 results.

#include "GfxTestSupport.h"
#include "HostileNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <platform/LargeBlocks.h>
#include <platform/MediumBlocks.h>
#include <platform/MemoryChecker.h>
#include <vector>

using platform::gfx::BackendKind;
using platform::gfx::clearRecording;
using platform::gfx::recordedCalls;
using platform::gfx::recordedDraws;

namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(rig.create(BackendKind::Recording, 64, 64, true, &why)) << why;
        clearRecording();
        dev = rig.device;
    }

    // One 36-byte vertex at the origin facing -z (towards a camera at -z).
    static D3DLITVERTEX36 facingVertex(D3DCOLOR colour = 0xFFFFFFFF) {
        return {0, 0, 0, 0, 0, -1, colour, 0, 0};
    }

    // Lights one vertex through a point list and returns its lit diffuse and specular.
    std::pair<D3DCOLOR, D3DCOLOR>
    lightOne(const D3DLITVERTEX36& v, DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1) {
        clearRecording();
        EXPECT_EQ(dev->BeginScene(), D3D_OK);
        EXPECT_EQ(dev->DrawPrimitive(D3DPT_POINTLIST, fvf, &v, 1, 0), D3D_OK);
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        const auto draws = recordedDraws();
        if (draws.size() != 1 || draws[0].vertices.size() != 1)
            return {0xDEADBEEF, 0xDEADBEEF};
        return {draws[0].vertices[0].diffuse, draws[0].vertices[0].specular};
    }

    void whiteMaterial() {
        D3DMATERIAL7 m{};
        m.diffuse = {1, 1, 1, 1};
        m.ambient = {1, 1, 1, 1};
        m.specular = {1, 1, 1, 1};
        m.power = 10;
        dev->SetMaterial(&m);
        dev->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    }

    gfxtest::Rig rig;
    IDirect3DDevice7* dev = nullptr;
};

} // namespace

TEST_F(DeviceTest, RecordsASmallSequenceInOrder) {
    const D3DVERTEX quad[4] = {{-1, -1, 5, 0, 0, -1, 0, 1},
                               {-1, 1, 5, 0, 0, -1, 0, 0},
                               {1, 1, 5, 0, 0, -1, 1, 0},
                               {1, -1, 5, 0, 0, -1, 1, 1}};
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    dev->BeginScene();
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, quad, 4, 0);
    dev->EndScene();
    EXPECT_THAT(recordedCalls(),
                ::testing::ElementsAre("Clear(0, 0x3, 0xFF102030, 1)",
                                       "clear rects=1 target=1 depth=1 colour=0xFF102030 z=1", "BeginScene",
                                       "SetRenderState(CULLMODE, 2)", "SetTextureStageState(0, COLOROP, 3)",
                                       "DrawPrimitive(TRIANGLEFAN, 4)", "EndScene",
                                       // the batch goes out when the scene ends
                                       "draw triangles vertices=6 cull=2 fill=3 colorop0=3"));
    // The clear reached the target's memory.
    EXPECT_EQ(rig.image().pixel(10, 10), 0xFF102030u);
}

TEST_F(DeviceTest, AssemblesFansStripsAndLineStrips) {
    D3DTLVERTEX v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = {float(i * 10), 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
    dev->BeginScene();
    dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 5, 0);
    dev->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME); // a new batch
    dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
    dev->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, v, 3, 0);
    dev->EndScene();
    const auto draws = recordedDraws();
    ASSERT_EQ(draws.size(), 3u);
    // Screen x back to clip x: (x / 64) * 2 - 1; vertex i sits at i * 10 pixels.
    auto index = [](const platform::gfx::RecordedVertex& r) {
        return int(std::lround((r.x + 1) / 2 * 64 / 10));
    };
    std::vector<int> fan, strip, lines;
    for (const auto& r : draws[0].vertices)
        fan.push_back(index(r));
    for (const auto& r : draws[1].vertices)
        strip.push_back(index(r));
    for (const auto& r : draws[2].vertices)
        lines.push_back(index(r));
    EXPECT_THAT(fan, ::testing::ElementsAre(0, 1, 2, 0, 2, 3, 0, 3, 4));
    EXPECT_THAT(strip, ::testing::ElementsAre(0, 1, 2, 2, 1, 3)); // winding kept
    EXPECT_THAT(lines, ::testing::ElementsAre(0, 1, 1, 2));
    EXPECT_EQ(draws[0].primitive, "triangles");
    EXPECT_EQ(draws[1].fillMode, DWORD(D3DFILL_WIREFRAME));
    EXPECT_EQ(draws[2].primitive, "lines");
}

// Vertices left over after the last whole primitive make nothing, in every primitive type.
TEST_F(DeviceTest, AssemblyLeavesOutUnfinishedPrimitives) {
    D3DTLVERTEX v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = {float(i * 10), 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
    struct Case {
        D3DPRIMITIVETYPE type;
        DWORD count;
        std::vector<int> indices;
    };
    const std::vector<Case> cases = {
        {D3DPT_POINTLIST, 3, {0, 1, 2}},
        {D3DPT_LINELIST, 5, {0, 1, 2, 3}},
        {D3DPT_LINELIST, 1, {}},
        {D3DPT_LINESTRIP, 1, {}},
        {D3DPT_LINESTRIP, 2, {0, 1}},
        {D3DPT_TRIANGLELIST, 5, {0, 1, 2}},
        {D3DPT_TRIANGLELIST, 2, {}},
        {D3DPT_TRIANGLESTRIP, 2, {}},
        {D3DPT_TRIANGLESTRIP, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {D3DPT_TRIANGLEFAN, 2, {}},
        {D3DPT_TRIANGLEFAN, 4, {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " of " + std::to_string(c.count));
        clearRecording();
        dev->BeginScene();
        ASSERT_EQ(dev->DrawPrimitive(c.type, D3DFVF_TLVERTEX, v, c.count, 0), D3D_OK);
        dev->EndScene();
        std::vector<int> drawn;
        for (const auto& draw : recordedDraws())
            for (const auto& r : draw.vertices)
                drawn.push_back(int(std::lround((r.x + 1) / 2 * 64 / 10)));
        EXPECT_EQ(drawn, c.indices);
    }
}

TEST_F(DeviceTest, DrawsWithTheSameStateShareOneBatch) {
    D3DTLVERTEX v[3] = {
        {0, 0, 0.5f, 1, 0, 0, 0, 0}, {10, 0, 0.5f, 1, 0, 0, 0, 0}, {0, 10, 0.5f, 1, 0, 0, 0, 0}};
    dev->BeginScene();
    for (int i = 0; i < 10; ++i)
        dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 3, 0);
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 3, 0);
    dev->EndScene();
    const auto draws = recordedDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertices.size(), 30u);
    EXPECT_EQ(draws[1].cullMode, DWORD(D3DCULL_NONE));
}

TEST_F(DeviceTest, RejectsBadCallsWithDirect3DResults) {
    D3DVERTEX v[3]{};
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 3, 0), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(dev->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    EXPECT_EQ(dev->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_NORMAL, v, 3, 0), D3DERR_INVALIDVERTEXFORMAT);
    EXPECT_EQ(dev->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), D3DFVF_VERTEX, v, 3, 0),
              D3DERR_INVALIDPRIMITIVETYPE);
    const WORD badIndex[3] = {0, 1, 7};
    EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 3, badIndex, 3, 0),
              DDERR_INVALIDPARAMS);

    IDirect3DVertexBuffer7* vb = nullptr;
    D3DVERTEXBUFFERDESC desc{sizeof desc, D3DVBCAPS_SYSTEMMEMORY | D3DVBCAPS_WRITEONLY, D3DFVF_VERTEX, 4};
    ASSERT_EQ(rig.d3d->CreateVertexBuffer(&desc, &vb, 0), D3D_OK);
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(vb->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &data, &size), D3D_OK);
    EXPECT_EQ(size, 4u * 32u);
    EXPECT_EQ(vb->Lock(0, &data, nullptr), D3DERR_VERTEXBUFFERLOCKED);
    EXPECT_EQ(data, nullptr); // a failed lock hands out nothing
    EXPECT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, 0, 4, 0), D3DERR_VERTEXBUFFERLOCKED);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), DDERR_NOTLOCKED);
    EXPECT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, 2, 4, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dev->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, 0, 4, 0), D3D_OK);
    dev->EndScene();
    EXPECT_EQ(vb->Release(), 0u);

    IDirect3DVertexBuffer7* none = reinterpret_cast<IDirect3DVertexBuffer7*>(0x1);
    D3DVERTEXBUFFERDESC bad{sizeof bad, 0, D3DFVF_NORMAL, 4};
    EXPECT_EQ(rig.d3d->CreateVertexBuffer(&bad, &none, 0), D3DERR_INVALIDVERTEXFORMAT);
    EXPECT_EQ(none, nullptr);

    D3DVIEWPORT7 tooBig{0, 0, 65, 64, 0, 1};
    EXPECT_EQ(dev->SetViewport(&tooBig), DDERR_INVALIDPARAMS);
    D3DLIGHT7 l{};
    EXPECT_EQ(dev->GetLight(3, &l), DDERR_INVALIDPARAMS);
}

// A new buffer reads as zeros; a lock that discards the contents hands the caller the buffer to
// write whole, and what was written is what is read back.
TEST_F(DeviceTest, VertexBuffersReadAsZerosUntilALockDiscardsThem) {
    D3DVERTEXBUFFERDESC desc{sizeof desc, D3DVBCAPS_SYSTEMMEMORY, D3DFVF_VERTEX, 1000};
    auto contents = [](IDirect3DVertexBuffer7* vb) {
        void* data = nullptr;
        DWORD size = 0;
        std::vector<std::uint8_t> bytes;
        if (vb->Lock(DDLOCK_READONLY, &data, &size) == D3D_OK) {
            bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
            vb->Unlock();
        }
        return bytes;
    };
    IDirect3DVertexBuffer7* fresh = nullptr;
    ASSERT_EQ(rig.d3d->CreateVertexBuffer(&desc, &fresh, 0), D3D_OK);
    EXPECT_TRUE(contents(fresh) == std::vector<std::uint8_t>(1000 * 32, 0));
    fresh->Release();

    IDirect3DVertexBuffer7* written = nullptr;
    ASSERT_EQ(rig.d3d->CreateVertexBuffer(&desc, &written, 0), D3D_OK);
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(written->Lock(DDLOCK_DISCARDCONTENTS | DDLOCK_WRITEONLY, &data, &size), D3D_OK);
    ASSERT_EQ(size, 1000u * 32u);
    std::vector<std::uint8_t> pattern(size);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::memcpy(data, pattern.data(), size);
    written->Unlock();
    EXPECT_TRUE(contents(written) == pattern);
    // A later lock without the flag keeps what is there.
    ASSERT_EQ(written->Lock(0, &data, &size), D3D_OK);
    static_cast<std::uint8_t*>(data)[5] = 0xEE;
    written->Unlock();
    pattern[5] = 0xEE;
    EXPECT_TRUE(contents(written) == pattern);
    written->Release();
}

// Medium buffers are cut from chunks that are large blocks themselves, so the first buffer of a
// chunk starts where its chunk does. Handing that buffer back must give back the buffer, not the
// whole chunk under the buffers still cut from it.
TEST_F(DeviceTest, TheFirstBufferOfAChunkGoesBackAloneAndTheChunkStays) {
    if (platform::kUnderMemoryChecker)
        GTEST_SKIP() << "under the memory checker every buffer is a heap block of its own";
    const DWORD vertices = platform::MediumBlocks::kMinimum / 32; // 64 KB of D3DFVF_VERTEX
    D3DVERTEXBUFFERDESC desc{sizeof desc, D3DVBCAPS_SYSTEMMEMORY, D3DFVF_VERTEX, vertices};
    std::vector<IDirect3DVertexBuffer7*> buffers;
    IDirect3DVertexBuffer7* first = nullptr;
    void* chunk = nullptr;
    // A chunk holds kChunk / 64 KB such buffers: one more reaches the start of a new chunk.
    const std::size_t most = platform::MediumBlocks::kChunk / platform::MediumBlocks::kMinimum + 2;
    for (std::size_t i = 0; i < most && !first; ++i) {
        IDirect3DVertexBuffer7* vb = nullptr;
        ASSERT_EQ(rig.d3d->CreateVertexBuffer(&desc, &vb, 0), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(vb->Lock(0, &data, nullptr), D3D_OK);
        vb->Unlock();
        buffers.push_back(vb);
        if (platform::LargeBlocks::owns(data)) {
            first = vb;
            chunk = data;
        }
    }
    ASSERT_NE(first, nullptr) << "no buffer started a chunk";
    IDirect3DVertexBuffer7* second = nullptr; // a neighbour in the same chunk
    ASSERT_EQ(rig.d3d->CreateVertexBuffer(&desc, &second, 0), D3D_OK);
    const std::size_t liveBefore = platform::MediumBlocks::counts().live;
    EXPECT_EQ(first->Release(), 0u);
    buffers.erase(std::find(buffers.begin(), buffers.end(), first));
    EXPECT_EQ(platform::MediumBlocks::counts().live, liveBefore - 1) << "the buffer went back as a medium block";
    EXPECT_TRUE(platform::LargeBlocks::owns(chunk)) << "the chunk stays while its neighbour lives";
    second->Release();
    for (IDirect3DVertexBuffer7* vb : buffers)
        vb->Release();
}

TEST_F(DeviceTest, ClearNeedsADepthBufferForDepth) {
    gfxtest::Rig bare;
    ASSERT_TRUE(bare.create(BackendKind::Recording, 16, 16, false, nullptr));
    EXPECT_EQ(bare.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1, 0),
              D3DERR_ZBUFFER_NOTPRESENT);
    EXPECT_EQ(bare.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0), D3D_OK);
    EXPECT_EQ(bare.image().pixel(3, 3), 0xFF00FF00u);
    // Rectangles are clipped to the viewport.
    D3DVIEWPORT7 vp{4, 4, 8, 8, 0, 1};
    ASSERT_EQ(bare.device->SetViewport(&vp), D3D_OK);
    const D3DRECT r{0, 0, 16, 16};
    EXPECT_EQ(bare.device->Clear(1, &r, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0), D3D_OK);
    EXPECT_EQ(bare.image().pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(bare.image().pixel(4, 4), 0xFF0000FFu);
    EXPECT_EQ(bare.image().pixel(12, 12), 0xFF00FF00u);
}

TEST_F(DeviceTest, PointLightFollowsDirect3DFormulas) {
    whiteMaterial();
    D3DMATERIAL7 m{};
    m.diffuse = {1, 1, 1, 1};
    dev->SetMaterial(&m);
    struct Case {
        const char* name;
        float distance, range, a0, a1, a2;
        D3DCOLOR expected;
    };
    // Light colour (0.5, 0.25, 1) straight in front of the vertex: N.L = 1.
    const Case cases[] = {
        {"no attenuation", 10, 100, 1, 0, 0, 0xFF8040FF},
        {"linear attenuation halves", 10, 100, 1, 0.1f, 0, 0xFF402080},
        {"quadratic attenuation", 10, 100, 0, 0, 0.04f, 0xFF402080}, // a brighter light, see below
        {"beyond the range adds nothing", 10, 9.5f, 1, 0, 0, 0xFF000000},
        {"just inside the range", 10, 10.5f, 1, 0, 0, 0xFF8040FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DLIGHT7 l = gfxtest::pointLight(0, 0, -c.distance, c.range, {0.5f, 0.25f, 1, 0});
        l.dvAttenuation0 = c.a0;
        l.dvAttenuation1 = c.a1;
        l.dvAttenuation2 = c.a2;
        if (c.a2 > 0) // 1 / (0.04 * 10^2) = 0.25: (0.125, 0.0625, 0.25)
            l.dcvDiffuse = {1, 0.5f, 2, 0};
        ASSERT_EQ(dev->SetLight(1, &l), D3D_OK);
        ASSERT_EQ(dev->LightEnable(1, TRUE), D3D_OK);
        EXPECT_EQ(lightOne(facingVertex()).first, c.expected);
    }
    // Switched off, the light is gone; the vertex keeps the material's alpha.
    dev->LightEnable(1, FALSE);
    EXPECT_EQ(lightOne(facingVertex()).first, 0xFF000000u);
}

// A placement of any size (a level's object turned by a quaternion of 1e17) lights its vertices
// with numbers past float range: a highlight of infinite strength on a material without
// specular colour is not a number, and comes out black; the material's alpha is kept.
TEST_F(DeviceTest, LightingUnderAPlacementOfAnySizeGivesAColour) {
    D3DMATERIAL7 m{};
    m.diffuse = {1, 1, 1, 1};
    m.power = 10;
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    D3DLIGHT7 l{};
    l.dltType = D3DLIGHT_DIRECTIONAL;
    l.dcvDiffuse = {0.5f, 0.25f, 1, 0};
    l.dcvSpecular = {1, 1, 1, 0};
    for (const DWORD index : {1u, 2u}) {
        l.dvDirection = {0, 0, index == 1 ? 1.0f : -1.0f}; // one towards the face, whichever way it turns
        ASSERT_EQ(dev->SetLight(index, &l), D3D_OK);
        ASSERT_EQ(dev->LightEnable(index, TRUE), D3D_OK);
    }
    for (const double value : hostile::Floats()) {
        const float scale = float(value);
        SCOPED_TRACE(scale);
        D3DMATRIX world{};
        world._11 = world._22 = world._33 = scale;
        world._44 = 1;
        ASSERT_EQ(dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world), D3D_OK);
        const auto [diffuse, specular] = lightOne(facingVertex());
        EXPECT_EQ(diffuse >> 24, 0xFFu);
        EXPECT_EQ(specular, 0u) << "the material has no specular colour";
    }
    dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
}

TEST_F(DeviceTest, AmbientEmissiveAndMaterialSources) {
    D3DMATERIAL7 m{};
    m.diffuse = {1, 1, 1, 0.5f};
    m.ambient = {1, 0.5f, 0, 1};
    m.emissive = {0, 0, 0.25f, 0};
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00808080); // 0.502
    dev->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    // ambient (0.502, 0.251, 0) + emissive (0, 0, 0.25); alpha from the diffuse material.
    EXPECT_EQ(lightOne(facingVertex()).first, 0x80804040u);

    // A light's own ambient adds to the global one, but only within its range.
    D3DLIGHT7 l = gfxtest::pointLight(0, 0, -10, 100, {0, 0, 0, 0});
    l.dcvAmbient = {0.25f, 0.25f, 0.25f, 0};
    dev->SetLight(2, &l);
    dev->LightEnable(2, TRUE);
    dev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    EXPECT_EQ(lightOne(facingVertex()).first, 0x80402040u);
    l.dvRange = 5;
    dev->SetLight(2, &l);
    EXPECT_EQ(lightOne(facingVertex()).first, 0x80000040u);

    // Colour vertex with COLOR1: the vertex's colour is the diffuse material.
    l = gfxtest::pointLight(0, 0, -10, 100, {1, 1, 1, 0});
    dev->SetLight(2, &l);
    m = {};
    m.diffuse = {1, 1, 1, 1};
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    EXPECT_EQ(lightOne(facingVertex(0xFF00FF00)).first, 0xFF00FF00u);
    dev->SetRenderState(D3DRENDERSTATE_COLORVERTEX, FALSE);
    EXPECT_EQ(lightOne(facingVertex(0xFF00FF00)).first, 0xFFFFFFFFu);
    // Without lighting the vertex colour passes untouched.
    dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    EXPECT_EQ(lightOne(facingVertex(0x7F123456)).first, 0x7F123456u);
}

TEST_F(DeviceTest, SpecularOnlyWhenEnabledAndFacing) {
    whiteMaterial();
    D3DLIGHT7 l = gfxtest::pointLight(0, 0, -10, 100, {0, 0, 0, 0});
    l.dcvSpecular = {0.5f, 0.5f, 0.5f, 0};
    dev->SetLight(0, &l);
    dev->LightEnable(0, TRUE);
    // Camera at the origin looking along +z; the vertex sits at z = 0 and the camera is
    // moved back by the view transform so that light, vertex and eye line up.
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0, 0, 20);
    dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    EXPECT_EQ(lightOne(facingVertex()).second, 0u);
    dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    EXPECT_EQ(lightOne(facingVertex()).second & 0xFFFFFF, 0x808080u);
    // Infinite viewer: the half vector of (0, 0, -1) and the light is the same here.
    dev->SetRenderState(D3DRENDERSTATE_LOCALVIEWER, FALSE);
    EXPECT_EQ(lightOne(facingVertex()).second & 0xFFFFFF, 0x808080u);
    // A vertex turned away from the light gets neither diffuse nor specular.
    D3DLITVERTEX36 away = facingVertex();
    away.nz = 1;
    EXPECT_EQ(lightOne(away).second, 0u);
}

TEST_F(DeviceTest, TwentyLightsAllCountAndDirectionalLightsHaveNoRange) {
    D3DMATERIAL7 m{};
    m.diffuse = {1, 1, 1, 1};
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    for (DWORD i = 0; i < 20; ++i) {
        const D3DLIGHT7 l = gfxtest::pointLight(0, 0, -float(i + 1), 1000, {0.04f, 0.02f, 0.01f, 0});
        ASSERT_EQ(dev->SetLight(i, &l), D3D_OK);
        dev->LightEnable(i, TRUE);
    }
    // 20 x (0.04, 0.02, 0.01) = (0.8, 0.4, 0.2)
    EXPECT_EQ(lightOne(facingVertex()).first, 0xFFCC6633u);
    for (DWORD i = 0; i < 20; ++i)
        dev->LightEnable(i, FALSE);

    D3DLIGHT7 sun{};
    sun.dltType = D3DLIGHT_DIRECTIONAL;
    sun.dcvDiffuse = {1, 1, 1, 0};
    sun.dvDirection = {0, 0, 2}; // shining along +z onto a vertex facing -z; length ignored
    sun.dvRange = 0;
    dev->SetLight(30, &sun);
    dev->LightEnable(30, TRUE);
    EXPECT_EQ(lightOne(facingVertex()).first, 0xFFFFFFFFu);
    D3DLIGHT7 back{};
    ASSERT_EQ(dev->GetLight(30, &back), D3D_OK);
    EXPECT_EQ(back.dvDirection.z, 2.0f);
    BOOL on = FALSE;
    dev->GetLightEnable(30, &on);
    EXPECT_TRUE(on);
}

TEST_F(DeviceTest, SphereVisibilityReportsPlanesOutside) {
    D3DXMATRIX proj;
    D3DXMatrixOrthoLH(&proj, 20, 20, 0, 100);
    dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    const D3DVECTOR centres[4] = {{0, 0, 50}, {-30, 0, 50}, {-10, 0, 50}, {0, 0, 200}};
    const float radii[4] = {1, 5, 2, 10};
    DWORD results[4] = {};
    ASSERT_EQ(dev->ComputeSphereVisibility(centres, radii, 4, 0, results), D3D_OK);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(results[1], D3DCLIP_LEFT | D3DSTATUS_CLIPINTERSECTIONLEFT);
    EXPECT_EQ(results[2], D3DCLIP_LEFT); // straddles the left plane
    EXPECT_NE(results[3] & D3DSTATUS_CLIPINTERSECTIONBACK, 0u);
    EXPECT_NE(results[3] & D3DSTATUS_CLIPINTERSECTIONALL, 0u);
}

TEST_F(DeviceTest, StatesRoundTripAndDefaultsAreDirect3DOnes) {
    DWORD v = 0;
    dev->GetRenderState(D3DRENDERSTATE_CULLMODE, &v);
    EXPECT_EQ(v, DWORD(D3DCULL_CCW));
    dev->GetRenderState(D3DRENDERSTATE_ZENABLE, &v);
    EXPECT_EQ(v, DWORD(D3DZB_TRUE)); // a depth buffer is attached
    dev->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
    dev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
    dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 16);
    dev->GetRenderState(D3DRENDERSTATE_ALPHAREF, &v);
    EXPECT_EQ(v, 16u);
    D3DXMATRIX w, back;
    D3DXMatrixTranslation(&w, 1, 2, 3);
    dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &w);
    dev->GetTransform(D3DTRANSFORMSTATE_WORLD, &back);
    EXPECT_EQ(D3DXMATRIX(back), w);
    D3DXMATRIX s;
    D3DXMatrixScaling(&s, 2, 2, 2);
    dev->MultiplyTransform(D3DTRANSFORMSTATE_WORLD, &s);
    dev->GetTransform(D3DTRANSFORMSTATE_WORLD, &back);
    EXPECT_EQ(D3DXMATRIX(back), s * w);

    IDirectDrawSurface7* rt = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(&rt), D3D_OK);
    EXPECT_EQ(rt, rig.target);
    rt->Release();
    IDirect3D7* d3d = nullptr;
    ASSERT_EQ(dev->GetDirect3D(&d3d), D3D_OK);
    ASSERT_NE(d3d, nullptr);
    d3d->Release();
}

TEST_F(DeviceTest, LargeBatchesAreLitInPartsWithTheSameResult) {
    D3DMATERIAL7 m{};
    m.diffuse = {1, 1, 1, 1};
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    const D3DLIGHT7 l = gfxtest::pointLight(0, 0, -10, 100, {0.5f, 0.25f, 1, 0});
    dev->SetLight(0, &l);
    dev->LightEnable(0, TRUE);
    // Enough vertices for several worker parts; each vertex a little further along x, so a
    // part lit with another part's data would show.
    std::vector<D3DLITVERTEX36> points(100000, facingVertex());
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].x = float(i) * 1e-4f;
    dev->BeginScene();
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_POINTLIST, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                 points.data(), DWORD(points.size()), 0),
              D3D_OK);
    dev->EndScene();
    const auto draws = recordedDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), points.size());
    int wrong = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& v = draws[0].vertices[i];
        wrong += std::abs(v.x - points[i].x) > 1e-6f; // identity transforms: clip x is x
        // N.L falls off slowly with x; at x = 10 it is 1 / sqrt(2).
        const float nl = 10.0f / std::sqrt(100.0f + points[i].x * points[i].x);
        const int blue = int(std::clamp(nl, 0.0f, 1.0f) * 255.0f + 0.5f);
        wrong += std::abs(int(v.diffuse & 0xFF) - blue) > 1;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(DeviceTest, WithoutLightsEveryVertexIsLitFromItsOwnColours) {
    // No light is on: the lit colour depends on the vertex's colours alone, so runs of equal
    // colours share one result, and a change of colour anywhere in a run must show.
    D3DMATERIAL7 m{};
    m.emissive = {0, 0, 0.25f, 0};
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00FFFFFF);
    dev->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    dev->SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    const D3DCOLOR colours[] = {0xFF102030, 0xFF102030, 0x80FF0000, 0xFF102030,
                                0x4000FF00, 0x4000FF00, 0xFF102030, 0x80FF0000};
    // Ambient from the vertex colour under a white global ambient, the emissive blue added,
    // alpha from the vertex colour (the diffuse source).
    const D3DCOLOR lit[] = {0xFF102070, 0xFF102070, 0x80FF0040, 0xFF102070,
                            0x4000FF40, 0x4000FF40, 0xFF102070, 0x80FF0040};
    std::vector<D3DLITVERTEX36> points;
    for (D3DCOLOR c : colours)
        points.push_back(facingVertex(c));
    // Once through a batch of its own, once deep inside a large one lit in parts.
    for (std::size_t lead : {std::size_t(0), std::size_t(50000)}) {
        SCOPED_TRACE(lead);
        std::vector<D3DLITVERTEX36> batch(lead, facingVertex(0xFFFFFFFF));
        batch.insert(batch.end(), points.begin(), points.end());
        clearRecording();
        dev->BeginScene();
        ASSERT_EQ(dev->DrawPrimitive(D3DPT_POINTLIST,
                                     D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, batch.data(),
                                     DWORD(batch.size()), 0),
                  D3D_OK);
        dev->EndScene();
        const auto draws = recordedDraws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].vertices.size(), batch.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(draws[0].vertices[lead + i].diffuse, lit[i]) << i;
    }
}
