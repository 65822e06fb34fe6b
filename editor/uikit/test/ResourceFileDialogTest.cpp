/*
 * Tests for CResourceFileDialog and StripGraphicsFolder. They turn a file under a game's graphics
 * folder into a path relative to that folder with backslash separators, and give an empty or
 * unchanged result for files outside it. Prompts installs a ScriptedPromptBackend for one scope
 * and, when it ends, checks that every scripted answer was used. The tests script a chosen file,
 * run DoModal and compare GetGraphicsRelativePath. They also check the filter, flags and initial
 * folder set on m_ofn, including finding the graphics folder in any letter case on a real
 * temporary directory.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <platform/Prompts.h>
#include <platform/ScriptedPrompts.h>
#include <uikit/ResourceFileDialog.h>

using namespace uikit;
using platform::ui::ScriptedPromptBackend;

namespace {

// Scripted answers for the dialogs a test runs; every answer must have been asked for.
struct Prompts {
    Prompts() { platform::ui::setPromptBackend(backend); }
    // The backend is uninstalled before the check, so a failed check does not leave it installed
    // for later tests.
    ~Prompts() {
        platform::ui::setPromptBackend(nullptr);
        EXPECT_EQ(backend->remaining(), 0u);
    }
    std::shared_ptr<ScriptedPromptBackend> backend = std::make_shared<ScriptedPromptBackend>();
    // Gives direct access to the scripted backend's answer and transcript calls.
    ScriptedPromptBackend* operator->() { return backend.get(); }
};

struct PathCase {
    const char* chosen;
    const char* expected;
};

TEST(ResourceFileDialogTest, RelativePathsStayInsideTheGraphicsFolder) {
    // Upper-case "GRAPHICS" still matches, and the file's own case is kept. A .wav under
    // graphics/sounds, a sibling folder, a ".." that leaves graphics and the prefix "graphicsx"
    // all give an empty result. The path "walls/./stone/../door.rim" resolves to "walls\door.rim".
    const PathCase cases[] = {
        {"/games/zor/graphics/walls/door.rim", "walls\\door.rim"},
        {"/games/zor/GRAPHICS/walls/door.RIM", "walls\\door.RIM"},
        {"/games/zor/graphics/door.rim", "door.rim"},
        {"/games/zor/graphics/sounds/door.wav", ""},
        {"/games/zor/other/door.rim", ""},
        {"/games/zor/graphics/../secret/door.rim", ""},
        {"/games/zor/graphics/walls/../../../etc/door.rim", ""},
        {"/games/zor/graphicsx/door.rim", ""},
        {"/games/zor/graphics/walls/./stone/../door.rim", "walls\\door.rim"},
    };
    for (const PathCase& c : cases) {
        // A fresh Prompts per case gives each run its own backend and its own check that the one
        // scripted answer was used.
        Prompts prompts;
        prompts->answerFile(c.chosen);
        CResourceFileDialog dialog(true, "/games/zor/");
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetGraphicsRelativePath(), c.expected) << c.chosen;
        // The first transcript entry is this dialog's request, and its text carries the dialog's
        // filter.
        EXPECT_EQ(prompts.backend->transcript().front().text, CResourceFileDialog::kFilter);
    }
    // A game folder without a trailing slash still gets exactly one separator before "graphics".
    CResourceFileDialog noSlash(false, "/games/zor");
    EXPECT_EQ(noSlash.GraphicsFolder(), "/games/zor/graphics");
    EXPECT_EQ(noSlash.m_ofn.initialFolder, "/games/zor/graphics");
}

// The game's graphics folder is found in whatever letter case the game gives it, as its other
// folders are: the dialog opens there, and a texture chosen in it is named below it.
TEST(ResourceFileDialogTest, TheGraphicsFolderIsFoundInAnyLetterCase) {
    char pattern[] = "/tmp/qm-resource-dialog-XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place, so pattern then names the new directory.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    for (const char* spelling : {"graphics", "Graphics", "GRAPHICS", "gRaPhIcS"}) {
        SCOPED_TRACE(spelling);
        // Each spelling gets its own game directory under root, so each game holds exactly one
        // graphics folder.
        const std::filesystem::path game = root / spelling / "game";
        std::filesystem::create_directories(game / spelling / "walls");
        const std::string graphics = (game / spelling).string();
        Prompts prompts;
        prompts->answerFile(graphics + "/walls/door.rim");
        CResourceFileDialog dialog(true, game.string());
        EXPECT_EQ(dialog.GraphicsFolder(), graphics);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(prompts->transcript().front().folder, graphics);
        EXPECT_EQ(dialog.GetGraphicsRelativePath(), "walls\\door.rim");
        std::string name = graphics + "/walls/door.rim";
        // StripGraphicsFolder rewrites name in place and must match the graphics folder in the
        // case it has on disk.
        StripGraphicsFolder(name, game.string());
        EXPECT_EQ(name, "walls\\door.rim");
    }
    // A game without one: the folder the game would name, and the dialog opens elsewhere.
    const std::string bare = (root / "bare").string();
    std::filesystem::create_directories(bare);
    Prompts prompts;
    prompts->cancelFile();
    CResourceFileDialog dialog(true, bare);
    // With no graphics folder on disk, GraphicsFolder falls back to bare + "/graphics", and the
    // transcript shows the dialog did not open in that folder.
    EXPECT_EQ(dialog.GraphicsFolder(), bare + "/graphics");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_NE(prompts->transcript().front().folder, bare + "/graphics");
    std::filesystem::remove_all(root);
}

// The editor's dialog takes several files at once, the texture studio's one; both hide the
// read-only box and ask before overwriting.
TEST(ResourceFileDialogTest, SelectionModes) {
    const CResourceFileDialog editor(true, "/games/zor");
    // The fourth argument false gives the single-selection dialog.
    const CResourceFileDialog studio(true, "/games/zor", nullptr, false);
    EXPECT_TRUE(editor.m_ofn.flags & OFN_ALLOWMULTISELECT);
    EXPECT_FALSE(studio.m_ofn.flags & OFN_ALLOWMULTISELECT);
    for (const CResourceFileDialog* dialog : {&editor, &studio}) {
        EXPECT_TRUE(dialog->m_ofn.flags & OFN_HIDEREADONLY);
        EXPECT_TRUE(dialog->m_ofn.flags & OFN_OVERWRITEPROMPT);
        EXPECT_EQ(dialog->m_ofn.filter, CResourceFileDialog::kFilter);
    }
}

TEST(ResourceFileDialogTest, StripGraphicsFolderOnlyStripsItsOwnFolder) {
    // A path under another game's graphics folder, an already relative name, and a path with ".."
    // are all left as they are, where the dialog itself gives an empty result for ".." paths.
    const PathCase cases[] = {
        {"/games/zor/graphics/walls/door.rim", "walls\\door.rim"},
        {"/elsewhere/zor/graphics/walls/door.rim", "/elsewhere/zor/graphics/walls/door.rim"},
        {"walls\\door.rim", "walls\\door.rim"},
        {"/games/zor/graphics/../door.rim", "/games/zor/graphics/../door.rim"},
    };
    for (const PathCase& c : cases) {
        std::string name = c.chosen;
        // The game folder is given without a trailing slash.
        StripGraphicsFolder(name, "/games/zor");
        EXPECT_EQ(name, c.expected) << c.chosen;
    }
}

} // namespace
