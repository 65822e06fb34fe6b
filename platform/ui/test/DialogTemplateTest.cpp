/*
 * Checks how dialog units become pixels and how Qt widgets are built from a resource-style dialog
 * template. MulDiv does the rounding. DialogUnits holds the base units measured on the dialog font
 * and scales x by baseX/4 and y by baseY/8. buildDialog places each item and returns the units it
 * used, and controlById, controlId and radioGroup find controls again afterwards. The font tests
 * check that Windows face names map onto installed families.
 */
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <platform/WindowsFonts.h>

using namespace platform::ui;

namespace {

TEST(DialogUnitsTest, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {308, 6, 4, 462}, {210, 13, 8, 341}, {5, 13, 8, 8},          {3, 13, 8, 5},
        {-3, 13, 8, -5},  {3, -13, 8, -5},   {1, 1, 2, 1},           {-1, 1, 2, -1},
        {7, 0, 3, 0},     {1, 2, 0, -1},     {2000000000, 3, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << "*" << c.b << "/" << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

TEST(DialogUnitsTest, DialogUnitsToPixels) {
    // The classic base units of the 8-point dialog font at 96 dpi.
    const DialogUnits units(6, 13);
    // With base units 6 and 13, x and width scale by 6/4 and y and height by 13/8, each rounded on
    // its own. So 7 gives 10.5, rounded to 11, and 97 gives 145.5, rounded to 146, while 5 gives
    // 8.125, rounded to 8, and 170 gives 276.25, rounded to 276.
    EXPECT_EQ(units.toPixels(7, 5, 97, 170), QRect(11, 8, 146, 276));
    EXPECT_EQ(units.toPixels(114, 24, 187, 151), QRect(171, 39, 281, 245));
    EXPECT_EQ(units.toPixelsX(308), 462);
    EXPECT_EQ(units.toPixelsY(210), 341);
    EXPECT_EQ(units.toPixelsX(0), 0);
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheDialogFont) {
    // The Windows face is asked for, but the font resolves to an installed family, so the base
    // units are measured on DejaVu Sans.
    const QFont font = dialogFont("MS Sans Serif", 8);
    EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans");
    const DialogUnits units(font);
    // Only a range is checked for baseX, since the average character width depends on the
    // installed font; baseY is exactly the font's line height.
    EXPECT_GE(units.baseX(), 4);
    EXPECT_LE(units.baseX(), 12);
    EXPECT_EQ(units.baseY(), QFontMetrics(font).height());
    // A bigger font gives bigger units.
    const DialogUnits big(dialogFont("MS Sans Serif", 16));
    EXPECT_GT(big.baseX(), units.baseX());
    EXPECT_GT(big.baseY(), units.baseY());
}

TEST(DialogTemplateTest, ControlsArePlacedByDialogUnitsAndFoundById) {
    DialogTemplate t;
    t.caption = "Settings";
    t.cx = 308;
    t.cy = 210;
    // Each item gives kind, id, text, then x, y, width and height in dialog units, with optional
    // style flags. ITEM_HIDDEN and WS_DISABLED show up below as a hidden frame and a disabled
    // button.
    t.items = {
        {ControlKind::Frame, 1166, "", 114, 24, 187, 151, ITEM_HIDDEN},
        {ControlKind::DefPushButton, IDOK, "OK", 41, 188, 50, 14},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 98, 188, 50, 14},
        {ControlKind::PushButton, 1059, "&Apply", 159, 188, 50, 14, WS_DISABLED},
        {ControlKind::LeftText, -1, "Use this &object && that:", 7, 5, 97, 10},
        {ControlKind::DropDownList, 1270, "", 7, 20, 97, 80},
    };
    QDialog dialog;
    const DialogUnits units = buildDialog(&dialog, t);
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    // The dialog's size comes from cx and cy through the same units buildDialog returned.
    EXPECT_EQ(dialog.size(), QSize(units.toPixelsX(308), units.toPixelsY(210)));
    EXPECT_EQ(QFontInfo(dialog.font()).family(), "DejaVu Sans");

    QWidget* frame = controlById(&dialog, 1166);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry(), units.toPixels(114, 24, 187, 151));
    EXPECT_TRUE(frame->isHidden());
    auto* ok = qobject_cast<QPushButton*>(controlById(&dialog, IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), units.toPixels(41, 188, 50, 14));
    EXPECT_FALSE(controlById(&dialog, 1059)->isEnabled());
    EXPECT_EQ(controlId(controlById(&dialog, 1270)), 1270);
    EXPECT_EQ(controlById(&dialog, 1270)->y(), units.toPixelsY(20));
    // A drop-down list's template height covers its open list, so the widget is given less height
    // than the 80 units asked for.
    EXPECT_LT(controlById(&dialog, 1270)->height(), units.toPixelsY(80)) << "a combo shows its edit height";
    EXPECT_EQ(controlById(&dialog, 4711), nullptr);
    EXPECT_EQ(controlById(&dialog, -1), nullptr) << "static items have no id to find";
    auto labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    // A single & marks a mnemonic and is dropped, while && stands for one literal ampersand. The
    // frame is no QLabel, so the text item is the only label.
    EXPECT_EQ(labels[0]->text(), "Use this object & that:");

    // The zero-delay timer fires only after exec has started its own event loop, so the click
    // lands on the running dialog. OK ends it as Accepted, and Cancel, on a second run of the same
    // dialog, ends it as Rejected.
    QTimer::singleShot(0, ok, [ok] { ok->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    auto* cancel = qobject_cast<QPushButton*>(controlById(&dialog, IDCANCEL));
    QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

// A WS_GROUP item starts a group that runs until the next WS_GROUP item or the first control that
// is no radio button. A radio button after the check box stands alone, and asking from a non-radio
// gives an empty list.
TEST(DialogTemplateTest, RadioGroupsEndAtTheNextGroupOrNonRadio) {
    DialogTemplate t;
    t.cx = t.cy = 100;
    t.items = {
        {ControlKind::RadioButton, 1294, "Modules", 0, 0, 50, 10, WS_GROUP},
        {ControlKind::RadioButton, 1295, "Inventory", 0, 10, 50, 10},
        {ControlKind::RadioButton, 1300, "Other group", 0, 20, 50, 10, WS_GROUP},
        {ControlKind::RadioButton, 1301, "Its second", 0, 30, 50, 10},
        {ControlKind::CheckBox, 1027, "Check", 0, 40, 50, 10},
        {ControlKind::RadioButton, 1302, "After the check", 0, 50, 50, 10},
    };
    QWidget dialog;
    buildDialog(&dialog, t);
    auto ids = [&](int first) {
        std::vector<int> out;
        for (QWidget* w : radioGroup(&dialog, first))
            out.push_back(controlId(w));
        return out;
    };
    EXPECT_EQ(ids(1294), (std::vector<int>{1294, 1295}));
    EXPECT_EQ(ids(1300), (std::vector<int>{1300, 1301}));
    EXPECT_EQ(ids(1302), (std::vector<int>{1302}));
    EXPECT_TRUE(ids(1027).empty());
}

TEST(WindowsFontsTest, WindowsFacesMapToInstalledOnes) {
    struct Case {
        const char* windows;
        const char* installed;
    } cases[] = {{"Arial", "DejaVu Sans"},
                 {"verdana", "DejaVu Sans"},
                 {"MS Sans Serif", "DejaVu Sans"},
                 {"Courier New", "DejaVu Sans Mono"},
                 {"Times New Roman", "DejaVu Serif"},
                 {"DejaVu Serif", "DejaVu Serif"}};
    // The substitutions are installed first so that a plain QFont with a Windows face also
    // resolves through Qt; the lookup ignores case, as "verdana" shows.
    installFontSubstitutions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(mappedFontFamily(c.windows), c.installed);
        EXPECT_EQ(QFontInfo(windowsFont(c.windows, -12)).family(), c.installed) << "installed here";
        EXPECT_EQ(QFontInfo(QFont(c.windows)).family(), c.installed) << "through Qt's substitution";
    }
    // The wait screen's font: Verdana, 36 high, bold, italic.
    const QFont wait = windowsFont("Verdana", -36, 700, true);
    // A negative height is a pixel size, as in a Windows font request, and weight 700 becomes
    // QFont::Bold.
    EXPECT_EQ(wait.pixelSize(), 36);
    EXPECT_EQ(wait.weight(), QFont::Bold);
    EXPECT_TRUE(wait.italic());
    // A positive height is the cell height: the font fits in it.
    const QFont cell = windowsFont("Arial", 20);
    // The check allows one pixel above the 20 asked for.
    EXPECT_LE(QFontMetrics(cell).height(), 21);
    // A weight of 0 asks for the default weight, which comes out as Normal.
    EXPECT_EQ(windowsFont("Arial", 0, 0).weight(), QFont::Normal);
}

} // namespace
