// What the panes show of a small level with spawn points, lights, a sound and a particle
// generator at known places: an icon where each item stands in every pane that sees it, and the
// same picture after the selection, full lighting or game mode were drawn, apart from the
// selection in its own colour.

#include "PaneViewForTest.h"
#include "PixelGroups.h"
#include "RenderPanes.h"
#include "RenderTestSupport.h"
#include "TestPictures.h"
#include "ViewTestScene.h"

#include <QImage>
#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <platform/D3DX.h>
#include <platform/GfxSupport.h>
#include <platform/RegistryStore.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <vector>
#include <view/SceneView.h>

namespace {

enum class Kind { SpawnPoint, Light, Sound, ParticleGenerator, PlayerStart };

struct Item {
    const char* name;
    Kind kind;
    float position[3];
    std::uint32_t npcType; // spawn points only
    float size = 2000.0f;  // width and height of the icon
};

// Apart from one another by more than an icon (2000 units) in every flat pane, clear of the
// wall (x, y within 2000 at z = 0) and of the second wall below it.
const Item kItems[] = {
    {"Vessid spawn", Kind::SpawnPoint, {-7000, -5000, 4000}, 1},
    {"Marine spawn", Kind::SpawnPoint, {7000, -5000, -4000}, 7},
    {"Tharok spawn", Kind::SpawnPoint, {0, 6000, 7000}, 2},
    {"first light", Kind::Light, {-7000, 5000, -6000}, 0},
    {"second light", Kind::Light, {5000, 7000, 2000}, 0},
    {"sound", Kind::Sound, {-3500, 3500, -7000}, 0},
    {"particle generator", Kind::ParticleGenerator, {3500, -3000, 6000}, 0},
    {"player start", Kind::PlayerStart, {viewtest::kMarkerX, 0, 0}, 0, 1000.0f},
};

using renderpanestest::IconPixel;
using renderpanestest::WhitePixel;

// The sizes of the 4-connected groups of icon pixels in `area`, largest first.
std::vector<int> IconBlobs(const QImage& image, const QRect& area) {
    return renderpanestest::PixelGroups(image, area, IconPixel);
}

// More than `tolerance` apart in a channel.
bool Differ(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

class PanePicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderpanes::OpenViewForTest(1000, 800, view);
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = viewtest::MakeWallScene(g_pD3DDevice, true);
        // A second wall, below the first, whose outline no selection touches.
        auto* shape = rendertest::FlatShape({{4, 7, 0, 1}}, 1000.0f);
        shape->m_pNext = scene->m_pShapes->m_pNext;
        scene->m_pShapes->m_pNext = shape;
        CZorObject2* other =
            rendertest::MakeObject(g_pD3DDevice, shape, 0, 9000, 0, true, scene->m_pTextures);
        scene->m_pModules->m_pNext = other;
        other->m_pPrev = scene->m_pModules;
        ++scene->m_nModules;
        AddItems();
        scene->RebuildVisibilitySpheres();
        // The flat panes' eyes stand just outside the level's box: it holds every item.
        for (int a = 0; a < 3; ++a) {
            scene->m_vBoxMin[a] = -10000.0f;
            scene->m_vBoxMax[a] = 10000.0f;
        }
        view->m_pScene = scene;
        view->ResetPanes();
        // Every flat pane looks at the level's middle, 24000 units across.
        renderpanes::CentreFlatPanes(*view, 24.0f);
    }
    void TearDown() override {
        if (view) {
            view->m_pScene = nullptr;
            delete scene;
            view->ReleaseDevices();
        }
        SetHighlightMaterial(nullptr);
    }

    void AddItems() {
        IDirect3DDevice7* device = g_pD3DDevice;
        CZorSpawnPoint2* lastSpawn = nullptr;
        for (const Item& item : kItems) {
            switch (item.kind) {
            case Kind::SpawnPoint: {
                auto* s = new CZorSpawnPoint2;
                s->m_dwNpcType = item.npcType;
                std::copy(item.position, item.position + 3, s->m_vPosition);
                s->CreateBillboard(device);
                s->LoadTexture();
                if (lastSpawn) {
                    lastSpawn->m_pNext = s;
                    s->m_pPrev = lastSpawn;
                } else {
                    scene->m_pSpawnPoints = s;
                }
                lastSpawn = s;
                break;
            }
            case Kind::Light: {
                auto* light = new CZorLight2;
                std::copy(item.position, item.position + 3, light->m_vLightPosition);
                light->m_Light.dvPosition = {item.position[0], item.position[1], item.position[2]};
                light->m_dwLocalFlags |= LIGHT_LOCAL_RUNTIME;
                light->m_dwRange = 5000;
                light->m_Light.dvRange = 5000.0f;
                light->m_Light.dcvDiffuse = {1.0f, 0.2f, 0.2f, 0.0f};
                scene->m_pLightSet->AddLight(light);
                break;
            }
            case Kind::Sound: {
                if (!scene->m_pSoundManager)
                    scene->m_pSoundManager = new CZorSoundManager;
                auto* sound = new CZorSoundObject;
                sound->Create(device, item.position, 1, "SoundSource", 2000.0f, -2000.0f, true, 0.0f, 5);
                sound->LoadTexture();
                scene->m_pSoundManager->AddObject(sound);
                break;
            }
            case Kind::ParticleGenerator: {
                auto* g = new CZorParticleGenerator;
                g->Init(device, "sparks", item.position);
                g->m_pNext = scene->m_pParticleGenerators;
                scene->m_pParticleGenerators = g;
                break;
            }
            case Kind::PlayerStart:
                break; // the wall scene's own marker
            }
        }
    }

