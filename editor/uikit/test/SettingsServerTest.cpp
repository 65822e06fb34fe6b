/*
 * Tests for CValueTracker and the tree-based settings dialog CQxMultiDlgServer with its
 * CQxMultiDlgPage pages. A tracker records a member's bytes on the first load pass of Track and
 * compares them on later store passes, raising a modified flag that is never cleared; GetValue
 * reads a value back by member name. NumberPage ties an edit and a check box through DDX/DDV to
 * two members it tracks. TestServer adds a folder holding two pages, a root page and a rejected
 * null page, and exchanges all three on store. The server tests cover tree layout, page switching
 * with validation, buttons chosen by flags, OK, Apply and Cancel, queries by member name, tree
 * widening and help requests.
 */
#include "TestPictures.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <platform/ScriptedPrompts.h>
#include <uikit/CaptionButton.h>
#include <uikit/HelpRequest.h>
#include <uikit/QxMultiDlgPage.h>
#include <uikit/QxMultiDlgServer.h>
#include <uikit/ValueTracker.h>

using namespace uikit;
using platform::ui::ControlKind;

TEST(ValueTracker, TheCycleOfLoadChangeRevertAndStore) {
    CValueTracker tracker;
    DWORD spacing = 5;
    // TRUE is a load pass and records 5 as the value to compare against.
    tracker.Track("m_dwXGridSpacing", &spacing, sizeof spacing, TRUE);
    spacing = 7;
    tracker.Track("m_dwXGridSpacing", &spacing, sizeof spacing, TRUE); // a second load keeps the first value
    spacing = 5;
    // A store pass with the recorded 5 does not mark the tracker modified.
    tracker.Track("m_dwXGridSpacing", &spacing, sizeof spacing, FALSE);
    EXPECT_FALSE(tracker.IsModified()); // changed and changed back
    spacing = 9;
    tracker.Track("m_dwXGridSpacing", &spacing, sizeof spacing, FALSE);
    EXPECT_TRUE(tracker.IsModified());
    spacing = 5;
    tracker.Track("m_dwXGridSpacing", &spacing, sizeof spacing, FALSE);
    EXPECT_TRUE(tracker.IsModified()); // never cleared
    DWORD out = 0;
    // Reads the tracked value, 5, into out. An untracked name returns false.
    EXPECT_TRUE(tracker.GetValue("m_dwXGridSpacing", &out, 4));
    EXPECT_EQ(out, 5u);
    EXPECT_FALSE(tracker.GetValue("m_dwYGridSpacing", &out, 4));
}

