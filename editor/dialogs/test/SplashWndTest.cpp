#include <QTest>
#include <cstdlib>
#include <dialogs/SplashWnd.h>
#include <dialogs/VersionResource.h>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>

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
    // The picture shows the build line in white, the notice in its pale yellow (both smoothed at
    // their edges, so colours near them count), and the status
    // line's text: a new status changes the status line and nothing else.
    const QImage shot = g_pSplashWnd->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto pixelsOf = [&](const QImage& image, int id, QRgb colour) {
        const QWidget* control = platform::ui::controlById(g_pSplashWnd, id);
        EXPECT_NE(control, nullptr) << id;
        int count = 0;
        const QRect area = control ? control->geometry() : QRect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += std::abs(qRed(image.pixel(x, y)) - qRed(colour)) < 24 &&
                         std::abs(qGreen(image.pixel(x, y)) - qGreen(colour)) < 24 &&
                         std::abs(qBlue(image.pixel(x, y)) - qBlue(colour)) < 24;
        return count;
    };
    EXPECT_GT(pixelsOf(shot, CSplashWnd::kBuildLineId, qRgb(255, 255, 255)), 20);
    EXPECT_GT(pixelsOf(shot, CSplashWnd::kNoticeId, qRgb(200, 200, 128)), 20);
    SetSplashStatus("Initializing Object Gallery...");
    const QImage changed = g_pSplashWnd->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect status = platform::ui::controlById(g_pSplashWnd, CSplashWnd::kStatusId)->geometry();
    int inside = 0, outside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            (status.contains(x, y) ? inside : outside) += shot.pixel(x, y) != changed.pixel(x, y);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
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
