// The editor drawing of a generated level: a grid of modules with placed objects among them,
// drawn in chain order and through the sphere visibility with distance sorting. On OpenGL
// when it is available (what a pane costs), else on the recording device (what the scene's
// own walk costs).

#include "RenderTestSupport.h"

#include <benchmark/benchmark.h>
#include <platform/D3DTypes.h>
#include <platform/D3DX.h>
#include <platform/DebugOutput.h>
#include <scene/RenderContext.h>
#include <scene/ZorTextureList.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/ZorScene2.h>

using namespace rendertest;

namespace {

constexpr int kGrid = 20;          // kGrid × kGrid modules
constexpr int kObjectsPerRow = 10; // placed objects per row of modules
constexpr float kSpacing = 400.0f;

void BM_SceneRender(benchmark::State& state) {
    platform::DebugCapture quiet;
    const bool sorted = state.range(0) != 0;
    const bool openGL = platform::gfx::openGLAvailable();
    TargetRig rig(openGL ? platform::gfx::BackendKind::OpenGL : platform::gfx::BackendKind::Recording, 256);
    if (!rig.device) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DDevice7* device = rig.device;
    // A module of six walls of two textures and a placed object of two.
    std::unique_ptr<CZorShape> room(FlatShape(
        {{4, 7, 0, 1}, {4, 7, 0, 1}, {4, 7, 0x20, 2}, {3, 7, 0, 2}, {4, 7, 0, 1}, {3, 8, 0, 1}}, 150));
    std::unique_ptr<CZorShape> crate(FlatShape({{4, 7, 0, 2}, {4, 7, 0, 2}}, 20));
    g_RenderContext = RENDERCONTEXT{};
    std::uint64_t polygons = 0;
    {
        CZorScene2 scene(device);
        scene.m_pTextures = new CZorTextureList;
        scene.m_pTextures->Add("stone", 1);
        scene.m_pTextures->Add("metal", 2);
        for (int row = 0; row < kGrid; ++row)
            for (int col = 0; col < kGrid; ++col) {
                CZorObject2* m = MakeObject(device, room.get(), col * kSpacing, 0, row * kSpacing, true,
                                            scene.m_pTextures);
                if (scene.m_pModules)
                    AppendObject(scene.m_pModules, m);
                else
                    scene.m_pModules = m;
                polygons += 6;
                if (col < kObjectsPerRow) {
                    CZorObject2* o = MakeObject(device, crate.get(), col * kSpacing * 2 + 100, 0,
                                                row * kSpacing + 100, false, scene.m_pTextures);
                    if (scene.m_pObjects)
                        AppendObject(scene.m_pObjects, o);
                    else
                        scene.m_pObjects = o;
                    polygons += 2;
                }
            }
        scene.RebuildVisibilitySpheres();
        // From one corner of the level looking across it.
        scene.m_vCameraPos[0] = -500;
        scene.m_vCameraPos[2] = -500;
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 eye(-500, 0, -500), at(kGrid * kSpacing / 2, 0, kGrid * kSpacing / 2), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 4, 1, 10, 20000);
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
        const std::uint32_t flags =
            RF_FULLTEXTURING | RF_FULLLIGHTING | RF_PERSPECTIVE | (sorted ? RF_VISIBILITYCHECKS : 0u);
        for (auto _ : state) {
            device->BeginScene();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            scene.BeginRender(flags);
            scene.Render(flags);
            scene.EndRender(flags);
            device->EndScene();
            if (!openGL) {
                // The recording device keeps every call: empty it outside the measurement.
                state.PauseTiming();
                platform::gfx::clearRecording();
                state.ResumeTiming();
            }
        }
    }
    state.SetLabel(std::string(openGL ? "opengl " + platform::gfx::openGLRenderer() : "recording") +
                   (sorted ? ", sorted" : ", chain order"));
    state.counters["polygons"] = static_cast<double>(polygons);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_SceneRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
