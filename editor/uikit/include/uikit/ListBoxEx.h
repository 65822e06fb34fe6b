#pragma once

// An editable list of strings: F2 or a double click renames an entry in place, Del removes
// it, dragging or Alt with the arrow keys reorders, and editing past the end adds an entry.
// The parent hears of every change through the notices below (wParam the list's control
// id, lParam the entry's index).

#include <QListWidget>
#include <platform/WinUser.h>
#include <string>

namespace uikit {

class CInPlaceEdit;
class CInPlaceButton;

inline constexpr UINT WM_USER_ITEMAPPENDED = WM_USER + 96;  // sent
inline constexpr UINT WM_USER_ITEMREMOVED = WM_USER + 97;   // sent, before the entry goes
inline constexpr UINT WM_USER_ITEMEDITBEGIN = WM_USER + 98; // sent
inline constexpr UINT WM_USER_ITEMEDITED = WM_USER + 99;    // posted

// Item data of the placeholder entry, drawn as "--- Last Item".
inline constexpr DWORD LISTBOXEX_LASTITEM = 0x45424558;

class CListBoxEx : public QListWidget {
public:
    explicit CListBoxEx(QWidget* parent = nullptr);
    ~CListBoxEx() override;

    // Takes the place of list box nID of a dialog made from a template.
    BOOL SubclassDlgItem(UINT nID, QWidget* pParent);

    // Entries with their item data.
    int AddString(const std::string& text, DWORD data = 0);
    int InsertString(int index, const std::string& text, DWORD data = 0);
    void DeleteString(int index);
    std::string GetText(int index) const;
    DWORD GetItemData(int index) const;
    int GetCount() const { return count(); }
    int GetCurSel() const { return currentRow(); }
    void SetCurSel(int index) { setCurrentRow(index); }

    // -1 edits the entry last clicked; an index past the end appends an empty entry first.
    void BeginEdit(int nIndex);
    void EndEdit(BOOL bCancel);
    // Exchanges the two entries' texts and data.
    void MoveItem(int nFrom, int nTo);

    virtual BOOL CanEditItem(int) { return TRUE; }
    virtual BOOL OnEndEdit(int, BOOL) { return TRUE; }
    virtual void OnEditButton(int) {}

    // Options: bit 0x4000 shows the "..." button beside the edit field.
    DWORD m_dwEditStyle = 0x4000;
    BOOL m_bAllowEdit = TRUE;
    BOOL m_bAllowMove = TRUE;

    int GetCurItem() const { return m_nCurItem; }
    int GetEditItem() const { return m_nEditItem; }
    int GetInsertMark() const { return m_nLastInsert; }
    CInPlaceEdit* GetEdit() const { return m_pEdit; }
    CInPlaceButton* GetButton() const { return m_pButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The insert mark before entry nItem (-1: none).
    virtual void DrawInsert(int nItem);

private:
    LRESULT OnCtrlMsg(LPARAM lParam);
    LRESULT Notify(UINT message, int index, bool post);
    int ItemFromPoint(QPoint point) const;
    int InsertPosition(QPoint point) const;
    void Dropped(int nSrc, int nBefore);

    CInPlaceEdit* m_pEdit = nullptr;
    QRect m_rcEdit;
    CInPlaceButton* m_pButton = nullptr;
    QRect m_rcButton;
    int m_nCurItem = -1;
    int m_nEditItem = -1;
    bool m_bEditAppended = false; // the entry in edit was appended for it
    bool m_bEnding = false;
    int m_nLastInsert = -1;
    int m_nDragFrom = -1;
    QPoint m_ptDragStart;
    bool m_bDragging = false;
};

} // namespace uikit
