#include "SkinwrightTestSupport.h"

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
    CTextureStudioApp& app = CTextureStudioApp::Instance();
    BrowserRig() {
        app.UsePackwell(BoundPackwell().binding, TestGameFolder());
        app.ResetResourceTree();
        BuildResourceIndex(app.ResourceRoot(), TestGameFolder(), app.Packwell(), {});
        // A sound file beside the textures: listed, never previewed.
        AddResourceFile(app.ResourceRoot().pChild->pChild, "hum.WAV");
    }
    ~BrowserRig() { app.ResetResourceTree(); }
};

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
    ASSERT_EQ(browser.Files()->count(), 1);
    EXPECT_EQ(browser.Files()->item(0)->text(), "graphics");
    EXPECT_FALSE(browser.OpenButton()->isEnabled());
    browser.OnActivate(0); // a double click on a folder opens it
    EXPECT_EQ(browser.LookIn()->count(), 2);
    browser.OnActivate(RowOf(browser.Files(), "walls"));
    EXPECT_EQ(browser.LookIn()->currentText().trimmed(), "walls");
    EXPECT_EQ(browser.LookIn()->count(), 3);

    browser.Files()->setCurrentRow(RowOf(browser.Files(), "brick.rim"));
    EXPECT_TRUE(browser.OpenButton()->isEnabled());
    EXPECT_EQ(browser.NameField()->text(), "brick.rim");
    // What the loose copy of the same texture in the graphics folder says of itself.
    std::ifstream loose(TestGameFolder() + "/graphics/walls/brick.rim", std::ios::binary);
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
    EXPECT_EQ(browser.Info()->text().toStdString(), expected);
    ASSERT_NE(browser.Preview()->GetBitmap(), nullptr);
    EXPECT_EQ(browser.Preview()->GetBitmap()->Width(), 128u);

    browser.Files()->setCurrentRow(RowOf(browser.Files(), "hum.WAV"));
    EXPECT_EQ(browser.Info()->text().toStdString(), "Unavailable");
    EXPECT_EQ(browser.Preview()->GetBitmap(), nullptr);
    EXPECT_FALSE(browser.OpenButton()->isEnabled());

    QTest::keyClick(browser.Files(), Qt::Key_Backspace);
    EXPECT_EQ(browser.LookIn()->count(), 2);
    browser.GoToParent();
    browser.GoToParent(); // nothing above the root
    EXPECT_EQ(browser.GetFolder(), &rig.app.ResourceRoot());
    browser.resize(560, 330);
    browser.show();
    browser.OnActivate(0);
    browser.OnActivate(RowOf(browser.Files(), "floors"));
    browser.Files()->setCurrentRow(RowOf(browser.Files(), "planks.rim"));
    QApplication::processEvents();
    if (const char* folder = std::getenv("QM_SCREENSHOT_DIR"))
        browser.grab().toImage().save(QDir(folder).filePath("rim-browser.png"));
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
    static std::vector<std::string> progress;
    ASSERT_TRUE(initialize([](const char* text) { progress.emplace_back(text); }));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "Loading Skinwright.");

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
    std::memset(name, 'x', sizeof name);
    DWORD size[2] = {0, 0};
    void* bitmap = nullptr;
    ASSERT_EQ(open(name, path, size, &bitmap), 1u);
    EXPECT_STREQ(name, "grating.rim");
    EXPECT_STREQ(path, "graphics\\metal\\grating.rim");
    EXPECT_EQ(size[0], 64u);
    EXPECT_EQ(size[1], 64u);
    ASSERT_NE(bitmap, nullptr);
    delete static_cast<CDibBitmap*>(bitmap);

    platform::ui::setDialogRunner([](QDialog&) { return IDCANCEL; });
    bitmap = nullptr;
    EXPECT_EQ(open(name, path, size, &bitmap), 0u);
    EXPECT_EQ(bitmap, nullptr);
    platform::ui::setDialogRunner(nullptr);
}
