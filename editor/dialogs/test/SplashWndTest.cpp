#include <QTest>
#include <dialogs/SplashWnd.h>
#include <dialogs/VersionResource.h>
#include <gtest/gtest.h>

namespace {

struct SplashTest : ::testing::Test {
    void TearDown() override {
        DestroySplashNow();
        SetSplashStatusObserver(nullptr);
    }
};

TEST_F(SplashTest, StatusLineShowsStartUpTextsWhileTheSplashExists) {
    std::vector<std::string> seen;
    SetSplashStatusObserver([&](const std::string& t) { seen.push_back(t); });
    SetSplashStatus("before the splash"); // nothing happens without a splash
    ASSERT_TRUE(ShowSplash());
    ASSERT_NE(g_pSplashWnd, nullptr);
    EXPECT_EQ(g_pSplashWnd->StatusText(), "Loading ... (please wait)");
    SetSplashStatus("Please wait...");
    EXPECT_EQ(g_pSplashWnd->StatusText(), "Please wait...");
    EXPECT_EQ(seen, (std::vector<std::string>{"Loading ... (please wait)", "Please wait..."}));
}

TEST_F(SplashTest, BuildLineNamesTheProgramsBuild) {
    ShowSplash();
    EXPECT_EQ(g_pSplashWnd->BuildLineText(),
              "Preview 3 Build " + std::to_string(CurrentProgramVersion().build));
    const QImage shot = g_pSplashWnd->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(SplashTest, CloseLetsTheSplashLiveOneMoreSecond) {
    ShowSplash();
    CloseSplash();
    ASSERT_NE(g_pSplashWnd, nullptr);
    EXPECT_TRUE(g_pSplashWnd->CloseTimerActive());
    QPointer<CSplashWnd> splash = g_pSplashWnd;
    EXPECT_TRUE(QTest::qWaitFor([] { return g_pSplashWnd == nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
    CloseSplash(); // asked again at shutdown: nothing left to close
    SetSplashStatus("after");
    EXPECT_EQ(g_pSplashWnd, nullptr);
}

} // namespace
