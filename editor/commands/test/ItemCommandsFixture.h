#pragma once

// The command tests' fixture: the editing commands over a level document with an empty level,
// a device of the recording backend, a fake window that keeps the panes' centres as the view
// would, the edits the document announces counted, a way to save and reload the level, and a
// runner that fills each dialog as a designer would and presses OK. No widget is shown.

#include "DialogScript.h"
#include "SceneTestSupport.h"

#include <QDialog>
#include <algorithm>
#include <commands/CommandWindow.h>
#include <commands/EditorCommands.h>
#include <dialogs/ModalRunner.h>
#include <document/LevelDocument.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <platform/CmdUI.h>
#include <platform/GfxSupport.h>
#include <scene/items/ItemGlobals.h>
#include <scene/level/LevelFile.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <unistd.h>

namespace itemtest {

using dialogtest::DialogScript;

// The window the commands work in, as the view is to them: four panes whose centres move the
// way the view moves them, the camera lock, and the calls counted.
class FakeWindow : public CommandWindow {
public:
    struct Pane {
        float vEye[3] = {0, 0, 0};
    };
    explicit FakeWindow(CLevelDocument& document) : m_document(document) {}
    QWidget* DialogParent() override { return nullptr; }
    HWND WindowHandle() const override { return nullptr; }
    void CentrePanesOn(const float position[3], bool allPanes) override {
        for (int i = 0; i < 4; ++i)
            if (allPanes || i == m_nActivePane)
                std::copy(position, position + 3, m_panes[i].vEye);
    }
    void GotoPoint(const float position[3]) override {
        if (CZorScene2* scene = m_document.GetScene())
            std::copy(position, position + 3, scene->m_vCameraPos);
        CentrePanesOn(position, true);
    }
    bool IsCameraLocked() const override { return m_bLockCamera; }
    void ResetPanes() override { ++resets; }

    Pane m_panes[4];
    int m_nActivePane = 0;
    bool m_bLockCamera = false;
    int resets = 0;

private:
    CLevelDocument& m_document;
};

class ItemCommandsTest : public ::testing::Test, public CLevelDocument::Listener {
protected:
    void SetUp() override {
        ASSERT_TRUE(scenetest::BindLibraries());
        ASSERT_NE(rig.device, nullptr);
        g_pD3DDevice = rig.device;
        CLevelDocument::Services services;
        services.acquireDevice = [this]() -> IDirect3DDevice7* {
            rig.device->AddRef();
            return rig.device;
        };
        document.SetServices(std::move(services));
        CZorSceneLoader loader(nullptr, nullptr);
        document.SetScene(std::unique_ptr<CZorScene2>(loader.CreateEmptyScene()));
        document.AddListener(this);
        scene()->m_vCameraPos[0] = 100;
        scene()->m_vCameraPos[1] = -200;
        scene()->m_vCameraPos[2] = 300;
        commands = std::make_unique<CEditorCommands>(document, window);
        path = (std::filesystem::temp_directory_path() /
                ("item-commands-" + std::to_string(::getpid()) + ".rif"))
                   .string();
    }
    void TearDown() override {
        commands.reset();
        document.RemoveListener(this);
        // The scene's items hold the device: they go before it.
        document.DeleteContents();
        g_pD3DDevice = nullptr;
        std::filesystem::remove(path);
    }
    // What the frame hears: an edit of what is selected or counted refreshes its bars.
    void OnDocumentEdited(unsigned kinds) override {
        ++edits;
        if (kinds & CLevelDocument::EditSelection) {
            statusHead = scene() ? scene()->m_pSelection : nullptr;
            ++statusCalls;
            ++statisticsCalls;
        }
    }
    CZorScene2* scene() const { return document.GetScene(); }
    // Saves the document's scene and loads it again.
    std::unique_ptr<CZorScene2> SaveAndReload() {
        EXPECT_TRUE(scene()->SaveRIF(path));
        scene::LevelRead read = scene::ReadLevelFile(path);
        EXPECT_TRUE(read) << read.reason;
        return std::move(read.scene);
    }
    bool Enabled(UINT id) {
        platform::ui::CCmdUI ui(id);
        commands->OnCmdMsg(id, platform::ui::CommandCode::Update, &ui);
        return ui.enabled().value_or(false);
    }

    scenetest::DeviceRig rig;
    // The level being edited; it outlives the commands.
    CLevelDocument document;
    FakeWindow window{document};
    std::unique_ptr<CEditorCommands> commands;
    std::string path;
    CSelectionItem* statusHead = nullptr;
    int statusCalls = 0, statisticsCalls = 0, edits = 0;
};

} // namespace itemtest
