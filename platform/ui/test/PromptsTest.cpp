/*
 * Tests the prompt service behind the program's message boxes and its file, folder, colour and
 * font choosers. Inside a ScriptedPrompts scope, scripted answers are used in order and checked
 * against each prompt; every prompt lands in a transcript, and the first unexpected one fails.
 * makeQtPromptBackend gives the real Qt dialogs, setPromptBackend swaps in another backend, and
 * libraries reach the same service through the promptHooks table. A registered step-aside window
 * is hidden while prompts are open.
 */
#include "UiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <platform/DialogRunner.h>
#include <platform/FileDialog.h>
#include <platform/Prompts.h>
#include <platform/ScriptedPrompts.h>
#include <platform/WindowMessages.h>
#include <utility>

using namespace platform::ui;

namespace {

// A filter is a run of description|patterns pairs ended by ||, and patterns split on ';' with
// spaces trimmed. A description with no patterns after it is dropped, while an empty description
// with patterns still makes an entry.
TEST(WindowsFilterTest, PairsOfDescriptionAndPatterns) {
    const auto rif = parseWindowsFilter("RIF files (*.RIF)|*.RIF|All files (*.*)|*.*||");
    ASSERT_EQ(rif.size(), 2u);
    EXPECT_EQ(rif[0].description, "RIF files (*.RIF)");
    EXPECT_EQ(rif[0].patterns, std::vector<std::string>{"*.RIF"});
    EXPECT_EQ(rif[1].patterns, std::vector<std::string>{"*.*"});

    const auto images = parseWindowsFilter("Images|*.bmp; *.dds;*.rim|Executable Files (*.exe)|*.exe");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].patterns, (std::vector<std::string>{"*.bmp", "*.dds", "*.rim"}));
    EXPECT_EQ(images[1].description, "Executable Files (*.exe)");

    // A plug-in's entries before the fixed ones, and pieces that lead nowhere.
    EXPECT_EQ(
        parseWindowsFilter("3D Studio files (*.3ds)|*.3ds|RIF files (*.RIF)|*.RIF|All files (*.*)|*.*||")
            .size(),
        3u);
    EXPECT_TRUE(parseWindowsFilter("").empty());
    EXPECT_TRUE(parseWindowsFilter("||").empty());
    EXPECT_TRUE(parseWindowsFilter("Only a description").empty());
    EXPECT_TRUE(parseWindowsFilter("No patterns||").empty());
    EXPECT_EQ(parseWindowsFilter("|*.txt|").size(), 1u);

    // qtNameFilter puts the patterns, separated by spaces, in parentheses. A description already
    // in that form stays as it is, wrong parentheses are replaced by the real patterns, a
    // description without parentheses gets them appended, and an empty description leaves only the
    // patterns.
    EXPECT_EQ(qtNameFilter(rif[0]), "RIF files (*.RIF)");
    EXPECT_EQ(qtNameFilter(images[0]), "Images (*.bmp *.dds *.rim)");
    EXPECT_EQ(qtNameFilter({"Wrong (*.abc)", {"*.rif"}}), "Wrong (*.rif)");
    EXPECT_EQ(qtNameFilter({"", {"*.txt"}}), "*.txt");
}

