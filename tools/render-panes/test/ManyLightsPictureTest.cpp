// A level of many lights drawn with their icons gathered into one draw per kind looks exactly as
// it does with every icon drawing itself: in every pane, with highlighted icons among them, a
// few sounds, and lights switched on that light the icons.

#include "PaneViewForTest.h"
#include "RenderPanes.h"
#include "TestPictures.h"
#include "ViewTestScene.h"

#include <QImage>
#include <bindings/ModuleBinder.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <platform/GfxSupport.h>
#include <platform/RegistryStore.h>
#include <scene/items/BillboardBatch.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <view/SceneView.h>

namespace {

// The pane's background or its grid.
bool PaneBackground(QRgb c) {
    return renderpanes::BackgroundPixel(c) || renderpanes::GridLinePixel(c);
}

class ManyLightsPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderpanes::OpenViewForTest(1000, 800, view);
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = viewtest::MakeWallScene(g_pD3DDevice, true);
        // 12 x 12 x 11 lights, 1500 units apart (their icons are 2000 across, so they overlap
        // in every pane), a little off the grid so that no two stand exactly in a row.
        for (int i = 0; i < 1584; ++i) {
            auto* light = new CZorLight2;
            const float p[3] = {float(i % 12 - 6) * 1500.0f + float(i % 7) * 37.0f,
                                float(i / 12 % 12 - 6) * 1500.0f + float(i % 5) * 53.0f,
                                float(i / 144 - 5) * 1500.0f + float(i % 3) * 71.0f};
            std::copy(p, p + 3, light->m_vLightPosition);
            light->m_Light.dvPosition = {p[0], p[1], p[2]};
            light->m_Light.dvRange = 6000.0f;
            light->m_Light.dcvDiffuse = {0.2f + float(i % 4) * 0.2f, 0.9f, 0.3f, 0.0f};
            scene->m_pLightSet->AddLight(light);
            lights.push_back(light);
        }
        // Some highlighted, drawn on their own between the runs.
        for (std::size_t i = 5; i < lights.size(); i += 97)
            lights[i]->SetSelected(true);
        // Sounds: icons of another kind.
        scene->m_pSoundManager = new CZorSoundManager;
        for (float x : {-4000.0f, 500.0f, 5000.0f}) {
            auto* sound = new CZorSoundObject;
            const float p[3] = {x, 750.0f, -2250.0f};
            sound->Create(g_pD3DDevice, p, 1, "SoundSource", 2000.0f, -2000.0f, true, 0.0f, 5);
            sound->LoadTexture();
            scene->m_pSoundManager->AddObject(sound);
        }
        scene->RebuildVisibilitySpheres();
        for (int a = 0; a < 3; ++a) {
            scene->m_vBoxMin[a] = -10000.0f;
            scene->m_vBoxMax[a] = 10000.0f;
        }
        // The perspective pane looks at the lights from outside them, across the wall.
        scene->m_vCameraPos[0] = 3000, scene->m_vCameraPos[1] = -2000, scene->m_vCameraPos[2] = 16000;
        view->m_pScene = scene;
        view->ResetPanes();
        renderpanes::CentreFlatPanes(*view, 24.0f);
        for (ViewPane& pane : view->m_panes)
            if (pane.nProjection == PROJ_PERSPECTIVE)
                pane.dwFlags |= RF_FULLLIGHTING;
    }
    void TearDown() override {
        CBillboardBatch::SetMode(CBillboardBatch::Mode::Instanced);
        if (view) {
            view->m_pScene = nullptr;
            delete scene;
            view->ReleaseDevices();
        }
        SetHighlightMaterial(nullptr);
    }

    // Switches every eighth light on the device, or all of them off.
    void SwitchLights(bool on) {
        for (std::size_t i = 0; i < lights.size(); i += 8) {
            CZorLight2* light = lights[i];
            g_pD3DDevice->SetLight(light->m_dwLightNumber, &light->m_Light);
            g_pD3DDevice->LightEnable(light->m_dwLightNumber, on);
        }
    }

    QImage Draw(CBillboardBatch::Mode mode, const char* name) {
        CBillboardBatch::SetMode(mode);
        view->RenderAll(true, 0, true); // the first drawing makes the textures' device copies
        view->RenderAll(true, 0, true);
        QImage image = view->displayedImage().convertToFormat(QImage::Format_RGB32);
        KeepTestPicture(image, QString("many-lights-") + name);
        return image;
    }

    QRect PaneArea(int pane) const {
        const ViewPane& p = view->m_panes[pane];
        return QRect(p.rcView.left, p.rcView.top, p.rcView.right - p.rcView.left,
                     p.rcView.bottom - p.rcView.top);
    }

    platform::ScopedMemoryRegistry registry;
    std::unique_ptr<CSceneView> view;
    CZorScene2* scene = nullptr;
    std::vector<CZorLight2*> lights;
};

