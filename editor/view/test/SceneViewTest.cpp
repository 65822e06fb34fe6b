// The view's devices and release paths, its render flags, frames, ruler marks, the grid's
// guards and the game overlay's frame counter. The recording backend stands in for OpenGL
// where only state and call order matter.

#include "MadeLocale.h"
#include "TestPictures.h"
#include "ViewTestScene.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <dialogs/SplashWnd.h>
#include <document/LevelDocument.h>
#include <gtest/gtest.h>
#include <optional>
#include <platform/GfxSupport.h>
#include <platform/RegistryStore.h>
#include <platform/WindowsFonts.h>
#include <scene/SceneProfile.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <view/GridLayout.h>
#include <view/PaneZoom.h>
#include <view/SceneView.h>

namespace {

using platform::gfx::BackendKind;

class SceneViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::gfx::defaultBackend();
        platform::gfx::setDefaultBackend(BackendKind::Recording);
    }
    void TearDown() override {
        platform::gfx::setDefaultBackend(previous);
        SetSplashStatusObserver(nullptr);
        DestroySplashNow();
    }
    // A view of 800 x 600 with its windowed context and a scene with one selected wall.
    std::unique_ptr<CSceneView> MakeView(bool withScene = true) {
        auto view = std::make_unique<CSceneView>();
        view->resize(800, 600);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        EXPECT_TRUE(view->CreateDeviceContext(false));
        // The view draws the document's scene; the document deletes it when the view lets go
        // of its devices.
        if (withScene)
            document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice)));
        view->SetDocument(&document);
        if (withScene) {
            view->m_pScene->m_pModules->SelectAllPolygons(true);
            auto* node = new CSelectionItem;
            node->SetObject(view->m_pScene->m_pModules);
            view->m_pScene->m_pSelection = node;
            view->ResetPanes();
        }
        return view;
    }
    static void ExpectReleased(const CSceneView& view) {
        EXPECT_EQ(view.m_pScene, nullptr);
        EXPECT_EQ(view.m_pContext, nullptr);
        EXPECT_EQ(view.m_pMatrixStack, nullptr);
        EXPECT_EQ(view.m_pDirectSound, nullptr);
        EXPECT_EQ(view.m_pDirectInput, nullptr);
        EXPECT_EQ(view.m_pKeyboard, nullptr);
        EXPECT_EQ(view.m_pMouse, nullptr);
        EXPECT_EQ(g_pD3DDevice, nullptr);
    }

    BackendKind previous{};
    platform::ScopedMemoryRegistry registry;
    CLevelDocument document;
};

TEST_F(SceneViewTest, DeviceContextSetsTheSharedGlobals) {
    auto view = MakeView(false);
    ASSERT_NE(view->m_pContext, nullptr);
    EXPECT_NE(g_pD3DDevice, nullptr);
    EXPECT_NE(g_pDirectDraw, nullptr);
    EXPECT_EQ(g_bBillboardMipMaps, 1);
    EXPECT_NE(view->m_pMatrixStack, nullptr);
    EXPECT_NE(view->m_pKeyboard, nullptr);
    EXPECT_NE(view->m_pMouse, nullptr);
    EXPECT_EQ(view->m_pDDCaps->m_pDirectDraw, g_pDirectDraw);
    // Without a scene the panes were reset to the defaults.
    EXPECT_EQ(view->m_panes[1].fZoom, 10.0f);
    EXPECT_TRUE(view->m_panes[3].bEnabled);
}

