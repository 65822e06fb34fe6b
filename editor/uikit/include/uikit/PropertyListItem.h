#pragma once

// One row of the property list: a label with leader dots, a value area and, for fonts,
// colours, files and folders, a "..." button. The row draws itself, answers clicks and owns
// the in-place editor (an edit box or a combo box) while one is open.

#include <QPointer>
#include <QRect>
#include <platform/WinUser.h>
#include <string>
#include <uikit/PropertyItemInfo.h>
#include <vector>

class QPainter;
class QWidget;

namespace uikit {

class CPropertyListCtrl;

class CPropertyListItem {
public:
    CPropertyListItem();
    // An open editor is closed first (its text kept, the change notice posted).
    virtual ~CPropertyListItem();
    CPropertyListItem(const CPropertyListItem&) = delete;
    CPropertyListItem& operator=(const CPropertyListItem&) = delete;

    virtual void SetTextColor(COLORREF color) { m_clrText = color; }
    virtual void SetBkColor(COLORREF color) { m_clrBack = color; }
    virtual COLORREF GetTextColor() { return m_clrText; }
    virtual COLORREF GetBkColor() { return m_clrBack; }
    virtual LOGFONT* GetDisplayFont(LOGFONT* out);
    virtual void SetDisplayFont(LOGFONT font) { m_lfDisplay = font; }
    // The choices are not copied back.
    virtual void GetInfo(PROPERTYITEMINFO& info);
    virtual void SetData(DWORD data) { m_dwData = data; }
    virtual DWORD GetData() { return m_dwData; }
    virtual BOOL IsVisible() { return m_bVisible; }
    // Copies every field; the record's choices are appended to the item's.
    virtual void SetInfo(const PROPERTYITEMINFO& info);
    // Every item sees every click (at (-1, -1) to close its editor only). TRUE when the
    // click was on this row's value or button.
    virtual BOOL OnClick(QPoint point);
    virtual BOOL GetCheck() { return m_bCheck; }
    virtual LOGFONT* GetFont(LOGFONT* out);
    virtual LONG GetLong();
    virtual int GetInt();
    virtual std::string& GetText();
    virtual COLORREF GetColor() { return m_clrValue; }
    virtual BOOL Draw(QPainter* pDC);
    virtual void SetRect(const QRect& rect) { m_rcRow = rect; }

    UINT GetId() const { return m_nId; }
    UINT GetKind() const { return m_nKind; }
    const std::string& GetLabel() const { return m_strLabel; }
    QRect GetRowRect() const { return m_rcRow; }
    QRect GetValueRect() const { return m_rcValue; }
    QRect GetButtonRect() const { return m_rcButton; }
    QWidget* GetEditor() const { return m_pEditor; }
    // Closes the open editor, taking its text back, and posts the change notice.
    void EndEdit();

    // A number as the editors read one: leading blanks, an optional sign, the digits up to
    // the first other character; none gives 0; the 32-bit result wraps.
    static LONG ParseNumber(const std::string& text);

private:
    friend class CPropertyListCtrl;
    bool HasButton() const;
    bool IsPath() const { return m_nKind == PROPKIND_FILE || m_nKind == PROPKIND_FOLDER; }
    void OpenEditor(const std::string& text);
    void TakeEditorText();
    void RunButtonDialog();
    void DrawValue(QPainter& p);
    void DrawButton(QPainter& p, bool pressed);
    void PostChanged();
    void Redraw();

    COLORREF m_clrText = 0;
    COLORREF m_clrBack = makeColorRef(192, 192, 192);
    BOOL m_bOwnedByList = FALSE;
    BOOL m_bVisible = FALSE;
    LOGFONT m_lfDisplay = LOGFONT::PointFont("MS Sans Serif", 80);
    QRect m_rcRow, m_rcValue, m_rcButton;
    CPropertyListCtrl* m_pOwner = nullptr;
    QPointer<QWidget> m_pEditor;
    std::string m_strLabel;
    UINT m_nId = 0;
    DWORD m_dwData = 0;
    UINT m_nKind = 0;
    std::string m_strText;
    int m_nInt = 0;
    LONG m_lLong = 0;
    LOGFONT m_lfValue;
    COLORREF m_clrValue = 0;
    std::string m_strFilter;
    BOOL m_bOpen = TRUE;
    BOOL m_bEditableChoice = FALSE;
    std::vector<std::string> m_choices;
    BOOL m_bCheck = FALSE;
    bool m_bButtonDown = false;
};

} // namespace uikit
