/*
 * Widget tests for the picture list, the colour dialog and the flat button bar. Each control is
 * driven through its public calls and synthetic mouse events, and its notifications, positions and
 * values are checked against fixed numbers. The picture list tests share PictureListRig, which
 * fills a list with blank 64 by 64 bitmaps and records its click notices. The colour dialog tests
 * call OnInitDialog directly instead of running the dialog modally.
 */
#include "PolySetFixture.h"
#include "TestPictures.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <modulekit/FlatButtonBarCtrl.h>
#include <modulekit/PictureListCtrl.h>
#include <modulekit/SpecifyColorDlg.h>
#include <platform/WindowsFonts.h>
#include <uikit/ColorButton.h>
#include <uikit/CustomSliderCtrl.h>

namespace {

// bitmaps is declared before list, and members are destroyed in reverse order. So the list goes
// first, while the bitmaps it was given by raw pointer still exist.
struct PictureListRig {
    std::vector<std::unique_ptr<CDibBitmap>> bitmaps;
    CPictureListCtrl list;
    std::vector<int> clicks;
    explicit PictureListRig(int count, int width = 400) {
        list.resize(width, 140);
        list.onPictureClicked = [this](int index) { clicks.push_back(index); };
        for (int i = 0; i < count; ++i) {
            bitmaps.push_back(std::make_unique<CDibBitmap>(64, 64));
            // Captions are GRAPHICS\T0.RIM, GRAPHICS\T1.RIM and so on.
            list.AddPicture(bitmaps.back().get(), 64, 64, QString("GRAPHICS\\T%1.RIM").arg(i));
        }
    }
};

} // namespace

TEST(PictureListCtrl, MeasuresPaintsAndHitsWithOneStep) {
    // A 64 by 64 picture takes a 66 by 96 cell, and the first cell starts one pixel in.
    EXPECT_EQ(CPictureListCtrl::MeasureItem(64, 64), QSize(66, 96));
    PictureListRig rig(3);
    const std::vector<int> lefts = rig.list.ItemLefts();
    ASSERT_GE(lefts.size(), 2u);
    EXPECT_EQ(lefts[0], 1);
    // Every painted picture is hit at its own left edge and not at the gap before it.
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.list.HitTest(lefts[i]), int(i));
        // 64 pixels past the left edge still hits the same item, inside its 66-wide cell.
        EXPECT_EQ(rig.list.HitTest(lefts[i] + 64), int(i));
    }
    // One pixel before the second left edge falls in the gap, which hits nothing and returns -1.
    EXPECT_EQ(rig.list.HitTest(lefts[1] - 1), -1);
}

TEST(PictureListCtrl, ClicksNotifyOnlyForAnotherPicture) {
    PictureListRig rig(3);
    rig.list.show();
    // Picture 0 is current from the start.
    QTest::mouseClick(&rig.list, Qt::LeftButton, {}, QPoint(10, 20)); // the current one
    EXPECT_TRUE(rig.clicks.empty());
    // A click inside the second picture reports index 1 once and makes that picture current.
    QTest::mouseClick(&rig.list, Qt::LeftButton, {}, QPoint(rig.list.ItemLefts()[1] + 5, 20));
    EXPECT_EQ(rig.clicks, std::vector<int>{1});
    EXPECT_EQ(rig.list.GetCurrent(), 1);
}

