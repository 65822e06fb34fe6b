// Pixel probes on the OpenGL backend, headless through EGL. On a machine without a usable
// OpenGL the tests are skipped with the reason; here and in CI they run.

#include "GfxTestSupport.h"

using gfxtest::colourNear;
using platform::gfx::BackendKind;

namespace {

constexpr int kSize = 64;
constexpr int kTol = 3;

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!rig.create(BackendKind::OpenGL, kSize, kSize, true, &why))
            GTEST_SKIP() << "OpenGL through EGL is not available here: " << why;
        dev = rig.device;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    }

    // A screen-space rectangle as a fan of pre-transformed vertices (clockwise on screen).
    void rect(float x1, float y1, float x2, float y2, float z, D3DCOLOR colour) {
        const D3DTLVERTEX v[4] = {{x1, y1, z, 1, colour, 0, 0, 0},
                                  {x2, y1, z, 1, colour, 0, 1, 0},
                                  {x2, y2, z, 1, colour, 0, 1, 1},
                                  {x1, y2, z, 1, colour, 0, 0, 1}};
        ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    }

    QRgb probe(int x, int y) { return rig.image().pixel(x, y); }

    IDirectDrawSurface7* texture(DWORD w, DWORD h, D3DX_SURFACEFORMAT format, std::uint32_t argb,
                                 DWORD mips = 1) {
        DWORD flags = mips == 1 ? D3DX_TEXTURE_NOMIPMAP : 0;
        IDirectDrawSurface7* t = nullptr;
        EXPECT_EQ(D3DXCreateTexture(dev, &flags, &w, &h, &format, nullptr, &t, &mips), S_OK);
        IDirectDrawSurface7* level = t;
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
        level->AddRef();
        while (level) {
            DDSURFACEDESC2 d{};
            d.dwSize = sizeof d;
            level->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
            const bool wide = d.ddpfPixelFormat.dwRGBBitCount == 32;
            for (DWORD y = 0; y < d.dwHeight; ++y)
                for (DWORD x = 0; x < d.dwWidth; ++x) {
                    auto* p = static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch;
                    if (wide) {
                        reinterpret_cast<std::uint32_t*>(p)[x] = argb;
                    } else {
                        const auto n = [&](int shift) { return (argb >> (shift + 4)) & 15; };
                        reinterpret_cast<std::uint16_t*>(p)[x] =
                            std::uint16_t(n(24) << 12 | n(16) << 8 | n(8) << 4 | n(0));
                    }
                }
            level->Unlock(nullptr);
            IDirectDrawSurface7* next = nullptr;
            level->GetAttachedSurface(&caps, &next);
            level->Release();
            level = next;
        }
        return t;
    }

    // A quad of lit vertices at depth 10 facing the camera, over the whole target.
    void litQuad() {
        D3DXMATRIX proj;
        D3DXMatrixOrthoLH(&proj, 2, 2, 0, 100);
        dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
        const D3DVERTEX v[4] = {{-1, 1, 10, 0, 0, -1, 0, 0},
                                {1, 1, 10, 0, 0, -1, 1, 0},
                                {1, -1, 10, 0, 0, -1, 1, 1},
                                {-1, -1, 10, 0, 0, -1, 0, 1}};
        ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 4, 0), D3D_OK);
    }

    void whiteMaterial() {
        D3DMATERIAL7 m{};
        m.diffuse = {1, 1, 1, 1};
        dev->SetMaterial(&m);
        dev->SetTexture(0, nullptr);
    }

    gfxtest::Rig rig;
    IDirect3DDevice7* dev = nullptr;
};

} // namespace

