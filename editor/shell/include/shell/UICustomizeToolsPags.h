#pragma once

// The customize sheet's "Tools" page: the list of the designer's tools and, for the chosen
// one, its command, arguments, initial folder, the two choices and its description. OK stores
// the list in the profile; the Tools menu shows it the next time it opens.
//
// Each row of the list carries its own tool, so renaming, moving and deleting rows never
// hands one tool's values to another. Tools the Tools menu has no item for (no command, or
// beyond the menu's nineteen) are shown greyed, with the reason under the list.

#include <QWidget>
#include <map>
#include <platform/Profile.h>
#include <shell/ToolStore.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CUICustomizeToolsPags : public QWidget {
public:
    enum : int {
        IDC_TOOLLIST = 1034,
        IDC_BUTTONBAR = 1215,
        IDC_PROPERTIES = 1216,
        IDC_REACH = 1300, // our own: why the chosen tool has no Tools menu item
    };
    // The rows of the property list, in order.
    enum Row : int { ROW_COMMAND = 0, ROW_ARGUMENTS, ROW_FOLDER, ROW_PROMPT, ROW_MINIMIZE, ROW_DESCRIPTION };

    explicit CUICustomizeToolsPags(const platform::Profile& profile, QWidget* parent = nullptr);
    ~CUICustomizeToolsPags() override;

    void OnInitDialog();
    bool IsInitialised() const { return m_bInitialised; }
    // The list's notices and the page's steps.
    void OnSelectionChanged();
    QListWidgetItem* AppendTool(const std::string& name);
    void RemoveCurrentTool();
    void MoveCurrentTool(int delta);
    void OnOK();

    // The tools in list order, the rows saved into the current one first.
    std::vector<shell::ToolRecord> Tools();
    int CurrentRow() const;
    QListWidget* List() const { return m_list; }
    QLineEdit* TextRow(Row row) const;
    QCheckBox* CheckRow(Row row) const;
    std::string ReachText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SaveRows();
    void ShowRows();
    void UpdateReachability();
    void BrowseCommand();
    void BrowseFolder();
    int KeyOf(const QListWidgetItem* item) const;

    const platform::Profile& m_profile;
    std::map<int, shell::ToolRecord> m_records; // by the key each row carries
    int m_nextKey = 1;
    int m_currentKey = 0; // 0: no current tool
    bool m_bInitialised = false;
    bool m_bShowing = false;
    QListWidget* m_list = nullptr;
    QLineEdit* m_texts[6] = {};
    QCheckBox* m_checks[6] = {};
    QLabel* m_reach = nullptr;
};
