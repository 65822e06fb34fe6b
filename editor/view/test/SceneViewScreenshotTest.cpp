// View > Save Screenshot: the level drawn from the game pane's camera at the chosen size and
// saved through the save dialog as a bitmap, with the panes' render states left as they were.

#include "DialogScript.h"
#include "SelectionTestSupport.h"
#include "ViewTestScene.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <bindings/ModuleSlots.h>
#include <cstring>
#include <dialogs/ModalRunner.h>
#include <dialogs/ScreenshotDlg.h>
#include <document/LevelDocument.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/CmdUI.h>
#include <platform/GfxSupport.h>
#include <platform/Prompts.h>
#include <platform/ScriptedPrompts.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/items/ItemGlobals.h>
#include <scene/level/ScreenshotBitmap.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <unistd.h>
#include <view/SceneView.h>

namespace {

using dialogtest::DialogScript;

// The scripted prompts, with a save dialog that first runs `whileOpen`: a real one lets the
// window repaint for as long as it is open, which a scripted answer alone never shows.
class RepaintingPrompts : public platform::ui::ScriptedPromptBackend {
public:
    bool fileDialog(QWidget* owner, const platform::ui::FileDialogRequest& request,
                    platform::ui::FileDialogResult& result) override {
        if (whileOpen)
            whileOpen();
        return ScriptedPromptBackend::fileDialog(owner, request, result);
    }
    std::function<void()> whileOpen;
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::gfx::defaultBackend();
        platform::gfx::setDefaultBackend(Backend());
        view = std::make_unique<CSceneView>();
        view->resize(640, 480);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        ASSERT_TRUE(view->CreateDeviceContext(false));
        view->RegisterModuleCommands();
        document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice)));
        view->SetDocument(&document);
        prompts = std::make_shared<RepaintingPrompts>();
        prompts->setFailureHandler([](const std::string& why) { ADD_FAILURE() << why; });
        platform::ui::setPromptBackend(prompts);
        path =
            (std::filesystem::temp_directory_path() / ("screenshot-" + std::to_string(::getpid()))).string();
    }
    void TearDown() override {
        platform::ui::setPromptBackend(nullptr);
        document.DeleteContents();
        view->SetDocument(nullptr);
        view.reset();
        platform::gfx::setDefaultBackend(previous);
    }
    // Takes a shot of `width` x `height` through the dialog and the save dialog, with two of the
    // panes' render states set beforehand that must be theirs again afterwards; the bitmap's
    // bytes, empty when none was written.
    std::vector<std::uint8_t> TakeShot(std::uint32_t width, std::uint32_t height) {
        const std::string shot = path + ".bmp";
        DialogScript size([&](QDialog& d) {
            auto* s = dynamic_cast<dialogs::CScreenshotDlg*>(&d);
            if (!s)
                return false;
            s->m_widthEdit->setText(QString::number(width));
            s->m_heightEdit->setText(QString::number(height));
            return true;
        });
        prompts->answerFile(shot);
        IDirect3DDevice7* device = view->m_pContext->GetDevice();
        EXPECT_TRUE(device);
        if (!device)
            return {};
        // (A repaint while the save dialog is open sets the panes' own states.)
        const bool repaints = bool(prompts->whileOpen);
        DWORD cullBefore = 0, alphaRefBefore = 0;
        device->GetRenderState(D3DRENDERSTATE_CULLMODE, &cullBefore);
        device->GetRenderState(D3DRENDERSTATE_ALPHAREF, &alphaRefBefore);
        if (!repaints) {
            device->SetRenderState(D3DRENDERSTATE_CULLMODE, 1);
            device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 99);
        }
        view->OnSaveScreenshot();
        DWORD cull = 0, alphaRef = 0;
        device->GetRenderState(D3DRENDERSTATE_CULLMODE, &cull);
        device->GetRenderState(D3DRENDERSTATE_ALPHAREF, &alphaRef);
        if (!repaints) {
            EXPECT_EQ(cull, 1u);
            EXPECT_EQ(alphaRef, 99u);
            device->SetRenderState(D3DRENDERSTATE_CULLMODE, cullBefore);
            device->SetRenderState(D3DRENDERSTATE_ALPHAREF, alphaRefBefore);
        }
        device->Release();
        EXPECT_EQ(prompts->remaining(), 0u);
        std::ifstream in(shot, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        std::filesystem::remove(shot);
        return bytes;
    }
    // The 3D layer the view draws with: the recording one, which draws no pixels.
    virtual platform::gfx::BackendKind Backend() const { return platform::gfx::BackendKind::Recording; }
    bool Enabled(UINT id) {
        platform::ui::CCmdUI ui(id);
        view->OnCmdMsg(id, platform::ui::CommandCode::Update, &ui);
        return ui.enabled().value_or(false);
    }

    CLevelDocument document;
    std::unique_ptr<CSceneView> view;
    std::shared_ptr<RepaintingPrompts> prompts;
    platform::gfx::BackendKind previous{};
    std::string path;
};