TEST(ScriptedPromptsTest, AnswersInOrderAndRecordsEveryText) {
    // Answers are queued in the order the prompts will come. The text given with a message answer
    // must appear in that box's text, and cancelFile queues a cancel rather than a path.
    ScriptedPrompts prompts;
    prompts->answerMessage(IDNO, "second instance")
        .answerMessage(IDOK)
        .answerFile("/levels/demo level.rif", "RIF files")
        .answerFolder("/games/Zor")
        .answerColour(0x00FF8040)
        .cancelFile();
    // AfxMessageBox takes its caption from the application title, so the title is set before the
    // first box.
    setApplicationTitle("Quillmere");
    EXPECT_EQ(
        AfxMessageBox("Another instance of Quillmere seems to be running.\r\nDo you whish to start a second "
                      "instance ?",
                      MB_YESNO),
        IDNO);
    QObject owner;
    EXPECT_EQ(MessageBoxA(hwndFromObject(&owner), "Unable to load Treeloom DLL !!!", "Quillmere",
                          MB_OK | MB_ICONHAND),
              IDOK);
    CFileDialog open(TRUE, "rif", nullptr, OFN_FILEMUSTEXIST,
                     "RIF files (*.RIF)|*.RIF|All files (*.*)|*.*||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "/levels/demo level.rif");
    // The accessors split the chosen path: the name with its extension, the title without it, the
    // extension without the dot, and the folder without the trailing slash.
    EXPECT_EQ(open.GetFileName(), "demo level.rif");
    EXPECT_EQ(open.GetFileTitle(), "demo level");
    EXPECT_EQ(open.GetFileExt(), "rif");
    EXPECT_EQ(open.GetFolderPath(), "/levels");
    std::string folder;
    EXPECT_TRUE(promptBackend().browseFolder(
        nullptr, {"Please select the Zor folder", "", BIF_RETURNONLYFSDIRS}, folder));
    EXPECT_EQ(folder, "/games/Zor");
    COLORREF colour = 0;
    EXPECT_TRUE(promptBackend().chooseColour(nullptr, colour));
    EXPECT_EQ(colour, 0x00FF8040u);
    CFileDialog save(FALSE, "rif", "old.rif", OFN_OVERWRITEPROMPT, "RIF files (*.RIF)|*.RIF||");
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    // A cancelled dialog leaves GetPathName empty even though old.rif was proposed.
    EXPECT_EQ(save.GetPathName(), "");
    EXPECT_EQ(prompts->remaining(), 0u);

    // The transcript keeps every prompt in order, cancelled ones included. For a file dialog it
    // records the raw filter as text and the OFN flags as type, and messageTexts holds only the
    // two message boxes.
    const auto& t = prompts->transcript();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].caption, "Quillmere");
    EXPECT_EQ(t[0].type, MB_YESNO);
    EXPECT_EQ(t[0].answer, IDNO);
    EXPECT_EQ(t[1].text, "Unable to load Treeloom DLL !!!");
    EXPECT_EQ(t[1].type, MB_OK | MB_ICONHAND);
    EXPECT_EQ(t[2].kind, PromptKind::FileDialog);
    EXPECT_EQ(t[2].text, "RIF files (*.RIF)|*.RIF|All files (*.*)|*.*||");
    EXPECT_EQ(t[2].type, OFN_FILEMUSTEXIST);
    EXPECT_EQ(t[2].chosen, "/levels/demo level.rif");
    EXPECT_EQ(t[3].caption, "Please select the Zor folder");
    EXPECT_EQ(t[5].answer, IDCANCEL);
    EXPECT_EQ(prompts->messageTexts().size(), 2u);
}

// Under ScriptedPrompts a mismatch surfaces as a std::logic_error that describes the prompt and
// why it failed. The reasons covered are no steps left, a step of another kind, a text that does
// not match, an answer the box's buttons cannot give, and a file dialog where a message was
// expected.
TEST(ScriptedPromptsTest, AnUnexpectedPromptFailsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(ScriptedPromptBackend&)> script;
        std::function<void()> prompt;
        const char* words;
    } cases[] = {
        {"emptyScript", [](ScriptedPromptBackend&) {}, [] { AfxMessageBox("Surprise !"); },
         "message box MB_OK \"Surprise !\" (the script has no prompts left)"},
        {"wrongKind", [](ScriptedPromptBackend& s) { s.answerFolder("/x"); }, [] { AfxMessageBox("Hello"); },
         "expects a folder browser"},
        {"wrongText", [](ScriptedPromptBackend& s) { s.answerMessage(IDOK, "Failed to import scene !"); },
         [] { AfxMessageBox("Unable to open this kind of file !"); },
         "expects one showing \"Failed to import"},
        {"noSuchButton", [](ScriptedPromptBackend& s) { s.answerMessage(IDYES); },
         [] { AfxMessageBox("Done."); }, "has no IDYES button (MB_OK)"},
        {"fileInsteadOfMessage", [](ScriptedPromptBackend& s) { s.answerMessage(IDOK); },
         [] {
             CFileDialog d(TRUE, nullptr, nullptr, 0, "All (*.*)|*.*||");
             d.DoModal();
         },
         "open file dialog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        c.script(*prompts.backend);
        try {
            c.prompt();
            ADD_FAILURE() << "the prompt was answered";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
            // rfind from position 0 can only match at the start, so this checks that the message
            // begins with the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("Unexpected prompt: ", 0), 0u);
        }
        EXPECT_FALSE(prompts->transcript().empty()) << "the unexpected prompt is recorded too";
    }
}

