// Pane layout, projections, view matrices, screen-to-world mapping and the grid arithmetic,
// against values worked out by hand. No device is needed: the view only computes here.

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <scene/SceneProfile.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/ZorScene2.h>
#include <view/GridLayout.h>
#include <view/SceneView.h>

namespace {

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

void ExpectMatrixNear(const D3DMATRIX& m, const float (&want)[4][4], float tolerance = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " col " << c);
            EXPECT_NEAR(m.m[r][c], want[r][c], tolerance);
        }
}

bool AllFinite(const D3DMATRIX& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

class PaneGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<CSceneView>();
        view->m_rcClient = {0, 0, 800, 600};
    }
    void TearDown() override {
        if (view)
            view->m_pScene = nullptr; // the tests own their scenes
    }
    // A scene without a device, its box from (-1000, -2000, -3000) to (3000, 2000, 5000).
    std::unique_ptr<CZorScene2> MakeScene() {
        auto scene = std::make_unique<CZorScene2>(nullptr);
        const float lo[3] = {-1000, -2000, -3000}, hi[3] = {3000, 2000, 5000};
        for (int a = 0; a < 3; ++a) {
            scene->m_vBoxMin[a] = lo[a];
            scene->m_vBoxMax[a] = hi[a];
        }
        scene->m_vCameraPos[0] = 100, scene->m_vCameraPos[1] = 200, scene->m_vCameraPos[2] = 300;
        scene->m_vViewDir[0] = 0, scene->m_vViewDir[1] = 0, scene->m_vViewDir[2] = 1;
        return scene;
    }
    platform::ScopedMemoryRegistry registry;
    std::unique_ptr<CSceneView> view;
};

TEST_F(PaneGeometryTest, ConstructionGivesTheInitialPanesAndSettings) {
    EXPECT_EQ(view->m_panes[0].nProjection, PROJ_PERSPECTIVE);
    EXPECT_EQ(view->m_panes[1].nProjection, PROJ_FRONT);
    EXPECT_EQ(view->m_panes[2].nProjection, PROJ_TOP);
    EXPECT_EQ(view->m_panes[3].nProjection, PROJ_LEFT);
    for (const ViewRuler& ruler : view->m_rulers) {
        EXPECT_TRUE(ruler.bEnabled);
        EXPECT_EQ(ruler.nMark, -1);
    }
    EXPECT_EQ(view->m_nMouseMode, 2);
    EXPECT_EQ(view->m_nSelectKind, 4);
    EXPECT_FLOAT_EQ(view->m_fFOV, 1.2f);
    EXPECT_EQ(view->m_fGridSpacingX, 1000.0f);
    EXPECT_EQ(view->m_hBackBrush, 0xC0C0C0u);
    EXPECT_EQ(view->m_hGridHiPen.crColor, 0x808080u);
    EXPECT_TRUE(view->m_bFullTexturing);
    EXPECT_TRUE(view->m_bVisibilityChecks);
    EXPECT_TRUE(view->m_bRulers);
    EXPECT_NE(view->m_pDDCaps, nullptr);
}

TEST_F(PaneGeometryTest, ProfileValuesReachTheView) {
    const platform::Profile& profile = SceneProfile();
    profile.WriteProfileInt("UI", "EnableRulers", 0);
    profile.WriteProfileInt("UI", "RulerTop", 0);   // the older name of the top switch
    profile.WriteProfileInt("UI", "RulerRight", 0); // overridden by the settings page's value
    profile.WriteProfileInt("UI", "RulersRight", 1);
    profile.WriteProfileInt("UI", "RulersBottom", 0);
    profile.WriteProfileInt("UI", "GridSpacingX", 250);
    profile.WriteProfileInt("UI", "EnableFullTexturing", 2); // only a stored 1 reads as set
    profile.WriteProfileInt("RenderSettings", "EnableVisibilityChecks", 0);
    profile.WriteProfileInt("UI", "BackColor", 0x112233);
    CSceneView configured;
    EXPECT_FALSE(configured.m_bRulers);
    EXPECT_TRUE(configured.m_rulers[0].bEnabled);
    EXPECT_FALSE(configured.m_rulers[1].bEnabled); // top ruler follows "RulerTop"
    EXPECT_TRUE(configured.m_rulers[2].bEnabled);
    EXPECT_FALSE(configured.m_rulers[3].bEnabled);
    EXPECT_EQ(configured.m_fGridSpacingX, 250.0f);
    EXPECT_FALSE(configured.m_bFullTexturing);
    EXPECT_FALSE(configured.m_bVisibilityChecks);
    EXPECT_EQ(configured.m_hBackBrush, 0x112233u);
}

