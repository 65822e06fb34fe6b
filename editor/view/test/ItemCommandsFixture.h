#pragma once

// The item command tests' fixture: a view with its device and an empty level, the refresh
// hooks counted, a way to save and reload the level, and a runner that fills each dialog as
// a designer would and presses OK.

#include "SceneTestSupport.h"

#include <QDialog>
#include <dialogs/ModalRunner.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <platform/CmdUI.h>
#include <platform/GfxSupport.h>
#include <bindings/ModuleSlots.h>
#include <document/LevelDocument.h>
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
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        view = std::make_unique<CSceneView>();
        view->resize(640, 480);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        ASSERT_TRUE(view->CreateDeviceContext(false));
        CZorSceneLoader loader(nullptr, nullptr);
        // The level document owns the scene and tells the view about it.
        document = std::make_unique<CLevelDocument>();
        view->SetDocument(document.get());
        document->SetScene(std::unique_ptr<CZorScene2>(loader.CreateEmptyScene()));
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
        view->SetDocument(nullptr);
        view.reset();
        document.reset();
        std::filesystem::remove(path);
        platform::gfx::setDefaultBackend(previous);
    }
    // Saves the view's scene and loads it again.
    std::unique_ptr<CZorScene2> SaveAndReload() {
        EXPECT_TRUE(view->m_pScene->SaveRIF(path));
        DWORD size = 0;
        void* data = g_pfnDecompressRIFFile(path.c_str(), &size);
        EXPECT_NE(data, nullptr);
        if (!data)
            return nullptr;
        CZorSceneLoader loader(nullptr, nullptr);
        std::unique_ptr<CZorScene2> scene(loader.LoadRIF(static_cast<std::uint8_t*>(data), size));
        g_pfnReleaseMemory(data);
        return scene;
    }
    bool Enabled(UINT id) {
        platform::ui::CCmdUI ui(id);
        view->OnCmdMsg(id, platform::ui::CommandCode::Update, &ui);
        return ui.enabled().value_or(false);
    }

    std::unique_ptr<CLevelDocument> document;
    std::unique_ptr<CSceneView> view;
    std::string path;
    platform::gfx::BackendKind previous{};
    CSelectionItem* statusHead = nullptr;
    int statusCalls = 0, statisticsCalls = 0;
};

} // namespace itemtest