TEST(ValueTracker, StoresMarkTheTrackerBySize) {
    struct Case {
        const char* what;
        std::vector<unsigned char> before, after;
        bool modified;
    };
    // Values of one, two and four bytes are compared byte for byte. Three and sixty bytes count as
    // modified on every store even when nothing changed.
    const Case cases[] = {
        {"byte unchanged", {1}, {1}, false},
        {"byte changed", {1}, {0}, true},
        {"word changed", {1, 2}, {1, 3}, true},
        {"dword unchanged", {1, 2, 3, 4}, {1, 2, 3, 4}, false},
        {"three bytes always", {1, 2, 3}, {1, 2, 3}, true},
        {"sixty bytes always", std::vector<unsigned char>(60, 7), std::vector<unsigned char>(60, 7), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CValueTracker tracker;
        std::vector<unsigned char> member = c.before;
        tracker.Track("m", member.data(), static_cast<UINT>(member.size()), TRUE);
        member = c.after;
        tracker.Track("m", member.data(), static_cast<UINT>(member.size()), FALSE);
        EXPECT_EQ(tracker.IsModified(), c.modified);
    }
}

TEST(ValueTracker, DoublesCompareAsNumbersAndNotANumberDiffersFromANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double before, after;
        bool modified;
    };
    // Doubles compare as numbers: 0.0 and -0.0 are equal although their bytes differ, NaN to NaN
    // is unchanged, and NaN against a number is a change.
    const Case cases[] = {{1.5, 1.5, false}, {1.5, 2.5, true},  {1.5, nan, true},
                          {nan, 1.5, true},  {nan, nan, false}, {0.0, -0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        CValueTracker tracker;
        double member = c.before;
        tracker.Track("m_dGamma", &member, sizeof member, TRUE);
        member = c.after;
        tracker.Track("m_dGamma", &member, sizeof member, FALSE);
        EXPECT_EQ(tracker.IsModified(), c.modified);
    }
}

TEST(ValueTracker, ReadsNeverPassTheTrackedSize) {
    CValueTracker tracker;
    BYTE flag = 0xAB;
    unsigned char odd[3] = {1, 2, 3};
    tracker.Track("m_bUseGrid", &flag, 1, TRUE);
    tracker.Track("m_odd", odd, 3, TRUE);
    std::uint64_t wide = ~0ull;
    // A buffer wider than the tracked byte is zero-extended, so the ~0 in wide becomes 0xAB.
    EXPECT_TRUE(tracker.GetValue("m_bUseGrid", &wide, 8));
    EXPECT_EQ(wide, 0xABu); // zero-extended, nothing read beyond the byte
    DWORD untouched = 0x12345678;
    // For the three-byte value the call returns true, but the check shows untouched keeps all four
    // of its original bytes.
    EXPECT_TRUE(tracker.GetValue("m_odd", &untouched, 3));
    EXPECT_EQ(untouched, 0x12345678u);
}

namespace {

// A page with one number field (id 1000) that must stay between 0 and 100, one check box
// (1001), tracking both.
class NumberPage : public CQxMultiDlgPage {
public:
    explicit NumberPage(UINT id) : CQxMultiDlgPage(id) {
        platform::ui::DialogTemplate t;
        t.cx = 240;
        // The template is 240 x 150 dialog units, with the edit at id 1000 and the check box at id
        // 1001.
        t.cy = 150;
        t.items = {{ControlKind::Edit, 1000, "", 10, 10, 60, 12},
                   {ControlKind::CheckBox, 1001, "Use grid", 10, 30, 80, 10}};
        SetTemplate(t);
    }
    // The server's exchange calls land here. bLoad decides whether the tracker records or
    // compares, and exchanges counts every call.
    void OnExchange(BOOL bLoad) override {
        ++exchanges;
        m_tracker.Track("m_nValue", &m_nValue, sizeof m_nValue, bLoad);
        m_tracker.Track("m_bUseGrid", &m_bUseGrid, sizeof m_bUseGrid, bLoad);
    }
    bool IsModified() override { return m_tracker.IsModified(); }
    bool GetTrackedValue(const char* name, void* buffer, UINT size) override {
        return m_tracker.GetValue(name, buffer, size);
    }
    BOOL OnSetActive() override {
        ++activations;
        return TRUE;
    }
    BOOL OnKillActive() override {
        ++deactivations;
        return CQxMultiDlgPage::OnKillActive();
    }
    QLineEdit* edit() { return findChild<QLineEdit*>(); }

    int m_nValue = 5;
    BYTE m_bUseGrid = 1;
    int exchanges = 0, activations = 0, deactivations = 0;

protected:
    // DDV_MinMaxInt fails for any value outside 0 to 100, which stops a page switch or OK. The
    // check box goes through an int because DDX_Check takes one.
    void DoDataExchange(platform::ui::CDataExchange* pDX) override {
        platform::ui::DDX_Text(pDX, 1000, m_nValue);
        platform::ui::DDV_MinMaxInt(pDX, m_nValue, 0, 100);
        int check = m_bUseGrid;
        platform::ui::DDX_Check(pDX, 1001, check);
        m_bUseGrid = static_cast<BYTE>(check);
    }

private:
    CValueTracker m_tracker;
};

class TestServer : public CQxMultiDlgServer {
public:
    // The default flags 1 show the Help button and hide Apply.
    explicit TestServer(UINT flags = 1) : CQxMultiDlgServer(nullptr, flags) {}
    void AddPages() override {
        HTREEITEM folder = AddFolder(TVI_ROOT(), "Engine");
        AddPage(folder, TVI_LAST(), 300, "Rendering", &rendering);
        AddPage(folder, TVI_LAST(), 301, "Grid", &grid);
        AddPage(TVI_ROOT(), TVI_LAST(), 302, "Paths", &paths);
        // A page with a null pointer is rejected and returns null, so GetPageCount stays at 3.
        EXPECT_EQ(AddPage(TVI_ROOT(), TVI_LAST(), 303, "Nothing", nullptr), nullptr);
    }
    // stores counts store passes through this method only, so tests can tell OK from Cancel.
    void ExchangeValues(BOOL bLoad) override {
        ++stores;
        rendering.Exchange(bLoad);
        grid.Exchange(bLoad);
        paths.Exchange(bLoad);
    }
    NumberPage rendering{300}, grid{301}, paths{302};
    int stores = 0;
};

} // namespace

TEST(QxMultiDlgServer, TheTreeHoldsFoldersAndPagesAndTheStartPageIsShown) {
    TestServer server;
    // Page index 1 is grid. The tree keeps each item's page index in UserRole, with -1 for
    // folders.
    server.m_nCurPage = 1;
    server.OnInitDialog();
    ASSERT_EQ(server.GetPageCount(), 3);
    QTreeWidget* tree = server.GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Engine");
    EXPECT_EQ(tree->topLevelItem(0)->data(0, Qt::UserRole).toInt(), -1);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->data(0, Qt::UserRole).toInt(), 1);
    // A page is loaded once, when it is added.
    EXPECT_EQ(server.rendering.exchanges, 1); // loaded when added, before its window exists
    EXPECT_TRUE(server.grid.isVisibleTo(&server));
    EXPECT_FALSE(server.rendering.isVisibleTo(&server));
    EXPECT_EQ(server.GetCaptionButton()->GetText(), "Grid");
    EXPECT_EQ(tree->currentItem(), server.GetPageRecord(1).hItem);
    // The pages (240 units) are wider than the frame: the dialog grows to fit them.
    EXPECT_GE(server.width(), server.grid.geometry().right() + server.GetTree()->x());

    server.show();
    KeepTestPicture(server.grab().toImage(), "QxMultiDlgServer");
}

