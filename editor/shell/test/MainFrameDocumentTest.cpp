// The frame and the level document: the title, the status bar and the recent-file list follow
// the document, closing the frame with a modified level asks first, and the file dialogs open
// where the designer last was.

#include "ShellTestSupport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWindow>
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/FileDialogFolder.h>
#include <scene/SceneProfile.h>
#include <scene/level/LevelFile.h>
#include <scene/level/ZorScene2.h>
#include <shell/MainFrame.h>
#include <shell/QuillmereApp.h>

namespace {

struct FrameDocumentTest : ::testing::Test {
    void SetUp() override {
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        ASSERT_TRUE(bindings::BindGameLibraries());
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
    }
    void TearDown() override { frame.reset(); }
    std::string path(const char* name) const { return (state.dir / name).string(); }
    std::string title() const { return frame->windowTitle().toStdString(); }

    ShellFixtureState state;
    CQuillmereApp app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameDocumentTest, TheTitleStatusAndRecentFilesFollowTheDocument) {
    CLevelDocument& document = frame->Document();
    EXPECT_TRUE(frame->ExecuteCommand(32773)); // New, through the view's handler
    EXPECT_EQ(title(), "Quillmere - untitled");
    EXPECT_EQ(frame->View()->m_pScene, document.GetScene());
    state.prompts->answerFile(path("Hall.rif"));
    EXPECT_TRUE(frame->ExecuteCommand(32805)); // Save As
    EXPECT_EQ(title(), "Quillmere - " + path("Hall.rif"));
    EXPECT_EQ(app.RecentFiles(), std::vector<std::string>{path("Hall.rif")});

    frame->OpenModule(path("Hall.rif").c_str());
    EXPECT_EQ(frame->StatusPaneText(0), "Ready.");
    EXPECT_EQ(frame->View()->m_pScene, document.GetScene());
    // An edit through the view marks the document.
    frame->View()->SetModifiedFlag();
    EXPECT_TRUE(document.IsModified());
    document.SetModifiedFlag(false);
}

// Every way of ending meets the same question: the frame's close (File > Exit and the scripted
// quit) and the close the window manager sends for the title bar's button and Alt+F4.
TEST_F(FrameDocumentTest, EndingWithAModifiedLevelAsksYesNoOrCancel) {
    enum class Way { Close, WindowManager };
    enum class Save { None, Chosen, Cancelled };
    struct Case {
        const char* name;
        int answer;
        Save save;
        bool ends;
    } cases[] = {
        {"Yes saves the level and ends", IDYES, Save::Chosen, true},
        {"Yes whose Save As is cancelled keeps the editor open", IDYES, Save::Cancelled, false},
        {"No ends without saving", IDNO, Save::None, true},
        {"Cancel keeps the editor open with the level as it was", IDCANCEL, Save::None, false},
    };
    int row = 0;
    for (Way way : {Way::Close, Way::WindowManager})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way == Way::Close ? "close: " : "window manager: ") + c.name);
            // A closed frame has released its devices: every row has a frame of its own.
            frame = std::make_unique<CMainFrame>(app);
            ASSERT_TRUE(frame->OnCreate());
            frame->show();
            ASSERT_TRUE(frame->ExecuteCommand(32773)); // New
            frame->View()->SetModifiedFlag();
            CZorScene2* scene = frame->View()->m_pScene;
            const std::string titleBefore = title();
            const std::string file = path(("Ended" + std::to_string(++row) + ".rif").c_str());
            state.prompts->answerMessage(c.answer, "Module \"" + scene->GetModuleName() +
                                                       "\" is not yet saved. Save now ?");
            if (c.save == Save::Chosen)
                state.prompts->answerFile(file);
            else if (c.save == Save::Cancelled)
                state.prompts->cancelFile();
            const std::size_t shown = state.prompts->transcript().size();

            bool ended = false;
            if (way == Way::Close) {
                ended = frame->close();
            } else {
                // What the window manager's close request becomes: a close event to the window.
                QCloseEvent request;
                QCoreApplication::sendEvent(frame->windowHandle(), &request);
                ended = request.isAccepted();
            }
            EXPECT_EQ(ended, c.ends);
            EXPECT_EQ(state.prompts->remaining(), 0u);
            ASSERT_GT(state.prompts->transcript().size(), shown);
            EXPECT_EQ(state.prompts->transcript()[shown].type & 0xF, UINT(MB_YESNOCANCEL));
            EXPECT_EQ(std::filesystem::exists(file), c.save == Save::Chosen);
            if (!c.ends) {
                EXPECT_TRUE(frame->isVisible());
                EXPECT_EQ(frame->View()->m_pScene, scene) << "the work is still there";
                EXPECT_TRUE(frame->Document().IsModified());
                EXPECT_EQ(title(), titleBefore);
                // The next ending asks again; No lets it go.
                state.prompts->answerMessage(IDNO, "is not yet saved. Save now ?");
                EXPECT_TRUE(frame->close());
                EXPECT_EQ(state.prompts->remaining(), 0u);
            }
        }
}

