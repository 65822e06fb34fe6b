// Redraw times of the view on levels made in code: the four panes at 1280 x 1024 and a game
// frame at 1024 x 768, for the small wall level and for a field of many textured modules.

#include "RenderPanes.h"
#include "RenderTestSupport.h"
#include "ViewTestScene.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <bindings/ModuleBinder.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <platform/ProcessMemory.h>
#include <platform/RegistryStore.h>
#include <scene/RenderContext.h>
#include <scene/items/BillboardBatch.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorLight2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <tools/ImageFile.h>
#include <view/SceneView.h>

namespace {

// The last picture of a case, to look at (RENDER_PANES_BENCH_PICTURES=DIR), in the file the
// folder's bytes name.
void SavePicture(CSceneView& view, const std::string& path) {
    if (std::string why; !toolcli::writePngFile(path, view.displayedImage(), why))
        std::fprintf(stderr, "render_panes_benchmark: cannot write %s: %s\n", path.c_str(), why.c_str());
}

// How a module's squares lie: all on one another (one outline per module shows in the front
// pane), or side by side in rows of ten (every outline shows).
enum class Squares { Stacked, SideBySide };

CZorShape* FieldShape(int polygons, Squares squares) {
    if (squares == Squares::Stacked)
        return rendertest::FlatShape(
            std::vector<rendertest::PolygonSpec>(std::size_t(polygons), {4, 7, 0, 1}), 1000.0f);
    CZorShape* shape = rendertest::FlatShape(
        std::vector<rendertest::PolygonSpec>(std::size_t(polygons), {4, 7, 0, 1}), 200.0f);
    for (int k = 0; k < polygons; ++k)
        for (int corner = 0; corner < 4; ++corner) {
            float* v = &shape->m_Vertices[std::size_t(k * 4 + corner) * 3];
            v[0] += float(k % 10 - 5) * 450.0f;
            v[1] += float(k / 10 - 2) * 450.0f;
        }
    shape->m_fRadius = 2700.0f; // round the farthest corner, (2450, 1100)
    return shape;
}

// side x side modules, each a shape of `polygons` squares, spread over the plane z = 0.
CZorScene2* MakeField(IDirect3DDevice7* device, int side, int polygons, Squares squares = Squares::Stacked) {
    CZorScene2* scene = viewtest::MakeWallScene(device, true);
    CZorShape* lastShape = scene->m_pShapes;
    CZorObject2* lastModule = scene->m_pModules;
    while (lastModule && lastModule->m_pNext)
        lastModule = lastModule->m_pNext;
    const float spacing = 5000.0f;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            CZorShape* shape = FieldShape(polygons, squares);
            lastShape->m_pNext = shape;
            shape->m_pPrev = lastShape;
            lastShape = shape;
            CZorObject2* module =
                rendertest::MakeObject(device, shape, (float(i) - side / 2.0f) * spacing,
                                       (float(j) - side / 2.0f) * spacing, 8000.0f, true, scene->m_pTextures);
            // Linked behind the last one kept at hand: appending walks the whole chain.
            if (lastModule)
                AppendObject(lastModule, module);
            else
                scene->m_pModules = module;
            lastModule = module;
            ++scene->m_nModules;
        }
    scene->ComputeBoundingBox();
    scene->RebuildVisibilitySpheres();
    return scene;
}

void Run(benchmark::State& state, int width, int height, bool game, int side, int polygons,
         Squares squares = Squares::Stacked) {
    std::string error;
    std::unique_ptr<CSceneView> view(renderpanes::MakeView(width, height, error));
    if (!view) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<CZorScene2> owned(side == 0 ? viewtest::MakeWallScene(g_pD3DDevice)
                                                : MakeField(g_pD3DDevice, side, polygons, squares));
    CZorScene2* scene = owned.get();
    renderpanes::Render(*view, scene, game, 0); // set up, first frame
    if (game) {
        view->m_bGameMode = true;
        scene->PrepareGameMode();
    }
    for (auto _ : state)
        view->RenderAll(true, 0, true);
    // The last picture, to look at (RENDER_PANES_BENCH_PICTURES=DIR).
    if (const char* dir = std::getenv("RENDER_PANES_BENCH_PICTURES"))
        SavePicture(*view, std::string(dir) + "/" + (game ? "game" : "panes") + "-" + std::to_string(side) +
                               (squares == Squares::Stacked ? "" : "-side-by-side") + ".png");
    if (game) {
        scene->FreeModuleStateBlocks();
        view->m_bGameMode = false;
    }
    state.counters["polygons"] = double(side == 0 ? 1 : side * side * polygons + 1);
    view->ReleaseDevices();
}

