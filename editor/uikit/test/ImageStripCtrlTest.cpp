/*
 * Drives CImageStripCtrl through creation, the order its items are visited and drawn in, cell
 * hit-testing, the red selection frame and click notices sent as WM_USER_IMAGESTRIPCLICK to a
 * notify object. It also covers scrolling by messages and by the strip's own scroll bar, name
 * bands, and pictures made only when drawn. Cells on screen follow VisitOrder, not insertion
 * order, and GetFirstItem counts positions in that order. StripFixture owns a window holding the
 * strip, plus a message handler that records each notice's name and data.
 */
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <platform/DialogTemplate.h>
#include <platform/WindowMessages.h>
#include <string>
#include <uikit/ImageStripCtrl.h>
#include <uikit/WindowClassRegistry.h>
#include <vector>

using namespace uikit;

namespace {
// An 8x8 picture of one colour, so the centre of a cell shows that colour.
QImage solid(QColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct StripNotice {
    std::string name;
    // The item's DWORD, passed back as the LPARAM.
    LPARAM data;
};

// A strip in a window, with a notification window that records the click notices.
struct StripFixture {
    QWidget window;
    QObject notify;
    // A raw pointer: Create makes window the strip's parent, and the parent deletes it.
    CImageStripCtrl* strip = new CImageStripCtrl;
    std::vector<StripNotice> notices;

    explicit StripFixture(bool horizontal, QSize size) {
        window.resize(600, 600);
        strip->Create(&window, 1232, horizontal);
        strip->resize(size);
        // The name pointer arrives in WPARAM and is copied into a std::string at once, so records
        // stay valid after the strip removes items.
        platform::ui::setMessageHandler(&notify, [this](UINT message, WPARAM w, LPARAM l) -> LRESULT {
            if (message == WM_USER_IMAGESTRIPCLICK)
                notices.push_back({reinterpret_cast<const char*>(w), l});
            return 1;
        });
        strip->SetNotifyWnd(&notify);
        window.show();
    }
};
} // namespace

TEST(ImageStripCtrl, CreateMakesAVisibleChildWithItsIdAndClass) {
    QWidget parent;
    auto* strip = new CImageStripCtrl;
    ASSERT_TRUE(strip->Create(&parent, 1232, FALSE));
    EXPECT_EQ(strip->parentWidget(), &parent);
    EXPECT_EQ(platform::ui::controlId(strip), 1232);
    // Create places the strip at 0,0 with a 10x10 size until it is resized; FALSE means vertical,
    // so the scroll bar is vertical too.
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 10, 10));
    EXPECT_FALSE(strip->IsHorizontal());
    EXPECT_EQ(strip->ScrollBar()->orientation(), Qt::Vertical);
    EXPECT_EQ(WindowClassRegistry::ClassStyle("qximagelistctrl"), 0x122Bu);
}

TEST(ImageStripCtrl, TwentyItemsAreVisitedInHashOrder) {
    CImageStripCtrl strip;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(strip.AddItem(solid(Qt::gray), "t" + std::to_string(i), static_cast<DWORD>(i)), i);
    // The visit order is 15 down to 0, then 19 down to 16; within a chain the newest item comes
    // first.
    const std::vector<int> want = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 19, 18, 17, 16};
    EXPECT_EQ(strip.VisitOrder(), want);
    // Index 272 hashes to bucket 0 again and goes to the head of its chain.
    for (int i = 20; i < 273; ++i)
        strip.AddItem(QImage(), "", 0);
    EXPECT_EQ(strip.VisitOrder().front(), 272);
    EXPECT_EQ(strip.VisitOrder()[1], 15);

    strip.RemoveAll();
    EXPECT_TRUE(strip.VisitOrder().empty());
    EXPECT_EQ(strip.GetItemCount(), 0);
    // After RemoveAll, indices start again at 0.
    EXPECT_EQ(strip.AddItem(solid(Qt::gray), "again", 1), 0);
}

