// View > Save Screenshot: the level drawn from the game pane's camera at the chosen size and
// saved through the save dialog as a bitmap, with the panes' render states left as they were.

#include "DialogScript.h"
#include "SelectionTestSupport.h"
#include "ViewTestScene.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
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
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <unistd.h>
#include <view/SceneView.h>

namespace {

using dialogtest::DialogScript;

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
        prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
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
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, 1);
        device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 99);
        view->OnSaveScreenshot();
        DWORD cull = 0, alphaRef = 0;
        device->GetRenderState(D3DRENDERSTATE_CULLMODE, &cull);
        device->GetRenderState(D3DRENDERSTATE_ALPHAREF, &alphaRef);
        device->Release();
        EXPECT_EQ(cull, 1u);
        EXPECT_EQ(alphaRef, 99u);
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
    std::shared_ptr<platform::ui::ScriptedPromptBackend> prompts;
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
    IDirect3DDevice7* device = view->m_pContext->GetDevice();
    ASSERT_TRUE(device);
    // The level's items get the device (the slab its vertex buffers) as the editor gives it;
    // the slab's polygons are of a drawn type.
    for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
        p->m_dwType = 7;
    scene()->SetDevice(device);
    scene()->RebuildVisibilitySpheres();
    CZorScene2& scene = *this->scene();
    const float eye[3] = {0, 3, -10}, ahead[3] = {0, 0, 1};
    std::copy(eye, eye + 3, scene.m_vCameraPos);
    std::copy(ahead, ahead + 3, scene.m_vViewDir);
    device->Release();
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