TEST_F(SceneViewTest, KeyboardAndMouseHearTheViewsEvents) {
    auto view = MakeView(false);
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    ASSERT_NE(view->m_pKeyboard, nullptr);
    ASSERT_EQ(view->m_pKeyboard->Acquire(), DI_OK);
    ASSERT_EQ(view->m_pMouse->Acquire(), DI_OK);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
    QCoreApplication::sendEvent(view.get(), &press);
    BYTE keys[256] = {};
    ASSERT_EQ(view->m_pKeyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_W] & 0x80, 0x80);
    EXPECT_EQ(keys[DIK_S] & 0x80, 0);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, "w");
    QCoreApplication::sendEvent(view.get(), &release);
    ASSERT_EQ(view->m_pKeyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_W] & 0x80, 0);

    QMouseEvent first(QEvent::MouseMove, QPointF(100, 100), QPointF(100, 100), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &first);
    DIMOUSESTATE2 mouse{};
    view->m_pMouse->GetDeviceState(sizeof mouse, &mouse);
    QMouseEvent moved(QEvent::MouseMove, QPointF(130, 90), QPointF(130, 90), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &moved);
    ASSERT_EQ(view->m_pMouse->GetDeviceState(sizeof mouse, &mouse), DI_OK);
    EXPECT_EQ(mouse.lX, 30);
    EXPECT_EQ(mouse.lY, -10);
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, FullScreenFallsBackToTheFirstModeAndTripleBuffers) {
    D3DX_VIDMODEDESC first{};
    ASSERT_EQ(D3DXGetVideoMode(0, 1, 0, &first), S_OK);
    const platform::Profile& profile = SceneProfile();
    profile.WriteProfileInt("Game mode", "Device index", 0);
    profile.WriteProfileInt("Game mode", "Resolution",
                            int(D3DXGetMaxNumVideoModes(0, 1))); // one past the last
    profile.WriteProfileInt("RenderSettings", "TrippleBuffer", 1);
    auto view = MakeView(false);
    ASSERT_TRUE(view->CreateDeviceContext(true));
    DWORD width = 0, height = 0;
    view->m_pContext->GetSize(&width, &height);
    EXPECT_EQ(width, first.width);
    EXPECT_EQ(height, first.height);
    IDirectDrawSurface7* second = view->m_pContext->GetBackBuffer(1);
    ASSERT_NE(second, nullptr);
    second->Release();

    // The wait screen goes to the second back buffer and is shown: black with green text.
    view->DrawWaitScreen();
    const QImage shown = view->displayedImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixel(2, 2) & 0xFFFFFF, 0u);
    int green = 0;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            green += qGreen(shown.pixel(x, y)) > 200 && qRed(shown.pixel(x, y)) < 60;
    EXPECT_GT(green, 50);
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, PaintRedrawsButAPresentOnlyShows) {
    auto view = MakeView();
    int clears = 0;
    auto countClears = [&] {
        clears = 0;
        for (const std::string& call : platform::gfx::recordedCalls())
            clears += call.rfind("Clear(", 0) == 0;
        return clears;
    };
    // An invalidated window is redrawn whole.
    platform::gfx::clearRecording();
    view->repaint();
    EXPECT_GT(countClears(), 0);
    EXPECT_FALSE(view->displayedImage().isNull());
    // A single-pane redraw presents; showing that frame must not start a full redraw.
    view->RenderPane(1);
    platform::gfx::clearRecording();
    view->repaint(); // the paint the present asked for
    EXPECT_EQ(countClears(), 0);
    // The next invalidation redraws again.
    view->repaint();
    EXPECT_GT(countClears(), 0);
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, SecondContextKeepsTheSoundObject) {
    std::vector<std::string> splash;
    // The device's start-up reports on the splash while it shows.
    ShowSplash();
    SetSplashStatusObserver([&](const std::string& text) { splash.push_back(text); });
    auto view = MakeView(false);
    IDirectSound* sound = view->m_pDirectSound;
    const std::size_t firstLines = splash.size();
    EXPECT_EQ(std::count(splash.begin(), splash.end(), "Initializing Application....."), sound ? 1 : 0);
    ASSERT_TRUE(view->CreateDeviceContext(false));
    EXPECT_EQ(view->m_pDirectSound, sound);
    const std::vector<std::string> second(splash.begin() + long(firstLines), splash.end());
    EXPECT_EQ(second,
              (std::vector<std::string>{"Initializing Application...", "Initializing Application...."}));
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, SetupWithoutContextFailsCleanly) {
    auto view = MakeView(false);
    view->ReleaseDevices();
    ASSERT_EQ(view->m_pContext, nullptr);
    EXPECT_FALSE(view->SetupDevice(false));
    EXPECT_EQ(g_pD3DDevice, nullptr);
    EXPECT_EQ(view->m_pMatrixStack, nullptr);
    // Drawing without a context draws nothing and touches nothing.
    view->RenderAll(true, 0, true);
    view->RenderPane(0);
    view->DrawWaitScreen();
    // A new context brings everything back.
    EXPECT_TRUE(view->CreateDeviceContext(false));
    EXPECT_NE(g_pD3DDevice, nullptr);
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, ReleasePathsRunInAnyOrderAndTwice) {
    // 0 ReleaseDevices, 1 the window's destruction; the destructor ends every sequence.
    const std::vector<std::vector<int>> orders = {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 1, 0, 1}, {}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << "order of " << order.size());
        auto view = MakeView();
        ASSERT_NE(view->m_pScene, nullptr);
        for (int step : order) {
            if (step == 0)
                view->ReleaseDevices();
            else
                view->OnDestroy();
            ExpectReleased(*view);
        }
        view.reset();
        EXPECT_EQ(g_pD3DDevice, nullptr);
    }
}

