#include "DeepPath.h"
#include "TestFiles.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <packwell/ErrorStore.h>
#include <packwell/FolderBrowser.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <platform/DebugOutput.h>
#include <platform/Profile.h>
#include <platform/Registry.h>
#include <platform/RegistryStore.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace packwell;

namespace {

// A scripted host: answers the folder question from its script and records every text shown.
struct ScriptedUi {
    bool answer = false;
    std::string folder;
    std::vector<std::string> titles;
    std::vector<std::string> messages;

    PACKWELLUIHOOK hook() {
        PACKWELLUIHOOK h{};
        h.dwSize = sizeof h;
        h.pContext = this;
        h.pfnBrowseForFolder = [](void* c, const char* title, char* buffer, DWORD capacity) -> BOOL {
            auto* self = static_cast<ScriptedUi*>(c);
            self->titles.push_back(title);
            if (!self->answer || self->folder.size() + 1 > capacity)
                return FALSE;
            std::memcpy(buffer, self->folder.c_str(), self->folder.size() + 1);
            return TRUE;
        };
        h.pfnMessageBox = [](void* c, const char* text, const char* caption) {
            static_cast<ScriptedUi*>(c)->messages.push_back(std::string(caption) + "|" + text);
        };
        return h;
    }
};

class GameFolderTest : public testfiles::TempFolderTest {
protected:
    GameFolderTest() : TempFolderTest("packwell-game") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        const PACKWELLUIHOOK h = m_ui.hook();
        ASSERT_TRUE(SetPackwellUIHook(&h));
    }
    void TearDown() override {
        SetPackwellUIHook(nullptr);
        TempFolderTest::TearDown();
    }
    static void setInstalledPath(const std::string& path) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, PACKWELL_GAME_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                 DWORD(path.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static platform::Profile profile() {
        return platform::Profile(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
    }
    static std::string saved() { return profile().GetProfileString("ZorFolder", "Current", ""); }
    // Asks twice, as the editor does: the length first, then the text.
    static std::string ask(DWORD* result = nullptr) {
        DWORD size = 0;
        GetZorFolder(nullptr, &size);
        std::vector<char> buffer(size + 1, '\0');
        const DWORD r = GetZorFolder(buffer.data(), &size);
        if (result)
            *result = r;
        return r ? std::string(buffer.data()) : std::string();
    }

    platform::ScopedMemoryRegistry m_registry;
    ScriptedUi m_ui;
};

} // namespace

TEST_F(GameFolderTest, SavedFolderComesFirst) {
    profile().WriteProfileString("ZorFolder", "Current", "/games/zor12");
    DWORD n = 0;
    EXPECT_EQ(GetZorFolder(nullptr, &n), 0u);
    EXPECT_EQ(n, 13u);
    EXPECT_EQ(lastErrorCode(), kErrorBufferTooSmall);

    // A buffer too small is never written past its end.
    char small[8];
    std::memset(small, '#', sizeof small);
    n = 5;
    EXPECT_EQ(GetZorFolder(small, &n), 0u);
    EXPECT_EQ(n, 13u);
    for (char c : small)
        EXPECT_EQ(c, '#');

    char buffer[64];
    n = sizeof buffer;
    EXPECT_EQ(GetZorFolder(buffer, &n), 1u);
    EXPECT_STREQ(buffer, "/games/zor12");
    EXPECT_EQ(n, 13u);
    EXPECT_EQ(lastErrorCode(), 0u);
    EXPECT_TRUE(m_ui.titles.empty());

    EXPECT_EQ(GetZorFolder(buffer, nullptr), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
}

TEST_F(GameFolderTest, InstalledGameIsFoundAndRemembered) {
    // The executable is matched without regard to letter case; a trailing separator is fine.
    const fs::path game = m_dir / "Zor Game";
    fs::create_directories(game);
    std::ofstream(game / "ZOR.EXE") << "stand-in";
    // Also written the Windows way, in another letter case, ending with a backslash.
    const std::string windowsStyle = m_dir.string() + "\\zor GAME\\";
    for (const std::string& path : {game.string(), game.string() + "/", windowsStyle}) {
        SCOPED_TRACE(path);
        profile().WriteProfileString("ZorFolder", "Current", nullptr);
        setInstalledPath(path);
        DWORD result = 0;
        EXPECT_EQ(ask(&result), path);
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(saved(), path);
        EXPECT_TRUE(m_ui.titles.empty()) << "no question when the game is where the installer says";
    }

    // The caller's buffer too small for the installed path: 106 and the length needed.
    profile().WriteProfileString("ZorFolder", "Current", nullptr);
    char buffer[4];
    DWORD n = sizeof buffer;
    EXPECT_EQ(GetZorFolder(buffer, &n), 0u);
    EXPECT_EQ(n, game.string().size() + 2);
    EXPECT_EQ(lastErrorCode(), kErrorBufferTooSmall);
}

// No installer key (every Linux system): a length query asks nothing and reports 100; a call
// with a buffer asks the folder question, and its answer is kept.
TEST_F(GameFolderTest, WithoutAnInstallationTheFolderIsAsked) {
    DWORD n = 0;
    EXPECT_EQ(GetZorFolder(nullptr, &n), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorNotInstalled);
    PACKWELLERRORINFO info;
    EXPECT_EQ(GetLastErrorInfo(&info), kErrorNotInstalled);
    EXPECT_TRUE(m_ui.titles.empty());

    // Cancelled: an empty buffer, the message, result 0 without an error code, nothing kept.
    char buffer[512] = "unchanged";
    n = sizeof buffer;
    EXPECT_EQ(GetZorFolder(buffer, &n), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(lastErrorCode(), 0u);
    ASSERT_EQ(m_ui.titles.size(), 1u);
    EXPECT_EQ(m_ui.titles[0], "Please select your current Zor Folder:");
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0], "Packwell|Zor is not installed in the right path !");
    EXPECT_EQ(saved(), "");

    // Chosen: handed out and kept, so that the next call (a length query too) asks nothing.
    const std::string chosen = (m_dir / "my game").string();
    m_ui.answer = true;
    m_ui.folder = chosen;
    n = sizeof buffer;
    EXPECT_EQ(GetZorFolder(buffer, &n), 1u);
    EXPECT_EQ(std::string(buffer), chosen);
    EXPECT_EQ(n, chosen.size() + 1);
    EXPECT_EQ(saved(), chosen);
    EXPECT_EQ(ask(), chosen);
    EXPECT_EQ(m_ui.titles.size(), 2u);
}

TEST_F(GameFolderTest, AsksWhenTheGameIsNotWhereTheInstallerSays) {
    setInstalledPath((m_dir / "moved-away").string());
    const std::string chosen = (m_dir / "here").string();

    // Cancelled: a message, result 0, and no error code.
    m_ui.answer = false;
    DWORD result = 1;
    EXPECT_EQ(ask(&result), "");
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(lastErrorCode(), 0u);
    ASSERT_EQ(m_ui.titles.size(), 1u);
    EXPECT_EQ(m_ui.titles[0], "Please select your current Zor Folder:");
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0], "Packwell|Zor is not installed in the right path !");
    EXPECT_EQ(saved(), "");

    // Chosen: handed out with its own length and remembered, so the next call asks nothing.
    m_ui.answer = true;
    m_ui.folder = chosen;
    std::vector<char> buffer(chosen.size() + 40, '\0');
    DWORD n = DWORD(buffer.size());
    EXPECT_EQ(GetZorFolder(buffer.data(), &n), 1u);
    EXPECT_EQ(std::string(buffer.data()), chosen);
    EXPECT_EQ(n, chosen.size() + 1);
    EXPECT_EQ(saved(), chosen);
    EXPECT_EQ(ask(), chosen);
    EXPECT_EQ(m_ui.titles.size(), 2u);
}

