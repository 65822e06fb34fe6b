// Renders, with no display, a lit textured quad under three point lights (one of them out
// of range), a wireframe line strip, an alpha-blended icon and a line of context text, all
// through the Direct3D layer and its context library, and writes the presented frame.

#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <platform/D3DU.h>
#include <platform/D3DX.h>
#include <platform/GfxSupport.h>
#include <string>
#include <tools/ImageFile.h>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>

namespace {

const toolcli::Program kProgram{"gfx-smoke",
                                "usage: gfx-smoke --out FILE.png [--size WxH]\n"
                                "Renders a small lit, textured test scene through the 3D layer without a\n"
                                "display and writes the picture (exit 77 when there is no OpenGL).\n"
                                "  --out FILE.png  where the picture goes\n"
                                "  --size WxH      its size, 16 to 8192 each way (default 640x480)\n"
                                "  --help, --version\n"};

// Fills every level of a texture through Lock, honouring the pitch and the format.
template <class Fn> void fillTexture(IDirectDrawSurface7* texture, Fn argbAt) {
    // Walks the mip chain: each GetAttachedSurface call with these texture-and-mipmap caps yields
    // the next smaller level, and a null pointer ends the loop.
    DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
    IDirectDrawSurface7* level = texture;
    // The extra reference balances the Release at the bottom of the loop, so the caller's own
    // reference on the top level survives; each lower level arrives already referenced from
    // GetAttachedSurface.
    level->AddRef();
    while (level) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        if (SUCCEEDED(level->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) {
            // Only two layouts are written: a 32-bit level takes the ARGB word as it is, and
            // anything else is packed to four bits per channel.
            const bool wide = d.ddpfPixelFormat.dwRGBBitCount == 32;
            for (DWORD y = 0; y < d.dwHeight; ++y) {
                // Rows are stepped by lPitch rather than width times pixel size, because a locked
                // surface's rows may be padded.
                auto* row = static_cast<std::uint8_t*>(d.lpSurface) + std::size_t(y) * std::size_t(d.lPitch);
                for (DWORD x = 0; x < d.dwWidth; ++x) {
                    // Texel centres are sampled as fractions of the level's size, so the pattern
                    // scales with each level: texel 0 is asked for u = 0.5/64 on a 64-wide level
                    // and u = 0.5/32 on a 32-wide one.
                    const std::uint32_t c =
                        argbAt(float(x + 0.5f) / float(d.dwWidth), float(y + 0.5f) / float(d.dwHeight));
                    if (wide) {
                        std::memcpy(row + x * 4, &c, 4);
                    } else {
                        // n keeps the top four bits of the 8-bit channel at shift; for 0xFFF0E0C0
                        // the channels give F, F, E and C, so the packed texel is 0xFFEC.
                        const auto n = [&](int shift) { return (c >> (shift + 4)) & 15; };
                        const std::uint16_t v = std::uint16_t(n(24) << 12 | n(16) << 8 | n(8) << 4 | n(0));
                        std::memcpy(row + x * 2, &v, 2);
                    }
                }
            }
            // A level that fails to lock is left unfilled, but the walk still moves on to the next
            // one.
            level->Unlock(nullptr);
        }
        IDirectDrawSurface7* next = nullptr;
        level->GetAttachedSurface(&caps, &next);
        level->Release();
        level = next;
    }
}

// Asks for a square texture of the given size. D3DXCreateTexture may change the size, format and
// level count it receives by pointer, and only the surface is kept. A zero mips sets
// D3DX_TEXTURE_NOMIPMAP. The result is null when creation fails.
IDirectDrawSurface7* makeTexture(IDirect3DDevice7* device, DWORD size, D3DX_SURFACEFORMAT format,
                                 DWORD mips) {
    DWORD flags = mips ? 0 : D3DX_TEXTURE_NOMIPMAP, w = size, h = size;
    IDirectDrawSurface7* t = nullptr;
    if (FAILED(D3DXCreateTexture(device, &flags, &w, &h, &format, nullptr, &t, &mips)))
        return nullptr;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    std::string out;
    int width = 640, height = 480;
    toolcli::Parser args(
        kProgram, argc, argv,
        {{"out", required_argument, nullptr, 'o'}, {"size", required_argument, nullptr, 's'}});
    // Options may come in any order; a later --out or --size replaces an earlier one.
    for (int opt; (opt = args.next()) != -1;) {
        if (opt == 'o')
            out = args.value();
        else if (opt == 's' && !toolcli::parseSize(args.value(), 16, 8192, width, height))
            return args.fail(std::string("--size takes WxH from 16x16 to 8192x8192, not '") + args.value() +
                             "'");
    }
    // Once the parser has ended the run (help, version or a bad option), its exit code is returned
    // before any check of this tool's own.
    if (args.finished())
        return args.exitCode();
    if (!args.operands().empty())
        return args.fail("unexpected operand '" + args.operands()[0] + "'");
    if (out.empty())
        return args.fail("--out FILE.png is needed");
    // A folder or a FIFO in the way is named before anything is drawn, never waited on.
    if (const std::string refused = toolcli::outputRefused(out); !refused.empty()) {
        std::fprintf(stderr, "gfx-smoke: %s\n", refused.c_str());
        return 1;
    }

    // The last argument 0 keeps any QT_QPA_PLATFORM already in the environment; Qt draws offscreen
    // only when it is unset. It must be set before QGuiApplication is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    std::string why;
    if (!platform::gfx::openGLAvailable(&why)) {
        std::fprintf(stderr, "gfx-smoke: no OpenGL: %s\n", why.c_str());
        return 77; // "skipped" for the test runner
    }
    // No real window exists; this fixed non-null handle is what both setWindowClientSize and
    // D3DUCreateContextWindowed receive, and the requested size is attached to it before the
    // context is made.
    HWND window = reinterpret_cast<HWND>(std::uintptr_t(1));
    platform::gfx::setWindowClientSize(window, DWORD(width), DWORD(height));
    ID3DUDirect3DContext* context = nullptr;
    D3DUCreateContextWindowed(window, 1, 1, 0, true, &context);
    // A missing context and a context without a device both end the run with 1; the context is
    // released when there is one.
    IDirect3DDevice7* device = context ? context->GetDevice() : nullptr;
    if (!device) {
        std::fprintf(stderr, "gfx-smoke: no Direct3D device\n");
        if (context)
            context->Release();
        return 1;
    }

    // Camera and lights.
    D3DXMATRIX view, proj, world;
    const D3DXVECTOR3 eye(0, 0, -6), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The field of view is 1 radian and the aspect is passed as height over width, 0.75 at the
    // default 640x480. Near 0.5 and far 100 keep the quad, 6 units from the eye, inside the depth
    // range.
    D3DXMatrixPerspectiveFov(&proj, 1.0f, float(height) / float(width), 0.5f, 100.0f);
    // The world turns 0.35 radians about Y, so the quad is seen at an angle and the lights fall on
    // it unevenly; the lights themselves are placed in world space and do not turn.
    D3DXMatrixRotationY(&world, 0.35f);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    context->SetClearColor(0xFF202830);
    context->SetClearDepth(1.0f);
    context->SetCullMode(D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF181818);
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    D3DMATERIAL7 material{};
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    material.specular = {0.6f, 0.6f, 0.6f, 1};
    material.power = 30;
    device->SetMaterial(&material);
    struct {
        D3DVECTOR position;
        D3DCOLORVALUE colour;
        float range;
    } lights[3] = {
        {{-2.0f, 1.0f, -2.0f}, {1.0f, 0.45f, 0.3f, 0}, 10.0f}, // warm, left
        {{2.2f, -1.0f, -2.0f}, {0.3f, 0.5f, 1.0f, 0}, 10.0f},  // cold, right
        {{0.0f, 0.0f, -40.0f}, {0.0f, 1.0f, 0.0f, 0}, 5.0f},   // green, out of range: adds nothing
    };
    // Light i is set at device index i. Attenuation is 1/(0.6 + 0.08·d): the warm light is 3 units
    // from the quad's centre, so there it is scaled by 1/0.84, about 1.19. The green light at z
    // -40 is about 40 units from every point of the quad, well beyond its range of 5, so it lights
    // nothing.
    for (DWORD i = 0; i < 3; ++i) {
        D3DLIGHT7 l{};
        l.dltType = D3DLIGHT_POINT;
        l.dcvDiffuse = lights[i].colour;
        l.dcvSpecular = {0.5f, 0.5f, 0.5f, 0};
        l.dvPosition = lights[i].position;
        l.dvRange = lights[i].range;
        l.dvAttenuation0 = 0.6f;
        l.dvAttenuation1 = 0.08f;
        device->SetLight(i, &l);
        device->LightEnable(i, TRUE);
    }

    // A checker texture with a mip chain (A4R4G4B4, as the editor's textures are).
    IDirectDrawSurface7* checker = makeTexture(device, 64, D3DX_SF_A4R4G4B4, 0);
    // The parity of int(u*8) + int(v*8) gives eight squares each way, 8 texels wide on the
    // 64-texel level; the quad repeats the texture twice, so 16 squares show on each side.
    fillTexture(checker, [](float u, float v) {
        const bool dark = (int(u * 8) + int(v * 8)) % 2;
        return dark ? 0xFF5060A0u : 0xFFF0E0C0u;
    });
    // An icon: a soft disc with a ring, alpha fading out at the edge.
    IDirectDrawSurface7* icon = makeTexture(device, 64, D3DX_SF_A8R8G8B8, 1);
    // d is the distance from the centre, scaled so the texture's edge midpoints sit at 1. Alpha is
    // 1 - d²: at d = 0.5 it is 0.75, stored as 191, and the corners beyond d = 1 are fully clear.
    // Between d 0.55 and 0.7 the colour turns white to draw the ring.
    fillTexture(icon, [](float u, float v) {
        const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
        const float a = d >= 1.0f ? 0.0f : 1.0f - d * d;
        const bool ring = d > 0.55f && d < 0.7f;
        const std::uint32_t alpha = std::uint32_t(a * 255.0f);
        return alpha << 24 | (ring ? 0xFFFFFFu : 0xFFC020u);
    });

    context->Clear(3);
    device->BeginScene();
    // Lit textured quad (36-byte vertices: position, normal, colour, texture pair).
    device->SetTexture(0, checker);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
    // Diffuse colour is taken from the material, not from the vertices' white, so only the lights
    // and the texture decide the quad's colour.
    device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    // The quad is tessellated so that per-vertex lighting shows the lights' pools.
    const int n = 24;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            D3DLITVERTEX36 fan[4];
            const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                // Example: col 12, row 0, corner 0 gives u 0.5 and v 0, so x 0, y 2 and texture
                // coordinates (1, 0). The normal (0, 0, -1) faces the eye at z -6.
                const float u = float(col + corner[k][0]) / n, v = float(row + corner[k][1]) / n;
                fan[k] = {-2.0f + 4.0f * u, 2.0f - 4.0f * v, 0.0f, 0, 0, -1, 0xFFFFFFFF, u * 2, v * 2};
            }
            // Each cell is drawn as its own four-vertex fan, 24 × 24 = 576 draws in all.
            device->DrawPrimitive(D3DPT_TRIANGLEFAN,
                                  D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, fan, 4, 0);
        }
    // Wireframe line strip: a star drawn unlit over the quad.
    device->SetTexture(0, nullptr);
    // Lighting and depth testing are switched off so the star keeps its own vertex colour and is
    // drawn over the quad even where the turned quad lies in front of it.
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    D3DLVERTEX star[11];
    // Each step turns 0.8π (144°), so the points joined in order trace a five-pointed star. k = 10
    // reaches 8π, the starting point again, and this closes the outline with 11 vertices.
    for (int k = 0; k <= 10; ++k) {
        const float angle = float(k) * 3.14159265f * 0.8f, r = 1.6f;
        star[k] = {r * std::sin(angle), r * std::cos(angle), -0.2f, 0, 0xFFFFFF40, 0, 0, 0};
    }
    device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_LVERTEX, star, 11, 0);
    // Solid fill is restored so later draws are not wireframe; lighting and depth testing stay off
    // for the icon.
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
    // The blended icon, in screen space in the top-left corner.
    device->SetTexture(0, icon);
    // Both colour and alpha take argument 1 alone, which is the texture by default, so the icon
    // keeps its own colours and alpha.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The icon square is a fifth of the frame's height: 96 pixels at 480, covering pixels 16 to
    // 112 across and 40 to 136 down. Pre-transformed vertices give screen pixels directly and
    // bypass the matrices.
    const float s = float(height) / 5.0f, x0 = 16, y0 = 40;
    const D3DTLVERTEX quad[4] = {{x0, y0, 0.1f, 1, 0xFFFFFFFF, 0, 0, 0},
                                 {x0 + s, y0, 0.1f, 1, 0xFFFFFFFF, 0, 1, 0},
                                 {x0 + s, y0 + s, 0.1f, 1, 0xFFFFFFFF, 0, 1, 1},
                                 {x0, y0 + s, 0.1f, 1, 0xFFFFFFFF, 0, 0, 1}};
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, quad, 4, 0);
    // Blending is switched off again so that nothing drawn later is mixed with the frame.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    device->EndScene();
    // Both lines go through the context after EndScene and before Present; the second shows the
    // renderer name reported by platform::gfx::openGLRenderer.
    context->DrawText(0.02f, 0.02f, 0xFFFFFFFF,
                      "Quillmere gfx-smoke: 3 point lights (green one out of range)");
    context->DrawText(0.02f, 0.93f, 0xFFFFFF40, platform::gfx::openGLRenderer().c_str());
    context->Present(1);

    // The frame is fetched before the context is released, because it is read from that context.
    const QImage frame = platform::gfx::lastPresentedImage(context);
    checker->Release();
    icon->Release();
    device->Release();
    context->Release();
    // This default is the reason printed when no frame came back, since writePngFile is then never
    // called to fill it in.
    std::string problem = "nothing was presented";
    if (frame.isNull() || !toolcli::writePngFile(out, frame, problem)) {
        std::fprintf(stderr, "gfx-smoke: cannot write %s: %s\n", out.c_str(), problem.c_str());
        return 1;
    }
    std::printf("gfx-smoke: wrote %s (%dx%d)\n", out.c_str(), width, height);
    return 0;
}
