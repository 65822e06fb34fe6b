// The demo levels drawn from cameras all over every module, against the plain path: the
// perspective pane's sphere culling never changes its picture, and game mode draws every
// placed object and spawn point standing in a module it draws, and none outside what it draws.

#include "PaneViewForTest.h"
#include "RenderPanes.h"
#include "RenderTestSupport.h"
#include "TestPictures.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <platform/GfxSupport.h>
#include <platform/ModuleLoader.h>
#include <platform/RegistryStore.h>
#include <scene/RenderContext.h>
#include <scene/TextureImages.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/LevelFile.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <utility>
#include <vector>
#include <view/SceneView.h>

namespace fs = std::filesystem;

// Named, not anonymous: the unity build joins this file with the other picture tests.
namespace demooracles {

fs::path DemoGame() {
    return (fs::path(platform::executableFolder()) / ".." / "demo-game").lexically_normal();
}

std::vector<fs::path> DemoLevelFiles() {
    std::vector<fs::path> levels;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(DemoGame() / "levels", ec))
        if (e.path().extension() == ".rif")
            levels.push_back(e.path());
    std::sort(levels.begin(), levels.end());
    return levels;
}

struct Point {
    float v[3];
};

// Cameras inside a module's box (near its walls, floor and ceiling as well as in the middle)
// and just outside each of its four walls.
std::vector<Point> CamerasIn(const CZorObject2& m, bool outsideToo) {
    std::vector<Point> points;
    auto at = [&](int a, float f) { return m.m_vMin[a] + (m.m_vMax[a] - m.m_vMin[a]) * f; };
    for (float fx : {0.08f, 0.5f, 0.92f})
        for (float fz : {0.08f, 0.5f, 0.92f})
            for (float fy : {0.25f, 0.8f})
                points.push_back({{at(0, fx), at(1, fy), at(2, fz)}});
    if (outsideToo)
        for (int a : {0, 2})
            for (float side : {-1.0f, 1.0f}) {
                Point p{{at(0, 0.5f), at(1, 0.5f), at(2, 0.5f)}};
                p.v[a] = side < 0 ? m.m_vMin[a] - 800.0f : m.m_vMax[a] + 800.0f;
                points.push_back(p);
            }
    return points;
}

// Level, straight along each axis of the floor, across the diagonals and up and down a little
// (y grows downwards in the levels).
const float kDirections[][3] = {{1, 0, 0},
                                {-1, 0, 0},
                                {0, 0, 1},
                                {0, 0, -1},
                                {0.7f, 0.3f, 0.7f},
                                {-0.7f, -0.3f, 0.7f},
                                {0.7f, -0.2f, -0.7f},
                                {-0.7f, 0.2f, -0.7f}};

int PixelsThatDiffer(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class DemoLevelOraclesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (DemoLevelFiles().empty())
            GTEST_SKIP() << "the demo game is not built here";
        ASSERT_TRUE(bindings::BindGameLibraries());
        previousFolder = GetSceneGameFolder();
        folderSet = true;
        SetSceneGameFolder(DemoGame().string());
    }
    void TearDown() override {
        if (folderSet)
            SetSceneGameFolder(previousFolder);
    }
    platform::ScopedMemoryRegistry registry;
    std::string previousFolder;
    bool folderSet = false;
};

