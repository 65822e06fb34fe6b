// The view's mouse modes, click and rubber-band selection, the status texts, the context menu,
// and the per-frame input of navigation and game mode, on a view of the recording backend with
// the wall scene (a 4000-square wall module in z = 0, the camera at z = 6000 looking along -z).

#include "TestPictures.h"
#include "ViewTestScene.h"

#include <QAction>
#include <QApplication>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <cmath>
#include <dialogs/GammaDlg.h>
#include <document/LevelDocument.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <platform/DirectInput.h>
#include <platform/GfxSupport.h>
#include <platform/InputSource.h>
#include <platform/RegistryStore.h>
#include <platform/WindowMessages.h>
#include <platform/WindowsFonts.h>
#include <scene/RenderContext.h>
#include <scene/SceneProfile.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/LevelFile.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <settings/SavedGamma.h>
#include <unistd.h>
#include <view/GridLayout.h>
#include <view/PaneZoom.h>
#include <view/SceneView.h>

namespace {

using platform::gfx::BackendKind;

struct RecordingHost : CSceneView::InteractionHost {
    std::vector<std::array<long, 3>> coordinates;
    int selections = 0;
    CSelectionItem* lastSelection = nullptr;
    std::vector<int> fullScreen;
    std::vector<std::pair<int, int>> filters;
    std::vector<UINT> commands;
    void SetStatusCoordinates(long x, long y, long z) override { coordinates.push_back({x, y, z}); }
    void SetStatusSelection(CSelectionItem* head) override {
        ++selections;
        lastSelection = head;
    }
    void ShowViewFullScreen(bool on) override { fullScreen.push_back(on ? 1 : 0); }
    void SetFilterState(int box, int state) override { filters.emplace_back(box, state); }
    void RunMenuCommand(UINT id) override { commands.push_back(id); }
    void UpdateMenuItem(UINT, bool&, bool&) override {}
};

// What the document announces: the kinds of every edit, in order.
struct EditNotices : CLevelDocument::Listener {
    std::vector<unsigned> kinds;
    void OnDocumentEdited(unsigned k) override { kinds.push_back(k); }
};

class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::gfx::defaultBackend();
        platform::gfx::setDefaultBackend(BackendKind::Recording);
        view = std::make_unique<CSceneView>();
        view->resize(800, 600);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        ASSERT_TRUE(view->CreateDeviceContext(false));
        // The view draws and edits the document's scene.
        document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice)));
        view->SetDocument(&document);
        view->ResetPanes();
        view->SetInteractionHost(&host);
        document.AddListener(&notices);
        view->RegisterInteractionCommands();
        view->SetClocks([this] { return clock += 16667; }, 1000000,
                        [this] { return std::uint32_t(clock / 1000); });
    }
    void TearDown() override {
        document.RemoveListener(&notices);
        view->ReleaseDevices();
        view.reset();
        platform::gfx::setDefaultBackend(previous);
    }
    POINT Centre(int pane) const {
        const RECT& r = view->m_panes[pane].rcView;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Drag(int pane, std::vector<POINT> offsets, UINT keys = 0) {
        const POINT c = Centre(pane);
        view->OnLButtonDown(keys, c);
        for (const POINT& o : offsets)
            view->OnMouseMove(keys | MK_LBUTTON, {c.x + o.x, c.y + o.y});
        const POINT last = offsets.empty() ? POINT{0, 0} : offsets.back();
        view->OnLButtonUp(keys, {c.x + last.x, c.y + last.y});
    }
    platform::input::InputSource& Input() { return *view->InputSource(); }

    BackendKind previous{};
    platform::ScopedMemoryRegistry registry;
    CLevelDocument document;
    std::unique_ptr<CSceneView> view;
    RecordingHost host;
    EditNotices notices;
    std::int64_t clock = 0;
};

constexpr int kPerspective = 0, kFront = 1, kTop = 2, kLeft = 3;

} // namespace

