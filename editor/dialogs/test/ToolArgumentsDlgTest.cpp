/*
 * Tests the tool-arguments dialog. On show, the edit control is loaded from m_strArguments. The
 * variable menu lists its entries, and each chosen variable appends its token. Accepting copies
 * the edit text back; rejecting leaves the arguments as they were.
 */
#include <QLineEdit>
#include <QMenu>
#include <dialogs/ToolArgumentsDlg.h>
#include <gtest/gtest.h>
#include <platform/DialogTemplate.h>

TEST(ToolArgumentsDlgTest, TheVariableMenuAppendsItsTokenWhateverTheCaret) {
    CToolArgumentsDlg dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Tool Arguments");
    dialog.m_strArguments = "-x ";
    dialog.show();
    auto* edit =
        qobject_cast<QLineEdit*>(platform::ui::controlById(&dialog, CToolArgumentsDlg::kArgumentsId));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "-x ");
    // The caret goes to the start, yet the final text still begins with "-x ", so tokens are
    // appended at the end whatever the caret position.
    edit->setCursorPosition(0);

    QMenu* menu = dialog.BuildVariableMenu();
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"RIF File Name", "RIF File Extension", "RIF File Path", "-",
                                               "Zor Directory", "Textures Directory", "Sounds Directory",
                                               "Images Directory"}));
    // The last action adds ${IMGDIR}, the first token in the final text.
    menu->actions().back()->trigger(); // Images Directory
    // A command id passed directly adds the second expected token. The 12345 after it must add
    // nothing.
    dialog.OnInsertVariable(32885);
    dialog.OnInsertVariable(12345); // not a variable: nothing
    dialog.accept();
    EXPECT_EQ(dialog.m_strArguments, "-x ${IMGDIR}${TARGETFILE}");
}

TEST(ToolArgumentsDlgTest, CancelKeepsTheArguments) {
    CToolArgumentsDlg dialog;
    dialog.m_strArguments = "keep";
    dialog.show();
    qobject_cast<QLineEdit*>(platform::ui::controlById(&dialog, CToolArgumentsDlg::kArgumentsId))
        ->setText("x");
    // The edit text "x" is dropped: only accept copies it back.
    dialog.reject();
    EXPECT_EQ(dialog.m_strArguments, "keep");
}
