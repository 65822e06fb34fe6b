// The level document's flows: the questions about unsaved work, the title, the current path and
// the files the recent-file list hears of, with files written and read back; the warning for
// chunks a save drops; the question before the program ends.

#include "GeneratedLevel.h"
#include "LimitedChild.h"
#include "SceneTestSupport.h"

#include <QApplication>
#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <cerrno>
#include <cstring>
#include <document/LevelDocument.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/DebugOutput.h>
#include <platform/Direct3D.h>
#include <platform/Prompts.h>
#include <platform/RegistryStore.h>
#include <platform/ScriptedPrompts.h>
#include <scene/RifAccess.h>
#include <scene/level/LevelFile.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr const char* kNewQuestion = "Current scene is not yet saved. Would you like to save it now ?";

// What the frame would show: the titles, the files for the recent-file list, the status texts
// and the scenes the view was handed.
struct Recorder : CLevelDocument::Listener {
    // Each callback only appends, so the tests read either the last entry or the whole history.
    // The fixture never clears these vectors, so within a looped test the entries of earlier cases
    // are still there.
    void OnDocumentSceneChanged(CZorScene2* scene) override { scenes.push_back(scene); }
    void OnDocumentTitleChanged(const std::string& title) override { titles.push_back(title); }
    void OnDocumentFileUsed(const std::string& path) override { files.push_back(path); }
    void OnDocumentStatus(const std::string& text) override { status.push_back(text); }
    void OnDocumentEdited(unsigned kinds) override { edits.push_back(kinds); }
    // Holds the scenes exactly as the document handed them to the view; a null entry records that
    // DeleteContents left the view with no scene.
    std::vector<CZorScene2*> scenes;
    std::vector<unsigned> edits;
    std::vector<std::string> titles, files, status;
};

