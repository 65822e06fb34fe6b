#pragma once

// "Browse All Items": the query headings for finding items by name, flags or sub-items, with
// the result list beside them; with no query given every named item of the scene matches.

#include <dialogs/ItemDialog.h>

class CZorScene2;
class QListWidget;
class QTextEdit;
class QTreeWidget;

namespace dialogs {

class CBrowseAllItemsDlg : public CItemDialog {
public:
    CBrowseAllItemsDlg(QWidget* parent, CZorScene2* scene);
    CZorScene2* m_pScene;
    // The name of the item chosen in the result list when OK was pressed (empty: none).
    QString m_strChosen;
    QListWidget* m_result = nullptr;
    QTextEdit* m_query = nullptr;
    QTreeWidget* m_tree = nullptr;

protected:
    void OnInitDialog() override;
    bool OnOK() override;
};

} // namespace dialogs
