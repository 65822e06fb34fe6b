/*
 * Tests for CScrollTextWnd and the CreditsArt pictures and text it scrolls. ParseLines turns CR
 * LF-terminated text, with ${c}, ${r} and ${l} alignment tags and a | column split, into Line
 * records. CreateFromItem takes over a dialog's placeholder control, its geometry and its id, and
 * renders the lines into TextBitmap, with a window height of black at each end so the text starts
 * and ends off screen. OnTick moves ScrollPos down one row and wraps it to 0 past ScrollRange, and
 * StartScrolling drives it from a timer. AboutFixture supplies the dialog, placeholder 1221 and
 * flat background and gradient pictures, and hasColour and inkColumns read pixels from rendered
 * images.
 */
#include "TestPictures.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <uikit/CreditsArt.h>
#include <uikit/ScrollTextWnd.h>
#include <uikit/WindowClassRegistry.h>

using namespace uikit;
using Align = CScrollTextWnd::Align;

namespace {
// An about box stand-in: a placeholder control 1221 at (20, 30) on a dark background.
struct AboutFixture {
    QWidget dialog;
    QWidget* placeholder = new QWidget(&dialog);
    QImage background{512, 384, QImage::Format_RGB32};
    QImage gradient{10, 250, QImage::Format_RGB32};
    AboutFixture() {
        dialog.resize(512, 384);
        placeholder->setGeometry(20, 30, 200, 60);
        // CreateFromItem looks the placeholder up by this id, so the id must be set before create
        // is called.
        platform::ui::setControlId(placeholder, 1221);
        background.fill(QColor(0, 0, 90));
        // A flat gold gradient makes tinted text easy to find, as the exact colour (255, 200, 0).
        gradient.fill(QColor(255, 200, 0));
        dialog.show();
    }
    bool create(CScrollTextWnd& wnd, const QByteArray& text) {
        return wnd.CreateFromItem(1221, text, background, gradient, &dialog);
    }
};

// Whether any pixel of the image has the colour.
bool hasColour(const QImage& image, QRgb colour) {
    // Only the RGB bits are compared; the alpha byte is masked off.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}
// The horizontal extent [first, last] of the non-black pixels in rows [top, bottom).
std::pair<int, int> inkColumns(const QImage& image, int top, int bottom) {
    // With no ink in the rows the result stays (width, -1), so tests use second == -1 to mean
    // "empty".
    int first = image.width(), last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}
} // namespace

TEST(ScrollTextWnd, MarkUp) {
    struct Case {
        const char* name;
        QByteArray data;
        std::vector<CScrollTextWnd::Line> want;
    } cases[] = {
        {"centre tag and a word", "${c}Word\r\n", {{"Word", "", false, Align::Centre}}},
        {"right tag in the middle", "Ri${r}ght\r\n", {{"Right", "", false, Align::Right}}},
        {"left and unknown tags",
         "${l}A\r\n${x}B\r\n",
         {{"A", "", false, Align::Left}, {"B", "", false, Align::Left}}},
        {"empty tag is not looked at", "${}C\r\n", {{"C", "", false, Align::Left}}},
        {"unclosed tag runs to the end of the line", "Name ${c\r\n", {{"Name ", "", false, Align::Left}}},
        {"bar splits, its tags are ignored",
         "${c}Code|Ann Lee|x\r\n",
         {{"Code", "Ann Lee|x", true, Align::Left}}},
        {"empty line", "\r\n", {{"", "", false, Align::Left}}},
        {"text after the last CR LF is dropped", "One\r\nTwo", {{"One", "", false, Align::Left}}},
        {"a lone LF is not a line end", "A\nB\r\n", {{"A\nB", "", false, Align::Left}}},
        {"nothing", "", {}},
    };
    // Tags anywhere on a line set its alignment and are removed, an unknown tag means left, an
    // empty ${} is dropped, and an unclosed ${ cuts off the rest of the line. At the first | the
    // line splits into text and rightText; later tags and bars stay literal, and the split line is
    // left aligned. Only CR LF ends a line, so text after the last one is dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = CScrollTextWnd::ParseLines(c.data);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.want[i].text);
            EXPECT_EQ(got[i].rightText, c.want[i].rightText);
            EXPECT_EQ(got[i].split, c.want[i].split);
            EXPECT_EQ(got[i].align, c.want[i].align);
        }
    }
}

