#include "DeepPath.h"
#include "ShellTestSupport.h"

#include <QTimer>
#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <chrono>
#include <dialogs/SplashWnd.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <platform/ShellExecute.h>
#include <platform/WindowMessages.h>
#include <scene/SceneProfile.h>
#include <scene/TextureImages.h>
#include <scene/items/BillboardTextures.h>
#include <shell/InstanceLock.h>
#include <shell/MainFrame.h>
#include <shell/MenuLayout.h>
#include <shell/QuillmereApp.h>
#include <sys/stat.h>
#include <thread>

namespace {

struct AppTest : ::testing::Test {
    void SetUp() override { platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording); }
    void TearDown() override { DestroySplashNow(); }
    ShellFixtureState state;
};

TEST(StartupTableTest, StepsAreNumberedInOrderWithTheLibrariesWhereTheyBelong) {
    const auto& steps = CQuillmereApp::StartupSteps();
    ASSERT_EQ(steps.size(), 30u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].number, static_cast<int>(i + 1));
        EXPECT_NE(steps[i].run, nullptr);
    }
    struct Where {
        int number;
        const char* name;
    } where[] = {{1, "instance guard"}, {6, "splash"},      {10, "Packwell"},     {11, "Treeloom"},
                 {12, "Skinwright"},    {13, "Vitrine"},    {15, "plug-ins"},     {17, "Hidebank"},
                 {18, "icon images"},   {26, "main frame"}, {27, "accelerators"}, {28, "close splash"},
                 {29, "tip of the day"}};
    for (const auto& w : where)
        EXPECT_STREQ(steps[static_cast<std::size_t>(w.number - 1)].name, w.name);
}

// Start-up with one library missing: what is said, in order, and how far it gets. Skinwright
// is not built at all, so its message belongs to every start that gets that far.
TEST_F(AppTest, MissingLibrariesAreReportedAsSpecified) {
    struct Case {
        const char* missing;
        std::vector<std::string> messages;
        bool starts;
        int lastStep;
    } cases[] = {
        {"Packwell.dll", {CQuillmereApp::kPackwellMissing}, false, 10},
        {"Hidebank.dll", {CQuillmereApp::kHidebankMissing}, false, 17},
        {"Treeloom.dll", {CQuillmereApp::kTreeloomMissing}, true, 30},
        {"Vitrine.dll", {}, true, 30},
        {"Skinwright.dll", {CQuillmereApp::kSkinwrightMissing}, true, 30},
    };
    // A build without the texture studio beside the tests reports it missing in every case.
    if (!platform::Module("Skinwright.dll"))
        for (Case& c : cases)
            if (std::string(c.missing) != "Packwell.dll" && std::string(c.missing) != "Skinwright.dll")
                c.messages.insert(c.messages.begin() + (std::string(c.missing) == "Treeloom.dll" ? 1 : 0),
                                  CQuillmereApp::kSkinwrightMissing);
    SceneProfile().WriteProfileInt("Tip", "StartUp", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
        prompts->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
        for (const std::string& m : c.messages)
            prompts->answerMessage(IDOK, m);
        platform::ui::setPromptBackend(prompts);
        {
            CQuillmereApp app;
            app.SetModuleLoader([&](const char* name) -> HMODULE {
                return std::string(name) == c.missing ? nullptr : LoadLibraryA(name);
            });
            const BOOL started = app.InitInstance();
            EXPECT_EQ(started != FALSE, c.starts);
            EXPECT_EQ(app.StepsRun().back(), c.lastStep);
            if (started) {
                EXPECT_NE(app.MainFrame(), nullptr);
                EXPECT_NE(g_pfnGetZorFolder, nullptr);
                EXPECT_EQ(g_pfnParseRif != nullptr, std::string(c.missing) != "Treeloom.dll");
            } else {
                EXPECT_EQ(app.MainFrame(), nullptr);
            }
            app.ExitInstance();
            EXPECT_EQ(g_pfnGetZorFolder, nullptr);
            EXPECT_EQ(g_pfnParseRif, nullptr);
        }
        EXPECT_EQ(prompts->messageTexts(), c.messages);
        EXPECT_EQ(prompts->remaining(), 0u);
        DestroySplashNow();
    }
    platform::ui::setPromptBackend(state.prompts);
}

