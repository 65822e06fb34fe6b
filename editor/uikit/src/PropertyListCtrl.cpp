/*
 * Lists labelled properties one per row beside a vertical scroll bar and hands each click to the
 * rows, which edit their own values. Rows stay in m_items in insertion order. m_nFirstRow is the
 * 1-based position of the top row shown; Layout places the rows from there and counts
 * m_nVisibleRows, which scrolling and UpdateScrollBar rely on. Rows are found by the id given when
 * they are added or by label. The list deletes rows it made in AddItem; rows passed to
 * AddItemObject stay the caller's.
 */
#include "SliderScrollCode.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <platform/DialogTemplate.h>
#include <uikit/EdgeDrawing.h>
#include <uikit/ImageStripCtrl.h>
#include <uikit/PropertyListCtrl.h>

namespace uikit {

CPropertyListCtrl::CPropertyListCtrl() {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Open editors are closed first so their text is saved; rows owned by the caller outlive the list,
// detached from it.
CPropertyListCtrl::~CPropertyListCtrl() {
    EndEdit();
    for (CPropertyListItem* item : m_items) {
        item->m_pOwner = nullptr;
        if (item->m_bOwnedByList)
            delete item;
    }
}

// The style argument is unused and the call always succeeds; the scroll bar exists only from here
// on, which resizeEvent and UpdateScrollBar check for.
BOOL CPropertyListCtrl::Create(DWORD, const QRect& rect, QWidget* pParent, UINT nID) {
    setParent(pParent);
    setGeometry(rect);
    platform::ui::setControlId(this, static_cast<int>(nID));
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pScrollBar->setGeometry(RectLTRBForBar());
    connect(m_pScrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        const UINT code = scrollCodeForSliderAction(action);
        OnVScroll(code);
    });
    m_pScrollBar->show();
    show();
    return TRUE;
}

// A 15-pixel-wide bar placed 20 pixels from the right edge, inset 5 pixels at the top and bottom.
QRect CPropertyListCtrl::RectLTRBForBar() const {
    return QRect(width() - 20, 5, 15, std::max(0, height() - 10));
}

void CPropertyListCtrl::resizeEvent(QResizeEvent*) {
    if (!m_pScrollBar)
        return;
    // An open editor keeps the geometry of its row's value area, so a resize ends it.
    EndEdit();
    m_pScrollBar->setGeometry(RectLTRBForBar());
    m_pScrollBar->show();
}

void CPropertyListCtrl::closeEvent(QCloseEvent* event) {
    EndEdit();
    QWidget::closeEvent(event);
}

// Rows start 21 pixels down at a 16-pixel pitch, each 15 pixels high, beginning at index
// m_nFirstRow - 1. Rows above that stay hidden. Rows past the bottom still get a rectangle but
// stay hidden too. m_nFirstRow must be at least 1, or the start index wraps. A null painter lays
// the rows out without drawing them.
void CPropertyListCtrl::Layout(QPainter* p) {
    m_nVisibleRows = 0;
    for (CPropertyListItem* item : m_items)
        item->m_bVisible = FALSE;
    int y = 21;
    for (std::size_t i = static_cast<std::size_t>(m_nFirstRow - 1); i < m_items.size(); ++i) {
        CPropertyListItem* item = m_items[i];
        item->m_pOwner = this;
        item->SetRect(RectLTRB(3, y - 18, width() - 6, y - 3));
        if (y < height()) {
            if (p)
                item->Draw(p);
            item->m_bVisible = TRUE;
            ++m_nVisibleRows;
        }
        y += 16;
    }
}

void CPropertyListCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(colorRefRed(m_clrBack), colorRefGreen(m_clrBack), colorRefBlue(m_clrBack)));
    Layout(&p);
    UpdateScrollBar();
}

// The largest first row that still fills the view, never below 1: 20 rows with 5 visible gives 16.
int CPropertyListCtrl::LastFirstRow() const {
    return std::max(1, GetItemCount() - m_nVisibleRows + 1);
}

// The range follows the rows in the list (removed rows leave no gaps in it).
void CPropertyListCtrl::UpdateScrollBar() {
    if (!m_pScrollBar)
        return;
    const int count = GetItemCount();
    // The bar is hidden once the rows shown equal the whole count.
    if (m_nVisibleRows == count) {
        m_pScrollBar->hide();
        return;
    }
    // Signals from the bar are held while it is set from the list's state.
    const QSignalBlocker quiet(m_pScrollBar);
    m_pScrollBar->setRange(1, std::max(1, count));
    m_pScrollBar->setPageStep(std::max(1, m_nVisibleRows));
    // The thumb sits in the middle of the view, pinned to the ends at the first and last
    // positions: with 20 rows and 5 visible, first row 6 gives 8 and first row 16 gives 20.
    int pos = m_nFirstRow + m_nVisibleRows / 2;
    if (m_nFirstRow == 1)
        pos = 1;
    else if (m_nFirstRow == count - m_nVisibleRows + 1)
        pos = count;
    m_pScrollBar->setValue(pos);
    m_pScrollBar->setEnabled(true);
    m_pScrollBar->show();
}

