// The view's document commands inside the real frame: the questions about unsaved work, the
// title, the current path and the recent-file list, with files written and read back.

#include "ShellTestSupport.h"

#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/ModuleLoader.h>
#include <scene/level/ZorScene2.h>
#include <shell/MainFrame.h>
#include <shell/QuillmereApp.h>

namespace {

// Each test builds a real main frame over the recording graphics backend with the game libraries
// bound, then drives the scene view through numbered frame commands and direct calls.
// ShellFixtureState gives every test its own temporary folder, a memory registry and a scripted
// prompt backend, so each file or message question a command asks has to be queued beforehand with
// answerFile, cancelFile or answerMessage. The tests then compare the view's path, modified flag
// and scene pointer, the window title and the app's recent-file list. `state` is declared first,
// so its folder and prompts exist before `app` and the frame are made and outlive them.
struct DocumentTest : ::testing::Test {
    void SetUp() override {
        // Chosen before the frame is constructed, so the frame's graphics are made with the
        // recording backend.
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        // ASSERT in SetUp stops the test before a frame is built over unbound libraries.
        ASSERT_TRUE(bindings::BindGameLibraries());
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
        // The view belongs to the frame and is only valid until TearDown resets it.
        view = frame->View();
    }
    void TearDown() override {
        // The frame goes first, while the module slots it was built over are still filled.
        frame.reset();
        ClearTreeloomSlots();
        ClearPackwellSlots();
    }
    // Every file a test writes lives in the per-fixture folder, which the state's destructor
    // removes.
    std::string path(const char* name) const { return (state.dir / name).string(); }
    std::string title() const { return frame->windowTitle().toStdString(); }
    // A saved level named `name` (through New and Save As).
    std::string makeLevel(const char* name) {
        EXPECT_TRUE(frame->ExecuteCommand(32773));
        // Queued between the two commands because only the second one asks for a file; the path is
        // returned even if the save failed, which callers check with EXPECT.
        state.prompts->answerFile(path(name));
        EXPECT_TRUE(frame->ExecuteCommand(32805));
        return path(name);
    }