// The editor's variant: a double click on another picture makes it current and sends the
// double-click notice, not the click's; on the current picture nothing. Without that notice
// the second click of a double click is a click on the picture that is current already.
TEST(PictureListCtrl, DoubleClicksNotifyInTheEditorsVariantOnly) {
    for (const bool editorVariant : {true, false}) {
        SCOPED_TRACE(editorVariant ? "editor's variant" : "studio's");
        PictureListRig rig(3);
        std::vector<int> doubles;
        // The studio's variant leaves onPictureDoubleClicked unset, and the checks below expect
        // its double click to be reported as a click instead.
        if (editorVariant)
            rig.list.onPictureDoubleClicked = [&](int index) { doubles.push_back(index); };
        rig.list.show();
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(rig.list.ItemLefts()[2] + 5, 20),
                          rig.list.mapToGlobal(QPointF(rig.list.ItemLefts()[2] + 5, 20)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&rig.list, &twice);
        EXPECT_EQ(rig.list.GetCurrent(), 2);
        EXPECT_EQ(doubles, editorVariant ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(rig.clicks, editorVariant ? std::vector<int>{} : std::vector<int>{2});
        // Picture 2 is current now, so this adds no notice of either kind and the total stays at
        // one.
        QApplication::sendEvent(&rig.list, &twice); // now on the current picture
        EXPECT_EQ(doubles.size() + rig.clicks.size(), 1u);
    }
}

TEST(PictureListCtrl, ScrollRequestsAndRemoveAll) {
    PictureListRig rig(8, 150);
    struct Step {
        CPictureListCtrl::Scroll request;
        int from, expected;
    };
    // Each row sets its own start position, so the rows are independent. For example, LineLeft
    // from 0 stays at 0, and Bottom from 0 goes to 7 with eight pictures.
    const Step steps[] = {
        {CPictureListCtrl::Scroll::PageLeft, 2, 0},  {CPictureListCtrl::Scroll::PageRight, 6, 7},
        {CPictureListCtrl::Scroll::LineRight, 7, 8}, {CPictureListCtrl::Scroll::LineLeft, 0, 0},
        {CPictureListCtrl::Scroll::Bottom, 0, 7},    {CPictureListCtrl::Scroll::Top, 5, 0}};
    for (const Step& step : steps) {
        rig.list.SetScrollPosition(step.from);
        rig.list.OnHScroll(step.request);
        EXPECT_EQ(rig.list.GetFirst(), step.expected) << int(step.request) << " from " << step.from;
    }
    rig.list.SetScrollPosition(6);
    // The list is scrolled to 6 first, so the checks below show that RemoveAll also resets the
    // first visible index.
    rig.list.RemoveAll();
    EXPECT_EQ(rig.list.GetCount(), 0);
    // Refilled with fewer pictures, the list shows them from the start.
    EXPECT_EQ(rig.list.GetFirst(), 0);
    EXPECT_EQ(rig.list.GetCurrent(), 0);
    EXPECT_EQ(rig.list.GetItemData(0), 0u);
}

// A caption goes under its picture in the lines there is room for: whole when it fits, broken
// after the path's separators, with the middle of the path left out, or as the name alone.
TEST(PictureListCtrl, CaptionsKeepTheFileNameInTheRoomTheyHave) {
    const QFontMetrics metrics(platform::ui::windowsFont("Verdana", -11, 400));
    const QString path = "GRAPHICS\\WALLS\\BRICK.RIM";
    auto wide = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    struct Case {
        int width, lines;
        QStringList expected;
    };
    // Each width is measured from the expected text with the same font, so every case is an exact
    // fit. The cases step down from the whole path to the file name alone, and the last fits one
    // path piece per line and so needs three lines.
    const Case cases[] = {
        {wide(path), 1, {path}},
        {wide("GRAPHICS\\WALLS\\"), 2, {"GRAPHICS\\WALLS\\", "BRICK.RIM"}},
        {wide("GRAPHICS\\...\\BRICK.RIM"), 1, {"GRAPHICS\\...\\BRICK.RIM"}},
        {wide("...\\BRICK.RIM"), 1, {"...\\BRICK.RIM"}},
        {wide("BRICK.RIM"), 1, {"BRICK.RIM"}},
        {std::max({wide("GRAPHICS\\"), wide("WALLS\\"), wide("BRICK.RIM")}),
         3,
         {"GRAPHICS\\", "WALLS\\", "BRICK.RIM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.lines);
        EXPECT_EQ(uikit::CPictureListCtrl::CaptionLines(path, metrics, c.width, c.lines), c.expected);
    }
    // Narrower than the name: the name shortened in its middle, never wider than the room.
    const QStringList narrow = uikit::CPictureListCtrl::CaptionLines(path, metrics, wide("BRI"), 2);
    ASSERT_EQ(narrow.size(), 1);
    EXPECT_LE(wide(narrow[0]), wide("BRI"));
    EXPECT_FALSE(narrow[0].contains("WALLS"));
    // An empty path yields one empty line rather than an empty list.
    EXPECT_EQ(uikit::CPictureListCtrl::CaptionLines("", metrics, 40, 1), QStringList{""});
}

// A picture that fits keeps its size; a taller one is scaled to leave room for its caption.
TEST(PictureListCtrl, OnlyPicturesTooTallForTheListAreScaled) {
    // The allowed picture height is the list height less 32, matching the 96-high cell for a
    // 64-high picture: 96 keeps 64, and 95 gives 63.
    EXPECT_EQ(uikit::CPictureListCtrl::ShownPictureSize(64, 64, 96), QSize(64, 64));
    EXPECT_EQ(uikit::CPictureListCtrl::ShownPictureSize(64, 64, 95), QSize(63, 63));
    // Scaling keeps the proportions: 256 by 128 into 64 high gives 128 by 64, and 8 by 256 gives 2
    // by 64.
    EXPECT_EQ(uikit::CPictureListCtrl::ShownPictureSize(256, 128, 96), QSize(128, 64));
    EXPECT_EQ(uikit::CPictureListCtrl::ShownPictureSize(8, 256, 96), QSize(2, 64));
    // At 64 high, a 1 by 4096 picture would be about 0.016 wide, so its width is kept at one
    // pixel.
    EXPECT_EQ(uikit::CPictureListCtrl::ShownPictureSize(1, 4096, 96), QSize(1, 64))
        << "never narrower than a pixel";
}

TEST(SpecifyColorDlg, ShowsAndReturnsTheColour) {
    CSpecifyColorDlg dialog;
    // Red 0xFF, green 0x80 and blue 0x00, with no alpha bits set.
    dialog.m_dwColor = 0x00FF8000;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Edit(0)->text(), "1");
    EXPECT_EQ(dialog.Edit(1)->text(), "0.501961");
    EXPECT_EQ(dialog.Edit(2)->text(), "0");
    // OnInitDialog writes m_dwColor back with alpha 0xFF.
    EXPECT_EQ(dialog.m_dwColor, 0xFFFF8000u);
    // 0.501961 times 10000 is 5019.61, truncated to 5019.
    EXPECT_EQ(dialog.Slider(1)->value(), 5019);
    EXPECT_EQ(dialog.Swatch()->GetColor(), COLORREF(0x0080FF)) << "red in the low byte";
    // setValue emits valueChanged, which runs OnSliderMoved and refreshes the fields and the
    // colour before returning.
    dialog.Slider(0)->setValue(5000);
    EXPECT_EQ(dialog.Edit(0)->text(), "0.5");
    // 0.5 times 255 is 127.5, truncated to 127. GetRed reports that byte over 255 rather than 0.5.
    EXPECT_EQ((dialog.m_dwColor >> 16) & 0xFF, 127u);
    EXPECT_FLOAT_EQ(dialog.GetRed(), 127.0f / 255.0f);
    dialog.show();
    QApplication::processEvents();
    KeepTestPicture(dialog.grab().toImage(), "specify-color");
}

TEST(SpecifyColorDlg, TypedValuesOutsideTheRangeAreClampedPerComponent) {
    struct Case {
        const char *red, *green, *blue;
        std::uint32_t expected;
    };
    // In row four, 1e9 and -1e9 pin to 255 and 0, and 0.5 gives 0x7F. In row five, 0.25 gives
    // 63.75, so 0x3F, and "abc" fails to parse, so green keeps the 0 it had after OnInitDialog.
    const Case cases[] = {{"2", "0", "0", 0xFFFF0000u},
                          {"-1", "1", "0", 0xFF00FF00u},
                          {"0", "0", "7.5", 0xFF0000FFu},
                          {"1e9", "-1e9", "0.5", 0xFFFF007Fu},
                          {"0.25", "abc", "0", 0xFF3F0000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << " " << c.green << " " << c.blue);
        CSpecifyColorDlg dialog;
        dialog.OnInitDialog();
        QTest::keyClicks(dialog.Edit(0), QString(), {});
        dialog.Edit(0)->setText(c.red);
        dialog.Edit(1)->setText(c.green);
        dialog.Edit(2)->setText(c.blue);
        // setText does not emit textEdited, so the test emits it once, after all three fields hold
        // their text, to run OnEditChanged.
        emit dialog.Edit(2)->textEdited(c.blue);
        EXPECT_EQ(dialog.m_dwColor, c.expected);
    }
}

TEST(FlatButtonBarCtrl, ReleaseOverAButtonReportsIt) {
    QWidget parent;
    auto* item = new QWidget(&parent);
    item->setGeometry(0, 0, 80, 24);
    auto* bar = new CFlatButtonBarCtrl;
    QImage face(16, 16, QImage::Format_ARGB32);
    face.fill(Qt::red);
    // Two 16-pixel faces on an 80 by 24 placeholder. The expected frame below puts the second
    // button at x 20 with a 20 by 20 frame.
    ASSERT_TRUE(bar->CreateFromItem(item, {face, face}, 16));
    std::vector<int> released;
    bar->onButtonReleased = [&](int index) { released.push_back(index); };
    parent.show();
    const QPoint centre = bar->FrameRect(1).center();
    EXPECT_EQ(bar->FrameRect(1), QRect(20, 0, 20, 20));
    // Pressing marks the button kPressed, and releasing over the same button reports it and clears
    // the flag.
    QTest::mousePress(bar, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(bar->State(1) & CFlatButtonBarCtrl::kPressed);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, centre);
    EXPECT_EQ(released, std::vector<int>{1});
    EXPECT_FALSE(bar->State(1) & CFlatButtonBarCtrl::kPressed);
    // x 70 lies past the second frame, which ends at x 40, and no press came first, so nothing is
    // reported.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(70, 10));
    EXPECT_EQ(released.size(), 1u);
}
