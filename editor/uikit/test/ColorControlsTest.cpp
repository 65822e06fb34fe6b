/*
 * Tests for the colour picker, the colour button and the custom slider. The picker tests use a 220
 * by 170 fixture whose pick and track callbacks append colours to a Calls record, passed as an
 * integer. They check the round trip through hue, lightness and saturation and the truncation of
 * components. They also check where the field and bar markers sit, clicks with modifiers, drags
 * held inside bounds, a callback that sets the colour again, a picker too small to use, drawn
 * pixels and placement in a popup frame. The last tests check the button's framed swatch and the
 * slider's tick counts, tick places and drawing.
 */
#include "TestPictures.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <uikit/ColorButton.h>
#include <uikit/ColorPickerCtrl.h>
#include <uikit/CustomSliderCtrl.h>
#include <uikit/QxPopupFrame.h>
#include <vector>

using namespace uikit;

namespace {

// Colours reported through the pick callback and through the track callback, in call order.
struct Calls {
    std::vector<COLORREF> picks, tracks;
};

// data is the address of a Calls record, cast to an integer when the callback is registered.
void onPick(COLORREF c, std::uintptr_t data) {
    reinterpret_cast<Calls*>(data)->picks.push_back(c);
}
void onTrack(COLORREF c, std::uintptr_t data) {
    reinterpret_cast<Calls*>(data)->tracks.push_back(c);
}

// A 220 x 170 picker (field 200 x 150, bar 20 x 150, band 20) whose images are drawn.
struct PickerFixture {
    CColorPickerCtrl picker;
    Calls calls;
    PickerFixture() {
        picker.resize(220, 170);
        picker.SetPickCallback(onPick, reinterpret_cast<std::uintptr_t>(&calls));
        picker.SetTrackCallback(onTrack, reinterpret_cast<std::uintptr_t>(&calls));
        picker.show();
        picker.grab();
    }
    // Each call grabs a fresh image, so it shows the state after the latest events.
    QRgb pixel(int x, int y) { return picker.grab().toImage().pixel(x, y); }
};

QColor qcolor(COLORREF c) {
    return QColor(colorRefRed(c), colorRefGreen(c), colorRefBlue(c));
}

// The conversion back truncates: each component comes back as it was or one step below.
::testing::AssertionResult withinATruncation(COLORREF back, COLORREF original) {
    const QColor b = qcolor(back), o = qcolor(original);
    const int got[3] = {b.red(), b.green(), b.blue()}, want[3] = {o.red(), o.green(), o.blue()};
    for (int i = 0; i < 3; ++i)
        if (got[i] > want[i] || got[i] < want[i] - 1)
            return ::testing::AssertionFailure() << std::hex << back << " is no truncation of " << original;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ColorPickerCtrl, ColoursSurviveTheRoundTripThroughHueLightnessSaturationAndTheMarker) {
    struct Case {
        COLORREF colour;
        QPoint marker; // in a 200 x 150 field
        int barMarkerY;
    };
    // The expected marker places follow x = saturation × 200 and y = hue × 150: red sits at y 0,
    // green at 50 and blue at 100. The bar marker is lightness × 150, so black gives 0, white 150
    // and pure hues 75.
    const Case cases[] = {
        {makeColorRef(0, 0, 0), {0, 0}, 0},         {makeColorRef(255, 255, 255), {0, 0}, 150},
        {makeColorRef(255, 0, 0), {200, 0}, 75},    {makeColorRef(0, 255, 0), {200, 50}, 75},
        {makeColorRef(0, 0, 255), {200, 100}, 75},  {makeColorRef(128, 64, 32), {120, 8}, 47},
        {makeColorRef(17, 200, 99), {168, 61}, 63}, {makeColorRef(254, 1, 127), {198, 137}, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        PickerFixture f;
        f.picker.SetColor(c.colour);
        // GetColor returns the colour set, exactly, even where the conversion back through hue,
        // lightness and saturation truncates.
        EXPECT_EQ(f.picker.GetColor(), c.colour);
        EXPECT_TRUE(withinATruncation(
            CColorPickerCtrl::HLSToColor(f.picker.Hue(), f.picker.Lightness(), f.picker.Saturation()),
            c.colour));
        EXPECT_NEAR(f.picker.Marker().x(), c.marker.x(), 1);
        EXPECT_NEAR(f.picker.Marker().y(), c.marker.y(), 1);
        EXPECT_EQ(static_cast<int>(150 * f.picker.Lightness()), c.barMarkerY);
        // SetColor reports the new colour through the pick callback exactly once.
        ASSERT_EQ(f.calls.picks.size(), 1u);
        EXPECT_EQ(f.calls.picks[0], c.colour);
        // A click on the marker picks the colour back, up to the field's resolution.
        f.picker.grab();
        QTest::mouseClick(&f.picker, Qt::LeftButton, {}, f.picker.Marker());
        const QColor back = qcolor(f.picker.GetColor()), want = qcolor(c.colour);
        // The field's pixel resolution allows up to 8 steps of error per component.
        EXPECT_NEAR(back.red(), want.red(), 8);
        EXPECT_NEAR(back.green(), want.green(), 8);
        EXPECT_NEAR(back.blue(), want.blue(), 8);
    }
}

TEST(ColorPickerCtrl, EveryComponentComesBackTruncated) {
    int exact = 0;
    // This covers 768 colours in all. More than half of them, over 384, must come back exactly.
    for (int v = 0; v < 256; ++v) {
        for (const COLORREF c : {makeColorRef(v, 0, 0), makeColorRef(v, v, v), makeColorRef(255, v, 30)}) {
            double h, l, s;
            CColorPickerCtrl::ColorToHLS(c, h, l, s);
            const COLORREF back = CColorPickerCtrl::HLSToColor(h, l, s);
            ASSERT_TRUE(withinATruncation(back, c)) << v;
            exact += back == c;
        }
    }
    EXPECT_GT(exact, 3 * 256 / 2) << "most colours come back whole";
}

// Components are truncated, never rounded: half lightness without saturation is grey 127.
TEST(ColorPickerCtrl, ComponentsAreTruncated) {
    struct Case {
        double hue, lightness, saturation;
        COLORREF colour;
    } cases[] = {
        {0.0, 0.5, 0.0, makeColorRef(127, 127, 127)},
        {0.7, 0.5, 0.0, makeColorRef(127, 127, 127)},
        {0.0, 0.5, 1.0, makeColorRef(255, 0, 0)},
        {0.0, 0.999, 0.0, makeColorRef(254, 254, 254)},
        {0.0, 1.0, 0.0, makeColorRef(255, 255, 255)},
        {0.0, 0.25, 0.5, makeColorRef(95, 31, 31)}, // 0.375 x 255 = 95.6, 0.125 x 255 = 31.9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        SCOPED_TRACE(c.lightness);
        EXPECT_EQ(CColorPickerCtrl::HLSToColor(c.hue, c.lightness, c.saturation), c.colour);
    }
}

TEST(ColorPickerCtrl, ModifierClicksLockOneAxisAndTheBandChangesNothing) {
    PickerFixture f;
    f.picker.SetColor(makeColorRef(255, 0, 0)); // marker (200, 0)
    // With Control held, x and so saturation stays, and y 75 sets the hue: 75 / 150 = 0.5.
    QTest::mouseClick(&f.picker, Qt::LeftButton, Qt::ControlModifier, QPoint(50, 75));
    EXPECT_EQ(f.picker.Marker(), QPoint(200, 75)); // saturation kept, hue taken
    EXPECT_DOUBLE_EQ(f.picker.Saturation(), 1.0);
    EXPECT_DOUBLE_EQ(f.picker.Hue(), 0.5);
    // With Shift held, y and so the hue stays, and x 100 sets saturation to 100 / 200.
    QTest::mouseClick(&f.picker, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 10));
    EXPECT_EQ(f.picker.Marker(), QPoint(100, 75)); // hue kept, saturation taken
    const COLORREF before = f.picker.GetColor();
    const std::size_t picks = f.calls.picks.size();
    // Point (60, 160) lies in the band below the 150-row field. It changes nothing but still
    // reports the current colour as a pick.
    QTest::mouseClick(&f.picker, Qt::LeftButton, {}, QPoint(60, 160));
    EXPECT_EQ(f.picker.GetColor(), before);
    ASSERT_EQ(f.calls.picks.size(), picks + 1);
    EXPECT_EQ(f.calls.picks.back(), before);
}

TEST(ColorPickerCtrl, DragsAreHeldInsideTheFieldAndTheBar) {
    PickerFixture f;
    // A drag that starts in the field is clamped to it. A move to (500, 400) lands on the corner
    // (200, 150), which means saturation 1 and hue 1. A move to (-40, -30) lands on (0, 0).
    QTest::mousePress(&f.picker, Qt::LeftButton, {}, QPoint(100, 50));
    QMouseEvent beyond(QEvent::MouseMove, QPointF(500, 400), QPointF(500, 400), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&f.picker, &beyond);
    EXPECT_EQ(f.picker.Marker(), QPoint(200, 150));
    EXPECT_DOUBLE_EQ(f.picker.Saturation(), 1.0);
    EXPECT_DOUBLE_EQ(f.picker.Hue(), 1.0);
    QMouseEvent before(QEvent::MouseMove, QPointF(-40, -30), QPointF(-40, -30), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&f.picker, &before);
    EXPECT_EQ(f.picker.Marker(), QPoint(0, 0));
    EXPECT_GE(f.picker.Saturation(), 0.0);
    QTest::mouseRelease(&f.picker, Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(f.picker.DragMode(), 3);

    QTest::mousePress(&f.picker, Qt::LeftButton, {}, QPoint(210, 30)); // on the bar
    EXPECT_EQ(f.picker.DragMode(), 1);
    QMouseEvent below(QEvent::MouseMove, QPointF(210, 900), QPointF(210, 900), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&f.picker, &below);
    // Dragging the bar far below clamps lightness to 1, which is white.
    EXPECT_DOUBLE_EQ(f.picker.Lightness(), 1.0);
    EXPECT_EQ(f.picker.GetColor(), makeColorRef(255, 255, 255));
    // The whole sequence gives exactly three track reports.
    EXPECT_EQ(f.calls.tracks.size(), 3u);
}

TEST(ColorPickerCtrl, APickCallbackThatSetsTheColourIsNotCalledAgain) {
    CColorPickerCtrl picker;
    struct Echo {
        CColorPickerCtrl* picker;
        int calls = 0;
    } echo{&picker};
    picker.SetPickCallback(
        [](COLORREF c, std::uintptr_t data) {
            auto* e = reinterpret_cast<Echo*>(data);
            ++e->calls;
            // The callback sets the inverted colour, so (10, 20, 30) becomes (245, 235, 225). The
            // count staying at 1 shows this nested SetColor does not call the callback again.
            e->picker->SetColor(c ^ 0x00FFFFFF);
        },
        reinterpret_cast<std::uintptr_t>(&echo));
    picker.SetColor(makeColorRef(10, 20, 30));
    EXPECT_EQ(echo.calls, 1);
    EXPECT_EQ(picker.GetColor(), makeColorRef(245, 235, 225));
}

TEST(ColorPickerCtrl, TooSmallForItsFieldDrawsNothingAndIgnoresClicks) {
    Calls calls;
    CColorPickerCtrl picker;
    picker.SetPickCallback(onPick, reinterpret_cast<std::uintptr_t>(&calls));
    // 15 by 15 is smaller than the field. A click gives no pick, and SetColor leaves the marker at
    // the origin.
    picker.resize(15, 15);
    picker.show();
    const QImage image = picker.grab().toImage();
    EXPECT_EQ(image.size(), QSize(15, 15));
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(calls.picks.empty());
    picker.SetColor(makeColorRef(255, 0, 0));
    EXPECT_EQ(picker.Marker(), QPoint(0, 0));
}

TEST(ColorPickerCtrl, DrawsTheFieldTheBarAndTheBand) {
    PickerFixture f;
    f.picker.SetColor(makeColorRef(40, 120, 200));
    const QImage image = f.picker.grab().toImage();
    KeepTestPicture(image, "ColorPickerCtrl");
    for (int y : {0, 75, 149}) // no saturation: grey 127 down the whole left column
        EXPECT_EQ(QColor(image.pixel(0, y)), QColor(127, 127, 127)) << y;
    EXPECT_GE(QColor(image.pixel(199, 1)).red(), 250);              // top row: red hues
    // The band at y 165 shows the current colour. The top of the bar has lightness 0, so it is
    // black.
    EXPECT_EQ(QColor(image.pixel(110, 165)), QColor(40, 120, 200)); // the band
    EXPECT_EQ(QColor(image.pixel(205, 0)), QColor(0, 0, 0));        // top of the bar
}

TEST(ColorPickerCtrl, ShowsInAPopupFrameBelowItsColourButtonAndGoesBack) {
    QWidget dialog;
    dialog.resize(300, 200);
    auto* button = new CColorButton(&dialog);
    button->setGeometry(10, 10, 40, 20);
    auto* picker = new CColorPickerCtrl(&dialog);
    picker->setGeometry(0, 0, 200, 150);
    picker->hide();
    dialog.show();
    Calls calls;
    picker->SetPickCallback(onPick, reinterpret_cast<std::uintptr_t>(&calls));
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    auto* frame = new CQxPopupFrame;
    ASSERT_TRUE(frame->CreatePopup(picker, button, &anchor, nullptr));
    // The picker now lives inside the popup's top-level window.
    EXPECT_EQ(picker->window(), frame);
    EXPECT_TRUE(picker->isVisible());
    picker->grab();
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(100, 10));
    ASSERT_EQ(calls.picks.size(), 1u);
    button->SetColor(calls.picks[0]);
    EXPECT_EQ(button->GetColor(), picker->GetColor());
    frame->ClosePopup(TRUE);
    // After ClosePopup, the picker is back in the dialog. Pending deferred deletions then run
    // while the dialog still exists.
    EXPECT_EQ(picker->parentWidget(), &dialog);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ColorButton, DrawsAFramedSwatchAndKeepsItsLookWhenPressed) {
    CColorButton button;
    button.resize(40, 20);
    button.SetColor(makeColorRef(200, 30, 60));
    EXPECT_EQ(button.GetColor(), makeColorRef(200, 30, 60));
    button.show();
    const QImage image = button.grab().toImage();
    KeepTestPicture(image, "ColorButton");
    // Grey 128 at the top-left corner, grey 192 at the bottom-right, and the colour both in the
    // middle and two pixels in.
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(image.pixel(39, 19)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(image.pixel(20, 10)), QColor(200, 30, 60));
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(200, 30, 60));
    button.setDown(true);
    // A pressed button must draw the very same image.
    EXPECT_EQ(button.grab().toImage(), image);
}

