/*
 * Drives the property list control through real mouse clicks and its public calls, checking row
 * layout and scrolling, each editor kind, the change notices it sends its parent, and drawing.
 * ListFixture puts the list in a shown parent window whose message handler records every
 * WM_USER_PROPERTYCHANGED notice by its row id; tests lay the list out with a grab before
 * clicking, so row rectangles exist. ScriptedPrompts swaps in a scripted backend for the colour,
 * font, file and folder dialogs for the lifetime of one test. Notices are posted, not sent, so
 * tests read them only through takeNotices.
 */
#include "TestPictures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <platform/ScriptedPrompts.h>
#include <platform/WindowMessages.h>
#include <uikit/ImageStripCtrl.h>
#include <uikit/PropertyListCtrl.h>

using namespace uikit;

namespace {

// A list in a parent window that records the change notices it is posted.
struct ListFixture {
    QWidget parent;
    // The fixture never deletes the list itself.
    CPropertyListCtrl* list = new CPropertyListCtrl;
    std::vector<WPARAM> notices;

    explicit ListFixture(int height = 200) {
        parent.resize(400, height + 20);
        list->Create(0, QRect(0, 0, 360, height), &parent, 1500);
        // Only the notice's WPARAM, the row id, is kept; every message, recorded or not, is
        // answered with 0.
        platform::ui::setMessageHandler(&parent, [this](UINT message, WPARAM w, LPARAM) -> LRESULT {
            if (message == WM_USER_PROPERTYCHANGED)
                notices.push_back(w);
            return 0;
        });
        parent.show();
    }
    std::vector<WPARAM> takeNotices() {
        // Notices are posted, so they must be delivered before the vector is read; exchange
        // empties it, so each call returns only the notices since the previous one.
        QCoreApplication::sendPostedEvents();
        return std::exchange(notices, {});
    }
    // Grabbing paints the list once, which lays it out so value and button rectangles are valid.
    void layout() { list->grab(); }
    void clickValue(UINT id) {
        layout();
        CPropertyListItem* item = list->FindItem(id);
        QTest::mouseClick(list, Qt::LeftButton, {}, item->GetValueRect().center());
    }
    void clickButton(UINT id) {
        layout();
        QTest::mouseClick(list, Qt::LeftButton, {}, list->FindItem(id)->GetButtonRect().center());
    }
    // Clicking at (1, 1), away from the value column, ends the open editor, which commits its
    // text.
    void clickAway() { QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(1, 1)); }
    QLineEdit* edit() { return list->findChild<QLineEdit*>(); }
};

struct ScriptedPrompts {
    std::shared_ptr<platform::ui::ScriptedPromptBackend> backend =
        std::make_shared<platform::ui::ScriptedPromptBackend>();
    ScriptedPrompts() { platform::ui::setPromptBackend(backend); }
    // The backend is cleared on destruction so later tests get no leftover script.
    ~ScriptedPrompts() { platform::ui::setPromptBackend(nullptr); }
};

} // namespace

