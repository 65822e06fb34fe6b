/*
 * Drives the editor's main frame through its status bar, menus, toolbars, command routing, stored
 * accelerators, game-mode gamma dialog and saved window placement. The checks cover both the texts
 * and, through grabbed pictures, what is actually drawn. Most tests build a frame in FrameTest's
 * SetUp on the recording graphics backend and work on it through its public helpers and the
 * command router. The picture checks share two scanners: inkColumns finds the span of dark text in
 * a strip, and lightGroups counts the light letters of the context menus' sidebar word. Each
 * grabbed picture is also handed to KeepTestPicture under a name of its own.
 */
#include "ShellTestSupport.h"
#include "TestPictures.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <climits>
#include <dialogs/GammaDlg.h>
#include <gtest/gtest.h>
#include <platform/CommandRouter.h>
#include <platform/DirectInput.h>
#include <platform/InputSource.h>
#include <scene/SceneProfile.h>
#include <scene/level/SelectionItem.h>
#include <shell/MainFrame.h>
#include <shell/QuillmereApp.h>
#include <shell/SceneBar.h>
#include <uikit/IconLibrary.h>
#include <uikit/OwnerDrawMenu.h>
#include <uikit/QxBitmapMenu2.h>
#include <view/SceneView.h>

namespace {

// Fixture holding one frame per test. Members are built in declaration order, so the fixture state
// exists before the app and the app before the frame, and they are destroyed in reverse order, the
// frame first.
struct FrameTest : ::testing::Test {
    void SetUp() override {
        // The recording backend is chosen before the frame is built, so the frame draws through it
        // from the start; a failed OnCreate stops the test before any check runs on a half-built
        // frame.
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
    }
    // Finds a menu-bar popup by its exact title, ampersand included, e.g. "&Camera"; it returns
    // nullptr when no title matches, and the callers assert against that.
    QMenu* topMenu(const QString& text) {
        for (QAction* a : frame->menuBar()->actions())
            if (a->text() == text)
                return a->menu();
        return nullptr;
    }
    ShellFixtureState state;
    CQuillmereApp app;
    // Held by pointer so a test can destroy it early and build another frame from the same app, as
    // the window placement test does.
    std::unique_ptr<CMainFrame> frame;
};

// Builds a selection list with one item per type, in the given order: the first item becomes the
// head and each later one is appended to it. An empty list of types gives nullptr.
CSelectionItem* chain(const std::vector<std::uint32_t>& types) {
    CSelectionItem* head = nullptr;
    for (std::uint32_t t : types) {
        auto* node = new CSelectionItem;
        node->m_dwType = t;
        if (head)
            head->Append(node);
        else
            head = node;
    }
    return head;
}

// Type codes map to kinds as these cases show, and the summary lists the counted kinds in one
// fixed order whatever the input order: {5, 4, 6, 1, 0} still starts with Polys. Type 3 adds no
// kind, so only the prefix "Selected " is left.
TEST(SelectionSummaryTest, CountsPerKindInTheFixedOrder) {
    struct Case {
        std::vector<std::uint32_t> types;
        const char* text;
    } cases[] = {
        {{0, 0, 2}, "Selected 2 Polys, 1 Lights"},
        {{1}, "Selected 1 Objects"},
        {{5, 4, 6, 1, 0}, "Selected 1 Polys, 1 Objects, 1 Generators, 1 Part. Gen., 1 Snd Events"},
        {{3}, "Selected "},
    };
    for (const auto& c : cases) {
        CSelectionItem* head = chain(c.types);
        EXPECT_EQ(CMainFrame::SelectionSummary(head), c.text);
        delete head;
    }
    // A null head is the empty selection and has its own text.
    EXPECT_EQ(CMainFrame::SelectionSummary(nullptr), "No items selected");
}

// Panes 1 and 2 hold their start texts. The coordinate helper writes X, Y and Z into panes 2 to 4,
// so -12 lands in pane 2 and 70000 in pane 4, and a null selection replaces "No Selection" with
// the empty summary's text.
TEST_F(FrameTest, StatusPanesStartAsBuiltAndFollowTheHelpers) {
    EXPECT_EQ(frame->StatusPaneText(1), "No Selection");
    EXPECT_EQ(frame->StatusPaneText(2), "X=");
    frame->SetStatusText("Opening module x...");
    frame->SetStatusCoordinates(-12, 0, 70000);
    frame->SetStatusSelection(nullptr);
    EXPECT_EQ(frame->StatusPaneText(0), "Opening module x...");
    EXPECT_EQ(frame->StatusPaneText(2), "X=-12");
    EXPECT_EQ(frame->StatusPaneText(4), "Z=70000");
    EXPECT_EQ(frame->StatusPaneText(1), "No items selected");
}

// The columns of a picture's rows top..bottom that hold ink: pixels darker than the lightest
// grey a pane's or a menu's text is drawn in. {first, last}; {-1, -1} without any.
std::pair<int, int> inkColumns(const QImage& image, int top, int bottom, int left, int right) {
    // Scans column by column; the first dark pixel in a column counts that column and breaks to
    // the next one, so each column is counted at most once. Bounds are clamped to the picture, so
    // a strip reaching past an edge is cut short rather than read out of range. Example: ink in
    // columns 30 to 95 gives {30, 95}, a width of 66.
    int first = -1, last = -1;
    for (int x = std::max(0, left); x <= std::min(right, image.width() - 1); ++x)
        for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y)
            if (qGray(image.pixel(x, y)) < 150) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The coordinate panes hold negative seven-digit values and the selection pane its longest
// summary whole: the ink of each text spans its measured width (a cut text stops short).
TEST_F(FrameTest, StatusPanesShowLongValuesWhole) {
    // The frame is made wide enough for all five panes; show and the later processEvents let the
    // panes take their real geometry before they are grabbed.
    frame->resize(1280, 200);
    frame->show();
    frame->SetStatusCoordinates(-8888888, -9999999, 8888888);
    // Two items of type 0, one each of 1, 6, 4 and 5, and two of type 2: every kind the summary
    // knows, which gives its longest text.
    CSelectionItem* head = chain({0, 0, 1, 6, 4, 5, 2, 2});
    frame->SetStatusSelection(head);
    const std::string summary = frame->StatusPaneText(1);
    EXPECT_EQ(summary, "Selected 2 Polys, 1 Objects, 1 Generators, 1 Part. Gen., 1 Snd Events, 2 Lights");
    QApplication::processEvents();
    // Panes 1 to 4 are the selection pane and the three coordinate panes; pane 0 is left out.
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* pane = frame->findChild<QLabel*>(QString("pane%1").arg(i));
        ASSERT_NE(pane, nullptr);
        const QImage shot = pane->grab().toImage();
        KeepTestPicture(shot, QString("MainFrameStatusPane%1").arg(i));
        const QRect text = pane->contentsRect();
        // Inside the sunken frame: its dark lines are not text.
        const auto [first, last] =
            inkColumns(shot, text.top() + 2, text.bottom() - 2, text.left(), text.right());
        ASSERT_GE(first, 0) << "no text drawn";
        const int measured = pane->fontMetrics().horizontalAdvance(pane->text());
        // The ink may be up to three pixels narrower than the advance, because the advance
        // includes the glyphs' side bearings; a clipped text falls shorter than that.
        EXPECT_GE(last - first + 1, measured - 3) << pane->text().toStdString();
        // The ink must end at least two pixels before the content's right edge.
        EXPECT_LT(last, text.right() - 1) << "the text runs into the pane's edge";
    }
    // A short summary gives the room back.
    frame->SetStatusSelection(nullptr);
    // Pane 1 grew to fit the long summary; with the empty selection's text it returns to its width
    // of 250.
    EXPECT_EQ(frame->findChild<QLabel*>("pane1")->width(), 250);
    delete head;
}