TEST_F(RenderTest, ClearFillsTheTargetAndOnlyItsRectangles) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    EXPECT_TRUE(colourNear(probe(0, 0), 0x336699, 0));
    EXPECT_TRUE(colourNear(probe(63, 63), 0x336699, 0));
    const D3DRECT r{10, 20, 30, 40};
    dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    EXPECT_TRUE(colourNear(probe(10, 20), 0xFF0000, 0));
    EXPECT_TRUE(colourNear(probe(29, 39), 0xFF0000, 0));
    EXPECT_TRUE(colourNear(probe(30, 39), 0x336699, 0));
    EXPECT_TRUE(colourNear(probe(9, 20), 0x336699, 0));
}

// A clear of the whole target is written to its memory directly, and what the memory held is
// not uploaded before it; what a lock then finds must be, byte for byte, what reading back a
// clear of a part gives, whatever was drawn or written before, on both sides.
TEST_F(RenderTest, AWholeClearLeavesWhatAReadBackWouldFind) {
    auto memoryAt = [&](int x, int y, const std::uint32_t* write = nullptr) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        std::uint32_t px = 0;
        EXPECT_EQ(rig.target->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        std::uint8_t* at = static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * 4;
        std::memcpy(&px, at, 4);
        if (write)
            std::memcpy(at, write, 4);
        rig.target->Unlock(nullptr);
        return px;
    };
    const std::uint32_t white = 0xFFFFFFFF;
    const D3DRECT allButOneRow{0, 0, kSize, kSize - 1};
    for (const D3DCOLOR colour : {0x00000000u, 0xFF102030u, 0x80FFFFFFu, 0x01FE7F80u}) {
        SCOPED_TRACE(colour);
        dev->Clear(1, &allButOneRow, D3DCLEAR_TARGET, colour, 1.0f, 0);
        const std::uint32_t readBack = memoryAt(5, 5);
        dev->BeginScene();
        rect(0, 0, kSize, kSize, 0.5f, 0xFF00FF00);
        dev->EndScene();
        memoryAt(9, 9, &white); // written on the CPU side since
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        EXPECT_EQ(memoryAt(5, 5), readBack);
        EXPECT_EQ(memoryAt(9, 9), readBack);
        EXPECT_EQ(memoryAt(kSize - 1, kSize - 1), readBack);
        // The picture on the GPU side (read back after a draw) agrees.
        dev->BeginScene();
        rect(40, 40, 41, 41, 0.5f, 0xFF0000FF);
        dev->EndScene();
        EXPECT_EQ(memoryAt(9, 9), readBack);
    }
    // What is drawn after such a clear lands on it.
    dev->BeginScene();
    rect(0, 0, 8, 8, 0.5f, 0xFF0000FF);
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(4, 4), 0x0000FF, 0));
    EXPECT_TRUE(colourNear(probe(20, 20), 0xFE7F80, 0));
}

// Reading back a target whose rows have an odd number of pixels: the last pixel of each row
// gets its alpha set like the rest.
TEST_F(RenderTest, ReadBackOfAnOddWidthTargetSetsEveryAlpha) {
    gfxtest::Rig odd;
    std::string why;
    ASSERT_TRUE(odd.create(BackendKind::OpenGL, 33, 3, false, &why)) << why;
    const D3DRECT allButOneRow{0, 0, 33, 2};
    ASSERT_EQ(odd.device->Clear(1, &allButOneRow, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0), D3D_OK);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(odd.target->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < 2; ++y)
        for (int x : {0, 31, 32}) {
            std::uint32_t px = 0;
            std::memcpy(&px, static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * 4, 4);
            EXPECT_EQ(px, 0xFF123456u) << x << "," << y;
        }
    odd.target->Unlock(nullptr);
}

