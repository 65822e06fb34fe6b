#pragma once

// A property sheet of item pages: tabs above OK and Cancel. Changing the tab reads the left
// page back (and stays when it refuses) before the new page is filled; OK reads the current
// page back first.

#include <dialogs/ItemDialog.h>
#include <dialogs/ItemPage.h>
#include <vector>

class QTabWidget;

namespace dialogs {

class CItemSheet : public CItemDialog {
public:
    CItemSheet(QWidget* parent, const QString& title);
    void AddPage(CItemPage* page);
    // Makes page `index` current as a click on its tab would; false when the current page
    // refused to be left.
    bool SetActivePage(int index);
    int GetActiveIndex() const { return m_current; }
    CItemPage* GetPage(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
    QTabWidget* Tabs() const { return m_tabs; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void Activate(int index);
    void OnTabChanged(int index);

    QTabWidget* m_tabs = nullptr;
    std::vector<CItemPage*> m_pages;
    int m_current = -1;
    bool m_bSwitching = false;
};

} // namespace dialogs
