/*
 * Tests dialog data exchange on a dialog built from a DialogTemplate. UpdateData with FALSE loads
 * members into controls, and with TRUE it saves controls into members; DDX_ calls pick the control
 * kind and DDV_ calls check ranges. ScriptedPrompts holds the message boxes each case expects,
 * with their text and answer. Failed parses and checks must show exactly that text and make
 * UpdateData return FALSE. A last test checks that number formatting and parsing do not depend on
 * the locale.
 */
#include "UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <platform/DataExchange.h>
#include <platform/DialogTemplate.h>

using namespace platform::ui;

namespace {

// The radio order matters, because DDX_Radio counts buttons from the first one of its group.
enum : int {
    IDC_EDIT = 1000,
    IDC_EDIT2,
    IDC_CHECK,
    IDC_RADIO_A,
    IDC_RADIO_B,
    IDC_RADIO_C,
    IDC_RADIO_X,
    IDC_RADIO_Y,
    IDC_COMBO,
    IDC_COMBO_EDIT,
    IDC_LIST,
    IDC_SLIDER,
    IDC_LABEL
};

// A dialog with one control of each kind the exchange serves.
struct DialogFixture : ::testing::Test {
    QDialog dialog;
    ScriptedPrompts prompts;

    void SetUp() override {
        DialogTemplate t;
        t.caption = "Exchange";
        t.cx = 200;
        t.cy = 150;
        // WS_GROUP starts a new group. Radios A–C form one group and X–Y another, and the combo's
        // WS_GROUP closes the second group.
        t.items = {
            {ControlKind::Edit, IDC_EDIT, "", 5, 5, 60, 12},
            {ControlKind::Edit, IDC_EDIT2, "", 70, 5, 60, 12},
            {ControlKind::ThreeStateBox, IDC_CHECK, "&Use grid", 5, 20, 60, 10, WS_GROUP},
            {ControlKind::RadioButton, IDC_RADIO_A, "A", 5, 35, 30, 10, WS_GROUP},
            {ControlKind::RadioButton, IDC_RADIO_B, "B", 40, 35, 30, 10},
            {ControlKind::RadioButton, IDC_RADIO_C, "C", 75, 35, 30, 10},
            {ControlKind::RadioButton, IDC_RADIO_X, "X", 5, 50, 30, 10, WS_GROUP},
            {ControlKind::RadioButton, IDC_RADIO_Y, "Y", 40, 50, 30, 10},
            {ControlKind::DropDownList, IDC_COMBO, "", 5, 65, 80, 60, WS_GROUP},
            {ControlKind::DropDownEdit, IDC_COMBO_EDIT, "", 90, 65, 80, 60},
            {ControlKind::ListBox, IDC_LIST, "", 5, 85, 80, 40},
            {ControlKind::Slider, IDC_SLIDER, "", 90, 85, 80, 15},
            {ControlKind::LeftText, IDC_LABEL, "Static", 90, 105, 80, 10},
        };
        buildDialog(&dialog, t);
        for (const char* s : {"Perspective", "Top", "Front", "Side"})
            combo(IDC_COMBO)->addItem(s);
        for (const char* s : {"one", "two", "three"})
            combo(IDC_COMBO_EDIT)->addItem(s);
        for (const char* s : {"Vessid", "Clasper", "Queen"})
            static_cast<QListWidget*>(controlById(&dialog, IDC_LIST))->addItem(s);
        // The 0–200 range lets both the loaded 150 and the later 7 fit.
        static_cast<QSlider*>(controlById(&dialog, IDC_SLIDER))->setRange(0, 200);
    }
    QLineEdit* edit(int id = IDC_EDIT) { return static_cast<QLineEdit*>(controlById(&dialog, id)); }
    QComboBox* combo(int id) { return static_cast<QComboBox*>(controlById(&dialog, id)); }
    QRadioButton* radio(int id) { return static_cast<QRadioButton*>(controlById(&dialog, id)); }

