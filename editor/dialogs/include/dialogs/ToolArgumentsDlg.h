#pragma once

// The tool arguments dialog: the arguments of a tool that asks for them before it starts,
// with ">" opening the menu of path variables, each of which appends its token to the text.

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class QPushButton;

// One path variable of the menu: its token, its menu text and its command id.
struct ToolVariableItem {
    const char* token;
    const char* menuText;
    unsigned commandId;
};
// The seven variables in menu order (a separator follows the third).
const std::vector<ToolVariableItem>& ToolVariableMenu();

class CToolArgumentsDlg : public QDialog {
public:
    static constexpr int kArgumentsId = 1178;
    static constexpr int kInsertId = 1217;

    explicit CToolArgumentsDlg(QWidget* parent = nullptr);

    // Set before the dialog runs and read after OK.
    std::string m_strArguments;

    // The variable menu as ">" opens it (made afresh each time; owned by the dialog).
    QMenu* BuildVariableMenu();
    // Opens the variable menu at a global position.
    void ShowVariableMenu(const QPoint& globalPos);
    // A variable command: the token is appended to the end of the text, whatever the caret.
    void OnInsertVariable(unsigned commandId);

    void accept() override;
    void showEvent(QShowEvent* event) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
    QPushButton* m_insert = nullptr;
};
