/*
 * Tabbed sheet over CItemDialog: each page's OnInitPage runs once, on its first activation, and
 * OnSetActive runs on every activation. Leaving a page asks its OnKillActive, and a refusal puts
 * the tab bar back on the old page. m_bSwitching marks index changes the sheet makes itself, which
 * OnTabChanged ignores.
 */
#include <QTabWidget>
#include <QVBoxLayout>
#include <dialogs/ItemSheet.h>

namespace dialogs {

CItemSheet::CItemSheet(QWidget* parent, const QString& title) : CItemDialog(parent, title) {
    m_tabs = new QTabWidget(this);
    Body()->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

void CItemSheet::AddPage(CItemPage* page) {
    page->m_pSheet = this;
    // Adding the first tab changes the current index, and that must not activate a page before
    // initialisation.
    m_bSwitching = true;
    m_tabs->addTab(page, page->Title());
    m_bSwitching = false;
    m_pages.push_back(page);
}

void CItemSheet::OnInitDialog() {
    if (!m_pages.empty())
        Activate(m_tabs->currentIndex() < 0 ? 0 : m_tabs->currentIndex());
}

void CItemSheet::Activate(int index) {
    CItemPage* page = m_pages.at(static_cast<std::size_t>(index));
    if (!page->m_bInitialised) {
        page->m_bInitialised = true;
        page->OnInitPage();
    }
    page->OnSetActive();
    m_current = index;
    m_bSwitching = true;
    m_tabs->setCurrentIndex(index);
    m_bSwitching = false;
}

bool CItemSheet::SetActivePage(int index) {
    EnsureInitialised();
    if (index == m_current)
        return true;
    if (m_current >= 0 && !m_pages[static_cast<std::size_t>(m_current)]->OnKillActive())
        return false;
    Activate(index);
    return true;
}

void CItemSheet::OnTabChanged(int index) {
    if (m_bSwitching || index < 0 || m_current < 0)
        return;
    if (!SetActivePage(index)) {
        m_bSwitching = true;
        m_tabs->setCurrentIndex(m_current);
        m_bSwitching = false;
    }
}

bool CItemSheet::OnOK() {
    // Only the active page is validated, and with no page active OK goes ahead.
    return m_current < 0 || m_pages[static_cast<std::size_t>(m_current)]->OnKillActive();
}

} // namespace dialogs
