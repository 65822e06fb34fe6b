#pragma once

// The settings server: a modal dialog with a tree of pages (grouped under folder nodes) on
// the left, the selected page under a banner on the right, and OK, Cancel, Apply and Help
// acting on all pages. A derived dialog adds the pages in AddPages; after DoModal the owner
// asks for results by member name and for the pages that were modified.

#include <QDialog>
#include <platform/WinUser.h>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QFrame;

namespace uikit {

class CCaptionButton;
class CQxMultiDlgPage;

using HTREEITEM = QTreeWidgetItem*;
// The tree's insertion places: at the root, first and last among the siblings.
HTREEITEM TVI_ROOT();
HTREEITEM TVI_FIRST();
HTREEITEM TVI_LAST();

// One record per page, in the order the pages were added; the index is the page number.
struct MULTIDLGPAGEREC {
    UINT nIDTemplate = 0;
    std::string strCaption;
    HTREEITEM hItem = nullptr;
    HTREEITEM hParent = nullptr;
    CQxMultiDlgPage* pPage = nullptr; // the derived dialog's
};

class CQxMultiDlgServer : public QDialog {
public:
    // Flag bit 0 shows Help, bit 1 shows Apply.
    CQxMultiDlgServer(QWidget* pParent, UINT nFlags);
    ~CQxMultiDlgServer() override;

    // IDOK or IDCANCEL; on IDOK every page is stored through ExchangeValues(FALSE).
    int DoModal();

    virtual void ExchangeValues(BOOL) {}
    virtual BOOL QueryValue(const char* lpszMember, void* pBuffer, UINT nSize);
    virtual BOOL IsPageModified(int nPage);
    virtual void AddPages() {}
    // Only from within AddPages. NULL (and nothing added) for a NULL page.
    virtual HTREEITEM AddPage(HTREEITEM hParent, HTREEITEM hInsertAfter, UINT nIDTemplate,
                              const char* lpszCaption, CQxMultiDlgPage* pPage);
    virtual void RecalcLayout();

    // A folder node for the derived dialog's AddPages (item data -1, folder image).
    HTREEITEM AddFolder(HTREEITEM hParent, const char* lpszText);

    // 0 for a member that no page tracks.
    DWORD GetDWordValue(const char* lpszMember);
    BYTE GetByteValue(const char* lpszMember);
    CCaptionButton* GetCaptionButton() { return m_wndCaption; }

    // The dialog start: pages, images, buttons, the start page. DoModal runs it once; a
    // caller that shows the dialog without DoModal runs it first.
    virtual BOOL OnInitDialog();
    void OnSelChangedTree();
    // Checks and reads every page; a page whose values fail their check is shown and the
    // dialog stays open.
    virtual void OnOK();
    void OnApply();
    void OnHelp();
    void reject() override;

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    const MULTIDLGPAGEREC& GetPageRecord(int nPage) const {
        return m_pages.at(static_cast<std::size_t>(nPage));
    }
    QTreeWidget* GetTree() const { return m_wndTree; }

    // The start page before DoModal, the page shown while it runs.
    int m_nCurPage = -1;

protected:
    bool m_bShowHelp;
    bool m_bShowApply;
    CCaptionButton* m_wndCaption = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnOK = nullptr;
    QFrame* m_wndVertLine = nullptr;
    QFrame* m_wndHorzLine = nullptr;
    QPushButton* m_btnApply = nullptr;
    QPushButton* m_btnHelp = nullptr;
    QTreeWidget* m_wndTree = nullptr;

private:
    void ShowPage(const MULTIDLGPAGEREC& record);
    // Widens the page tree to show its longest label whole, moving the pages right.
    void FitTreeToLabels();
    void SelectPage(int nPage);

    std::vector<MULTIDLGPAGEREC> m_pages;
    QRect m_rcPageFrame;
    bool m_bInitialised = false;
};

} // namespace uikit