TEST(PropertyListCtrl, TenRowsInAHundredPixelsShowFiveAndScroll) {
    ListFixture f(100);
    for (int i = 0; i < 10; ++i)
        f.list->AddItem(("Row " + std::to_string(i)).c_str(), PROPKIND_TEXT, 0);
    f.layout();
    // Rows are numbered from 1: rows 1 to 5 are on view at first, row 6 is not.
    EXPECT_EQ(f.list->GetVisibleRows(), 5);
    EXPECT_TRUE(f.list->IsItemVisible(5));
    EXPECT_FALSE(f.list->IsItemVisible(6));
    QScrollBar* bar = f.list->ScrollBar();
    EXPECT_TRUE(bar->isVisibleTo(f.list));
    // The scroll range runs over row numbers, 1 to 10.
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->value(), 1);
    QRect row;
    ASSERT_TRUE(f.list->GetItemRect(2, &row));
    EXPECT_EQ(row, QRect(3, 19, 351, 15));

    f.list->OnVScroll(SB_BOTTOM);
    // Bottom puts the last five rows on view, first row 10 - 5 + 1 = 6; further line-down or
    // thumb-track moves keep it there.
    EXPECT_EQ(f.list->GetFirstRow(), 6);
    f.list->OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(f.list->GetFirstRow(), 6); // held at the last page
    EXPECT_EQ(bar->value(), 10);
    f.list->OnVScroll(SB_THUMBTRACK);
    EXPECT_EQ(f.list->GetFirstRow(), 6);
    f.list->OnVScroll(SB_PAGEUP);
    // A page up moves the first row back four, from 6 to 2, one fewer than the five on view; the
    // bar's value then reads 4.
    EXPECT_EQ(f.list->GetFirstRow(), 2);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_FALSE(f.list->IsItemVisible(1));

    // Removing rows shrinks the range with them; ids are not reused.
    for (UINT id = 1; id <= 4; ++id)
        f.list->RemoveItem(id);
    f.layout();
    EXPECT_EQ(f.list->GetItemCount(), 6);
    EXPECT_EQ(bar->maximum(), 6);
    // Ids keep counting after removals: ten were given, so the next is 11; RemoveAllItems starts
    // them again at 1 and hides the bar.
    EXPECT_EQ(f.list->AddItem("Row 10", PROPKIND_TEXT, 0), 11u);
    f.list->RemoveAllItems();
    f.layout();
    EXPECT_FALSE(bar->isVisibleTo(f.list));
    EXPECT_EQ(f.list->AddItem("again", PROPKIND_TEXT, 0), 1u);
}

TEST(PropertyListCtrl, TypedEditorsCommitWhenTheClickGoesElsewhere) {
    struct Case {
        UINT kind;
        const char* typed;
        std::string text;
        int intValue;
        LONG longValue;
    };
    // Integer kinds read a leading sign after spaces and stop at the first non-digit, so "
    // -42abc" gives -42 and "nothing" gives 0; 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    // Number kinds leave the text empty.
    const Case cases[] = {
        {PROPKIND_TEXT, "hello", "hello", 0, 0}, {PROPKIND_FILE, "/tmp/a.rif", "/tmp/a.rif", 0, 0},
        {PROPKIND_FOLDER, "/tmp", "/tmp", 0, 0}, {PROPKIND_INT, "  -42abc", "", -42, 0},
        {PROPKIND_INT, "nothing", "", 0, 0},     {PROPKIND_LONG, "+123456", "", 0, 123456},
        {PROPKIND_LONG, "4294967297", "", 0, 1}, // the 32-bit result wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ListFixture f;
        // With a row before it, the row under test gets id 2, and the notice must carry that id.
        f.list->AddItem("Before", PROPKIND_TEXT, 0);
        const UINT id = f.list->AddItem("Value", c.kind, 0);
        f.list->SetItemInt(id, 7);
        f.clickValue(id);
        ASSERT_NE(f.edit(), nullptr);
        if (c.kind == PROPKIND_INT) {
            // An integer editor opens showing the stored value.
            EXPECT_EQ(f.edit()->text(), "7");
        }
        // Opening an editor by itself posts no notice.
        EXPECT_TRUE(f.takeNotices().empty());
        f.edit()->setText(c.typed);
        f.clickAway();
        EXPECT_EQ(f.edit(), nullptr);
        std::string text;
        int i = 0;
        LONG l = 0;
        f.list->GetItemText(id, text);
        f.list->GetItemInt(id, &i);
        f.list->GetItemLong(id, &l);
        EXPECT_EQ(text, c.text);
        // SetItemInt's 7 stays for every kind except an integer edit, while the long value is kept
        // apart and stays 0 unless a long edit sets it.
        EXPECT_EQ(i, c.kind == PROPKIND_INT ? c.intValue : 7);
        EXPECT_EQ(l, c.longValue);
        // The commit removes the editor and posts exactly one notice, carrying the row's id.
        EXPECT_EQ(f.takeNotices(), std::vector<WPARAM>{id});
    }
}