TEST(QxMultiDlgServer, AStartPageOutsideThePageListShowsTheFirstPage) {
    // -1, 3 (one past the last page) and 99 all fall back to page 0.
    for (int start : {-1, 3, 99}) {
        SCOPED_TRACE(start);
        TestServer server;
        server.m_nCurPage = start;
        server.OnInitDialog();
        EXPECT_EQ(server.m_nCurPage, 0);
        EXPECT_TRUE(server.rendering.isVisibleTo(&server));
    }
}

TEST(QxMultiDlgServer, SelectingNodesSwitchesPagesButFoldersAndTheSamePageDoNot) {
    TestServer server;
    server.m_nCurPage = 0;
    server.OnInitDialog();
    QTreeWidget* tree = server.GetTree();
    const int activations = server.rendering.activations;
    // Selecting the folder changes neither the page nor the caption.
    tree->setCurrentItem(tree->topLevelItem(0)); // the folder
    EXPECT_EQ(server.m_nCurPage, 0);
    EXPECT_EQ(server.GetCaptionButton()->GetText(), "Rendering");
    // Selecting the page already shown neither activates nor deactivates it.
    tree->setCurrentItem(server.GetPageRecord(0).hItem); // the page shown
    EXPECT_EQ(server.rendering.activations, activations);
    EXPECT_EQ(server.rendering.deactivations, 0);

    server.rendering.edit()->setText("42");
    // Switching away runs the page's kill-active step, which stores the typed 42 into m_nValue
    // through DDX.
    tree->setCurrentItem(server.GetPageRecord(2).hItem);
    EXPECT_EQ(server.m_nCurPage, 2);
    EXPECT_EQ(server.rendering.deactivations, 1);
    EXPECT_EQ(server.rendering.m_nValue, 42);
    EXPECT_FALSE(server.rendering.isVisibleTo(&server));
    EXPECT_EQ(server.GetCaptionButton()->GetText(), "Paths");
    tree->setCurrentItem(server.GetPageRecord(0).hItem);
    // Coming back does not reload the edit from the member, so the typed text is kept.
    EXPECT_EQ(server.rendering.edit()->text(), "42"); // not refilled from the member
}

