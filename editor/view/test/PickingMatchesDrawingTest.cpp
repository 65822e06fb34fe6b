// What a click picks is what the pane drew there, whatever the pane's size: points of the wall
// scene are projected with the transforms and viewport the renderer hands the device for the
// pane, and clicked. Views of several widths and heights (a narrow one beside a docked bar,
// wide ones, tall ones) for each pane kind.

#include "DialogScript.h"
#include "ViewTestScene.h"

#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <commands/EditorCommands.h>
#include <dialogs/MoveCameraDlg.h>
#include <document/LevelDocument.h>
#include <gtest/gtest.h>
#include <platform/D3DX.h>
#include <platform/GfxSupport.h>
#include <platform/RegistryStore.h>
#include <scene/RenderContext.h>
#include <scene/ZorShape.h>
#include <scene/items/ItemGlobals.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <view/SceneView.h>

namespace {

using platform::gfx::BackendKind;

struct StatusHost : CSceneView::InteractionHost {
    std::vector<std::array<long, 3>> coordinates;
    void SetStatusCoordinates(long x, long y, long z) override { coordinates.push_back({x, y, z}); }
    void SetStatusSelection(CSelectionItem*) override {}
    void ShowViewFullScreen(bool) override {}
    void SetFilterState(int, int) override {}
    void RunMenuCommand(UINT) override {}
    void UpdateMenuItem(UINT, bool&, bool&) override {}
};

class PickingMatchesDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::gfx::defaultBackend();
        platform::gfx::setDefaultBackend(BackendKind::Recording);
        view = std::make_unique<CSceneView>();
        view->resize(800, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(view->CreateDeviceContext(false));
        document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice, false)));
        view->SetDocument(&document);
        view->SetInteractionHost(&host);
        view->SetMouseMode(2);
    }
    void TearDown() override {
        view->ReleaseDevices();
        view.reset();
        platform::gfx::setDefaultBackend(previous);
    }

    // The pane's projection of `world` as the device received it when the pane was drawn, in
    // the view's pixels (a pixel's centre is half a pixel in from its corner).
    D3DXVECTOR3 Projected(int pane, const float world[3]) {
        view->RenderPaneScene(g_pD3DDevice, 0, pane);
        D3DMATRIX v{}, p{};
        D3DVIEWPORT7 port{};
        g_pD3DDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, &v);
        g_pD3DDevice->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &p);
        g_pD3DDevice->GetViewport(&port);
        D3DXMATRIX vp;
        const D3DXMATRIX view(v), proj(p);
        D3DXMatrixMultiply(&vp, &view, &proj);
        const D3DXVECTOR3 in(world[0], world[1], world[2]);
        D3DXVECTOR3 ndc;
        D3DXVec3TransformCoord(&ndc, &in, &vp);
        return {float(port.dwX) + (ndc.x + 1.0f) * 0.5f * float(port.dwWidth),
                float(port.dwY) + (1.0f - ndc.y) * 0.5f * float(port.dwHeight), ndc.z};
    }
    POINT PixelAt(const D3DXVECTOR3& screen) {
        return {LONG(std::floor(screen.x)), LONG(std::floor(screen.y))};
    }

    bool Click(POINT at, std::uint32_t kind) {
        CZorScene2& scene = *view->m_pScene;
        scene.DeleteSelection();
        view->SetSelectKind(kind);
        view->OnLButtonDown(0, at);
        view->OnLButtonUp(0, at);
        return scene.m_pSelection && scene.m_pSelection->GetType() == SELITEM_POLYGON &&
               scene.m_pSelection->GetItem() == scene.m_pModules->m_pShape->m_pPolygons;
    }

    BackendKind previous{};
    platform::ScopedMemoryRegistry registry;
    CLevelDocument document;
    std::unique_ptr<CSceneView> view;
    StatusHost host;
};

constexpr int kPerspectivePane = 0, kFrontPane = 1;
constexpr std::uint32_t kPolygons = 3;

