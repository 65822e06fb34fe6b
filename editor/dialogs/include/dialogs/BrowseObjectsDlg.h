#pragma once

// "Browse Objects": the scene's modules and placed objects with their position, state and
// sizes.

#include <dialogs/BrowseItemsDlg.h>

class CZorScene2;
class CZorObject2;

namespace dialogs {

class CBrowseObjectsDlg : public CBrowseItemsDlg {
public:
    CBrowseObjectsDlg(QWidget* parent, CZorScene2* scene);
    CZorObject2* ChosenObject() const { return static_cast<CZorObject2*>(m_pChosen); }
    CZorScene2* m_pScene;
    QTreeWidgetItem* m_pModuleRoot = nullptr;
    QTreeWidgetItem* m_pPlacedRoot = nullptr;

protected:
    void OnInitDialog() override;
};

} // namespace dialogs