    // Saves IDC_EDIT into value, then runs the optional extra step with the same exchange. That
    // step is usually a DDV check, which sees the value just parsed.
    template <class T> BOOL save(T& value, std::function<void(CDataExchange*, T&)> more = {}) {
        return UpdateData(&dialog, TRUE, [&](CDataExchange* dx) {
            DDX_Text(dx, IDC_EDIT, value);
            if (more)
                more(dx, value);
        });
    }
};

TEST_F(DialogFixture, NumbersRoundTripThroughTheEdit) {
    int i = -42;
    double d = 0.1;
    float f = 1.0f / 3.0f;
    BYTE b = 255;
    UINT u = 4000000000u;
    ASSERT_TRUE(UpdateData(&dialog, FALSE, [&](CDataExchange* dx) {
        DDX_Text(dx, IDC_EDIT, i);
        DDX_Text(dx, IDC_EDIT2, d);
    }));
    EXPECT_EQ(edit()->text(), "-42");
    EXPECT_EQ(edit(IDC_EDIT2)->text(), "0.1");
    UpdateData(&dialog, FALSE, [&](CDataExchange* dx) { DDX_Text(dx, IDC_EDIT, f); });
    // As a float, 1/3 shows six significant digits.
    EXPECT_EQ(edit()->text(), "0.333333") << "floats show six significant digits";
    UpdateData(&dialog, FALSE, [&](CDataExchange* dx) { DDX_Text(dx, IDC_EDIT, b); });
    EXPECT_EQ(edit()->text(), "255");
    UpdateData(&dialog, FALSE, [&](CDataExchange* dx) { DDX_Text(dx, IDC_EDIT, u); });
    // 4000000000 does not fit an int but fits a UINT, so it is shown in full.
    EXPECT_EQ(edit()->text(), "4000000000");

    // Leading and trailing spaces are accepted around a number.
    edit()->setText("  17 ");
    ASSERT_TRUE(save(i));
    EXPECT_EQ(i, 17);
    edit()->setText("2.5e3");
    ASSERT_TRUE(save(d));
    EXPECT_EQ(d, 2500.0);
    EXPECT_TRUE(prompts->transcript().empty());
}

struct ParseCase {
    const char* text;
    bool ok;
    const char* message; // when not ok
};

TEST_F(DialogFixture, BadEntriesShowTheLibraryTextAndStopTheExchange) {
    // Empty text, trailing letters, an inner space, hex, a value past the int range and a decimal
    // are all refused with the ParseInt text.
    const ParseCase ints[] = {
        {"12", true, ""},
        {"-0", true, ""},
        {"+5", true, ""},
        {"", false, ddx_text::ParseInt},
        {"12abc", false, ddx_text::ParseInt},
        {"1 2", false, ddx_text::ParseInt},
        {"0x10", false, ddx_text::ParseInt},
        {"3000000000", false, ddx_text::ParseInt},
        {"1.5", false, ddx_text::ParseInt},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.text);
        edit()->setText(c.text);
        // The answer is scripted before the save, so remaining() being 0 afterwards shows exactly
        // one message was shown.
        if (!c.ok)
            prompts->answerMessage(IDOK, c.message);
        int value = 99;
        EXPECT_EQ(save(value), c.ok ? TRUE : FALSE);
        if (!c.ok) {
            EXPECT_EQ(value, 99) << "a failed exchange leaves the member alone";
        }
        EXPECT_EQ(prompts->remaining(), 0u);
    }
    const ParseCase reals[] = {
        {"0.5", true, ""},
        {" -1e-3", true, ""},
        {"abc", false, ddx_text::ParseReal},
        {"1,5", false, ddx_text::ParseReal},
        {"nan", false, ddx_text::ParseReal},
        {"inf", false, ddx_text::ParseReal},
        {"", false, ddx_text::ParseReal},
    };
    for (const auto& c : reals) {
        SCOPED_TRACE(c.text);
        edit()->setText(c.text);
        if (!c.ok)
            prompts->answerMessage(IDOK, c.message);
        double value = 0;
        EXPECT_EQ(save(value), c.ok ? TRUE : FALSE);
        EXPECT_EQ(prompts->remaining(), 0u);
    }
    const ParseCase unsigneds[] = {
        {"0", true, ""}, {"-1", false, ddx_text::ParseUInt}, {"4294967296", false, ddx_text::ParseUInt}};
    for (const auto& c : unsigneds) {
        SCOPED_TRACE(c.text);
        edit()->setText(c.text);
        if (!c.ok)
            prompts->answerMessage(IDOK, c.message);
        UINT value = 0;
        EXPECT_EQ(save(value), c.ok ? TRUE : FALSE);
    }
    edit()->setText("256");
    // A BYTE refuses 256, and the message names the range 0–255.
    prompts->answerMessage(IDOK, "Please enter an integer between 0 and 255.");
    BYTE byte = 0;
    EXPECT_FALSE(save(byte));

    // Every message was an exclamation box with OK, captioned with the program's title.
    for (const auto& r : prompts->transcript()) {
        EXPECT_EQ(r.type, MB_ICONEXCLAMATION);
        EXPECT_EQ(r.caption, "Quillmere");
    }
}