// A highlighted menu item with a prompt shows it in status pane 0, beside the pane's icon; the
// pane's own text comes back when the highlight moves to an item without one or the menu
// closes, also a text set while the prompt was up.
TEST_F(FrameTest, HighlightedItemsShowTheirPromptsInTheStatusBar) {
    frame->resize(1000, 400);
    frame->show();
    // The menu can only pop up on an exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const struct {
        const char* menu;
        UINT id;
        const char* prompt;
        UINT other; // an item of the same menu without a prompt
    } cases[] = {
        {"&Edit", ID_EDIT_SETTINGS, "Edit Quillmere Settings...", ID_SELECT_SIMILAR},
        {"&View", ID_ADJUST_GAMMA, "Adjust the gamma settings...", ID_SAVE_SCREENSHOT},
    };
    auto* pane = frame->findChild<QLabel*>("pane0");
    ASSERT_NE(pane, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        frame->SetStatusText("Opening module x...");
        QMenu* menu = topMenu(c.menu);
        ASSERT_NE(menu, nullptr);
        // Activating the title in the menu bar opens its popup, which appears asynchronously; the
        // wait allows up to 2000 ms.
        frame->menuBar()->setActiveAction(menu->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        QAction* item = frame->Router().action(c.id);
        // Highlighting the item is what brings up the prompt, and the events must run before the
        // pane text changes.
        menu->setActiveAction(item);
        QApplication::processEvents();
        EXPECT_EQ(frame->StatusPaneText(0), c.prompt);

        // As the designer sees it: the program's icon, then the prompt whole.
        const QImage bar = frame->statusBar()->grab().toImage();
        KeepTestPicture(bar, QString("MainFrameStatusPrompt%1").arg(c.id));
        // The pane's rectangle in status-bar coordinates, so the scan reads the prompt inside the
        // bar's grab.
        const QRect text = QRect(pane->mapTo(frame->statusBar(), QPoint(0, 0)), pane->size());
        const auto [first, last] =
            inkColumns(bar, text.top() + 2, text.bottom() - 2, text.left(), text.right());
        ASSERT_GE(first, 0) << "no prompt drawn";
        EXPECT_GE(last - first + 1, pane->fontMetrics().horizontalAdvance(c.prompt) - 3);
        // Everything left of the pane, two pixels in from the top and bottom, is scanned for the
        // icon's ink.
        const auto [iconFirst, iconLast] = inkColumns(bar, 2, bar.height() - 3, 0, text.left() - 1);
        EXPECT_GE(iconFirst, 0) << "the icon left of the pane is gone";

        // Highlighting an item without a prompt brings back the text that was set before the menu
        // opened.
        menu->setActiveAction(frame->Router().action(c.other));
        QApplication::processEvents();
        EXPECT_EQ(frame->StatusPaneText(0), "Opening module x...");

        menu->setActiveAction(item);
        QApplication::processEvents();
        EXPECT_EQ(frame->StatusPaneText(0), c.prompt);
        // A text set while the prompt is up is held back, not shown, until the menu closes.
        frame->SetStatusText("Ready.");
        EXPECT_EQ(frame->StatusPaneText(0), c.prompt) << "the prompt stays while highlighted";
        // Hiding the popup and clearing the bar's active item close the menu; only then does the
        // held-back "Ready." show.
        menu->hide();
        frame->menuBar()->setActiveAction(nullptr);
        QApplication::processEvents();
        EXPECT_EQ(frame->StatusPaneText(0), "Ready.");
    }
}

