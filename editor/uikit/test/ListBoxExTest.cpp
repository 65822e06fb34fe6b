/*
 * Drives the in-place editing list (CToolListBox) and its button bar inside a dialog. It covers
 * renaming by F2, committing and cancelling, removing by empty text, Delete or the bar, adding
 * with the New button, and moving by keys, bar and drag. It also covers focus reports and the
 * placeholder entry. Each change posts a notice to the dialog whose WPARAM is the list's control
 * id and whose LPARAM is the entry index. ListFixture collects these notices, and take() flushes
 * posted events before handing them over.
 */
#include "TestPictures.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>
#include <platform/WindowMessages.h>
#include <uikit/CtrlMsgInfo.h>
#include <uikit/InPlaceButton.h>
#include <uikit/InPlaceEdit.h>
#include <uikit/ListBoxButtonBar.h>
#include <uikit/ListBoxEx.h>
#include <uikit/ToolListBox.h>

using namespace uikit;

namespace {

struct Notice {
    UINT message;
    WPARAM id;
    LPARAM index;
    // The defaulted == lets EXPECT_EQ compare whole lists of notices.
    bool operator==(const Notice&) const = default;
};

// Printed as an offset from WM_USER so failures read as message numbers.
std::ostream& operator<<(std::ostream& out, const Notice& n) {
    return out << "{WM_USER+" << (n.message - WM_USER) << ", " << n.id << ", " << n.index << "}";
}

constexpr UINT kAppended = WM_USER_ITEMAPPENDED, kRemoved = WM_USER_ITEMREMOVED,
               kBegin = WM_USER_ITEMEDITBEGIN, kEdited = WM_USER_ITEMEDITED;

// A tools list with three entries and a button bar in a dialog that records the notices.
struct ListFixture {
    QWidget dialog;
    CToolListBox* list = new CToolListBox(&dialog);
    CListBoxButtonBar* bar = new CListBoxButtonBar(&dialog);
    std::vector<Notice> notices;

    ListFixture() {
        dialog.resize(260, 240);
        list->setGeometry(10, 10, 240, 160);
        bar->setGeometry(10, 175, 240, 24);
        bar->SetListBox(list);
        bar->SetWindowText("Tools:");
        // 1105 is the id the notices carry in WPARAM.
        platform::ui::setControlId(list, 1105);
        platform::ui::setMessageHandler(&dialog, [this](UINT message, WPARAM w, LPARAM l) -> LRESULT {
            // Records only the messages from kAppended through kEdited, and always answers 0.
            if (message >= kAppended && message <= kEdited)
                notices.push_back({message, w, l});
            return 0;
        });
        for (const char* name : {"Notepad", "Viewer", "Packer"})
            list->AddString(name, 0x100);
        dialog.show();
        // Makes the dialog active so key clicks reach the list and its editor.
        QApplication::setActiveWindow(&dialog);
    }
    std::vector<Notice> take() {
        // Notices are posted rather than sent, so they are delivered here before being handed out
        // and cleared.
        QCoreApplication::sendPostedEvents();
        return std::exchange(notices, {});
    }
    // The centre of an entry in viewport coordinates, which is where mouse events must go.
    QPoint entry(int index) { return list->visualItemRect(list->item(index)).center(); }
    void click(int index) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry(index)); }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetText(i));
        return out;
    }
    void key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(w, key, mods); }
};

} // namespace

TEST(ListBoxEx, RenameByF2AndReturnNoticesInOrder) {
    ListFixture f;
    f.click(1);
    f.key(f.list, Qt::Key_F2);
    // F2 opens the edit, together with its button, on the clicked entry, preset to that entry's
    // text.
    ASSERT_TRUE(f.list->GetEdit()->isVisible());
    EXPECT_TRUE(f.list->GetButton()->isVisible());
    EXPECT_EQ(f.list->GetEdit()->text(), "Viewer");
    f.list->GetEdit()->setText("Image viewer");
    KeepTestPicture(f.dialog.grab().toImage(), "ListBoxExEditing");
    f.key(f.list->GetEdit(), Qt::Key_Return);
    EXPECT_FALSE(f.list->GetEdit()->isVisible());
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Notepad", "Image viewer", "Packer"}));
    // Renaming keeps the item data 0x100.
    EXPECT_EQ(f.list->GetItemData(1), 0x100u);
    EXPECT_EQ(f.take(), (std::vector<Notice>{{kBegin, 1105, 1}, {kEdited, 1105, 1}}));

    // Return on an unchanged text still re-inserts and posts.
    f.list->BeginEdit(0);
    f.key(f.list->GetEdit(), Qt::Key_Return);
    EXPECT_EQ(f.take(), (std::vector<Notice>{{kBegin, 1105, 0}, {kEdited, 1105, 0}}));
    KeepTestPicture(f.dialog.grab().toImage(), "ListBoxEx");
}