TEST_F(GameFolderTest, ChosenFolderLongerThanTheBufferIsNotCopied) {
    setInstalledPath("/g");
    const std::string chosen = (m_dir / "a-much-longer-folder-name").string();
    m_ui.answer = true;
    m_ui.folder = chosen;
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    DWORD n = sizeof buffer;
    EXPECT_EQ(GetZorFolder(buffer, &n), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBufferTooSmall);
    EXPECT_EQ(n, chosen.size() + 1);
    for (char c : buffer)
        EXPECT_EQ(c, '#');
    EXPECT_EQ(ask(), chosen) << "asking again with the length reported finds the choice";
    EXPECT_EQ(m_ui.titles.size(), 1u);
}

// A folder below `base` whose path is at least `bytes` long, in parts of a hundred characters.
static fs::path DeepFolder(const fs::path& base, std::size_t bytes) {
    const fs::path folder = testsupport::DeepPath(base.string(), bytes);
    fs::create_directories(folder);
    return folder;
}

// A game folder deep in the file system (600 and 3000 bytes, past any fixed buffer of 512 or
// 1024) is kept, found where the installer put it, and taken from the folder question, and the
// archive index is read from it; a caller's buffer too small for it still learns the length.
TEST_F(GameFolderTest, AFolderOfAnyLengthIsKeptFoundAndChosen) {
    for (const std::size_t bytes : {std::size_t(600), std::size_t(3000)}) {
        SCOPED_TRACE(bytes);
        const fs::path game = DeepFolder(m_dir / std::to_string(bytes), bytes);
        const std::string folder = game.string();
        ASSERT_GE(folder.size(), bytes);
        std::ofstream(game / "Zor.EXE") << "game";
        fs::create_directories(game / "fastfile");
        std::ofstream(game / "fastfile" / "ffinfo.txt") << "graphics\\walls;Walls.ffl\r\n";

        // Kept: read back at every start without a question.
        profile().WriteProfileString("ZorFolder", "Current", folder.c_str());
        std::vector<char> small(513, '#');
        DWORD n = DWORD(small.size());
        EXPECT_EQ(GetZorFolder(small.data(), &n), 0u);
        EXPECT_EQ(lastErrorCode(), kErrorBufferTooSmall);
        EXPECT_EQ(n, folder.size() + 1);
        EXPECT_EQ(small.back(), '#');
        EXPECT_EQ(ask(), folder);
        char* archive = GetFFLArchiveName("graphics\\walls");
        ASSERT_NE(archive, nullptr);
        EXPECT_STREQ(archive, "Walls.ffl");
        ReleaseMemory(archive);

        // Found where the installer says, and remembered.
        profile().WriteProfileString("ZorFolder", "Current", nullptr);
        setInstalledPath(folder);
        EXPECT_EQ(ask(), folder);
        EXPECT_EQ(saved(), folder);

        // Chosen: the editor's first buffer is too small, the choice is kept and the next
        // lookup (and the next start) finds it without asking again.
        profile().WriteProfileString("ZorFolder", "Current", nullptr);
        setInstalledPath("/nowhere");
        m_ui.answer = true;
        m_ui.folder = folder;
        m_ui.titles.clear();
        n = DWORD(small.size());
        EXPECT_EQ(GetZorFolder(small.data(), &n), 0u);
        EXPECT_EQ(n, folder.size() + 1);
        EXPECT_EQ(ask(), folder);
        EXPECT_EQ(ask(), folder);
        EXPECT_EQ(m_ui.titles.size(), 1u);
        EXPECT_TRUE(m_ui.messages.empty());
        profile().WriteProfileString("ZorFolder", "Current", nullptr);
        m_ui.answer = false;
    }
}