TEST(ScrollTextWnd, TakesThePlaceOfItsItemAndMeasures) {
    AboutFixture f;
    CScrollTextWnd wnd;
    // An id with no matching control fails.
    EXPECT_FALSE(wnd.CreateFromItem(9999, "A\r\n", f.background, f.gradient, &f.dialog));
    ASSERT_TRUE(f.create(wnd, "A\r\n\r\nB\r\n"));
    EXPECT_EQ(wnd.geometry(), QRect(20, 30, 200, 60));
    EXPECT_FALSE(f.placeholder->isVisible());
    EXPECT_EQ(platform::ui::controlById(&f.dialog, 1221), &wnd);
    const int lineHeight = QFontMetrics(CScrollTextWnd::CreditsFont()).height();
    EXPECT_EQ(wnd.TextBitmap().width(), 200);
    // The three lines include the empty middle one. The height is two window heights of 60 plus 3
    // plus three line heights, and ScrollRange is that height less one window height.
    EXPECT_EQ(wnd.TextBitmap().height(), 2 * 60 + 3 + 3 * lineHeight);
    EXPECT_EQ(wnd.ScrollRange(), wnd.TextBitmap().height() - 60);
    // The text starts one window height down: the first screen is black.
    EXPECT_EQ(inkColumns(wnd.TextBitmap(), 0, 60).second, -1);
    EXPECT_TRUE(hasColour(wnd.TextBitmap(), qRgb(255, 255, 255)));
    // The grey shadow is drawn alongside the white text in the bitmap.
    EXPECT_TRUE(hasColour(wnd.TextBitmap(), qRgb(128, 128, 128))) << "the shadow";
    // The class style is checked against the value as given.
    EXPECT_EQ(WindowClassRegistry::ClassStyle("qxscrollwindow"), 0x1220u);
}

TEST(ScrollTextWnd, AlignmentAndColumnsInTheRenderedText) {
    AboutFixture f;
    CScrollTextWnd wnd;
    ASSERT_TRUE(f.create(wnd, "${c}Word\r\n${r}Word\r\nWord\r\nLeft|Right\r\n${c}Left|Right\r\n"));
    const QImage& text = wnd.TextBitmap();
    const int h = 60;
    const int lh = QFontMetrics(CScrollTextWnd::CreditsFont()).height();
    // Line n of the text occupies rows h + n*lh to h + (n+1)*lh, because the text starts one
    // window height (h) down.
    const auto centred = inkColumns(text, h, h + lh);
    const auto right = inkColumns(text, h + lh, h + 2 * lh);
    const auto left = inkColumns(text, h + 2 * lh, h + 3 * lh);
    EXPECT_LE(left.first, 1);
    EXPECT_GE(right.second, 198);
    EXPECT_NEAR((centred.first + centred.second) / 2.0, 100.0, 3.0);
    const int mid = 100;
    // Rows 3 and 4 are the two split lines. The ${c} on row 4 is ignored, so both rows lay out the
    // same way.
    for (int row = 3; row < 5; ++row) {
        SCOPED_TRACE(row);
        // A gap at the middle, ink on both sides close to it.
        const int gap = CScrollTextWnd::kColumnGap;
        // The left half stops before column 99 and the right half starts at column 100, so each
        // half's ink is measured on its own side of the middle.
        const auto leftHalf = inkColumns(text.copy(0, h + row * lh, mid - 1, lh), 0, lh);
        const auto rightHalf = inkColumns(text.copy(mid, h + row * lh, 100, lh), 0, lh);
        // The left text ends within a few pixels, shadow included, before mid - kColumnGap, and
        // the right text starts between kColumnGap and kColumnGap + 2 past the middle.
        EXPECT_GE(leftHalf.second, mid - 4 - gap);
        EXPECT_LT(leftHalf.second, mid - 1 - gap + 1) << "the shadow included";
        EXPECT_LE(rightHalf.first, 2 + gap);
        EXPECT_GE(rightHalf.first, gap);
    }
}