// ---- Game frames whatever the level's lists and objects hold ----------------------------

// What the frames of a case hold at most beyond what was resident when they started: the
// kernel's high-water mark, brought down to the resident size first.
class FramePeakMemory {
public:
    FramePeakMemory() {
        platform::ProcessMemory::resetPeakResident();
        m_startKb = platform::ProcessMemory::residentKilobytes();
    }
    double MegabytesAbove() const {
        return double(platform::ProcessMemory::peakResidentKilobytes() - m_startKb) / 1024.0;
    }

private:
    long m_startKb = 0;
};

// A box-shaped module: two squares of side 4000, at z = -2000 and z = 2000, so that a camera
// can stand inside it.
CZorShape* RoomShape() {
    return rendertest::FlatShape({{4, 7, 0, 1, -2000.0f}, {4, 7, 0, 1, 2000.0f}}, 2000.0f);
}

// side x side small squares side by side in the plane z = 0: many vertices, little to fill.
CZorShape* GridShape(int side) {
    CZorShape* shape = rendertest::FlatShape(
        std::vector<rendertest::PolygonSpec>(std::size_t(side * side), {4, 7, 0, 1}), 20.0f);
    for (int k = 0; k < side * side; ++k)
        for (int corner = 0; corner < 4; ++corner) {
            float* v = &shape->m_Vertices[std::size_t(k * 4 + corner) * 3];
            v[0] += float(k % side - side / 2) * 60.0f;
            v[1] += float(k / side - side / 2) * 60.0f;
        }
    shape->m_fRadius = float(side) * 60.0f;
    return shape;
}

void LinkShape(CZorScene2& scene, CZorShape* shape) {
    shape->m_pNext = scene.m_pShapes;
    if (scene.m_pShapes)
        scene.m_pShapes->m_pPrev = shape;
    scene.m_pShapes = shape;
}

// The wall scene with a room whose visual-module list names one other module `entries` times,
// as a level's file may: the camera stands in the room, looking at the other module.
CZorScene2* RepeatedVisualScene(IDirect3DDevice7* device, int entries) {
    CZorScene2* scene = viewtest::MakeWallScene(device, true);
    CZorShape* roomShape = RoomShape();
    CZorShape* seenShape = GridShape(32);
    LinkShape(*scene, roomShape);
    LinkShape(*scene, seenShape);
    CZorObject2* room = rendertest::MakeObject(device, roomShape, 0, 0, -20000.0f, true, scene->m_pTextures);
    CZorObject2* seen = rendertest::MakeObject(device, seenShape, 0, 0, -14000.0f, true, scene->m_pTextures);
    room->m_dwObjectId = 901;
    seen->m_dwObjectId = 902;
    AppendObject(scene->m_pModules, room);
    AppendObject(scene->m_pModules, seen);
    scene->m_nModules += 2;
    std::vector<VISUALMODULE> list(std::size_t(entries), VISUALMODULE{902, seen, 0, 0});
    room->SetVisualModules(list.data(), std::uint32_t(list.size()));
    scene->ComputeBoundingBox();
    scene->RebuildVisibilitySpheres();
    const float camera[3] = {0, 0, -21000.0f};
    const float ahead[3] = {0, 0, 1};
    std::copy(ahead, ahead + 3, scene->m_vViewDir);
    scene->MoveCameraTo(camera);
    return scene;
}