TEST_F(ManyLightsPictureTest, GatheredIconsLookAsIconsDrawnOneByOne) {
    SwitchLights(true);
    const QImage single = Draw(CBillboardBatch::Mode::Off, "one-by-one");
    // The picture is worth comparing: icons over most of every pane, highlighted ones among them.
    for (int pane = 0; pane < 4; ++pane) {
        SCOPED_TRACE(ProjectionName(view->m_panes[pane].nProjection));
        const QRect area = PaneArea(pane);
        int icon = 0, highlighted = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                icon += !PaneBackground(single.pixel(x, y));
                highlighted += renderpanes::HighlightPixel(single.pixel(x, y));
            }
        EXPECT_GT(icon, area.width() * area.height() / 4);
        EXPECT_GT(highlighted, 50);
    }

    struct Way {
        CBillboardBatch::Mode mode;
        const char* name;
        // Channel levels two pictures may differ by: the list has the icons' corners placed in
        // the world first, so a corner may round the other way.
        int tolerance;
        // Of the pixels: the edges of icons whose corners rounded otherwise.
        int differing;
    };
    for (const Way& way : {Way{CBillboardBatch::Mode::Instanced, "instanced", 0, 0},
                           Way{CBillboardBatch::Mode::List, "list", 2, 400}}) {
        SCOPED_TRACE(way.name);
        const QImage gathered = Draw(way.mode, way.name);
        ASSERT_EQ(gathered.size(), single.size());
        for (int pane = 0; pane < 4; ++pane) {
            SCOPED_TRACE(ProjectionName(view->m_panes[pane].nProjection));
            const QRect area = PaneArea(pane);
            int differing = 0;
            QPoint first;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb a = single.pixel(x, y), b = gathered.pixel(x, y);
                    if (std::abs(qRed(a) - qRed(b)) > way.tolerance ||
                        std::abs(qGreen(a) - qGreen(b)) > way.tolerance ||
                        std::abs(qBlue(a) - qBlue(b)) > way.tolerance)
                        if (differing++ == 0)
                            first = QPoint(x, y);
                }
            EXPECT_LE(differing, way.differing)
                << "first at " << first.x() << "," << first.y() << std::hex << ": " << single.pixel(first)
                << " drawn one by one, " << gathered.pixel(first) << " gathered";
        }
    }

    // The lights on the device do light the icons: the same picture without them differs.
    SwitchLights(false);
    const QImage unlit = Draw(CBillboardBatch::Mode::Instanced, "unlit");
    const QRect perspective = PaneArea(0);
    int changed = 0;
    for (int y = perspective.top(); y <= perspective.bottom(); ++y)
        for (int x = perspective.left(); x <= perspective.right(); ++x)
            changed += unlit.pixel(x, y) != single.pixel(x, y);
    EXPECT_GT(changed, perspective.width() * perspective.height() / 20);
}

} // namespace