TEST(ScrollTextWnd, TicksScrollTintAndRestart) {
    AboutFixture f;
    CScrollTextWnd wnd;
    ASSERT_TRUE(f.create(wnd, "${c}Quillmere\r\n"));
    // Before the first tick the text lies one window height down: only the background shows.
    EXPECT_EQ(wnd.ScrollPos(), 0);
    // Grabbing renders the window as shown: at (5, 5) only the dark background of (0, 0, 90) is
    // drawn.
    QImage shot = wnd.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(0, 0, 90));
    EXPECT_FALSE(hasColour(shot, qRgb(255, 200, 0))) << "no text before it scrolls in";
    // It comes in at the bottom edge: after k ticks nothing is drawn above the last k rows.
    bool shown = false;
    // Each tick scrolls one row, so after k ticks at most the bottom k rows can hold text, and
    // every row above them must be pure background.
    for (int k = 1; k <= 60; ++k) {
        wnd.OnTick();
        ASSERT_EQ(wnd.ScrollPos(), k);
        shot = wnd.grab().toImage();
        for (int y = 0; y < 60 - k; ++y)
            for (int x = 0; x < shot.width(); ++x)
                ASSERT_EQ(QColor(shot.pixel(x, y)), QColor(0, 0, 90))
                    << "tick " << k << " at " << x << ", " << y;
        shown = shown || hasColour(shot, qRgb(255, 200, 0));
    }
    EXPECT_TRUE(shown) << "the first line has come into view in the gradient's colour";
    // The text on screen is tinted with the gradient, so the bitmap's white never shows.
    EXPECT_FALSE(hasColour(shot, qRgb(255, 255, 255)));

    // Up to the end of the range: the window is empty again, then it starts over.
    while (wnd.ScrollPos() <= wnd.ScrollRange() && wnd.ScrollPos() != 0)
        wnd.OnTick();
    // The loop ends when ScrollPos wraps to 0 after passing ScrollRange. By then the text has left
    // the top and the frame is empty.
    EXPECT_EQ(wnd.ScrollPos(), 0);
    shot = wnd.grab().toImage();
    EXPECT_FALSE(hasColour(shot, qRgb(255, 200, 0))) << "the last frame shows no text";
    // After the wrap, scrolling starts over from 1.
    wnd.OnTick();
    EXPECT_EQ(wnd.ScrollPos(), 1);
}

TEST(ScrollTextWnd, TimerScrollsAndStops) {
    AboutFixture f;
    CScrollTextWnd wnd;
    ASSERT_TRUE(f.create(wnd, "A\r\n"));
    wnd.StartScrolling();
    EXPECT_TRUE(wnd.IsScrolling());
    // qWaitFor runs the event loop until three timer ticks have happened, for at most 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wnd.TickCount() >= 3; }, 5000));
    EXPECT_GE(wnd.ScrollPos(), 3);
    wnd.StopScrolling();
    EXPECT_FALSE(wnd.IsScrolling());
    const int ticks = wnd.TickCount();
    // The wait spans three tick periods, so a timer still running after StopScrolling would raise
    // the count.
    QTest::qWait(3 * CScrollTextWnd::kTickMs);
    EXPECT_EQ(wnd.TickCount(), ticks);
}