TEST_F(AppTest, IconsComeFromHidebankAndGoAtExit) {
    std::vector<std::string> statuses;
    SetSplashStatusObserver([&](const std::string& t) { statuses.push_back(t); });
    state.prompts->answerMessage(IDOK, "Skinwright");
    {
        CQuillmereApp app;
        ASSERT_TRUE(app.InitInstance());
        for (int i = 0; i < kBillboardTextureCount; ++i) {
            SCOPED_TRACE(g_BillboardTypeNames[i]);
            ASSERT_NE(g_BillboardTextures[i].pImage, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_BillboardTextures[i].pImage), 4), "DDS ");
        }
        app.ExitInstance();
        for (const BILLBOARDTEXTURE& t : g_BillboardTextures)
            EXPECT_EQ(t.pImage, nullptr);
    }
    SetSplashStatusObserver(nullptr);
    // "Loading Quillmere resources.." and one more dot per icon: sixteen dots after the last.
    const std::string last = "Loading Quillmere resources" + std::string(16, '.');
    const auto at = std::find(statuses.begin(), statuses.end(), last);
    ASSERT_NE(at, statuses.end());
    EXPECT_EQ(*(at - 14), "Loading Quillmere resources..");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Please wait..."), statuses.end());
    const auto init = std::find(statuses.begin(), statuses.end(), "Initializing Application..");
    ASSERT_NE(init, statuses.end());
    EXPECT_GT(init, at);
}

TEST_F(AppTest, ASecondInstanceAnsweredNoEndsAtOnceWithoutASplash) {
    shell::InstanceLock first;
    ASSERT_FALSE(first.OtherInstanceRunning());
    state.prompts->answerMessage(IDNO, "Another instance of Quillmere seems to be running.");
    CQuillmereApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.StepsRun(), std::vector<int>{1});
    EXPECT_EQ(g_pSplashWnd, nullptr);
    EXPECT_EQ(app.m_hInstanceMutex, nullptr);
    app.ExitInstance();
}

TEST_F(AppTest, FirstRunProgramsAreTriedOnceAndTheFlagIsSetEvenWithoutThem) {
    std::vector<std::string> ran;
    for (int run = 0; run < 2; ++run) {
        state.prompts->answerMessage(IDOK, "Skinwright");
        CQuillmereApp app;
        app.SetProgramRunner([&](const std::string& p) {
            ran.push_back(p);
            return true;
        });
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(SceneProfile().GetProfileInt("Tweak", "CheckComplete", 0), 1u);
        app.ExitInstance();
        DestroySplashNow();
    }
    EXPECT_TRUE(ran.empty()) << "neither program is installed beside the tests";
}

TEST_F(AppTest, FirstRunProgramsPresentAreRunOneAfterTheOtherOnlyOnce) {
    const auto folder = state.dir / "program";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "zorchk.EXE") << "MZ";
    std::ofstream(folder / "Coilmark.exe") << "MZ";
    const auto previous = std::filesystem::current_path();
    std::vector<std::string> ran;
    for (int run = 0; run < 2; ++run) {
        state.prompts->answerMessage(IDOK, "Skinwright");
        CQuillmereApp app;
        app.SetProgramFolder(folder.string());
        app.SetProgramRunner([&](const std::string& p) {
            ran.push_back(std::filesystem::path(p).filename().string());
            return false; // neither can really start here: the flag is set all the same
        });
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(std::filesystem::current_path(), folder);
        app.ExitInstance();
        DestroySplashNow();
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(ran, (std::vector<std::string>{"zorchk.EXE", "Coilmark.exe"}));
    EXPECT_EQ(SceneProfile().GetProfileInt("Tweak", "CheckComplete", 0), 1u);
}