TEST_F(DialogFixture, RangeChecksNameTheRange) {
    // The dialog must be shown and exposed before focus can move to the failing edit.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    edit()->setText("150");
    prompts->answerMessage(IDOK, "Please enter an integer between 1 and 100.");
    int value = 0;
    // The parse of 150 succeeds, so the failure comes from the DDV check that runs after it.
    EXPECT_FALSE(save<int>(value, [](CDataExchange* dx, int& v) { DDV_MinMaxInt(dx, v, 1, 100); }));
    EXPECT_TRUE(edit()->hasFocus()) << "the focus goes to the offending edit";
    EXPECT_EQ(edit()->selectedText(), "150");

    edit()->setText("3");
    prompts->answerMessage(IDOK, "Please enter a number between 0.5 and 2.5.");
    float f = 0;
    EXPECT_FALSE(save<float>(f, [](CDataExchange* dx, float& v) { DDV_MinMaxFloat(dx, v, 0.5f, 2.5f); }));
    edit()->setText("0.1");
    prompts->answerMessage(IDOK, "Please enter a number between 0.1 and 10000.");
    double d = 0;
    EXPECT_TRUE(save<double>(d, [](CDataExchange* dx, double& v) { DDV_MinMaxDouble(dx, v, 0.1, 10000.0); }));
    // The scripted message is still waiting because 0.1 is in range. It is used by the 0.0999 save
    // just below, which falls under the minimum.
    EXPECT_EQ(prompts->remaining(), 1u) << "in range: no message";
    edit()->setText("0.0999");
    EXPECT_FALSE(
        save<double>(d, [](CDataExchange* dx, double& v) { DDV_MinMaxDouble(dx, v, 0.1, 10000.0); }));

    std::string text;
    edit()->setText("abcdef");
    prompts->answerMessage(IDOK, "Please enter no more than 5 characters.");
    EXPECT_FALSE(save<std::string>(text, [](CDataExchange* dx, std::string& v) { DDV_MaxChars(dx, v, 5); }));
    // Loading limits the edit instead.
    UpdateData(&dialog, FALSE, [&](CDataExchange* dx) {
        DDX_Text(dx, IDC_EDIT, text);
        DDV_MaxChars(dx, text, 5);
    });
    // When loading, DDV_MaxChars sets the edit's maximum length to 5 instead of checking the text.
    EXPECT_EQ(edit()->maxLength(), 5);
    // Range checks do nothing while loading.
    EXPECT_TRUE(UpdateData(&dialog, FALSE, [](CDataExchange* dx) {
        int v = 1000;
        DDX_Text(dx, IDC_EDIT, v);
        DDV_MinMaxInt(dx, v, 0, 10);
    }));
    // No message was needed even though 1000 is above 10, because the check did not run while
    // loading.
    EXPECT_EQ(prompts->remaining(), 0u);
}