TEST_F(PaneGeometryTest, LayoutWithRulers) {
    for (ViewPane& pane : view->m_panes)
        pane.bEnabled = true;
    view->LayoutPanes(0, 0, 800, 600);
    ExpectRect(view->m_panes[0].rcFrame, 25, 25, 399, 299);
    ExpectRect(view->m_panes[1].rcFrame, 400, 25, 775, 299);
    ExpectRect(view->m_panes[2].rcFrame, 25, 300, 399, 575);
    ExpectRect(view->m_panes[3].rcFrame, 400, 300, 775, 575);
    ExpectRect(view->m_panes[3].rcView, 402, 302, 773, 573);
    ExpectRect(view->m_rulers[0].rcStrip, 0, 25, 24, 574);
    ExpectRect(view->m_rulers[1].rcStrip, 25, 0, 774, 24);
    ExpectRect(view->m_rulers[2].rcStrip, 774, 25, 800, 574);
    ExpectRect(view->m_rulers[3].rcStrip, 25, 575, 774, 600);
    ExpectRect(view->m_rulers[3].rcScale, 27, 577, 772, 598);
    ExpectRect(view->m_gamePane.rcView, 0, 0, 800, 600);
}

TEST_F(PaneGeometryTest, LayoutWithoutSomeRulersAndMaximized) {
    for (ViewPane& pane : view->m_panes)
        pane.bEnabled = true;
    view->m_rulers[0].bEnabled = false; // left
    view->m_rulers[3].bEnabled = false; // bottom
    view->LayoutPanes(0, 0, 800, 600);
    ExpectRect(view->m_panes[0].rcFrame, 0, 25, 399, 299);
    ExpectRect(view->m_panes[2].rcFrame, 0, 300, 399, 600);

    view->m_bMaximized = true;
    view->m_panes[0].bEnabled = view->m_panes[1].bEnabled = view->m_panes[3].bEnabled = false;
    view->LayoutPanes(0, 0, 800, 600);
    // The shown top and right rulers keep their strips: the pane's title row starts below the
    // top ruler and its right edge stops at the right one.
    ExpectRect(view->m_panes[2].rcFrame, 0, 25, 775, 600);
    ExpectRect(view->m_panes[2].rcView, 2, 27, 773, 598);
    EXPECT_GT(view->m_panes[2].rcView.top, view->m_rulers[1].rcStrip.bottom);
    EXPECT_LT(view->m_panes[2].rcView.right, view->m_rulers[2].rcStrip.left);
    ExpectRect(view->m_panes[0].rcFrame, 0, 25, 399, 299); // disabled panes keep theirs

    // Without rulers the maximized pane fills the whole client area.
    view->m_bRulers = false;
    view->LayoutPanes(0, 0, 800, 600);
    ExpectRect(view->m_panes[2].rcFrame, 0, 0, 800, 600);
    ExpectRect(view->m_panes[2].rcView, 2, 2, 798, 598);
}

TEST_F(PaneGeometryTest, ResetWithoutSceneGivesFlagsCentreAndZoom) {
    view->ResetPanes();
    for (const ViewPane& pane : view->m_panes) {
        SCOPED_TRACE(pane.nNumber);
        EXPECT_TRUE(pane.bEnabled);
        EXPECT_EQ(pane.dwFlags, pane.nProjection == PROJ_PERSPECTIVE ? 0x80000014u : 0x81800008u);
        EXPECT_EQ(pane.fZoom, 10.0f);
        EXPECT_EQ(pane.vEye[0], 0.0f);
    }
}

