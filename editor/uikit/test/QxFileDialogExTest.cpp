/*
 * Tests for CQxFileDialogEx that swap in a recording prompt backend, so DoModal never shows a real
 * dialog. Each test installs the backend through Installed, scripts its answer function, runs
 * DoModal, then checks the FileDialogRequest the dialog built and the path, extension, folder and
 * filter index read back from the FileDialogResult. The other tests watch the owner window. They
 * check that it is disabled while the backend runs and enabled and refocused afterwards, that it
 * stays disabled if it was disabled before, and that DoModal copes when the owner is deleted
 * during the dialog.
 */
#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <platform/Prompts.h>
#include <uikit/QxFileDialogEx.h>

using namespace uikit;
using platform::ui::FileDialogRequest;
using platform::ui::FileDialogResult;

namespace {
// Answers file dialogs from a function and keeps what each one was asked with.
class RecordingBackend : public platform::ui::PromptBackend {
public:
    // The scripted reply. When it is empty, fileDialog returns false, which the tests expect
    // DoModal to report as IDCANCEL.
    std::function<bool(const FileDialogRequest&, FileDialogResult&)> answer;
    std::vector<FileDialogRequest> requests;
    // Holds one entry per fileDialog call, filled only while owner is set, so a test can see
    // whether the owner was disabled while the dialog ran.
    std::vector<bool> ownerEnabledDuring;
    QWidget* owner = nullptr;

    // Every prompt other than the file dialog throws, so a test fails at once if the dialog under
    // test asks for any other kind of prompt.
    int messageBox(QWidget*, const std::string&, const std::string&, UINT) override {
        throw std::logic_error("box");
    }
    bool fileDialog(QWidget*, const FileDialogRequest& request, FileDialogResult& result) override {
        // The request is stored before the answer runs, so it is kept even when the answer cancels
        // or deletes windows.
        requests.push_back(request);
        if (owner)
            ownerEnabledDuring.push_back(owner->isEnabled());
        return answer ? answer(request, result) : false;
    }
    bool browseFolder(QWidget*, const platform::ui::FolderRequest&, std::string&) override {
        throw std::logic_error("folder");
    }
    bool chooseColour(QWidget*, COLORREF&) override { throw std::logic_error("colour"); }
    bool chooseFont(QWidget*, platform::ui::FontChoice&) override { throw std::logic_error("font"); }
};

// Scope guard that installs a fresh backend as the process-wide prompt backend and resets it to
// null on exit, so no test leaves its backend behind for the next one.
struct Installed {
    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
    Installed() { platform::ui::setPromptBackend(backend); }
    ~Installed() { platform::ui::setPromptBackend(nullptr); }
};
} // namespace

TEST(QxFileDialogEx, RequestCarriesFilterDefaultExtensionNameAndFolder) {
    Installed prompts;
    prompts.backend->answer = [](const FileDialogRequest&, FileDialogResult& result) {
        result.paths = {"/data/levels/castle.rif"};
        result.filterIndex = 2;
        return true;
    };
    // A save dialog (FALSE) with default extension "rif" and initial name "castle". The filter
    // uses the pipe-separated form ending in a double pipe, and OFN_ENABLEHOOK is included so the
    // test can see it stripped.
    CQxFileDialogEx dialog(FALSE, "rif", "castle", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK,
                           "Level files (*.rif)|*.rif|Text (*.txt;*.dxf)|*.txt;*.dxf||");
    // A folder of the dialog's own (one that exists) is the one it opens in.
    const std::string folder = std::filesystem::temp_directory_path().string();
    dialog.m_ofn.initialFolder = folder;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(prompts.backend->requests.size(), 1u);
    const FileDialogRequest& asked = prompts.backend->requests[0];
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.defaultExtension, "rif");
    EXPECT_EQ(asked.initialName, "castle");
    EXPECT_EQ(asked.initialFolder, folder);
    EXPECT_EQ(asked.flags & OFN_ENABLEHOOK, 0u) << "the hook flag is removed";
    EXPECT_EQ(asked.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);

    // Parsing the filter the backend received gives back the constructor's two entries, and the
    // second entry's semicolon list becomes two patterns.
    const auto filters = platform::ui::parseWindowsFilter(asked.filter);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].description, "Level files (*.rif)");
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.txt", "*.dxf"}));

    // The results come from the backend's path: for "/data/levels/castle.rif" the extension read
    // back is "rif", the folder is "/data/levels", and filterIndex 2 is copied into m_ofn.
    EXPECT_EQ(dialog.GetPathName(), "/data/levels/castle.rif");
    EXPECT_EQ(dialog.GetFileExt(), "rif");
    EXPECT_EQ(dialog.GetFolderPath(), "/data/levels");
    EXPECT_EQ(dialog.m_ofn.filterIndex, 2);
}