// Without a failure handler, the backend ends the process instead of returning an answer. The
// threadsafe style makes gtest re-run the test binary for each death statement, which gtest
// advises when other threads may exist.
TEST(ScriptedPromptsDeathTest, WithoutAHandlerTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptedPromptBackend backend;
    EXPECT_DEATH(backend.messageBox(nullptr, "Nobody answers this", "Quillmere", MB_OK),
                 "Unexpected prompt: message box MB_OK \"Nobody answers this\"");
    // A handler that returns does not leave the caller waiting either.
    backend.setFailureHandler([](const std::string&) {});
    EXPECT_DEATH(backend.messageBox(nullptr, "Still nobody", "Quillmere", MB_YESNO), "Still nobody");
}

// promptHooks exposes the service as a plain table: dwSize so a caller can check the layout, the
// function pointers, and a context to pass back to them. Both calls return IDOK or IDCANCEL.
TEST(PromptHooksTest, LibrariesPromptThroughTheSameService) {
    ScriptedPrompts prompts;
    prompts->answerMessage(IDOK, "Packwell")
        .answerFolder("/home/me/Zor")
        .answerFolder("/a/much/too/long/folder");
    const QmPromptHooks hooks = promptHooks();
    ASSERT_EQ(hooks.dwSize, sizeof(QmPromptHooks));
    ASSERT_NE(hooks.messageBox, nullptr);
    ASSERT_NE(hooks.browseFolder, nullptr);
    EXPECT_EQ(hooks.messageBox(hooks.context, "Packwell could not find the game", nullptr, MB_OK), IDOK);
    EXPECT_EQ(prompts->transcript()[0].caption, "Quillmere");
    // The buffer is both input and output: its contents are offered as the start folder, and the
    // chosen folder is written back only when it fits in the given size.
    char path[260] = "/tmp";
    EXPECT_EQ(hooks.browseFolder(hooks.context, "Where is Zor ?", path, sizeof path), IDOK);
    EXPECT_STREQ(path, "/home/me/Zor");
    EXPECT_EQ(prompts->transcript()[1].folder, "/tmp") << "the start folder is offered";
    char small[8] = "x";
    EXPECT_EQ(hooks.browseFolder(hooks.context, "Where is Zor ?", small, sizeof small), IDCANCEL);
    EXPECT_STREQ(small, "x") << "a folder that does not fit is not written";
    // The refused folder still used up its step, so nothing is left.
    EXPECT_EQ(prompts->remaining(), 0u);
}

// A font answer replaces the caller's choice, and each cancel leaves the caller's value as it was.
TEST(ScriptedPromptsTest, FontColourAndFolderAnswersAndCancels) {
    ScriptedPrompts prompts;
    FontChoice chosen{"Verdana", -36, 700, true};
    prompts->answerFont(chosen).cancelFont().cancelColour().cancelFolder("Zor");
    FontChoice font{"Arial", -12};
    ASSERT_TRUE(promptBackend().chooseFont(nullptr, font));
    EXPECT_EQ(font.face, "Verdana");
    EXPECT_EQ(font.height, -36);
    EXPECT_TRUE(font.italic);
    EXPECT_FALSE(promptBackend().chooseFont(nullptr, font));
    EXPECT_EQ(font.face, "Verdana") << "a cancelled choice changes nothing";
    COLORREF colour = 0x123456;
    EXPECT_FALSE(promptBackend().chooseColour(nullptr, colour));
    EXPECT_EQ(colour, 0x123456u);
    std::string folder = "unchanged";
    EXPECT_FALSE(promptBackend().browseFolder(nullptr, {"Select the Zor folder", "", 0}, folder));
    EXPECT_EQ(folder, "unchanged");
    EXPECT_EQ(prompts->transcript().size(), 4u);
    EXPECT_EQ(prompts->transcript()[0].text, "Arial") << "the font offered is recorded";
}