TEST(ListBoxEx, EmptyTextsRemoveEntriesButEscapeKeepsAnExistingOne) {
    ListFixture f;
    // Escape after clearing an existing entry leaves it as it was.
    f.list->BeginEdit(2);
    f.list->GetEdit()->clear();
    f.key(f.list->GetEdit(), Qt::Key_Escape);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Notepad", "Viewer", "Packer"}));
    EXPECT_EQ(f.take(), (std::vector<Notice>{{kBegin, 1105, 2}}));
    // Return with the text cleared removes it.
    f.list->BeginEdit(2);
    f.list->GetEdit()->clear();
    f.key(f.list->GetEdit(), Qt::Key_Return);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Notepad", "Viewer"}));
    EXPECT_EQ(f.take(), (std::vector<Notice>{{kBegin, 1105, 2}, {kRemoved, 1105, 2}}));
}

TEST(ListBoxEx, TheNewButtonAppendsAndEscapeRemovesTheNewEntryAgain) {
    ListFixture f;
    // New appends an empty entry at index 3 and opens its editor. Escape on such a new entry
    // removes it, unlike on an existing one.
    f.bar->RunButton(CListBoxButtonBar::New);
    EXPECT_EQ(f.list->GetCount(), 4);
    EXPECT_EQ(f.list->GetEditItem(), 3);
    f.key(f.list->GetEdit(), Qt::Key_Escape);
    EXPECT_EQ(f.list->GetCount(), 3);
    EXPECT_EQ(f.take(), (std::vector<Notice>{{kAppended, 1105, 3}, {kBegin, 1105, 3}, {kRemoved, 1105, 3}}));

    f.bar->RunButton(CListBoxButtonBar::New);
    f.list->GetEdit()->setText("Compiler");
    // Return with text keeps the new entry, which posts appended, begun and edited.
    f.key(f.list->GetEdit(), Qt::Key_Return);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Notepad", "Viewer", "Packer", "Compiler"}));
    EXPECT_EQ(f.take(), (std::vector<Notice>{{kAppended, 1105, 3}, {kBegin, 1105, 3}, {kEdited, 1105, 3}}));
}

TEST(ListBoxEx, DelRemovesTheSelectedEntryNotTheLastClickedOne) {
    ListFixture f;
    f.click(0);
    // Key Down moves the selection to "Viewer" but leaves GetCurItem at 0, the entry last clicked.
    f.key(f.list, Qt::Key_Down); // the keyboard selects "Viewer"
    EXPECT_EQ(f.list->GetCurItem(), 0);
    // Delete removes the selected entry, index 1, and posts kRemoved.
    f.key(f.list, Qt::Key_Delete);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Notepad", "Packer"}));
    EXPECT_EQ(f.take(), (std::vector<Notice>{{kRemoved, 1105, 1}}));
    // F2 still edits the entry last clicked.
    f.key(f.list, Qt::Key_F2);
    EXPECT_EQ(f.list->GetEditItem(), 0);
}

TEST(ListBoxEx, MovingByKeysBarAndDragSendsNoNotice) {
    ListFixture f;
    f.click(0);
    // Alt+Up and Alt+Down move the clicked entry, and the selection follows it; at either end
    // nothing changes.
    f.key(f.list, Qt::Key_Up, Qt::AltModifier); // the first stays first
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Notepad", "Viewer", "Packer"}));
    f.key(f.list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Viewer", "Notepad", "Packer"}));
    EXPECT_EQ(f.list->GetCurSel(), 1);
    f.bar->RunButton(CListBoxButtonBar::MoveDown);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Viewer", "Packer", "Notepad"}));
    f.bar->RunButton(CListBoxButtonBar::MoveDown); // the last stays last
    EXPECT_EQ(f.list->GetCurSel(), 2);
    f.bar->RunButton(CListBoxButtonBar::MoveUp);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Viewer", "Notepad", "Packer"}));

    // Drag "Packer" before "Viewer".
    QWidget* vp = f.list->viewport();
    // Press on Packer and move over the entries: the insert mark follows the pointer, clears on
    // release, and the entry is dropped before Viewer and selected.
    QTest::mousePress(vp, Qt::LeftButton, {}, f.entry(2));
    QTest::mouseMove(vp, f.entry(1));
    QTest::mouseMove(vp, f.entry(0));
    EXPECT_EQ(f.list->GetInsertMark(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, f.entry(0));
    EXPECT_EQ(f.list->GetInsertMark(), -1);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Packer", "Viewer", "Notepad"}));
    EXPECT_EQ(f.list->GetCurSel(), 0);
    // No moving step posts a notice.
    EXPECT_TRUE(f.take().empty());
}

TEST(ListBoxEx, NoDragWhenMovingIsOffAndTheBarsDeleteNeedsASelection) {
    ListFixture f;
    // With no current row and no selection, the bar's Delete does nothing.
    f.list->setCurrentRow(-1);
    f.list->clearSelection();
    f.bar->RunButton(CListBoxButtonBar::Delete);
    EXPECT_TRUE(f.take().empty());
    // With m_bAllowMove off, a drag shows no insert mark and leaves the order unchanged.
    f.list->m_bAllowMove = FALSE;
    QWidget* vp = f.list->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, f.entry(2));
    QTest::mouseMove(vp, f.entry(0));
    EXPECT_EQ(f.list->GetInsertMark(), -1);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, f.entry(0));
    EXPECT_EQ(f.list->GetText(2), "Packer");
    f.list->setCurrentRow(2);
    // Drops earlier notices so that only the Delete's notice remains.
    f.take();
    f.bar->RunButton(CListBoxButtonBar::Delete);
    EXPECT_EQ(f.take(), (std::vector<Notice>{{kRemoved, 1105, 2}}));
    EXPECT_EQ(f.list->GetCount(), 2);
}

