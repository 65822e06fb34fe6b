// The Tools menu inside the real frame: its items rebuilt from the profile each time it opens,
// the command ids running the tool each item shows, and the tools started without a shell.

#include "ShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <bindings/ModuleBinder.h>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <scene/SceneProfile.h>
#include <scene/level/ZorScene2.h>
#include <shell/MainFrame.h>
#include <shell/MenuLayout.h>
#include <shell/QuillmereApp.h>
#include <shell/ToolLauncher.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

// A tool that writes its arguments, one per line, to "argv-NAME.txt" in its working folder.
std::string writeArgvTool(const std::filesystem::path& dir, const std::string& name) {
    const auto path = dir / ("tool-" + name + ".sh");
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > argv-" << name
                        << ".txt.part\nmv argv-" << name << ".txt.part argv-" << name << ".txt\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
}

struct ToolsMenuTest : ::testing::Test {
    void SetUp() override {
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
    }
    // Opens the Tools menu as a click would (the rebuild runs on opening) and lists its items.
    std::vector<std::pair<std::string, UINT>> openToolsMenu() {
        QMenu* menu = frame->ToolsMenu();
        emit menu->aboutToShow();
        std::vector<std::pair<std::string, UINT>> items;
        for (QAction* a : menu->actions())
            items.emplace_back(a->isSeparator() ? "-" : a->text().toStdString(), a->data().toUInt());
        return items;
    }
    void store(const std::vector<shell::ToolRecord>& tools) { shell::StoreTools(SceneProfile(), tools); }
    shell::ToolRecord tool(const std::string& name, const std::string& command,
                           const std::string& args = "") {
        shell::ToolRecord t;
        t.name = name;
        t.command = command;
        t.arguments = args;
        t.folder = state.dir.string();
        return t;
    }

    ShellFixtureState state;
    CQuillmereApp app;
    std::unique_ptr<CMainFrame> frame;
};

using Items = std::vector<std::pair<std::string, UINT>>;

TEST_F(ToolsMenuTest, NoToolsShowTheDisabledPlaceholder) {
    EXPECT_EQ(openToolsMenu(),
              (Items{{"<Tools>", ID_TOOL_FIRST}, {"-", 0}, {"&Customize...", ID_CUSTOMIZE}}));
    EXPECT_FALSE(frame->ToolsMenu()->actions().front()->isEnabled());
    // Tools that all lack a command show it too, in the same place.
    store({tool("Empty", "")});
    EXPECT_EQ(openToolsMenu(),
              (Items{{"<Tools>", ID_TOOL_FIRST}, {"-", 0}, {"&Customize...", ID_CUSTOMIZE}}));
}

TEST_F(ToolsMenuTest, EachIdRunsTheToolItShowsWhenACommandIsMissing) {
    const std::string a = writeArgvTool(state.dir, "a");
    const std::string c = writeArgvTool(state.dir, "c");
    store({tool("First", a, "one"), tool("Broken", ""), tool("Third", c, "three")});
    EXPECT_EQ(openToolsMenu(), (Items{{"First", ID_TOOL_FIRST},
                                      {"Third", ID_TOOL_FIRST + 1},
                                      {"-", 0},
                                      {"&Customize...", ID_CUSTOMIZE}}));
    EXPECT_TRUE(frame->ToolsMenu()->actions().front()->isEnabled());
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOOL_FIRST + 1));
    EXPECT_EQ(AwaitLines(state.dir / "argv-c.txt"), std::vector<std::string>{"three"});
    EXPECT_FALSE(std::filesystem::exists(state.dir / "argv-a.txt"));

    // Reopening after a change picks the new list up, with no stale items left.
    store({tool("Only", a, "solo")});
    EXPECT_EQ(openToolsMenu(), (Items{{"Only", ID_TOOL_FIRST}, {"-", 0}, {"&Customize...", ID_CUSTOMIZE}}));
}

TEST_F(ToolsMenuTest, PromptedArgumentsAreExpandedInsideTheirArgumentsOnly) {
    const std::string t = writeArgvTool(state.dir, "p");
    shell::ToolRecord prompted = tool("Prompted", t, "${TARGETFILE}.${TARGETEXT}");
    prompted.prompt = true;
    store({prompted});
    ASSERT_TRUE(frame->ExecuteCommand(32773)); // a new scene
    frame->View()->m_pScene->SetRIFName("a b; $(touch pwned) \"q\" ${TARGETFILE}");
    std::string shownText;
    dialogs::SetModalRunner([&](QDialog& dialog) {
        dialog.show();
        auto* edit = qobject_cast<QLineEdit*>(platform::ui::controlById(&dialog, 1178));
        shownText = edit ? edit->text().toStdString() : "";
        if (edit)
            edit->setText(edit->text() + " \"${TARGETDIR}\" ; ${ZORDIR}");
        dialog.accept();
        return IDOK;
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOOL_FIRST));
    EXPECT_EQ(shownText, "${TARGETFILE}.${TARGETEXT}");
    std::string folder = app.GetGameFolder();
    const std::string rifs =
        folder.empty() ? "Zor_Rifs/" : folder + (folder.back() == '/' ? "" : "/") + "Zor_Rifs/";
    std::vector<std::string> expected = {"a b; $(touch pwned) \"q\" ${TARGETFILE}.rif",
                                         rifs + "a b; $(touch pwned) \"q\" ${TARGETFILE}", ";"};
    if (!folder.empty())
        expected.push_back(folder);
    EXPECT_EQ(AwaitLines(state.dir / "argv-p.txt"), expected);
    EXPECT_FALSE(std::filesystem::exists(state.dir / "pwned"));
}