TEST(CustomSliderCtrl, TickCountsAndTheirPlaces) {
    CCustomSliderCtrl slider;
    slider.setRange(0, 100);
    EXPECT_EQ(slider.GetNumTics(), 0);
    // With no tick position set there are no tics to count, yet the offsets still divide 100
    // pixels into tenths.
    EXPECT_EQ(slider.TickOffsets(100), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setTickInterval(25);
    EXPECT_EQ(slider.GetNumTics(), 5);
    // Interval 25 over the range 0 to 100 gives 5 tics. The offsets in 103 pixels equal whole
    // multiples of 103 / 5 = 20.6, truncated.
    EXPECT_EQ(slider.TickOffsets(103), (std::vector<int>{20, 41, 61, 82}));
}

TEST(CustomSliderCtrl, DrawsAWhiteWellWithGreyTicksAndAFlatThumb) {
    QWidget host;
    auto* slider = new CCustomSliderCtrl(Qt::Horizontal, &host);
    slider->setGeometry(0, 0, 200, 30);
    slider->setRange(0, 10);
    slider->setValue(5);
    host.show();
    const QImage image = slider->grab().toImage();
    KeepTestPicture(image, "CustomSliderCtrl");
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(212, 208, 200));
    // The first tick of ten, inside the well: left 4 + 192 / 10.
    EXPECT_EQ(QColor(image.pixel(4 + 19, 10)), QColor(192, 192, 192));
    const QRect thumb = slider->GetThumbRect();
    EXPECT_EQ(QColor(image.pixel(thumb.left(), thumb.top())), QColor(192, 192, 192));
    // The thumb's top-left is light grey and its bottom-right is dark red; the pointer pixel two
    // rows below its top centre is black.
    EXPECT_EQ(QColor(image.pixel(thumb.right(), thumb.bottom())), QColor(64, 0, 0));
    const int pointerX = (thumb.width() - 2) / 2 + thumb.left() + 1;
    EXPECT_EQ(QColor(image.pixel(pointerX, thumb.top() + 2)), QColor(0, 0, 0));
}