TEST_F(InteractionTest, ZoomPanTurnAndFieldOfViewDrags) {
    CZorScene2& scene = *view->m_pScene;
    ViewPane& front = view->m_panes[kFront];
    ASSERT_EQ(front.nProjection, PROJ_FRONT);

    view->SetMouseMode(0);
    const float zoom = front.fZoom;
    // Deltas run from the last position, not from the button-down point.
    Drag(kFront, {{0, 10}, {0, 20}});
    EXPECT_FLOAT_EQ(front.fZoom, zoom * 1.1f * 1.1f);
    Drag(kFront, {{0, -100}});
    EXPECT_FLOAT_EQ(front.fZoom, 0.000001f);

    Drag(kPerspective, {{0, 5}});
    EXPECT_FLOAT_EQ(scene.m_vCameraPos[2], 6500.0f);
    Drag(kPerspective, {{0, 5}}, MK_CONTROL);
    EXPECT_FLOAT_EQ(scene.m_vCameraPos[2], 6600.0f);
    EXPECT_FLOAT_EQ(scene.m_vViewDir[2], -1.0f);

    view->SetMouseMode(1);
    front.fZoom = 100.0f;
    const float eye[2] = {front.vEye[0], front.vEye[1]};
    Drag(kFront, {{10, 4}});
    EXPECT_FLOAT_EQ(front.vEye[0], eye[0] - 10 * 275.0f);
    EXPECT_FLOAT_EQ(front.vEye[1], eye[1] - 4 * 275.0f);
    Drag(kPerspective, {{3, 2}});
    EXPECT_FLOAT_EQ(scene.m_vCameraPos[0], 60.0f); // the right vector of -z is +x
    EXPECT_FLOAT_EQ(scene.m_vCameraPos[1], -40.0f);

    view->SetMouseMode(3);
    float expected[3] = {scene.m_vViewDir[0], scene.m_vViewDir[1], scene.m_vViewDir[2]};
    TurnViewDirection(expected, 10 * -0.01745328f, 4 * 0.01745328f);
    Drag(kPerspective, {{10, 4}});
    for (int a = 0; a < 3; ++a)
        EXPECT_FLOAT_EQ(scene.m_vViewDir[a], expected[a]);
    Drag(kFront, {{10, 4}}); // a flat pane does not turn
    EXPECT_FLOAT_EQ(scene.m_vViewDir[0], expected[0]);

    view->SetMouseMode(4);
    Drag(kPerspective, {{0, 20}});
    EXPECT_FLOAT_EQ(view->m_fFOV, 1.4f);
    EXPECT_EQ(view->m_nMouseMode, 2); // the release ends the mode
    view->SetMouseMode(4);
    Drag(kPerspective, {{0, 1000}});
    EXPECT_FLOAT_EQ(view->m_fFOV, 3.141f);
    view->SetMouseMode(4);
    Drag(kPerspective, {{0, -1000}});
    EXPECT_FLOAT_EQ(view->m_fFOV, 0.01f);
    for (float v : scene.m_vCameraPos)
        EXPECT_TRUE(std::isfinite(v));
}

// A slow drag, each of whose steps is a fraction of a unit, moves the selection by whole units,
// carrying the fractions: every position shown on the way is whole, and the saved level gives
// back the one shown at the end.
TEST_F(InteractionTest, ASlowDragMovesTheSelectionByWholeUnitsAsTheLevelKeepsThem) {
    CZorScene2& scene = *view->m_pScene;
    CZorObject2* wall = scene.m_pModules;
    scene.PickRay({0, 0, 0}, SEL_OBJECTS);
    ASSERT_NE(scene.m_pSelection, nullptr);
    ViewPane& front = view->m_panes[kFront];
    front.fZoom = 0.1f; // 100 units across the pane: a pixel is a fraction of a unit
    view->SetupProjection(front);
    view->SetMouseMode(5);
    const POINT c = Centre(kFront);
    float a[3] = {float(c.x), float(c.y), 0}, b[3] = {float(c.x + 1), float(c.y + 1), 0};
    ASSERT_TRUE(view->ScreenToWorld(front, a));
    ASSERT_TRUE(view->ScreenToWorld(front, b));
    const float pixel[2] = {b[0] - a[0], b[1] - a[1]};
    ASSERT_LT(std::fabs(pixel[0]), 1.0f);
    ASSERT_LT(std::fabs(pixel[1]), 1.0f);
    const int steps = 60;
    ASSERT_GT(std::fabs(pixel[0]) * steps, 5.0f);
    const float x = wall->m_vPosition[0], y = wall->m_vPosition[1], z = wall->m_vPosition[2];
    // The move is announced once, when the drag ends: a moved selection is an edit of the level.
    view->OnLButtonDown(0, c);
    for (int i = 1; i <= steps; ++i) {
        view->OnMouseMove(MK_LBUTTON, {c.x + i, c.y + i});
        for (float v : wall->m_vPosition)
            ASSERT_EQ(v, std::trunc(v)) << "after step " << i;
    }
    EXPECT_TRUE(notices.kinds.empty());
    view->OnLButtonUp(0, {c.x + steps, c.y + steps});
    EXPECT_EQ(notices.kinds,
              std::vector<unsigned>{CLevelDocument::EditSelection | CLevelDocument::EditContent});
    // Short of the whole drag by less than a unit on each axis: the fraction it carried.
    EXPECT_NEAR(wall->m_vPosition[0], x + steps * pixel[0], 1.0);
    EXPECT_NEAR(wall->m_vPosition[1], y + steps * pixel[1], 1.0);
    EXPECT_EQ(wall->m_vPosition[2], z);
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(bindings::BindGameLibraries()); // the level writer and reader
    const std::string path =
        (std::filesystem::temp_directory_path() / ("slow-drag-" + std::to_string(::getpid()) + ".rif"))
            .string();
    ASSERT_TRUE(scene.SaveRIF(path));
    scene::LevelRead reopened = scene::ReadLevelFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(reopened) << reopened.reason;
    ASSERT_NE(reopened.scene->m_pModules, nullptr);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(reopened.scene->m_pModules->m_vPosition[axis], wall->m_vPosition[axis]) << axis;
    // The perspective pane does not move anything: its release still redraws through the
    // notice, without calling the level changed.
    notices.kinds.clear();
    const float shown = wall->m_vPosition[0];
    Drag(kPerspective, {{30, 30}});
    EXPECT_EQ(wall->m_vPosition[0], shown);
    EXPECT_EQ(notices.kinds, std::vector<unsigned>{CLevelDocument::EditSelection});
}

