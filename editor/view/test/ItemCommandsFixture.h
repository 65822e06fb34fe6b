#pragma once

// The item command tests' fixture: a view with its device and an empty level, the refresh
// hooks counted, a way to save and reload the level, and a runner that fills each dialog as
// a designer would and presses OK.

#include "SceneTestSupport.h"

#include <QDialog>
#include <dialogs/ModalRunner.h>
#include <document/LevelDocument.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <platform/CmdUI.h>
#include <platform/GfxSupport.h>
#include <scene/level/LevelFile.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <unistd.h>
#include <view/SceneView.h>

namespace itemtest {

// Runs every modal dialog through `fill`, then presses OK (or Cancel when fill says so).
class DialogScript {
public:
    explicit DialogScript(std::function<bool(QDialog&)> fill) {
        dialogs::SetModalRunner([this, fill](QDialog& dialog) {
            ++shown;
            dialog.show();
            if (!fill(dialog)) {
                dialog.reject();
                return IDCANCEL;
            }
            dialog.accept();
            const bool accepted = dialog.result() == QDialog::Accepted && !dialog.isVisible();
            dialog.hide();
            return accepted ? IDOK : IDCANCEL;
        });
    }
    ~DialogScript() { dialogs::SetModalRunner(nullptr); }
    int shown = 0;
};

class ItemCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scenetest::BindLibraries());
        previous = platform::gfx::defaultBackend();
        platform::gfx::setDefaultBackend(Backend());
        view = std::make_unique<CSceneView>();
        view->resize(640, 480);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        ASSERT_TRUE(view->CreateDeviceContext(false));
        CZorSceneLoader loader(nullptr, nullptr);
        document.SetScene(std::unique_ptr<CZorScene2>(loader.CreateEmptyScene()));
        view->SetDocument(&document);
        view->m_pScene->m_vCameraPos[0] = 100;
        view->m_pScene->m_vCameraPos[1] = -200;
        view->m_pScene->m_vCameraPos[2] = 300;
        view->ResetPanes();
        view->RegisterItemCommands();
        view->SetItemRefreshHooks([this](CSelectionItem* head) { statusHead = head, ++statusCalls; },
                                  [this] { ++statisticsCalls; });
        path = (std::filesystem::temp_directory_path() /
                ("item-commands-" + std::to_string(::getpid()) + ".rif"))
                   .string();
    }
    void TearDown() override {
        // The scene's items hold the view's device: they go before it.
        document.DeleteContents();
        view->SetDocument(nullptr);
        view.reset();
        std::filesystem::remove(path);
        platform::gfx::setDefaultBackend(previous);
    }
    // The 3D layer the view draws with: the recording one, which draws no pixels.
    virtual platform::gfx::BackendKind Backend() const { return platform::gfx::BackendKind::Recording; }
    // Saves the view's scene and loads it again.
    std::unique_ptr<CZorScene2> SaveAndReload() {
        EXPECT_TRUE(view->m_pScene->SaveRIF(path));
        scene::LevelRead read = scene::ReadLevelFile(path);
        EXPECT_TRUE(read) << read.reason;
        return std::move(read.scene);
    }
    bool Enabled(UINT id) {
        platform::ui::CCmdUI ui(id);
        view->OnCmdMsg(id, platform::ui::CommandCode::Update, &ui);
        return ui.enabled().value_or(false);
    }

    // The level being edited; it outlives the view.
    CLevelDocument document;
    std::unique_ptr<CSceneView> view;
    std::string path;
    platform::gfx::BackendKind previous{};
    CSelectionItem* statusHead = nullptr;
    int statusCalls = 0, statisticsCalls = 0;
};

} // namespace itemtest