    QImage Draw(const char* name) {
        view->RenderAll(true, 0, true); // the first drawing makes the textures' device copies
        view->RenderAll(true, 0, true);
        QImage image = view->displayedImage().convertToFormat(QImage::Format_RGB32);
        KeepTestPicture(image, QString("pane-pictures-") + name);
        return image;
    }

    // Where `world` lands in pane `pane`, and whether the pane sees it at all.
    bool Project(int pane, const float world[3], QPoint& at) {
        // The view's own redraws keep the device's viewport round a pane's drawing: the next
        // full redraw clears the viewport it finds.
        D3DVIEWPORT7 whole{};
        g_pD3DDevice->GetViewport(&whole);
        view->RenderPaneScene(g_pD3DDevice, 0, pane);
        D3DMATRIX v{}, p{};
        D3DVIEWPORT7 port{};
        g_pD3DDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, &v);
        g_pD3DDevice->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &p);
        g_pD3DDevice->GetViewport(&port);
        g_pD3DDevice->SetViewport(&whole);
        D3DXMATRIX vp;
        const D3DXMATRIX viewMatrix(v), projection(p);
        D3DXMatrixMultiply(&vp, &viewMatrix, &projection);
        const D3DXVECTOR4 in(world[0], world[1], world[2], 1.0f);
        D3DXVECTOR4 clip;
        D3DXVec4Transform(&clip, &in, &vp);
        if (!(clip.w > 1e-3f))
            return false; // behind or beside the eye
        const float x = clip.x / clip.w, y = clip.y / clip.w, z = clip.z / clip.w;
        if (std::fabs(x) > 0.9f || std::fabs(y) > 0.85f || z < 0.0f || z > 1.0f)
            return false;
        at = QPoint(int(float(port.dwX) + (x + 1.0f) * 0.5f * float(port.dwWidth)),
                    int(float(port.dwY) + (1.0f - y) * 0.5f * float(port.dwHeight)));
        return true;
    }

    // The area the icon of `item` covers in a flat pane (with a margin).
    QRect IconArea(int pane, const Item& item) {
        QPoint at;
        if (!Project(pane, item.position, at))
            return {};
        const ViewPane& p = view->m_panes[pane];
        const float pixelsPerUnit = float(p.rcView.right - p.rcView.left) / (p.fZoom * 1000.0f);
        const int half = int(std::ceil(item.size / 2 * pixelsPerUnit)) + 2;
        return QRect(at.x() - half, at.y() - half, 2 * half + 1, 2 * half + 1);
    }

    platform::ScopedMemoryRegistry registry;
    std::unique_ptr<CSceneView> view;
    CZorScene2* scene = nullptr;
};

// Each item's icon stands where the item does in every pane that sees it: a group of icon
// pixels of most of the icon's size. Drawing every icon at the first one's place, or only the
// selected lights, leaves these areas empty.
TEST_F(PanePicturesTest, EveryItemShowsItsIconInEveryPane) {
    const QImage image = Draw("icons");
    int checked = 0;
    for (int pane = 0; pane < 4; ++pane)
        for (const Item& item : kItems) {
            SCOPED_TRACE(testing::Message()
                         << ProjectionName(view->m_panes[pane].nProjection) << ": " << item.name);
            QPoint at;
            if (!Project(pane, item.position, at))
                continue;
            QRect area;
            if (view->m_panes[pane].nProjection == PROJ_PERSPECTIVE)
                area = QRect(at - QPoint(4, 4), QSize(9, 9)); // near its middle, whatever its size
            else
                area = IconArea(pane, item);
            const std::vector<int> blobs = IconBlobs(image, area);
            ASSERT_FALSE(blobs.empty()) << "no icon at " << at.x() << "," << at.y();
            if (view->m_panes[pane].nProjection != PROJ_PERSPECTIVE) {
                EXPECT_GE(blobs.front(), area.width() * area.height() / 16)
                    << "a group of " << blobs.front() << " pixels at " << at.x() << "," << at.y();
            }
            ++checked;
        }
    // Every item in the three flat panes, some in the perspective pane too.
    EXPECT_GE(checked, 3 * int(std::size(kItems)));
}