// The light pixels of a picture's area as groups of touching pixels: the letters of a word.
struct InkGroup {
    // Bounding box of one group of light pixels; the band test uses only its bottom edge.
    QRect box;
};
// Flood fills 4-connected light pixels (grey above 160) inside the area clipped to the picture.
// seen is indexed relative to the clipped corner: the pixel (x, y) sits at (y - top) * width + x -
// left. Each unseen light pixel starts a group, and a stack walks its neighbours, marking each one
// before it is pushed so that none is pushed twice. Two light pixels touching only at a corner
// form two groups.
std::vector<InkGroup> lightGroups(const QImage& image, const QRect& area) {
    const QRect a = area.intersected(image.rect());
    std::vector<int> seen(std::size_t(a.width() * a.height()), 0);
    auto light = [&](int x, int y) { return qGray(image.pixel(x, y)) > 160; };
    std::vector<InkGroup> groups;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) {
            if (!light(x, y) || seen[std::size_t((y - a.top()) * a.width() + x - a.left())])
                continue;
            InkGroup g{QRect(x, y, 1, 1)};
            std::vector<QPoint> todo{{x, y}};
            seen[std::size_t((y - a.top()) * a.width() + x - a.left())] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                g.box = g.box.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    if (!a.contains(n) || !light(n.x(), n.y()))
                        continue;
                    int& mark = seen[std::size_t((n.y() - a.top()) * a.width() + n.x() - a.left())];
                    if (!mark) {
                        mark = 1;
                        todo.push_back(n);
                    }
                }
            }
            groups.push_back(g);
        }
    return groups;
}