TEST(ImageStripCtrl, DrawsCellsInOrderAndFramesTheSelection) {
    // A horizontal strip 200 wide: cells run left to right, each s pixels square.
    StripFixture f(true, QSize(200, 40 + 0));
    const int s = f.strip->CellSize();
    ASSERT_GT(s, 10);
    f.strip->AddItem(solid(Qt::blue), "zero", 100);
    f.strip->AddItem(solid(Qt::green), "one", 101);
    // Drawn order: 1 then 0.
    QImage shot = f.strip->grab().toImage();
    // The first cell holds item 1 (green) and the second item 0 (blue), following VisitOrder.
    EXPECT_EQ(QColor(shot.pixel(s / 2, s / 2)), QColor(Qt::green));
    EXPECT_EQ(QColor(shot.pixel(s + s / 2, s / 2)), QColor(Qt::blue));
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(Qt::white)) << "the 3-pixel margin stays white";
    EXPECT_EQ(QColor(shot.pixel(2 * s + s / 2, s / 2)), QColor(Qt::white)) << "no third item";

    // A click in the second cell reports item 0 with its name and data; the selection is an item
    // index, not a cell position.
    QTest::mouseClick(f.strip, Qt::LeftButton, {}, QPoint(s + s / 2, s / 2));
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0].name, "zero");
    EXPECT_EQ(f.notices[0].data, 100);
    EXPECT_EQ(f.strip->GetSelectedIndex(), 0);
    shot = f.strip->grab().toImage();
    // The red frame runs from x = s to 2s - 2 and along y = 0, on the selected cell only.
    EXPECT_EQ(QColor(shot.pixel(s, s / 2)), QColor(255, 0, 0)) << "left edge of the selected cell";
    EXPECT_EQ(QColor(shot.pixel(s + s / 2, 0)), QColor(255, 0, 0)) << "top edge";
    EXPECT_EQ(QColor(shot.pixel(2 * s - 2, s / 2)), QColor(255, 0, 0)) << "right edge";
    EXPECT_NE(QColor(shot.pixel(0, s / 2)), QColor(255, 0, 0)) << "the other cell is not framed";
}