// Each test gets a fresh fixture: its own temporary folder, a scripted prompt backend in place of
// real dialogs, and a document whose listener events are all recorded.
struct DocumentTest : ::testing::Test {
    void SetUp() override {
        // The game libraries must be bound before any level is compiled, read or written. ASSERT
        // stops SetUp, so a test cannot run without them.
        ASSERT_TRUE(bindings::BindGameLibraries());
        // The folder name joins the process id and the test name. For example, process 4242
        // running SaveAsNamesTheSceneAndOpenReadsItBack uses
        // <temp>/qm-document-4242-SaveAsNamesTheSceneAndOpenReadsItBack, so concurrent runs and
        // separate tests never share files.
        dir = std::filesystem::temp_directory_path() /
              ("qm-document-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
        // Throwing makes a dialog the script did not foresee, or one it answered differently, fail
        // the test instead of waiting for a user.
        prompts->setFailureHandler([](const std::string& why) { throw std::runtime_error(why); });
        platform::ui::setPromptBackend(prompts);
        // The document is a member built before SetUp runs, so anything it announced while being
        // constructed is not in the recorder.
        document.AddListener(&recorder);
    }
    void TearDown() override {
        // The global prompt backend is detached before the fixture's shared pointer to it goes
        // away.
        document.RemoveListener(&recorder);
        platform::ui::setPromptBackend(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Builds the full path of a file in this test's own folder.
    std::string path(const char* name) const { return (dir / name).string(); }
    // Yields an empty string while no title has been announced, so a comparison never reads back()
    // of an empty vector.
    std::string title() const { return recorder.titles.empty() ? std::string() : recorder.titles.back(); }
    // A saved level named `name` (through New and Save As).
    std::string makeLevel(const char* name) {
        // If the current scene is modified, OnFileNew would ask first. This is why the looped
        // tests clear the flag before each call.
        document.OnFileNew();
        // The scripted answer is taken by the file dialog that DoFileSaveAs opens.
        prompts->answerFile(path(name));
        EXPECT_TRUE(document.DoFileSaveAs());
        return path(name);
    }
    // A plain level file holding `extra` leaves the model does not know, beside an empty level.
    std::string makeLevelWithForeignChunks(const char* name, int extra) {
        // The loader is built with two null arguments and used only to make an empty scene.
        CZorSceneLoader loader(nullptr, nullptr);
        std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
        // This is the chunk tree of the empty scene. The extra leaves are appended after its own
        // chunks, at RIFITEM_LAST.
        RIFITEM* root = scene->BuildRifTree();
        const std::uint8_t payload[4] = {1, 2, 3, 4};
        // Each extra is a HIERARCH leaf with a 4-byte payload. The tests expect a save to drop
        // these chunks, so extra = 3 shows up as "3 HIERARCH".
        for (int i = 0; i < extra; ++i)
            EXPECT_TRUE(scene::InsertItem(scene::CreateLeaf("HIERARCH", payload, 4), root, RIFITEM_LAST));
        std::uint32_t size = 0;
        // The compiled bytes live in a buffer separate from the tree. That is why the tree can be
        // deleted first, and why the buffer is released only after it has been written out.
        void* bytes = g_pfnCompileRif(root, &size);
        scene::DeleteItem(root);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the path is returned.
        std::ofstream(path(name), std::ios::binary).write(static_cast<const char*>(bytes), size);
        g_pfnReleaseBuffer(bytes);
        return path(name);
    }

    // Declared first, so it is constructed before the document and destroyed after it.
    platform::ScopedMemoryRegistry registry;
    std::filesystem::path dir;
    std::shared_ptr<platform::ui::ScriptedPromptBackend> prompts;
    Recorder recorder;
    // Declared last, so it is destroyed first, while the recorder it may still call and the
    // registry it may still use are alive.
    CLevelDocument document;
};

TEST_F(DocumentTest, SaveAsNamesTheSceneAndOpenReadsItBack) {
    const std::string file = makeLevel("Base.rif");
    EXPECT_TRUE(std::filesystem::exists(file));
    // Right after Save As, the module name is the file name with its extension. The reread at the
    // end of the test gives it without the extension.
    EXPECT_EQ(document.GetScene()->GetModuleName(), "Base.rif");
    EXPECT_EQ(document.GetPathName(), file);
    EXPECT_EQ(title(), "Quillmere - " + file);
    EXPECT_FALSE(document.IsModified());
    // Only the saved path reaches the recent-file list; OnFileNew announced nothing.
    EXPECT_EQ(recorder.files, std::vector<std::string>{file});

    // The scene is unmodified, so reopening the same file asks nothing; no prompt is scripted.
    ASSERT_TRUE(document.OpenModule(file));
    EXPECT_EQ(title(), "Quillmere - " + file);
    EXPECT_EQ(recorder.status.back(), "Ready.");
    EXPECT_EQ(recorder.scenes.back(), document.GetScene());
    // The file keeps no name of its own for an empty scene: it is named after the file.
    EXPECT_EQ(document.GetScene()->GetModuleName(), "Base");
}

// A level names itself in the game's code page whatever the disk calls its file: the question
// shows the name as the designer reads it, Save As proposes the disk's spelling, and a file name
// the code page cannot hold is refused before anything is written.
TEST_F(DocumentTest, ALevelIsNamedInTheGamesCodePage) {
    // The name on disk and the name the scene holds are spelled with different bytes. The module
    // name keeps the code-page form.
    const std::string file = makeLevel("Cr\xc3\xbcte.rif");
    EXPECT_EQ(document.GetScene()->GetModuleName(), "Cr\xfcte.rif");
    ASSERT_TRUE(document.OpenModule(file));
    EXPECT_EQ(document.GetScene()->GetModuleName(), "Cr\xfcte");

    // Three prompts are scripted in order: the save question (Yes), the Save As path with a
    // character the code page lacks, and the refusal message (OK).
    document.SetModifiedFlag();
    prompts->answerMessage(IDYES, "Module \"Cr\xc3\xbcte\" is not yet saved. Save now ?");
    prompts->answerFile(path("snow\xe2\x98\x83.rif"));
    prompts->answerMessage(IDOK, "\"\xe2\x98\x83\" (U+2603) cannot be stored");
    // The save was refused, so the open is abandoned.
    EXPECT_FALSE(document.OpenModule(file));
    EXPECT_TRUE(document.IsModified()); // the refused save keeps the level
    EXPECT_EQ(document.GetScene()->GetModuleName(), "Cr\xfcte");
    EXPECT_FALSE(std::filesystem::exists(path("snow\xe2\x98\x83.rif")));
    EXPECT_EQ(prompts->remaining(), 0u);
    // Searching the transcript from the end finds the latest file dialog, which is Save As. The
    // name it proposed must be the disk spelling.
    const auto& dialogs = prompts->transcript();
    const auto saveAs = std::find_if(dialogs.rbegin(), dialogs.rend(), [](const auto& record) {
        return record.kind == platform::ui::PromptKind::FileDialog;
    });
    ASSERT_NE(saveAs, dialogs.rend());
    EXPECT_EQ(saveAs->name, "Cr\xc3\xbcte.rif");
}

TEST_F(DocumentTest, ASceneFromNewHasNoFileAndSaveAsksForOne) {
    const std::string first = makeLevel("First.rif");
    document.OnFileNew();
    EXPECT_EQ(document.GetPathName(), "");
    EXPECT_EQ(title(), "Quillmere - untitled");
    // The size of First.rif is kept, to show that the save below wrote the new file and left the
    // earlier one alone.
    const auto firstSize = std::filesystem::file_size(first);
    prompts->answerFile(path("Second.rif"));
    // With an empty path, DoFileSave falls back to the file dialog, which uses the scripted
    // Second.rif.
    EXPECT_TRUE(document.DoFileSave());
    EXPECT_TRUE(std::filesystem::exists(path("Second.rif")));
    EXPECT_EQ(std::filesystem::file_size(first), firstSize);
    EXPECT_EQ(prompts->remaining(), 0u);
}

TEST_F(DocumentTest, AFailedOrCancelledSaveAsChangesNothing) {
    const std::string file = makeLevel("Keep.rif");
    // Set modified so each case can check that a failed or cancelled Save As leaves the flag set.
    document.SetModifiedFlag();
    struct Case {
        const char* name;
        bool cancel;
        std::vector<std::string> messages;
    } cases[] = {
        {"cancelled", true, {}},
        {"into a missing folder",
         false,
         // the system's reason in the user's language
         {"Failed to write file !!!\n\n" + path("no/such/folder/Other.rif") + ": " + std::strerror(ENOENT)}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the messages shown during this case are compared. For example, the cancelled case
        // must add none, and the failing case adds exactly one.
        const std::size_t before = prompts->messageTexts().size();
        if (c.cancel)
            prompts->cancelFile();
        else {
            // The folder does not exist, so writing fails with ENOENT. The message carries the
            // path and the system's text for that error.
            prompts->answerFile(path("no/such/folder/Other.rif"));
            prompts->answerMessage(IDOK, "Failed to write file !!!");
        }
        EXPECT_FALSE(document.DoFileSaveAs());
        const auto texts = prompts->messageTexts();
        // The count is cast because iterator arithmetic takes a signed difference.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()),
                  c.messages);
        // Path, title and module name all stay those of Keep.rif.
        EXPECT_EQ(document.GetPathName(), file);
        EXPECT_EQ(title(), "Quillmere - " + file);
        EXPECT_EQ(document.GetScene()->GetModuleName(), "Keep.rif");
        EXPECT_TRUE(document.IsModified());
    }
}

TEST_F(DocumentTest, NewOnAModifiedSceneAnsweredEachWay) {
    struct Case {
        const char* name;
        int answer;
        bool saveFails;
        bool replaced;
    } cases[] = {{"No discards", IDNO, false, true},
                 {"Yes saves first", IDYES, false, true},
                 {"Yes with a failing save keeps the work", IDYES, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left a new, modified scene. Clearing the flag keeps makeLevel's
        // OnFileNew from asking an unscripted question.
        document.SetModifiedFlag(false);
        makeLevel("Work.rif");
        document.SetModifiedFlag();
        if (c.saveFails)
            document.SetPathName(path("gone/Work.rif"));
        CZorScene2* old = document.GetScene();
        prompts->answerMessage(c.answer, kNewQuestion);
        // Only the failing case sees the write-failure message, and it is answered OK.
        if (c.saveFails)
            prompts->answerMessage(IDOK, "Failed to write file !!!");
        document.OnFileNew();
        EXPECT_EQ(prompts->remaining(), 0u);
        EXPECT_EQ(document.GetScene() != old, c.replaced);
        if (c.replaced) {
            EXPECT_EQ(title(), "Quillmere - untitled");
            EXPECT_TRUE(document.IsModified()) << "a new scene that replaced one starts modified";
        } else {
            EXPECT_TRUE(document.IsModified());
            EXPECT_EQ(document.GetPathName(), path("gone/Work.rif"));
        }
        // Only a Yes whose save succeeded leaves Work.rif written.
        if (c.answer == IDYES && !c.saveFails) {
            EXPECT_TRUE(std::filesystem::exists(path("Work.rif")));
        }
        // Drops the failing path so it cannot carry into the next case.
        document.SetPathName("");
    }
}

TEST_F(DocumentTest, OpeningSomethingThatIsNoLevelKeepsTheCurrentScene) {
    const std::string file = makeLevel("Stay.rif");
    // A .rif file holding text that is no chunk tree, and a file with an extension that is not
    // handled.
    std::ofstream(path("junk.rif"), std::ios::binary) << "not a level at all";
    std::ofstream(path("notes.txt")) << "text";
    CZorScene2* scene = document.GetScene();
    struct Case {
        std::string chosen;
        std::string message;
        std::string status; // what the status bar says after a level that failed
    } cases[] = {{path("junk.rif"), "Could not load scene data !", "not a level file"},
                 {path("missing.rif"), "Could not load scene data !", "no such file"},
                 {path("notes.txt"), "This format is currently not supported by Quillmere !", "Ready."},
                 {path("drawing.DXF"), "Could not load scene data !", "Ready."}};
    // Expected outcomes per case. junk.rif and the missing file give the load message and a status
    // naming the cause. notes.txt gives the unsupported-format message. The absent drawing.DXF
    // gives the load message, and for both of these last two the status ends as "Ready.".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        prompts->answerFile(c.chosen);
        prompts->answerMessage(IDOK, c.message);
        // One scripted file answer and one scripted message per case, so any extra prompt fails
        // through the throwing handler.
        document.OnFileOpen();
        EXPECT_EQ(prompts->remaining(), 0u);
        EXPECT_EQ(document.GetScene(), scene);
        EXPECT_EQ(document.GetPathName(), file);
        EXPECT_EQ(title(), "Quillmere - " + file);
        // The status is matched as a substring, so it may carry more, such as the path.
        EXPECT_NE(recorder.status.back().find(c.status), std::string::npos) << recorder.status.back();
        // The panes are reset to the scene that stayed.
        EXPECT_EQ(recorder.scenes.back(), scene);
    }
}

TEST_F(DocumentTest, OpenOverAModifiedSceneAsksAndACancelledSaveKeepsIt) {
    const std::string other = makeLevel("Other.rif");
    makeLevel("Mine.rif");
    document.SetModifiedFlag();
    CZorScene2* mine = document.GetScene();
    // Mine.rif has a path, yet in OpenModule a Yes leads to a file dialog. Cancelling that dialog
    // abandons the open, and the modified scene stays.
    prompts->answerMessage(IDYES, "Module \"Mine.rif\" is not yet saved. Save now ?");
    prompts->cancelFile();
    EXPECT_FALSE(document.OpenModule(other));
    EXPECT_EQ(document.GetScene(), mine);
    EXPECT_TRUE(document.IsModified());

    // No discards the changes. The other level opens unmodified and is announced to the
    // recent-file list.
    prompts->answerMessage(IDNO, "Module \"Mine.rif\" is not yet saved. Save now ?");
    EXPECT_TRUE(document.OpenModule(other));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetPathName(), other);
    EXPECT_EQ(recorder.files.back(), other);
}

TEST_F(DocumentTest, ALevelWithChunksASaveDropsSaysSoAndAsksOnce) {
    const std::string file = makeLevelWithForeignChunks("Foreign.rif", 3);
    std::string debug;
    // Captures debug output during the open only. The sink is removed before `debug` goes out of
    // scope, so nothing writes to the dead string later.
    platform::setDebugSink([&](std::string_view text) { debug += text; });
    ASSERT_TRUE(document.OpenModule(file));
    platform::setDebugSink(nullptr);
    // The note counts the dropped chunks and groups them by kind: three HIERARCH leaves give "3
    // HIERARCH".
    const std::string note = "Ready. 3 chunks of this level will not be saved: 3 HIERARCH";
    EXPECT_EQ(recorder.status.back(), note);
    EXPECT_NE(debug.find(note), std::string::npos) << debug;
    // The write time is kept to prove that the answer No leaves the file untouched.
    const auto stamp = std::filesystem::last_write_time(file);

    // No: nothing is written and the work stays modified.
    const std::string question = "This level holds 3 chunks Quillmere does not keep (3 HIERARCH). Saving "
                                 "writes the level without them. Save anyway ?";
    document.SetModifiedFlag();
    prompts->answerMessage(IDNO, question);
    // Declining makes DoFileSave report failure, so callers treat it like a failed save.
    EXPECT_FALSE(document.DoFileSave());
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    EXPECT_EQ(prompts->remaining(), 0u);

    // Yes: written without them; the next save does not ask again.
    prompts->answerMessage(IDYES, question);
    EXPECT_TRUE(document.DoFileSave());
    EXPECT_FALSE(document.IsModified());
    // The reread file lists no unsaved chunks, so the foreign leaves are gone from disk.
    EXPECT_TRUE(scene::ReadLevelFile(file).unsaved.empty());
    document.SetModifiedFlag();
    // No answer is queued, and an unexpected prompt would throw, so this second save must not ask.
    EXPECT_TRUE(document.DoFileSave());
    EXPECT_EQ(prompts->remaining(), 0u);
}

TEST_F(DocumentTest, SaveAsOfALevelWithChunksASaveDropsAsksBeforeWriting) {
    const std::string file = makeLevelWithForeignChunks("Foreign.rif", 1);
    ASSERT_TRUE(document.OpenModule(file));
    // One chunk is named in the singular.
    EXPECT_EQ(recorder.status.back(), "Ready. 1 chunk of this level will not be saved: 1 HIERARCH");
    // The name is chosen first; the question comes after it but before any write. That order is
    // why No leaves Copy.rif absent and the path unchanged.
    prompts->answerFile(path("Copy.rif"));
    prompts->answerMessage(IDNO, "This level holds 1 chunk Quillmere does not keep (1 HIERARCH).");
    EXPECT_FALSE(document.DoFileSaveAs());
    EXPECT_FALSE(std::filesystem::exists(path("Copy.rif")));
    EXPECT_EQ(document.GetPathName(), file);
}

TEST_F(DocumentTest, TheQuestionBeforeTheProgramEnds) {
    const char* question = "Module \"Exit.rif\" is not yet saved. Save now ?";
    struct Case {
        const char* name;
        bool modified;
        int answer; // 0: no question
        enum { Saves, Cancels, Fails } save;
        bool mayEnd;
    } cases[] = {
        {"an unchanged level ends without a question", false, 0, Case::Saves, true},
        {"No ends without saving", true, IDNO, Case::Saves, true},
        {"Cancel stays open with the level as it was", true, IDCANCEL, Case::Saves, false},
        {"Yes saves and ends", true, IDYES, Case::Saves, true},
        {"Yes on a new level whose Save As is cancelled stays open", true, IDYES, Case::Cancels, false},
        {"Yes with a failing save stays open", true, IDYES, Case::Fails, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so makeLevel's OnFileNew asks nothing. Each case then sets the flag it needs.
        document.SetModifiedFlag(false);
        const std::string file = makeLevel("Exit.rif");
        // A save replaces the file: its identity (inode, times) is no longer the same.
        const auto before = CLevelDocument::IdentityOf(file);
        ASSERT_TRUE(before);
        document.SetModifiedFlag(c.modified);
        // Only cases that ask get a scripted answer. The unchanged level must raise no prompt at
        // all.
        if (c.answer)
            prompts->answerMessage(c.answer, question);
        // With the path cleared, Yes needs Save As, and that dialog is cancelled.
        if (c.save == Case::Cancels) {
            document.SetPathName("");
            prompts->cancelFile();
        } else if (c.save == Case::Fails) {
            document.SetPathName(path("gone/Exit.rif"));
            prompts->answerMessage(IDOK, "Failed to write file !!!");
        }
        // The first prompt recorded after this index is the question, which is checked for its
        // button set below.
        const std::size_t shown = prompts->transcript().size();
        EXPECT_EQ(document.SaveModified(), c.mayEnd);
        EXPECT_EQ(prompts->remaining(), 0u);
        if (c.answer) {
            // The question offers all three ways: save, lose the changes, or keep working.
            ASSERT_GT(prompts->transcript().size(), shown);
            EXPECT_EQ(prompts->transcript()[shown].type, UINT(MB_YESNOCANCEL));
        }
        const bool written = CLevelDocument::IdentityOf(file) != before;
        EXPECT_EQ(written, c.answer == IDYES && c.save == Case::Saves);
        // The flag is cleared only by a Yes whose save succeeded. For example, Cancel leaves
        // modified == true, and an unchanged level stays false.
        EXPECT_EQ(document.IsModified(), c.modified && !(c.answer == IDYES && c.save == Case::Saves));
    }
}

TEST_F(DocumentTest, ASceneFromElsewhereAndDeleteContents) {
    CZorSceneLoader loader(nullptr, nullptr);
    CZorScene2* made = loader.CreateEmptyScene();
    // The document takes ownership; `made` is kept only to compare pointers.
    document.SetScene(std::unique_ptr<CZorScene2>(made));
    EXPECT_EQ(document.GetScene(), made);
    EXPECT_EQ(recorder.scenes.back(), made);
    // A scene handed in from elsewhere has no path and starts unmodified.
    EXPECT_EQ(document.GetPathName(), "");
    EXPECT_FALSE(document.IsModified());
    // Clears the scene and tells the listeners with a null scene.
    document.DeleteContents();
    EXPECT_EQ(document.GetScene(), nullptr);
    EXPECT_EQ(recorder.scenes.back(), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is built, so Qt starts without a display; the 1 overwrites
    // any value already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Switched before any test so no test reaches the real registry.
    platform::RegistryStore::useMemory();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Every edit is heard as it is announced; only a change of the level itself marks it modified,
// and saving clears that again.
TEST_F(DocumentTest, EditsAreAnnouncedAndOnlyContentModifies) {
    makeLevel("edits.rif");
    ASSERT_FALSE(document.IsModified());
    const struct {
        unsigned kinds;
        bool modifies;
    } cases[] = {
        {CLevelDocument::EditDisplay, false},
        {CLevelDocument::EditSelection, false},
        {CLevelDocument::EditSelection | CLevelDocument::EditDisplay, false},
        {CLevelDocument::EditContent, true},
        {CLevelDocument::EditContent | CLevelDocument::EditSelection, true},
    };
    for (const auto& c : cases) {
        // The trace prints the kinds as a number, e.g. 6 for EditContent | EditSelection, if those
        // are 4 and 2.
        SCOPED_TRACE(c.kinds);
        document.SetModifiedFlag(false);
        // Cleared so exactly one announcement, the one below, is expected.
        recorder.edits.clear();
        document.MarkEdited(c.kinds);
        EXPECT_EQ(recorder.edits, std::vector<unsigned>{c.kinds});
        // Only the EditContent bit decides. EditSelection | EditDisplay leaves the flag clear;
        // EditContent | EditSelection sets it.
        EXPECT_EQ(document.IsModified(), c.modifies);
    }
    // The last case left the level modified, and a save clears the flag.
    EXPECT_TRUE(document.DoFileSave());
    EXPECT_FALSE(document.IsModified());
}

// Two editors on one level: this one opened it, another program wrote it since. A save in place
// asks before it writes over that; No writes nothing and keeps the level modified, Yes writes,
// and a file nobody else touched is saved without a question.
TEST_F(DocumentTest, SavingOverALevelChangedOnDiskAsksFirst) {
    enum class Change { None, SavedByAnotherEditor, WrittenInPlace, Removed };
    const struct {
        const char* name;
        Change change;
        int answer; // 0: no question expected
        bool written;
    } cases[] = {
        {"untouched.rif", Change::None, 0, true},
        {"other-yes.rif", Change::SavedByAnotherEditor, IDYES, true},
        {"other-no.rif", Change::SavedByAnotherEditor, IDNO, false},
        {"inplace-no.rif", Change::WrittenInPlace, IDNO, false},
        {"inplace-yes.rif", Change::WrittenInPlace, IDYES, true},
        {"removed.rif", Change::Removed, 0, true},
    };
    // Reads the module name stored in a file, or a placeholder when the file cannot be read as a
    // level.
    auto moduleNameIn = [](const std::string& file) {
        const scene::LevelRead level = scene::ReadLevelFile(file);
        return level ? level.scene->GetModuleName() : std::string("<unreadable>");
    };
    // The whole file as bytes, so a declined save can be shown to have changed nothing.
    auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document.SetModifiedFlag(false);
        const std::string file = makeLevel(c.name);
        // The document's knowledge of the file comes from this open, made before any outside
        // change.
        ASSERT_TRUE(document.OpenModule(file));
        switch (c.change) {
        case Change::None:
            break;
        case Change::SavedByAnotherEditor: {
            // A second document in the same process plays the other editor. Its save in place
            // raises no prompt, since nothing changed under it.
            CLevelDocument other;
            ASSERT_TRUE(other.OpenModule(file));
            other.GetScene()->SetRIFName("FromTheOther");
            other.SetModifiedFlag();
            ASSERT_TRUE(other.DoFileSave());
            break;
        }
        case Change::WrittenInPlace:
            // Appending keeps the same file but changes its contents.
            std::ofstream(file, std::ios::binary | std::ios::app) << "more";
            break;
        case Change::Removed:
            // With the file gone, the save writes it again without asking: the case expects no
            // question.
            std::filesystem::remove(file);
            break;
        }
        const std::string onDisk = bytesOf(file);
        document.GetScene()->SetRIFName("FromThisOne");
        // Marks the level modified, as EditsAreAnnouncedAndOnlyContentModifies shows for
        // EditContent.
        document.MarkEdited(CLevelDocument::EditContent);
        if (c.answer)
            prompts->answerMessage(c.answer,
                                   "\"" + file + "\" has been changed by another program. Overwrite it ?");
        EXPECT_EQ(document.DoFileSave(), c.written);
        EXPECT_EQ(prompts->remaining(), 0u);
        EXPECT_EQ(document.IsModified(), !c.written);
        if (c.written) {
            EXPECT_EQ(moduleNameIn(file), "FromThisOne");
            // What this editor wrote is what it knows now: the next save asks nothing.
            document.MarkEdited(CLevelDocument::EditContent);
            EXPECT_TRUE(document.DoFileSave());
        } else {
            EXPECT_EQ(bytesOf(file), onDisk);
            // Declined, it asks again on the next save.
            prompts->answerMessage(IDNO, "has been changed by another program");
            EXPECT_FALSE(document.DoFileSave());
            EXPECT_EQ(bytesOf(file), onDisk);
        }
        EXPECT_EQ(prompts->remaining(), 0u);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Out of memory while a level is opened: the load is given up, the message says the scene data
// could not be loaded and the status why, and the level that was open stays, with its path.
// The new level is within the bound of world-space vertices, but its 2,000 objects' vertex
// buffers (some 470 MB) cannot be had in the 128 MB the load is left.
TEST_F(DocumentTest, RunningOutOfMemoryWhileOpeningKeepsTheOpenLevel) {
    const std::string kept = makeLevel("kept.rif");
    const std::string big = path("big.rif");
    {
        // Built and saved inside this block, so its memory is freed before the limited child runs.
        std::unique_ptr<CZorScene2> scene = leveltest::ShapePlacedManyTimes(1000, 2000);
        ASSERT_TRUE(scene::SaveLevelFile(*scene, big));
    }
    scenetest::DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    CLevelDocument::Services services;
    // AddRef before handing over, so each returned pointer carries its own reference while the rig
    // keeps its own.
    services.acquireDevice = [&] {
        rig.device->AddRef();
        return rig.device;
    };
    document.SetServices(services);
    CZorScene2* before = document.GetScene();
    // Queued before the child runs: the load-failure message is the only prompt the open may
    // raise.
    prompts->answerMessage(IDOK, "Could not load scene data !");
    // 128 << 20 is 134,217,728 bytes, the 128 MB bound the load is given. The lambda's single
    // result decides the test.
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(128) << 20, 0, [&] {
        // Cleared so only the status announced by this open is checked.
        recorder.status.clear();
        const bool opened = document.OpenModule(big);
        const bool reasonShown = !recorder.status.empty() &&
                                 recorder.status.back() == big + ": there is not enough memory to load it";
        // Prints the last status when it is not the expected one, since the child's assertions
        // cannot report it directly.
        if (!reasonShown)
            std::fprintf(stderr, "status: %s\n",
                         recorder.status.empty() ? "" : recorder.status.back().c_str());
        // Every condition must hold: the open failed, the reason was shown, the message was used,
        // and the scene, path and title are still those of kept.rif.
        return !opened && reasonShown && prompts->remaining() == 0 && document.GetScene() == before &&
               document.GetPathName() == kept && title() == "Quillmere - " + kept;
    }));
}
#endif