TEST_F(SceneViewTest, ReleaseStoresFullTexturing) {
    auto view = MakeView(false);
    view->m_bFullTexturing = false;
    view->ReleaseDevices();
    EXPECT_EQ(SceneProfile().GetProfileInt("UI", "EnableFullTexturing", 7), 0u);
    view->m_bFullTexturing = true;
    view->ReleaseDevices();
    EXPECT_EQ(SceneProfile().GetProfileInt("UI", "EnableFullTexturing", 7), 1u);
}

TEST_F(SceneViewTest, ViewWideFlags) {
    CSceneView view;
    int filters[CSceneView::FILTER_COUNT] = {};
    view.SetFilterStateSource([&](int box) { return filters[box]; });
    view.m_bFullLighting = false;
    view.m_bFullTexturing = false;
    view.m_bVisibilityChecks = false;
    EXPECT_EQ(view.BuildViewFlags(false), 0u);
    EXPECT_EQ(view.BuildViewFlags(true), RF_INTERACTIVE);
    view.m_bCompleteScene = true;
    EXPECT_EQ(view.BuildViewFlags(true), RF_COMPLETESCENE);
    view.m_bFullLighting = view.m_bFullTexturing = view.m_bVisibilityChecks = true;
    EXPECT_EQ(view.BuildViewFlags(false),
              RF_COMPLETESCENE | RF_FULLLIGHTING | RF_FULLTEXTURING | RF_VISIBILITYCHECKS);
    const std::uint32_t hide[] = {RF_HIDEMODULES,      RF_HIDEOBJECTS,    RF_HIDEDYNAMICLIGHTS,
                                  RF_HIDESTATICLIGHTS, RF_HIDEGENERATORS, RF_HIDESOUNDS};
    view.m_bFullLighting = view.m_bFullTexturing = view.m_bVisibilityChecks = view.m_bCompleteScene = false;
    for (int box = 0; box < CSceneView::FILTER_COUNT; ++box) {
        SCOPED_TRACE(box);
        filters[box] = 1;
        EXPECT_EQ(view.BuildViewFlags(false), hide[box]);
        filters[box] = 2; // only state 1 filters
        EXPECT_EQ(view.BuildViewFlags(false), 0u);
        filters[box] = 0;
    }
    view.m_nModuleDisplay = 1;
    EXPECT_EQ(view.BuildViewFlags(false), RF_ADJACENTMODULES);
    view.m_nModuleDisplay = 2;
    EXPECT_EQ(view.BuildViewFlags(false), RF_VISUALMODULES);
    view.m_nModuleDisplay = 0;
    view.m_bGameMode = true;
    EXPECT_EQ(view.BuildViewFlags(false), RF_INTERACTIVE);
}

TEST_F(SceneViewTest, PaneSceneFlagsMixViewAndPaneBits) {
    auto view = MakeView();
    platform::gfx::clearRecording();
    view->m_panes[1].dwFlags = RF_WIREFRAME | RF_HIDEMODULES; // a view-wide bit in a pane is ignored
    view->RenderPaneScene(g_pD3DDevice, RF_HIDEOBJECTS | RF_FULLLIGHTING, 1);
    const auto calls = platform::gfx::recordedCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRenderState(FILLMODE, 2)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRenderState(LOCALVIEWER, 0)"), calls.end());
    // The orthographic camera point replaced the scene's camera only while the pane was drawn.
    EXPECT_EQ(view->m_pScene->m_vCameraPos[2], 6000.0f);
    view->ReleaseDevices();
}