// A level saved as "Grün.rif" and opened again: the module is named "Gr\xfcn" in the game's code
// page, and the tool gets the names of the file that is there.
TEST_F(ToolsMenuTest, ALevelOpenedFromItsFileIsHandedOverByTheFilesOwnName) {
    ASSERT_TRUE(bindings::BindGameLibraries());
    const std::string t = writeArgvTool(state.dir, "g");
    shell::ToolRecord prompted = tool("Level", t, "${TARGETFILE}.${TARGETEXT} ${TARGETDIR}.${TARGETEXT}");
    prompted.prompt = true;
    store({prompted});
    const std::string file = (state.dir / "Gr\xc3\xbcn.rif").string();
    ASSERT_TRUE(frame->ExecuteCommand(32773)); // a new scene
    state.prompts->answerFile(file);
    ASSERT_TRUE(frame->ExecuteCommand(32805)); // Save As
    frame->OpenModule(file.c_str());
    ASSERT_EQ(frame->Document().GetPathName(), file);
    ASSERT_EQ(frame->View()->m_pScene->GetModuleName(), "Gr\xfcn");

    dialogs::SetModalRunner([](QDialog&) { return IDOK; });
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOOL_FIRST));
    const std::vector<std::string> argv = AwaitLines(state.dir / "argv-g.txt");
    EXPECT_EQ(argv, (std::vector<std::string>{"Gr\xc3\xbcn.rif", file}));
    for (const std::string& name : argv)
        EXPECT_TRUE(std::filesystem::exists(state.dir / name)) << name;
}

TEST_F(ToolsMenuTest, CancellingTheArgumentsStartsNothingAndFailuresAreReported) {
    const std::string t = writeArgvTool(state.dir, "x");
    shell::ToolRecord prompted = tool("Prompted", t);
    prompted.prompt = true;
    const std::string after = writeArgvTool(state.dir, "after");
    store({prompted, tool("Missing", (state.dir / "no-such-tool").string()), tool("After", after, "done")});
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOOL_FIRST)); // the fixture's runner cancels
    EXPECT_EQ(state.dialogsShown, std::vector<std::string>{"Tool Arguments"});
    // A tool started after it has run and written its file: a start of the cancelled one, which
    // would have come first, would have written its file by then too.
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOOL_FIRST + 2));
    EXPECT_EQ(AwaitLines(state.dir / "argv-after.txt"), std::vector<std::string>{"done"});
    EXPECT_FALSE(std::filesystem::exists(state.dir / "argv-x.txt"));

    state.prompts->answerMessage(IDOK, "The tool \"Missing\" could not be started");
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOOL_FIRST + 1));
    EXPECT_EQ(state.prompts->remaining(), 0u);
}

TEST(ToolLauncherTest, DocumentsAndUrlsGoToTheDesktopWithOneArgument) {
    ShellFixtureState state;
    const std::string opener = writeArgvTool(state.dir, "opener");
    platform::setDesktopOpener(opener);
    const auto document = state.dir / "notes.txt";
    std::ofstream(document) << "text";
    shell::ToolRecord t;
    t.name = "Notes";
    t.command = "  \"" + document.string() + "\" ";
    // The opener runs in the caller's folder: move there so its output lands in the test's.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(state.dir);
    EXPECT_TRUE(shell::StartTool(t, {"ignored"}).ok);
    EXPECT_EQ(AwaitLines(state.dir / "argv-opener.txt"), std::vector<std::string>{document.string()});
    std::filesystem::remove(state.dir / "argv-opener.txt");
    t.command = "https://example.org/a b?c=$(x)";
    EXPECT_TRUE(shell::StartTool(t, {}).ok);
    EXPECT_EQ(AwaitLines(state.dir / "argv-opener.txt"),
              std::vector<std::string>{"https://example.org/a b?c=$(x)"});
    std::filesystem::current_path(before);
    platform::setDesktopOpener("");

    t.command = "";
    EXPECT_FALSE(shell::StartTool(t, {}).ok);
    t.command = "no-such-program-quillmere-test";
    const auto missing = shell::StartTool(t, {});
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.message.empty());
}

} // namespace
