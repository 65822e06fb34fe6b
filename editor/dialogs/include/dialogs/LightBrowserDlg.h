#pragma once

// "Light Source Browser": the scene's static lights and the lights of placed objects, each
// with its position, brightness, colour, range and flags.

#include <dialogs/BrowseItemsDlg.h>

class CZorScene2;
class CZorLight2;

namespace dialogs {

class CLightBrowserDlg : public CBrowseItemsDlg {
public:
    CLightBrowserDlg(QWidget* parent, CZorScene2* scene);
    CZorLight2* ChosenLight() const { return static_cast<CZorLight2*>(m_pChosen); }
    CZorScene2* m_pScene;
    QTreeWidgetItem* m_pStaticRoot = nullptr;
    QTreeWidgetItem* m_pPlacedRoot = nullptr;

protected:
    void OnInitDialog() override;
};

} // namespace dialogs
