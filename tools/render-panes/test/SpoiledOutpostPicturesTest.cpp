// The demo outpost with numbers that cannot be drawn, as render-panes draws it: every item whose
// numbers are finite shows in every pane (its icon where it stands, an object's outline inside
// its box), whatever the other items hold.

#include "PaneViewForTest.h"
#include "PixelGroups.h"
#include "RenderPanes.h"
#include "SpoiledLevel.h"
#include "TestPictures.h"

#include <QImage>
#include <QLineEdit>
#include <algorithm>
#include <bit>
#include <cmath>
#include <dialogs/ObjectPropertiesDlg.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <platform/D3DX.h>
#include <platform/ModuleLoader.h>
#include <platform/RegistryStore.h>
#include <scene/TextureImages.h>
#include <scene/items/Billboard.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/LevelFile.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <view/SceneView.h>

namespace fs = std::filesystem;

// Named, not anonymous: the unity build joins this file with the other picture tests.
namespace spoiledoutpost {

constexpr std::uint32_t kNaN = 0x7FC00000;

using renderpanestest::IconPixel;
bool OutlinePixel(QRgb c) {
    return renderpanestest::WhitePixel(c);
}

// The largest 4-connected group of pixels passing `test` in `area`.
int LargestGroup(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    const std::vector<int> groups = renderpanestest::PixelGroups(image, area, test);
    return groups.empty() ? 0 : groups.front();
}

int CountPixels(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

// An item with an icon, where it stands.
struct Icon {
    std::string name;
    float at[3];
};

std::vector<Icon> IconsOf(const CZorScene2& scene) {
    std::vector<Icon> icons;
    auto add = [&](const std::string& name, const CBillboard& b) {
        icons.push_back({name, {b.m_vPosition[0], b.m_vPosition[1], b.m_vPosition[2]}});
    };
    if (scene.m_pLightSet)
        for (CZorLight2* l = scene.m_pLightSet->GetFirstLight(); l; l = l->m_pNext)
            add("light", *l);
    for (CZorSpawnPoint2* s = scene.m_pSpawnPoints; s; s = s->m_pNext)
        add("spawn point", *s);
    if (scene.m_pSoundManager)
        for (CZorSoundObject* s = scene.m_pSoundManager->m_pObjects; s; s = s->m_pNext)
            add("sound", *s);
    for (CZorParticleGenerator* g = scene.m_pParticleGenerators; g; g = g->m_pNext)
        add("particle generator", *g);
    if (scene.m_pPlayerStartMarker)
        add("player start", *scene.m_pPlayerStartMarker);
    return icons;
}

// Where a world point lands in a pane as last drawn; false when outside the pane's middle (or,
// in the perspective pane, behind the eye). A flat pane does not ask the depth: an item behind
// its eye is just what must not happen.
bool Project(const ViewPane& pane, const float world[3], QPointF& at) {
    D3DXMATRIX vp;
    const D3DXMATRIX view(pane.matView), projection(pane.matProj);
    D3DXMatrixMultiply(&vp, &view, &projection);
    const D3DXVECTOR4 in(world[0], world[1], world[2], 1.0f);
    D3DXVECTOR4 clip;
    D3DXVec4Transform(&clip, &in, &vp);
    if (!(clip.w > 1e-3f))
        return false;
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    if (!(std::fabs(x) < 0.9f && std::fabs(y) < 0.85f))
        return false;
    if (pane.nProjection == PROJ_PERSPECTIVE && !(clip.z / clip.w >= 0.0f && clip.z / clip.w <= 1.0f))
        return false;
    const float w = float(pane.rcView.right - pane.rcView.left),
                h = float(pane.rcView.bottom - pane.rcView.top);
    at = QPointF(float(pane.rcView.left) + (x + 1.0f) * 0.5f * w,
                 float(pane.rcView.top) + (1.0f - y) * 0.5f * h);
    return true;
}

// The screen rectangle of an object's box in a flat pane; empty when the box leaves the pane's
// middle.
QRect BoxArea(const ViewPane& pane, const CZorObject2& o) {
    QRectF area;
    for (int c = 0; c < 8; ++c) {
        const float corner[3] = {(c & 1) ? o.m_vMax[0] : o.m_vMin[0], (c & 2) ? o.m_vMax[1] : o.m_vMin[1],
                                 (c & 4) ? o.m_vMax[2] : o.m_vMin[2]};
        QPointF at;
        if (!Project(pane, corner, at))
            return {};
        area = area.isNull() ? QRectF(at, QSizeF(0, 0)) : area.united(QRectF(at, QSizeF(0, 0)));
    }
    return area.toAlignedRect().adjusted(-2, -2, 2, 2);
}

fs::path DemoOutpost() {
    return (fs::path(platform::executableFolder()) / ".." / "demo-game" / "levels" / "outpost.rif")
        .lexically_normal();
}

class SpoiledOutpostPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(DemoOutpost()))
            GTEST_SKIP() << "the demo game is not built here";
        renderpanes::OpenViewForTest(1400, 1100, view);
        if (IsSkipped() || HasFatalFailure())
            return;
        SetSceneGameFolder(DemoOutpost().parent_path().parent_path().string());
        dir = fs::temp_directory_path() / ("spoiled-outpost-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        clean = leveltest::ReadLevelBytes(DemoOutpost().string());
        ASSERT_FALSE(clean.empty());
    }
    void TearDown() override {
        if (view) {
            view->m_pScene = nullptr;
            scene.reset();
            view->ReleaseDevices();
        }
        SetHighlightMaterial(nullptr);
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }

    void Load(const fs::path& path) {
        view->m_pScene = nullptr;
        scene.reset();
        std::string error;
        scene.reset(renderpanes::LoadLevel(*view, path.string(), error));
        ASSERT_TRUE(scene) << error;
    }
    void LoadBytes(const leveltest::LevelBytes& bytes, const char* name) {
        const fs::path path = dir / (std::string(name) + ".rif");
        leveltest::WriteLevelFile(path.string(), bytes);
        Load(path);
    }
    // The names of the modules (or the placed objects) of the clean outpost.
    std::vector<std::string> Names(bool modules) {
        LoadBytes(clean, "clean");
        std::vector<std::string> names;
        for (CZorObject2* o = modules ? scene->m_pModules : scene->m_pObjects; o; o = o->m_pNext)
            names.emplace_back(o->GetName());
        return names;
    }
    QImage Draw(const std::string& name) {
        QImage image =
            renderpanes::Render(*view, scene.get(), false, 1).image.convertToFormat(QImage::Format_RGB32);
        KeepTestPicture(image, QString::fromStdString("spoiled-outpost-" + name));
        return image;
    }

    // Every item whose numbers can be drawn shows in every flat pane: each icon at its place,
    // each object's outline inside its box. In the perspective pane each icon the clean
    // outpost shows is still shown. Returns the icons and outlines found.
    int ExpectEverythingFiniteDrawn(const QImage& image, const QImage& cleanImage) {
        int found = 0;
        const std::vector<Icon> icons = IconsOf(*scene);
        EXPECT_GT(icons.size(), 10u);
        for (const ViewPane& pane : view->m_panes) {
            SCOPED_TRACE(ProjectionName(pane.nProjection));
            const bool flat = pane.nProjection != PROJ_PERSPECTIVE;
            const float pixelsPerUnit = float(pane.rcView.right - pane.rcView.left) / (pane.fZoom * 1000.0f);
            int projected = 0;
            for (const Icon& icon : icons) {
                QPointF at;
                if (!Project(pane, icon.at, at))
                    continue;
                ++projected;
                // The icons are 2000 units across; in the perspective pane, a few pixels of its
                // middle.
                const int half = flat ? int(std::ceil(1000.0f * pixelsPerUnit)) + 2 : 3;
                const QRect area(at.toPoint() - QPoint(half, half), QSize(2 * half + 1, 2 * half + 1));
                // Icons may overlap one another in a crowded flat pane: a good part of one is
                // enough; an item drawn nowhere leaves nothing.
                const int minimum = flat ? std::max(4, area.width() * area.height() / 40) : 6;
                if (!flat && LargestGroup(cleanImage, area, IconPixel) < minimum)
                    continue; // hidden behind a wall of the clean outpost
                EXPECT_GE(LargestGroup(image, area, IconPixel), minimum)
                    << icon.name << " at " << icon.at[0] << ", " << icon.at[1] << ", " << icon.at[2]
                    << " (pixel " << at.x() << ", " << at.y() << ")";
                ++found;
            }
            if (flat) {
                EXPECT_GE(projected, int(icons.size()) / 2) << "the pane shows too little of the level";
                for (CZorObject2* chain : {scene->m_pModules, scene->m_pObjects})
                    for (CZorObject2* o = chain; o; o = o->m_pNext) {
                        if (!scene::ObjectNumberFaults(*o).empty())
                            continue;
                        // An object smaller than an icon may lie under one.
                        const QRect area = BoxArea(pane, *o);
                        if (std::min(area.width(), area.height()) < 12)
                            continue;
                        EXPECT_GE(CountPixels(image, area, OutlinePixel),
                                  std::min(area.width(), area.height()) / 2)
                            << o->GetName() << " draws no outline inside its box";
                        ++found;
                    }
            }
        }
        return found;
    }