// Converts the view's context menu items into a bitmap menu, recursing into submenus; a leaf's
// empty item list gives an empty submenu.
uikit::BitmapMenu asBitmapMenu(const std::vector<CSceneView::ContextMenuItem>& items) {
    uikit::BitmapMenu menu;
    for (const CSceneView::ContextMenuItem& item : items)
        menu.push_back({item.id, item.text, true, false, asBitmapMenu(item.items)});
    return menu;
}

// The band beside the context menus carries the program's name: every one of the editor's
// menus shows all its letters, from the shortest (the scene bar's Generators menu) to the
// tallest (a perspective pane's menu with the module display on), taller than the band itself.
TEST_F(FrameTest, EveryContextMenuShowsTheBandsWordWhole) {
    // The word's letters are counted once on the band itself, and each menu's sidebar must show
    // the same number.
    const QImage band = uikit::CQxBitmapMenu2::DefaultSidebar();
    const auto word = lightGroups(band, band.rect());
    ASSERT_GE(word.size(), 9u) << "the letters of \"Quillmere\"";

    uikit::BitmapMenu generators;
    for (const shell::MenuEntry& entry : CSceneBar::ContextMenu(CSceneBar::TAB_GENERATORS))
        generators.push_back({entry.id, entry.separator() ? std::string() : entry.text, true, false, {}});
    CSceneView& view = *frame->View();
    // The same active pane is used twice: with a top projection for one menu, then with a
    // perspective projection and the module display on for the tallest.
    view.m_panes[view.m_nActivePane].nProjection = PROJ_TOP;
    const uikit::BitmapMenu flat = asBitmapMenu(view.BuildContextMenu());
    view.m_panes[view.m_nActivePane].nProjection = PROJ_PERSPECTIVE;
    view.m_nModuleDisplay = 1;
    const uikit::BitmapMenu perspective = asBitmapMenu(view.BuildContextMenu());

    const struct {
        const char* name;
        const uikit::BitmapMenu* items;
    } menus[] = {{"generators", &generators}, {"flat", &flat}, {"perspective", &perspective}};
    int shortest = INT_MAX, tallest = 0, generatorsHeight = 0;
    for (const auto& m : menus) {
        SCOPED_TRACE(m.name);
        // A fresh owner widget and menu for each case, so no menu's size carries over to the next.
        QWidget owner;
        uikit::CQxBitmapMenu2 menu(16, 0, band, FALSE);
        menu.Attach(*m.items);
        menu.ShowAt(10, 10, &owner, {});
        QApplication::processEvents();
        const QImage shown = menu.grab().toImage();
        KeepTestPicture(shown, QString("ContextMenuBand-%1").arg(m.name));
        shortest = std::min(shortest, shown.height());
        tallest = std::max(tallest, shown.height());
        if (m.items == &generators)
            generatorsHeight = shown.height();
        // Only the sidebar column is scanned. A letter cut off by a short menu shows up as fewer
        // groups, and a letter reaching the last row means the word was clipped at the bottom.
        const auto letters = lightGroups(shown, QRect(0, 0, menu.SidebarWidth(), shown.height()));
        EXPECT_EQ(letters.size(), word.size()) << "a letter of the band's word is cut off";
        for (const InkGroup& g : letters)
            EXPECT_LT(g.box.bottom(), shown.height() - 1) << "a letter runs into the menu's edge";
        menu.CloseAll();
    }
    // These two checks keep the cases doing their job: if the menus' sizes changed, the test would
    // no longer cover both the shortest menu and one taller than the band.
    EXPECT_EQ(shortest, generatorsHeight) << "the Generators menu is the shortest";
    EXPECT_GT(tallest, band.height()) << "the tallest menu goes on below the band";
}

