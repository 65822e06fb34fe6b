/*
 * Tests the RIM texture browser dialog over the module's resource index of the demo game, and the
 * OpenRIMTexturePath entry point that runs it modally. A rig binds Packwell to the demo folder and
 * builds the index on the application singleton, then resets the tree when it goes away. The first
 * test drives the dialog directly through its file list and look-in combo. The other tests swap
 * the platform dialog runner for a lambda that double-clicks rows by name and reports the dialog's
 * result, then check what comes back in the caller's buffers.
 */
#include "SkinwrightTestSupport.h"
#include "TestPictures.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <modulekit/ImagePreviewCtrl.h>
#include <platform/DialogRunner.h>
#include <skinwright/RimBrowserDlg.h>
#include <skinwright/TextureStudioApp.h>

namespace {

// The module's own index of the demo game, built as Initialize builds it.
struct BrowserRig {
    // The singleton is shared by every test in the run, so the rig both builds and tears down its
    // tree.
    CTextureStudioApp& app = CTextureStudioApp::Instance();
    BrowserRig() {
        // Packwell is bound before the index is built because BuildResourceIndex reads archives
        // through the app's Packwell binding.
        app.UsePackwell(BoundPackwell().binding, TestGameFolder());
        // Resetting first keeps entries left by an earlier test from appearing twice.
        app.ResetResourceTree();
        BuildResourceIndex(app.ResourceRoot(), TestGameFolder(), app.Packwell(), {});
        // A sound file beside the textures: listed, never previewed.
        AddResourceFile(app.ResourceRoot().pChild->pChild, "hum.WAV");
    }
    // Leaves the singleton with an empty tree for the next test.
    ~BrowserRig() { app.ResetResourceTree(); }
};

// Returns the first row whose text matches exactly, or -1 when no row does.
int RowOf(QListWidget* list, const char* text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

} // namespace

TEST(RimBrowserDlg, WalksTheIndexAndPreviewsTexturesOutOfTheirArchives) {
    BrowserRig rig;
    CRimBrowserDlg browser(rig.app.ResourceRoot(), nullptr);
    EXPECT_EQ(browser.GetFolder(), &rig.app.ResourceRoot());
    // The root holds only the graphics folder.
    ASSERT_EQ(browser.Files()->count(), 1);
    EXPECT_EQ(browser.Files()->item(0)->text(), "graphics");
    EXPECT_FALSE(browser.OpenButton()->isEnabled());
    browser.OnActivate(0); // a double click on a folder opens it
    // The look-in combo lists the path from the root down, so it holds the root and graphics here
    // and three entries once walls is open.
    EXPECT_EQ(browser.LookIn()->count(), 2);
    browser.OnActivate(RowOf(browser.Files(), "walls"));
    EXPECT_EQ(browser.LookIn()->currentText().trimmed(), "walls");
    EXPECT_EQ(browser.LookIn()->count(), 3);

    // Choosing a texture row enables Open and copies the name into the name field.
    browser.Files()->setCurrentRow(RowOf(browser.Files(), "brick.rim"));
    EXPECT_TRUE(browser.OpenButton()->isEnabled());
    EXPECT_EQ(browser.NameField()->text(), "brick.rim");
    // What the loose copy of the same texture in the graphics folder says of itself.
    std::ifstream loose(TestGameFolder() + "/graphics/walls/brick.rim", std::ios::binary);
    // The expected depth and colours come from Packwell's own reading of the loose file, so only
    // the 128 by 128 size is fixed by the test.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(loose)), std::istreambuf_iterator<char>());
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    const PackwellBinding& packwell = rig.app.Packwell();
    HRIM handle = packwell.GetRIMFileInfo(bytes.data(), DWORD(bytes.size()), &info);
    ASSERT_TRUE(handle && handle != INVALID_HRIM);
    packwell.CloseRIMHandle(handle);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Width=128, Height=128\r\nDepth=%u\r\nColors=%u\r\n",
                  info.images[0].dwPlanes, info.images[0].dwColors);
    // The info text is one CRLF-terminated line per property.
    EXPECT_EQ(browser.Info()->text().toStdString(), expected);
    ASSERT_NE(browser.Preview()->GetBitmap(), nullptr);
    EXPECT_EQ(browser.Preview()->GetBitmap()->Width(), 128u);

