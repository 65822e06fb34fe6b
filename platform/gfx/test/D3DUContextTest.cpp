// The context library: creation, the surfaces it hands out, clearing, text, presenting
// with the gamma ramp, resizing, and the render-state operations.

#include "GfxTestSupport.h"

#include <gmock/gmock.h>
#include <platform/D3DU.h>

using gfxtest::colourNear;
using platform::gfx::BackendKind;

namespace {

// Each test passes one number both to setWindowClientSize and to the creation, and the size the
// context reports (200 by 150 below) is the one set for that number.
HWND fakeWindow(std::uintptr_t n) {
    return reinterpret_cast<HWND>(n);
}

// Releases the context when the test ends, also when an ASSERT returns early.
struct ContextHolder {
    ID3DUDirect3DContext* context = nullptr;
    ~ContextHolder() {
        if (context)
            context->Release();
    }
};

} // namespace

// Checks a windowed context's size, its surfaces, device and interfaces, and how creation reports
// failure.
TEST(D3DUContextTest, WindowedContextHandsOutItsParts) {
    platform::gfx::setDefaultBackend(BackendKind::Recording);
    platform::gfx::setWindowClientSize(fakeWindow(0x10), 200, 150);
    ContextHolder h;
    ASSERT_TRUE(D3DUCreateContextWindowed(fakeWindow(0x10), 1, 1, 0, true, &h.context));
    ASSERT_NE(h.context, nullptr);
    EXPECT_FALSE(platform::gfx::isFullScreenContext(h.context));
    EXPECT_EQ(platform::gfx::contextWindow(h.context), fakeWindow(0x10));
    DWORD w = 0, hgt = 0;
    h.context->GetSize(&w, &hgt);
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(hgt, 150u);

    IDirectDrawSurface7* back = h.context->GetBackBuffer(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(h.context->GetBackBuffer(1), nullptr); // one back buffer asked for
    IDirect3DDevice7* device = h.context->GetDevice();
    ASSERT_NE(device, nullptr);
    IDirectDrawSurface7* target = nullptr;
    device->GetRenderTarget(&target);
    // The device draws into the context's first back buffer.
    EXPECT_EQ(target, back);
    // The back buffer carries a depth buffer: clearing depth works.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    IDirectDraw7* dd = h.context->GetDirectDraw();
    IDirect3D7* d3d = h.context->GetDirect3D();
    EXPECT_NE(dd, nullptr);
    EXPECT_NE(d3d, nullptr);
    IDirectDrawSurface7* front = h.context->GetFrontBuffer();
    DDSCAPS2 caps{};
    front->GetCaps(&caps);
    EXPECT_NE(caps.dwCaps & DDSCAPS_PRIMARYSURFACE, 0u);
    // Each getter above handed out a reference, so all six are released here; the context itself
    // is left to ContextHolder.
    for (IUnknown* p :
         {static_cast<IUnknown*>(front), static_cast<IUnknown*>(d3d), static_cast<IUnknown*>(dd),
          static_cast<IUnknown*>(target), static_cast<IUnknown*>(device), static_cast<IUnknown*>(back)})
        p->Release();

    // A failing creation leaves the out-pointer NULL.
    ID3DUDirect3DContext* none = reinterpret_cast<ID3DUDirect3DContext*>(0x1);
    // A mode of width 0 is refused, and the out-pointer, seeded with a non-null value, is
    // overwritten with nullptr.
    EXPECT_FALSE(D3DUCreateContextFullScreen(0, 480, 32, 0, fakeWindow(0x10), 1, 1, 0, true, &none));
    EXPECT_EQ(none, nullptr);
    // A null out-pointer makes creation fail instead of being written through.
    EXPECT_FALSE(D3DUCreateContextWindowed(fakeWindow(0x10), 1, 1, 0, true, nullptr));
    // An unspecified mode (-1 everywhere) takes the first display mode.
    ContextHolder unspecified;
    const DWORD any = DWORD(-1);
    ASSERT_TRUE(D3DUCreateContextFullScreen(any, any, any, any, fakeWindow(0x11), 1, 1, 0, true,
                                            &unspecified.context));
    unspecified.context->GetSize(&w, &hgt);
    // 640 by 480 is the first display mode the -1 values fall back to.
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(hgt, 480u);
}

// Each context operation is checked by reading back the render state it is expected to set on the
// device.
TEST(D3DUContextTest, OperationsSetTheDeviceStates) {
    platform::gfx::setDefaultBackend(BackendKind::Recording);
    ContextHolder h;
    ASSERT_TRUE(D3DUCreateContextFullScreen(320, 240, 32, 0, fakeWindow(0x20), 2, 1, 0, true, &h.context));
    EXPECT_TRUE(platform::gfx::isFullScreenContext(h.context));
    // Unlike the windowed context above, this one hands out a second back buffer.
    IDirectDrawSurface7* second = h.context->GetBackBuffer(1);
    EXPECT_NE(second, nullptr);
    if (second)
        second->Release();
    IDirect3DDevice7* device = h.context->GetDevice();
    ASSERT_NE(device, nullptr);
    struct Case {
        const char* name;
        std::function<void()> call;
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // The lambdas copy the raw pointer; h keeps the context alive for the whole loop.
    ID3DUDirect3DContext* c = h.context;
    const Case cases[] = {
        {"edge AA", [c] { c->SetEdgeAntiAliasing(true); }, D3DRENDERSTATE_EDGEANTIALIAS, 1},
        {"full AA", [c] { c->SetFullSceneAntiAliasing(true); }, D3DRENDERSTATE_ANTIALIAS, 1},
        {"cull", [c] { c->SetCullMode(D3DCULL_CW); }, D3DRENDERSTATE_CULLMODE, D3DCULL_CW},
        {"zfunc", [c] { c->SetDepthFunc(D3DCMP_GREATEREQUAL); }, D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL},
        {"w-buffer", [c] { c->SetWBuffer(true); }, D3DRENDERSTATE_ZENABLE, D3DZB_USEW},
        {"no w-buffer", [c] { c->SetWBuffer(false); }, D3DRENDERSTATE_ZENABLE, D3DZB_TRUE},
        {"specular", [c] { c->SetSpecularHighlights(true); }, D3DRENDERSTATE_SPECULARENABLE, 1},
        {"dithering", [c] { c->SetDithering(true); }, D3DRENDERSTATE_DITHERENABLE, 1},
        {"lighting", [c] { c->SetLighting(0); }, D3DRENDERSTATE_LIGHTING, 0},
        {"perspective", [c] { c->SetTexturePerspective(1); }, D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        cs.call();
        // Preset to a value no case expects, so a GetRenderState that writes nothing fails the
        // check.
        DWORD v = 12345;
        device->GetRenderState(cs.state, &v);
        EXPECT_EQ(v, cs.value);
    }
    device->Release();
}

// Follows one window through clearing, text, presenting, gamma ramps in their three owner modes,
// and a resize.
TEST(D3DUContextTest, ClearTextPresentGammaAndResize) {
    platform::gfx::setDefaultBackend(BackendKind::Recording);
    platform::gfx::setWindowClientSize(fakeWindow(0x30), 160, 120);
    ContextHolder h;
    ASSERT_TRUE(D3DUCreateContextWindowed(fakeWindow(0x30), 1, 1, 0, true, &h.context));
    int presented = 0;
    // Counts every present, including the ones a gamma change triggers by itself.
    platform::gfx::setPresentCallback(h.context, [&](const QImage&) { ++presented; });
    EXPECT_TRUE(platform::gfx::lastPresentedImage(h.context).isNull());

    h.context->SetClearColor(0xFF406080);
    h.context->SetClearDepth(1.0f);
    EXPECT_EQ(h.context->Clear(3), DD_OK);
    EXPECT_EQ(h.context->DrawText(0.5f, 0.5f, 0xFFFFFFFF, "ZSorting Enabled"), DD_OK);
    EXPECT_EQ(h.context->Present(1), DD_OK);
    EXPECT_EQ(presented, 1);
    QImage frame = platform::gfx::lastPresentedImage(h.context);
    ASSERT_EQ(frame.size(), QSize(160, 120));
    // Tolerance 0: the pixel is exactly the clear colour without its alpha byte.
    EXPECT_TRUE(colourNear(frame.pixel(5, 5), 0x406080, 0));
    // Text placed at (0.5, 0.5) of 160 by 120 starts at pixel (80, 60), so white is looked for
    // from there to the right and 20 rows down.
    int white = 0;
    for (int y = 60; y < 80; ++y)
        for (int x = 80; x < 160; ++x)
            white += frame.pixel(x, y) == 0xFFFFFFFFu;
    EXPECT_GT(white, 10); // the text went to the right half, below the middle

    // A gamma ramp on the front buffer changes what is presented, not the back buffer.
    IDirectDrawSurface7* front = h.context->GetFrontBuffer();
    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(front->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)), S_OK);
    DDGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads 0..255 over the full 16-bit range (255 * 257 = 65535); red
        // runs the other way.
        ramp.red[i] = WORD((255 - i) * 257); // inverted red
        ramp.green[i] = ramp.blue[i] = WORD(i * 257);
    }
    gamma->SetGammaRamp(0, &ramp);
    // A new ramp shows at once, as a display's would: the last frame is presented again.
    EXPECT_EQ(presented, 2);
    // Red 0x40 = 64 becomes 255 - 64 = 191 = 0xBF; green and blue pass unchanged.
    EXPECT_TRUE(colourNear(platform::gfx::lastPresentedImage(h.context).pixel(5, 5), 0xBF6080, 0));
    h.context->Present(1);
    frame = platform::gfx::lastPresentedImage(h.context);
    EXPECT_TRUE(colourNear(frame.pixel(5, 5), 0xBF6080, 0));
    IDirectDrawSurface7* back = h.context->GetBackBuffer(0);
    // The back buffer keeps the unramped clear colour; only presentation applies the ramp.
    EXPECT_TRUE(colourNear(platform::gfx::surfaceImage(back).pixel(5, 5), 0x406080, 0));
    back->Release();

    // A copy onto the front buffer (the gamma dialog's way) is presented as well.
    back = h.context->GetBackBuffer(0);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    // Black through the inverted red ramp shows as 0xFF0000 once presented.
    fx.dwFillColor = 0xFF000000;
    back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    ASSERT_EQ(front->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Present at 652 made 3; the copy onto the front buffer makes 4.
    EXPECT_EQ(presented, 4);
    EXPECT_TRUE(colourNear(platform::gfx::lastPresentedImage(h.context).pixel(5, 5), 0xFF0000, 0));
    back->Release();

    // An owner that draws its picture anew on a new ramp is told instead, and nothing is
    // presented for it.
    int redraws = 0;
    // With a gamma callback set, a new ramp calls it and presents nothing, so the count stays at
    // 4.
    platform::gfx::setGammaCallback(h.context, [&] { ++redraws; });
    gamma->SetGammaRamp(0, &ramp);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(presented, 4);
    // An owner whose whole picture is on the front buffer has it presented again under the
    // ramp it has now: the last frame (black), not what the back buffer holds since (green).
    back = h.context->GetBackBuffer(0);
    fx.dwFillColor = 0xFF00FF00;
    back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    back->Release();
    // presentAgain shows the last presented frame, which is still the black one from the
    // front-buffer copy.
    platform::gfx::setGammaCallback(h.context, [&] { platform::gfx::presentAgain(h.context); });
    DDGAMMARAMP plain;
    for (int i = 0; i < 256; ++i)
        plain.red[i] = plain.green[i] = plain.blue[i] = WORD(i * 257);
    // Identity ramp: black stays 0x000000, and the count reaches 5.
    gamma->SetGammaRamp(0, &plain);
    EXPECT_EQ(presented, 5);
    EXPECT_TRUE(colourNear(platform::gfx::lastPresentedImage(h.context).pixel(5, 5), 0x000000, 0));
    // Same black frame under the inverted ramp again: red becomes 0xFF, count 6.
    gamma->SetGammaRamp(0, &ramp);
    EXPECT_EQ(presented, 6);
    EXPECT_TRUE(colourNear(platform::gfx::lastPresentedImage(h.context).pixel(5, 5), 0xFF0000, 0));
    // An empty callback brings back presenting the last frame on each new ramp.
    platform::gfx::setGammaCallback(h.context, {});
    gamma->Release();
    front->Release();

    // Resizing keeps the device and its states and the gamma ramp.
    IDirect3DDevice7* device = h.context->GetDevice();
    // Set before the resize so the read-back at 714 shows that states survive it.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    ASSERT_EQ(h.context->Resize(300, 200), DD_OK);
    DWORD w = 0, hgt = 0;
    h.context->GetSize(&w, &hgt);
    EXPECT_EQ(w, 300u);
    IDirectDrawSurface7* target = nullptr;
    device->GetRenderTarget(&target);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    target->GetSurfaceDesc(&d);
    EXPECT_EQ(d.dwWidth, 300u);
    D3DVIEWPORT7 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.dwWidth, 300u);
    DWORD cull = 0;
    device->GetRenderState(D3DRENDERSTATE_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD(D3DCULL_CW));
    h.context->Clear(1);
    h.context->Present(1);
    // Column 299 exists only at the new width of 300; the clear colour still shows through the
    // inverted ramp as 0xBF6080.
    EXPECT_TRUE(colourNear(platform::gfx::lastPresentedImage(h.context).pixel(299, 5), 0xBF6080, 0));
    target->Release();
    device->Release();
    EXPECT_EQ(h.context->Restore(), DD_OK);
}