TEST_F(RenderTest, LitUnlitAndOutOfRangeQuads) {
    whiteMaterial();
    const D3DLIGHT7 light = gfxtest::pointLight(0, 0, 0, 100, {1, 0.5f, 0.25f, 0});
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->BeginScene();
    litQuad();
    dev->EndScene();
    // The centre faces the light straight on at distance 10 (no attenuation).
    EXPECT_TRUE(colourNear(probe(32, 32), 0xFF8040, kTol));
    // A light in the quad's own plane meets every normal at a right angle: no diffuse.
    const D3DLIGHT7 grazing = gfxtest::pointLight(50, 0, 10, 100, {1, 1, 1, 0});
    dev->SetLight(0, &grazing);
    dev->BeginScene();
    litQuad();
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(32, 32), 0x000000, 0));

    D3DLIGHT7 shortLight = light;
    shortLight.dvRange = 9.0f;
    dev->SetLight(0, &shortLight);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
    dev->BeginScene();
    litQuad();
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(32, 32), 0x000000, 0)); // drawn, and black: no light reaches it

    dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    dev->BeginScene();
    litQuad();
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(32, 32), 0xFFFFFF, 0)); // unlit: the vertices' white
}

TEST_F(RenderTest, CullingDropsTheReversedTriangle) {
    // Clockwise on screen: (10,10) -> (50,10) -> (10,50).
    const D3DTLVERTEX cw[3] = {{10, 10, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                               {50, 10, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                               {10, 50, 0.5f, 1, 0xFFFF0000, 0, 0, 0}};
    const D3DTLVERTEX ccw[3] = {cw[0], cw[2], cw[1]};
    struct Case {
        const char* name;
        DWORD cull;
        const D3DTLVERTEX* vertices;
        bool drawn;
    };
    const Case cases[] = {{"CW culls clockwise", D3DCULL_CW, cw, false},
                          {"CW keeps counter-clockwise", D3DCULL_CW, ccw, true},
                          {"CCW culls counter-clockwise", D3DCULL_CCW, ccw, false},
                          {"CCW keeps clockwise", D3DCULL_CCW, cw, true},
                          {"NONE keeps both", D3DCULL_NONE, ccw, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        dev->SetRenderState(D3DRENDERSTATE_CULLMODE, c.cull);
        dev->BeginScene();
        dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, c.vertices, 3, 0);
        dev->EndScene();
        EXPECT_TRUE(colourNear(probe(20, 20), c.drawn ? 0xFF0000 : 0x000000, 0));
    }
}

TEST_F(RenderTest, DepthFunctionDecidesWhichQuadWins) {
    for (DWORD func : {DWORD(D3DCMP_LESS), DWORD(D3DCMP_GREATER)}) {
        SCOPED_TRACE(func);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.5f, 0);
        dev->SetRenderState(D3DRENDERSTATE_ZFUNC, func);
        dev->BeginScene();
        rect(0, 0, 64, 64, 0.3f, 0xFFFF0000); // near
        rect(0, 0, 64, 64, 0.7f, 0xFF00FF00); // far
        dev->EndScene();
        EXPECT_TRUE(colourNear(probe(32, 32), func == D3DCMP_LESS ? 0xFF0000 : 0x00FF00, 0));
    }
    // Without depth writes the far quad passes LESS against the cleared depth alone.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
    dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    dev->BeginScene();
    rect(0, 0, 64, 64, 0.3f, 0xFFFF0000);
    rect(0, 0, 64, 64, 0.7f, 0xFF00FF00);
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(32, 32), 0x00FF00, 0));
}

TEST_F(RenderTest, WireframeDrawsOnlyEdges) {
    dev->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    dev->BeginScene();
    rect(8, 8, 56, 56, 0.5f, 0xFFFFFF00);
    dev->EndScene();
    const QImage img = rig.image();
    EXPECT_TRUE(colourNear(img.pixel(32, 20), 0x000000, 0)); // inside, off the diagonal
    int edge = 0;
    for (int x = 12; x < 52; ++x) // the edge lies on a pixel boundary: either row may take it
        edge += colourNear(img.pixel(x, 8), 0xFFFF00, kTol) || colourNear(img.pixel(x, 7), 0xFFFF00, kTol)
                    ? 1
                    : 0;
    EXPECT_GT(edge, 35);
    // A line strip draws its segments.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const D3DTLVERTEX strip[3] = {{4.5f, 30.5f, 0.5f, 1, 0xFF00FFFF, 0, 0, 0},
                                  {60.5f, 30.5f, 0.5f, 1, 0xFF00FFFF, 0, 0, 0},
                                  {60.5f, 60.5f, 0.5f, 1, 0xFF00FFFF, 0, 0, 0}};
    dev->BeginScene();
    dev->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, strip, 3, 0);
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(30, 30), 0x00FFFF, kTol));
    EXPECT_TRUE(colourNear(probe(60, 45), 0x00FFFF, kTol));
    EXPECT_TRUE(colourNear(probe(30, 45), 0x000000, 0));
}