// Line steps move one row. Page steps move one view less a row, so one row stays in sight: from
// first row 1 with 5 visible, a page down gives 5. Every move stays between 1 and LastFirstRow.
void CPropertyListCtrl::OnVScroll(UINT nSBCode) {
    const int last = LastFirstRow();
    switch (nSBCode) {
    case SB_LINEUP:
        m_nFirstRow = std::max(1, m_nFirstRow - 1);
        break;
    case SB_LINEDOWN:
        m_nFirstRow = std::min(last, m_nFirstRow + 1);
        break;
    case SB_PAGEUP:
        m_nFirstRow = std::max(1, m_nFirstRow - m_nVisibleRows + 1);
        break;
    case SB_PAGEDOWN:
        m_nFirstRow = std::min(last, m_nFirstRow + m_nVisibleRows - 1);
        break;
    case SB_TOP:
        m_nFirstRow = 1;
        break;
    case SB_BOTTOM:
        m_nFirstRow = last;
        break;
    default:
        break; // dragging the thumb does not scroll
    }
    // The rows are laid out at once, so the bar and the visible flags follow without a paint.
    Layout(nullptr);
    UpdateScrollBar();
    update();
}

void CPropertyListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // Every row sees the click: each closes its own editor first, one may open a new one.
    const std::vector<CPropertyListItem*> items = m_items;
    for (CPropertyListItem* item : items)
        if (std::find(m_items.begin(), m_items.end(), item) != m_items.end())
            item->OnClick(point);
}

// Returns the first row with that id, or null. Ids in the list are unique because the counter is
// reset only when the list is emptied.
CPropertyListItem* CPropertyListCtrl::FindItem(UINT nId) const {
    for (CPropertyListItem* item : m_items)
        if (item->m_nId == nId)
            return item;
    return nullptr;
}

// Needs an exact, case-sensitive match; a null label finds nothing.
CPropertyListItem* CPropertyListCtrl::FindItemByLabel(const char* label) const {
    if (!label)
        return nullptr;
    for (CPropertyListItem* item : m_items)
        if (item->m_strLabel == label)
            return item;
    return nullptr;
}

// Returns FALSE when no row was found; otherwise fn runs on the row and the result is TRUE.
template <class Fn> BOOL CPropertyListCtrl::WithItem(CPropertyListItem* item, Fn fn) {
    if (!item)
        return FALSE;
    fn(*item);
    return TRUE;
}

// Defines each setter or getter twice, once finding the row by id and once by label; both return
// WithItem's result.
#define QM_PROPERTY_PAIR(Name, Type, Body)                                                                   \
    BOOL CPropertyListCtrl::Name(UINT nId, Type value) {                                                     \
        return WithItem(FindItem(nId), [&](CPropertyListItem & item) Body);                                  \
    }                                                                                                        \
    BOOL CPropertyListCtrl::Name##ByLabel(const char* label, Type value) {                                   \
        return WithItem(FindItemByLabel(label), [&](CPropertyListItem & item) Body);                         \
    }

// Choices are appended to the row's list rather than replacing it.
QM_PROPERTY_PAIR(SetItemChoices, const std::vector<std::string>*, {
    if (value)
        item.m_choices.insert(item.m_choices.end(), value->begin(), value->end());
})
QM_PROPERTY_PAIR(SetItemCheck, BOOL, { item.m_bCheck = value ? TRUE : FALSE; })
QM_PROPERTY_PAIR(SetItemText, const char*, { item.m_strText = value ? value : ""; })
QM_PROPERTY_PAIR(SetItemLong, LONG, { item.m_lLong = value; })
QM_PROPERTY_PAIR(SetItemInt, int, { item.m_nInt = value; })
QM_PROPERTY_PAIR(SetItemFont, LOGFONT, { item.m_lfValue = value; })
QM_PROPERTY_PAIR(SetItemColor, COLORREF, { item.m_clrValue = value; })
QM_PROPERTY_PAIR(GetItemRect, QRect*, { *value = item.m_rcRow; })
QM_PROPERTY_PAIR(GetItemCheck, BYTE*, { *value = item.GetCheck() ? 1 : 0; })
QM_PROPERTY_PAIR(GetItemText, std::string&, { value = item.GetText(); })
QM_PROPERTY_PAIR(GetItemColor, COLORREF*, { *value = item.GetColor(); })
QM_PROPERTY_PAIR(GetItemFont, LOGFONT*, { item.GetFont(value); })
QM_PROPERTY_PAIR(GetItemLong, LONG*, { *value = item.GetLong(); })
QM_PROPERTY_PAIR(GetItemInt, int*, { *value = item.GetInt(); })
#undef QM_PROPERTY_PAIR