// "&Goto Position..." is in the menu bar's Camera menu, drawn there, and no longer in Scene.
TEST_F(FrameTest, TheCameraMenuHoldsGotoPosition) {
    QMenu* camera = topMenu("&Camera");
    ASSERT_NE(camera, nullptr);
    QAction* gotoPosition = frame->Router().action(ID_GOTO_POSITION);
    // Exactly one item, and it is the very action object the router returns for the command.
    ASSERT_EQ(camera->actions().size(), 1);
    EXPECT_EQ(camera->actions().front(), gotoPosition);
    EXPECT_EQ(gotoPosition->text().toStdString(), "&Goto Position...");
    QMenu* scene = topMenu("&Scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->actions().contains(gotoPosition));
    // Between Scene and Tools in the menu bar.
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    // Adjacent indices put Camera right after Scene and Tools right after Camera.
    EXPECT_EQ(titles.indexOf("&Camera"), titles.indexOf("&Scene") + 1);
    EXPECT_EQ(titles.indexOf("&Tools"), titles.indexOf("&Camera") + 1);
    frame->resize(1000, 300);
    KeepTestPicture(frame->menuBar()->grab().toImage(), "MainFrameMenuBar");
    // Emitting aboutToShow runs what the popup does on opening without showing it, and adjustSize
    // then sizes it before the grab.
    emit camera->aboutToShow();
    camera->adjustSize();
    const QImage shown = camera->grab().toImage();
    KeepTestPicture(shown, "MainFrameCameraMenu");
    const QRect place = camera->actionGeometry(gotoPosition);
    // Columns left of place.left() + 21 are skipped so that the image column's ink is not taken
    // for text.
    const auto [first, last] =
        inkColumns(shown, place.top() + 2, place.bottom() - 2, place.left() + 21, shown.width() - 1);
    ASSERT_GE(first, 0) << "no text drawn";
}

// The Object menu's widest item is drawn whole: its ink spans the measured width of its text.
TEST_F(FrameTest, OwnerDrawnItemsAreWideEnoughForTheirText) {
    QMenu* object = topMenu("&Object");
    ASSERT_NE(object, nullptr);
    // As with the Camera menu, the popup is prepared and sized without being shown.
    emit object->aboutToShow();
    object->adjustSize();
    const QImage shown = object->grab().toImage();
    KeepTestPicture(shown, "MainFrameObjectMenu");
    const uikit::COwnerDrawMenu probe; // the same menu font as the frame's menu
    const QFont font = probe.MenuFont();
    for (const char* text : {"Remove from Visual Modules", "Add to visual modules"}) {
        SCOPED_TRACE(text);
        QAction* item = nullptr;
        // Item texts carry their shortcut after a tab, so only the part before the first tab is
        // compared.
        for (QAction* a : object->actions())
            if (a->text().section('\t', 0, 0) == text)
                item = a;
        ASSERT_NE(item, nullptr);
        const QRect place = object->actionGeometry(item);
        // Right of the image column; a greyed item is embossed, one pixel further right.
        const auto [first, last] =
            inkColumns(shown, place.top() + 2, place.bottom() - 2, place.left() + 21, shown.width() - 1);
        ASSERT_GE(first, 0) << "no text drawn";
        // Same three-pixel margin as the status panes, measured with the menu font rather than the
        // frame's font.
        EXPECT_GE(last - first + 1, QFontMetrics(font).horizontalAdvance(text) - 3);
        // The ink must end inside the item's rectangle.
        EXPECT_LT(last, place.right());
    }
}

TEST_F(FrameTest, CommandsReachTheViewFirstAndFollowTheirEnableRules) {
    auto& router = frame->Router();
    // The view is the first target in the router's chain, so it gets each command before the frame
    // does.
    ASSERT_EQ(router.chain().front(), frame->View());
    // Without a scene only Open and New among the document commands are enabled.
    auto enabled = [&](UINT id) {
        platform::ui::CCmdUI ui(id);
        router.update(ui);
        return ui.enabled().value_or(false);
    };
    // 57601 is Open and 32773 is New Scene; 57603 (Save) and 32805 (Save As) need a scene.
    EXPECT_TRUE(enabled(57601));
    EXPECT_TRUE(enabled(32773));
    EXPECT_FALSE(enabled(57603));
    EXPECT_FALSE(enabled(32805));
    EXPECT_FALSE(enabled(32974)) << "Start Zor needs a scene with modules";
    EXPECT_FALSE(enabled(32830));
    EXPECT_TRUE(enabled(32892)) << "Mode Bar is enabled";
    // The View menu's Mode Bar and Scene Bar items hide and show their bars.
    for (auto [id, bar] : {std::pair<UINT, QWidget*>{32892, frame->ModeBar()}, {32893, frame->SceneBar()}}) {
        EXPECT_TRUE(frame->ExecuteCommand(id));
        EXPECT_TRUE(bar->isHidden()) << id;
        EXPECT_TRUE(frame->ExecuteCommand(id));
        EXPECT_FALSE(bar->isHidden()) << id;
    }

    // New Scene builds an empty, untitled scene, which enables Save.
    EXPECT_TRUE(frame->ExecuteCommand(32773));
    ASSERT_NE(frame->View()->m_pScene, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Quillmere - untitled");
    EXPECT_TRUE(enabled(57603));
    EXPECT_FALSE(enabled(32974)) << "an empty scene has no modules";
}

TEST_F(FrameTest, StoredAcceleratorsReplaceTheBuiltInOnes) {
    // Loading without stored keys keeps the built-in shortcut, which also appears after a tab in
    // the item text.
    frame->LoadSaveAccelerators(false);
    QAction* newScene = frame->Router().action(32773);
    EXPECT_EQ(newScene->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_TRUE(newScene->text().endsWith("\tCtrl+N"));

    // One stored entry binds Shift+F1 to New Scene. The stored table replaces the built-in one
    // entirely: Open is not in it, so it loses its shortcut, and its text keeps the part before
    // the tab, trailing spaces included.
    shell::AcceleratorTable table = {{FVIRTKEY | FNOINVERT | FSHIFT, 0x70, 32773}};
    shell::StoreAccelerators(SceneProfile(), table);
    frame->LoadSaveAccelerators(false);
    EXPECT_EQ(newScene->shortcut(), QKeySequence("Shift+F1"));
    EXPECT_EQ(newScene->text().toStdString(), "&New Scene\tShift+F1");
    EXPECT_TRUE(frame->Router().action(57601)->shortcut().isEmpty());
    EXPECT_EQ(frame->Router().action(57601)->text().toStdString(), "&Open...  ");

    // Saving writes the count and one key entry for the single accelerator that was loaded.
    frame->LoadSaveAccelerators(true);
    EXPECT_EQ(SceneProfile().GetProfileInt("UI", "AcceleratorCount", 0), 1u);
    EXPECT_EQ(SceneProfile().GetProfileInt("UI", "AccelKey#0", 0), 0x00070070u);
}

TEST_F(FrameTest, ToolsMenuShowsThePlaceholderOrTheToolsWithACommand) {
    QMenu* tools = topMenu("&Tools");
    ASSERT_NE(tools, nullptr);
    // Reopens the menu, which rebuilds the tool items from the settings, and collects the items
    // whose command lies in the tool range 32862 to 32880.
    auto toolItems = [&] {
        std::vector<std::pair<UINT, std::string>> items;
        emit tools->aboutToShow();
        for (QAction* a : tools->actions()) {
            const UINT id = a->data().toUInt();
            if (id >= 32862 && id <= 32880)
                items.emplace_back(id, a->text().toStdString());
        }
        return items;
    };
    // With no tools set, the menu shows only a disabled "<Tools>" placeholder on the first tool
    // command.
    auto items = toolItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].second, "<Tools>");
    EXPECT_FALSE(frame->Router().action(32862)->isEnabled());

    const platform::Profile& p = SceneProfile();
    // Three tools, the second with an empty command; the keys are numbered from 00 with two
    // digits, e.g. Tool_Name01.
    p.WriteProfileInt("UI", "NumTools", 3);
    const char* names[] = {"Viewer", "Nothing", "Packer"};
    const char* cmds[] = {"/usr/bin/viewer", "", "/usr/bin/packer"};
    for (int i = 0; i < 3; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Tool_Name%02d", i);
        p.WriteProfileString("UI", key, names[i]);
        std::snprintf(key, sizeof key, "Tool_Cmd%02d", i);
        p.WriteProfileString("UI", key, cmds[i]);
    }
    // A tool without a command gets no item, and the items take consecutive commands, so Packer
    // moves up to 32863.
    items = toolItems();
    EXPECT_EQ(items, (std::vector<std::pair<UINT, std::string>>{{32862, "Viewer"}, {32863, "Packer"}}));
}

TEST_F(FrameTest, ToolbarsKeepTheirButtonsEnabled) {
    // Toolbar buttons stay enabled whatever the state of their command; the check for a disabled
    // command happens when it runs.
    for (QToolBar* bar : {frame->MainToolBar(), frame->ModeBar()}) {
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions()) {
            if (!a->isSeparator()) {
                EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
            }
        }
    }
    // A click on a button whose command is disabled runs nothing.
    EXPECT_FALSE(frame->ExecuteCommand(57603));
}