// A scene of 10 x 10 modules and `objects` placed objects, the camera outside every module,
// so that the frame culls the modules by their spheres (those of every object among them).
CZorScene2* LostAmongObjectsScene(IDirect3DDevice7* device, int objects) {
    CZorScene2* scene = MakeField(device, 10, 20);
    CZorShape* crate = rendertest::FlatShape({{4, 7, 0, 1}, {4, 7, 0, 1, 50.0f}}, 50.0f);
    LinkShape(*scene, crate);
    CZorObject2* last = nullptr;
    for (int i = 0; i < objects; ++i) {
        CZorObject2* o =
            rendertest::MakeObject(device, crate, float(i % 200 - 100) * 250.0f, float(i / 200 % 10) * 300.0f,
                                   float(i / 2000) * 2500.0f, false, scene->m_pTextures);
        if (last)
            AppendObject(last, o);
        else if (scene->m_pObjects)
            AppendObject(scene->m_pObjects, o);
        else
            scene->m_pObjects = o;
        last = o;
        ++scene->m_nObjects;
    }
    scene->ComputeBoundingBox();
    scene->RebuildVisibilitySpheres();
    scene->m_pCurrentModule = nullptr;
    scene->m_vCameraPos[0] = 0;
    scene->m_vCameraPos[1] = -60000.0f;
    scene->m_vCameraPos[2] = -40000.0f;
    return scene;
}

// Game frames at 1024 x 768 of a scene made by `make`: the time of a frame and the most
// memory the frames took above what the scene held before them.
template <typename Make> void RunGameFrames(benchmark::State& state, Make make) {
    std::string error;
    std::unique_ptr<CSceneView> view(renderpanes::MakeView(1024, 768, error));
    if (!view) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<CZorScene2> scene(make(g_pD3DDevice));
    view->m_pScene = scene.get();
    view->m_bGameMode = true;
    view->LayoutPanes(0, 0, view->width(), view->height());
    scene->PrepareGameMode();
    view->SetupProjection(view->m_gamePane);
    view->SetupViewMatrix(view->m_gamePane);
    view->RenderAll(true, 0, true); // the first frame makes the textures' device copies
    FramePeakMemory memory;
    for (auto _ : state)
        view->RenderAll(true, 0, true);
    state.counters["frame_MB"] = memory.MegabytesAbove();
    state.counters["objects"] = double(g_RenderStats.dwObjects);
    state.counters["polygons"] = double(g_RenderStats.dwPolygons);
    scene->FreeModuleStateBlocks();
    view->m_bGameMode = false;
    view->m_pScene = nullptr;
    view->ReleaseDevices();
}

// One module listed 1 to 100,000 times in the current module's visual-module list.
void BM_GameFrameRepeatedVisualModule(benchmark::State& state) {
    const int entries = int(state.range(0));
    RunGameFrames(state,
                  [entries](IDirect3DDevice7* device) { return RepeatedVisualScene(device, entries); });
    state.counters["entries"] = entries;
}

// No module holds the camera: every module is culled by its sphere, among 20,000 placed
// objects' spheres.
void BM_GameFrameWithoutCurrentModule(benchmark::State& state) {
    const int objects = int(state.range(0));
    RunGameFrames(state,
                  [objects](IDirect3DDevice7* device) { return LostAmongObjectsScene(device, objects); });
}

void BM_FourPanesWall(benchmark::State& state) {
    Run(state, 1280, 1024, false, 0, 0);
}
void BM_GameFrameWall(benchmark::State& state) {
    Run(state, 1024, 768, true, 0, 0);
}
void BM_FourPanesField(benchmark::State& state) {
    Run(state, 1280, 1024, false, int(state.range(0)), 50);
}
// The same number of polygons, none on another: what a level of as many distinct polygons
// costs (the stacked field's copies are drawn once per module in the flat panes).
void BM_FourPanesSideBySideField(benchmark::State& state) {
    Run(state, 1280, 1024, false, int(state.range(0)), 50, Squares::SideBySide);
}
void BM_GameFrameField(benchmark::State& state) {
    Run(state, 1024, 768, true, int(state.range(0)), 50);
}

