/*
 * Tests the bitmap popup menu: placement functions for top-level menus and sub-menus, then mouse,
 * keyboard and drawing behaviour on a sample menu. MenuRun supplies owner callbacks that record
 * commands, selections and popup initialisations, and runs the modal TrackPopupMenu with test
 * steps queued to fire once the menu is up. Commands reach the owner only after events are
 * processed, so checks on them follow a processEvents call.
 */
#include "TestPictures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <uikit/BitmapMenuStrip.h>
#include <uikit/QxBitmapMenu2.h>
#include <vector>

using namespace uikit;

namespace {

// Entries are indexed from 0: the empty entry at 3 is a separator, entry 2 is disabled, and entry
// 4, with id 0, holds a two-level sub-menu. Several items share the mnemonic P.
BitmapMenu SampleMenu() {
    return {
        {1, "&Zoom mode\tAlt+1", true, false, {}},
        {2, "&Pan mode\tAlt+2", true, true, {}},
        {3, "&Disabled one", false, false, {}},
        {},
        {0,
         "Select &mode",
         true,
         false,
         {{11, "&Light", true, false, {}},
          {0, "&Deeper", true, false, {{21, "&Far", true, false, {}}}},
          {13, "&Polygon", true, true, {}}}},
        {4, "Fullscreen &preview\tF9", true, false, {}},
        {5, "&Pan again", true, false, {}},
    };
}

struct MenuRun {
    QWidget owner;
    std::vector<UINT> commands;
    std::vector<UINT> selected;
    int initCalls = 0;
    BitmapMenuOwner callbacks() {
        BitmapMenuOwner o;
        o.command = [this](UINT id) { commands.push_back(id); };
        o.initMenuPopup = [this](BitmapMenu&) { ++initCalls; };
        o.menuSelect = [this](UINT id, bool) { selected.push_back(id); };
        // Every unknown character is answered with true; the keyboard test expects the menu then
        // to close without a command.
        o.menuChar = [](char) { return true; };
        return o;
    }
    // Runs the menu; `steps` act on it once it shows.
    BOOL track(CQxBitmapMenu2& menu, std::function<void(CQxBitmapMenu2&)> steps) {
        // A zero timer fires only inside the event loop that TrackPopupMenu runs, so the steps act
        // on the shown menu; the menu is captured by reference and must outlive the call.
        QTimer::singleShot(0, [&menu, steps] { steps(menu); });
        const BOOL result = menu.TrackPopupMenu(0, 100, 100, &owner, callbacks());
        // Commands are posted; without this the commands vector would still be empty.
        QApplication::processEvents(); // the posted command
        return result;
    }
};

void key(QWidget& w, int k, const QString& text = {}) {
    // The event is sent straight to the widget, so it is handled before key returns.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(&w, &press);
}

} // namespace