TEST_F(PaneGeometryTest, ResetToSceneZooms) {
    auto scene = MakeScene();
    view->m_pScene = scene.get();
    // A box of 400 km x 400 km x 800 km gives zooms above the floor of 100.
    const float lo[3] = {-200000, -200000, -400000}, hi[3] = {200000, 200000, 400000};
    for (int a = 0; a < 3; ++a)
        scene->m_vBoxMin[a] = lo[a], scene->m_vBoxMax[a] = hi[a];
    view->m_panes[3].nProjection = PROJ_BOTTOM;
    view->m_panes[2].fZoom = 321.0f; // Top keeps its zoom
    view->ResetPanes();
    // Pane views of 800x600 with rulers: 370 x 270 (pane 0, 2), 371 x 270 (pane 1, 3).
    const float a1 = 270.0f / 371.0f, a3 = 271.0f / 371.0f;
    EXPECT_FLOAT_EQ(view->m_panes[1].fZoom, std::max(a1 * 400.0f, 400.0f)); // Front
    EXPECT_FLOAT_EQ(view->m_panes[2].fZoom, 321.0f);                        // Top
    EXPECT_FLOAT_EQ(view->m_panes[2].vEye[1], -200000.0f - 10000.0f);
    EXPECT_FLOAT_EQ(view->m_panes[2].vEye[0], 100.0f);
    EXPECT_FLOAT_EQ(view->m_panes[3].fZoom, std::max(a3 * 800.0f, 400.0f)); // Bottom
    EXPECT_FLOAT_EQ(view->m_panes[1].vEye[2], 300.0f);

    // Left/Right: sz when a x sy is below sz, else a x sz.
    view->m_panes[3].nProjection = PROJ_LEFT;
    view->ResetPanes();
    EXPECT_FLOAT_EQ(view->m_panes[3].fZoom, 800.0f);

    // A small scene: every orthographic zoom is raised to 100, Top's too.
    auto small = MakeScene();
    view->m_pScene = small.get();
    view->m_panes[2].fZoom = 3.0f;
    view->ResetPanes();
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(view->m_panes[i].fZoom, 100.0f) << i;
    EXPECT_FLOAT_EQ(view->m_panes[2].vEye[1], -2000.0f - 10000.0f);
    view->m_pScene = nullptr;
}