TEST(QxFileDialogEx, OwnerIsDisabledWhileItRunsAndFocusComesBack) {
    Installed prompts;
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* child = new QWidget(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QApplication::processEvents();
    prompts.backend->owner = &window;
    // The answer moves the focus to child the way a real dialog takes it, so the test can check
    // that the focus goes back to the edit that had it before.
    prompts.backend->answer = [&](const FileDialogRequest&, FileDialogResult&) {
        child->setFocus(); // the dialog moved the focus away
        return false;
    };

    // child is passed as the parent, yet ownerWindow resolves to its top-level window, and that
    // window is the one disabled.
    CQxFileDialogEx dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "All (*.*)|*.*||", child);
    EXPECT_EQ(dialog.ownerWindow(), &window);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(prompts.backend->ownerEnabledDuring.size(), 1u);
    // This value was recorded inside fileDialog, so it shows the owner's state while the dialog
    // was running, not afterwards.
    EXPECT_FALSE(prompts.backend->ownerEnabledDuring[0]);
    EXPECT_TRUE(window.isEnabled());
    if (QApplication::focusWidget()) { // the offscreen platform may give no focus at all
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

TEST(QxFileDialogEx, AnOwnerDisabledBeforeStaysDisabled) {
    Installed prompts;
    QWidget window;
    window.setEnabled(false);
    prompts.backend->owner = &window;
    // DoModal must not enable a window that it did not disable itself.
    CQxFileDialogEx dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, &window);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(window.isEnabled());
}

TEST(QxFileDialogEx, CancelKeepsTheInitialNameAndGivesNoPath) {
    Installed prompts;
    prompts.backend->answer = [](const FileDialogRequest&, FileDialogResult& result) {
        result.paths = {"/x/y.rif"};
        return true;
    };
    // An open dialog with initial name "start.rif". The first run succeeds so the second run can
    // show what a cancel resets.
    CQxFileDialogEx dialog(TRUE, nullptr, "start.rif", OFN_HIDEREADONLY, "Levels|*.rif||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // With no answer set, fileDialog returns false: the cancel path.
    prompts.backend->answer = nullptr; // now the user cancels
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The earlier OK left initialName untouched, and the cancel clears the path name it had set.
    EXPECT_EQ(dialog.m_ofn.initialName, "start.rif");
    EXPECT_EQ(dialog.GetPathName(), "");
    ASSERT_EQ(prompts.backend->requests.size(), 2u);
    EXPECT_TRUE(prompts.backend->requests[1].open);
}

TEST(QxFileDialogEx, AnOwnerDestroyedDuringTheDialogIsNotTouched) {
    Installed prompts;
    auto* window = new QWidget;
    auto* edit = new QLineEdit(window);
    window->show();
    edit->setFocus();
    // The answer deletes the owner's top-level window, and with it the edit that was given as
    // parent. backend->owner stays null so the backend never reads the deleted window.
    prompts.backend->answer = [&](const FileDialogRequest&, FileDialogResult&) {
        delete window; // e.g. the frame closed under the dialog
        return false;
    };
    CQxFileDialogEx dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, edit);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL); // must not use the dead owner or focus window
}