TEST(ListBoxEx, TheEditorsReportsAndTheFocusRules) {
    ListFixture f;
    f.list->BeginEdit(0);
    const HWND edit = platform::ui::hwndFromObject(f.list->GetEdit());
    const HWND button = platform::ui::hwndFromObject(f.list->GetButton());
    // Sends a CTRLMSGINFO report synchronously to the list's window under CtrlMsgId(), in the way
    // the edit and its button report; the list's answer is returned.
    auto report = [&](UINT code, std::uintptr_t value) {
        CTRLMSGINFO info;
        info.nCode = code;
        info.nValue = value;
        return SendMessageA(platform::ui::hwndFromObject(f.list), CtrlMsgId(), 0,
                            reinterpret_cast<LPARAM>(&info));
    };
    // The focus going to the button or the edit keeps the edit open.
    EXPECT_EQ(report(CTRLMSG_FOCUSLOST, reinterpret_cast<std::uintptr_t>(button)), 0);
    EXPECT_EQ(report(CTRLMSG_FOCUSLOST, reinterpret_cast<std::uintptr_t>(edit)), 0);
    EXPECT_EQ(f.list->GetEditItem(), 0);
    EXPECT_EQ(report(CTRLMSG_BUTTON, 2), 0);
    EXPECT_EQ(report(99, 0), 1);
    // The focus going anywhere else commits.
    f.list->GetEdit()->setText("Writer");
    // Focus lost to anything else (0 here) commits the text, closes the editor and returns 1.
    EXPECT_EQ(report(CTRLMSG_FOCUSLOST, 0), 1);
    EXPECT_EQ(f.list->GetEditItem(), -1);
    EXPECT_EQ(f.list->GetText(0), "Writer");
}

TEST(ListBoxEx, APlaceholderEntryIsDrawnAsTheLastItem) {
    ListFixture f;
    // Item data LISTBOXEX_LASTITEM marks a placeholder entry.
    f.list->AddString("ignored", LISTBOXEX_LASTITEM);
    const QImage image = f.list->grab().toImage();
    // The placeholder's own text is never drawn; compare with a list showing the marker text.
    ListFixture other;
    other.list->AddString("--- Last Item", 0);
    EXPECT_EQ(image, other.list->grab().toImage());
}

TEST(ListBoxButtonBar, ButtonsSitRightAlignedWithTheirTips) {
    ListFixture f;
    // Four 22x20 buttons sit 2 pixels from the top, packed against the right edge of the 240-wide
    // bar: button 0 starts 4 x 22 = 88 from the right, and button 3 starts at 240 - 22.
    EXPECT_EQ(f.bar->ButtonRect(0), QRect(240 - 88, 2, 22, 20));
    EXPECT_EQ(f.bar->ButtonRect(3), QRect(240 - 22, 2, 22, 20));
    EXPECT_EQ(CListBoxButtonBar::ToolTipText(2), "Move Up");
    QTest::mouseMove(f.bar, f.bar->ButtonRect(1).center());
    // Hovering over button 1 makes it hot, and button 1 is Delete.
    EXPECT_EQ(f.bar->HotButton(), CListBoxButtonBar::Delete);
    f.list->setCurrentRow(0);
    // Released over another button: nothing runs.
    QTest::mousePress(f.bar, Qt::LeftButton, {}, f.bar->ButtonRect(1).center());
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, f.bar->ButtonRect(2).center());
    EXPECT_EQ(f.list->GetCount(), 3);
    // A full click on Delete with row 0 current removes one entry.
    QTest::mouseClick(f.bar, Qt::LeftButton, {}, f.bar->ButtonRect(1).center());
    EXPECT_EQ(f.list->GetCount(), 2);
    KeepTestPicture(f.bar->grab().toImage(), "ListBoxButtonBar");
}