TEST_F(InteractionTest, ClicksAndRubberBandsSelect) {
    CZorScene2& scene = *view->m_pScene;
    view->SetMouseMode(2);
    view->SetSelectKind(4);
    view->m_panes[kFront].fZoom = 8.0f; // 8000 units across: the band below holds the wall
    view->SetupProjection(view->m_panes[kFront]);
    struct Case {
        const char* what;
        int pane;
        std::vector<POINT> drag;
        UINT keys;
        bool wallSelected;
    } cases[] = {
        {"a click on the wall in the front pane", kFront, {}, 0, true},
        {"a click on the wall in the perspective pane", kPerspective, {}, 0, true},
        {"a click beside the wall", kTop, {}, 0, false},
        {"a rubber band round the whole wall", kFront, {{-170, -120}, {170, 120}}, 0, true},
        {"a small rubber band inside the wall", kFront, {{-5, -5}, {5, 5}}, 0, false},
        {"subtracting with a band", kFront, {{-170, -120}, {170, 120}}, MK_XBUTTON1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.DeleteSelection();
        notices.kinds.clear();
        host.selections = 0;
        if (c.pane == kTop) {
            // The top pane looks down on the wall's edge; beside it there is nothing.
            const POINT at = Centre(kTop);
            view->OnLButtonDown(0, {at.x + 150, at.y});
            view->OnLButtonUp(0, {at.x + 150, at.y});
        } else if (c.drag.empty()) {
            Drag(c.pane, {});
        } else {
            const POINT centre = Centre(c.pane);
            view->OnLButtonDown(c.keys, {centre.x + c.drag[0].x, centre.y + c.drag[0].y});
            view->OnMouseMove(c.keys | MK_LBUTTON, {centre.x + c.drag[1].x, centre.y + c.drag[1].y});
            EXPECT_TRUE(view->m_bRubberBand);
            view->OnLButtonUp(c.keys, {centre.x + c.drag[1].x, centre.y + c.drag[1].y});
            EXPECT_FALSE(view->m_bRubberBand);
        }
        // Every pick is announced once through the document, which the frame's bars hear;
        // nobody refreshes them by hand.
        EXPECT_EQ(notices.kinds, std::vector<unsigned>{CLevelDocument::EditSelection});
        EXPECT_EQ(host.selections, 0);
        EXPECT_EQ(scene.m_pSelection != nullptr, c.wallSelected);
        EXPECT_EQ(scene.m_pModules->m_bSelected != 0, c.wallSelected);
    }
    // Filtered modules cannot be clicked.
    view->SetFilterStateSource([](int box) { return box == CSceneView::FILTER_MODULES ? 1 : 0; });
    scene.DeleteSelection();
    Drag(kFront, {});
    EXPECT_EQ(scene.m_pSelection, nullptr);
}

TEST_F(InteractionTest, StatusShowsTheCursorPositionTruncated) {
    const POINT c = Centre(kFront);
    view->OnMouseMove(0, c);
    ASSERT_FALSE(host.coordinates.empty());
    // The cursor's pixel stands for the point at its centre, the one the pixel shows.
    float world[3] = {float(c.x) + 0.5f, float(c.y) + 0.5f, 0};
    ASSERT_TRUE(view->ScreenToWorld(view->m_panes[kFront], world));
    EXPECT_EQ(host.coordinates.back()[0], long(world[0]));
    EXPECT_EQ(host.coordinates.back()[1], long(world[1]));
    // Outside every pane nothing is shown.
    host.coordinates.clear();
    view->OnMouseMove(0, {2, 2});
    EXPECT_TRUE(host.coordinates.empty());
}

TEST_F(InteractionTest, ContextMenuFitsThePaneAndTheSelection) {
    std::vector<UINT> shown;
    view->SetContextMenuRunner([&](const std::vector<CSceneView::ContextMenuItem>& menu, POINT) {
        shown.clear();
        for (const auto& item : menu) {
            shown.push_back(item.id);
            for (const auto& sub : item.items)
                shown.push_back(sub.id);
        }
    });
    auto has = [&](UINT id) { return std::find(shown.begin(), shown.end(), id) != shown.end(); };
    view->m_pScene->DeleteSelection();
    const POINT front = Centre(kFront);
    view->OnRButtonUp(0, front);
    EXPECT_EQ(view->m_nActivePane, kFront);
    for (UINT gone : {32977u, 32978u, 32797u, 32860u, 32895u, 32896u})
        EXPECT_FALSE(has(gone)) << gone;
    EXPECT_TRUE(has(32894));
    EXPECT_TRUE(has(32987)); // the selection kinds' sub-menu
    view->m_pScene->PickRay({0, 0, 0}, SEL_OBJECTS);
    view->OnRButtonUp(0, front);
    EXPECT_TRUE(has(32895));
    EXPECT_TRUE(has(32896));

    view->OnRButtonUp(0, Centre(kPerspective));
    EXPECT_EQ(view->m_nActivePane, kPerspective);
    for (UINT gone : {32894u, 32895u, 32896u, 32977u, 32978u})
        EXPECT_FALSE(has(gone)) << gone;
    EXPECT_TRUE(has(32860));
    view->m_nModuleDisplay = 2;
    view->OnContextMenu({-1, -1});
    EXPECT_TRUE(has(32977));
    // No separator at either end or twice in a row.
    std::vector<CSceneView::ContextMenuItem> menu = view->BuildContextMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_FALSE(menu.front().id == 0 && menu.front().items.empty());
    EXPECT_FALSE(menu.back().id == 0 && menu.back().items.empty());
}

TEST_F(InteractionTest, NavigationModeMovesThePositionPerTick) {
    CZorScene2& scene = *view->m_pScene;
    view->m_nActivePane = kPerspective;
    view->OnGameNavigation();
    ASSERT_TRUE(view->m_bNavigationMode);
    Input().injectKey(DIK_W, true);
    view->OnIdleFrame();
    view->OnIdleFrame();
    Input().injectKey(DIK_W, false);
    EXPECT_FLOAT_EQ(scene.m_vCameraPos[2], 6000.0f - 200.0f);
    Input().injectKey(DIK_Q, true); // Move Up: y goes down by the step of the other moves
    view->OnIdleFrame();
    Input().injectKey(DIK_Q, false);
    EXPECT_FLOAT_EQ(scene.m_vCameraPos[1], -100.0f);
    EXPECT_FLOAT_EQ(scene.m_fSpeedFactor, 1.0f);

    // A toggle fires once, on release, however long the key is held.
    const bool wireframe = view->m_bWireframe;
    Input().injectKey(DIK_F2, true);
    for (int i = 0; i < 3; ++i)
        view->OnIdleFrame();
    EXPECT_EQ(view->m_bWireframe, wireframe);
    Input().injectKey(DIK_F2, false);
    view->OnIdleFrame();
    view->OnIdleFrame();
    EXPECT_EQ(view->m_bWireframe, !wireframe);
    // The Toggle Modules key flips the scene bar's box through the frame.
    Input().injectKey(DIK_2, true);
    view->OnIdleFrame();
    Input().injectKey(DIK_2, false);
    view->OnIdleFrame();
    ASSERT_FALSE(host.filters.empty());
    EXPECT_EQ(host.filters.back(), std::make_pair(int(CSceneView::FILTER_MODULES), 1));
    EXPECT_EQ(view->GetFilterState(CSceneView::FILTER_MODULES), 1);

    // Looking straight down, strafing stays finite.
    scene.m_vViewDir[0] = 0, scene.m_vViewDir[1] = 1, scene.m_vViewDir[2] = 0;
    Input().injectKey(DIK_A, true);
    view->OnIdleFrame();
    Input().injectKey(DIK_A, false);
    for (float v : scene.m_vCameraPos)
        EXPECT_TRUE(std::isfinite(v));

    // Escape leaves and gives the mouse back.
    Input().injectKey(DIK_ESCAPE, true);
    view->OnIdleFrame();
    Input().injectKey(DIK_ESCAPE, false);
    EXPECT_FALSE(view->m_bNavigationMode);
    EXPECT_FALSE(Input().recentring());
    // A left click leaves too.
    view->OnGameNavigation();
    EXPECT_TRUE(Input().recentring());
    Input().injectButton(0, true);
    view->OnIdleFrame();
    Input().injectButton(0, false);
    EXPECT_FALSE(view->m_bNavigationMode);
}

TEST_F(InteractionTest, GameModeFliesWithThrustAndEndsOnEscape) {
    CZorScene2& scene = *view->m_pScene;
    view->OnFullscreenPreview();
    ASSERT_TRUE(view->m_bGameMode);
    EXPECT_TRUE(host.fullScreen.empty()); // "EnableFullscreen" 0: windowed, in the view
    EXPECT_TRUE(Input().recentring());
    EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
    const float z = scene.m_vCameraPos[2];
    Input().injectKey(DIK_W, true);
    for (int i = 0; i < 30; ++i)
        view->OnIdleFrame();
    EXPECT_LT(scene.m_vCameraPos[2], z - 1.0f); // forward is -z
    EXPECT_FLOAT_EQ(scene.m_fSpeedFactor, 1.0f);
    Input().injectKey(DIK_LSHIFT, true);
    view->OnIdleFrame();
    EXPECT_FLOAT_EQ(scene.m_fSpeedFactor, 2.0f);
    Input().injectKey(DIK_LSHIFT, false);
    view->OnIdleFrame();
    EXPECT_FLOAT_EQ(scene.m_fSpeedFactor, 1.0f);
    Input().injectKey(DIK_W, false);

    Input().injectKey(DIK_ESCAPE, true);
    view->OnIdleFrame();
    Input().injectKey(DIK_ESCAPE, false);
    EXPECT_FALSE(view->m_bGameMode);
    EXPECT_FALSE(Input().recentring());
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
    ASSERT_NE(view->m_pContext, nullptr);
    EXPECT_NE(scene.m_pDevice, nullptr);
    // The editor panes are back at the view's size.
    EXPECT_GT(view->m_panes[kFront].rcView.right, 400);

    // Full screen by setting: the frame is asked, and asked back on leaving by F9.
    SceneProfile().WriteProfileInt("Game mode", "EnableFullscreen", 1);
    view->OnFullscreenPreview();
    EXPECT_TRUE(view->m_bGameMode);
    view->OnFullscreenPreview();
    EXPECT_FALSE(view->m_bGameMode);
    EXPECT_EQ(host.fullScreen, (std::vector<int>{1, 0}));
}

// An 800 × 600 view on OpenGL showing the wall scene, its panes as a level opens them.
class GlWallView : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gfx::setDefaultBackend(BackendKind::OpenGL);
        view = std::make_unique<CSceneView>();
        view->resize(800, 600);
        view->show();
        ASSERT_TRUE(view->CreateDeviceContext(false));
        document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice)));
        view->SetDocument(&document);
        view->ResetPanes();
    }
    void TearDown() override {
        if (view)
            view->ReleaseDevices();
        view.reset();
        platform::gfx::setDefaultBackend(m_previousBackend);
    }

    platform::ScopedMemoryRegistry registry;
    CLevelDocument document;
    std::unique_ptr<CSceneView> view;