// answerFitsType checks an answer against the buttons the MB_ type shows, ignoring icon flags:
// MB_YESNO has no Cancel and MB_RETRYCANCEL has no OK.
TEST(ScriptedPromptsTest, AnswerNamesAndButtonSets) {
    EXPECT_TRUE(answerFitsType(IDYES, MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(answerFitsType(IDCANCEL, MB_YESNO));
    EXPECT_TRUE(answerFitsType(IDCANCEL, MB_YESNOCANCEL));
    EXPECT_TRUE(answerFitsType(IDIGNORE, MB_ABORTRETRYIGNORE));
    EXPECT_FALSE(answerFitsType(IDOK, MB_RETRYCANCEL));
    EXPECT_STREQ(answerName(IDNO), "IDNO");
}

// The real message box: buttons and answers as the MB_ flags ask, Escape as Windows has it.
TEST(QtPromptBackendTest, MessageBoxButtonsAndAnswers) {
    // The Qt backend shows a real QMessageBox; the timer inspects and answers it from inside the
    // box's modal loop.
    auto backend = makeQtPromptBackend();
    struct Case {
        UINT type;
        QMessageBox::StandardButton click; // NoButton: press Escape
        int expected;
        int buttons;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, 2},
        {MB_YESNOCANCEL, QMessageBox::Yes, IDYES, 3},
        {MB_YESNOCANCEL, QMessageBox::NoButton, IDCANCEL, 3},
        {MB_OK | MB_ICONEXCLAMATION, QMessageBox::NoButton, IDOK, 1},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY, 2},
        {MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        int buttons = -1;
        QString text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            buttons = static_cast<int>(box->buttons().size());
            text = box->text();
            // Escape gives IDCANCEL when the box has a Cancel button and IDOK when it has only OK.
            if (c.click == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.click)->click();
        });
        EXPECT_EQ(backend->messageBox(nullptr, "Line one\r\nLine two", "Quillmere", c.type), c.expected);
        EXPECT_EQ(buttons, c.buttons);
        // CRLF line ends reach the box as plain newlines.
        EXPECT_EQ(text, "Line one\nLine two");
    }
}

// A backend that notes, for each prompt, the owner it was given and whether the window on top
// still showed while it was open; a prompt may run more inside itself (a question asked from
// within a dialog).
class PlacementRecorder final : public PromptBackend {
public:
    // Every prompt is answered at once: message boxes with IDOK, the choosers with false, as if
    // cancelled.
    int messageBox(QWidget* owner, const std::string&, const std::string&, UINT) override {
        note(owner);
        return IDOK;
    }
    bool fileDialog(QWidget* owner, const FileDialogRequest&, FileDialogResult&) override {
        return note(owner);
    }
    bool browseFolder(QWidget* owner, const FolderRequest&, std::string&) override { return note(owner); }
    bool chooseColour(QWidget* owner, COLORREF&) override { return note(owner); }
    bool chooseFont(QWidget* owner, FontChoice&) override { return note(owner); }
    QWidget* onTop = nullptr;
    std::function<void()> inside;
    std::vector<QWidget*> owners;
    std::vector<int> openWhileAsked;
    std::vector<bool> onTopShownWhileAsked;

private:
    // Records the owner, the count of prompts open and whether the on-top window is visible, then
    // runs inside once. inside is emptied before it runs, so a prompt it asks does not run it
    // again.
    bool note(QWidget* owner) {
        owners.push_back(owner);
        openWhileAsked.push_back(openPromptCount());
        onTopShownWhileAsked.push_back(onTop && onTop->isVisible());
        if (inside)
            std::exchange(inside, nullptr)();
        return false;
    }
};

// Every kind of prompt, asked the ways the program asks them.
void askEveryKind(QWidget* requested) {
    // Eight prompts in all: two message boxes, the four choosers, and the hooks' message box and
    // folder browser. The second is the one whose owner is checked by index.
    AfxMessageBox("a message");
    MessageBoxA(hwndFromObject(requested), "a message", "Caption", MB_OK);
    FileDialogResult files;
    promptBackend().fileDialog(requested, {}, files);
    std::string folder;
    promptBackend().browseFolder(requested, {}, folder);
    COLORREF colour = 0;
    promptBackend().chooseColour(requested, colour);
    FontChoice font;
    promptBackend().chooseFont(requested, font);
    promptHooks().messageBox(nullptr, "from a library", "", MB_OK);
    char path[64] = "";
    promptHooks().browseFolder(nullptr, "from a library", path, sizeof path);
}