TEST_F(FrameTest, MenusAndToolbarsShowTheEditorsIcons) {
    for (QToolBar* bar : {frame->MainToolBar(), frame->ModeBar()})
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) {
                EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
            }
    // The menu image table has 36 entries, and three sampled positions fix its order; entry 13
    // belongs to the first tool command.
    const auto& images = shell::MenuImages();
    ASSERT_EQ(images.size(), 36u);
    EXPECT_EQ(images[13].id, 32862u);
    EXPECT_EQ(images[28].id, 32877u);
    EXPECT_EQ(images[35].id, 32897u);
    for (const shell::MenuImage& image : images)
        EXPECT_TRUE(uikit::IconLibrary::Has(image.icon)) << image.icon;
    // Buttons with id 0 are skipped; only those with a command must have an icon.
    for (const auto* buttons : {&shell::MainToolbarButtons(), &shell::ModeBarButtons()})
        for (const shell::ToolbarButton& b : *buttons)
            if (b.id) {
                EXPECT_TRUE(uikit::IconLibrary::Has(b.icon)) << b.icon;
            }

    // The popups are owner-drawn, tool commands added later too.
    QMenu* file = topMenu("&File");
    ASSERT_NE(file, nullptr);
    // A popup with a style of its own, unlike the frame's, and the owner-draw text property on its
    // actions mark the menu as owner-drawn.
    EXPECT_NE(file->style(), frame->style());
    EXPECT_TRUE(frame->Router().action(57601)->property("qmOwnerDrawText").isValid());
    // One tool is written after the frame was built; opening Tools must give its new action the
    // same owner-draw property.
    SceneProfile().WriteProfileInt("UI", "NumTools", 1);
    SceneProfile().WriteProfileString("UI", "Tool_Name00", "Viewer");
    SceneProfile().WriteProfileString("UI", "Tool_Cmd00", "/usr/bin/viewer");
    QMenu* tools = topMenu("&Tools");
    emit tools->aboutToShow();
    EXPECT_TRUE(frame->Router().action(32862)->property("qmOwnerDrawText").isValid());

    // The File menu as it opens: the Open item carries the open icon at its left.
    emit file->aboutToShow();
    file->setActiveAction(frame->Router().action(57603));
    file->adjustSize();
    const QImage shown = file->grab().toImage();
    KeepTestPicture(shown, "MainFrameFileMenu");
    const QRect openItem = file->actionGeometry(frame->Router().action(57601));
    // Only fully opaque icon pixels are compared, two pixels in from the Open item's top-left
    // corner; more than 40 equal pixels show the icon drawn in place.
    const QImage icon = uikit::IconLibrary::Render("open");
    int matching = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                matching += QColor(shown.pixel(openItem.left() + 2 + x, openItem.top() + 2 + y)) ==
                            QColor(icon.pixel(x, y));
    EXPECT_GT(matching, 40);
}

} // namespace