TEST(QxMultiDlgServer, ButtonsFollowTheFlags) {
    struct Case {
        UINT flags;
        bool help, apply;
    };
    // Flag bit 1 gives Help and bit 2 gives Apply. Each button is shown and enabled together, or
    // hidden and disabled.
    for (const Case& c :
         {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.flags);
        TestServer server(c.flags);
        server.OnInitDialog();
        auto* help = static_cast<QPushButton*>(platform::ui::controlById(&server, IDHELP));
        auto* apply = static_cast<QPushButton*>(platform::ui::controlById(&server, 1059));
        EXPECT_EQ(help->isVisibleTo(&server), c.help);
        EXPECT_EQ(help->isEnabled(), c.help);
        EXPECT_EQ(apply->isVisibleTo(&server), c.apply);
        EXPECT_EQ(apply->isEnabled(), c.apply);
    }
}

TEST(QxMultiDlgServer, OkStoresEveryPageAndResultsAreAskedByMemberName) {
    TestServer server;
    server.m_nCurPage = 0;
    // The zero-delay timer runs once DoModal's event loop has started, so the click reaches a
    // running dialog.
    QTimer::singleShot(0, &server, [&] {
        server.grid.edit()->setText("77");
        static_cast<QPushButton*>(platform::ui::controlById(&server, IDOK))->click();
    });
    EXPECT_EQ(server.DoModal(), IDOK);
    EXPECT_EQ(server.stores, 1);
    // All three pages track m_nValue. Rendering is asked first and answers 5, although grid now
    // holds 77.
    EXPECT_EQ(server.GetDWordValue("m_nValue"), 5u); // the first page that tracks the name answers
    EXPECT_EQ(server.GetByteValue("m_bUseGrid"), 1);
    // An unknown name reads as 0, and QueryValue returns false without writing to the buffer.
    EXPECT_EQ(server.GetDWordValue("m_never"), 0u);
    DWORD sentinel = 0xDEADBEEF;
    EXPECT_FALSE(server.QueryValue("m_never", &sentinel, 4));
    EXPECT_FALSE(server.IsPageModified(0));
    EXPECT_TRUE(server.IsPageModified(1));
    // Page indexes outside 0 to 2 report not modified.
    EXPECT_FALSE(server.IsPageModified(3));
    EXPECT_FALSE(server.IsPageModified(-1));
}

TEST(QxMultiDlgServer, OkWithAValueThatFailsItsCheckShowsThePageAndStaysOpen) {
    auto prompts = std::make_shared<platform::ui::ScriptedPromptBackend>();
    // One message box is scripted, answered with IDOK. The remaining count checked below shows the
    // dialog asked for it.
    prompts->answerMessage(IDOK, "between 0 and 100");
    platform::ui::setPromptBackend(prompts);
    TestServer server;
    server.m_nCurPage = 0;
    server.OnInitDialog();
    server.paths.edit()->setText("500");
    // Paths holds 500, which fails its check. OnOK shows that page, leaves the dialog running and
    // stores nothing.
    server.OnOK();
    EXPECT_EQ(server.result(), 0); // still running
    EXPECT_EQ(server.m_nCurPage, 2);
    EXPECT_EQ(server.stores, 0);
    EXPECT_EQ(prompts->remaining(), 0u);
    // The global backend is cleared by hand because no guard object owns it here.
    platform::ui::setPromptBackend(nullptr);
}

