/*
 * Tests the tip-of-the-day dialog against an in-memory registry profile and a two-line tips file
 * that the fixture writes into a per-process temporary folder and deletes afterwards. Each test
 * builds the dialog from the profile and the file path. The tests cover how the stored "StartUp"
 * value maps to the dialog's start-up flag, what accepting and rejecting write back, how a later
 * opening goes on at the next tip and redraws it, and what is shown when the file is missing.
 */
#include <QCheckBox>
#include <QPushButton>
#include <dialogs/TipOfTheDayDlg.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <platform/RegistryStore.h>
#include <unistd.h>

namespace {

struct TipDialogTest : ::testing::Test {
    void SetUp() override {
        // The process id in the folder name keeps separate test processes from writing the same
        // tips file.
        dir = std::filesystem::temp_directory_path() / ("qm-tipdlg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "tips.txt").string();
        std::ofstream(path) << "Press F5 to redraw.\nUse the Tools menu.\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    platform::ScopedMemoryRegistry registry;
    platform::Profile profile{"Brannock Software Development", "Quillmere"};
    std::filesystem::path dir;
    std::string path;
};

TEST_F(TipDialogTest, StartUpSettingIsTheInverseOfTheCheckBox) {
    struct Case {
        int stored;
        int expectedShow;
    } cases[] = {{0, 1}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        // Failures are tagged with the stored value, since all three cases run in one test.
        SCOPED_TRACE(c.stored);
        profile.WriteProfileInt("Tip", "StartUp", c.stored);
        CTipOfTheDayDlg dlg(profile, path);
        EXPECT_EQ(dlg.m_bStartup, c.expectedShow);
    }
}

TEST_F(TipDialogTest, CloseWritesTheCheckAndTheNextOpeningGoesOn) {
    {
        CTipOfTheDayDlg dlg(profile, path);
        EXPECT_EQ(dlg.CurrentTip(), "Press F5 to redraw.");
        auto* check = qobject_cast<QCheckBox*>(platform::ui::controlById(&dlg, CTipOfTheDayDlg::kStartUpId));
        ASSERT_NE(check, nullptr);
        // Unchecking the box and accepting must store 1, the inverse of the check.
        check->setChecked(false);
        dlg.accept();
        EXPECT_EQ(profile.GetProfileInt("Tip", "StartUp", 0), 1u);
    }
    // The second dialog starts from what the first left in the profile, so it shows the second
    // line, and the next tip wraps back to the first because the file has only two.
    CTipOfTheDayDlg again(profile, path);
    EXPECT_EQ(again.CurrentTip(), "Use the Tools menu.");
    const QImage before = again.grab().toImage();
    again.OnNextTip();
    EXPECT_EQ(again.CurrentTip(), "Press F5 to redraw.");
    // The picture shows the new tip: it changed, and only where the tip is written.
    const QImage after = again.grab().toImage();
    ASSERT_EQ(after.size(), before.size());
    // Grows to the bounding box of every pixel that differs between the two grabs.
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    EXPECT_FALSE(changed.isEmpty());
    // A changed area under half the dialog shows the redraw stayed local rather than repainting
    // everything.
    EXPECT_LT(changed.width() * changed.height(), after.width() * after.height() / 2);
}

TEST_F(TipDialogTest, CancelWritesNoStartUpValue) {
    {
        CTipOfTheDayDlg dlg(profile, path);
        dlg.reject();
    }
    // The default 42 comes back only if rejecting wrote no "StartUp" value at all.
    EXPECT_EQ(profile.GetProfileInt("Tip", "StartUp", 42), 42u);
}

TEST_F(TipDialogTest, MissingFileDisablesNextTip) {
    CTipOfTheDayDlg dlg(profile, (dir / "missing.txt").string());
    EXPECT_FALSE(dlg.NextTipEnabled());
    EXPECT_EQ(dlg.CurrentTip(), "Tips file does not exist in the prescribed directory");
}

} // namespace