TEST(ScrollTextWnd, DestroyedMidScrollNeverDrawsAgain) {
    // Way 0 deletes the scroller and then its dialog. Way 1 deletes only the dialog, which takes
    // the scroller as its child.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "deleted" : "its dialog deleted");
        auto* f = new AboutFixture;
        QPointer<CScrollTextWnd> wnd = new CScrollTextWnd;
        ASSERT_TRUE(f->create(*wnd, "Credits\r\nMore credits\r\n"));
        wnd->StartScrolling();
        ASSERT_TRUE(QTest::qWaitFor([&] { return wnd->TickCount() >= 2; }, 5000));
        if (way == 0) {
            delete wnd.data();
            delete f;
        } else {
            delete f; // the dialog owns the scroller and takes it along
        }
        EXPECT_TRUE(wnd.isNull());
        // Waiting four tick periods gives any timer left behind a chance to fire.
        QTest::qWait(4 * CScrollTextWnd::kTickMs); // a stray tick would touch freed memory
    }
}

TEST(CreditsArt, PicturesAndTextFitTheScroller) {
    const QImage background = CreditsArt::AboutBackground();
    EXPECT_EQ(background.size(), QSize(512, 384));
    const QImage gradient = CreditsArt::CreditsGradient();
    ASSERT_EQ(gradient.size(), QSize(10, 250));
    // Gold at the edges, cream in the middle, never dark (text tinted dark would vanish against
    // the night sky), and no channel below 128 (the grey shadow stays grey once combined).
    for (int y = 0; y < gradient.height(); ++y) {
        SCOPED_TRACE(y);
        // Column 5 stands for its whole row, since the gradient is sampled across its 10-pixel
        // width.
        const QRgb c = gradient.pixel(5, y);
        EXPECT_GE(std::min({qRed(c), qGreen(c), qBlue(c)}), 128);
        // The mask checks the high bit of each channel, the same 128 floor as the check above, in
        // bit form.
        EXPECT_EQ(c & 0x808080, 0x808080u);
    }
    // The middle of the gradient is more than 30 grey levels lighter than its top edge.
    EXPECT_GT(qGray(gradient.pixel(5, 125)), qGray(gradient.pixel(5, 0)) + 30);

    const auto lines = CScrollTextWnd::ParseLines(CreditsArt::CreditsText());
    ASSERT_GT(lines.size(), 5u);
    // The first credits line is "Quillmere", centred, and at least one line uses the | column
    // split.
    EXPECT_EQ(lines.front().text, "Quillmere");
    EXPECT_EQ(lines.front().align, Align::Centre);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.split; }));

    AboutFixture f;
    CScrollTextWnd wnd;
    ASSERT_TRUE(wnd.CreateFromItem(1221, CreditsArt::CreditsText(), background, gradient, &f.dialog));
    QImage shot = wnd.grab().toImage();
    // The window's own corner shows the background pixel at its position (20, 30), so the
    // background is drawn offset to where the window sits.
    EXPECT_EQ(shot.pixel(0, 0), background.pixel(20, 30)) << "the picture behind the window's own corner";
    KeepTestPicture(shot, "credits-start");
    // Half a window height later the first lines have come up into the lower half only.
    for (int tick = 0; tick < 30; ++tick)
        wnd.OnTick();
    shot = wnd.grab().toImage();
    KeepTestPicture(shot, "credits-half");
    // The background is cropped to the window's area and converted to the shot's format so the
    // pixels compare like for like.
    const QImage behind = background.copy(QRect(QPoint(20, 30), shot.size())).convertToFormat(shot.format());
    int changedAbove = 0, changedBelow = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != behind.pixel(x, y))
                ++(y < shot.height() - 30 ? changedAbove : changedBelow);
    // After 30 ticks, only the bottom 30 rows may differ from the background.
    EXPECT_EQ(changedAbove, 0);
    EXPECT_GT(changedBelow, 20) << "the first line is in view";
}