TEST(BitmapMenu, PlacementPrefersTheFirstFitAndStaysOnTheScreen) {
    const QRect desk(0, 0, 1280, 1024);
    const QSize size(200, 300);
    struct Case {
        const char* what;
        QPoint at;
        QPoint expected;
    } cases[] = {
        {"right-below", {100, 100}, {100, 100}},
        {"near the bottom-right corner: left and above", {1250, 1000}, {1050, 700}},
        {"near the right edge: left-below", {1250, 100}, {1050, 100}},
        {"near the bottom: right-above", {100, 1000}, {100, 700}},
        {"right-below, low on the screen", {100, 600}, {100, 600}},
    };
    // At (1250, 1000) a 200 by 300 menu fits neither right (1450 > 1280) nor below (1300 > 1024),
    // so it goes left and above: (1250 - 200, 1000 - 300) = (1050, 700).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceTopLevelMenu(desk, c.at, size), c.expected);
    }
    // A menu taller than the screen's free space either way is moved back onto it: shown
    // right-below and left to overflow, its last items would lie past the screen's edge, out
    // of the mouse's reach. The view's menu of ten rows (200 pixels high) opened half-way down
    // a screen 340 pixels high is one.
    EXPECT_EQ(PlaceTopLevelMenu(desk, {100, 600}, QSize(200, 700)), QPoint(100, 324));
    // The check above fits neither below (600 + 700 > 1024) nor above, so the menu rises until its
    // bottom meets the screen's: 1024 - 700 = 324. This one does the same on x: 1280 - 1275 = 5.
    EXPECT_EQ(PlaceTopLevelMenu(desk, {1270, 10}, QSize(1275, 100)), QPoint(5, 10));
    const QRect low(0, 0, 960, 340);
    const QPoint placed = PlaceTopLevelMenu(low, {150, 175}, QSize(250, 200));
    // 175 + 200 > 340 and 175 - 200 < 0, so y becomes 340 - 200 = 140.
    EXPECT_EQ(placed, QPoint(150, 140));
    EXPECT_TRUE(low.contains(QRect(placed, QSize(250, 200))));

    const QRect item(500, 400, 150, 20);
    // A sub-menu starts at the item's right edge, 500 + 150, level with its top.
    EXPECT_EQ(PlaceSubMenu(desk, item, size), QPoint(650, 400));
    // Past the bottom (900 + 300 > 1024), it is lifted to end at the item's bottom: 920 - 300 =
    // 620.
    EXPECT_EQ(PlaceSubMenu(desk, QRect(500, 900, 150, 20), size), QPoint(650, 620));
    // Too far right (1250 + 200 > 1280), it opens left of the item: 1100 - 200 = 900. In the next
    // check both 1200 + 300 and 100 - 300 overflow, so x is pulled back to 1280 - 300 = 980.
    EXPECT_EQ(PlaceSubMenu(desk, QRect(1100, 400, 150, 20), size), QPoint(900, 400));
    // Fits neither right nor left: right-below, then back onto the screen.
    EXPECT_EQ(PlaceSubMenu(desk, QRect(100, 400, 1100, 20), QSize(300, 200)), QPoint(980, 400));
}

TEST(BitmapMenu, ClickingAnItemPostsItsCommandOnce) {
    MenuRun run;
    CQxBitmapMenu2 menu(16, 0, CQxBitmapMenu2::DefaultSidebar(), FALSE);
    menu.Attach(SampleMenu());
    EXPECT_TRUE(run.track(menu, [](CQxBitmapMenu2& m) {
        CBitmapMenuStrip* strip = m.Strip();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ItemRect(3).center()); // separator: nothing
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ItemRect(2).center()); // disabled: nothing
        EXPECT_TRUE(m.isVisible());
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ItemRect(1).center());
    }));
    EXPECT_EQ(run.commands, std::vector<UINT>{2});
    EXPECT_FALSE(menu.isVisible());
    // Only the top level was shown, so initMenuPopup ran once.
    EXPECT_EQ(run.initCalls, 1);
    // No owner: nothing is shown.
    EXPECT_FALSE(menu.TrackPopupMenu(0, 0, 0, nullptr, run.callbacks()));
}

TEST(BitmapMenu, TwoLevelsDeepOneCommandAndEveryLevelCloses) {
    MenuRun run;
    CQxBitmapMenu2 menu(16, 0, CQxBitmapMenu2::DefaultSidebar(), FALSE);
    menu.Attach(SampleMenu());
    // QPointer lets the final checks accept a sub-menu that has been deleted by then.
    QPointer<CQxBitmapMenu2> first, second;
    run.track(menu, [&](CQxBitmapMenu2& m) {
        CBitmapMenuStrip* strip = m.Strip();
        QTest::mouseMove(strip, strip->ItemRect(4).center()); // hover opens the sub-menu
        first = m.OpenChild();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        // The sub-menu stands right of its item.
        EXPECT_GE(first->x(), strip->mapToGlobal(strip->ItemRect(4).topLeft()).x() + 50);
        // RunItem on index 1, the "Deeper" entry, opens its sub-menu instead of running a command.
        first->RunItem(1, false);
        second = first->OpenChild();
        ASSERT_NE(second, nullptr);
        second->RunItem(0, false);
    });
    EXPECT_EQ(run.commands, std::vector<UINT>{21});
    QApplication::processEvents();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(second.isNull() || !second->isVisible());
    // One initMenuPopup for each level shown: the menu and its two sub-menus.
    EXPECT_EQ(run.initCalls, 3);
}