// Draws through the OpenGL backend and checks the presented pixels; skipped where EGL cannot give
// an OpenGL context.
TEST(D3DUContextTest, PresentedPixelsComeFromOpenGL) {
    std::string why;
    if (!platform::gfx::openGLAvailable(&why))
        GTEST_SKIP() << "OpenGL through EGL is not available here: " << why;
    platform::gfx::setDefaultBackend(BackendKind::OpenGL);
    platform::gfx::setWindowClientSize(fakeWindow(0x40), 64, 64);
    ContextHolder h;
    ASSERT_TRUE(D3DUCreateContextWindowed(fakeWindow(0x40), 1, 1, 0, true, &h.context));
    IDirect3DDevice7* device = h.context->GetDevice();
    ASSERT_NE(device, nullptr);
    h.context->SetClearColor(0xFF000080);
    h.context->Clear(3);
    device->BeginScene();
    // Pretransformed screen coordinates: a green quad over columns 0 to 32 of the 64 by 64 target,
    // the left half.
    const D3DTLVERTEX v[4] = {{0, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                              {32, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                              {32, 64, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                              {0, 64, 0.5f, 1, 0xFF00FF00, 0, 0, 0}};
    // No culling, so the quad's winding order cannot hide it.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 4, 0);
    device->EndScene();
    h.context->DrawText(0.6f, 0.1f, 0xFFFFFFFF, "Top");
    h.context->Present(1);
    const QImage frame = platform::gfx::lastPresentedImage(h.context);
    // (10, 32) lies inside the quad; (50, 60) lies outside it and below the text placed near the
    // top, so it shows the clear colour.
    EXPECT_TRUE(colourNear(frame.pixel(10, 32), 0x00FF00, 0));
    EXPECT_TRUE(colourNear(frame.pixel(50, 60), 0x000080, 0));
    device->Release();
}

// The presented picture is opaque whatever the back buffer's unused byte holds, and a frame
// someone kept is not overwritten by the next one.
TEST(D3DUContextTest, PresentedFramesAreOpaqueAndKeptFramesStay) {
    // Both tests use window 0x40, so the size is set again here.
    platform::gfx::setDefaultBackend(BackendKind::Recording);
    platform::gfx::setWindowClientSize(fakeWindow(0x40), 64, 48);
    ContextHolder h;
    ASSERT_TRUE(D3DUCreateContextWindowed(fakeWindow(0x40), 1, 1, 0, true, &h.context));
    IDirectDrawSurface7* back = h.context->GetBackBuffer(0);
    ASSERT_NE(back, nullptr);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x00406080; // unused byte 0
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    ASSERT_EQ(h.context->Present(1), DD_OK);
    const QImage kept = platform::gfx::lastPresentedImage(h.context);
    ASSERT_EQ(kept.size(), QSize(64, 48));
    // The presented image has alpha 0xFF even though the filled byte was 0.
    EXPECT_EQ(kept.pixel(0, 0), 0xFF406080u);
    EXPECT_EQ(kept.pixel(63, 47), 0xFF406080u);

    // A nonzero unused byte (0x12) is ignored just the same: the result is still 0xFF in alpha.
    fx.dwFillColor = 0x12A0B0C0;
    back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    ASSERT_EQ(h.context->Present(1), DD_OK);
    EXPECT_EQ(platform::gfx::lastPresentedImage(h.context).pixel(10, 10), 0xFFA0B0C0u);
    // The image taken after the first present still holds its own pixels; the new frame did not
    // write into it.
    EXPECT_EQ(kept.pixel(10, 10), 0xFF406080u);
    // Presented again with nobody holding the last frame: still the new picture.
    fx.dwFillColor = 0x00102030;
    back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // Presents again while `kept` still refers to the first frame, not the second; the new picture
    // must still appear and `kept` must stay unchanged.
    ASSERT_EQ(h.context->Present(1), DD_OK);
    EXPECT_EQ(platform::gfx::lastPresentedImage(h.context).pixel(33, 20), 0xFF102030u);
    EXPECT_EQ(kept.pixel(33, 20), 0xFF406080u);
    back->Release();
}