// The flat panes' eyes stand 10 units outside the level's box. An edit of the level that widened
// the box (an object given numbers that can be drawn) moves them out with it; an edit of the
// selection or the display alone leaves the panes as they were.
TEST_F(SceneViewTest, FlatPaneEyesFollowTheBoxAfterAnEditOfTheLevel) {
    auto view = MakeView();
    CZorScene2* scene = view->m_pScene;
    ASSERT_NE(scene, nullptr);
    // The eye's place along the pane's looking direction (the view matrix's third column).
    auto eyeDepth = [](const ViewPane& pane) { return -pane.matView.m[3][2]; };
    const D3DMATRIX perspective = view->m_panes[0].matView;
    for (int a = 0; a < 3; ++a)
        scene->m_vBoxMin[a] -= 50000.0f;
    document.MarkEdited(CLevelDocument::EditSelection | CLevelDocument::EditDisplay);
    for (const ViewPane& pane : view->m_panes)
        if (pane.nProjection != PROJ_PERSPECTIVE) {
            SCOPED_TRACE(ProjectionName(pane.nProjection));
            EXPECT_GT(eyeDepth(pane), -40000.0f); // still where the old box put it
        }
    document.MarkEdited(CLevelDocument::EditContent);
    int flat = 0;
    for (const ViewPane& pane : view->m_panes) {
        SCOPED_TRACE(ProjectionName(pane.nProjection));
        const int axis = pane.nProjection == PROJ_FRONT  ? 2
                         : pane.nProjection == PROJ_TOP  ? 1
                         : pane.nProjection == PROJ_LEFT ? 0
                                                         : -1;
        if (axis < 0)
            continue;
        EXPECT_FLOAT_EQ(eyeDepth(pane), scene->m_vBoxMin[axis] - 10.0f);
        ++flat;
    }
    EXPECT_EQ(flat, 3);
    EXPECT_EQ(std::memcmp(&perspective, &view->m_panes[0].matView, sizeof perspective), 0);
}

TEST_F(SceneViewTest, PaneFramesFollowTheActivePane) {
    auto view = MakeView();
    view->RenderAll(true, 0, true);
    view->DrawPaneFrames(2, nullptr);
    EXPECT_EQ(view->m_nActivePane, 2);
    view->DrawPaneFrames(-1, nullptr);
    EXPECT_EQ(view->m_nActivePane, 2);
    view->DrawPaneFrames(7, nullptr); // not a pane: nothing changes
    EXPECT_EQ(view->m_nActivePane, 2);
    // Maximized, a request for another pane makes the last enabled pane active.
    view->m_bMaximized = true;
    view->m_panes[3].bEnabled = false;
    view->DrawPaneFrames(0, nullptr);
    EXPECT_EQ(view->m_nActivePane, 2);
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, RulerMarksMoveAndEraseThemselves) {
    auto view = MakeView();
    view->RenderAll(true, 0, true);
    for (const ViewRuler& ruler : view->m_rulers)
        EXPECT_EQ(ruler.nMark, 0);
    const QImage plain = view->displayedImage();
    ASSERT_FALSE(plain.isNull());
    view->DrawRulerMarks(nullptr, 0, 0); // outside every scale: nothing drawn
    EXPECT_EQ(view->displayedImage(), plain);

    view->DrawRulerMarks(nullptr, 300, 200);
    EXPECT_EQ(view->m_rulers[0].nMark, 200);
    EXPECT_EQ(view->m_rulers[1].nMark, 300);
    EXPECT_EQ(view->m_rulers[2].nMark, 200);
    EXPECT_EQ(view->m_rulers[3].nMark, 300);
    const QImage marked = view->displayedImage();
    EXPECT_NE(marked, plain);
    EXPECT_NE(marked.pixel(12, 200), plain.pixel(12, 200)); // across the left scale at y 200
    EXPECT_NE(marked.pixel(300, 12), plain.pixel(300, 12)); // across the top scale at x 300
    // Moving the mark erases the old one (XOR) and draws the new one.
    view->DrawRulerMarks(nullptr, 0, 0);
    EXPECT_EQ(view->displayedImage(), plain);

    // A disabled ruler keeps following the position without drawing.
    view->m_rulers[0].bEnabled = false;
    view->DrawRulerMarks(nullptr, 300, 250);
    EXPECT_EQ(view->m_rulers[0].nMark, 250);
    EXPECT_EQ(view->displayedImage().pixel(12, 250), plain.pixel(12, 250));
    view->ReleaseDevices();
}

