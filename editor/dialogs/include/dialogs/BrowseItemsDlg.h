#pragma once

// The common form of the light, object and polygon browsers: a tree of the scene's items in a
// group box, with "&Select", "&Properties..." and "Goto" beside OK and Cancel. Choosing an item
// that stands for a light or an object enables the three actions; each ends the dialog with
// its action for the calling command to carry out.

#include <QString>
#include <dialogs/ItemDialog.h>

class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dialogs {

class CBrowseItemsDlg : public CItemDialog {
public:
    enum Action : int { ActionNone = 0, ActionSelect = 1, ActionProperties = 2, ActionGoto = 4 };

    CBrowseItemsDlg(QWidget* parent, const QString& title, const QString& group);

    int m_nAction = ActionNone;
    // The item data of the chosen tree item (a light or an object), or null.
    void* m_pChosen = nullptr;

    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* SelectButton() const { return m_select; }
    QPushButton* PropertiesButton() const { return m_properties; }
    QPushButton* GotoButton() const { return m_goto; }
    // A tree item chosen (the selection changed).
    void OnItemChosen(QTreeWidgetItem* item);
    void OnAction(int action);

    // A tree item with the given text and data (null: a heading or a detail line), shown with
    // the named icon of the editor's set (a detail line's page when none is named).
    static QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, void* data = nullptr,
                                    const char* icon = "page");
    // A top-level heading of the tree.
    static QTreeWidgetItem* AddRoot(QTreeWidget* tree, const QString& text, const char* icon = "folder");
    static void* DataOf(const QTreeWidgetItem* item);

protected:
    void OnInitDialog() override;
    // Actions stay off in a browser that offers none.
    bool m_bActionsOffered = true;

private:
    QGroupBox* m_group = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_properties = nullptr;
    QPushButton* m_goto = nullptr;
};

} // namespace dialogs