TEST_F(PaneGeometryTest, ViewMatricesOfEveryProjection) {
    auto scene = MakeScene();
    view->m_pScene = scene.get();
    ViewPane pane;
    pane.vEye[0] = 10, pane.vEye[1] = 20, pane.vEye[2] = 30;
    struct Case {
        int projection;
        float m[4][4];
    };
    // Rows (R.x V.x D.x 0) (R.y V.y D.y 0) (R.z V.z D.z 0) (-R.E -V.E -D.E 1), worked out from
    // the eye, direction and up of each projection.
    const Case cases[] = {
        // Front: E (10, 20, -3010), D (0,0,1), U (0,-1,0): R (1,0,0), V (0,-1,0)
        {PROJ_FRONT, {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {-10, 20, 3010, 1}}},
        // Rear: E (10, 20, 5010), D (0,0,-1): R (-1,0,0), V (0,-1,0)
        {PROJ_REAR, {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {10, 20, 5010, 1}}},
        // Left: E (-1010, 20, 30), D (1,0,0): R (0,0,-1), V (0,-1,0)
        {PROJ_LEFT, {{0, 0, 1, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}, {30, 20, 1010, 1}}},
        // Right: E (3010, 20, 30), D (-1,0,0): R (0,0,1), V (0,-1,0)
        {PROJ_RIGHT, {{0, 0, -1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {-30, 20, 3010, 1}}},
        // Top: E (10, -2010, 30), D (0,1,0), U (0,0,1): R (1,0,0), V (0,0,1)
        {PROJ_TOP, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {-10, -30, 2010, 1}}},
        // Bottom: E (10, 2010, 30), D (0,-1,0), U (0,0,-1): R (1,0,0), V (0,0,-1)
        {PROJ_BOTTOM, {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}, {-10, 30, 2010, 1}}},
        // Perspective: E camera (100,200,300), D (0,0,1): as Front from the camera
        {PROJ_PERSPECTIVE, {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {-100, 200, -300, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ProjectionName(c.projection));
        pane.nProjection = c.projection;
        view->SetupViewMatrix(pane);
        ExpectMatrixNear(pane.matView, c.m);
    }
    view->m_pScene = nullptr;
}

TEST_F(PaneGeometryTest, PerspectiveLookingStraightUpOrDownStaysFinite) {
    auto scene = MakeScene();
    view->m_pScene = scene.get();
    ViewPane pane;
    pane.nProjection = PROJ_PERSPECTIVE;
    for (float dy : {1.0f, -1.0f, 0.0f}) {
        SCOPED_TRACE(dy);
        scene->m_vViewDir[0] = 0, scene->m_vViewDir[1] = dy, scene->m_vViewDir[2] = 0;
        view->SetupViewMatrix(pane);
        EXPECT_TRUE(AllFinite(pane.matView));
        // The third column is still the viewing direction when there is one.
        if (dy != 0) {
            EXPECT_NEAR(pane.matView.m[1][2], dy, 1e-6f);
        }
    }
    view->m_pScene = nullptr;
}

TEST_F(PaneGeometryTest, ViewMatrixUnchangedWithoutScene) {
    ViewPane pane;
    pane.nProjection = PROJ_FRONT;
    pane.matView.m[0][0] = 42;
    view->SetupViewMatrix(pane);
    EXPECT_EQ(pane.matView.m[0][0], 42.0f);
}

TEST_F(PaneGeometryTest, Projections) {
    ViewPane pane;
    pane.rcView = {0, 0, 400, 300};
    pane.fZoom = 2.0f;
    pane.nProjection = PROJ_TOP;
    view->SetupProjection(pane);
    // Width 2000, height 1500, near 1.1, far 1e9.
    EXPECT_NEAR(pane.matProj.m[0][0], 2.0f / 2000.0f, 1e-9f);
    EXPECT_NEAR(pane.matProj.m[1][1], 2.0f / 1500.0f, 1e-9f);
    EXPECT_NEAR(pane.matProj.m[2][2], 1.0f / (1e9f - 1.1f), 1e-15f);
    EXPECT_EQ(pane.matProj.m[3][3], 1.0f);

    pane.nProjection = PROJ_PERSPECTIVE;
    view->SetupProjection(pane);
    const float yScale = 1.0f / std::tan(0.6f);
    EXPECT_NEAR(pane.matProj.m[1][1], yScale, 1e-5f);
    EXPECT_NEAR(pane.matProj.m[0][0], yScale * 0.75f, 1e-5f);
    EXPECT_NEAR(pane.matProj.m[2][2], 1000000.0f / (1000000.0f - 5.0f), 1e-5f);
    EXPECT_EQ(pane.matProj.m[2][3], 1.0f);

    // Game mode uses the aspect 0.75 whatever the pane's shape.
    pane.rcView = {0, 0, 1000, 100};
    view->m_bGameMode = true;
    view->SetupProjection(pane);
    EXPECT_NEAR(pane.matProj.m[0][0], yScale * 0.75f, 1e-5f);
    view->m_bGameMode = false;
}

TEST_F(PaneGeometryTest, PaneWithoutAreaKeepsItsProjection) {
    for (int projection : {PROJ_FRONT, PROJ_PERSPECTIVE}) {
        ViewPane pane;
        pane.nProjection = projection;
        pane.rcView = {0, 0, 400, 300};
        view->SetupProjection(pane);
        const D3DMATRIX before = pane.matProj;
        for (RECT empty : {RECT{10, 10, 10, 300}, RECT{10, 10, 400, 10}, RECT{2, 2, -2, -2}}) {
            pane.rcView = empty;
            view->SetupProjection(pane);
            EXPECT_TRUE(AllFinite(pane.matProj));
            EXPECT_EQ(std::memcmp(&pane.matProj, &before, sizeof before), 0);
        }
    }
}

TEST_F(PaneGeometryTest, ScreenToWorldOrthographic) {
    auto scene = MakeScene();
    view->m_pScene = scene.get();
    ViewPane pane;
    pane.nProjection = PROJ_FRONT;
    pane.rcView = {100, 50, 500, 350}; // 400 x 300
    pane.fZoom = 4.0f;                 // 4000 units across
    pane.vEye[0] = 1000, pane.vEye[1] = -500, pane.vEye[2] = 0;
    view->SetupViewMatrix(pane);
    view->SetupProjection(pane);
    struct Case {
        float x, y;
        float wx, wy;
    } cases[] = {
        {300, 200, 1000, -500},  // centre
        {100, 50, -1000, -2000}, // top left: y grows downwards on screen with up (0,-1,0)
        {500, 350, 3000, 1000},  // bottom right
        {400, 200, 2000, -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        float p[3] = {c.x, c.y, 0};
        EXPECT_TRUE(view->ScreenToWorld(pane, p));
        EXPECT_NEAR(p[0], c.wx, 0.5f);
        EXPECT_NEAR(p[1], c.wy, 0.5f);
    }
    // Top: horizontal x, vertical z.
    pane.nProjection = PROJ_TOP;
    view->SetupViewMatrix(pane);
    float p[3] = {500, 350, 0};
    EXPECT_TRUE(view->ScreenToWorld(pane, p));
    EXPECT_NEAR(p[0], 3000, 0.5f);
    EXPECT_NEAR(p[2], 0 - 1500, 0.5f);
    view->m_pScene = nullptr;
}

TEST_F(PaneGeometryTest, ScreenToWorldOfAPaneWithoutAreaLeavesThePoint) {
    ViewPane pane;
    pane.nProjection = PROJ_FRONT;
    pane.rcView = {10, 10, 10, 10};
    float p[3] = {10, 10, 0};
    EXPECT_FALSE(view->ScreenToWorld(pane, p));
    EXPECT_EQ(p[0], 10.0f);
    EXPECT_EQ(p[1], 10.0f);
}

TEST(GridLayoutTest, FactorKeepsTenStepsAndDoublesBeyond) {
    const struct {
        float w, h, sx, sy, factor;
    } cases[] = {
        {10000, 5000, 1000, 1000, 1},  // exactly ten steps
        {11000, 5000, 1000, 1000, 2},  // eleven: doubled once
        {-11000, 5000, 1000, 1000, 2}, // reversed spans count by size
        {5000, 21000, 1000, 1000, 4},  // the taller axis decides
        {100000, 100000, 1000, 1000, 16}, {500, 500, 1000, 1000, 1},
        {10000, 5000, 0, 1000, 0}, // no usable step
        {10000, 5000, 1000, -5, 0},       {INFINITY, 5000, 1000, 1000, 0},
        {NAN, 5000, 1000, 1000, 0},       {1e30f, 1e30f, 1e-30f, 1e-30f, 0}, // more steps than can be counted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " " << c.h << " " << c.sx << " " << c.sy);
        EXPECT_EQ(view::GridFactor(c.w, c.h, c.sx, c.sy), c.factor);
    }
}

TEST(GridLayoutTest, LinesAndLabels) {
    // A pane from x = 100 to 500 showing world -2500 to 1500, step 1000.
    auto lines = view::GridLines(-2500, 1500, 1000, 100, 500);
    ASSERT_EQ(lines.size(), 4u); // k = -2 .. 1
    const int screens[] = {150, 250, 350, 450};
    const int values[] = {-2000, -1000, 0, 1000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].nScreen, screens[i]);
        EXPECT_EQ(lines[i].nValue, values[i]);
    }
    // Reversed (the world runs the other way across the pane): same lines, mirrored places.
    lines = view::GridLines(1500, -2500, 1000, 100, 500);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].nValue, -2000);
    EXPECT_EQ(lines[0].nScreen, 450);
    // A positive start truncates toward zero: the first line lies before the pane's edge.
    lines = view::GridLines(1500, 3500, 1000, 0, 200);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].nValue, 1000);
    EXPECT_EQ(lines[0].nScreen, -50);
    // Nothing to draw without a step or a span.
    EXPECT_TRUE(view::GridLines(0, 1000, 0, 0, 100).empty());
    EXPECT_TRUE(view::GridLines(0, 1000, -1, 0, 100).empty());
    EXPECT_TRUE(view::GridLines(500, 500, 100, 0, 100).empty());
}