// While a window that stays on top is shown (the splash), every prompt makes it step aside, so
// it cannot cover the prompt whatever the window manager stacks above what, and it comes back
// after the answer. No prompt belongs to it, not even one asked for with it as the owner.
TEST(PromptPlacementTest, AWindowOnTopStepsAsideWhileAPromptIsOpen) {
    // The recorder stands in for the real backend until the end of this test. WA_DontShowOnScreen
    // lets the splash count as visible without appearing on screen.
    auto recorder = std::make_shared<PlacementRecorder>();
    setPromptBackend(recorder);
    QWidget requested;
    auto splash = std::make_unique<QWidget>(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_DontShowOnScreen);
    splash->show();
    recorder->onTop = splash.get();

    struct Case {
        const char* what;
        std::function<void()> arrange;
        QWidget* asked;  // the owner the prompts ask for
        bool shownAfter; // the splash shows again once they are answered
    } cases[] = {
        {"no window on top", [] { setStepAsideWindow(nullptr); }, &requested, true},
        {"the splash shown", [&] { setStepAsideWindow(splash.get()); }, &requested, true},
        {"asked with the splash as owner", [] {}, splash.get(), true},
        {"the splash cleared while it stands aside",
         [&] { recorder->inside = [] { setStepAsideWindow(nullptr); }; }, &requested, false},
        {"the splash hidden", [&] { setStepAsideWindow(splash.get()); }, &requested, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run in order, and each leaves its state to the next. The fourth clears the
        // registration during its first prompt, so the splash stays hidden afterwards. The fifth
        // registers the splash again while it is hidden, and the answers do not show it.
        c.arrange();
        // This is read before the prompts run, because the fourth case unregisters the splash
        // while they run.
        const bool registered = stepAsideWindow() == splash.get();
        recorder->owners.clear();
        recorder->onTopShownWhileAsked.clear();
        askEveryKind(c.asked);
        ASSERT_EQ(recorder->owners.size(), 8u);
        for (std::size_t i = 0; i < recorder->owners.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(recorder->owners[i], splash.get());
            // Registered, the splash is hidden for every prompt; not registered, it is left alone.
            EXPECT_EQ(recorder->onTopShownWhileAsked[i], !registered && splash->isVisible());
        }
        // A prompt that names its owner keeps it, unless it is the splash.
        EXPECT_EQ(recorder->owners[1], c.asked == splash.get() ? nullptr : c.asked);
        EXPECT_EQ(splash->isVisible(), c.shownAfter);
    }

    // A question asked from within another: the splash stays aside until the outer one ends.
    splash->show();
    // inside asks a second box from within the first. Both see the splash hidden, and it shows
    // again only once the outer box is answered.
    setStepAsideWindow(splash.get());
    recorder->onTopShownWhileAsked.clear();
    bool shownBetween = true;
    recorder->inside = [&] {
        AfxMessageBox("inner");
        shownBetween = splash->isVisible();
    };
    AfxMessageBox("outer");
    EXPECT_EQ(recorder->onTopShownWhileAsked, (std::vector<bool>{false, false}));
    EXPECT_FALSE(shownBetween);
    EXPECT_TRUE(splash->isVisible());

    // A splash that goes while it stands aside: the answer shows nothing and clears it.
    recorder->inside = [&] { splash.reset(); };
    // The splash is destroyed while this prompt is open; after the answer, stepAsideWindow reports
    // none.
    AfxMessageBox("a message");
    EXPECT_EQ(stepAsideWindow(), nullptr);
    // A prompt counts as open while it is asked, and not after.
    EXPECT_EQ(recorder->openWhileAsked.front(), 1);
    EXPECT_EQ(openPromptCount(), 0);
    // Passing nullptr removes the recorder, so later prompts go to the Qt backend again.
    setPromptBackend(nullptr);
}

// The real boxes come up clear of the window on top, in front and with the keyboard, and
// MB_TOPMOST keeps a box above every window; a modal dialog run while the splash is up makes
// it step aside too.
TEST(QtPromptBackendTest, BoxesAndDialogsComeUpInFrontOfTheWindowOnTop) {
    setPromptBackend(nullptr);
    QWidget splash(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    splash.resize(200, 100);
    splash.show();
    struct Case {
        bool splashUp;
        UINT type;
    } cases[] = {{true, MB_OK}, {false, MB_OK | MB_TOPMOST}, {false, MB_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The first case registers the splash; the other two leave it unregistered, with and
        // without MB_TOPMOST.
        setStepAsideWindow(c.splashUp ? &splash : nullptr);
        QWidget* parent = &splash;
        bool onTop = false, visible = false, active = false, splashShown = true;
        // The outer timer runs once the box's modal loop has started and records its parent,
        // flags, visibility and the splash's state before the inner timer clicks OK.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
            visible = box->isVisible();
            splashShown = splash.isVisible();
            // Let the box's own first turn raise and activate it.
            QTimer::singleShot(0, [&, box] {
                active = box->isActiveWindow();
                box->button(QMessageBox::Ok)->click();
            });
        });
        EXPECT_EQ(AfxMessageBox("Failed to create Direct Sound device.", c.type), IDOK);
        EXPECT_TRUE(visible);
        EXPECT_TRUE(active);
        // Asked with no owner, a box takes the active window; never the splash standing aside.
        if (c.splashUp) {
            EXPECT_EQ(parent, nullptr);
        }
        // The splash is hidden while the box is open only when it is registered, and it is visible
        // again after every answer.
        EXPECT_EQ(splashShown, !c.splashUp);
        EXPECT_TRUE(splash.isVisible());
        // Only MB_TOPMOST gives the box the stays-on-top flag.
        EXPECT_EQ(onTop, (c.type & MB_TOPMOST) != 0);
    }

    setStepAsideWindow(&splash);
    QDialog tip;
    bool splashShown = true;
    QTimer::singleShot(0, [&] {
        splashShown = splash.isVisible();
        tip.accept();
    });
    // runDialogModal hides the registered splash while the dialog runs, as prompts do, and maps
    // accept to IDOK.
    EXPECT_EQ(runDialogModal(tip), IDOK);
    EXPECT_FALSE(splashShown);
    EXPECT_TRUE(splash.isVisible());
    // Cleared here because the splash is a local that ends with the test.
    setStepAsideWindow(nullptr);
}

} // namespace

