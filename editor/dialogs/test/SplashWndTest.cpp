#include "DialogPictures.h"

#include <QFontMetrics>
#include <QPointer>
#include <QTest>
#include <cstdlib>
#include <dialogs/SplashWnd.h>
#include <dialogs/VersionResource.h>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <platform/Prompts.h>
#include <platform/WindowMessages.h>

namespace {

// A message box that notes its owner and whether the splash showed while it was open; asked
// to, it lets the splash's closing second run out before it is answered.
struct ClosingPrompt : platform::ui::PromptBackend {
    bool closeSplash = false;
    QWidget* owner = nullptr;
    bool splashShownWhileAsked = true;
    bool splashLivedThroughItsSecond = true;
    int messageBox(QWidget* o, const std::string&, const std::string&, UINT) override {
        owner = o;
        splashShownWhileAsked = g_pSplashWnd && g_pSplashWnd->isVisible();
        if (closeSplash) {
            CloseSplash();
            QTest::qWait(CSplashWnd::kCloseDelayMs + 300);
            splashLivedThroughItsSecond = g_pSplashWnd != nullptr;
        }
        return IDOK;
    }
    bool fileDialog(QWidget*, const platform::ui::FileDialogRequest&,
                    platform::ui::FileDialogResult&) override {
        return false;
    }
    bool browseFolder(QWidget*, const platform::ui::FolderRequest&, std::string&) override { return false; }
    bool chooseColour(QWidget*, COLORREF&) override { return false; }
    bool chooseFont(QWidget*, platform::ui::FontChoice&) override { return false; }
};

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

// The build line shows the whole build number: the white ink spans the measured width of its
// text (the line once cut the last two digits of a four-digit build).
TEST_F(SplashTest, TheBuildLineIsDrawnWhole) {
    ShowSplash();
    const QImage shot = g_pSplashWnd->grab().toImage().convertToFormat(QImage::Format_RGB32);
    KeepTestPicture(shot, "splash");
    const QWidget* line = platform::ui::controlById(g_pSplashWnd, CSplashWnd::kBuildLineId);
    ASSERT_NE(line, nullptr);
    // From the line's left edge to the window's right edge, in the line's rows.
    int first = -1, last = -1;
    for (int x = line->geometry().left(); x < shot.width(); ++x)
        for (int y = line->geometry().top(); y <= line->geometry().bottom(); ++y)
            if (qRed(shot.pixel(x, y)) > 230 && qGreen(shot.pixel(x, y)) > 230 &&
                qBlue(shot.pixel(x, y)) > 230) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    ASSERT_GE(first, 0);
    const QString text = QString::fromStdString(g_pSplashWnd->BuildLineText());
    EXPECT_GE(last - first + 1, QFontMetrics(CSplashWnd::BuildLineFont()).horizontalAdvance(text) - 4)
        << text.toStdString();
}

// While the splash is up, a prompt makes it step aside (a window manager keeps it above every
// dialog) and it comes back after the answer; no prompt belongs to it, so its closing second
// runs out on time, and a splash that went while aside stays away.
TEST_F(SplashTest, TheSplashStepsAsideForPromptsAndGoesOnTime) {
    ShowSplash();
    QPointer<CSplashWnd> splash = g_pSplashWnd;
    QWidget* const splashWindow = g_pSplashWnd; // compared only, also once it is gone
    ASSERT_TRUE(splash->isVisible());
    auto prompts = std::make_shared<ClosingPrompt>();
    platform::ui::setPromptBackend(prompts);
    struct Case {
        bool closeSplash;
        bool shownAfter;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeSplash);
        prompts->closeSplash = c.closeSplash;
        prompts->splashShownWhileAsked = true;
        EXPECT_EQ(MessageBoxA(platform::ui::hwndFromObject(g_pSplashWnd),
                              "Failed to create Direct Sound device.", "Quillmere", MB_OK),
                  IDOK);
        EXPECT_FALSE(prompts->splashShownWhileAsked);
        EXPECT_NE(prompts->owner, splashWindow);
        EXPECT_EQ(!splash.isNull() && splash->isVisible(), c.shownAfter);
    }
    platform::ui::setPromptBackend(nullptr);
    EXPECT_FALSE(prompts->splashLivedThroughItsSecond);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
    EXPECT_EQ(platform::ui::stepAsideWindow(), nullptr);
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