// A pane zoomed far out shows lines past the range of a 32-bit number: they are drawn, but a
// label would read as another number ("-2147483648"), so they have none.
TEST(GridLayoutTest, LinesPastTheLabelRangeHaveNoLabel) {
    constexpr float kStep = 1073741824.0f; // 2^30
    const auto lines = view::GridLines(-3.5f * kStep, 3.5f * kStep, kStep, 0, 700);
    ASSERT_EQ(lines.size(), 7u); // k = -3 .. 3
    const struct {
        bool labelled;
        int value;
    } want[] = {{false, 0}, {true, -2147483647 - 1}, {true, -1073741824},
                {true, 0},  {true, 1073741824},      {false, 0},
                {false, 0}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].nScreen, int(50 + 100 * i));
        EXPECT_EQ(lines[i].bLabelled, want[i].labelled);
        EXPECT_EQ(lines[i].nValue, want[i].value);
    }
    // Lines inside the range keep their labels.
    for (const auto& line : view::GridLines(-2500, 1500, 1000, 100, 500))
        EXPECT_TRUE(line.bLabelled);
}

// A pane zoomed far in on a point far from the origin: the step's lines lie so far off the
// pane that no int places them. They are left out rather than placed at some wrapped pixel.
TEST(GridLayoutTest, LinesNoIntCanPlaceAreLeftOut) {
    const float a1 = 5000.0f, a2 = std::nextafter(5000.0f, 6000.0f); // one float step across
    EXPECT_TRUE(view::GridLines(a1, a2, 10000, 0, 800).empty());     // the line at 0, 4e9 pixels left
    const auto lines = view::GridLines(a1, a2, 1000, 0, 800);        // 5000 itself lies on the pane
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].nScreen, 0);
    EXPECT_EQ(lines[0].nValue, 5000);
}