TEST(ImageStripCtrl, ClicksInTheMarginOrPastTheItemsSelectNothing) {
    // With the one item in cell 0, x or y of 2 falls in the margin, s - 4 lies past the hit area
    // on the right and at the bottom, and s + s/2 lies in an empty cell.
    StripFixture f(true, QSize(200, 40));
    const int s = f.strip->CellSize();
    f.strip->AddItem(solid(Qt::blue), "only", 7);
    struct Case {
        const char* name;
        QPoint at;
    } cases[] = {
        {"left margin", QPoint(2, s / 2)},
        {"top margin", QPoint(s / 2, 2)},
        {"right margin", QPoint(s - 4, s / 2)},
        {"bottom margin", QPoint(s / 2, s - 4)},
        {"past the last item", QPoint(s + s / 2, s / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(f.strip, Qt::LeftButton, {}, c.at);
        // Checked after each click in turn, so a stray hit shows up at the case that caused it.
        EXPECT_TRUE(f.notices.empty());
        EXPECT_EQ(f.strip->GetSelectedIndex(), -1);
    }
    // (3,3) is the first point that hits, and it sends the single notice.
    QTest::mouseClick(f.strip, Qt::LeftButton, {}, QPoint(3, 3)); // the first pixel inside
    EXPECT_EQ(f.notices.size(), 1u);
}

TEST(ImageStripCtrl, ANoticeHandlerMayEmptyTheStrip) {
    StripFixture f(true, QSize(200, 40));
    f.strip->AddItem(solid(Qt::blue), "only", 7);
    // This replacement handler empties the strip from inside the click notice.
    platform::ui::setMessageHandler(&f.notify, [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        f.notices.push_back({reinterpret_cast<const char*>(w), 0});
        f.strip->RemoveAll();
        return 1;
    });
    QTest::mouseClick(f.strip, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0].name, "only");
    // Items vanishing during the strip's own notice leave the selection at -1, and the later paint
    // uses no removed item.
    EXPECT_EQ(f.strip->GetSelectedIndex(), -1);
    f.strip->grab(); // paints without the removed item
}

// Steps run in order on one strip of 10 items, so each wantFirst follows from the step before. In
// the row a page moves 3 positions; in the 40x100 column a page moves none. Out-of-range positions
// are clamped: 50 gives 9, -4 gives 0, and a page past the end stays at 9.
TEST(ImageStripCtrl, ScrollingRulesOfARowAndAColumn) {
    struct Step {
        UINT code;
        int pos;
        int wantFirst;
    };
    struct Case {
        const char* name;
        bool horizontal;
        std::vector<Step> steps;
    } cases[] = {
        {"row",
         true,
         {{SB_LINERIGHT, 0, 1},
          {SB_PAGERIGHT, 0, 4},
          {SB_PAGELEFT, 0, 1},
          {SB_LINELEFT, 0, 0},
          {SB_LINELEFT, 0, 0},
          {SB_THUMBTRACK, 6, 6},
          {SB_THUMBPOSITION, 50, 9},
          {SB_ENDSCROLL, 0, 9},
          {SB_LEFT, 0, 0},
          {SB_RIGHT, 0, 9},
          {SB_PAGERIGHT, 0, 9}}},
        {"column",
         false,
         {{SB_LINEDOWN, 0, 1},
          {SB_PAGEDOWN, 0, 1},
          {SB_PAGEUP, 0, 1},
          {SB_LINEUP, 0, 0},
          {SB_THUMBTRACK, -4, 0},
          {SB_BOTTOM, 0, 9},
          {SB_TOP, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both strips are 100 pixels long in the direction they scroll.
        StripFixture f(c.horizontal, c.horizontal ? QSize(100, 40) : QSize(40, 100));
        for (int i = 0; i < 10; ++i)
            f.strip->AddItem(solid(Qt::gray), "t", 0);
        EXPECT_TRUE(f.strip->ScrollBar()->isEnabled());
        // The bar's maximum is the item count, 10, even though the first item stops at 9.
        EXPECT_EQ(f.strip->ScrollBar()->maximum(), 10);
        for (const Step& step : c.steps) {
            if (c.horizontal)
                f.strip->OnHScroll(step.code, step.pos);
            else
                f.strip->OnVScroll(step.code, step.pos);
            EXPECT_EQ(f.strip->GetFirstItem(), step.wantFirst) << "code " << step.code;
            // The slider is kept in step with the first item after every message.
            EXPECT_EQ(f.strip->ScrollBar()->sliderPosition(), step.wantFirst);
        }
    }
}

TEST(ImageStripCtrl, ScrolledStripDrawsFromTheFirstItemAndTheBarFollowsTheItems) {
    StripFixture f(true, QSize(100, 40));
    const int s = f.strip->CellSize();
    // With no items the bar is disabled.
    EXPECT_FALSE(f.strip->ScrollBar()->isEnabled()) << "nothing to scroll";
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    for (const QColor& colour : colours)
        f.strip->AddItem(solid(colour), "c", 0);
    EXPECT_TRUE(f.strip->ScrollBar()->isEnabled());
    // Drawn order 5, 4, 3 ...; after scrolling by two the first cell shows item 3.
    f.strip->OnHScroll(SB_LINERIGHT, 0);
    f.strip->OnHScroll(SB_LINERIGHT, 0);
    const QImage shot = f.strip->grab().toImage();
    // The drawn order is 5, 4, 3 and so on; after two line steps the first cell shows position 2,
    // which is item 3.
    EXPECT_EQ(QColor(shot.pixel(s / 2, s / 2)), colours[3]);
    EXPECT_EQ(QColor(shot.pixel(s + s / 2, s / 2)), colours[2]);

    // The scroll bar works the strip too.
    f.strip->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Bar actions are passed on to the strip: one step from 2 reaches 3.
    EXPECT_EQ(f.strip->GetFirstItem(), 3);
    f.strip->ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(f.strip->GetFirstItem(), 5) << "clamped to the last item, not the bar's maximum";

    f.strip->RemoveAll();
    // RemoveAll resets the first item to 0 and disables the bar again.
    EXPECT_EQ(f.strip->GetFirstItem(), 0);
    EXPECT_FALSE(f.strip->ScrollBar()->isEnabled());
}

TEST(ImageStripCtrl, ANotifyWindowThatIsGoneGetsNothing) {
    StripFixture f(true, QSize(200, 40));
    f.strip->AddItem(solid(Qt::blue), "only", 7);
    auto* gone = new QObject;
    // The strip notices that the notify object was deleted and drops its pointer, so the click
    // below still selects but sends nothing.
    f.strip->SetNotifyWnd(gone);
    delete gone;
    EXPECT_EQ(f.strip->GetNotifyWnd(), nullptr);
    QTest::mouseClick(f.strip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(f.strip->GetSelectedIndex(), 0);
}

// Each cell carries its item's name on a band across its foot, shortened when it is too long.
TEST(ImageStripCtrl, CellsShowTheirNames) {
    // A vertical strip 120 wide, whose cells (s > 60) hold a band with the picture above it.
    StripFixture f(false, QSize(120, 400));
    const int s = f.strip->CellSize();
    ASSERT_GT(s, 60);
    f.strip->AddItem(solid(Qt::blue), "walls\\a-rather-long-texture-name-that-does-not-fit.rim", 100);
    const QImage shot = f.strip->grab().toImage();
    // Counts near-white pixels across the first cell between rows top and bottom.
    auto whiteIn = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < s; ++x)
                n += qRed(shot.pixel(x, y)) > 200 && qBlue(shot.pixel(x, y)) > 200 &&
                     qGreen(shot.pixel(x, y)) > 200;
        return n;
    };
    // The band is one font line plus 4 pixels high and ends at the 3-pixel margin, s - 3.
    const int band = QFontMetrics(f.strip->font()).height() + 4;
    EXPECT_GT(whiteIn(s - 3 - band, s - 3), 10) << "the name's letters";
    EXPECT_EQ(QColor(shot.pixel(s / 2, s / 3)), QColor(Qt::blue)) << "the picture above the band";
}

// Pictures are made for the cells on screen only, when they are drawn, and a picture that many
// items hold is made once for all their cells: 10,000 items of which one has a picture of its
// own and the rest share one.
TEST(ImageStripCtrl, PicturesAreMadeOnlyForTheCellsOnScreenAndSharedOnesOnce) {
    StripFixture f(false, QSize(60, 200));
    const int s = f.strip->CellSize();
    ASSERT_GT(s, 0);
    // The number of cells at least partly visible in 200 pixels, rounded up; it is used only in
    // the failure message.
    const int onScreen = (200 + s - 1) / s;
    std::vector<int> made;
    // Each picture is a shared factory that logs its id in made whenever it runs, so the test sees
    // when and how often pictures are made.
    auto picture = [&made](int id, QColor colour) {
        return std::make_shared<const std::function<QImage()>>([&made, id, colour] {
            made.push_back(id);
            return solid(colour);
        });
    };
    const CImageStripCtrl::Picture shared = picture(-1, Qt::blue);
    constexpr int kItems = 10000;
    // Updates stay off while adding, so no paint runs before the check below.
    f.strip->setUpdatesEnabled(false);
    for (int i = 0; i < kItems; ++i)
        f.strip->AddItem(i == 5000 ? picture(5000, Qt::red) : shared, "t", DWORD(i));
    f.strip->setUpdatesEnabled(true);
    EXPECT_TRUE(made.empty()) << "nothing is made before a cell is drawn";

    QImage shot = f.strip->grab().toImage();
    // One call of the shared factory serves every visible cell that uses it.
    EXPECT_EQ(made, std::vector<int>{-1}) << "the shared picture, once for " << onScreen << " cells";
    EXPECT_EQ(QColor(shot.pixel(s / 2, s / 2)), QColor(Qt::blue));

    // Scrolled to the item with its own picture: it is made, shown, and kept while it is shown.
    const std::vector<int> order = f.strip->VisitOrder();
    // Scroll positions count in VisitOrder, so item 5000's position is looked up there rather than
    // taken to be 5000.
    const int position = int(std::find(order.begin(), order.end(), 5000) - order.begin());
    f.strip->OnVScroll(SB_THUMBPOSITION, position);
    // Cleared after the scroll, so only the paint's work is counted.
    made.clear();
    shot = f.strip->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(s / 2, s / 2)), QColor(Qt::red));
    // Only item 5000's factory runs; the shared picture is kept for the other visible cells.
    EXPECT_EQ(made, std::vector<int>{5000}) << "the shared picture, still on screen, is kept";
    made.clear();
    // ItemImage returns the kept picture without running the factory again.
    EXPECT_EQ(QColor(f.strip->ItemImage(5000).pixel(0, 0)), QColor(Qt::red));
    f.strip->grab();
    EXPECT_TRUE(made.empty()) << "the pictures on screen are not made again";

    // Once the item is out of sight its picture is let go, and made again when it comes back.
    f.strip->OnVScroll(SB_TOP, 0);
    f.strip->grab();
    f.strip->OnVScroll(SB_THUMBPOSITION, position);
    made.clear();
    f.strip->grab();
    EXPECT_EQ(std::count(made.begin(), made.end(), 5000), 1);
}