// A settings file the program cannot use (here a FIFO, which once held start-up forever) is kept
// aside and the user is told in a message box, not only on the debug output.
TEST_F(AppTest, ASettingsFileThatCannotBeUsedIsKeptAsideAndTold) {
    const auto folder = state.dir / "settings";
    std::filesystem::create_directories(folder);
    const auto hive = folder / "HKEY_CURRENT_USER.reg";
    ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0);
    const char* old = std::getenv("QUILLMERE_REGISTRY_DIR");
    const std::string previous = old ? old : "";
    ::setenv("QUILLMERE_REGISTRY_DIR", folder.c_str(), 1);
    platform::RegistryStore::useFiles();
    (void)platform::RegistryStore::takeNotices();
    state.prompts->answerMessage(IDOK, "could not use its settings file");
    state.prompts->answerMessage(IDOK, "Skinwright");
    {
        CQuillmereApp app;
        EXPECT_TRUE(app.InitInstance());
        app.ExitInstance();
        DestroySplashNow();
    }
    const auto texts = state.prompts->messageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find(hive.string() + ".corrupt"), std::string::npos) << texts.front();
    EXPECT_TRUE(std::filesystem::is_fifo(hive.string() + ".corrupt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(hive));
    if (old)
        ::setenv("QUILLMERE_REGISTRY_DIR", previous.c_str(), 1);
    else
        ::unsetenv("QUILLMERE_REGISTRY_DIR");
    platform::RegistryStore::useMemory();
}

TEST_F(AppTest, TipOfTheDayFollowsItsSettingAndTheSwitches) {
    struct Case {
        int startUp;
        std::vector<std::string> args;
        bool shown;
    } cases[] = {{0, {}, true},
                 {1, {}, false},
                 {0, {"/Embedding"}, false},
                 {0, {"-AUTOMATION"}, false},
                 {0, {"level.rif"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no switch" : c.args.front());
        SceneProfile().WriteProfileInt("Tip", "StartUp", c.startUp);
        state.dialogsShown.clear();
        state.prompts->answerMessage(IDOK, "Skinwright");
        CQuillmereApp app;
        app.SetCommandLine(c.args);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(state.dialogsShown.size(), c.shown ? 1u : 0u);
        // A file named on the command line is not opened.
        EXPECT_EQ(app.MainFrame()->View()->m_pScene, nullptr);
        app.ExitInstance();
        DestroySplashNow();
    }
}

TEST_F(AppTest, TheRunLoopSleepsWhileNothingNeedsFrames) {
    SceneProfile().WriteProfileInt("Tip", "StartUp", 1);
    state.prompts->answerMessage(IDOK, "Skinwright");
    CQuillmereApp app;
    ASSERT_TRUE(app.InitInstance());
    QTimer::singleShot(400, [&] { app.MainFrame()->close(); });
    EXPECT_EQ(app.Run(), 0);
    // A loop that spun would have handed out many thousands of ticks in that time.
    EXPECT_LT(app.IdleTicks(), 200);
}

} // namespace

namespace {

// A stand-in program that writes the arguments it was started with, one a line, to `out`.
std::string RecorderScript(const std::filesystem::path& dir, const std::filesystem::path& out) {
    const std::filesystem::path script = dir / "recorder.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"" << out.string()
                          << ".part\"\nmv \"" << out.string() << ".part\" \"" << out.string() << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
}

bool AppEnabled(CQuillmereApp& app, UINT id) {
    platform::ui::CCmdUI ui(id);
    app.OnCmdMsg(id, platform::ui::CommandCode::Update, &ui);
    return ui.enabled().value_or(true);
}

} // namespace

// Each link item is enabled exactly while its address setting holds a web address, and opens
// that address; an item without one would do nothing, so it is greyed.
TEST_F(AppTest, LinkItemsAreEnabledOnlyWithAWebAddress) {
    const struct {
        UINT id;
        const char* entry;
    } links[] = {{ID_HOMEPAGE, "Homepage"},
                 {ID_SITE_FIRST, "Publisher"},
                 {ID_SITE_FIRST + 1, "Developer"},
                 {ID_SITE_FIRST + 2, "FanSite1"},
                 {ID_SITE_LAST, "FanSite2"}};
    const struct {
        const char* value; // nullptr: not set
        bool enabled;
    } values[] = {{nullptr, false},
                  {"", false},
                  {"ftp://example.org/", false},
                  {"file:///etc/passwd", false},
                  {"https://example.org/zor", true},
                  {"http://example.org/", true}};
    CQuillmereApp app;
    const std::filesystem::path opened = state.dir / "opened.txt";
    platform::setDesktopOpener(RecorderScript(state.dir, opened));
    for (const auto& link : links)
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(link.entry) + " = " + (v.value ? v.value : "(not set)"));
            SceneProfile().WriteProfileString("Links", link.entry, v.value);
            EXPECT_EQ(AppEnabled(app, link.id), v.enabled);
            std::filesystem::remove(opened);
            app.OnCmdMsg(link.id, platform::ui::CommandCode::Execute, nullptr);
            if (v.enabled)
                EXPECT_EQ(AwaitLines(opened), std::vector<std::string>{v.value});
            else
                EXPECT_FALSE(std::filesystem::exists(opened));
        }
    platform::setDesktopOpener({});
}

