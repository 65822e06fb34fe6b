#pragma once

// The modules a module sees (visual modules) or borders on (adjacent modules), by name.

#include <dialogs/ItemDialog.h>

class CZorObject2;
class QListWidget;

namespace dialogs {

class CModuleListDlg : public CItemDialog {
public:
    enum Mode : int { VisualModules = 0, AdjacentModules = 1 };
    CModuleListDlg(QWidget* parent, CZorObject2* object, int mode, const QString& title);
    QListWidget* m_list = nullptr;
    int m_nMode;
    CZorObject2* m_pObject;

protected:
    void OnInitDialog() override;
};

} // namespace dialogs