    ShellFixtureState state;
    CQuillmereApp app;
    std::unique_ptr<CMainFrame> frame;
    CSceneView* view = nullptr;
};

TEST_F(DocumentTest, SaveAsNamesTheSceneAndOpenReadsItBack) {
    const std::string file = makeLevel("Base.rif");
    EXPECT_TRUE(std::filesystem::exists(file));
    // Right after Save As the module name is the whole file name, extension included, unlike after
    // reopening below.
    EXPECT_EQ(view->m_pScene->GetModuleName(), "Base.rif");
    EXPECT_EQ(view->m_strPath, file);
    EXPECT_EQ(title(), "Quillmere - " + file);
    EXPECT_FALSE(view->m_bModified);
    EXPECT_EQ(app.RecentFiles(), std::vector<std::string>{file});

    ASSERT_TRUE(view->OpenModule(file.c_str()));
    EXPECT_EQ(title(), "Quillmere - " + file);
    EXPECT_EQ(frame->StatusPaneText(0), "Ready.");
    // The file keeps no name of its own for an empty scene: it is named after the file.
    EXPECT_EQ(view->m_pScene->GetModuleName(), "Base");
}

TEST_F(DocumentTest, ASceneFromNewHasNoFileAndSaveAsksForOne) {
    const std::string first = makeLevel("First.rif");
    EXPECT_TRUE(frame->ExecuteCommand(32773));
    EXPECT_EQ(view->m_strPath, "");
    EXPECT_EQ(title(), "Quillmere - untitled");
    // Recorded so the save below can be shown to write only the new file and leave the earlier
    // level untouched.
    const auto firstSize = std::filesystem::file_size(first);
    state.prompts->answerFile(path("Second.rif"));
    // The scene has no path yet, so this command asks for a file; remaining() being 0 shows the
    // queued answer was used.
    EXPECT_TRUE(frame->ExecuteCommand(57603));
    EXPECT_TRUE(std::filesystem::exists(path("Second.rif")));
    EXPECT_EQ(std::filesystem::file_size(first), firstSize);
    EXPECT_EQ(state.prompts->remaining(), 0u);
}

TEST_F(DocumentTest, AFailedOrCancelledSaveAsChangesNothing) {
    const std::string file = makeLevel("Keep.rif");
    // Set by hand so the test can show that neither outcome clears it.
    view->m_bModified = true;
    struct Case {
        const char* name;
        bool cancel;
        std::vector<std::string> messages;
    } cases[] = {{"cancelled", true, {}}, {"into a missing folder", false, {"Failed to write file !!!"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before each case so that only the messages this case produced are compared; the
        // cancelled case expects none.
        const std::size_t before = state.prompts->messageTexts().size();
        if (c.cancel)
            state.prompts->cancelFile();
        else {
            // A folder under the fixture folder that was never created, so writing fails.
            state.prompts->answerFile(path("no/such/folder/Other.rif"));
            state.prompts->answerMessage(IDOK, "Failed to write file !!!");
        }
        EXPECT_FALSE(view->DoFileSaveAs());
        const auto texts = state.prompts->messageTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()),
                  c.messages);
        EXPECT_EQ(view->m_strPath, file);
        EXPECT_EQ(title(), "Quillmere - " + file);
        EXPECT_EQ(view->m_pScene->GetModuleName(), "Keep.rif");
        EXPECT_TRUE(view->m_bModified);
    }
}

TEST_F(DocumentTest, NewOnAModifiedSceneAnsweredEachWay) {
    struct Case {
        const char* name;
        int answer;
        bool saveFails;
        bool replaced;
    } cases[] = {{"No discards", IDNO, false, true},
                 {"Yes saves first", IDYES, false, true},
                 {"Yes with a failing save keeps the work", IDYES, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so the command inside makeLevel finds nothing unsaved and asks no unscripted
        // question.
        view->m_bModified = false;
        makeLevel("Work.rif");
        view->m_bModified = true;
        if (c.saveFails)
            view->m_strPath = path("gone/Work.rif");
        // Kept only to compare pointers; the old scene may already be freed.
        CZorScene2* old = view->m_pScene;
        state.prompts->answerMessage(c.answer,
                                     "Current scene is not yet saved. Would you like to save it now ?");
        if (c.saveFails)
            state.prompts->answerMessage(IDOK, "Failed to write file !!!");
        EXPECT_TRUE(frame->ExecuteCommand(32773));
        EXPECT_EQ(state.prompts->remaining(), 0u);
        // Replaced exactly when the view holds a different scene pointer than before the command.
        EXPECT_EQ(view->m_pScene != old, c.replaced);
        if (c.replaced) {
            EXPECT_EQ(title(), "Quillmere - untitled");
            EXPECT_TRUE(view->m_bModified) << "a new scene that replaced one starts modified";
        } else {
            EXPECT_TRUE(view->m_bModified);
            EXPECT_EQ(view->m_strPath, path("gone/Work.rif"));
        }
        if (c.answer == IDYES && !c.saveFails) {
            EXPECT_TRUE(std::filesystem::exists(path("Work.rif")));
        }
        view->m_strPath.clear();
    }
}

TEST_F(DocumentTest, OpeningSomethingThatIsNoLevelKeepsTheCurrentScene) {
    const std::string file = makeLevel("Stay.rif");
    // A file with the level extension but no level inside, next to a text file and, in the table,
    // a missing file and a .DXF name that does not exist.
    std::ofstream(path("junk.rif"), std::ios::binary) << "not a level at all";
    std::ofstream(path("notes.txt")) << "text";
    CZorScene2* scene = view->m_pScene;
    struct Case {
        std::string chosen;
        std::string message;
    } cases[] = {{path("junk.rif"), "Could not load scene data !"},
                 {path("missing.rif"), "Could not load scene data !"},
                 {path("notes.txt"), "This format is currently not supported by Quillmere !"},
                 {path("drawing.DXF"), "Could not load scene data !"}};
    // The table shows that .rif and .DXF names both reach the loader and get the load error, while
    // .txt is refused as an unsupported format.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        state.prompts->answerFile(c.chosen);
        state.prompts->answerMessage(IDOK, c.message);
        // The command itself reports success; the failure shows only as the message queued for it.
        EXPECT_TRUE(frame->ExecuteCommand(57601));
        EXPECT_EQ(state.prompts->remaining(), 0u);
        EXPECT_EQ(view->m_pScene, scene);
        EXPECT_EQ(view->m_strPath, file);
        EXPECT_EQ(title(), "Quillmere - " + file);
    }
}

TEST_F(DocumentTest, OpenOverAModifiedSceneAsksAndACancelledSaveKeepsIt) {
    const std::string other = makeLevel("Other.rif");
    makeLevel("Mine.rif");
    view->m_bModified = true;
    CZorScene2* mine = view->m_pScene;
    // Answering Yes leads to a file question; cancelling that makes OpenModule fail and leaves the
    // scene and its modified flag as they were.
    state.prompts->answerMessage(IDYES, "Module \"Mine.rif\" is not yet saved. Save now ?");
    state.prompts->cancelFile();
    EXPECT_FALSE(view->OpenModule(other.c_str()));
    EXPECT_EQ(view->m_pScene, mine);
    EXPECT_TRUE(view->m_bModified);

    // No discards the changes, so the other level opens, is clean and moves to the front of the
    // recent list.
    state.prompts->answerMessage(IDNO, "Module \"Mine.rif\" is not yet saved. Save now ?");
    EXPECT_TRUE(view->OpenModule(other.c_str()));
    EXPECT_FALSE(view->m_bModified);
    EXPECT_EQ(view->m_strPath, other);
    EXPECT_EQ(app.RecentFiles().front(), other);
}

TEST_F(DocumentTest, TheRecentFileListKeepsFiveNewestFirst) {
    // L0 to L6 are added, then L3 again: it moves to the front instead of appearing twice, and
    // only five remain, so L1 and L0 fall off the end.
    for (int i = 0; i < 7; ++i)
        app.AddToRecentFileList(path(("L" + std::to_string(i) + ".rif").c_str()));
    app.AddToRecentFileList(path("L3.rif"));
    const std::vector<std::string> expected = {path("L3.rif"), path("L6.rif"), path("L5.rif"), path("L4.rif"),
                                               path("L2.rif")};
    EXPECT_EQ(app.RecentFiles(), expected);
}

} // namespace
