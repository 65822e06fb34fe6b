// Where a file dialog opens: its own folder when it has one, else where the user last chose a
// file (kept in the settings across starts), else the document's folder, the game's levels
// folder or home; and what a choice or a cancel leaves behind.

#include "UiTestSupport.h"

#include <QDir>
#include <QFile>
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

std::string home() {
    return QFile::encodeName(QDir::homePath()).toStdString();
}

struct FileDialogFolderTest : ::testing::Test {
    void SetUp() override {
        char pattern[] = "/tmp/qm-dialog-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* folder : {"level", "game/Levels", "bare-game", "last", "own", "chosen"})
            fs::create_directories(root / folder);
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
};

TEST_F(FileDialogFolderTest, ADialogWithoutAFolderOpensAtTheFirstPlaceThatExists) {
    struct Case {
        const char* name;
        const char* last;     // relative to root, or nullptr
        const char* document; // the file being edited, relative to root, or nullptr
        const char* game;     // the game folder, relative to root, or nullptr
        const char* expected; // relative to root; nullptr: home
    };
    const Case cases[] = {
        {"the last folder first", "last", "level/Hall.rif", "game", "last"},
        {"a last folder that is gone is passed over", "gone", "level/Hall.rif", "game", "level"},
        {"the level's folder next", nullptr, "level/Hall.rif", "game", "level"},
        {"the game's levels folder, in its own case", nullptr, nullptr, "game", "game/Levels"},
        {"a level in a folder that is gone", nullptr, "gone/Hall.rif", "game", "game/Levels"},
        {"a game without levels", nullptr, nullptr, "bare-game", nullptr},
        {"a game folder that is gone", nullptr, nullptr, "gone", nullptr},
        {"nothing known", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialogPlaces places;
        places.settings.emplace("Maker", "Program");
        if (c.document)
            places.documentPath = [&] { return at(c.document); };
        if (c.game)
            places.gameFolder = [&] { return at(c.game); };
        setFileDialogPlaces(places);
        if (c.last)
            places.settings->WriteProfileString(kFileDialogSection, kLastFolderEntry, at(c.last).c_str());
        else
            places.settings->WriteProfileString(kFileDialogSection, kLastFolderEntry, nullptr);

        CFileDialog dialog(FALSE, "rif", "Hall.rif");
        EXPECT_EQ(openedIn(dialog), c.expected ? at(c.expected) : home());
        EXPECT_EQ(prompts->transcript().back().name, "Hall.rif") << "the proposed name is the caller's";
        EXPECT_TRUE(dialog.m_ofn.initialFolder.empty()) << "the caller's request is left as it was";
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
    EXPECT_EQ(openedIn(dialog), home());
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
    EXPECT_EQ(openedIn(save, at("chosen/Hall.rif")), home());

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

} // namespace
