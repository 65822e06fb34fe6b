#pragma once

// The customize sheet's "Tools" page: the list of the designer's tools with its button bar
// and, in a property list, the chosen tool's command, arguments, initial folder, the two
// choices and its description. OK stores the list in the profile; the Tools menu shows it the
// next time it opens.
//
// Each entry of the list carries its own tool (a key in its item data), so renaming, moving
// and deleting entries never hands one tool's values to another. Tools the Tools menu has no
// item for (no command, or beyond the menu's nineteen) are shown greyed, with the reason under
// the list.

#include <QWidget>
#include <map>
#include <platform/Profile.h>
#include <platform/WinUser.h>
#include <shell/ToolStore.h>

class QLabel;
namespace uikit {
class CListBoxButtonBar;
class CPropertyListCtrl;
class CToolListBox;
} // namespace uikit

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
    void OnItemAppended(int index);
    void OnItemRemoved(int index);
    void OnItemEdited(int index);
    void OnPropertyChanged();
    void OnOK();

    // What the list's "New" button and an edit do: a new entry named `name`, chosen.
    void AppendTool(const std::string& name);

    // The tools in list order, the rows saved into the current one first.
    std::vector<shell::ToolRecord> Tools();
    int CurrentRow() const;
    uikit::CToolListBox* List() const { return m_list; }
    uikit::CListBoxButtonBar* ButtonBar() const { return m_buttons; }
    uikit::CPropertyListCtrl* Properties() const { return m_properties; }
    std::string RowText(Row row) const;
    bool RowCheck(Row row) const;
    void SetRowText(Row row, const std::string& text);
    void SetRowCheck(Row row, bool check);
    std::string ReachText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void SaveRows();
    void ShowRows();
    void UpdateReachability();
    int KeyAt(int index) const;
    int IndexOfKey(int key) const;

    const platform::Profile& m_profile;
    std::map<int, shell::ToolRecord> m_records; // by the key each entry carries
    int m_nextKey = 1;
    int m_currentKey = 0; // 0: no current tool
    bool m_bInitialised = false;
    uikit::CToolListBox* m_list = nullptr;
    uikit::CListBoxButtonBar* m_buttons = nullptr;
    uikit::CPropertyListCtrl* m_properties = nullptr;
    UINT m_rowIds[6] = {};
    QLabel* m_reach = nullptr;
};