// The screenshot drawn by OpenGL on a level of one slab, so that the picture itself can be
// checked.
class ScreenshotPictureTest : public ScreenshotTest {
protected:
    platform::gfx::BackendKind Backend() const override {
        return platform::gfx::openGLAvailable() ? platform::gfx::BackendKind::OpenGL
                                                : platform::gfx::BackendKind::Recording;
    }
    void SetUp() override {
        ScreenshotTest::SetUp();
        CZorSceneLoader loader(nullptr, nullptr);
        document.SetScene(std::unique_ptr<CZorScene2>(loader.CreateEmptyScene()));
        shape = leveltest::QuadAndTriangle().release();
        scene()->m_pShapes = shape;
        auto* object = new CZorObject2(nullptr);
        object->SetName("slab");
        object->m_pShape = shape;
        scene()->m_pObjects = object;
    }
    CZorScene2* scene() const { return document.GetScene(); }
    // The level's items get the device (the slab its vertex buffers) as the editor gives it; the
    // slab's polygons are of a drawn type, and the game camera looks at it from above.
    void ShowSlab() {
        IDirect3DDevice7* device = view->m_pContext->GetDevice();
        ASSERT_TRUE(device);
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            p->m_dwType = 7;
        scene()->SetDevice(device);
        scene()->RebuildVisibilitySpheres();
        const float eye[3] = {0, 3, -10}, ahead[3] = {0, 0, 1};
        std::copy(eye, eye + 3, scene()->m_vCameraPos);
        std::copy(ahead, ahead + 3, scene()->m_vViewDir);
        device->Release();
    }
    // The pixels of a bitmap's picture that are the clear colour 0x40404040, and the others.
    static std::pair<int, int> ClearAndDrawn(const std::vector<std::uint8_t>& bytes) {
        int clear = 0, drawn = 0;
        for (std::size_t at = 54; at + 4 <= bytes.size(); at += 4)
            (bytes[at] == 0x40 && bytes[at + 1] == 0x40 && bytes[at + 2] == 0x40 ? clear : drawn) += 1;
        return {clear, drawn};
    }
    CZorShape* shape = nullptr;
};

} // namespace

TEST_F(ScreenshotTest, EnabledWithALevel) {
    EXPECT_TRUE(Enabled(ID_SAVE_SCREENSHOT));
    document.DeleteContents();
    EXPECT_FALSE(Enabled(ID_SAVE_SCREENSHOT));
}

TEST_F(ScreenshotTest, ScreenshotIsSavedAsABitmapOfTheChosenSize) {
    const std::vector<std::uint8_t> bytes = TakeShot(64, 48);
    ASSERT_EQ(bytes.size(), 54u + 64u * 48u * 4u);
    // The clear colour 0x40404040 fills the picture where nothing is drawn.
    EXPECT_EQ(bytes[54], 0x40);
    EXPECT_EQ(bytes[55], 0x40);
    EXPECT_EQ(bytes[56], 0x40);
}

// The dialog opens on the game pane's size, and its first OK takes it.
TEST_F(ScreenshotTest, TheFirstOkTakesTheGamePanesSize) {
    view->resize(321, 203);
    QApplication::processEvents();
    const ViewPane& pane = view->m_gamePane;
    const std::uint32_t width = std::uint32_t(pane.rcView.right - pane.rcView.left);
    const std::uint32_t height = std::uint32_t(pane.rcView.bottom - pane.rcView.top);
    ASSERT_GT(width, 0u);
    ASSERT_GT(height, 0u);
    QString offered;
    DialogScript untouched([&](QDialog& d) {
        auto* s = dynamic_cast<dialogs::CScreenshotDlg*>(&d);
        if (s)
            offered = s->m_widthEdit->text() + " x " + s->m_heightEdit->text();
        return s != nullptr;
    });
    const std::string shot = path + "-pane.bmp";
    prompts->answerFile(shot);
    view->OnSaveScreenshot();
    EXPECT_EQ(untouched.shown, 1);
    EXPECT_EQ(offered, QString("%1 x %2").arg(width).arg(height));
    EXPECT_EQ(prompts->remaining(), 0u);
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(shot, ec), 54u + std::uintmax_t(width) * height * 4u);
    std::filesystem::remove(shot, ec);
}