    // The WAV file the rig added is listed, but it has no preview or info and cannot be opened.
    browser.Files()->setCurrentRow(RowOf(browser.Files(), "hum.WAV"));
    EXPECT_EQ(browser.Info()->text().toStdString(), "Unavailable");
    EXPECT_EQ(browser.Preview()->GetBitmap(), nullptr);
    EXPECT_FALSE(browser.OpenButton()->isEnabled());

    // Backspace in the file list goes up one folder, so the combo drops from three entries to two.
    QTest::keyClick(browser.Files(), Qt::Key_Backspace);
    EXPECT_EQ(browser.LookIn()->count(), 2);
    browser.GoToParent();
    browser.GoToParent(); // nothing above the root
    EXPECT_EQ(browser.GetFolder(), &rig.app.ResourceRoot());
    // A fixed size keeps the saved screenshot comparable between runs.
    browser.resize(560, 330);
    browser.show();
    browser.OnActivate(0);
    browser.OnActivate(RowOf(browser.Files(), "floors"));
    browser.Files()->setCurrentRow(RowOf(browser.Files(), "planks.rim"));
    // Pending paint events must run before the dialog is grabbed.
    QApplication::processEvents();
    KeepTestPicture(browser.grab().toImage(), "rim-browser");
}

TEST(RimBrowserExport, OpenRIMTexturePathHandsBackTheChosenTexture) {
    BrowserRig rig;
    platform::Module skinwright("Skinwright.dll");
    ASSERT_TRUE(skinwright) << platform::lastModuleError();
    // The shared library has a module object of its own: it reads the index from the game
    // folder Packwell knows (the test registered the demo folder).
    auto initialize = skinwright.function<BOOL (*)(void (*)(const char*))>("Initialize");
    auto open = skinwright.function<DWORD (*)(char*, char*, DWORD*, void**)>("OpenRIMTexturePath");
    ASSERT_TRUE(initialize && open);
    // The lambda must capture nothing to convert to a plain function pointer, so it reaches the
    // vector as a static.
    static std::vector<std::string> progress;
    ASSERT_TRUE(initialize([](const char* text) { progress.emplace_back(text); }));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "Loading Skinwright.");

    // The runner stands in for the modal run. Double-clicking a texture accepts the dialog, and
    // the runner turns that result into IDOK or IDCANCEL.
    platform::ui::setDialogRunner([](QDialog& dialog) {
        auto* files = dialog.findChild<QListWidget*>("files");
        auto open = [&](const char* name) {
            for (int i = 0; i < files->count(); ++i)
                if (files->item(i)->text() == name)
                    emit files->itemDoubleClicked(files->item(i));
        };
        open("graphics");
        open("metal");
        open("grating.rim");
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    char name[260], path[260];
    // Filling the buffer with 'x' makes EXPECT_STREQ prove that the call wrote a terminator.
    std::memset(name, 'x', sizeof name);
    DWORD size[2] = {0, 0};
    void* bitmap = nullptr;
    // A return of 1 means a texture was chosen; the path is relative to the game folder and uses
    // backslashes.
    ASSERT_EQ(open(name, path, size, &bitmap), 1u);
    EXPECT_STREQ(name, "grating.rim");
    EXPECT_STREQ(path, "graphics\\metal\\grating.rim");
    EXPECT_EQ(size[0], 64u);
    EXPECT_EQ(size[1], 64u);
    ASSERT_NE(bitmap, nullptr);
    // The caller owns the returned bitmap and frees it as a CDibBitmap.
    delete static_cast<CDibBitmap*>(bitmap);

    // On cancel the call returns 0 and leaves the bitmap pointer as it was.
    platform::ui::setDialogRunner([](QDialog&) { return IDCANCEL; });
    bitmap = nullptr;
    EXPECT_EQ(open(name, path, size, &bitmap), 0u);
    EXPECT_EQ(bitmap, nullptr);
    // Clearing the runner returns later tests to normal modal runs.
    platform::ui::setDialogRunner(nullptr);
}

TEST(RimBrowserExport, NamesAndPathsAreCutToTheCallersBuffers) {
    // A folder path longer than the editor's buffers: its own line in the index and an archive
    // whose one entry is a real texture.
    const std::string folderA(150, 'A'), folderB(150, 'B'), file = std::string(120, 'C') + ".rim";
    // 9 + 150 + 1 + 150 = 310 characters of folder, and with the backslash and the 124-character
    // file name the full path is 435 characters.
    const std::string folder = "graphics\\" + folderA + "\\" + folderB;
    platform::Module packwellModule("Packwell.dll");
    auto create = packwellModule.function<PFN_CreateFFLFile>("CreateFFLFile");
    auto add = packwellModule.function<PFN_AddData>("AddData");
    auto close = packwellModule.function<PFN_CloseFFLFile>("CloseFFLFile");
    ASSERT_TRUE(create && add && close);
    std::ifstream brick(TestGameFolder() + "/graphics/walls/brick.rim", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(brick)), std::istreambuf_iterator<char>());
    HFFL archive = create((TestGameFolder() + "/fastfile/long.ffl").c_str(), FALSE);
    ASSERT_TRUE(archive && archive != INVALID_HFFL);
    // The archive's one entry is brick.rim's bytes, stored under the long path.
    ASSERT_EQ(add(archive, (folder + "\\" + file).c_str(), bytes.data(), DWORD(bytes.size())), 1u);
    ASSERT_EQ(close(archive), 1u);
    // The demo folder is shared by the run's tests: the index gets its old text back at the end.
    const std::string indexPath = TestGameFolder() + "/fastfile/ffinfo.txt";
    std::ifstream oldIndex(indexPath, std::ios::binary);
    const std::string oldText((std::istreambuf_iterator<char>(oldIndex)), std::istreambuf_iterator<char>());
    // The destructor writes the old index back even when an ASSERT returns from the test early.
    struct Restore {
        std::string path, text;
        ~Restore() { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }
    } restore{indexPath, oldText};
    // Each index line maps a folder to its archive as "folder;archive". The rig is built after
    // this line, so its index contains the long folder.
    std::ofstream(indexPath, std::ios::app) << folder << ";long.ffl\n";
    BrowserRig rig;
    platform::ui::setDialogRunner([&](QDialog& dialog) {
        auto* files = dialog.findChild<QListWidget*>("files");
        // Each step stops at its first match, because a double-click refills the list and the old
        // row numbers no longer apply.
        for (const std::string& step : {std::string("graphics"), folderA, folderB, file})
            for (int i = 0; i < files->count(); ++i)
                if (files->item(i)->text().toStdString() == step) {
                    emit files->itemDoubleClicked(files->item(i));
                    break;
                }
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    // The guard lies right after the text in the same struct, so any write past the buffer changes
    // its 0x5A bytes.
    struct Guarded {
        char text[CTextureStudioApp::kCallerTextBuffer];
        char guard[16];
    } name{}, path{};
    std::memset(name.guard, 0x5A, sizeof name.guard);
    std::memset(path.guard, 0x5A, sizeof path.guard);
    DWORD size[2] = {0, 0};
    void* bitmap = nullptr;
    ASSERT_EQ(rig.app.OpenRIMTexturePath(name.text, path.text, size, &bitmap), 1u);
    platform::ui::setDialogRunner(nullptr);
    // The 124-character name fits its buffer whole.
    EXPECT_EQ(std::string(name.text), file);
    const std::string full = folder + "\\" + file;
    // The path is cut to one less than the buffer size, which leaves room for the terminator.
    EXPECT_EQ(std::string(path.text), full.substr(0, sizeof path.text - 1));
    for (char c : path.guard)
        EXPECT_EQ(c, 0x5A) << "written past the caller's path buffer";
    // brick.rim is 128 texels wide.
    EXPECT_EQ(size[0], 128u);
    delete static_cast<CDibBitmap*>(bitmap);
}