private:
    BackendKind m_previousBackend = platform::gfx::defaultBackend();
};
using MaximizedPaneGl = GlWallView;
using GameModeGl = GlWallView;

// Through OpenGL: the maximized pane (F8) keeps its title in view; the ruler strips stay
// beside it, not over it. The title's ink equals what the same pane shows in the grid of four.
TEST_F(MaximizedPaneGl, TheRulersLeaveThePanesTitleInView) {
    ASSERT_TRUE(view->m_bRulers);
    constexpr int kPane = 2; // the top pane, lower left in the grid
    // Pixels of the title's colour (dark blue, smoothed at its edges) in the title's box.
    auto titleInk = [&](const QImage& picture) {
        const RECT& f = view->m_panes[kPane].rcFrame;
        const QFontMetrics metrics(platform::ui::windowsFont("MS Sans Serif", -11));
        const QRect box(f.left + 10, f.top + 10, metrics.horizontalAdvance("Top") + 2, metrics.height());
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb c = picture.pixel(x, y);
                n += qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 140;
            }
        return n;
    };
    view->RenderAll(true, 0, true);
    const int inGrid = titleInk(view->displayedImage());
    ASSERT_GT(inGrid, 5);

    view->m_nActivePane = kPane;
    view->OnMaximizeView();
    ASSERT_TRUE(view->m_bMaximized);
    const QImage maximized = view->displayedImage();
    KeepTestPicture(maximized, "maximized-pane");
    EXPECT_GE(titleInk(maximized), inGrid - 2);
    // The pane starts below the top ruler and right of the left one.
    EXPECT_GT(view->m_panes[kPane].rcFrame.top, view->m_rulers[1].rcStrip.bottom);
    EXPECT_GT(view->m_panes[kPane].rcFrame.left, view->m_rulers[0].rcStrip.right);
}

