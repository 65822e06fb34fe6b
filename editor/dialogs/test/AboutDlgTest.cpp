#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <dialogs/AboutDlg.h>
#include <dialogs/VersionResource.h>
#include <gtest/gtest.h>
#include <memory>
#include <uikit/CreditsArt.h>

TEST(AboutDlgTest, CreditsScrollWhileTheBoxIsOpenAndStopWithIt) {
    auto dlg = std::make_unique<CAboutDlg>();
    ASSERT_TRUE(dlg->CreditsPlaced());
    EXPECT_TRUE(dlg->Credits().IsScrolling());
    EXPECT_FALSE(dlg->Credits().Lines().empty());
    dlg->show();
    const int before = dlg->Credits().TickCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->Credits().TickCount() > before; }, 3000));
    dlg->accept();
    EXPECT_FALSE(dlg->Credits().IsScrolling());
    const int stopped = dlg->Credits().TickCount();
    QTest::qWait(3 * uikit::CScrollTextWnd::kTickMs);
    EXPECT_EQ(dlg->Credits().TickCount(), stopped);
}

// The credits end "Press OK to get back to work.": Return is the box's OK, Escape its cancel;
// either closes the box and stops the credits.
TEST(AboutDlgTest, ReturnIsTheBoxsOkAndEscapeItsCancel) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result;
    } cases[] = {{Qt::Key_Return, Qt::NoModifier, QDialog::Accepted},
                 {Qt::Key_Enter, Qt::KeypadModifier, QDialog::Accepted},
                 {Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CAboutDlg dlg;
        dlg.setResult(-1);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dlg;
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.Credits().IsScrolling());
    }
    const auto lines = uikit::CScrollTextWnd::ParseLines(uikit::CreditsArt::CreditsText());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) {
        return l.text.find("Press OK") != std::string::npos;
    })) << "the line that says how to leave";
}

TEST(AboutDlgTest, DestroyedWhileScrollingLeavesNoTickBehind) {
    {
        CAboutDlg dlg;
        dlg.show();
        QTest::qWait(2 * uikit::CScrollTextWnd::kTickMs);
    }
    // Any tick still queued for the gone box would touch freed memory here (sanitizer build).
    QTest::qWait(3 * uikit::CScrollTextWnd::kTickMs);
    SUCCEED();
}

TEST(AboutDlgTest, TheCreditsAreTheProgramsOwnTextParsedByTheScroller) {
    CAboutDlg dlg;
    const auto expected = uikit::CScrollTextWnd::ParseLines(uikit::CreditsArt::CreditsText());
    const auto& lines = dlg.Credits().Lines();
    ASSERT_EQ(lines.size(), expected.size() + 1) << "the credits and the version line";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().text, "Quillmere");
    // The name, what the program is, then its version and build number.
    const ProgramVersion v = CurrentProgramVersion();
    EXPECT_EQ(lines[2].text, "Version " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                                 std::to_string(v.patch) + ", build " + std::to_string(v.build));
    EXPECT_EQ(lines[2].align, uikit::CScrollTextWnd::Align::Centre);
    EXPECT_EQ(lines[3].text, expected[2].text);
    EXPECT_EQ(lines.front().align, uikit::CScrollTextWnd::Align::Centre);
    const auto split = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.split; });
    ASSERT_NE(split, lines.end());
    EXPECT_FALSE(split->rightText.empty());
    // The scroller sits where the template's placeholder was, over the picture's lower part.
    EXPECT_GT(dlg.Credits().geometry().top(), 0);
    EXPECT_LT(dlg.Credits().geometry().bottom(), dlg.height());
}