// The shot is the game pane's view of the level, the right way up: the slab lies below the
// camera (the screen's up is -y), so it shows in the picture's top half only, and the bitmap's
// rows run bottom-up.
TEST_F(ScreenshotPictureTest, TheBitmapShowsTheGameViewTheRightWayUp) {
    if (!platform::gfx::openGLAvailable())
        GTEST_SKIP() << "no OpenGL here";
    constexpr std::uint32_t kWidth = 64, kHeight = 48;
    ShowSlab();
    const std::vector<std::uint8_t> bytes = TakeShot(kWidth, kHeight);
    ASSERT_EQ(bytes.size(), 54u + kWidth * kHeight * 4u);
    // Pixels that are not the clear colour 0x40404040, per picture row from the top.
    std::vector<int> drawn(kHeight, 0);
    for (std::uint32_t fileRow = 0; fileRow < kHeight; ++fileRow)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &bytes[54 + (fileRow * kWidth + x) * 4];
            if (p[0] != 0x40 || p[1] != 0x40 || p[2] != 0x40)
                ++drawn[kHeight - 1 - fileRow];
        }
    int top = 0, bottom = 0;
    for (std::uint32_t row = 0; row < kHeight; ++row)
        (row < kHeight / 2 ? top : bottom) += drawn[row];
    EXPECT_GT(top, 30); // the slab, about 8 x 7 pixels at this distance
    EXPECT_EQ(bottom, 0);
    // The slab is centred across the picture.
    const std::uint8_t* centre = nullptr;
    for (std::uint32_t row = 0; row < kHeight / 2 && !centre; ++row)
        if (drawn[row] > 0) {
            const std::uint32_t fileRow = kHeight - 1 - row;
            const std::uint8_t* left = &bytes[54 + (fileRow * kWidth) * 4];
            const std::uint8_t* middle = &bytes[54 + (fileRow * kWidth + kWidth / 2) * 4];
            EXPECT_EQ(left[0], 0x40);
            centre = middle;
        }
    ASSERT_NE(centre, nullptr);
    EXPECT_FALSE(centre[0] == 0x40 && centre[1] == 0x40 && centre[2] == 0x40);
}

// While the save dialog is open the window repaints; the panes draw into their own target then,
// so the picture saved is the one the screenshot drew, and the panes show what they showed.
TEST_F(ScreenshotPictureTest, RepaintsWhileTheSaveDialogIsOpenTouchNeitherThePictureNorThePanes) {
    if (!platform::gfx::openGLAvailable())
        GTEST_SKIP() << "no OpenGL here";
    constexpr std::uint32_t kWidth = 96, kHeight = 72;
    ShowSlab();
    // The flat panes close up on the slab, 12 units across.
    for (ViewPane& pane : view->m_panes)
        if (pane.nProjection != PROJ_PERSPECTIVE) {
            pane.vEye[0] = pane.vEye[1] = pane.vEye[2] = 0;
            pane.fZoom = 0.012f;
            view->SetupViewMatrix(pane);
            view->SetupProjection(pane);
        }
    // What a paint of the window draws (a paint right after a frame was shown only shows it).
    auto repaint = [&] {
        view->RenderAll(true, 0, true);
        QApplication::processEvents();
        return view->displayedImage();
    };
    const QImage panes = repaint();
    // The top pane shows the slab's edges (white) in its own picture.
    auto topEdges = [&](const QImage& image) {
        int edges = 0;
        for (const ViewPane& pane : view->m_panes)
            if (pane.nProjection == PROJ_TOP)
                for (LONG y = pane.rcView.top + 2; y < pane.rcView.bottom - 2; ++y)
                    for (LONG x = pane.rcView.left + 2; x < pane.rcView.right - 2; ++x)
                        edges += (image.pixel(int(x), int(y)) & 0xFFFFFF) == 0xFFFFFF;
        return edges;
    };
    EXPECT_GT(topEdges(panes), 100);
    const std::vector<std::uint8_t> undisturbed = TakeShot(kWidth, kHeight);
    ASSERT_EQ(undisturbed.size(), 54u + kWidth * kHeight * 4u);
    const auto [clear, drawn] = ClearAndDrawn(undisturbed);
    EXPECT_GT(drawn, 60);    // the slab
    EXPECT_GT(clear, drawn); // on the clear colour all round it

    int repaints = 0;
    QImage whileOpen;
    prompts->whileOpen = [&] {
        ++repaints;
        whileOpen = repaint();
    };
    const std::vector<std::uint8_t> shot = TakeShot(kWidth, kHeight);
    EXPECT_EQ(repaints, 1);
    ASSERT_EQ(shot.size(), undisturbed.size());
    std::size_t differing = 0;
    for (std::size_t at = 54; at < shot.size(); at += 4)
        differing += std::memcmp(&shot[at], &undisturbed[at], 4) != 0;
    EXPECT_EQ(differing, 0u) << "pixels of the saved picture that the screenshot did not draw";
    EXPECT_EQ(ClearAndDrawn(shot), ClearAndDrawn(undisturbed));
    // The panes' picture, on screen while the dialog was open and after it.
    EXPECT_EQ(topEdges(whileOpen), topEdges(panes));
    EXPECT_EQ(whileOpen, panes);
    EXPECT_EQ(repaint(), panes);
}

