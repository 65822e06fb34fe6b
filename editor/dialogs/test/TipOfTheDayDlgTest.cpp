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
        check->setChecked(false);
        dlg.accept();
        EXPECT_EQ(profile.GetProfileInt("Tip", "StartUp", 0), 1u);
    }
    CTipOfTheDayDlg again(profile, path);
    EXPECT_EQ(again.CurrentTip(), "Use the Tools menu.");
    again.OnNextTip();
    EXPECT_EQ(again.CurrentTip(), "Press F5 to redraw.");
    EXPECT_FALSE(again.grab().toImage().isNull());
}

TEST_F(TipDialogTest, CancelWritesNoStartUpValue) {
    {
        CTipOfTheDayDlg dlg(profile, path);
        dlg.reject();
    }
    EXPECT_EQ(profile.GetProfileInt("Tip", "StartUp", 42), 42u);
}

TEST_F(TipDialogTest, MissingFileDisablesNextTip) {
    CTipOfTheDayDlg dlg(profile, (dir / "missing.txt").string());
    EXPECT_FALSE(dlg.NextTipEnabled());
    EXPECT_EQ(dlg.CurrentTip(), "Tips file does not exist in the prescribed directory");
}

} // namespace