// The bug report is composed in the mail program with the report's subject, to the support
// address of the settings or to nobody yet; without a mail program nothing happens and nothing
// is asked.
TEST_F(AppTest, BugReportIsComposedInTheMailProgram) {
    const struct {
        const char* address;
        const char* argument;
    } cases[] = {
        {nullptr, "mailto:?subject=Quillmere%20Beta4%20Bug-Report"},
        {"bugs@example.org", "mailto:bugs@example.org?subject=Quillmere%20Beta4%20Bug-Report"},
    };
    CQuillmereApp app;
    const std::filesystem::path composed = state.dir / "mail.txt";
    platform::setMailComposer(RecorderScript(state.dir, composed));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        SceneProfile().WriteProfileString(CQuillmereApp::kBugReportSection, CQuillmereApp::kBugReportAddress,
                                          c.address);
        std::filesystem::remove(composed);
        EXPECT_TRUE(AppEnabled(app, ID_BUG_REPORT));
        EXPECT_TRUE(app.OnCmdMsg(ID_BUG_REPORT, platform::ui::CommandCode::Execute, nullptr));
        EXPECT_EQ(AwaitLines(composed), std::vector<std::string>{c.argument});
    }
    platform::setMailComposer((state.dir / "no-such-mailer").string());
    EXPECT_TRUE(app.OnCmdMsg(ID_BUG_REPORT, platform::ui::CommandCode::Execute, nullptr));
    platform::setMailComposer({});
}