TEST_F(DialogFixture, ChecksRadiosListsAndSliders) {
    // Loading check 2 gives a partly checked box, radio1 2 checks the third button, radio2 -1
    // checks none, and cbIndex 1 selects "Top".
    int check = 2, radio1 = 2, radio2 = -1, cbIndex = 1, lbIndex = 2, slider = 150;
    // "typed" is not an item, so the editable combo shows it as plain text.
    std::string cbText = "tw", cbEdit = "typed";
    ASSERT_TRUE(UpdateData(&dialog, FALSE, [&](CDataExchange* dx) {
        DDX_Check(dx, IDC_CHECK, check);
        DDX_Radio(dx, IDC_RADIO_A, radio1);
        DDX_Radio(dx, IDC_RADIO_X, radio2);
        DDX_CBIndex(dx, IDC_COMBO, cbIndex);
        DDX_CBString(dx, IDC_COMBO_EDIT, cbEdit);
        DDX_LBIndex(dx, IDC_LIST, lbIndex);
        DDX_Slider(dx, IDC_SLIDER, slider);
    }));
    EXPECT_EQ(static_cast<QCheckBox*>(controlById(&dialog, IDC_CHECK))->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(radio(IDC_RADIO_C)->isChecked());
    EXPECT_FALSE(radio(IDC_RADIO_A)->isChecked());
    EXPECT_FALSE(radio(IDC_RADIO_X)->isChecked()) << "the second group shows none";
    EXPECT_FALSE(radio(IDC_RADIO_Y)->isChecked());
    EXPECT_EQ(combo(IDC_COMBO)->currentText(), "Top");
    EXPECT_EQ(combo(IDC_COMBO_EDIT)->currentText(), "typed");

    // The user changes things; the two radio groups stay apart.
    QTest::mouseClick(radio(IDC_RADIO_Y), Qt::LeftButton);
    QTest::mouseClick(radio(IDC_RADIO_A), Qt::LeftButton);
    static_cast<QCheckBox*>(controlById(&dialog, IDC_CHECK))->setCheckState(Qt::Checked);
    combo(IDC_COMBO)->setCurrentIndex(3);
    static_cast<QSlider*>(controlById(&dialog, IDC_SLIDER))->setValue(7);
    ASSERT_TRUE(UpdateData(&dialog, TRUE, [&](CDataExchange* dx) {
        DDX_Check(dx, IDC_CHECK, check);
        DDX_Radio(dx, IDC_RADIO_A, radio1);
        DDX_Radio(dx, IDC_RADIO_X, radio2);
        DDX_CBIndex(dx, IDC_COMBO, cbIndex);
        // Saving a string from the drop-down list gives the text of the selected item, "Side".
        DDX_CBString(dx, IDC_COMBO, cbText);
        DDX_LBIndex(dx, IDC_LIST, lbIndex);
        DDX_Slider(dx, IDC_SLIDER, slider);
    }));
    EXPECT_EQ(check, 1);
    EXPECT_EQ(radio1, 0);
    EXPECT_EQ(radio2, 1);
    EXPECT_EQ(cbIndex, 3);
    EXPECT_EQ(cbText, "Side");
    // The list was not touched, so the loaded index 2 comes back.
    EXPECT_EQ(lbIndex, 2);
    EXPECT_EQ(slider, 7);

    // A combo string selects the first entry starting with it, in any case.
    std::string prefix = "fr";
    // The prefix "fr" matches "Front" regardless of case.
    UpdateData(&dialog, FALSE, [&](CDataExchange* dx) { DDX_CBString(dx, IDC_COMBO, prefix); });
    EXPECT_EQ(combo(IDC_COMBO)->currentText(), "Front");
    std::string exact = "Fro";
    UpdateData(&dialog, FALSE, [&](CDataExchange* dx) { DDX_CBStringExact(dx, IDC_COMBO, exact); });
    EXPECT_EQ(combo(IDC_COMBO)->currentText(), "Front") << "no exact match: unchanged";
    std::string label;
    // A static control can be read back as text, and it gives its label.
    UpdateData(&dialog, TRUE, [&](CDataExchange* dx) { DDX_Text(dx, IDC_LABEL, label); });
    EXPECT_EQ(label, "Static");
}

TEST_F(DialogFixture, AMissingControlIsAProgrammingError) {
    int v = 0;
    // An id with no control, and a control of the wrong kind for the call, both throw
    // std::invalid_argument.
    EXPECT_THROW(UpdateData(&dialog, FALSE, [&](CDataExchange* dx) { DDX_Text(dx, 4242, v); }),
                 std::invalid_argument);
    EXPECT_THROW(UpdateData(&dialog, FALSE, [&](CDataExchange* dx) { DDX_Check(dx, IDC_EDIT, v); }),
                 std::invalid_argument);
}

TEST(NumberTextTest, FormatAndParseIgnoreTheLocale) {
    EXPECT_EQ(formatFloat(0.1f), "0.1");
    // Floats keep six significant digits, so 1234567 turns into exponent form.
    EXPECT_EQ(formatFloat(1234567.0f), "1.23457e+06");
    EXPECT_EQ(formatFloat(100.0f), "100");
    EXPECT_EQ(formatDouble(0.1), "0.1");
    // Doubles keep 15 significant digits.
    EXPECT_EQ(formatDouble(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(formatDouble(-2.5), "-2.5");
    double d = 0;
    EXPECT_TRUE(parseDouble("\t3.25 ", d));
    EXPECT_EQ(d, 3.25);
    EXPECT_FALSE(parseDouble("+", d));
    // 1e999 overflows a double and is refused.
    EXPECT_FALSE(parseDouble("1e999", d));
    long long l = 0;
    // The smallest long long is accepted, while one more than the largest is refused.
    EXPECT_TRUE(parseLongLong("-9223372036854775808", l));
    EXPECT_FALSE(parseLongLong("9223372036854775808", l));
    EXPECT_FALSE(parseLongLong("+-1", l));
    EXPECT_FALSE(parseLongLong("-", l));
}

} // namespace
