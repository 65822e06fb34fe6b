// View > Save Screenshot: the level drawn from the game pane's camera at the chosen size and
// saved through the save dialog as a bitmap, with the panes' render states left as they were.

#include "ViewTestScene.h"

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
#include <scene/items/ItemGlobals.h>
#include <scene/level/ZorScene2.h>
#include <unistd.h>
#include <view/SceneView.h>

namespace {

// Runs every modal dialog through `fill`, then presses OK (or Cancel when fill says so).
class DialogScript {
public:
    explicit DialogScript(std::function<bool(QDialog&)> fill) {
        dialogs::SetModalRunner([fill](QDialog& dialog) {
            dialog.show();
            const bool ok = fill(dialog);
            ok ? dialog.accept() : dialog.reject();
            const bool accepted = ok && dialog.result() == QDialog::Accepted;
            dialog.hide();
            return accepted ? IDOK : IDCANCEL;
        });
    }
    ~DialogScript() { dialogs::SetModalRunner(nullptr); }
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::gfx::defaultBackend();
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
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

} // namespace

TEST_F(ScreenshotTest, EnabledWithALevel) {
    EXPECT_TRUE(Enabled(ID_SAVE_SCREENSHOT));
    document.DeleteContents();
    EXPECT_FALSE(Enabled(ID_SAVE_SCREENSHOT));
}

TEST_F(ScreenshotTest, ScreenshotIsSavedAsABitmapOfTheChosenSize) {
    const std::string shot = path + ".bmp";
    DialogScript size([](QDialog& d) {
        auto* s = dynamic_cast<dialogs::CScreenshotDlg*>(&d);
        if (!s)
            return false;
        s->m_widthEdit->setText("64");
        s->m_heightEdit->setText("48");
        return true;
    });
    prompts->answerFile(shot);
    IDirect3DDevice7* device = view->m_pContext->GetDevice();
    ASSERT_TRUE(device);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, 1);
    device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 99);
    view->OnSaveScreenshot();
    // The states the shot set are the panes' again afterwards.
    DWORD cull = 0, alphaRef = 0;
    device->GetRenderState(D3DRENDERSTATE_CULLMODE, &cull);
    device->GetRenderState(D3DRENDERSTATE_ALPHAREF, &alphaRef);
    device->Release();
    EXPECT_EQ(cull, 1u);
    EXPECT_EQ(alphaRef, 99u);
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(std::filesystem::file_size(shot), 54u + 64u * 48u * 4u);
    std::ifstream in(shot, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The clear colour 0x40404040 fills the picture where nothing is drawn.
    EXPECT_EQ(bytes[54], 0x40);
    EXPECT_EQ(bytes[55], 0x40);
    EXPECT_EQ(bytes[56], 0x40);
    std::filesystem::remove(shot);
    EXPECT_EQ(prompts->remaining(), 0u);
}
