// The frame and the level document: the title, the status bar and the recent-file list follow
// the document, and closing the frame with a modified level asks first.

#include "ShellTestSupport.h"

#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <gtest/gtest.h>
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

TEST_F(FrameDocumentTest, ClosingWithAModifiedLevelAsksAndACancelledSaveKeepsTheFrameOpen) {
    frame->show();
    EXPECT_TRUE(frame->ExecuteCommand(32773));
    frame->Document().SetModifiedFlag();
    state.prompts->answerMessage(IDYES, "is not yet saved. Save now ?");
    state.prompts->cancelFile();
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(frame->View()->m_pScene, nullptr) << "the work is still there";
    EXPECT_EQ(state.prompts->remaining(), 0u);

    state.prompts->answerMessage(IDNO, "is not yet saved. Save now ?");
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(state.prompts->remaining(), 0u);
}

TEST_F(FrameDocumentTest, TheRecentFileListKeepsFiveNewestFirst) {
    for (int i = 0; i < 7; ++i)
        app.AddToRecentFileList(path(("L" + std::to_string(i) + ".rif").c_str()));
    app.AddToRecentFileList(path("L3.rif"));
    const std::vector<std::string> expected = {path("L3.rif"), path("L6.rif"), path("L5.rif"), path("L4.rif"),
                                               path("L2.rif")};
    EXPECT_EQ(app.RecentFiles(), expected);
}

} // namespace