namespace {

// Grid numbers are drawn in this colour in the picture tests below; the lines stay grey.
constexpr COLORREF kLabelColour = 0x0000FF; // red
bool Inked(QRgb c, int strength) {
    return qRed(c) - qGreen(c) > strength && qRed(c) - qBlue(c) > strength;
}

// One number as the font draws it alone, red on white: its inked pixels relative to the
// point its text is drawn from (the baseline's centre), upright or turned to run upwards.
std::vector<QPoint> LabelInk(const QFont& font, const QString& text, bool turned) {
    const int size = 4 * QFontMetrics(font).height() + 4 * QFontMetrics(font).horizontalAdvance(text) + 8;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QPoint origin(size / 2, size / 2);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(QColor(255, 0, 0));
        const int half = QFontMetrics(font).horizontalAdvance(text) / 2;
        p.translate(origin);
        if (turned)
            p.rotate(-90.0);
        p.drawText(-half, 0, text);
    }
    std::vector<QPoint> ink;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (Inked(image.pixel(x, y), 127))
                ink.push_back(QPoint(x, y) - origin);
    return ink;
}

// Where a number stands whole in the picture, searched along the line it labels: across the
// pane's top band for a vertical line (the baseline's height is searched), down its left band
// for a horizontal one (the baseline's x). Every inked pixel of the number must be there.
std::optional<QPoint> FindLabel(const QImage& picture, const std::vector<QPoint>& ink, QPoint along,
                                bool turned, int reach) {
    for (int d = 0; d <= reach; ++d)
        for (int slip = -1; slip <= 1; ++slip) {
            const QPoint at =
                turned ? QPoint(along.x() + d, along.y() + slip) : QPoint(along.x() + slip, along.y() + d);
            bool whole = !ink.empty();
            for (const QPoint& q : ink) {
                const QPoint p = at + q;
                if (!picture.rect().contains(p) || !Inked(picture.pixel(p), 40)) {
                    whole = false;
                    break;
                }
            }
            if (whole)
                return at;
        }
    return std::nullopt;
}

} // namespace