// The game folder at start-up: asked once when none is known (its answer kept, a cancel leaves
// the editor without one and asks no more), or set by the command line's switches.
TEST_F(AppTest, TheGameFolderIsAskedWhenNoneIsKnownOrSetByTheCommandLine) {
    const platform::Profile packwell(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
    const std::string question = "Please select your current Zor Folder:";
    const std::filesystem::path mine = state.dir / "my game";
    std::filesystem::create_directories(mine);
    const std::string other = (state.dir / "other").string();
    std::filesystem::create_directories(other);
    // A name that is no UTF-8 (Latin-1): kept byte for byte.
    const std::string latin = (state.dir / "g\xe9me").string();
    std::filesystem::create_directories(latin);
    const std::string demo = CQuillmereApp::BundledDemoFolder();
    struct Case {
        const char* name;
        std::string known;             // the folder kept from before ("" for none)
        std::vector<std::string> args; // the command line
        std::string answer;            // the question's answer ("" cancels), when it is asked
        bool asked;
        std::string expected; // the game folder of the run
        std::string recorded; // the folder the settings hold afterwards
    };
    const Case cases[] = {
        {"asked and chosen", "", {}, mine.string(), true, mine.string(), mine.string()},
        {"asked and cancelled", "", {}, "", true, "", ""},
        {"known from before", other, {}, "", false, other, other},
        {"--game-folder", other, {"--game-folder", mine.string()}, "", false, mine.string(), mine.string()},
        {"--game-folder in Latin-1", other, {"--game-folder", latin}, "", false, latin, latin},
        {"the Latin-1 folder known from before", latin, {}, "", false, latin, latin},
        // The demo is the folder of the run only: nothing, or the user's choice, stays recorded.
        {"--demo-game without a folder", "", {"--demo-game"}, "", demo.empty(), demo, ""},
        {"--demo-game with a folder", other, {"--demo-game"}, "", false, demo.empty() ? other : demo, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        packwell.WriteProfileString("ZorFolder", "Current", c.known.empty() ? nullptr : c.known.c_str());
        if (c.asked && !c.answer.empty())
            state.prompts->answerFolder(c.answer, question);
        else if (c.asked)
            state.prompts->cancelFolder(question).answerMessage(IDOK,
                                                                "Zor is not installed in the right path !");
        {
            CQuillmereApp app;
            app.SetCommandLine(c.args);
            ASSERT_TRUE(app.InitInstance());
            EXPECT_EQ(app.m_strGameFolder, c.expected);
            // Asked again later, nothing more is asked: the prompts would fail.
            EXPECT_EQ(app.GetGameFolder(), c.expected);
            app.ExitInstance();
        }
        EXPECT_EQ(state.prompts->remaining(), 0u);
        EXPECT_EQ(packwell.GetProfileString("ZorFolder", "Current", ""), c.recorded);
        DestroySplashNow();
    }
}

// A game folder deep in the file system (600 and 3000 bytes) is asked once, kept, and found at
// the next start without asking again; the scene reads its textures and sounds below it.
TEST_F(AppTest, AGameFolderOfAnyLengthIsAskedOnceAndKept) {
    const platform::Profile packwell(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
    const std::string question = "Please select your current Zor Folder:";
    for (const std::size_t bytes : {std::size_t(600), std::size_t(3000)}) {
        SCOPED_TRACE(bytes);
        const std::filesystem::path deep =
            testsupport::DeepPath((state.dir / std::to_string(bytes)).string(), bytes);
        std::filesystem::create_directories(deep);
        packwell.WriteProfileString("ZorFolder", "Current", nullptr);
        state.prompts->answerFolder(deep.string(), question);
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            CQuillmereApp app;
            ASSERT_TRUE(app.InitInstance());
            EXPECT_EQ(app.m_strGameFolder, deep.string());
            EXPECT_EQ(app.GetGameFolder(), deep.string());
            EXPECT_EQ(GetSceneGameFolder(), deep.string());
            app.ExitInstance();
            EXPECT_EQ(state.prompts->remaining(), 0u);
            EXPECT_EQ(packwell.GetProfileString("ZorFolder", "Current", ""), deep.string());
            DestroySplashNow();
        }
    }
}

// A recorded game folder that was removed since is said once at start-up, naming it and how to
// choose another; a run on the demo does not use it and says nothing, and leaves it recorded.
TEST_F(AppTest, ARecordedGameFolderThatIsGoneIsReportedOnce) {
    const platform::Profile packwell(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
    // Named in Latin-1: the message holds the name as it is stored, byte for byte.
    const std::filesystem::path gone = state.dir / "removed g\xe9me";
    std::filesystem::create_directories(gone);
    packwell.WriteProfileString("ZorFolder", "Current", gone.c_str());
    std::filesystem::remove(gone);
    const std::string demo = CQuillmereApp::BundledDemoFolder();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool reported;
    };
    const Case cases[] = {
        {"a plain start", {}, true},
        {"--demo-game", {"--demo-game"}, demo.empty()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = state.prompts->messageTexts().size();
        if (c.reported)
            state.prompts->answerMessage(IDOK, "The game folder recorded in the settings, " + gone.string() +
                                                   ", no longer exists");
        {
            CQuillmereApp app;
            app.SetCommandLine(c.args);
            ASSERT_TRUE(app.InitInstance());
            EXPECT_EQ(app.m_strGameFolder, c.reported ? gone.string() : demo);
            app.ExitInstance();
        }
        EXPECT_EQ(state.prompts->remaining(), 0u);
        const std::vector<std::string> shown = state.prompts->messageTexts();
        const auto mentions =
            std::count_if(shown.begin() + std::ptrdiff_t(before), shown.end(), [&](const std::string& text) {
                return text.find(gone.string()) != std::string::npos;
            });
        EXPECT_EQ(mentions, c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_NE(shown.back().find("--game-folder"), std::string::npos) << shown.back();
        }
        EXPECT_EQ(packwell.GetProfileString("ZorFolder", "Current", ""), gone.string());
        DestroySplashNow();
    }
}

// A --game-folder that names no folder is refused with a message; the folder kept before stays.
TEST_F(AppTest, AGameFolderSwitchWithoutAFolderIsRefused) {
    const platform::Profile packwell(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
    const std::string before = packwell.GetProfileString("ZorFolder", "Current", "");
    ASSERT_FALSE(before.empty());
    const std::string missing = (state.dir / "no such folder").string();
    state.prompts->answerMessage(IDOK, "is not a folder");
    {
        CQuillmereApp app;
        app.SetCommandLine({"--game-folder", missing});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.m_strGameFolder, before);
        app.ExitInstance();
    }
    EXPECT_EQ(state.prompts->remaining(), 0u);
    EXPECT_EQ(packwell.GetProfileString("ZorFolder", "Current", ""), before);
    DestroySplashNow();
}