struct Size {
    int width, height;
};
// 794 is the view beside the docked scene bar; the others are wide, 4:3, square and tall.
constexpr Size kSizes[] = {{794, 640}, {1024, 640}, {1024, 768}, {600, 600}, {500, 900}, {1600, 500}};

} // namespace

TEST_F(PickingMatchesDrawing, ClicksOnDrawnPointsPickTheWallInEveryPaneSize) {
    const float h = viewtest::kWallHalf;
    struct Point {
        float x, y;
        bool inside;
    } const points[] = {
        {0, 0, true},
        {0.9f * h, 0.9f * h, true},
        {-0.9f * h, 0.5f * h, true},
        {0.9f * h, -0.9f * h, true},
        {1.15f * h, 0, false},
        {-0.3f * h, -1.15f * h, false},
    };
    for (const Size& size : kSizes) {
        view->resize(size.width, size.height);
        QApplication::processEvents();
        view->ResetPanes();
        view->m_panes[kFrontPane].fZoom = 16.0f;
        view->SetupProjection(view->m_panes[kFrontPane]);
        view->RenderAll(true, 0, false);
        for (int pane : {kPerspectivePane, kFrontPane}) {
            const RECT& r = view->m_panes[pane].rcView;
            for (const Point& p : points) {
                SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " pane " << pane
                                                << " at " << p.x << "," << p.y);
                const float world[3] = {p.x, p.y, 0};
                const POINT at = PixelAt(Projected(pane, world));
                const bool inPane = at.x > r.left && at.x < r.right && at.y > r.top && at.y < r.bottom;
                if (!p.inside && !inPane)
                    continue; // drawn outside this pane: nothing to click
                ASSERT_TRUE(inPane);
                EXPECT_EQ(Click(at, kPolygons), p.inside);
            }
        }
    }
}

TEST_F(PickingMatchesDrawing, PixelsAtAWallsCornerOnThePaneAxisPickWhatTheyShow) {
    // The demo levels start with the camera on a line through a wall's corner, so the middle of
    // the perspective pane lies on two of the wall's edges. Each pixel round the corner shows
    // the wall when its centre lies inside it; the click there must agree, in every pane size.
    const float h = viewtest::kWallHalf;
    CZorScene2& scene = *view->m_pScene;
    scene.m_vCameraPos[0] = -h, scene.m_vCameraPos[1] = -h;
    for (const Size& size : kSizes) {
        view->resize(size.width, size.height);
        QApplication::processEvents();
        view->ResetPanes();
        view->RenderAll(true, 0, false);
        const float cornerWorld[3] = {-h, -h, 0}, insideWorld[3] = {-0.5f * h, -0.5f * h, 0};
        const D3DXVECTOR3 corner = Projected(kPerspectivePane, cornerWorld);
        const D3DXVECTOR3 inside = Projected(kPerspectivePane, insideWorld);
        const float sx = inside.x > corner.x ? 1.0f : -1.0f, sy = inside.y > corner.y ? 1.0f : -1.0f;
        const POINT c = PixelAt(corner);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const POINT at{c.x + dx, c.y + dy};
                const float ex = (float(at.x) + 0.5f - corner.x) * sx,
                            ey = (float(at.y) + 0.5f - corner.y) * sy;
                if (std::fabs(ex) < 1e-3f || std::fabs(ey) < 1e-3f)
                    continue; // a centre on the edge itself is the rasteriser's call
                SCOPED_TRACE(testing::Message()
                             << size.width << "x" << size.height << " pixel " << dx << "," << dy);
                EXPECT_EQ(Click(at, kPolygons), ex > 0 && ey > 0);
            }
    }
}

