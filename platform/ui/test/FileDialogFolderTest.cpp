// Where a file dialog or a folder browser opens: its own folder when it has one, else where the
// user last chose a file (kept in the settings across starts), else the document's folder, the
// game's levels folder, home or the root, never the program folder; where Qt shows a folder it
// has no name for; and what a choice or a cancel leaves behind.

#include "UiTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <platform/FileDialog.h>
#include <platform/FileDialogFolder.h>
#include <platform/RegistryStore.h>

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable (nullptr: unsets it) and puts the old value back at the end.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        set(value);
    }
    ~ScopedVariable() { set(m_old ? m_old->c_str() : nullptr); }
    void set(const char* value) const {
        if (value)
            ::setenv(m_name, value, 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct FileDialogFolderTest : ::testing::Test {
    void SetUp() override {
        char pattern[] = "/tmp/qm-dialog-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* folder : {"level", "game/Levels", "bare-game", "last", "own", "chosen", "home"})
            fs::create_directories(root / folder);
        homeVariable.set(at("home").c_str());
        setFileDialogPlaces({});
    }
    void TearDown() override {
        setFileDialogPlaces({});
        fs::remove_all(root);
    }
    std::string at(const char* name) const { return (root / name).string(); }

    // Runs a dialog and returns the folder it opened in; `answer` empty cancels it.
    std::string openedIn(CFileDialog& dialog, const std::string& answer = {}) {
        if (answer.empty())
            prompts->cancelFile();
        else
            prompts->answerFile(answer);
        dialog.DoModal();
        return prompts->transcript().back().folder;
    }

    fs::path root;
    ScriptedPrompts prompts;
    platform::ScopedMemoryRegistry registry;
    ScopedVariable homeVariable{"HOME", nullptr};
};

// One table for both kinds of dialog: a file dialog and a folder browser (whichever part of the
// program asks for it) open in the same place.
TEST_F(FileDialogFolderTest, ADialogOpensAtTheFirstPlaceThatExistsAndIsNotTheProgramFolder) {
    fs::create_directories(root / "l\xe9st");
    std::ofstream(root / "file") << "not a folder";
    fs::create_directory_symlink(fs::current_path(), root / "to-program");
    const std::string program = fs::current_path().string();
    struct Case {
        const char* name;
        std::string own;      // the dialog's own folder
        std::string last;     // the last folder chosen
        std::string document; // the file being edited
        std::string game;     // the game folder
        std::optional<std::string> home;
        std::string expected;
    };
    const std::string level = at("level/Hall.rif"), game = at("game"), home = at("home");
    const Case cases[] = {
        {"the last folder first", "", at("last"), level, game, home, at("last")},
        {"a last folder that is gone is passed over", "", at("gone"), level, game, home, at("level")},
        {"the level's folder next", "", "", level, game, home, at("level")},
        {"the game's levels folder, in its own case", "", "", "", game, home, at("game/Levels")},
        {"a level in a folder that is gone", "", "", at("gone/Hall.rif"), game, home, at("game/Levels")},
        {"a game without levels", "", "", "", at("bare-game"), home, home},
        {"a game folder that is gone", "", "", "", at("gone"), home, home},
        {"nothing known", "", "", "", "", home, home},
        {"its own folder before all", at("own"), at("last"), level, game, home, at("own")},
        {"its own folder when it is gone", at("gone"), at("last"), level, game, home, at("last")},
        {"its own folder when it is relative", "own", at("last"), level, game, home, at("last")},
        {"a last folder named in Latin-1 keeps its bytes", "", at("l\xe9st"), level, game, home,
         at("l\xe9st")},
        {"a last folder that is the current folder", "", "/proc/self/cwd", level, game, home, at("level")},
        {"a last folder leading to the program folder", "", at("to-program"), level, game, home, at("level")},
        {"a last folder that is the program folder", "", program + "/.", "", "", home, home},
        {"a relative home", "", "", "", "", std::string("home"), "/"},
        {"a home that is gone", "", "", "", "", at("gone"), "/"},
        {"a home that is a file", "", "", "", "", at("file"), "/"},
        {"a home that is the program folder", "", "", "", "", program, "/"},
        {"no home", "", "", "", "", std::nullopt, "/"},
    };
    for (const Case& c : cases) {
        for (const bool browser : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (browser ? " (folder browser)" : " (file dialog)"));
            FileDialogPlaces places;
            places.settings.emplace("Maker", "Program");
            if (!c.document.empty())
                places.documentPath = [&] { return c.document; };
            if (!c.game.empty())
                places.gameFolder = [&] { return c.game; };
            setFileDialogPlaces(places);
            places.settings->WriteProfileString(kFileDialogSection, kLastFolderEntry,
                                                c.last.empty() ? nullptr : c.last.c_str());
            homeVariable.set(c.home ? c.home->c_str() : nullptr);

            if (browser) {
                prompts->cancelFolder();
                std::string chosen;
                EXPECT_FALSE(
                    promptBackend().browseFolder(nullptr, {"Pick", c.own, BIF_RETURNONLYFSDIRS}, chosen));
                EXPECT_EQ(prompts->transcript().back().folder, c.expected);
            } else {
                CFileDialog dialog(FALSE, "rif", "Hall.rif");
                dialog.m_ofn.initialFolder = c.own;
                EXPECT_EQ(openedIn(dialog), c.expected);
                EXPECT_EQ(prompts->transcript().back().name, "Hall.rif")
                    << "the proposed name is the caller's";
                EXPECT_EQ(dialog.m_ofn.initialFolder, c.own) << "the caller's request is left as it was";
            }
        }
    }
}

TEST_F(FileDialogFolderTest, AFolderOfTheDialogsOwnIsKeptUnlessItIsGone) {
    setFileDialogPlaces({std::nullopt, {}, [&] { return at("game"); }});
    rememberFileDialogChoice(at("last/a.rif"));

    CFileDialog own(TRUE);
    own.m_ofn.initialFolder = at("own");
    EXPECT_EQ(openedIn(own), at("own"));

    CFileDialog gone(TRUE);
    gone.m_ofn.initialFolder = at("gone");
    EXPECT_EQ(openedIn(gone), at("last")) << "a folder that is not there cannot be opened";

    // A full path as the initial name carries its own folder; a bare name does not.
    CFileDialog fullName(TRUE, nullptr, at("own/tool.sh").c_str());
    EXPECT_EQ(openedIn(fullName), "");
    CFileDialog bareName(TRUE, nullptr, "*.bmp");
    EXPECT_EQ(openedIn(bareName), at("last"));
}

TEST_F(FileDialogFolderTest, OnlyAFileChosenWithOkMovesTheLastFolder) {
    setFileDialogPlaces({});
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    EXPECT_EQ(openedIn(dialog), at("home"));
    EXPECT_EQ(lastFileDialogFolder(), "") << "a cancelled dialog changes nothing";

    dialog.m_ofn.initialFolder = at("own");
    prompts->answerFile({at("chosen/a.rim"), at("chosen/b.rim")});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(lastFileDialogFolder(), at("chosen")) << "a dialog with a folder of its own counts too";

    EXPECT_EQ(openedIn(dialog), at("own"));
    EXPECT_EQ(lastFileDialogFolder(), at("chosen"));

    CFileDialog other(FALSE);
    EXPECT_EQ(openedIn(other, at("level/Hall.rif")), at("chosen"));
    EXPECT_EQ(lastFileDialogFolder(), at("level"));

    // A name without a folder says nothing about where the user was.
    prompts->answerFile("Hall.rif");
    other.DoModal();
    EXPECT_EQ(lastFileDialogFolder(), at("level"));
}

TEST_F(FileDialogFolderTest, TheLastFolderIsKeptInTheSettingsAcrossStarts) {
    const char* old = std::getenv("QUILLMERE_REGISTRY_DIR");
    const std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("QUILLMERE_REGISTRY_DIR", at("settings").c_str(), 1);
    platform::RegistryStore::useFiles();

    setFileDialogPlaces({platform::Profile("Maker", "Program"), {}, {}});
    CFileDialog save(FALSE, "rif", "Hall.rif");
    EXPECT_EQ(openedIn(save, at("chosen/Hall.rif")), at("home"));

    // The next start: the settings are read afresh from their file.
    setFileDialogPlaces({});
    platform::RegistryStore::useFiles();
    setFileDialogPlaces({platform::Profile("Maker", "Program"), {}, {}});
    CFileDialog open(TRUE);
    EXPECT_EQ(openedIn(open), at("chosen"));
    std::ifstream hive(at("settings/HKEY_CURRENT_USER.reg"));
    const std::string text((std::istreambuf_iterator<char>(hive)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(at("chosen")), std::string::npos) << text;

    if (previous)
        ::setenv("QUILLMERE_REGISTRY_DIR", previous->c_str(), 1);
    else
        ::unsetenv("QUILLMERE_REGISTRY_DIR");
    platform::RegistryStore::useMemory();
}

// Qt keeps file names as text and has no text for a name that is no UTF-8: such a folder opens at
// the nearest folder above it that Qt can name, and a UTF-8 name is opened as it is.
TEST_F(FileDialogFolderTest, QtOpensTheNearestFolderItCanName) {
    const std::string latin1 = at("g\xe9me"), utf8 = at("g\xc3\xa8me");
    fs::create_directories(latin1 + "/levels");
    fs::create_directories(utf8 + "/levels");
    struct Case {
        std::string folder, expected;
    };
    const Case cases[] = {
        {latin1, root.string()},
        {latin1 + "/levels", root.string()},
        {utf8 + "/levels", utf8 + "/levels"},
        {at("gone/deeper"), root.string()},
        {"", at("home")},
        {"levels", at("home")},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(folderQtCanOpen(c.folder), c.expected);
    }

    // The real dialogs: each opens there, and a folder chosen comes back as bytes.
    const auto qt = makeQtPromptBackend();
    QString shown;
    auto closeWhenShown = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            if (accept)
                QMetaObject::invokeMethod(dialog, "accept");
            else
                dialog->reject();
        });
    };
    FileDialogRequest request;
    request.initialFolder = latin1 + "/levels";
    FileDialogResult result;
    closeWhenShown(false);
    EXPECT_FALSE(qt->fileDialog(nullptr, request, result));
    EXPECT_EQ(shown, QString::fromStdString(root.string()));
    request.initialFolder.clear();
    request.initialName = utf8 + "/levels/Hall.rif";
    closeWhenShown(false);
    qt->fileDialog(nullptr, request, result);
    EXPECT_EQ(shown, QString::fromStdString(utf8 + "/levels"));

    std::string chosen;
    closeWhenShown(false);
    EXPECT_FALSE(qt->browseFolder(nullptr, {"Pick", latin1, BIF_RETURNONLYFSDIRS}, chosen));
    EXPECT_EQ(shown, QString::fromStdString(root.string()));
    closeWhenShown(true);
    ASSERT_TRUE(qt->browseFolder(nullptr, {"Pick", utf8, BIF_RETURNONLYFSDIRS}, chosen));
    EXPECT_EQ(shown, QString::fromStdString(utf8));
    EXPECT_EQ(chosen, utf8);
}

} // namespace
