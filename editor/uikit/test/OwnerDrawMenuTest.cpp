/*
 * Exercises the owner-drawn menu helper through its own entry points: a fixture loads image strips
 * keyed by command id, then measures items and paints them into off-screen images whose pixels the
 * tests count or compare. The last test converts a real menu bar with ConvertToOwnerDraw and
 * checks styles, stored properties and the painted width. Measuring and drawing share the
 * fixture's loaded images, so whether an id has an image decides both the item's size and what is
 * painted in its left column.
 */
#include "TestPictures.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <gtest/gtest.h>
#include <uikit/IconLibrary.h>
#include <uikit/OwnerDrawMenu.h>

using namespace uikit;

namespace {

// kOpen and kSave get 16-pixel images and kWide a 24-pixel one, while kExit has none, so it takes
// the image-less path in measuring and drawing.
constexpr UINT kOpen = 57601, kSave = 57603, kExit = 57665, kWide = 40000;

// A menu object with 16-pixel images for Open and Save and a 24-pixel one for kWide.
struct MenuFixture {
    COwnerDrawMenu menu;
    MenuFixture() {
        const UINT ids[] = {kOpen, kSave};
        const QImage strip = IconLibrary::Strip({"open", "save"});
        // Both image arguments get the same strip; an empty image in either one makes LoadImages
        // return false, as a later test shows.
        EXPECT_TRUE(menu.LoadImages(strip, strip, 16, 16, ids, 2));
        const UINT wide[] = {kWide};
        const QImage big = IconLibrary::Strip({"gallery"}, 24);
        EXPECT_TRUE(menu.LoadImages(big, big, 24, 24, wide, 1));
    }
    MEASUREITEMSTRUCT measure(UINT id, const QString& text) const {
        MEASUREITEMSTRUCT m;
        m.itemID = id;
        m.itemData = text;
        // MeasureItem fills itemWidth and itemHeight in place; only the id and the text are set
        // beforehand.
        menu.MeasureItem(&m);
        return m;
    }
    QImage draw(UINT id, const QString& text, bool selected, bool grayed, bool checked = false) const {
        QImage image(160, 20, QImage::Format_RGB32);
        QPainter p(&image);
        DRAWITEMSTRUCT d;
        d.itemID = id;
        d.itemData = text;
        // The item rectangle is the whole 160 by 20 image, so pixel positions in the tests are
        // positions within the item.
        d.rcItem = image.rect();
        d.selected = selected;
        d.grayed = grayed;
        d.checked = checked;
        d.hDC = &p;
        menu.DrawItem(&d);
        return image;
    }
};

// Counts exact colour matches over an inclusive rectangle: QRect's right and bottom are the last
// pixels inside it.
int countColour(const QImage& image, QColor colour, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += QColor(image.pixel(x, y)) == colour;
    return n;
}

} // namespace

TEST(OwnerDrawMenu, MeasuredSizesFollowTheTextAndTheImage) {
    MenuFixture f;
    const QFontMetrics metrics(f.menu.MenuFont());
    const int text = metrics.horizontalAdvance("Exit"); // the mnemonic's "&" is not drawn
    struct Case {
        UINT id;
        int extra;
        int minHeight;
    };
    // Beside the text: the 23 pixels it is drawn right of and its 8-pixel right margin, also
    // where the image column alone (21, or a 24-pixel image + 2) would be narrower.
    for (const Case& c : {Case{kExit, 31, 19}, Case{kOpen, 31, 19}, Case{kWide, 31, 26}}) {
        SCOPED_TRACE(c.id);
        const MEASUREITEMSTRUCT m = f.measure(c.id, "E&xit");
        // itemWidth leaves out the check-mark width, so adding it back gives the full row; for
        // "E&xit" that is the advance of "Exit" plus 31 in all three cases, with or without an
        // image.
        EXPECT_EQ(m.itemWidth + COwnerDrawMenu::CheckMarkWidth(), text + c.extra);
        // Heights must reach 19 with no image or a 16-pixel one and 26 with the 24-pixel one, and
        // never fall below the font's line height.
        EXPECT_GE(m.itemHeight, c.minHeight);
        EXPECT_GE(m.itemHeight, metrics.height());
    }
    // The accelerator after the tab is part of the width.
    EXPECT_GT(f.measure(kOpen, "&Open...\tCtrl+O").itemWidth, f.measure(kOpen, "&Open...").itemWidth + 20);
}