// The about box and the splash read one version record: for any version the about box's line
// names the build the splash's build line shows.
TEST(AboutDlgTest, TheAboutBoxAndTheSplashShowTheSameBuild) {
    const ProgramVersion versions[] = {{2, 0, 0, 3834, ""}, {1, 0, 4, 65535, "x"}, {0, 0, 0, 7, ""}};
    for (const ProgramVersion& v : versions) {
        SCOPED_TRACE(v.build);
        const std::vector<std::uint8_t> block = BuildVersionBlock(v);
        const int splashBuild = BuildNumberFromBlock(block.data(), block.size());
        EXPECT_EQ(splashBuild, v.build);
        const auto lines =
            uikit::CScrollTextWnd::ParseLines(CAboutDlg::CreditsText(block.data(), block.size()));
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines[2].text, "Version " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                                     std::to_string(v.patch) + ", build " + std::to_string(splashBuild));
    }
    // The box as the program opens it: its own record, the splash's.
    const auto& own = ProgramVersionBlock();
    const auto lines = uikit::CScrollTextWnd::ParseLines(CAboutDlg::CreditsText());
    ASSERT_GT(lines.size(), 2u);
    EXPECT_TRUE(
        lines[2].text.ends_with(", build " + std::to_string(BuildNumberFromBlock(own.data(), own.size()))))
        << lines[2].text;
}

namespace {

// Relative luminance and contrast ratio as the web's accessibility rules measure them.
double Luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Each line of the credits, wherever it is on its way up through the window, stands out from
// the picture behind it: the grab of the box is compared with the grab of the same box before
// any text came in (the text starts below the window), and the pixels that differ are the
// line's. The strokes of its letters (the brightest quarter of those pixels; the rest are the
// soft edges, which the tint turns dark, and the shadow) must reach the contrast asked of text.
TEST(AboutDlgTest, EveryLineOfTheCreditsIsReadableOverThePicture) {
    CAboutDlg dlg;
    ASSERT_TRUE(dlg.CreditsPlaced());
    uikit::CScrollTextWnd& credits = dlg.Credits();
    credits.StopScrolling();
    const QRect window = credits.geometry();
    const int lineHeight = credits.LineHeight();
    ASSERT_GT(lineHeight, 0);
    ASSERT_EQ(credits.ScrollPos(), 0);
    credits.OnTick(); // draws position 0: an empty window over the picture
    const QImage ground = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const auto& lines = credits.Lines();
    int measured = 0;
    double worst = 1e9;
    std::string worstAt;
    const int step = std::max(1, lineHeight / 3);
    for (int position = 1; position <= credits.ScrollRange(); ++position) {
        credits.OnTick(); // draws `position`
        if (position % step)
            continue;
        const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].text.empty() && lines[i].rightText.empty())
                continue;
            // The line's top in the window: the text starts one window height down.
            const int top = window.height() + int(i) * lineHeight - position;
            if (top < 0 || top + lineHeight + 1 > window.height())
                continue; // not wholly inside the window (its shadow reaches a pixel lower)
            std::vector<double> ink;
            for (int y = top; y < top + lineHeight + 1; ++y)
                for (int x = 0; x < window.width(); ++x) {
                    const QPoint at = window.topLeft() + QPoint(x, y);
                    if (shot.pixel(at) != ground.pixel(at))
                        ink.push_back(Contrast(shot.pixel(at), ground.pixel(at)));
                }
            const std::string where = "line " + std::to_string(i) + " \"" + lines[i].text +
                                      lines[i].rightText + "\" at " + std::to_string(top) + " of " +
                                      std::to_string(window.height());
            ASSERT_GT(ink.size(), 20u) << where << ": nothing of it is drawn";
            std::sort(ink.begin(), ink.end());
            const double strokes = ink[ink.size() * 3 / 4];
            ++measured;
            if (strokes < worst) {
                worst = strokes;
                worstAt = where;
            }
        }
    }
    EXPECT_GT(measured, int(lines.size())) << "every line is measured on its way up";
    EXPECT_GE(worst, 4.5) << "the least readable: " << worstAt;
    RecordProperty("least_contrast", std::to_string(worst));
}
