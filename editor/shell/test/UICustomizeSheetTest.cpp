// The customize sheet: the keyboard page on the frame's menu and accelerators, the toolbars
// page on the frame's bars, the tools page on the profile; each through the frame's command
// where the frame applies the result.

#include "ShellTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <gtest/gtest.h>
#include <scene/SceneProfile.h>
#include <shell/MainFrame.h>
#include <shell/MenuLayout.h>
#include <shell/QuillmereApp.h>
#include <shell/SceneBar.h>
#include <shell/UICustomizeKeyboardPage.h>
#include <shell/UICustomizeSheet.h>
#include <shell/UICustomizeToolBarsPage.h>
#include <shell/UICustomizeToolsPags.h>
#include <uikit/ListBoxButtonBar.h>
#include <uikit/ToolListBox.h>

namespace {

// Only name and command are set; every other field stays at its default.
shell::ToolRecord namedTool(const std::string& name, const std::string& command) {
    shell::ToolRecord t;
    t.name = name;
    t.command = command;
    return t;
}

// The recording graphics backend is chosen before the frame exists, and OnCreate must succeed
// before any command runs. Because `state` is declared first, it is built before `app` and `frame`
// and destroyed after them.
struct CustomizeTest : ::testing::Test {
    void SetUp() override {
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
    }
    // Runs the frame's Customize command; `work` acts on the sheet and says whether to press OK.
    void customize(std::function<bool(CUICustomizeSheet&)> work) {
        // The runner captures `work` by reference. This holds only because the runner is called
        // inside the ExecuteCommand call below, before `customize` returns.
        dialogs::SetModalRunner([&](QDialog& dialog) {
            auto& sheet = dynamic_cast<CUICustomizeSheet&>(dialog);
            sheet.show();
            // Each page is made current once before `work` runs. A page that was never shown keeps
            // its registered state on OK, as the toolbars test checks.
            for (int i = 0; i < sheet.Tabs()->count(); ++i)
                sheet.Tabs()->setCurrentIndex(i); // every page shown once
            sheet.Tabs()->setCurrentIndex(0);
            // The frame applies the sheet's result only when the runner reports IDOK. The
            // reset-and-cancel test shows that a cancel leaves the frame and profile untouched.
            if (work(sheet)) {
                sheet.accept();
                return IDOK;
            }
            sheet.reject();
            return IDCANCEL;
        });
        ASSERT_TRUE(frame->ExecuteCommand(ID_CUSTOMIZE));
    }
    static std::vector<std::string> texts(QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    // Picks the category by its text, then requires exactly one exact match in the command list.
    // An ASSERT inside this void helper only leaves the helper, so the calling lambda goes on.
    static void chooseCommand(CUICustomizeKeyboardPage& page, const std::string& category,
                              const std::string& name) {
        page.Categories()->setCurrentIndex(page.Categories()->findText(QString::fromStdString(category)));
        const auto found = page.Commands()->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        page.Commands()->setCurrentItem(found.front());
    }

    ShellFixtureState state;
    CQuillmereApp app;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(CustomizeTest, KeyboardPageListsCommandsAndNamesKeys) {
    customize([&](CUICustomizeSheet& sheet) {
        CUICustomizeKeyboardPage& page = sheet.KeyboardPage();
        EXPECT_EQ(page.Categories()->itemText(0).toStdString(), "File");
        // Add stays disabled until a command is chosen; choosing FileNewScene enables it below.
        EXPECT_FALSE(page.AddButton()->isEnabled());
        // The Edit category lists exactly two commands. An Edit sub-popup adds no entry of its
        // own.
        chooseCommand(page, "Edit", "EditSelectsimiliar");
        EXPECT_EQ(texts(page.Commands()), (std::vector<std::string>{"EditSelectsimiliar", "EditSettings"}))
            << "the sub-popup has no command of its own";
        chooseCommand(page, "File", "FileNewScene");
        EXPECT_EQ(texts(page.Shortcuts()), std::vector<std::string>{"Ctrl+N"});
        // The description is the command's menu path with the mnemonic ampersands removed and " >
        // " between levels.
        EXPECT_EQ(page.Description(), "Description: File > New Scene");
        EXPECT_TRUE(page.AddButton()->isEnabled());
        return false;
    });
    EXPECT_EQ(CUICustomizeKeyboardPage::GetKeyName(FVIRTKEY, 0x74), "F5");
    EXPECT_EQ(CUICustomizeKeyboardPage::GetKeyName(FVIRTKEY | FCONTROL | FSHIFT, 'A'), "Ctrl+Shift+A");
    const auto menu = shell::MenuSnapshot::FromMenuBar(frame->menuBar());
    // The menu path keeps the ampersands and joins levels with '|'. An id found in no menu yields
    // "unknown".
    EXPECT_EQ(CUICustomizeKeyboardPage::GetCommandMenuPath(menu, 32773), "&File|&New Scene");
    EXPECT_EQ(CUICustomizeKeyboardPage::GetCommandMenuPath(menu, 1), "unknown");
}

TEST_F(CustomizeTest, NewShortcutsAreInstalledStoredAndLoadedAgain) {
    customize([&](CUICustomizeSheet& sheet) {
        CUICustomizeKeyboardPage& page = sheet.KeyboardPage();
        chooseCommand(page, "Help", "HelpTipoftheDay");
        // The typed key is held by the page and added to the working copy for the current command
        // only when OnAdd runs.
        page.SetTypedKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
        page.OnAdd();
        EXPECT_EQ(texts(page.Shortcuts()), std::vector<std::string>{"Ctrl+Shift+T"});
        // F8 is Maximize View's already: the page says so and adds nothing.
        state.prompts->answerMessage(IDOK, "Accelerator key is already assigned to &View|&Maximize View");
        page.SetTypedKey(QKeySequence(Qt::Key_F8));
        page.OnAdd();
        EXPECT_EQ(state.prompts->remaining(), 0u);
        EXPECT_EQ(texts(page.Shortcuts()), std::vector<std::string>{"Ctrl+Shift+T"});
        // Save loses Ctrl+S.
        chooseCommand(page, "File", "FileSave");
        // A shortcut row must be current for Remove to be enabled.
        page.Shortcuts()->setCurrentRow(0);
        EXPECT_TRUE(page.RemoveButton()->isEnabled());
        page.OnRemove();
        EXPECT_TRUE(page.Shortcuts()->count() == 0);
        return true;
    });
    // Matches on command id and key only and ignores the modifier flags.
    auto has = [](const shell::AcceleratorTable& table, UINT cmd, WORD key) {
        return std::any_of(table.begin(), table.end(),
                           [&](const ACCEL& a) { return a.cmd == cmd && a.key == key; });
    };
    // After OK, the new entry is both in the frame's table and on the router's action as its
    // shortcut.
    EXPECT_TRUE(has(frame->Accelerators(), ID_TIP_OF_THE_DAY, 'T'));
    // Checks that the 'S' entry removed from FileSave on the page is gone from the frame's table.
    EXPECT_FALSE(has(frame->Accelerators(), 57603, 'S'));
    EXPECT_EQ(frame->Router().action(ID_TIP_OF_THE_DAY)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    // The stored "AcceleratorCount" matches the frame's table size, so the whole table was
    // written.
    EXPECT_EQ(SceneProfile().GetProfileInt("UI", "AcceleratorCount", 0), frame->Accelerators().size());

    // The next start loads the stored table.
    CQuillmereApp app2;
    CMainFrame next(app2);
    ASSERT_TRUE(next.OnCreate());
    next.LoadSaveAccelerators(false);
    EXPECT_TRUE(has(next.Accelerators(), ID_TIP_OF_THE_DAY, 'T'));
    EXPECT_FALSE(has(next.Accelerators(), 57603, 'S'));
}

TEST_F(CustomizeTest, ResetAndCancelChangeNothingOfTheFrame) {
    const auto before = frame->Accelerators().size();
    customize([&](CUICustomizeSheet& sheet) {
        CUICustomizeKeyboardPage& page = sheet.KeyboardPage();
        chooseCommand(page, "Help", "HelpTipoftheDay");
        page.SetTypedKey(QKeySequence(Qt::Key_F11));
        page.OnAdd();
        page.OnReset();
        // Reset puts the working copy back to the frame's table, which removes the F11 entry added
        // just before.
        EXPECT_EQ(page.WorkingCopy().size(), before);
        return false;
    });
    EXPECT_EQ(frame->Accelerators().size(), before);
    // A cancelled sheet stores nothing, so the count reads as the default 0.
    EXPECT_EQ(SceneProfile().GetProfileInt("UI", "AcceleratorCount", 0), 0u);
}

TEST_F(CustomizeTest, ToolbarsPageShowsAndHidesTheBars) {
    // The list shows the status bar unchecked, and since that box is left alone, OK must not show
    // the bar again.
    frame->statusBar()->hide(); // hidden before: it must not come back by itself
    customize([&](CUICustomizeSheet& sheet) {
        QListWidget* list = sheet.ToolBarsPage().List();
        EXPECT_EQ(texts(list), (std::vector<std::string>{"ModeBar", "SceneBar", "StatusBar"}));
        EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
        // Unchecking the second row, SceneBar, hides only that bar; ModeBar stays visible.
        list->item(1)->setCheckState(Qt::Unchecked);
        return true;
    });
    EXPECT_TRUE(frame->SceneBar()->isHidden());
    EXPECT_FALSE(frame->ModeBar()->isHidden());
    EXPECT_TRUE(frame->statusBar()->isHidden());
    // This page is never shown, so OnOK keeps the state given to AddToolBar. A widget never
    // registered reports not visible.
    CUICustomizeToolBarsPage unshown;
    QWidget bar;
    unshown.AddToolBar(&bar, true, "Bar");
    unshown.OnOK();
    EXPECT_TRUE(unshown.GetToolBarVisible(&bar)) << "a page never shown keeps the registered state";
    EXPECT_FALSE(unshown.GetToolBarVisible(frame.get()));
}

TEST_F(CustomizeTest, ToolsPageStoresItsListAndRowsKeepTheirTools) {
    customize([&](CUICustomizeSheet& sheet) {
        CUICustomizeToolsPags& page = sheet.ToolsPage();
        // The list starts empty because the profile holds no tools yet.
        EXPECT_EQ(page.List()->count(), 0);
        page.AppendTool("Viewer");
        page.SetRowText(CUICustomizeToolsPags::ROW_COMMAND, "/usr/bin/viewer");
        page.SetRowText(CUICustomizeToolsPags::ROW_ARGUMENTS, "${TARGETFILE}");
        page.SetRowCheck(CUICustomizeToolsPags::ROW_PROMPT, true);
        page.AppendTool("Packer");
        // The row fields follow the current tool, and AppendTool makes the new tool current with
        // empty fields.
        EXPECT_EQ(page.RowText(CUICustomizeToolsPags::ROW_COMMAND), "") << "a new tool starts empty";
        page.SetRowText(CUICustomizeToolsPags::ROW_COMMAND, "/usr/bin/packer");
        // Lets the list's posted edit notices be handled, so the packer's command is recorded with
        // its tool before the move.
        QCoreApplication::processEvents(); // the list posts its edit notices
        // Moving the packer up (the button bar's Move Up) keeps its values with it, and the
        // viewer's with the viewer.
        page.List()->item(1)->setSelected(true);
        // Move Up acts on the selected row. The following checks show that the command and prompt
        // values move with their names.
        page.ButtonBar()->RunButton(uikit::CListBoxButtonBar::MoveUp);
        EXPECT_EQ(page.List()->GetText(0), "Packer");
        EXPECT_EQ(page.RowText(CUICustomizeToolsPags::ROW_COMMAND), "/usr/bin/packer");
        page.List()->setCurrentRow(1);
        EXPECT_EQ(page.RowText(CUICustomizeToolsPags::ROW_COMMAND), "/usr/bin/viewer");
        EXPECT_TRUE(page.RowCheck(CUICustomizeToolsPags::ROW_PROMPT));
        page.List()->setCurrentRow(0);
        EXPECT_EQ(page.RowText(CUICustomizeToolsPags::ROW_COMMAND), "/usr/bin/packer");
        EXPECT_FALSE(page.RowCheck(CUICustomizeToolsPags::ROW_PROMPT));
        return true;
    });
    // The stored order follows the list after the move: Packer at index 00, Viewer at 01 with its
    // prompt flag stored as 1.
    const platform::Profile& p = SceneProfile();
    EXPECT_EQ(p.GetProfileInt("UI", "NumTools", 0), 2u);
    EXPECT_EQ(p.GetProfileString("UI", "Tool_Name00", ""), "Packer");
    EXPECT_EQ(p.GetProfileString("UI", "Tool_Cmd01", ""), "/usr/bin/viewer");
    EXPECT_EQ(p.GetProfileInt("UI", "Tool_Prompt01", 0), 1u);

    // The Tools menu shows them at its next opening.
    emit frame->ToolsMenu()->aboutToShow();
    EXPECT_EQ(frame->Router().action(ID_TOOL_FIRST)->text().toStdString(), "Packer");

    // Deleting one of three leaves the values of index 02 behind the new count.
    shell::StoreTools(p, {namedTool("A", "/a"), namedTool("B", "/b"), namedTool("C", "/c")});
    customize([&](CUICustomizeSheet& sheet) {
        CUICustomizeToolsPags& page = sheet.ToolsPage();
        // No row is current when the page opens, so the row fields are empty.
        EXPECT_EQ(page.CurrentRow(), -1) << "no tool is chosen at first";
        EXPECT_EQ(page.RowText(CUICustomizeToolsPags::ROW_COMMAND), "");
        page.List()->setCurrentRow(0);
        page.List()->item(0)->setSelected(true);
        page.ButtonBar()->RunButton(uikit::CListBoxButtonBar::Delete);
        return true;
    });
    EXPECT_EQ(p.GetProfileInt("UI", "NumTools", 0), 2u);
    EXPECT_EQ(p.GetProfileString("UI", "Tool_Name00", ""), "B");
    EXPECT_EQ(p.GetProfileString("UI", "Tool_Name02", ""), "C");
}

TEST_F(CustomizeTest, ToolsPageNamesToolsTheMenuCannotReach) {
    std::vector<shell::ToolRecord> tools;
    // The first tool has no command, so it takes no menu id. The kToolCommandCount + 1 tools after
    // it have commands, which is one more than the id range holds.
    tools.push_back(namedTool("No command", ""));
    for (int i = 0; i < shell::kToolCommandCount + 1; ++i)
        tools.push_back(namedTool("T" + std::to_string(i), "/t"));
    shell::StoreTools(SceneProfile(), tools);
    customize([&](CUICustomizeSheet& sheet) {
        CUICustomizeToolsPags& page = sheet.ToolsPage();
        page.List()->setCurrentRow(0);
        EXPECT_NE(page.ReachText().find("no command"), std::string::npos);
        page.List()->setCurrentRow(1);
        // T0 has a command and falls within the id range, so no reach text is shown.
        EXPECT_EQ(page.ReachText(), "");
        page.List()->setCurrentRow(page.List()->count() - 1);
        // The last row is the one tool with a command beyond the id range. Its text names the
        // limit on how many tools the menu reaches.
        EXPECT_NE(page.ReachText().find("first 19"), std::string::npos);
        return false;
    });
}

} // namespace