TEST(OwnerDrawMenu, LoadingTheSameIdAgainKeepsTheLastRecordAndMissingStripsFail) {
    MenuFixture f;
    const UINT ids[] = {kSave};
    const QImage other = IconLibrary::Strip({"cut"});
    // Reloading kSave replaces its picture with "cut"; the draw below must show the new one.
    EXPECT_TRUE(f.menu.LoadImages(other, other, 16, 16, ids, 1));
    const QImage drawn = f.draw(kSave, "&Save", false, false);
    QImage cutOnMenu(16, 16, QImage::Format_RGB32);
    // Expected picture: the "cut" image over the menu background, taken from the drawn item's
    // corner, to be compared where the item puts its image, 2 pixels in from the left and the top.
    cutOnMenu.fill(drawn.pixel(0, 0));
    QPainter(&cutOnMenu).drawImage(0, 0, other);
    EXPECT_EQ(drawn.copy(2, 2, 16, 16), cutOnMenu);
    EXPECT_FALSE(f.menu.LoadImages(QImage(), other, 16, 16, ids, 1));
    EXPECT_FALSE(f.menu.LoadImages(other, QImage(), 16, 16, ids, 1));
}

TEST(OwnerDrawMenu, SelectionDisabledTextAndCheckMarks) {
    MenuFixture f;
    const QPalette palette = QApplication::palette();
    const QColor highlight = palette.color(QPalette::Highlight);
    // Without an image the highlight covers the whole item; with one the image keeps its
    // background.
    const QImage plain = f.draw(kExit, "E&xit", true, false);
    // Pixel 1 lies in the image column, which for an item without an image is highlighted along
    // with the text.
    EXPECT_EQ(QColor(plain.pixel(1, 10)), highlight);
    const QImage imaged = f.draw(kOpen, "&Open", true, false);
    EXPECT_EQ(QColor(imaged.pixel(0, 10)), palette.color(QPalette::Window));
    EXPECT_EQ(QColor(imaged.pixel(25, 1)), highlight);
    EXPECT_EQ(QColor(imaged.pixel(1, 1)), QColor(Qt::white)); // the raised frame round the image

    // Disabled: embossed (white and shadow) when not selected, button face when selected.
    const QRect text(23, 0, 120, 20);
    const QImage grey = f.draw(kExit, "E&xit", false, true);
    EXPECT_GT(countColour(grey, Qt::white, text), 5);
    EXPECT_GT(countColour(grey, QColor(128, 128, 128), text), 5);
    const QImage greySelected = f.draw(kExit, "E&xit", true, true);
    EXPECT_EQ(countColour(greySelected, Qt::white, text), 0);

    // A check mark only where there is no image.
    const QRect imageArea(2, 2, 16, 16);
    EXPECT_GT(countColour(f.draw(kExit, "E&xit", false, false, true), Qt::black, imageArea), 5);
    EXPECT_EQ(f.draw(kOpen, "&Open", false, false, true).copy(imageArea),
              f.draw(kOpen, "&Open", false, false, false).copy(imageArea));
}

TEST(OwnerDrawMenu, ConvertingTheBarTwiceKeepsEveryCommandOwnerDrawnWithItsText) {
    QMainWindow frame;
    QMenu* file = frame.menuBar()->addMenu("&File");
    QAction* open = file->addAction("&Open...\tCtrl+O");
    open->setData(kOpen);
    QAction* save = file->addAction("&Save\tCtrl+S");
    save->setData(kSave);
    file->addSeparator();
    QMenu* recent = file->addMenu("Recent");
    QAction* first = recent->addAction("1 level.rif");
    first->setData(57616);
    QAction* exit = file->addAction("E&xit");
    exit->setData(kExit);
    exit->setEnabled(false);
    QAction* wire = file->addAction("&Wireframe");
    wire->setCheckable(true);
    wire->setChecked(true);

    MenuFixture f;
    // The second call must also succeed; every check below holds after both.
    ASSERT_TRUE(f.menu.ConvertToOwnerDraw(frame.menuBar()));
    ASSERT_TRUE(f.menu.ConvertToOwnerDraw(frame.menuBar()));
    // Converted menus get their own style, and the sub-menu Recent shares the File menu's style.
    EXPECT_NE(file->style(), frame.style());
    EXPECT_EQ(recent->style(), file->style());
    EXPECT_EQ(open->text(), "&Open...\tCtrl+O");
    // Command text stays unchanged on the action, with a qmOwnerDrawText property added; a
    // sub-menu's own action gets none.
    EXPECT_TRUE(open->property("qmOwnerDrawText").isValid());
    EXPECT_FALSE(recent->menuAction()->property("qmOwnerDrawText").isValid());

    // A hot item makes the grab show the highlight counted below; adjustSize lays the menu out
    // before it is grabbed.
    file->setActiveAction(save);
    file->adjustSize();
    const QImage image = file->grab().toImage();
    KeepTestPicture(image, "OwnerDrawMenu");
    // The menu is wide enough for the widest measured item.
    EXPECT_GE(file->width(), f.measure(kOpen, open->text()).itemWidth + COwnerDrawMenu::CheckMarkWidth());
    EXPECT_GT(countColour(image, QApplication::palette().color(QPalette::Highlight), image.rect()), 100);
}