// Through OpenGL: the full-screen game frame is the chosen video mode's picture, drawn whole
// (not in the viewport the last editor pane left), and the editor panes come back after it.
TEST_F(GameModeGl, FullScreenFrameIsTheVideoModesPicture) {
    view->RenderAll(true, 0, true);
    SceneProfile().WriteProfileInt("Game mode", "EnableFullscreen", 1);
    view->OnFullscreenPreview();
    ASSERT_TRUE(view->m_bGameMode);
    view->OnIdleFrame();
    const QImage frame = view->displayedImage();
    KeepTestPicture(frame, "game-frame");
    DWORD width = 0, height = 0;
    view->m_pContext->GetSize(&width, &height);
    EXPECT_EQ(frame.size(), QSize(int(width), int(height)));
    // The wall straight ahead fills the centre; the corners show the cleared background.
    const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 2);
    const QRgb corner = frame.pixel(frame.width() - 3, frame.height() / 2);
    EXPECT_NE(centre, corner);
    view->OnFullscreenPreview();
    EXPECT_FALSE(view->m_bGameMode);
    EXPECT_EQ(view->displayedImage().size(), QSize(800, 600));
}

TEST_F(InteractionTest, ModesHoldBackTheEditorsShortcutsAndEndOnFocusLoss) {
    // An editor command on F5, as the frame's "Update All Windows" is.
    QAction redraw(view.get());
    redraw.setShortcut(Qt::Key_F5);
    redraw.setShortcutContext(Qt::WindowShortcut);
    view->addAction(&redraw);
    int redraws = 0;
    QObject::connect(&redraw, &QAction::triggered, [&] { ++redraws; });
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_F5);
    EXPECT_EQ(redraws, 1);

    view->m_nActivePane = kPerspective;
    view->OnGameNavigation();
    ASSERT_TRUE(view->m_bNavigationMode);
    QTest::keyClick(view.get(), Qt::Key_F5);
    EXPECT_EQ(redraws, 1); // F5 is the game's Full Texturing key now

    // Another window takes the focus: the mode ends and the mouse is free.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->m_bNavigationMode; }, 20000));
    EXPECT_FALSE(Input().recentring());
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(view.get(), Qt::Key_F5);
    EXPECT_EQ(redraws, 2);
}

