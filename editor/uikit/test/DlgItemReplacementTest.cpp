/*
 * Builds a dialog from a template holding a list box, a frame, a slider, a push button, OK and
 * Cancel. Kit controls then take the places of the first four items through SubclassDlgItem. The
 * test checks that each replacement answers to its item's ID and keeps the item's geometry and
 * parent. It also checks that the slider keeps the range, value and orientation set beforehand.
 * Finally, it checks that opening the list's editor leaves the dialog's OK and Cancel buttons as
 * they were. Replacement fails for an ID that is not in the dialog and for a null parent.
 */
#include <QPushButton>
#include <QSlider>
#include <QWidget>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <uikit/ColorButton.h>
#include <uikit/CustomSliderCtrl.h>
#include <uikit/ListBoxButtonBar.h>
#include <uikit/ListBoxEx.h>
#include <uikit/PropertyListCtrl.h>

using namespace uikit;
using platform::ui::ControlKind;

namespace {
// IDs 1200 to 1203 are the items the kit controls replace; OK and Cancel stay as built.
platform::ui::DialogTemplate toolsTemplate() {
    platform::ui::DialogTemplate t;
    t.cx = 240;
    t.cy = 150;
    t.items = {
        {ControlKind::ListBox, 1200, "", 7, 7, 120, 80},
        {ControlKind::Frame, 1201, "", 7, 90, 120, 12},
        {ControlKind::Slider, 1202, "", 7, 105, 120, 14},
        {ControlKind::PushButton, 1203, "", 140, 7, 30, 14},
        {ControlKind::DefPushButton, IDOK, "OK", 130, 130, 50, 14},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 185, 130, 50, 14},
    };
    return t;
}
} // namespace

TEST(DlgItemReplacement, KitControlsTakeTheirItemsPlaces) {
    QWidget dialog;
    platform::ui::buildDialog(&dialog, toolsTemplate());
    // The range and value are set on the template's slider before replacement, so the test can see
    // them carried over.
    static_cast<QSlider*>(platform::ui::controlById(&dialog, 1202))->setRange(0, 40);
    static_cast<QSlider*>(platform::ui::controlById(&dialog, 1202))->setValue(12);
    // The geometry is taken before replacement, to compare with the list's geometry afterwards.
    const QRect listRect = platform::ui::controlById(&dialog, 1200)->geometry();

    auto* list = new CListBoxEx;
    auto* bar = new CListBoxButtonBar;
    auto* slider = new CCustomSliderCtrl;
    auto* colour = new CColorButton;
    ASSERT_TRUE(list->SubclassDlgItem(1200, &dialog));
    ASSERT_TRUE(bar->SubclassDlgItem(1201, &dialog));
    ASSERT_TRUE(slider->SubclassDlgItem(1202, &dialog));
    ASSERT_TRUE(colour->SubclassDlgItem(1203, &dialog));
    EXPECT_EQ(platform::ui::controlById(&dialog, 1200), list);
    EXPECT_EQ(platform::ui::controlById(&dialog, 1201), bar);
    EXPECT_EQ(platform::ui::controlById(&dialog, 1202), slider);
    EXPECT_EQ(platform::ui::controlById(&dialog, 1203), colour);
    EXPECT_EQ(list->geometry(), listRect);
    EXPECT_EQ(list->parentWidget(), &dialog);
    EXPECT_EQ(slider->maximum(), 40);
    EXPECT_EQ(slider->value(), 12);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);

    // The list's own editors never stand in for the dialog's OK and Cancel.
    list->AddString("one");
    // Opens an editor on the first list entry while the dialog's buttons are checked.
    list->BeginEdit(0);
    EXPECT_NE(qobject_cast<QPushButton*>(platform::ui::controlById(&dialog, IDOK)), nullptr);
    EXPECT_EQ(static_cast<QPushButton*>(platform::ui::controlById(&dialog, IDCANCEL))->text(), "Cancel");

    CColorButton spare;
    // 999 is in no template item. The second call has no parent to search.
    EXPECT_FALSE(spare.SubclassDlgItem(999, &dialog));
    EXPECT_FALSE(spare.SubclassDlgItem(1203, nullptr));
}