BOOL CPropertyListCtrl::IsItemVisible(UINT nId) {
    CPropertyListItem* item = FindItem(nId);
    return item ? item->IsVisible() : FALSE;
}

BOOL CPropertyListCtrl::IsItemVisibleByLabel(const char* label) {
    CPropertyListItem* item = FindItemByLabel(label);
    return item ? item->IsVisible() : FALSE;
}

// Rows added later through AddItemObject take these colours too.
void CPropertyListCtrl::SetBkColor(COLORREF color) {
    for (CPropertyListItem* item : m_items)
        item->SetBkColor(color);
    m_clrBack = color;
}

void CPropertyListCtrl::SetTextColor(COLORREF color) {
    for (CPropertyListItem* item : m_items)
        item->SetTextColor(color);
    m_clrText = color;
}

// The caller keeps ownership of item; the row gets the next id and the list's current colours. A
// null item returns 0.
UINT CPropertyListCtrl::AddItemObject(CPropertyListItem* item) {
    if (!item)
        return 0;
    item->m_nId = ++m_nItemCounter;
    item->m_bOwnedByList = FALSE;
    item->m_pOwner = this;
    item->SetTextColor(m_clrText);
    item->SetBkColor(m_clrBack);
    m_items.push_back(item);
    return item->m_nId;
}

UINT CPropertyListCtrl::AddItem(const PROPERTYITEMINFO& info) {
    auto* item = new CPropertyListItem;
    item->SetInfo(info);
    item->m_nId = ++m_nItemCounter;
    item->m_bOwnedByList = TRUE;
    item->m_pOwner = this;
    m_items.push_back(item);
    return item->m_nId;
}

// The remaining fields get fixed defaults: a non-editable choice list, open set and an Arial value
// font.
UINT CPropertyListCtrl::AddItem(const char* label, UINT kind, DWORD data) {
    PROPERTYITEMINFO info;
    info.label = label ? label : "";
    info.kind = kind;
    info.data = data;
    info.editableChoice = FALSE;
    info.open = TRUE;
    info.font = LOGFONT::PointFont("Arial", 80);
    return AddItem(info);
}

// The row leaves the list before its editor is ended, so the change notice still goes out through
// its owner. The first row is then pulled back within LastFirstRow.
BOOL CPropertyListCtrl::RemoveItem(UINT nId) {
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [nId](CPropertyListItem* item) { return item->m_nId == nId; });
    if (found == m_items.end())
        return FALSE;
    CPropertyListItem* item = *found;
    m_items.erase(found);
    item->EndEdit();
    item->m_pOwner = nullptr;
    // A row the caller gave stays the caller's to delete.
    if (item->m_bOwnedByList)
        delete item;
    m_nFirstRow = std::min(m_nFirstRow, LastFirstRow());
    return TRUE;
}

// A click at (-1, -1) lies in no row's value or button area, so each row only ends its edit.
void CPropertyListCtrl::EndEdit() {
    for (CPropertyListItem* item : m_items)
        item->OnClick(QPoint(-1, -1));
}

// POSITION is the 1-based index of the next row, and 0 marks the end: with 3 rows, GetNext walks
// 1, 2, 3 and then sets 0.
POSITION CPropertyListCtrl::GetHeadPosition() const {
    return m_items.empty() ? 0 : 1;
}

CPropertyListItem* CPropertyListCtrl::GetNext(POSITION& pos) const {
    if (pos == 0 || pos > m_items.size()) {
        pos = 0;
        return nullptr;
    }
    CPropertyListItem* item = m_items[pos - 1];
    pos = pos < m_items.size() ? pos + 1 : 0;
    return item;
}

BOOL CPropertyListCtrl::GetItemInfo(UINT nId, PROPERTYITEMINFO& info) {
    return WithItem(FindItem(nId), [&](CPropertyListItem& item) { item.GetInfo(info); });
}

BOOL CPropertyListCtrl::SetItemData(UINT nId, DWORD data) {
    return WithItem(FindItem(nId), [&](CPropertyListItem& item) { item.SetData(data); });
}

BOOL CPropertyListCtrl::SetItemInfo(UINT nId, const PROPERTYITEMINFO& info) {
    return WithItem(FindItem(nId), [&](CPropertyListItem& item) { item.SetInfo(info); });
}

DWORD CPropertyListCtrl::GetItemData(UINT nId) {
    CPropertyListItem* item = FindItem(nId);
    return item ? item->GetData() : 0;
}

BOOL CPropertyListCtrl::HasItem(UINT nId) {
    return FindItem(nId) ? TRUE : FALSE;
}

// Editors are ended before any row is deleted; ids then restart with the counter and the view
// returns to the top.
void CPropertyListCtrl::RemoveAllItems() {
    EndEdit();
    for (CPropertyListItem* item : m_items) {
        item->m_pOwner = nullptr;
        if (item->m_bOwnedByList)
            delete item;
    }
    m_items.clear();
    m_nItemCounter = 0;
    m_nFirstRow = 1;
}

} // namespace uikit