TEST_F(RenderTest, TextureStageOperations) {
    IDirectDrawSurface7* tex = texture(4, 4, D3DX_SF_A8R8G8B8, 0xFFFF8000);
    dev->SetTexture(0, tex);
    struct Case {
        const char* name;
        DWORD op;
        QRgb expected;
    };
    // Texture (1, 0.5, 0) and vertex colour (0.5, 1, 1).
    const Case cases[] = {{"modulate", D3DTOP_MODULATE, 0x808000},
                          {"select texture", D3DTOP_SELECTARG1, 0xFF8000},
                          {"select diffuse", D3DTOP_SELECTARG2, 0x80FFFF},
                          {"add", D3DTOP_ADD, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        dev->BeginScene();
        rect(0, 0, 64, 64, 0.5f, 0xFF80FFFF);
        dev->EndScene();
        EXPECT_TRUE(colourNear(probe(32, 32), c.expected, kTol));
    }
    // An A4R4G4B4 mip-mapped texture, as the editor makes them.
    IDirectDrawSurface7* small = texture(16, 16, D3DX_SF_A4R4G4B4, 0xFF33CC66, 0);
    dev->SetTexture(0, small);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
    dev->BeginScene();
    rect(0, 0, 64, 64, 0.5f, 0xFFFFFFFF);
    rect(0, 0, 4, 4, 0.5f, 0xFFFFFFFF); // minified: drawn from the small levels
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(32, 32), 0x33CC66, kTol));
    EXPECT_TRUE(colourNear(probe(2, 2), 0x33CC66, kTol));
    // Without a texture a modulating stage shows the vertex colour.
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->BeginScene();
    rect(0, 0, 64, 64, 0.5f, 0xFF123456);
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(32, 32), 0x123456, kTol));
    small->Release();
    tex->Release();
}

TEST_F(RenderTest, AlphaBlendingAndAlphaTest) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2); // alpha from the vertex
    dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->BeginScene();
    rect(0, 0, 32, 64, 0.5f, 0x80FF0000);
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(16, 32), 0x80007F, 2));
    EXPECT_TRUE(colourNear(probe(48, 32), 0x0000FF, 0));

    dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 16);
    dev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    dev->BeginScene();
    rect(32, 0, 48, 64, 0.5f, 0x0F00FF00); // alpha 15 < 16: dropped
    rect(48, 0, 64, 64, 0.5f, 0x1000FF00); // alpha 16: kept
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(40, 32), 0x0000FF, 0));
    EXPECT_TRUE(colourNear(probe(56, 32), 0x00FF00, 0));
}

TEST_F(RenderTest, TwentyLightsAtOnce) {
    whiteMaterial();
    for (DWORD i = 0; i < 20; ++i) {
        const D3DLIGHT7 l = gfxtest::pointLight(0, 0, 0, 1000, {0.04f, 0.02f, 0.01f, 0});
        dev->SetLight(i, &l);
        dev->LightEnable(i, TRUE);
    }
    dev->BeginScene();
    litQuad();
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(32, 32), 0xCC6633, kTol));
}