// The wall level with `count` lights in a square grid over the plane z = 0 around it, one icon
// each in every pane: what a level of many lights costs a full redraw. The second argument is
// how the icons go to the device: 0 a run of one kind as one quad and the icons' matrices (the
// device's instancing), 1 as one list of triangles in world space (a device without it), 2
// every icon on its own (the same picture, one draw each).
void BM_FourPanesLights(benchmark::State& state) {
    const auto mode = CBillboardBatch::Mode(state.range(1));
    CBillboardBatch::SetMode(mode);
    std::string error;
    std::unique_ptr<CSceneView> view(renderpanes::MakeView(1280, 1024, error));
    if (!view) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<CZorScene2> scene(viewtest::MakeWallScene(g_pD3DDevice));
    const int count = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        auto* light = new CZorLight2;
        light->m_vLightPosition[0] = float(i % side - side / 2) * 300.0f;
        light->m_vLightPosition[1] = float(i / side - side / 2) * 300.0f;
        light->m_vLightPosition[2] = 0.0f;
        light->m_Light.dvPosition = {light->m_vLightPosition[0], light->m_vLightPosition[1], 0.0f};
        scene->m_pLightSet->AddLight(light);
    }
    for (int a = 0; a < 2; ++a) {
        scene->m_vBoxMin[a] = -float(side) * 150.0f - 1000.0f;
        scene->m_vBoxMax[a] = float(side) * 150.0f + 1000.0f;
    }
    renderpanes::Render(*view, scene.get(), false, 0); // set up, first frame
    for (auto _ : state)
        view->RenderAll(true, 0, true);
    if (const char* dir = std::getenv("RENDER_PANES_BENCH_PICTURES"))
        SavePicture(*view, std::string(dir) + "/lights-" + std::to_string(count) + "-" +
                               std::to_string(state.range(1)) + ".png");
    state.counters["lights"] = count;
    state.SetLabel(mode == CBillboardBatch::Mode::Instanced ? "instanced"
                   : mode == CBillboardBatch::Mode::List    ? "list"
                                                            : "one by one");
    view->ReleaseDevices();
    CBillboardBatch::SetMode(CBillboardBatch::Mode::Instanced);
}

// One pane of the field redrawn alone (as during mouse work), presented: where a full
// redraw's time goes, pane by pane (0 perspective, 1 front, 2 top, 3 left in the default
// layout).
void BM_PaneField(benchmark::State& state) {
    std::string error;
    std::unique_ptr<CSceneView> view(renderpanes::MakeView(1280, 1024, error));
    if (!view) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<CZorScene2> scene(MakeField(g_pD3DDevice, 100, 50));
    renderpanes::Render(*view, scene.get(), false, 0);
    const int pane = int(state.range(0));
    for (auto _ : state)
        view->RenderPane(pane);
    state.SetLabel(ProjectionName(view->m_panes[pane].nProjection));
    view->ReleaseDevices();
}

// Picking on the field: a click in the perspective pane (the ray from the camera), a click in
// the front pane (the line along the depth axis), and a rubber band over the whole top pane.
// BandScan is the yardstick of the band: every world-space vertex of every object tested against
// the band's four planes, an object counted when all of its vertices lie inside.
enum class Pick { Ray, Segment, Band, BandScan };

int ScanBand(CZorScene2& scene, const D3DVECTOR band[4]) {
    float planes[4][4];
    for (int k = 0; k < 4; ++k) {
        const D3DVECTOR& a = band[k];
        const D3DVECTOR& b = band[(k + 1) % 4];
        planes[k][0] = b.x - a.x;
        planes[k][1] = b.y - a.y;
        planes[k][2] = b.z - a.z;
        planes[k][3] = -(planes[k][0] * a.x + planes[k][1] * a.y + planes[k][2] * a.z);
    }
    int inside = 0;
    for (CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext) {
            void* data = nullptr;
            DWORD size = 0;
            if (!o->m_pVertexBuffer || o->m_pVertexBuffer->Lock(DDLOCK_READONLY, &data, &size) != 0)
                continue;
            const auto* v = static_cast<const D3DLITVERTEX36*>(data);
            const std::size_t count = size / sizeof(D3DLITVERTEX36);
            bool all = count > 0;
            for (std::size_t i = 0; i < count && all; ++i)
                for (const float* p : planes)
                    all = all && p[0] * v[i].x + p[1] * v[i].y + p[2] * v[i].z + p[3] >= 0;
            o->m_pVertexBuffer->Unlock();
            inside += all ? 1 : 0;
        }
    return inside;
}