TEST(QxMultiDlgServer, CancelStoresNothingButApplyStoresEveryPage) {
    // Flags 3 show both Help and Apply.
    TestServer server(3);
    server.m_nCurPage = 0;
    server.OnInitDialog();
    server.rendering.edit()->setText("12");
    // Apply stores the rendering page (exchanges goes from 1 to 2), yet stores stays 0, so it
    // reaches the pages without going through ExchangeValues.
    server.OnApply();
    EXPECT_EQ(server.rendering.m_nValue, 12);
    EXPECT_TRUE(server.IsPageModified(0));
    EXPECT_EQ(server.rendering.exchanges, 2);
    // The queued reject cancels the modal loop once it is running.
    QTimer::singleShot(0, &server, [&] { server.reject(); });
    EXPECT_EQ(server.DoModal(), IDCANCEL);
    EXPECT_EQ(server.stores, 0);
}

// A label longer than the tree is wide widens the tree, and the pages move right beside it:
// no label is shown cut.
TEST(QxMultiDlgServer, TheTreeIsWideEnoughForItsLongestLabel) {
    // Nested folders and a long label on the deepest page make the tree wider than the default.
    class LongLabels : public CQxMultiDlgServer {
    public:
        LongLabels() : CQxMultiDlgServer(nullptr, 1) {}
        void AddPages() override {
            HTREEITEM folder = AddFolder(TVI_ROOT(), "Information");
            HTREEITEM inner = AddFolder(folder, "Fullscreen Mode");
            AddPage(inner, TVI_LAST(), 300, "Display performance and some more words", &page);
        }
        NumberPage page{300};
    } server;
    // A plain server gives the default tree width to compare against.
    TestServer plain;
    plain.OnInitDialog();
    server.OnInitDialog();
    QTreeWidget* tree = server.GetTree();
    QTreeWidgetItem* deepest = tree->topLevelItem(0)->child(0)->child(0);
    // The server is shown first so that visualItemRect returns real geometry.
    server.show();
    const QRect label = tree->visualItemRect(deepest);
    // The label, from its indent to the end of its text, fits in the tree's viewport.
    EXPECT_LE(label.left() + QFontMetrics(tree->font()).horizontalAdvance(deepest->text(0)),
              tree->viewport()->width());
    EXPECT_GT(tree->width(), plain.GetTree()->width());
    EXPECT_GE(server.page.x(), tree->geometry().right());
    EXPECT_GE(server.width(), server.page.geometry().right());
}

// Help passes the request to every page: the guide opens once for each section the pages are
// about, after all of them were asked; a page names no section unless it is given one.
TEST(QxMultiDlgServer, HelpOpensTheGuideOnceForEachSectionOfItsPages) {
    const struct {
        const char* name;
        std::vector<const char*> sections; // rendering, grid, paths
        std::vector<std::string> opened;
    } cases[] = {
        {"no sections given", {"", "", ""}, {""}},
        {"all about one section", {"settings", "settings", "settings"}, {"settings"}},
        {"two sections", {"engine", "paths", "engine"}, {"engine", "paths"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> opened;
        // The handler collects every section that is opened, in order.
        SetHelpHandler([&](const std::string& section) { opened.push_back(section); });
        {
            TestServer server;
            server.OnInitDialog();
            NumberPage* pages[] = {&server.rendering, &server.grid, &server.paths};
            for (std::size_t i = 0; i < 3; ++i)
                pages[i]->SetHelpSection(c.sections[i]);
            QPushButton* help = nullptr;
            // The button is found by its text with the & mnemonic marker removed.
            for (QPushButton* button : server.findChildren<QPushButton*>())
                if (button->text().remove('&') == "Help")
                    help = button;
            ASSERT_NE(help, nullptr);
            help->click();
        }
        SetHelpHandler(nullptr);
        // Each section opens once, in the order first asked: "engine" then "paths". All-empty
        // sections open one "".
        EXPECT_EQ(opened, c.opened);
    }
    // Without a handler a request goes nowhere.
    RequestHelp("settings");
}