TEST_F(InteractionTest, GameModeLeavesNoPointerIntoAClosedScene) {
    view->OnFullscreenPreview();
    ASSERT_TRUE(view->m_bGameMode);
    EXPECT_EQ(g_RenderContext.pListenerFront, view->m_pScene->m_vListenerFront);
    view->OnFullscreenPreview();
    EXPECT_EQ(g_RenderContext.pListenerFront, nullptr);
    EXPECT_EQ(g_RenderContext.pCameraPosition, nullptr);
    EXPECT_EQ(g_RenderContext.pCurrentModule, nullptr);
    // Another level, and game mode again: its setup writes into the new scene only.
    document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice)));
    ASSERT_EQ(view->m_pScene, document.GetScene());
    view->OnFullscreenPreview();
    EXPECT_TRUE(view->m_bGameMode);
    EXPECT_EQ(g_RenderContext.pListenerFront, view->m_pScene->m_vListenerFront);
    view->OnFullscreenPreview();
}

TEST_F(InteractionTest, TheWheelZoomsThePaneUnderTheCursor) {
    ViewPane& front = view->m_panes[kFront];
    const float zoom = front.fZoom;
    view->OnMouseWheel(0, 240, Centre(kFront)); // two notches in
    EXPECT_FLOAT_EQ(front.fZoom, zoom * 0.81f);
    view->OnMouseWheel(0, -120, Centre(kFront));
    EXPECT_NEAR(front.fZoom, zoom * 0.9f, zoom * 1e-5f);
    const float z = view->m_pScene->m_vCameraPos[2];
    view->OnMouseWheel(0, 120, Centre(kPerspective)); // a notch forward along -z
    EXPECT_FLOAT_EQ(view->m_pScene->m_vCameraPos[2], z - 1000.0f);
    view->OnMouseWheel(MK_CONTROL, -120, Centre(kPerspective));
    EXPECT_FLOAT_EQ(view->m_pScene->m_vCameraPos[2], z - 800.0f);
    // Outside every pane nothing changes.
    view->OnMouseWheel(0, 120, {2, 2});
    EXPECT_FLOAT_EQ(view->m_pScene->m_vCameraPos[2], z - 800.0f);
}

// However far a flat pane is zoomed out, by drags or by the wheel, it stops where its matrices
// still map the screen into the world: the status shows where the cursor is, the grid has
// lines, and zooming back in returns the pane to what it showed.
TEST_F(InteractionTest, ZoomingOutStopsWhereThePaneStillComesBack) {
    view->SetMouseMode(0);
    auto corner = [&](int pane) {
        const RECT& r = view->m_panes[pane].rcView;
        return POINT{r.left + 5, r.top + 5};
    };
    for (int pane : {kFront, kTop, kLeft}) {
        for (bool wheel : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << ProjectionName(view->m_panes[pane].nProjection) << (wheel ? " wheel" : " drags"));
            view->ResetPanes();
            ViewPane& p = view->m_panes[pane];
            const float start = p.fZoom;
            float centre[3] = {float(Centre(pane).x), float(Centre(pane).y), 0};
            ASSERT_TRUE(view->ScreenToWorld(p, centre));
            // Forty long drags (or forty turns of the wheel) outwards: far past any bound.
            for (int i = 0; i < 40; ++i) {
                if (wheel)
                    view->OnMouseWheel(0, -120 * 30, Centre(pane));
                else
                    Drag(pane, {{0, 500}});
            }
            EXPECT_EQ(p.fZoom, view::kLargestZoom);
            // The status still reads the cursor: a corner lies billions of units from the centre.
            host.coordinates.clear();
            view->OnMouseMove(0, corner(pane));
            ASSERT_FALSE(host.coordinates.empty());
            const auto& at = host.coordinates.back();
            EXPECT_GT(std::abs(at[view::GridAxesOf(p.nProjection).nHorizontal]), 1000000000L);
            float a[3] = {float(p.rcView.left), 0, 0}, b[3] = {float(p.rcView.right), 0, 0};
            ASSERT_TRUE(view->ScreenToWorld(p, a) && view->ScreenToWorld(p, b));
            const int h = view::GridAxesOf(p.nProjection).nHorizontal;
            EXPECT_NEAR(std::fabs(b[h] - a[h]), view::kLargestZoom * 1000.0f, view::kLargestZoom);
            EXPECT_GT(
                view::GridFactor(b[h] - a[h], b[h] - a[h], view->m_fGridSpacingX, view->m_fGridSpacingY),
                0.0f);
            // Back in: the same number of steps the other way brings the pane back.
            for (int i = 0; i < 60 && p.fZoom > start; ++i) {
                if (wheel)
                    view->OnMouseWheel(0, 120 * 30, Centre(pane));
                else
                    Drag(pane, {{0, -80}});
            }
            EXPECT_LE(p.fZoom, start);
            float back[3] = {float(Centre(pane).x), float(Centre(pane).y), 0};
            ASSERT_TRUE(view->ScreenToWorld(p, back));
            for (int axis :
                 {view::GridAxesOf(p.nProjection).nHorizontal, view::GridAxesOf(p.nProjection).nVertical})
                EXPECT_NEAR(back[axis], centre[axis], p.fZoom * 10.0f);
        }
    }
}