// After a selection, full lighting in the perspective pane, or game mode, the flat panes keep
// their white lines and their icons exactly; a selection shows in the highlight colour.
TEST_F(PanePicturesTest, FlatPanesKeepTheirColoursWhateverWasDrawnBefore) {
    const QImage before = Draw("plain");
    struct Step {
        const char* name;
        std::function<void()> apply;
        bool highlight; // the wall's outline in the highlight colour
        // Game mode makes the icons' textures again on the editor's new device: their filtered
        // edges may come out a little different, but not another colour.
        int tolerance = 0;
    };
    CZorObject2* wall = scene->m_pModules;
    const std::vector<Step> steps = {
        {"nothing", [] {}, false},
        {"selected-polygon",
         [&] {
             wall->m_pShape->m_pPolygons->m_bSelected = 1;
             auto* node = new CSelectionItem;
             node->SetPolygon(wall->m_pShape->m_pPolygons, wall);
             scene->m_pSelection = node;
         },
         true},
        {"selected-object",
         [&] {
             scene->DeleteSelection();
             wall->SelectAllPolygons(true);
             auto* node = new CSelectionItem;
             node->SetObject(wall);
             scene->m_pSelection = node;
         },
         true},
        {"full-lighting",
         [&] {
             scene->DeleteSelection();
             wall->SelectAllPolygons(false);
             view->m_panes[0].dwFlags |= RF_FULLLIGHTING;
         },
         false},
        {"after-game-mode",
         [&] {
             view->OnFullscreenPreview();
             ASSERT_TRUE(view->m_bGameMode);
             view->RenderAll(true, 0, true); // a game frame switches the lights near the camera on
             view->OnFullscreenPreview();
             ASSERT_FALSE(view->m_bGameMode);
             view->ResetPanes();
             for (ViewPane& pane : view->m_panes) {
                 if (pane.nProjection == PROJ_PERSPECTIVE) {
                     pane.dwFlags |= RF_FULLLIGHTING;
                     continue;
                 }
                 pane.vEye[0] = pane.vEye[1] = pane.vEye[2] = 0;
                 pane.fZoom = 24.0f;
                 view->SetupViewMatrix(pane);
                 view->SetupProjection(pane);
             }
         },
         false, 0x48},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        const QImage after = Draw(step.name);
        for (int pane = 0; pane < 4; ++pane) {
            const ViewPane& p = view->m_panes[pane];
            if (p.nProjection == PROJ_PERSPECTIVE)
                continue;
            SCOPED_TRACE(ProjectionName(p.nProjection));
            const QRect area(p.rcView.left, p.rcView.top, p.rcView.right - p.rcView.left,
                             p.rcView.bottom - p.rcView.top);
            // White before: white or (for the selection) highlighted after.
            int white = 0, kept = 0, turned = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (WhitePixel(before.pixel(x, y))) {
                        ++white;
                        const QRgb now = after.pixel(x, y);
                        kept += !Differ(now, 0xFFFFFFFF, step.tolerance) ||
                                (step.highlight && renderpanes::HighlightPixel(now));
                        turned += renderpanes::HighlightPixel(now);
                    }
            ASSERT_GT(white, 50);
            EXPECT_GE(kept, white * 99 / 100) << kept << " of " << white << " line pixels kept";
            if (step.highlight) {
                EXPECT_GT(turned, 20) << "no line in the highlight colour";
            }
            // Each icon as it was.
            for (const Item& item : kItems) {
                const QRect icon = IconArea(pane, item);
                if (icon.isEmpty())
                    continue;
                int changed = 0;
                QPoint first;
                for (int y = icon.top(); y <= icon.bottom(); ++y)
                    for (int x = icon.left(); x <= icon.right(); ++x)
                        if (Differ(before.pixel(x, y), after.pixel(x, y), step.tolerance) &&
                            !(step.highlight && renderpanes::HighlightPixel(after.pixel(x, y))))
                            if (changed++ == 0)
                                first = QPoint(x, y);
                EXPECT_LE(changed, step.tolerance ? icon.width() * icon.height() / 50 : 0)
                    << item.name << std::hex << ", first at " << std::dec << first.x() << "," << first.y()
                    << std::hex << ": " << before.pixel(first) << " became " << after.pixel(first);
            }
        }
    }
}

} // namespace