// Labels stand 10 pixels in from the pane's edge, or by the font's ascent when it is taller.
TEST(GridLayoutTest, LabelBaselineMakesRoomForTheFontsAscent) {
    const struct {
        int edge, ascent, baseline;
    } cases[] = {{100, 8, 110}, {100, 10, 110}, {100, 11, 111}, {100, 13, 113}, {0, 97, 97}, {-5, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edge << " " << c.ascent);
        EXPECT_EQ(view::GridLabelBaseline(c.edge, c.ascent), c.baseline);
    }
}

TEST(GridLayoutTest, AxesOfEachProjection) {
    const struct {
        int projection, h, v;
    } cases[] = {{PROJ_FRONT, 0, 1}, {PROJ_REAR, 0, 1}, {PROJ_LEFT, 2, 1},
                 {PROJ_RIGHT, 2, 1}, {PROJ_TOP, 0, 2},  {PROJ_BOTTOM, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ProjectionName(c.projection));
        EXPECT_EQ(view::GridAxesOf(c.projection).nHorizontal, c.h);
        EXPECT_EQ(view::GridAxesOf(c.projection).nVertical, c.v);
    }
}

} // namespace

// Grid labels are drawn whole or not at all, and never over the pane's title.
TEST(GridLayoutTest, LabelsFitInsideThePaneAndClearOfItsTexts) {
    const view::LabelBox pane{100, 50, 500, 350};
    const std::vector<view::LabelBox> title{{110, 60, 140, 73}};
    struct Case {
        const char* what;
        view::LabelBox label;
        bool fits;
    } cases[] = {
        {"inside, away from the title", {200, 51, 240, 63}, true},
        {"cut at the left edge", {90, 51, 130, 63}, false},
        {"cut at the right edge", {480, 51, 510, 63}, false},
        {"cut at the top", {200, 45, 240, 57}, false},
        {"touching the bottom edge from inside", {200, 338, 240, 350}, true},
        {"over the title", {120, 51, 160, 63}, false},
        {"within the gap of the title", {141, 51, 170, 63}, false},
        {"just past the gap", {143, 51, 170, 63}, true},
        {"below the title, turned", {101, 76, 113, 120}, true},
        {"beside the title, turned", {101, 60, 113, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(view::GridLabelFits(c.label, pane, title, 2), c.fits);
    }
}