void RunPick(benchmark::State& state, Pick kind) {
    std::string error;
    std::unique_ptr<CSceneView> view(renderpanes::MakeView(1280, 1024, error));
    if (!view) {
        state.SkipWithError(error.c_str());
        return;
    }
    CZorScene2* scene = MakeField(g_pD3DDevice, int(state.range(0)), 50);
    renderpanes::Render(*view, scene, false, 0);
    auto world = [&](int pane, float fx, float fy) {
        ViewPane& p = view->m_panes[pane];
        float point[3] = {p.rcView.left + fx * float(p.rcView.right - p.rcView.left),
                          p.rcView.top + fy * float(p.rcView.bottom - p.rcView.top), 0};
        view->ScreenToWorld(p, point);
        return D3DVECTOR{point[0], point[1], point[2]};
    };
    const D3DVECTOR ahead = world(0, 0.5f, 0.5f);
    D3DVECTOR a = world(1, 0.5f, 0.5f), b = a;
    a.z = 0, b.z = 1; // the front pane's depth axis
    // The band round the whole level as the top pane sees it (x across, z up and down).
    const float* lo = scene->m_vBoxMin;
    const float* hi = scene->m_vBoxMax;
    const float y = lo[1] - 10.0f;
    const D3DVECTOR band[4] = {{lo[0] - 1, y, hi[2] + 1},
                               {hi[0] + 1, y, hi[2] + 1},
                               {hi[0] + 1, y, lo[2] - 1},
                               {lo[0] - 1, y, lo[2] - 1}};
    int selected = 0;
    for (auto _ : state) {
        switch (kind) {
        case Pick::Ray:
            scene->PickRay(ahead, SEL_POLYGONS);
            break;
        case Pick::Segment:
            scene->PickSegment(a, b, SEL_POLYGONS);
            break;
        case Pick::Band:
            // From an empty selection, as a designer starts a band: clearing the last one's
            // marks is not part of it.
            state.PauseTiming();
            scene->DeleteSelection();
            state.ResumeTiming();
            scene->DoRectSelection(band, D3DVECTOR{0, 1, 0}, SEL_OBJECTS);
            break;
        case Pick::BandScan:
            selected = ScanBand(*scene, band);
            break;
        }
        if (kind != Pick::BandScan)
            selected =
                scene->m_pSelection ? int(scene->m_pSelection->CountOfType(kind == Pick::Band ? 1 : 0)) : 0;
    }
    state.counters["selected"] = selected;
    state.counters["polygons"] = double(state.range(0) * state.range(0) * 50 + 1);
    view->ReleaseDevices();
}

void BM_PickRayField(benchmark::State& state) {
    RunPick(state, Pick::Ray);
}
void BM_PickSegmentField(benchmark::State& state) {
    RunPick(state, Pick::Segment);
}
void BM_RubberBandField(benchmark::State& state) {
    RunPick(state, Pick::Band);
}

BENCHMARK(BM_PickRayField)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickSegmentField)->Arg(100)->Unit(benchmark::kMillisecond);
void BM_RubberBandScanField(benchmark::State& state) {
    RunPick(state, Pick::BandScan);
}

BENCHMARK(BM_RubberBandField)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RubberBandScanField)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourPanesWall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameWall)->Unit(benchmark::kMillisecond);
// 20 x 20 modules of 50 squares: 20,000 polygons; 100 x 100: 500,000.
BENCHMARK(BM_FourPanesField)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourPanesSideBySideField)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameField)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameRepeatedVisualModule)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_GameFrameWithoutCurrentModule)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(false);
BENCHMARK(BM_PaneField)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// 65,535 lights: as many as a level's light numbers run to.
BENCHMARK(BM_FourPanesLights)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({65535, 0})
    ->Args({65535, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    platform::RegistryStore::useMemory();
    QApplication app(argc, argv);
    if (!bindings::BindGameLibraries())
        return 1;
    renderpanes::InstallHighlightMaterial();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
