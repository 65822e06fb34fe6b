/*
 * Tests the folder browser. Flags are adapted to the shell version, and with no shell library the
 * version is zero and the constructor's flags are stripped. Browsing runs through a scripted
 * prompt backend that answers from a queue and records each prompt it shows. ScriptedPrompts
 * installs that backend for one test and removes it when the test ends, and any failure the
 * backend reports is thrown as std::logic_error. The browsing tests check the chosen path and
 * display name and what the prompt was shown. They also check that the path is empty without the
 * file-system flag, that a cancel drops the earlier choice and that a long folder name is cut to
 * the display buffer.
 */
#include <gtest/gtest.h>
#include <memory>
#include <platform/ScriptedPrompts.h>
#include <stdexcept>
#include <uikit/FolderBrowser.h>

using namespace uikit;
using platform::ui::PromptKind;
using platform::ui::ScriptedPromptBackend;

namespace {
struct ScriptedPrompts {
    std::shared_ptr<ScriptedPromptBackend> backend = std::make_shared<ScriptedPromptBackend>();
    ScriptedPrompts() {
        // Throwing ends the test at the first scripting failure the backend reports, rather than
        // letting it run on.
        backend->setFailureHandler([](const std::string& why) { throw std::logic_error(why); });
        platform::ui::setPromptBackend(backend);
    }
    ~ScriptedPrompts() { platform::ui::setPromptBackend(nullptr); }
    ScriptedPromptBackend* operator->() { return backend.get(); }
};
} // namespace

// Versions are written as major in the high 16 bits and minor in the low bits: 0x40046 is 4.70,
// 0x40047 is 4.71 and 0x50000 is 5.0. Each case's name states which flags must go or stay.
TEST(FolderBrowser, FlagsByShellVersion) {
    struct Case {
        const char* name;
        UINT flags;
        DWORD version;
        UINT want;
    } cases[] = {
        {"no shell: edit box, validate, new style, status and include-files go", 0x4075, 0, 0x0001},
        {"4.70: as no shell", 0x0074 | BIF_RETURNONLYFSDIRS, 0x40046, BIF_RETURNONLYFSDIRS},
        {"4.71: include-files stays", BIF_BROWSEINCLUDEFILES | BIF_EDITBOX | BIF_RETURNONLYFSDIRS, 0x40047,
         BIF_BROWSEINCLUDEFILES | BIF_RETURNONLYFSDIRS},
        {"5.0: edit box and new style added, validate and status removed",
         BIF_VALIDATE | BIF_STATUSTEXT | 0x1, 0x50000, BIF_EDITBOX | BIF_NEWDIALOGSTYLE | 0x1},
        {"6.0 keeps the rest", BIF_DONTGOBELOWDOMAIN | BIF_RETURNFSANCESTORS, 0x60000,
         BIF_DONTGOBELOWDOMAIN | BIF_RETURNFSANCESTORS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFolderBrowser::AdaptFlags(c.flags, c.version), c.want);
    }
}

TEST(FolderBrowser, NoShellLibraryMeansVersionZero) {
    DWORD major = 77, minor = 77;
    // No shell library is found here, so the version is 0 and the outputs keep their earlier
    // values. The constructor then drops the edit box and new-style flags.
    EXPECT_EQ(CFolderBrowser::GetShellVersion(&major, &minor), 0u);
    EXPECT_EQ(major, 77u); // untouched when nothing was found
    CFolderBrowser browser("Pick", BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE);
    EXPECT_EQ(browser.info().ulFlags, BIF_RETURNONLYFSDIRS);
}

TEST(FolderBrowser, ChosenFolderThroughThePromptService) {
    ScriptedPrompts prompts;
    const std::string start = ::testing::TempDir();
    // One folder answer is queued, given with the caption the prompt is expected to show.
    prompts->answerFolder("/home/ann/zor/levels", "Game folder");
    CFolderBrowser browser("Game folder", BIF_RETURNONLYFSDIRS, nullptr, start.c_str());
    ASSERT_EQ(browser.Browse(), IDOK);
    std::string path = "stale";
    EXPECT_EQ(browser.GetPath(path), "/home/ann/zor/levels");
    // GetPath returns a reference to the very string it was given.
    EXPECT_EQ(&browser.GetPath(path), &path);
    // The display name is the last component of the chosen path.
    EXPECT_STREQ(browser.displayName(), "levels");
    ASSERT_EQ(prompts->transcript().size(), 1u);
    const auto& shown = prompts->transcript()[0];
    EXPECT_EQ(shown.kind, PromptKind::Folder);
    EXPECT_EQ(shown.caption, "Game folder");
    EXPECT_EQ(shown.folder, start) << "it opens at its own folder";
    EXPECT_EQ(shown.type, BIF_RETURNONLYFSDIRS);
    // Every scripted answer has been used.
    EXPECT_EQ(prompts->remaining(), 0u);
}

TEST(FolderBrowser, WithoutFileSystemFlagThePathIsAlwaysEmpty) {
    ScriptedPrompts prompts;
    prompts->answerFolder("/tmp/somewhere");
    // Without BIF_RETURNONLYFSDIRS, Browse still returns IDOK but gives no path.
    CFolderBrowser browser("Any", BIF_DONTGOBELOWDOMAIN);
    EXPECT_EQ(browser.Browse(), IDOK);
    std::string path = "stale";
    EXPECT_EQ(browser.GetPath(path), "");
}

TEST(FolderBrowser, CancelDropsTheEarlierChoice) {
    ScriptedPrompts prompts;
    // Answers are queued in order: the first Browse gets a folder and the second is cancelled. The
    // cancel clears both the path and the display name.
    prompts->answerFolder("/tmp/first").cancelFolder();
    CFolderBrowser browser("Any", BIF_RETURNONLYFSDIRS);
    std::string path;
    ASSERT_EQ(browser.Browse(), IDOK);
    EXPECT_EQ(browser.GetPath(path), "/tmp/first");
    EXPECT_EQ(browser.Browse(), IDCANCEL);
    EXPECT_EQ(browser.GetPath(path), "");
    EXPECT_STREQ(browser.displayName(), "");
}

TEST(FolderBrowser, LongFolderNameIsCutToTheDisplayBuffer) {
    ScriptedPrompts prompts;
    const std::string longName(400, 'n');
    prompts->answerFolder("/tmp/" + longName);
    CFolderBrowser browser("Any", BIF_RETURNONLYFSDIRS);
    ASSERT_EQ(browser.Browse(), IDOK);
    // The display buffer keeps a terminator, so the name is cut to kDisplayNameSize - 1
    // characters. The full path is not cut.
    EXPECT_EQ(std::string(browser.displayName()), longName.substr(0, CFolderBrowser::kDisplayNameSize - 1));
    std::string path;
    EXPECT_EQ(browser.GetPath(path), "/tmp/" + longName);
}