// The perspective pane with the sphere culling and with every item taken (a scene without
// spheres leaves nothing out): the same picture, pixel for pixel, from every camera, with a
// placed object moved into each module after the spheres were made.
TEST_F(DemoLevelOraclesTest, CullingNeverChangesThePerspectivePicture) {
    std::unique_ptr<CSceneView> view;
    renderpanes::OpenViewForTest(240, 180, view);
    if (IsSkipped() || HasFatalFailure())
        return;
    int compared = 0;
    for (const fs::path& level : DemoLevelFiles()) {
        SCOPED_TRACE(level.filename().string());
        std::string error;
        std::unique_ptr<CZorScene2> scene(renderpanes::LoadLevel(*view, level.string(), error));
        ASSERT_TRUE(scene) << error;
        view->m_pScene = scene.get();
        view->ResetPanes();
        int perspective = -1;
        for (int i = 0; i < 4; ++i)
            if (view->m_panes[i].nProjection == PROJ_PERSPECTIVE)
                perspective = i;
        ASSERT_GE(perspective, 0);
        view->m_bMaximized = true;
        for (int i = 0; i < 4; ++i)
            view->m_panes[i].bEnabled = i == perspective;
        ViewPane& pane = view->m_panes[perspective];
        ASSERT_TRUE(view->m_bVisibilityChecks);
        ASSERT_NE(pane.dwFlags & RF_VISIBILITYCHECKS, 0u);
        const std::uint32_t spheres = scene->m_nSpheres;
        ASSERT_GT(spheres, 0u);

        auto draw = [&](bool culling) {
            scene->m_nSpheres = culling ? spheres : 0;
            view->RenderAll(true, 0, true);
            scene->m_nSpheres = spheres;
            return view->displayedImage().convertToFormat(QImage::Format_RGB32);
        };
        view->RenderAll(true, 0, true); // the first frame makes the textures' device copies
        std::vector<CZorObject2*> placed;
        for (CZorObject2* o = scene->m_pObjects; o; o = o->m_pNext)
            placed.push_back(o);
        ASSERT_FALSE(placed.empty());
        int worst = 0;
        std::size_t next = 0;
        for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
            // A placed object is moved into the middle of the module its cameras stand in, and
            // back after them, with no drawing between: the culling must find it where it now is.
            CZorObject2* moved = placed[next++ % placed.size()];
            float by[3];
            for (int a = 0; a < 3; ++a)
                by[a] = (m->m_vMin[a] + m->m_vMax[a]) * 0.5f - moved->m_vPosition[a];
            moved->MoveBy(by[0], by[1], by[2]);
            for (const Point& camera : CamerasIn(*m, true))
                for (const auto& direction : kDirections) {
                    std::copy(camera.v, camera.v + 3, scene->m_vCameraPos);
                    std::copy(direction, direction + 3, scene->m_vViewDir);
                    view->SetupProjection(pane);
                    view->SetupViewMatrix(pane);
                    const QImage culled = draw(true);
                    const QImage plain = draw(false);
                    const QRect area(QPoint(pane.rcView.left, pane.rcView.top),
                                     QPoint(pane.rcView.right - 1, pane.rcView.bottom - 1));
                    const int differ = PixelsThatDiffer(culled, plain, area);
                    ++compared;
                    if (differ > worst) {
                        worst = differ;
                        const std::string name = level.stem().string() + "-" + m->GetName();
                        KeepTestPicture(culled, QString::fromStdString("culling-" + name + "-culled"));
                        KeepTestPicture(plain, QString::fromStdString("culling-" + name + "-plain"));
                    }
                    EXPECT_EQ(differ, 0) << "camera in or near " << m->GetName() << " at " << camera.v[0]
                                         << ", " << camera.v[1] << ", " << camera.v[2] << " looking "
                                         << direction[0] << ", " << direction[1] << ", " << direction[2]
                                         << ", " << moved->GetName() << " moved into the module";
                }
            moved->MoveBy(-by[0], -by[1], -by[2]);
        }
        view->m_pScene = nullptr;
    }
    EXPECT_GT(compared, 100);
    view->ReleaseDevices();
}

// An item of the game frame: a placed object or a spawn point, shown or hidden.
struct Item {
    std::string name;
    const float* position;
    std::function<void(bool)> show;
};

bool Holds(const float lo[3], const float hi[3], const float p[3]) {
    for (int a = 0; a < 3; ++a)
        if (!(lo[a] <= p[a] && p[a] <= hi[a]))
            return false;
    return true;
}