// Resetting the panes keeps the top pane's zoom; a zoom past the bound is not kept.
TEST_F(InteractionTest, ResettingThePanesBoundsTheZoomItKeeps) {
    view->m_panes[kTop].fZoom = INFINITY;
    view->ResetPanes();
    EXPECT_EQ(view->m_panes[kTop].fZoom, view::kLargestZoom);
    float p[3] = {float(Centre(kTop).x), float(Centre(kTop).y), 0};
    EXPECT_TRUE(view->ScreenToWorld(view->m_panes[kTop], p));
    for (float v : p)
        EXPECT_TRUE(std::isfinite(v));
}

namespace {

// A reference count looked at without changing it.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

DDGAMMARAMP ShownRamp(ID3DUDirect3DContext* context) {
    IDirectDrawSurface7* front = context->GetFrontBuffer();
    IDirectDrawGammaControl* gamma = nullptr;
    front->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma));
    DDGAMMARAMP ramp{};
    gamma->GetGammaRamp(0, &ramp);
    gamma->Release();
    front->Release();
    return ramp;
}

// The keyboard's state is 256 bytes, the mouse's 20.
bool Acquired(IDirectInputDevice7* device, DWORD size) {
    BYTE state[256] = {};
    const HRESULT hr = device->GetDeviceState(size, state);
    EXPECT_TRUE(SUCCEEDED(hr) || hr == DIERR_NOTACQUIRED) << std::hex << hr;
    return hr != DIERR_NOTACQUIRED;
}

} // namespace

// The gamma key over the game frame: the modeless "Set Gamma" comes up with the devices let go
// and the cursor free; closing it has the main window give the view its input back, and
// every reference the dialog was handed is given back once.
TEST_F(InteractionTest, TheGammaKeyOpensTheGammaDialogOverTheGameAndGivesTheInputBack) {
    int closedNotices = 0;
    platform::ui::setMessageHandler(view.get(), [&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_USER_GAMMACLOSED)
            return 0;
        ++closedNotices;
        view->ReacquireInput();
        return 1;
    });
    SceneProfile().WriteProfileInt("Settings", "GammaRed", 20);
    view->OnFullscreenPreview();
    ASSERT_TRUE(view->m_bGameMode);
    // Entering applied the stored gamma: red's exponent 2.25, green and blue 1.25.
    const DDGAMMARAMP entered = ShownRamp(view->m_pContext);
    EXPECT_EQ(entered.red[255], (SavedGamma{20, 0, 0}.Ramp().red[255]));
    EXPECT_EQ(entered.green[128], SavedGamma{}.Ramp().green[128]);
    EXPECT_LT(entered.red[128], entered.green[128]);

    IDirectDraw7* directDraw = view->m_pContext->GetDirectDraw();
    IDirectDrawSurface7* front = view->m_pContext->GetFrontBuffer();
    const ULONG ddBefore = References(directDraw);
    const ULONG frontBefore = References(front);

    Input().injectKey(DIK_E, true); // "Gamma Control"
    view->OnIdleFrame();
    Input().injectKey(DIK_E, false);
    CGammaDlg* dialog = view->findChild<CGammaDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Set Gamma");
    EXPECT_TRUE(dialog->HasGammaControl());
    EXPECT_TRUE(view->m_bGammaDialogOpen);
    EXPECT_TRUE(view->m_bGameMode);
    EXPECT_FALSE(Acquired(view->m_pKeyboard, 256));
    EXPECT_FALSE(Input().recentring());
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(References(directDraw), ddBefore + 1) << "the dialog holds the DirectDraw object";

    // Frames go on beside the dialog; pressing the key again opens no second one, and Escape
    // belongs to the dialog, not to the game.
    Input().injectKey(DIK_E, true);
    Input().injectKey(DIK_ESCAPE, true);
    for (int i = 0; i < 3; ++i)
        view->OnIdleFrame();
    Input().injectKey(DIK_E, false);
    Input().injectKey(DIK_ESCAPE, false);
    EXPECT_EQ(view->findChildren<CGammaDlg*>().size(), 1u);
    EXPECT_TRUE(view->m_bGameMode);
    EXPECT_FALSE(Acquired(view->m_pMouse, 20)) << "the frames leave the dialog its mouse";
    EXPECT_FALSE(Input().recentring());

    dialog->Slider(CGammaDlg::IDC_GREEN)->setValue(10);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChild<CGammaDlg*>(), nullptr);
    EXPECT_FALSE(view->m_bGammaDialogOpen);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(closedNotices, 1);
    EXPECT_TRUE(Acquired(view->m_pKeyboard, 256));
    EXPECT_TRUE(Acquired(view->m_pMouse, 20));
    EXPECT_TRUE(Input().recentring());
    EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(References(directDraw), ddBefore);
    EXPECT_EQ(References(front), frontBefore);
    directDraw->Release();
    front->Release();

    // Escape leaves again now; the editor's context starts with the plain ramp.
    Input().injectKey(DIK_ESCAPE, true);
    view->OnIdleFrame();
    view->OnIdleFrame();
    Input().injectKey(DIK_ESCAPE, false);
    EXPECT_FALSE(view->m_bGameMode);
    const DDGAMMARAMP editor = ShownRamp(view->m_pContext);
    for (int i : {0, 64, 128, 255})
        EXPECT_EQ(editor.red[i], WORD(i * 257));
}