TEST_F(PickingMatchesDrawing, StatusAndRubberBandFollowTheDrawnPane) {
    const float h = viewtest::kWallHalf;
    for (const Size& size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        view->resize(size.width, size.height);
        QApplication::processEvents();
        view->ResetPanes();
        view->m_panes[kFrontPane].fZoom = 16.0f;
        view->SetupProjection(view->m_panes[kFrontPane]);
        view->RenderAll(true, 0, false);
        // The cursor over a drawn point shows that point's coordinates.
        const float corner[3] = {0.5f * h, -0.5f * h, 0};
        const POINT at = PixelAt(Projected(kFrontPane, corner));
        host.coordinates.clear();
        view->OnMouseMove(0, at);
        ASSERT_FALSE(host.coordinates.empty());
        // Within the pixel the point falls in (and the truncation of what is shown).
        const RECT& r = view->m_panes[kFrontPane].rcView;
        const float pixel = view->m_panes[kFrontPane].fZoom * 1000.0f / float(r.right - r.left) + 1.0f;
        EXPECT_NEAR(host.coordinates.back()[0], corner[0], pixel);
        EXPECT_NEAR(host.coordinates.back()[1], corner[1], pixel);
        // A band between the drawn corners of a slightly larger square holds the wall; one
        // between those of a slightly smaller one does not.
        for (const float scale : {1.05f, 0.95f}) {
            const float a[3] = {-scale * h, -scale * h, 0}, b[3] = {scale * h, scale * h, 0};
            const POINT from = PixelAt(Projected(kFrontPane, a)), to = PixelAt(Projected(kFrontPane, b));
            CZorScene2& scene = *view->m_pScene;
            scene.DeleteSelection();
            view->SetSelectKind(4);
            view->OnLButtonDown(0, from);
            view->OnMouseMove(MK_LBUTTON, to);
            view->OnLButtonUp(0, to);
            EXPECT_EQ(scene.m_pSelection != nullptr, scale > 1.0f) << "band scale " << scale;
        }
    }
}

// Camera > Goto Position with a flat pane active centres that pane only, and moves the camera:
// the perspective pane shows the level from where the camera now is, and a click on its
// picture picks what it shows (a pick's ray starts at the camera). Moved sideways and back, the
// wall is drawn off the pane's middle; moved away from the wall, it is out of sight.
TEST_F(PickingMatchesDrawing, AfterGotoPositionWithAFlatPaneActiveThePerspectivePanePicksWhatItShows) {
    CEditorCommands commands(document, *view);
    struct Case {
        const char* what;
        const char* x;
        const char* z;
        bool wallInPane;
    } const cases[] = {
        {"sideways and back", "1500", "9000", true},
        {"turned from the wall", "0", "-3000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->resize(794, 640);
        QApplication::processEvents();
        view->ResetPanes();
        view->RenderAll(true, 0, false);
        view->DrawPaneFrames(kFrontPane, nullptr);
        ASSERT_EQ(view->m_nActivePane, kFrontPane);
        ASSERT_FALSE(view->IsCameraLocked());
        dialogtest::DialogScript typed([&](QDialog& d) {
            auto& move = dynamic_cast<dialogs::CMoveCameraDlg&>(d);
            move.m_edits[0]->setText(c.x);
            move.m_edits[2]->setText(c.z);
            return true;
        });
        commands.objects.OnGotoPosition();
        ASSERT_EQ(typed.shown, 1);
        EXPECT_FLOAT_EQ(view->m_pScene->m_vCameraPos[0], std::stof(c.x));
        EXPECT_FLOAT_EQ(view->m_pScene->m_vCameraPos[2], std::stof(c.z));

        const RECT& r = view->m_panes[kPerspectivePane].rcView;
        const float centre[3] = {0, 0, 0};
        const D3DXVECTOR3 drawn = Projected(kPerspectivePane, centre);
        const bool centreInPane = drawn.z > 0 && drawn.z < 1 && drawn.x > r.left && drawn.x < r.right &&
                                  drawn.y > r.top && drawn.y < r.bottom;
        EXPECT_EQ(centreInPane, c.wallInPane);
        // The pane's middle, where the wall was drawn before the move, shows the wall only while
        // the camera still faces it (moved sideways by less than half the wall).
        const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        EXPECT_EQ(Click(middle, kPolygons), c.wallInPane);
        if (c.wallInPane) {
            // The picture moved with the camera: the wall's middle left the pane's middle, and a
            // click where it is drawn now picks it.
            EXPECT_GT(std::fabs(drawn.x - float(middle.x)), 20.0f);
            EXPECT_TRUE(Click(PixelAt(drawn), kPolygons));
        }
    }
}