TEST_F(RenderTest, GdiAndThreeDDrawingMeetOnTheBackBuffer) {
    dev->BeginScene();
    rect(0, 0, 32, 64, 0.5f, 0xFF00FF00);
    dev->EndScene();
    // GDI sees what 3D drew, and its own pixels survive the next 3D pass.
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(rig.target->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    std::uint32_t px = 0;
    std::memcpy(&px, static_cast<std::uint8_t*>(d.lpSurface) + 10 * d.lPitch + 10 * 4, 4);
    EXPECT_EQ(px & 0xFFFFFF, 0x00FF00u);
    const std::uint32_t white = 0xFFFFFFFF;
    std::memcpy(static_cast<std::uint8_t*>(d.lpSurface) + 5 * d.lPitch + 50 * 4, &white, 4);
    rig.target->Unlock(nullptr);
    dev->BeginScene();
    rect(0, 40, 64, 64, 0.5f, 0xFFFF0000);
    dev->EndScene();
    const QImage img = rig.image();
    EXPECT_TRUE(colourNear(img.pixel(50, 5), 0xFFFFFF, 0));
    EXPECT_TRUE(colourNear(img.pixel(10, 10), 0x00FF00, 0));
    EXPECT_TRUE(colourNear(img.pixel(50, 50), 0xFF0000, 0));
}

TEST_F(RenderTest, OffScreenTargetWithItsOwnDepthBuffer) {
    // The screenshot's way: a target like the render target, a depth buffer attached to it,
    // the device switched over and back.
    IDirectDrawSurface7* current = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(&current), D3D_OK);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(current->GetSurfaceDesc(&d), DD_OK);
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    d.dwWidth = 40;
    d.dwHeight = 30;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7* shot = nullptr;
    ASSERT_EQ(rig.dd->CreateSurface(&d, &shot, nullptr), DD_OK);
    d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    d.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    IDirectDrawSurface7* z = nullptr;
    ASSERT_EQ(rig.dd->CreateSurface(&d, &z, nullptr), DD_OK);
    ASSERT_EQ(shot->AddAttachedSurface(z), DD_OK);
    z->Release();
    D3DVIEWPORT7 saved{};
    dev->GetViewport(&saved);
    ASSERT_EQ(dev->SetRenderTarget(shot, 0), D3D_OK);
    D3DVIEWPORT7 vp{0, 0, 40, 30, saved.dvMinZ, saved.dvMaxZ};
    ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x40404040, 1.0f, 0), D3D_OK);
    dev->BeginScene();
    rect(0, 0, 20, 30, 0.2f, 0xFFFF0000);
    rect(0, 0, 40, 30, 0.6f, 0xFF0000FF); // behind the red half
    dev->EndScene();
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    ASSERT_EQ(shot->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    EXPECT_NE(locked.dwFlags & DDSD_PIXELFORMAT, 0u);
    EXPECT_NE(locked.ddpfPixelFormat.dwFlags & DDPF_RGB, 0u);
    auto pixel = [&](int x, int y) {
        std::uint32_t p = 0;
        std::memcpy(&p, static_cast<std::uint8_t*>(locked.lpSurface) + y * locked.lPitch + x * 4, 4);
        return p & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(5, 15), 0xFF0000u);
    EXPECT_EQ(pixel(35, 15), 0x0000FFu);
    shot->Unlock(nullptr);
    ASSERT_EQ(dev->SetRenderTarget(current, 0), D3D_OK);
    dev->SetViewport(&saved);
    // The view's own target was left alone.
    EXPECT_TRUE(colourNear(probe(5, 15), 0x000000, 0));
    shot->Release();
    current->Release();
}