// The game frame shows each slider move of either gamma dialog at once, with no new frame
// drawn (a modal dialog holds the idle loop), and Cancel brings back the picture shown before.
// The frame is the back colour (grey 128) with the overlay's lines; the point read is clear
// of them.
TEST_F(InteractionTest, TheGameFrameFollowsTheGammaSlidersAndCancelBringsItBack) {
    platform::ui::setMessageHandler(view.get(), [&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER_GAMMACLOSED)
            view->ReacquireInput();
        return 0;
    });
    SceneProfile().WriteProfileInt("RenderSettings", "BackColor", 0x808080);
    view->OnFullscreenPreview();
    ASSERT_TRUE(view->m_bGameMode);
    view->OnIdleFrame();
    auto shown = [this] {
        const QImage image = view->displayedImage();
        return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFFu;
    };
    // Entering applied the stored gamma: every channel's exponent 1.25.
    const WORD entered = SavedGamma{}.Ramp().green[128] >> 8;
    const QRgb before = qRgb(entered, entered, entered) & 0xFFFFFFu;
    ASSERT_EQ(shown(), before);
    // Green pulled to the top of its range: its exponent 0.25.
    const QRgb moved = (before & 0xFF00FFu) | QRgb(SavedGamma{0, -20, 0}.Ramp().green[128] >> 8) << 8;
    ASSERT_NE(moved, before);

    for (const bool modeless : {false, true}) {
        SCOPED_TRACE(modeless ? "modeless" : "modal");
        CGammaDlg* dialog = nullptr;
        std::unique_ptr<CGammaDlg> modal;
        if (modeless) {
            Input().injectKey(DIK_E, true); // "Gamma Control"
            view->OnIdleFrame();
            Input().injectKey(DIK_E, false);
            dialog = view->findChild<CGammaDlg*>();
        } else {
            modal = std::make_unique<CGammaDlg>(view.get(), view->m_pContext->GetFrontBuffer());
            dialog = modal.get();
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(shown(), before);
        dialog->Slider(CGammaDlg::IDC_GREEN)->setValue(-20);
        EXPECT_EQ(shown(), moved) << std::hex << shown();
        dialog->Slider(CGammaDlg::IDC_GREEN)->setValue(0);
        EXPECT_EQ(shown(), before);
        dialog->Slider(CGammaDlg::IDC_GREEN)->setValue(-20);
        dialog->reject();
        EXPECT_EQ(shown(), before) << std::hex << shown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        if (modeless)
            EXPECT_EQ(view->findChild<CGammaDlg*>(), nullptr);
        // The next frame keeps the ramps Cancel brought back.
        view->OnIdleFrame();
        EXPECT_EQ(shown(), before);
    }
    EXPECT_TRUE(view->m_bGameMode);
    view->OnFullscreenPreview();
}

// Leaving game mode with the dialog up takes the dialog with it; its late closing message does
// not grab the editor's mouse.
TEST_F(InteractionTest, LeavingTheGameClosesItsGammaDialog) {
    platform::ui::setMessageHandler(view.get(), [&](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER_GAMMACLOSED)
            view->ReacquireInput();
        return 0;
    });
    view->OnFullscreenPreview();
    ASSERT_TRUE(view->m_bGameMode);
    Input().injectKey(DIK_E, true);
    view->OnIdleFrame();
    Input().injectKey(DIK_E, false);
    ASSERT_NE(view->findChild<CGammaDlg*>(), nullptr);
    view->OnFullscreenPreview(); // F9
    EXPECT_FALSE(view->m_bGameMode);
    EXPECT_FALSE(view->m_bGammaDialogOpen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->findChild<CGammaDlg*>(), nullptr);
    EXPECT_FALSE(view->m_bGammaDialogOpen);
    EXPECT_FALSE(Input().recentring());
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
    EXPECT_FALSE(Acquired(view->m_pMouse, 20));
}

// Windowed game mode draws on the whole view: the device's viewport is the back buffer's,
// whatever pane the editor drew last.
TEST_F(InteractionTest, WindowedGameFrameCoversTheWholeView) {
    view->RenderAll(true, 0, true);
    view->OnFullscreenPreview();
    ASSERT_TRUE(view->m_bGameMode);
    view->OnIdleFrame();
    IDirect3DDevice7* device = view->m_pContext->GetDevice();
    ASSERT_NE(device, nullptr);
    DWORD width = 0, height = 0;
    view->m_pContext->GetSize(&width, &height);
    D3DVIEWPORT7 viewport{};
    device->GetViewport(&viewport);
    device->Release();
    EXPECT_EQ(viewport.dwX, 0u);
    EXPECT_EQ(viewport.dwY, 0u);
    EXPECT_EQ(viewport.dwWidth, width);
    EXPECT_EQ(viewport.dwHeight, height);
    view->OnFullscreenPreview();
}