TEST_F(FrameDocumentTest, TheRecentFileListKeepsFiveNewestFirst) {
    for (int i = 0; i < 7; ++i)
        app.AddToRecentFileList(path(("L" + std::to_string(i) + ".rif").c_str()));
    app.AddToRecentFileList(path("L3.rif"));
    const std::vector<std::string> expected = {path("L3.rif"), path("L6.rif"), path("L5.rif"), path("L4.rif"),
                                               path("L2.rif")};
    EXPECT_EQ(app.RecentFiles(), expected);
}

// Save As has no folder of its own: it opens where the designer last chose a file, else in the
// level's folder, else in the game's levels folder, else at home (never in the program's folder,
// the current one), and proposes the level's name as it always did.
TEST(FrameFileDialogTest, SaveAsOpensWhereTheDesignerLastWas) {
    enum Level { Opened, New };
    enum Expected { LastFolder, LevelFolder, GameLevels, Home };
    struct Case {
        const char* name;
        bool lastSet;
        Level level;
        bool gameHasLevels;
        Expected expected;
        const char* proposed;
    };
    const Case cases[] = {
        {"last folder, opened level, game with levels", true, Opened, true, LastFolder, "Hangar.rif"},
        {"last folder, opened level, game without levels", true, Opened, false, LastFolder, "Hangar.rif"},
        {"last folder, new level, game with levels", true, New, true, LastFolder, "untiteled.rif.rif"},
        {"last folder, new level, game without levels", true, New, false, LastFolder, "untiteled.rif.rif"},
        {"opened level, game with levels", false, Opened, true, LevelFolder, "Hangar.rif"},
        {"opened level, game without levels", false, Opened, false, LevelFolder, "Hangar.rif"},
        {"new level, game with levels", false, New, true, GameLevels, "untiteled.rif.rif"},
        {"new level, game without levels", false, New, false, Home, "untiteled.rif.rif"},
    };
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixtureState state;
        // A game of its own, whose levels folder is named in capitals.
        const auto game = state.dir / "game";
        std::filesystem::create_directories(game);
        std::ofstream(game / "zor.exe") << "stand-in";
        if (c.gameHasLevels)
            std::filesystem::create_directories(game / "LEVELS");
        platform::Profile(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME)
            .WriteProfileString("ZorFolder", "Current", game.c_str());
        const auto levelFolder = state.dir / "work";
        const auto lastFolder = state.dir / "elsewhere";
        std::filesystem::create_directories(levelFolder);
        std::filesystem::create_directories(lastFolder);

        CQuillmereApp app;
        ASSERT_TRUE(bindings::BindGameLibraries());
        CMainFrame frame(app);
        ASSERT_TRUE(frame.OnCreate());
        ASSERT_TRUE(frame.ExecuteCommand(32773)); // New
        if (c.level == Opened) {
            CZorScene2* scene = frame.Document().GetScene();
            ASSERT_NE(scene, nullptr);
            scene->SetRIFName("Hangar");
            const std::string level = (levelFolder / "Hangar.rif").string();
            std::string cause;
            ASSERT_TRUE(scene::SaveLevelFile(*scene, level, &cause)) << cause;
            frame.OpenModule(level.c_str()); // as from the recent-file list: no dialog
            ASSERT_EQ(frame.Document().GetPathName(), level);
        }
        if (c.lastSet)
            platform::ui::rememberFileDialogChoice((lastFolder / "Older.rif").string());

        const std::string expected = c.expected == LastFolder    ? lastFolder.string()
                                     : c.expected == LevelFolder ? levelFolder.string()
                                     : c.expected == GameLevels
                                         ? (game / "LEVELS").string()
                                         : QFile::encodeName(QDir::homePath()).toStdString();
        const std::string lastBefore = platform::ui::lastFileDialogFolder();
        state.prompts->cancelFile();
        const std::string pathBefore = frame.Document().GetPathName();
        EXPECT_TRUE(frame.ExecuteCommand(32805)); // Save As, cancelled
        EXPECT_EQ(frame.Document().GetPathName(), pathBefore);
        ASSERT_FALSE(state.prompts->transcript().empty());
        const platform::ui::PromptRecord& shown = state.prompts->transcript().back();
        EXPECT_EQ(shown.folder, expected);
        EXPECT_EQ(shown.name, c.proposed);
        EXPECT_EQ(platform::ui::lastFileDialogFolder(), lastBefore) << "a cancelled dialog changes nothing";

        // Saving somewhere makes that folder the one the next dialog opens in, and the settings
        // keep it for the next start.
        const auto savedFolder = state.dir / "saved";
        std::filesystem::create_directories(savedFolder);
        state.prompts->answerFile((savedFolder / "Base.rif").string());
        EXPECT_TRUE(frame.ExecuteCommand(32805));
        EXPECT_EQ(SceneProfile().GetProfileString(platform::ui::kFileDialogSection,
                                                  platform::ui::kLastFolderEntry, ""),
                  savedFolder.string());
        state.prompts->cancelFile();
        EXPECT_TRUE(frame.ExecuteCommand(32805));
        EXPECT_EQ(state.prompts->transcript().back().folder, savedFolder.string());
    }
}