// Primitives wholly outside the view volume are left out before rasterising; those that only
// reach into it, or surround it with every corner outside, must still be drawn, in the same
// batch as the ones left out.
TEST_F(RenderTest, PrimitivesOutsideTheViewAreDroppedAndTheRestDrawn) {
    // The viewport is the middle of the target: the target's margin lies outside the volume.
    D3DVIEWPORT7 vp{16, 16, 32, 32, 0.0f, 1.0f};
    ASSERT_EQ(dev->SetViewport(&vp), D3D_OK);
    auto tl = [](float x, float y, float z, D3DCOLOR c) { return D3DTLVERTEX{x, y, z, 1, c, 0, 0, 0}; };
    const D3DCOLOR red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    const D3DTLVERTEX triangles[] = {
        // Left of the viewport, over the target's margin: dropped, the margin stays black.
        tl(0, 16, 0.5f, red), tl(14, 16, 0.5f, red), tl(0, 47, 0.5f, red),
        // Reaching in over the right edge: its inside part is drawn.
        tl(40, 20, 0.5f, green), tl(63, 20, 0.5f, green), tl(40, 30, 0.5f, green),
        // Beyond the far plane and before the near one: dropped.
        tl(16, 16, 1.5f, red), tl(48, 16, 1.5f, red), tl(16, 48, 1.5f, red), tl(16, 16, -0.5f, red),
        tl(48, 16, -0.5f, red), tl(16, 48, -0.5f, red),
        // Every corner outside, each past another edge: covers the middle.
        tl(-200, -200, 0.6f, blue), tl(400, 32, 0.6f, blue), tl(-200, 300, 0.6f, blue)};
    const D3DTLVERTEX lines[] = {// Above the viewport: dropped. Crossing it: drawn.
                                 tl(16.5f, 4.5f, 0.5f, red), tl(47.5f, 4.5f, 0.5f, red),
                                 tl(0.5f, 44.5f, 0.2f, white), tl(63.5f, 44.5f, 0.2f, white)};
    dev->BeginScene();
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, triangles, 15, 0), D3D_OK);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_LINELIST, D3DFVF_TLVERTEX, lines, 4, 0), D3D_OK);
    dev->EndScene();
    const QImage img = rig.image();
    for (int y = 0; y < kSize; y += 3) {
        EXPECT_TRUE(colourNear(img.pixel(5, y), 0x000000, 0)) << y;
        EXPECT_TRUE(colourNear(img.pixel(30, y < 16 ? y : 0), 0x000000, 0)) << y;
    }
    EXPECT_TRUE(colourNear(img.pixel(44, 22), 0x00FF00, kTol)); // the part inside
    EXPECT_TRUE(colourNear(img.pixel(52, 22), 0x000000, 0));    // the part outside, clipped
    EXPECT_TRUE(colourNear(img.pixel(24, 30), 0x0000FF, kTol)); // the surrounding triangle
    EXPECT_TRUE(colourNear(img.pixel(30, 44), 0xFFFFFF, kTol)); // the crossing line
    EXPECT_TRUE(colourNear(img.pixel(8, 44), 0x000000, 0));     // ... clipped to the viewport
}

