#pragma once

// A list of named properties: each row a label with leader dots and a value that is edited
// in the way its kind asks (typed in place, chosen from a list, toggled, or chosen through a
// font, colour, file or folder dialog), with a vertical scroll bar. Every finished edit posts
// WM_USER_PROPERTYCHANGED to the parent. Operations by label find the first row whose label
// equals the text exactly; operations by id the row with that id.

#include <QWidget>
#include <cstddef>
#include <platform/WinUser.h>
#include <string>
#include <uikit/PropertyListItem.h>
#include <vector>

class QScrollBar;

namespace uikit {

using POSITION = std::size_t; // 0: past the end

class CPropertyListCtrl : public QWidget {
public:
    CPropertyListCtrl();
    ~CPropertyListCtrl() override;

    // A visible child of pParent over rect, with the given id, and its scroll bar.
    virtual BOOL Create(DWORD dwStyle, const QRect& rect, QWidget* pParent, UINT nID);

    virtual BOOL SetItemChoices(UINT nId, const std::vector<std::string>* choices);
    virtual BOOL SetItemChoicesByLabel(const char* label, const std::vector<std::string>* choices);
    virtual void SetBkColor(COLORREF color);
    virtual void SetTextColor(COLORREF color);
    virtual COLORREF GetTextColor() { return m_clrText; }
    virtual COLORREF GetBkColor() { return m_clrBack; }
    virtual BOOL SetItemCheck(UINT nId, BOOL check);
    virtual BOOL SetItemCheckByLabel(const char* label, BOOL check);
    virtual BOOL SetItemText(UINT nId, const char* text);
    virtual BOOL SetItemTextByLabel(const char* label, const char* text);
    virtual BOOL SetItemLong(UINT nId, LONG value);
    virtual BOOL SetItemLongByLabel(const char* label, LONG value);
    virtual BOOL SetItemInt(UINT nId, int value);
    virtual BOOL SetItemIntByLabel(const char* label, int value);
    virtual BOOL SetItemFont(UINT nId, LOGFONT font);
    virtual BOOL SetItemFontByLabel(const char* label, LOGFONT font);
    virtual BOOL SetItemColor(UINT nId, COLORREF color);
    virtual BOOL SetItemColorByLabel(const char* label, COLORREF color);
    virtual BOOL GetItemRect(UINT nId, QRect* rect);
    virtual BOOL GetItemRectByLabel(const char* label, QRect* rect);
    virtual BOOL IsItemVisible(UINT nId);
    virtual BOOL IsItemVisibleByLabel(const char* label);
    // The caller's item, not owned by the list; it takes the list's colours.
    virtual UINT AddItemObject(CPropertyListItem* item);
    virtual UINT AddItem(const PROPERTYITEMINFO& info);
    virtual UINT AddItem(const char* label, UINT kind, DWORD data);
    // The getters read an open editor's text into its row first.
    virtual BOOL GetItemCheck(UINT nId, BYTE* check);
    virtual BOOL GetItemCheckByLabel(const char* label, BYTE* check);
    virtual BOOL GetItemText(UINT nId, std::string& text);
    virtual BOOL GetItemTextByLabel(const char* label, std::string& text);
    virtual BOOL GetItemColor(UINT nId, COLORREF* color);
    virtual BOOL GetItemColorByLabel(const char* label, COLORREF* color);
    virtual BOOL GetItemFont(UINT nId, LOGFONT* font);
    virtual BOOL GetItemFontByLabel(const char* label, LOGFONT* font);
    virtual BOOL GetItemLong(UINT nId, LONG* value);
    virtual BOOL GetItemLongByLabel(const char* label, LONG* value);
    virtual BOOL GetItemInt(UINT nId, int* value);
    virtual BOOL GetItemIntByLabel(const char* label, int* value);
    // Unlinks the row; deletes it only when the list made it.
    virtual BOOL RemoveItem(UINT nId);
    virtual void EndEdit();
    virtual POSITION GetHeadPosition() const;
    virtual CPropertyListItem* GetNext(POSITION& pos) const;
    virtual BOOL GetItemInfo(UINT nId, PROPERTYITEMINFO& info);
    virtual BOOL SetItemData(UINT nId, DWORD data);
    virtual BOOL SetItemInfo(UINT nId, const PROPERTYITEMINFO& info);
    virtual DWORD GetItemData(UINT nId);
    virtual BOOL HasItem(UINT nId);
    virtual int GetItemCount() const { return static_cast<int>(m_items.size()); }
    virtual void RemoveAllItems();

    // Scroll requests (SB_* codes of the image strip's header).
    void OnVScroll(UINT nSBCode);
    int GetFirstRow() const { return m_nFirstRow; }
    int GetVisibleRows() const { return m_nVisibleRows; }
    QScrollBar* ScrollBar() const { return m_pScrollBar; }
    CPropertyListItem* FindItem(UINT nId) const;
    CPropertyListItem* FindItemByLabel(const char* label) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class CPropertyListItem;
    void Layout(QPainter* p);
    void UpdateScrollBar();
    int LastFirstRow() const;
    QRect RectLTRBForBar() const;
    template <class Fn> BOOL WithItem(CPropertyListItem* item, Fn fn);

    int m_nVisibleRows = 0;
    int m_nFirstRow = 1; // the 1-based place in the list of the first row drawn
    QScrollBar* m_pScrollBar = nullptr;
    UINT m_nItemCounter = 0;
    COLORREF m_clrBack = makeColorRef(192, 192, 192);
    COLORREF m_clrText = 0;
    std::vector<CPropertyListItem*> m_items;
};

} // namespace uikit