namespace {

// Each script line is one step: a keyword, then an answer or a value, and for message the text to
// expect. Lines starting with # and blank lines are skipped, leading spaces and CRLF ends are
// accepted, and the colour is given in 0x form. The nine lines make seven steps.
TEST(ScriptedPromptsTest, ScriptsCanBeGivenAsText) {
    ScriptedPrompts prompts;
    std::string error;
    ASSERT_TRUE(prompts->appendScript("# a first start\r\n"
                                      "message IDNO   Do you whish to start a second instance ?\n"
                                      "\n"
                                      "  file /tmp/my level.rif\n"
                                      "cancel-file\n"
                                      "folder /games/Zor\n"
                                      "colour 0x00ff00\n"
                                      "cancel-font\n"
                                      "message IDOK",
                                      &error))
        << error;
    EXPECT_EQ(prompts->remaining(), 7u);
    EXPECT_EQ(
        AfxMessageBox("Another instance of Quillmere seems to be running.\r\nDo you whish to start a second "
                      "instance ?",
                      MB_YESNO),
        IDNO);
    CFileDialog open(TRUE, nullptr, nullptr, 0, "RIF files (*.RIF)|*.RIF||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "/tmp/my level.rif");
    // The same dialog runs again and takes the cancel-file step.
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    std::string folder;
    EXPECT_TRUE(promptBackend().browseFolder(nullptr, {}, folder));
    EXPECT_EQ(folder, "/games/Zor");
    COLORREF colour = 0;
    EXPECT_TRUE(promptBackend().chooseColour(nullptr, colour));
    EXPECT_EQ(colour, 0x00FF00u);
    FontChoice font;
    EXPECT_FALSE(promptBackend().chooseFont(nullptr, font));
    // message IDOK without a text answers any box.
    EXPECT_EQ(AfxMessageBox("anything"), IDOK);
    EXPECT_EQ(prompts->remaining(), 0u);
}

// A bad line fails the whole script, and no step from earlier lines is kept, as the empty queue
// after "file /ok" shows. The error names the line counted from 1, with comment and blank lines
// included. A colour above 0xFFFFFF is refused like a non-number, and a path made only of spaces
// counts as none.
TEST(ScriptedPromptsTest, BadScriptLinesAreReportedAndNothingIsAdded) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"message IDMAYBE", "line 1: \"IDMAYBE\" is not an answer"},
        {"message", "line 1: \"\" is not an answer"},
        {"file /ok\nfile", "line 2: file needs a path"},
        {"# c\n\nfolder   ", "line 3: folder needs a path"},
        {"colour green", "line 1: colour needs a value"},
        {"colour 0x1000000", "line 1: colour needs a value"},
        {"click OK", "line 1: unknown step \"click\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptedPromptBackend backend;
        std::string error;
        EXPECT_FALSE(backend.appendScript(c.script, &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(backend.remaining(), 0u);
    }
}

} // namespace