// The screenshot module gets the picture the screenshot drew, whatever repaints while it runs.
TEST_F(ScreenshotPictureTest, TheScreenshotModuleGetsThePictureWhateverRepaints) {
    if (!platform::gfx::openGLAvailable())
        GTEST_SKIP() << "no OpenGL here";
    constexpr std::uint32_t kWidth = 80, kHeight = 60;
    ShowSlab();
    const std::vector<std::uint8_t> undisturbed = TakeShot(kWidth, kHeight);
    ASSERT_EQ(undisturbed.size(), 54u + kWidth * kHeight * 4u);
    static CSceneView* repainted = nullptr;
    static std::vector<std::uint8_t> written;
    repainted = view.get();
    written.clear();
    g_pfnWriteSurfaceToDisk = [](IDirectDrawSurface7* surface, DWORD, DWORD, DWORD) -> DWORD {
        repainted->RenderAll(true, 0, true);
        DDSURFACEDESC2 locked{};
        locked.dwSize = sizeof locked;
        if (surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != 0)
            return 0;
        std::string error;
        written = EncodeScreenshotBitmap(locked, &error);
        surface->Unlock(nullptr);
        return 1;
    };
    DialogScript size([&](QDialog& d) {
        auto* s = dynamic_cast<dialogs::CScreenshotDlg*>(&d);
        if (s) {
            s->m_widthEdit->setText(QString::number(kWidth));
            s->m_heightEdit->setText(QString::number(kHeight));
        }
        return s != nullptr;
    });
    view->OnSaveScreenshot();
    g_pfnWriteSurfaceToDisk = nullptr;
    EXPECT_EQ(size.shown, 1);
    EXPECT_TRUE(written == undisturbed);
}

// A screenshot that cannot be drawn saves nothing and says so; one without a depth buffer (the
// user chose to go on without it) is drawn all the same.
TEST_F(ScreenshotPictureTest, AFailedDrawingIsToldAndAMissingDepthBufferIsNoFailure) {
    if (!platform::gfx::openGLAvailable())
        GTEST_SKIP() << "no OpenGL here";
    ShowSlab();
    IDirect3DDevice7* device = view->m_pContext->GetDevice();
    ASSERT_TRUE(device);
    // A scene left open makes the screenshot's own fail.
    ASSERT_EQ(device->BeginScene(), 0);
    DialogScript size([](QDialog& d) { return dynamic_cast<dialogs::CScreenshotDlg*>(&d) != nullptr; });
    prompts->answerMessage(IDOK, "Could not render the screenshot");
    view->OnSaveScreenshot();
    device->EndScene();
    EXPECT_EQ(prompts->remaining(), 0u);
    EXPECT_EQ(prompts->messageTexts(),
              std::vector<std::string>({"Internal error ! Could not render the screenshot !"}));
    for (const platform::ui::PromptRecord& record : prompts->transcript())
        EXPECT_NE(record.kind, platform::ui::PromptKind::FileDialog);

    IDirectDraw7* dd = view->m_pContext->GetDirectDraw();
    ASSERT_TRUE(dd);
    IDirectDrawSurface7* previous = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&previous), 0);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(previous->GetSurfaceDesc(&desc), 0);
    desc.dwWidth = 64;
    desc.dwHeight = 48;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7* target = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &target, nullptr), 0);
    ASSERT_EQ(device->SetRenderTarget(target, 0), 0);
    EXPECT_TRUE(view->RenderScreenshot(device, 64, 48));
    device->SetRenderTarget(previous, 0);
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    ASSERT_EQ(target->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), 0);
    std::string error;
    const std::vector<std::uint8_t> bytes = EncodeScreenshotBitmap(locked, &error);
    target->Unlock(nullptr);
    const auto [clear, drawn] = ClearAndDrawn(bytes);
    EXPECT_GT(drawn, 30);
    EXPECT_GT(clear, drawn);
    target->Release();
    previous->Release();
    dd->Release();
    device->Release();
}