TEST_F(GameFolderTest, WithoutAHostNothingBlocks) {
    SetPackwellUIHook(nullptr);
    setInstalledPath("/nowhere");
    platform::DebugCapture capture;
    DWORD result = 1;
    EXPECT_EQ(ask(&result), "");
    EXPECT_EQ(result, 0u);
    EXPECT_NE(capture.text().find("Zor is not installed in the right path !"), std::string::npos);

    PACKWELLUIHOOK wrong{};
    wrong.dwSize = 3;
    EXPECT_FALSE(SetPackwellUIHook(&wrong));
}

TEST_F(GameFolderTest, ArchiveIndex) {
    const fs::path game = m_dir / "game";
    fs::create_directories(game / "FastFile");
    std::ofstream(game / "FastFile" / "FFINFO.TXT", std::ios::binary) << "graphics\\walls;Walls.ffl\r\n"
                                                                         "Graphics\\Floors;floors.FFL\r\n"
                                                                         "noseparator\n"
                                                                         "sounds;..\\..\\secret.ffl\n"
                                                                         "music;/etc/passwd\n"
                                                                         "empty;\n"
                                                                         "graphics\\walls;second.ffl\n"
                                                                         "noseparator;late.ffl\n"
                                                                         "empty;later.ffl\n";
    profile().WriteProfileString("ZorFolder", "Current", game.c_str());
    struct Case {
        const char* query;
        const char* archive;
    };
    const Case cases[] = {
        {"graphics\\walls", "Walls.ffl"},
        {"GRAPHICS\\WALLS", "Walls.ffl"},
        {"graphics\\floors", "floors.FFL"},
        {"noseparator", "late.ffl"},
        {"sounds", nullptr},
        {"music", nullptr},
        {"empty", nullptr},
        {"graphics", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        char* name = GetFFLArchiveName(c.query);
        if (c.archive) {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.archive);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        ReleaseMemory(name);
    }
    EXPECT_EQ(GetFFLArchiveName(nullptr), nullptr);

    // No index, or no game folder: nothing.
    fs::remove(game / "FastFile" / "FFINFO.TXT");
    EXPECT_EQ(GetFFLArchiveName("graphics\\walls"), nullptr);
    profile().WriteProfileString("ZorFolder", "Current", nullptr);
    EXPECT_EQ(GetFFLArchiveName("graphics\\walls"), nullptr);
}

TEST(FolderBrowserTest, OptionsFollowTheShellVersion) {
    struct Case {
        UINT flags;
        DWORD version;
        UINT expected;
    };
    const Case cases[] = {
        {0x74 | BIF_RETURNONLYFSDIRS, 0, BIF_RETURNONLYFSDIRS},
        {BIF_VALIDATE | BIF_STATUSTEXT | BIF_RETURNONLYFSDIRS, 0x50000, BIF_EDITBOX | BIF_NEWDIALOGSTYLE | 1},
        {BIF_BROWSEINCLUDEFILES | BIF_EDITBOX, 0x40046, 0},
        {BIF_BROWSEINCLUDEFILES, 0x40047, BIF_BROWSEINCLUDEFILES},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFolderBrowser::AdaptFlags(c.flags, c.version), c.expected) << c.flags << " " << c.version;

    // Without the file-system flag the path is always empty.
    ScriptedUi ui;
    ui.answer = true;
    ui.folder = "/somewhere";
    const PACKWELLUIHOOK h = ui.hook();
    SetPackwellUIHook(&h);
    CFolderBrowser any("t", 0);
    EXPECT_EQ(any.Browse(), IDOK);
    EXPECT_EQ(any.GetPath(), "");
    CFolderBrowser fs("t", BIF_RETURNONLYFSDIRS);
    EXPECT_EQ(fs.Browse(), IDOK);
    EXPECT_EQ(fs.GetPath(), "/somewhere");
    ui.answer = false;
    EXPECT_EQ(fs.Browse(), IDCANCEL);
    EXPECT_EQ(fs.GetPath(), "");
    SetPackwellUIHook(nullptr);
}