// A file or folder row holds a path as the system's bytes: opening its editor and leaving it
// unchanged keeps them, even when they are no UTF-8; a typed path is written as file names are.
TEST(PropertyListCtrl, PathRowsKeepTheirBytesThroughTheEditor) {
    // In the first two cases the stored bytes are not valid UTF-8 and nothing is typed; in the
    // third the typed text replaces them, and its non-ASCII characters come back as two-byte UTF-8
    // sequences.
    const struct {
        UINT kind;
        std::string bytes;
        const char16_t* typed; // null: left as shown
        std::string text;
    } cases[] = {
        {PROPKIND_FILE, "/opt/Gr\xfcn/tool", nullptr, "/opt/Gr\xfcn/tool"},
        {PROPKIND_FOLDER, "/work/\xe9t\xe9", nullptr, "/work/\xe9t\xe9"},
        {PROPKIND_FOLDER, "/work/\xe9t\xe9", u"/work/\u00e9t\u00e9", "/work/\xc3\xa9t\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        ListFixture f;
        const UINT id = f.list->AddItem("Path", c.kind, 0);
        f.list->SetItemText(id, c.bytes.c_str());
        f.clickValue(id);
        ASSERT_NE(f.edit(), nullptr);
        if (c.typed)
            f.edit()->setText(QString::fromUtf16(c.typed));
        f.clickAway();
        std::string text;
        f.list->GetItemText(id, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST(PropertyListCtrl, ReadingWhileEditingTakesTheEditorsTextIntoItsOwnRow) {
    ListFixture f;
    const UINT a = f.list->AddItem("A", PROPKIND_TEXT, 0);
    const UINT b = f.list->AddItem("B", PROPKIND_TEXT, 0);
    f.list->SetItemText(a, "first");
    f.list->SetItemText(b, "second");
    f.clickValue(b);
    f.edit()->setText("typed");
    std::string text;
    // While B's editor is open, reading B by label returns the editor's text, not the stored
    // "second".
    ASSERT_TRUE(f.list->GetItemTextByLabel("B", text));
    EXPECT_EQ(text, "typed");
    f.list->GetItemText(a, text);
    EXPECT_EQ(text, "first");
    // Opening another row's editor closes the first, which keeps its own text.
    f.clickValue(a);
    f.list->GetItemText(b, text);
    EXPECT_EQ(text, "typed");
    f.list->GetItemText(a, text);
    EXPECT_EQ(text, "first");
    // Only B's commit posts a notice; A's editor is still open, so nothing is posted for A yet.
    EXPECT_EQ(f.takeNotices(), std::vector<WPARAM>{b});
}

TEST(PropertyListCtrl, ChoicesOpenAComboBoxThatShowsOnlyAnExactMatch) {
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        ListFixture f;
        PROPERTYITEMINFO info;
        info.label = "Mode";
        info.kind = PROPKIND_CHOICE;
        info.text = "fast";
        info.choices = {"Fast", "Slow"};
        info.editableChoice = editable;
        const UINT id = f.list->AddItem(info);
        const std::vector<std::string> more = {"fast"};
        // The list becomes Fast, Slow, fast: three entries, told apart only by case.
        f.list->SetItemChoices(id, &more); // appended to the choices
        f.list->SetItemText(id, "Medium");
        f.clickValue(id);
        auto* combo = f.list->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 3);
        // "Medium" matches no entry exactly, so nothing is selected; an editable box still shows
        // the text, a fixed one shows nothing.
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(combo->currentText(), editable ? "Medium" : "");
        combo->setCurrentIndex(1);
        f.clickAway();
        std::string text;
        f.list->GetItemText(id, text);
        // Choosing index 1 and clicking away commits that entry's text.
        EXPECT_EQ(text, "Slow");
    }
}

TEST(PropertyListCtrl, ACheckRowTogglesAtOnceAndPostsItsNotice) {
    ListFixture f;
    const UINT id = f.list->AddItem("Enabled", PROPKIND_CHECK, 0);
    f.layout();
    const QImage before = f.list->grab().toImage();
    f.clickValue(id);
    // 9 is a sentinel, so the check shows GetItemCheck really wrote the value.
    BYTE check = 9;
    ASSERT_TRUE(f.list->GetItemCheck(id, &check));
    EXPECT_EQ(check, 1);
    EXPECT_NE(f.list->grab().toImage(), before);
    EXPECT_EQ(f.takeNotices(), std::vector<WPARAM>{id});
}

TEST(PropertyListCtrl, DialogKindsOpenOnlyFromTheirButtonAndCommitOrCancel) {
    ScriptedPrompts prompts;
    // The script holds, for each kind, one answer followed by one cancel, eight entries in all,
    // taken in call order.
    prompts.backend->answerColour(makeColorRef(1, 2, 3)).cancelColour();
    platform::ui::FontChoice font;
    font.face = "Verdana";
    font.height = 100;
    font.weight = 700;
    prompts.backend->answerFont(font).cancelFont();
    prompts.backend->answerFile("/tmp/level.rif").cancelFile();
    prompts.backend->answerFolder("/tmp").cancelFolder();

    ListFixture f;
    const UINT colour = f.list->AddItem("Colour", PROPKIND_COLOR, 0);
    const UINT fontId = f.list->AddItem("Font", PROPKIND_FONT, 0);
    const UINT file = f.list->AddItem("File", PROPKIND_FILE, 0);
    const UINT folder = f.list->AddItem("Folder", PROPKIND_FOLDER, 0);

    f.clickValue(colour); // the value area of a colour opens nothing
    f.clickValue(fontId);
    // All eight scripted entries remain, so neither value click opened a dialog.
    EXPECT_EQ(prompts.backend->remaining(), 8u);
    EXPECT_TRUE(f.takeNotices().empty());

    for (UINT id : {colour, fontId, file, folder}) {
        // The first button press for each kind takes its scripted answer.
        f.clickButton(id);
        EXPECT_EQ(f.takeNotices(), std::vector<WPARAM>{id});
        f.clickButton(id); // cancelled: nothing changes, nothing is posted
        EXPECT_TRUE(f.takeNotices().empty());
    }
    COLORREF c = 0;
    f.list->GetItemColor(colour, &c);
    EXPECT_EQ(c, makeColorRef(1, 2, 3));
    LOGFONT lf;
    f.list->GetItemFont(fontId, &lf);
    // The font answer is read back through LOGFONT with face name and weight unchanged.
    EXPECT_STREQ(lf.lfFaceName, "Verdana");
    EXPECT_EQ(lf.lfWeight, 700);
    std::string text;
    f.list->GetItemText(file, text);
    EXPECT_EQ(text, "/tmp/level.rif");
    f.list->GetItemText(folder, text);
    EXPECT_EQ(text, "/tmp");
    EXPECT_EQ(prompts.backend->remaining(), 0u);
    f.layout();
    KeepTestPicture(f.list->grab().toImage(), "PropertyListCtrl");
}

TEST(PropertyListCtrl, RemoveItemLeavesTheCallersRowToTheCaller) {
    auto mine = std::make_unique<CPropertyListItem>();
    PROPERTYITEMINFO info;
    info.label = "Mine";
    info.kind = PROPKIND_TEXT;
    info.text = "kept";
    mine->SetInfo(info);
    {
        ListFixture f;
        f.list->SetBkColor(makeColorRef(10, 20, 30));
        // The list takes the caller's row without taking it over: the row gets the list's
        // background colour, and removal only unlinks it.
        const UINT id = f.list->AddItemObject(mine.get());
        EXPECT_EQ(mine->GetBkColor(), makeColorRef(10, 20, 30));
        EXPECT_TRUE(f.list->RemoveItem(id));
        EXPECT_FALSE(f.list->HasItem(id));
        EXPECT_FALSE(f.list->RemoveItem(id));
        // Once removed, the id is unknown: a second removal and SetItemText fail, and GetItemData
        // returns 0.
        EXPECT_FALSE(f.list->SetItemText(id, "x"));
        EXPECT_EQ(f.list->GetItemData(id), 0u);
        f.list->AddItemObject(mine.get()); // a caller's row still in the list when it goes
    }
    // The row outlives the list's destruction with its text intact, so the list did not delete it.
    EXPECT_EQ(mine->GetText(), "kept");
}

TEST(PropertyListCtrl, IterationAndRecordsRoundTrip) {
    ListFixture f;
    PROPERTYITEMINFO info;
    info.label = "Size";
    info.kind = PROPKIND_INT;
    info.data = 77;
    info.intValue = -5;
    info.filter = "*.rif";
    const UINT id = f.list->AddItem(info);
    f.list->AddItem("Other", PROPKIND_TEXT, 3);
    PROPERTYITEMINFO back;
    // GetItemInfo gives back the record as added, including data and filter.
    ASSERT_TRUE(f.list->GetItemInfo(id, back));
    EXPECT_EQ(back.label, "Size");
    EXPECT_EQ(back.data, 77u);
    EXPECT_EQ(back.intValue, -5);
    EXPECT_EQ(back.filter, "*.rif");
    std::vector<std::string> labels;
    // GetNext returns the row at pos and moves pos on; the loop ends when pos becomes null after
    // the last row.
    for (POSITION pos = f.list->GetHeadPosition(); pos;)
        labels.push_back(f.list->GetNext(pos)->GetLabel());
    // Iteration follows insertion order.
    EXPECT_EQ(labels, (std::vector<std::string>{"Size", "Other"}));
}

TEST(PropertyListCtrl, DrawsEveryKindInItsRow) {
    ListFixture f(150);
    f.list->SetItemText(f.list->AddItem("Name", PROPKIND_TEXT, 0), "Viewer");
    f.list->SetItemInt(f.list->AddItem("Count", PROPKIND_INT, 0), -12);
    f.list->SetItemLong(f.list->AddItem("Size", PROPKIND_LONG, 0), 123456);
    const UINT font = f.list->AddItem("Font", PROPKIND_FONT, 0);
    const UINT colour = f.list->AddItem("Colour", PROPKIND_COLOR, 0);
    f.list->SetItemColor(colour, makeColorRef(200, 40, 40));
    f.list->SetItemText(f.list->AddItem("Command", PROPKIND_FILE, 0), "/usr/bin/viewer");
    f.list->SetItemText(f.list->AddItem("Mode", PROPKIND_CHOICE, 0), "Fast");
    f.list->SetItemCheck(f.list->AddItem("Wait", PROPKIND_CHECK, 0), TRUE);
    f.list->SetItemText(f.list->AddItem("Folder", PROPKIND_FOLDER, 0), "/tmp");
    f.list->AddItem("More", PROPKIND_TEXT, 0);
    const QImage image = f.list->grab().toImage();
    KeepTestPicture(image, "PropertyListCtrlKinds");
    EXPECT_EQ(f.list->GetVisibleRows(), 9); // rows end at y 21, 37, ... 149
    EXPECT_TRUE(f.list->ScrollBar()->isVisibleTo(f.list));
    const QRect value = f.list->FindItem(colour)->GetValueRect();
    // A colour row fills its value rectangle with the colour itself.
    EXPECT_EQ(QColor(image.pixel(value.center())), QColor(200, 40, 40));
    const QRect button = f.list->FindItem(font)->GetButtonRect();
    // The font row's button is raised: a white top-left edge and a black bottom-right one.
    EXPECT_EQ(QColor(image.pixel(button.topLeft())), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(button.bottomRight())), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(value.right() + 2, value.center().y())), QColor(192, 192, 192));
    // The label's leader dots stop where the value column starts.
    const int c = f.list->FindItem(colour)->GetValueRect().left();
    // The value column starts at 35% of 3 + 354: 357 * 0.35 = 124.95, cut to 124.
    EXPECT_EQ(c, static_cast<int>((3 + 354) * 0.35));
}