// File > Open has a folder of its own (the levels path of the settings, else the game folder) and
// keeps it; the file chosen there is where the next dialog without a folder opens.
TEST(FrameFileDialogTest, OpenKeepsItsOwnFolderAndItsChoiceIsTheLastFolder) {
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
    ShellFixtureState state;
    CQuillmereApp app;
    ASSERT_TRUE(bindings::BindGameLibraries());
    CMainFrame frame(app);
    ASSERT_TRUE(frame.OnCreate());
    ASSERT_TRUE(frame.ExecuteCommand(32773));
    const auto folder = state.dir / "work";
    std::filesystem::create_directories(folder);
    const std::string level = (folder / "Hangar.rif").string();
    ASSERT_TRUE(scene::SaveLevelFile(*frame.Document().GetScene(), level));
    platform::ui::rememberFileDialogChoice((state.dir / "Older.rif").string());

    state.prompts->answerFile(level);
    EXPECT_TRUE(frame.ExecuteCommand(57601)); // Open
    EXPECT_EQ(state.prompts->transcript().back().folder, QM_DEMO_GAME_DIR);
    EXPECT_EQ(frame.Document().GetPathName(), level);

    state.prompts->cancelFile();
    EXPECT_TRUE(frame.ExecuteCommand(32805));
    EXPECT_EQ(state.prompts->transcript().back().folder, folder.string());
}

} // namespace
