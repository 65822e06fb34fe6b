// The user guide: shipped beside the program, opened by Help Topics and the context-help
// commands, and naming every menu and command of the menu bar.

#include "ShellTestSupport.h"

#include <QApplication>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/ShellExecute.h>
#include <shell/MainFrame.h>
#include <shell/MenuLayout.h>
#include <shell/QuillmereApp.h>
#include <sstream>
#include <thread>
#include <uikit/HelpRequest.h>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A menu text as the guide writes it: without "&", the shortcut or trailing blanks.
std::string Plain(const char* text) {
    return QString(text).remove('&').section('\t', 0, 0).trimmed().toStdString();
}

void CollectTexts(const std::vector<shell::MenuEntry>& entries, std::vector<std::string>& texts) {
    for (const shell::MenuEntry& e : entries) {
        if (!e.text || !*e.text)
            continue;
        // The recent-file and tool entries are placeholders the menus replace.
        if (e.id == ID_FILE_MRU_FILE1 || e.id == ID_TOOL_FIRST)
            continue;
        texts.push_back(Plain(e.text));
        CollectTexts(e.items, texts);
    }
}

} // namespace

TEST(HelpPageTest, TheGuideNamesEveryMenuAndCommand) {
    const std::string page = CMainFrame::HelpPagePath();
    ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page;
    const std::string html = ReadFile(page);
    std::vector<std::string> texts;
    CollectTexts(shell::MainMenuLayout(), texts);
    ASSERT_GT(texts.size(), 60u);
    for (const std::string& text : texts)
        EXPECT_NE(html.find(text), std::string::npos) << "the guide does not name \"" << text << "\"";
    for (const char* topic : {"Projection", "Fullscreen preview", "Game Navigation Mode", "scene bar",
                              "Texture Polygons", "QUILLMERE_REGISTRY_DIR", "game folder", "rifdump"})
        EXPECT_NE(html.find(topic), std::string::npos) << topic;
}

struct HelpFrameTest : ::testing::Test {
    void SetUp() override {
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
        const std::filesystem::path script = state.dir / "opener.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"" << opened.string() << ".part\"\nmv \""
                              << opened.string() << ".part\" \"" << opened.string() << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        platform::setDesktopOpener(script.string());
    }
    void TearDown() override { platform::setDesktopOpener({}); }
    std::string AwaitOpened() {
        for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string line;
        std::ifstream in(opened);
        std::getline(in, line);
        return line;
    }
    ShellFixtureState state;
    std::filesystem::path opened = state.dir / "opened.txt";
    CQuillmereApp app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(HelpFrameTest, HelpTopicsAndTheContextHelpCommandsOpenTheGuide) {
    for (UINT id : {UINT(ID_HELP_FINDER), UINT(ID_CONTEXT_HELP), UINT(ID_HELP), UINT(ID_DEFAULT_HELP)}) {
        SCOPED_TRACE(id);
        std::filesystem::remove(opened);
        EXPECT_TRUE(frame->ExecuteCommand(id));
        EXPECT_EQ(AwaitOpened(), CMainFrame::HelpPagePath());
    }
    EXPECT_TRUE(state.dialogsShown.empty());
}

// Help asked for in a dialog (the settings' Help button) opens the guide's page of that section,
// which leads to the section's place in the guide.
TEST_F(HelpFrameTest, TheSettingsHelpOpensTheGuideAtTheSettings) {
    const std::string page = CMainFrame::HelpPagePath("settings");
    ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page;
    EXPECT_NE(ReadFile(page).find("url=Welcome%20to%20Halvorn.html#settings"), std::string::npos);
    EXPECT_NE(ReadFile(CMainFrame::HelpPagePath()).find("id=\"settings\""), std::string::npos);
    uikit::RequestHelp("settings");
    EXPECT_EQ(AwaitOpened(), page);
}

// An opener that ends at once with an error found no browser for the page: that is said, once.
// One that succeeds, or keeps running with the browser it started, says nothing.
TEST_F(HelpFrameTest, AnOpenerThatFindsNoBrowserIsReported) {
    const struct {
        const char* name;
        const char* script; // the opener's body
        bool reported;
    } cases[] = {
        {"no browser", "echo 'xdg-open: no method available' >&2; exit 3", true},
        {"opened", "exit 0", false},
        {"still showing it", "sleep 5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path opener = state.dir / "fake-opener.sh";
        std::ofstream(opener) << "#!/bin/sh\n" << c.script << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        platform::setDesktopOpener(opener.string());
        const std::size_t before = state.prompts->messageTexts().size();
        if (c.reported)
            state.prompts->answerMessage(IDOK, "The user guide could not be shown");
        EXPECT_TRUE(frame->ExecuteCommand(ID_HELP_FINDER));
        EXPECT_TRUE(frame->IsWatchingHelpOpener());
        for (int i = 0; i < 1000 && frame->IsWatchingHelpOpener(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(frame->IsWatchingHelpOpener());
        EXPECT_EQ(state.prompts->remaining(), 0u);
        const std::vector<std::string> texts = state.prompts->messageTexts();
        ASSERT_EQ(texts.size(), before + (c.reported ? 1 : 0));
        if (c.reported) {
            EXPECT_NE(texts.back().find("ended with code 3"), std::string::npos) << texts.back();
            EXPECT_NE(texts.back().find(CMainFrame::HelpPagePath()), std::string::npos) << texts.back();
        }
    }
}