// The grid's numbers of every font the settings offer, from the default to the largest, stand
// whole at their lines in a flat pane; none is cut or written over another. The default font's
// numbers keep their places: baseline 10 pixels in from the pane's top and left edges.
TEST_F(SceneViewTest, GridNumbersOfEveryFontStandWholeAtTheirLines) {
    auto view = MakeView();
    // Near: 12000 units across 1200 pixels, a line every 2000 (100 pixels apart), short
    // numbers. Far out, at the largest zoom: long numbers beside short ones ("0" beside
    // "1048576000") 73 pixels apart.
    const struct {
        const char* what;
        RECT view;
        float zoom;
        int columns, rows; // the numbers each way that must be found at the least
    } panes[] = {{"near", {2, 2, 1202, 902}, 12.0f, 3, 2},
                 {"far out", {2, 2, 702, 502}, view::kLargestZoom, 1, 1}};
    const struct {
        const char* what;
        const char* face;
        int height;
        bool isDefault;
    } fonts[] = {
        {"the default, Arial cell 10", "Arial", 10, true},  {"Arial 10 pt", "Arial", -13, false},
        {"DejaVu Serif 14 pt", "DejaVu Serif", -19, false}, {"Arial 24 pt bold-sized", "Arial", -32, false},
        {"DejaVu Sans 72 pt", "DejaVu Sans", -96, false},
    };
    for (const auto& setup : panes)
        for (const auto& f : fonts) {
            SCOPED_TRACE(testing::Message() << setup.what << ", " << f.what);
            ViewPane pane = view->m_panes[1];
            EXPECT_EQ(pane.nProjection, PROJ_FRONT);
            pane.rcView = setup.view;
            pane.rcFrame = {0, 0, setup.view.right + 2, setup.view.bottom + 2};
            pane.fZoom = setup.zoom;
            pane.vEye[0] = pane.vEye[1] = 0;
            view->SetupProjection(pane);
            view->SetupViewMatrix(pane);
            float a[3] = {float(pane.rcView.left), float(pane.rcView.top), 0};
            float b[3] = {float(pane.rcView.right), float(pane.rcView.bottom), 0};
            EXPECT_TRUE(view->ScreenToWorld(pane, a) && view->ScreenToWorld(pane, b));
            const float factor = view::GridFactor(b[0] - a[0], b[1] - a[1], 1000, 1000);
            const auto columns =
                view::GridLines(a[0], b[0], 1000 * factor, pane.rcView.left, pane.rcView.right);
            const auto rows = view::GridLines(a[1], b[1], 1000 * factor, pane.rcView.top, pane.rcView.bottom);
            EXPECT_GE(columns.size(), 5u);
            EXPECT_GE(rows.size(), 4u);

            view->m_hGridFont = view->m_hVertFont = platform::ui::windowsFont(f.face, f.height, 0);
            QImage picture(setup.view.right + 2, setup.view.bottom + 2, QImage::Format_RGB32);
            picture.fill(Qt::white);
            {
                platform::gfx::GdiDC dc(picture);
                dc.SetTextColor(kLabelColour);
                view->DrawGrid(dc.handle(), pane);
                dc.end();
            }
            KeepTestPicture(picture,
                            QString("grid-font-%1-%2").arg(setup.zoom > 100 ? "far" : "near").arg(f.height));
            // Every inked pixel must belong to a number found whole at its line.
            QImage claimed(picture.size(), QImage::Format_Mono);
            claimed.fill(0);
            int found[2] = {0, 0};
            std::vector<std::pair<int, int>> extents[2]; // the ink of each number along its axis
            const QFontMetrics metrics(view->m_hGridFont);
            for (bool turned : {false, true}) {
                for (const view::GridLine& line : turned ? rows : columns) {
                    if (!line.bLabelled)
                        continue;
                    const QString text = QString::number(line.nValue);
                    const std::vector<QPoint> ink = LabelInk(view->m_hGridFont, text, turned);
                    const QPoint along = turned ? QPoint(pane.rcView.left, line.nScreen)
                                                : QPoint(line.nScreen, pane.rcView.top);
                    const auto at = FindLabel(picture, ink, along, turned, metrics.height() + 12);
                    if (!at)
                        continue;
                    ++found[turned];
                    int from = INT_MAX, to = INT_MIN;
                    for (const QPoint& q : ink) {
                        claimed.setPixel(*at + q, 1);
                        from = std::min(from, turned ? at->y() + q.y() : at->x() + q.x());
                        to = std::max(to, turned ? at->y() + q.y() : at->x() + q.x());
                    }
                    extents[turned].push_back({from, to});
                    if (f.isDefault) {
                        EXPECT_EQ(turned ? at->x() : at->y(),
                                  (turned ? pane.rcView.left : pane.rcView.top) + 10)
                            << text.toStdString();
                    }
                }
            }
            EXPECT_GE(found[0], setup.columns) << "numbers along the top";
            EXPECT_GE(found[1], setup.rows) << "numbers down the left side";
            // Numbers stand a space apart at least: closer, two read as one.
            const int space = metrics.horizontalAdvance(QLatin1Char(' '));
            for (auto& along : extents) {
                std::sort(along.begin(), along.end());
                for (std::size_t i = 1; i < along.size(); ++i)
                    EXPECT_GT(along[i].first - along[i - 1].second, space - 1)
                        << "numbers " << i - 1 << " and " << i;
            }
            int stray = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (Inked(picture.pixel(x, y), 127) && !claimed.pixelIndex(x, y)) {
                        bool near = false;
                        for (int dy = -1; dy <= 1 && !near; ++dy)
                            for (int dx = -1; dx <= 1 && !near; ++dx)
                                near = claimed.rect().contains(x + dx, y + dy) &&
                                       claimed.pixelIndex(x + dx, y + dy);
                        stray += !near;
                    }
            EXPECT_EQ(stray, 0)
                << "inked pixels of no number found whole: a number cut or written over another";
        }
}