TEST_F(RenderTest, ADeviceDrawsAfterAnotherOneCameAndWent) {
    // Two windows each with a device share the one context: a second device that is made,
    // draws and is released must leave the first one drawing as before.
    {
        gfxtest::Rig other;
        std::string why;
        ASSERT_TRUE(other.create(BackendKind::OpenGL, 32, 32, true, &why)) << why;
        other.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        other.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        const D3DTLVERTEX v[4] = {{0, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                  {32, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                  {32, 32, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                  {0, 32, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
        other.device->BeginScene();
        ASSERT_EQ(other.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
        other.device->EndScene();
        EXPECT_TRUE(colourNear(other.image().pixel(2, 2), 0x00FF00, kTol));
    }
    dev->BeginScene();
    rect(0, 0, kSize, kSize, 0.5f, 0xFFFF0000);
    dev->EndScene();
    EXPECT_TRUE(colourNear(probe(32, 32), 0xFF0000, kTol));
}

// A quad drawn again under another world matrix in the same scene lands where that matrix puts
// it, and one drawn under the same matrix stays where it was: the batch of the draws before a
// matrix changes is not moved by the new one.
TEST_F(RenderTest, EachDrawUsesTheWorldMatrixSetBeforeIt) {
    dev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    dev->SetTexture(0, nullptr);
    D3DXMATRIX proj;
    D3DXMatrixOrthoLH(&proj, 8, 8, 0, 100); // 8 units across the 64 pixels
    dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    const D3DLVERTEX quad[4] = {{-0.5f, 0.5f, 10, 0, 0xFFFFFFFF, 0, 0, 0},
                                {0.5f, 0.5f, 10, 0, 0xFFFFFFFF, 0, 1, 0},
                                {0.5f, -0.5f, 10, 0, 0xFFFFFFFF, 0, 1, 1},
                                {-0.5f, -0.5f, 10, 0, 0xFFFFFFFF, 0, 0, 1}};
    // Three places, each a quarter of the way from the centre towards a corner.
    const float places[3][2] = {{-2, 2}, {2, 2}, {2, -2}};
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->BeginScene();
    for (const auto& at : places) {
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, at[0], at[1], 0);
        dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
        ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, quad, 4, 0), D3D_OK);
    }
    dev->EndScene();
    // Pixel centres of the three places, and the fourth corner where nothing was drawn.
    EXPECT_TRUE(colourNear(probe(16, 16), 0xFFFFFF, 0));
    EXPECT_TRUE(colourNear(probe(48, 16), 0xFFFFFF, 0));
    EXPECT_TRUE(colourNear(probe(48, 48), 0xFFFFFF, 0));
    EXPECT_TRUE(colourNear(probe(16, 48), 0x000000, 0));
    EXPECT_TRUE(colourNear(probe(32, 32), 0x000000, 0));
}

// Copies of one set of vertices drawn in one call, each placed by its own world matrix, give
// the very picture of each copy drawn after setting its matrix: lit by point lights (so the
// normals count), blended over one another in order, the quads two-sided like the editor's
// icons, and a disc of many vertices whose copies fill more than one batch.
TEST_F(RenderTest, InstancedCopiesLookExactlyAsCopiesDrawnOneByOne) {
    IDeviceInstancing* instancing = nullptr;
    ASSERT_EQ(dev->QueryInterface(IID_IDeviceInstancing, reinterpret_cast<void**>(&instancing)), S_OK);
    ASSERT_NE(instancing, nullptr);

    std::vector<D3DVERTEX> quad = {{-1, -1, 0, 0, 0, -1, 0, 1}, {-1, 1, 0, 0, 0, -1, 0, 0},
                                   {1, 1, 0, 0, 0, -1, 1, 0},   {1, -1, 0, 0, 0, -1, 1, 1},
                                   {1, 1, 0, 0, 0, 1, 1, 0},    {-1, 1, 0, 0, 0, 1, 0, 0}};
    std::vector<D3DVERTEX> disc = {{0, 0, 0, 0, 0, -1, 0.5f, 0.5f}};
    for (int k = 0; k <= 2999; ++k) {
        const float a = -float(k) * 6.2831853f / 2999.0f; // clockwise, as the quads
        disc.push_back({std::cos(a), std::sin(a), 0, std::cos(a) * 0.3f, std::sin(a) * 0.3f, -1, 0, 0});
    }
    struct Case {
        const char* name;
        const std::vector<D3DVERTEX>* vertices;
        int copies;
    };
    for (const Case& c : {Case{"two-sided quads", &quad, 400}, Case{"discs over two batches", &disc, 100}}) {
        SCOPED_TRACE(c.name);
        // A square of copies over the whole picture, each turned, sized and set back its own way.
        std::vector<D3DMATRIX> worlds;
        const int side = int(std::ceil(std::sqrt(float(c.copies))));
        const float step = 15.0f / float(side);
        for (int i = 0; i < c.copies; ++i) {
            D3DXMATRIX turn, scale, place, world;
            D3DXMatrixRotationY(&turn, float(i) * 0.37f);
            D3DXMatrixScaling(&scale, step * (0.6f + float(i % 5) * 0.15f), step * 0.8f, 1);
            D3DXMatrixTranslation(&place, float(i % side) * step - 7.5f, float(i / side) * step - 7.5f,
                                  10 + float(i % 3));
            D3DXMatrixMultiply(&world, &scale, &turn);
            D3DXMatrixMultiply(&world, &world, &place);
            worlds.push_back(world);
        }
        auto draw = [&](bool instanced) {
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            D3DXMATRIX proj;
            D3DXMatrixPerspectiveFovLH(&proj, 1.2f, 1.0f, 1.0f, 100.0f);
            dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
            D3DXMATRIX kept;
            D3DXMatrixTranslation(&kept, 0.25f, 0, 0);
            dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &kept);
            whiteMaterial();
            const D3DLIGHT7 red = gfxtest::pointLight(-3, 2, 6, 30, {1, 0.2f, 0.1f, 0});
            const D3DLIGHT7 blue = gfxtest::pointLight(3, -2, 8, 30, {0.1f, 0.3f, 1, 0});
            dev->SetLight(1, &red);
            dev->SetLight(2, &blue);
            dev->LightEnable(1, TRUE);
            dev->LightEnable(2, TRUE);
            dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
            dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
            dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
            dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
            dev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
            const auto count = DWORD(c.vertices->size());
            dev->BeginScene();
            if (instanced) {
                EXPECT_EQ(instancing->DrawPrimitiveInstanced(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX,
                                                             c.vertices->data(), count, worlds.data(),
                                                             DWORD(worlds.size())),
                          D3D_OK);
                D3DMATRIX now{};
                dev->GetTransform(D3DTRANSFORMSTATE_WORLD, &now);
                EXPECT_EQ(std::memcmp(&now, &kept, sizeof now), 0) << "the world transform was changed";
            } else {
                for (const D3DMATRIX& world : worlds) {
                    dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
                    EXPECT_EQ(
                        dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, c.vertices->data(), count, 0),
                        D3D_OK);
                }
            }
            dev->EndScene();
            return rig.image().convertToFormat(QImage::Format_RGB32);
        };
        const QImage one = draw(false);
        const QImage all = draw(true);
        int lit = 0, differing = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                lit += (one.pixel(x, y) & 0xFFFFFF) != 0;
                differing += one.pixel(x, y) != all.pixel(x, y);
            }
        EXPECT_GT(lit, kSize * kSize / 2); // the copies cover most of the picture
        EXPECT_EQ(differing, 0);
    }
    dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);

    // Errors, and nothing to draw.
    const D3DXMATRIX world = gfxtest::identity();
    const D3DVERTEX* v = quad.data();
    EXPECT_EQ(instancing->DrawPrimitiveInstanced(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 6, &world, 1),
              D3DERR_SCENE_NOT_IN_SCENE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->BeginScene();
    EXPECT_EQ(instancing->DrawPrimitiveInstanced(D3DPRIMITIVETYPE(0), D3DFVF_VERTEX, v, 6, &world, 1),
              D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(instancing->DrawPrimitiveInstanced(D3DPT_TRIANGLEFAN, 0, v, 6, &world, 1),
              D3DERR_INVALIDVERTEXFORMAT);
    EXPECT_EQ(instancing->DrawPrimitiveInstanced(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, nullptr, 6, &world, 1),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(instancing->DrawPrimitiveInstanced(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 6, nullptr, 1),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(instancing->DrawPrimitiveInstanced(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 6, &world, 0), D3D_OK);
    EXPECT_EQ(instancing->DrawPrimitiveInstanced(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 2, &world, 1), D3D_OK);
    dev->EndScene();
    const QImage empty = rig.image();
    for (int y = 0; y < kSize; y += 4)
        for (int x = 0; x < kSize; x += 4)
            EXPECT_TRUE(colourNear(empty.pixel(x, y), 0x000000, 0)) << x << "," << y;
    instancing->Release();
}