// The whole way of the gamma key in game mode: the view opens "Set Gamma" over the game frame,
// the dialog's closing reaches the frame as a message, and the frame gives the view its input
// back.
TEST_F(FrameTest, TheGammaDialogsClosingGivesTheGameItsInputBack) {
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // Game mode needs a scene, so a new one is made first.
    ASSERT_TRUE(frame->ExecuteCommand(32773)); // a new scene
    CSceneView& view = *frame->View();
    ASSERT_TRUE(frame->ExecuteCommand(32788)); // F9
    ASSERT_TRUE(view.m_bGameMode);
    // The key is pressed, one idle frame runs so the view reads it, and then the key is released;
    // the dialog is opened from that frame.
    view.InputSource()->injectKey(DIK_E, true); // "Gamma Control"
    view.OnIdleFrame();
    view.InputSource()->injectKey(DIK_E, false);
    auto* dialog = view.findChild<CGammaDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(view.m_bGammaDialogOpen);
    // While the dialog is up, the view has given up its input: the mouse is not recentred.
    EXPECT_FALSE(view.InputSource()->recentring());
    dialog->accept();
    // Deferred deletes are flushed so the closed dialog is gone, and then the remaining posted
    // events deliver the closing message to the frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.findChild<CGammaDlg*>(), nullptr);
    EXPECT_FALSE(view.m_bGammaDialogOpen);
    EXPECT_TRUE(view.m_bGameMode);
    // Back in the game, recentring and the blank cursor return; game mode never ended.
    EXPECT_TRUE(view.InputSource()->recentring());
    EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor);
    // A second F9 leaves game mode, which stops recentring.
    ASSERT_TRUE(frame->ExecuteCommand(32788));
    EXPECT_FALSE(view.m_bGameMode);
    EXPECT_FALSE(view.InputSource()->recentring());
}

// The first start fills the screen's working area; later starts put the window where and as
// large as it was when it closed.
TEST_F(FrameTest, TheWindowOpensOnTheWholeScreenThenWhereItWasClosed) {
    // The frame from SetUp starts maximized and fills the primary screen's available area.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(frame->geometry().size(), available.size());
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);

    frame->setWindowState(Qt::WindowNoState);
    frame->setGeometry(QRect(available.topLeft() + QPoint(40, 30), QSize(640, 480)));
    frame->show();
    QApplication::processEvents();
    const QRect placed = frame->geometry();
    // Closing must succeed for the placement to be kept, and the first frame is destroyed before
    // the second one reads it.
    ASSERT_TRUE(frame->close());
    frame.reset();

    // The second frame is only constructed, without OnCreate, and already stands at the closed
    // frame's place and size, not maximized.
    CMainFrame again(app);
    EXPECT_EQ(again.geometry(), placed);
    EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);
}