TEST_F(SceneViewTest, GridWithoutUsableSpacingDrawsNothingAndReturns) {
    auto view = MakeView();
    ViewPane& pane = view->m_panes[1];
    QImage image(800, 600, QImage::Format_RGB32);
    auto nonWhite = [&image] {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    for (float spacing : {0.0f, -1000.0f}) {
        SCOPED_TRACE(spacing);
        image.fill(Qt::white);
        {
            platform::gfx::GdiDC dc(image);
            view->m_fGridSpacingX = spacing;
            view->m_fGridSpacingY = spacing;
            view->DrawGrid(dc.handle(), pane);
            dc.end();
        }
        EXPECT_EQ(nonWhite(), 0);
    }
    // A step far too fine is widened until about ten lines remain; it ends and draws.
    view->m_fGridSpacingX = view->m_fGridSpacingY = 1e-30f;
    image.fill(Qt::white);
    {
        platform::gfx::GdiDC dc(image);
        view->DrawGrid(dc.handle(), pane);
        dc.end();
    }
    EXPECT_GT(nonWhite(), 0);
    // With a usable step the lines stay inside the pane.
    view->m_fGridSpacingX = view->m_fGridSpacingY = 1000.0f;
    image.fill(Qt::white);
    {
        platform::gfx::GdiDC dc(image);
        view->DrawGrid(dc.handle(), pane);
        dc.end();
    }
    int inside = 0, outside = 0;
    const QRect area(pane.rcView.left, pane.rcView.top, pane.rcView.right - pane.rcView.left,
                     pane.rcView.bottom - pane.rcView.top);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++(area.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, PaneWithoutAreaIsSkipped) {
    auto view = MakeView();
    view->resize(1, 1); // a minimised window
    view->m_panes[0].rcView = {30, 30, 30, 30};
    view->RenderPane(0);
    view->RenderPaneScene(g_pD3DDevice, 0, 0);
    view->RenderAll(true, 0, true);
    for (const ViewPane& pane : view->m_panes) {
        for (const auto& row : pane.matProj.m)
            for (float v : row)
                EXPECT_TRUE(std::isfinite(v));
    }
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, SinglePaneRedrawShowsTheFieldOfView) {
    auto view = MakeView();
    view->RenderAll(true, 0, true);
    const QImage before = view->displayedImage();
    view->m_nMouseMode = 4;
    view->m_nActivePane = 0;
    view->RenderPane(0);
    const QImage after = view->displayedImage();
    // "FOV : 1.20" appears under the title of the active pane only.
    const ViewPane& pane = view->m_panes[0];
    int changed = 0;
    for (int y = pane.rcFrame.top + 30; y < pane.rcFrame.top + 44; ++y)
        for (int x = pane.rcFrame.left + 10; x < pane.rcFrame.left + 80; ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 10);
    view->ReleaseDevices();
}

TEST_F(SceneViewTest, FramesPerSecondWaitsForAQuarterSecond) {
    auto view = MakeView();
    std::uint32_t now = 5000;
    std::int64_t counter = 0;
    view->SetClocks([&] { return counter; }, 1000000, [&] { return now; });
    view->m_bGameMode = true;
    view->SetupProjection(view->m_gamePane);
    view->SetupViewMatrix(view->m_gamePane);
    view->RenderAll(true, 0, true); // first frame: the time is stored
    EXPECT_EQ(view->m_fFps, 1.0f);
    now += 100;
    counter += 100000;
    view->RenderAll(true, 0, true);
    now += 150; // exactly 250 ms: not more than 250
    view->RenderAll(true, 0, true);
    EXPECT_EQ(view->m_fFps, 1.0f);
    EXPECT_EQ(view->m_nFrameCount, 3u);
    now += 1; // 251 ms since the first frame, four frames
    view->RenderAll(true, 0, true);
    EXPECT_NEAR(view->m_fFps, 4 * 1000.0f / 251.0f, 1e-3f);
    EXPECT_EQ(view->m_nFrameCount, 0u);
    EXPECT_EQ(view->m_liLastFrame, counter);
    view->m_bGameMode = false;
    view->ReleaseDevices();
}

// The game view's figures (the camera's position, its speeds, the frame rate) are numbers a
// designer copies into Goto Position or a script: under a locale whose decimals take a comma,
// as Qt sets the user's for the process, the frame is the one drawn under C.
TEST_F(SceneViewTest, TheGameViewWritesItsFiguresWithAPointInAnyLocale) {
    auto gameFrame = [this] {
        auto view = MakeView();
        view->SetClocks([] { return std::int64_t(0); }, 1000000, [] { return std::uint32_t(5000); });
        const float position[3] = {-1500.25f, 250.5f, 24000.75f};
        view->m_pScene->MoveCameraTo(position);
        view->m_bGameMode = true;
        view->SetupProjection(view->m_gamePane);
        view->SetupViewMatrix(view->m_gamePane);
        view->RenderAll(true, 0, true);
        const QImage image = view->displayedImage();
        view->m_bGameMode = false;
        view->ReleaseDevices();
        return image;
    };
    const QImage plain = gameFrame();
    localetest::MadeLocale german("de_DE", "UTF-8");
    ASSERT_TRUE(german.active()) << "localedef could not make de_DE.UTF-8 (package locales)";
    ASSERT_EQ(localetest::MadeLocale::decimalPoint(), ",");
    EXPECT_TRUE(gameFrame() == plain);
}

} // namespace