TEST(BitmapMenu, KeyboardNavigationMnemonicsAndEscape) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, QString>> keys;
        std::vector<UINT> commands;
    } cases[] = {
        {"Down, Down, Return runs the second item",
         {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}},
         {2}},
        {"Up starts at the last item", {{Qt::Key_Up, {}}, {Qt::Key_Return, {}}}, {5}},
        {"Down wraps past the last item", {{Qt::Key_Up, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}}, {1}},
        {"a single mnemonic runs its item", {{Qt::Key_Z, "z"}}, {1}},
        {"two items share P: the first is highlighted", {{Qt::Key_P, "p"}, {Qt::Key_Return, {}}}, {2}},
        {"a sub-menu's mnemonic opens it, its first item hot",
         {{Qt::Key_M, "m"}, {Qt::Key_Return, {}}},
         {11}},
        {"Right on a sub-menu item opens it",
         {{Qt::Key_Down, {}},
          {Qt::Key_Down, {}},
          {Qt::Key_Down, {}},
          {Qt::Key_Right, {}},
          {Qt::Key_Down, {}},
          {Qt::Key_Right, {}},
          {Qt::Key_Return, {}}},
         {21}},
        {"Left closes a sub-menu", {{Qt::Key_M, "m"}, {Qt::Key_Left, {}}, {Qt::Key_Z, "z"}}, {1}},
        {"a disabled item's mnemonic does nothing", {{Qt::Key_D, "d"}, {Qt::Key_Escape, {}}}, {}},
        {"Escape closes without a command", {{Qt::Key_Escape, {}}}, {}},
        {"an unknown character asks the owner, who closes", {{Qt::Key_Q, "q"}}, {}},
    };
    // Down first lands on index 0, and in the Right case the third Down reaches the sub-menu at
    // index 4, so Down passes over the disabled entry and the separator. The owner's true answer
    // to "q" closes the menu.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRun run;
        CQxBitmapMenu2 menu(16, 0, CQxBitmapMenu2::DefaultSidebar(), FALSE);
        menu.Attach(SampleMenu());
        run.track(menu, [&](CQxBitmapMenu2& m) {
            for (const auto& [k, text] : c.keys)
                key(m, k, text);
            // Cases that leave the menu open are closed here so TrackPopupMenu returns.
            if (m.isVisible())
                m.CloseAll();
        });
        EXPECT_EQ(run.commands, c.commands);
        EXPECT_FALSE(menu.isVisible());
    }
}

TEST(BitmapMenu, LooksLikeAMenu) {
    MenuRun run;
    CQxBitmapMenu2 menu(16, 0, CQxBitmapMenu2::DefaultSidebar(), FALSE);
    menu.Attach(SampleMenu());
    // ShowAt returns with the menu shown, so the test sets the hot item and grabs it directly.
    menu.ShowAt(10, 10, &run.owner, run.callbacks());
    menu.Strip()->SetHotItem(0);
    QApplication::processEvents();
    const QImage image = menu.grab().toImage();
    KeepTestPicture(image, "bitmap-menu");
    ASSERT_EQ(image.width(), menu.width());
    // The sidebar band on the left, the highlighted first row, the menu colour below it.
    const QColor band = image.pixelColor(8, image.height() / 2);
    EXPECT_LT(band.red(), 100);
    EXPECT_GT(band.blue(), band.red());
    // ItemRect is in the strip's coordinates; adding the strip's position moves it into the
    // menu's, matching the grabbed image.
    const QRect hot = menu.Strip()->ItemRect(0).translated(menu.Strip()->pos());
    EXPECT_EQ(image.pixelColor(hot.right() - 2, hot.center().y()), menu.palette().color(QPalette::Highlight));
    const QRect plain = menu.Strip()->ItemRect(5).translated(menu.Strip()->pos());
    EXPECT_EQ(image.pixelColor(plain.right() - 2, plain.top() + 1), menu.palette().color(QPalette::Window));
    EXPECT_GT(menu.width(), 16 + 100);
    // Closing here leaves no menu shown after the test.
    menu.CloseAll();
}