    platform::ScopedMemoryRegistry registry;
    std::unique_ptr<CSceneView> view;
    std::unique_ptr<CZorScene2> scene;
    fs::path dir;
    leveltest::LevelBytes clean;
};

TEST_F(SpoiledOutpostPicturesTest, EveryFiniteItemIsDrawnInEveryPane) {
    const std::vector<std::string> modules = Names(true);
    const std::vector<std::string> objects = Names(false);
    ASSERT_GE(modules.size(), 3u);
    ASSERT_GE(objects.size(), 3u);
    const QImage cleanImage = Draw("clean");
    EXPECT_GT(ExpectEverythingFiniteDrawn(cleanImage, cleanImage), 0);

    auto orientationNaN = [](const std::string& owner) {
        return leveltest::Spoil{leveltest::Spot::Orientation, owner, 0, kNaN};
    };
    std::vector<leveltest::Spoil> everyModule;
    for (const std::string& m : modules)
        everyModule.push_back(orientationNaN(m));

    struct Case {
        const char* name;
        std::vector<leveltest::Spoil> spoils;
        // Done to the loaded level before it is drawn (a designer's edit, a save, a reopen).
        std::function<void()> then;
        std::size_t undrawable; // modules and objects the open would name
    };
    const Case cases[] = {
        {"modules-nan", everyModule, nullptr, modules.size()},
        {"one-object-nan", {orientationNaN(objects[objects.size() / 2])}, nullptr, 1},
        {"module-fixed-saved-reopened", everyModule,
         [&] {
             // The designer types a rotation into the first module's empty orientation fields.
             CZorObject2* fixed = scene->m_pModules;
             dialogs::CObjectPropertiesDlg properties(nullptr, fixed);
             properties.EnsureInitialised();
             const char* typed[4] = {"0", "0", "0", "1"};
             for (int i = 0; i < 4; ++i) {
                 auto* edit = properties.findChild<QLineEdit*>(QString("orientation%1").arg(i));
                 ASSERT_TRUE(edit);
                 ASSERT_FALSE(edit->isReadOnly());
                 edit->setText(typed[i]);
                 edit->setModified(true);
             }
             properties.accept();
             ASSERT_EQ(properties.result(), QDialog::Accepted);
             const std::string name = fixed->GetName();
             const fs::path saved = dir / "fixed.rif";
             std::string cause;
             ASSERT_TRUE(scene::SaveLevelFile(*scene, saved.string(), &cause)) << cause;
             const leveltest::LevelBytes bytes = leveltest::ReadLevelBytes(saved.string());
             for (const std::string& m : modules)
                 EXPECT_EQ(leveltest::HoldsSpoil(bytes, orientationNaN(m)), m != name) << m;
             Load(saved);
         },
         modules.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBytes(leveltest::SpoilLevel(clean, c.spoils), c.name);
        if (c.then)
            c.then();
        if (HasFatalFailure())
            return;
        const std::vector<scene::UndrawableItem> named = scene::FindUndrawableNumbers(*scene);
        EXPECT_EQ(named.size(), c.undrawable);
        const QImage image = Draw(c.name);
        EXPECT_GT(ExpectEverythingFiniteDrawn(image, cleanImage), 0);
    }
}

} // namespace spoiledoutpost