// Game mode, from every camera inside every module: each placed object and spawn point is
// drawn alone (everything else hidden) and counted by the draws the frame makes. One standing
// in the current module or one of its visual modules (on a face included) is drawn; one outside
// the box over those modules is not.
TEST_F(DemoLevelOraclesTest, GameModeDrawsEveryItemStandingInADrawnModule) {
    renderpanes::LoadIconImages(); // the spawn points' icons, as the program has them
    rendertest::TargetRig rig(platform::gfx::BackendKind::Recording, 64);
    ASSERT_NE(rig.device, nullptr);
    int drawnInModules = 0;
    for (const fs::path& level : DemoLevelFiles()) {
        SCOPED_TRACE(level.filename().string());
        g_RenderContext = RENDERCONTEXT{};
        scene::LevelRead read = scene::ReadLevelFile(level.string(), rig.device);
        ASSERT_TRUE(read) << read.reason;
        CZorScene2& scene = *read.scene;
        std::vector<Item> items;
        for (CZorObject2* o = scene.m_pObjects; o; o = o->m_pNext)
            items.push_back({o->GetName(), o->m_vPosition, [o](bool on) { o->m_bShown = on ? 1 : 0; }});
        for (CZorSpawnPoint2* s = scene.m_pSpawnPoints; s; s = s->m_pNext)
            items.push_back({"spawn point at " + std::to_string(s->m_vPosition[0]) + ", " +
                                 std::to_string(s->m_vPosition[2]),
                             s->m_vPosition, [s](bool on) { s->m_bVisible = on ? 1 : 0; }});
        ASSERT_GT(items.size(), 2u);
        // The draws of one frame with only `shown` (or nothing) shown. The lights flicker and
        // the particle generators emit at random: they are left out of the counted frames.
        CLightSet* lights = std::exchange(scene.m_pLightSet, nullptr);
        CZorParticleGenerator* generators = std::exchange(scene.m_pParticleGenerators, nullptr);
        auto draws = [&](const Item* shown) {
            for (Item& item : items)
                item.show(&item == shown);
            platform::gfx::clearRecording();
            scene.RenderGame(0, 1000);
            // Icons of one texture go in one draw: what grows is its count (the last number of
            // each draw: vertices, or icons of an instanced draw).
            std::size_t drawn = 0;
            for (const std::string& call : rendertest::CallsStartingWith("DrawPrimitive")) {
                const std::size_t comma = call.find_last_of(',');
                drawn += comma == std::string::npos ? 1 : std::stoul(call.substr(comma + 1));
            }
            platform::gfx::clearRecording();
            return drawn;
        };
        for (CZorObject2* m = scene.m_pModules; m; m = m->m_pNext)
            for (const Point& camera : CamerasIn(*m, false)) {
                SCOPED_TRACE(std::string("camera in ") + m->GetName() + " at " + std::to_string(camera.v[0]) +
                             ", " + std::to_string(camera.v[1]) + ", " + std::to_string(camera.v[2]));
                std::copy(camera.v, camera.v + 3, scene.m_vCameraPos);
                scene.m_pCurrentModule = nullptr;
                scene.PrepareGameMode();
                const std::size_t baseline = draws(nullptr);
                const CZorObject2* current = scene.m_pCurrentModule;
                if (!current) {
                    ADD_FAILURE() << "no module holds the camera";
                    continue;
                }
                std::vector<const CZorObject2*> drawn{current};
                for (std::uint32_t i = 0; i < current->m_nVisualCount; ++i)
                    if (current->m_pVisualModules[i].pObject)
                        drawn.push_back(current->m_pVisualModules[i].pObject);
                float lo[3], hi[3];
                std::copy(current->m_vMin, current->m_vMin + 3, lo);
                std::copy(current->m_vMax, current->m_vMax + 3, hi);
                for (const CZorObject2* d : drawn)
                    for (int a = 0; a < 3; ++a) {
                        lo[a] = std::min(lo[a], d->m_vMin[a]);
                        hi[a] = std::max(hi[a], d->m_vMax[a]);
                    }
                for (const Item& item : items) {
                    const bool standsInDrawn =
                        std::any_of(drawn.begin(), drawn.end(), [&](const CZorObject2* d) {
                            return Holds(d->m_vMin, d->m_vMax, item.position);
                        });
                    const bool isDrawn = draws(&item) > baseline;
                    if (standsInDrawn) {
                        EXPECT_TRUE(isDrawn) << item.name << " stands in a drawn module";
                        drawnInModules += isDrawn;
                    } else if (!Holds(lo, hi, item.position)) {
                        EXPECT_FALSE(isDrawn) << item.name << " stands outside every drawn module";
                    }
                }
            }
        for (Item& item : items)
            item.show(true);
        scene.m_pLightSet = lights;
        scene.m_pParticleGenerators = generators;
    }
    EXPECT_GT(drawnInModules, 100);
}

} // namespace demooracles
