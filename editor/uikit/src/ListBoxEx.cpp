/*
 * A single-selection list whose entries each carry a DWORD under Qt::UserRole, and which supports
 * in-place editing, keyboard and drag reordering, and notices to its parent. BeginEdit shows a
 * CInPlaceEdit (and, for one style bit, a CInPlaceButton) over an entry. Those editors report
 * through control messages that the handler set in the constructor routes to OnCtrlMsg, which asks
 * OnEndEdit and then calls EndEdit. Changes are reported to the parent widget through Notify. A
 * drag runs from mousePressEvent through mouseMoveEvent to mouseReleaseEvent and Dropped, and
 * paintEvent draws the insert mark that DrawInsert records.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <platform/DialogTemplate.h>
#include <platform/WindowMessages.h>
#include <uikit/CtrlMsgInfo.h>
#include <uikit/DlgItemReplacement.h>
#include <uikit/EdgeDrawing.h>
#include <uikit/InPlaceButton.h>
#include <uikit/InPlaceEdit.h>
#include <uikit/ListBoxEx.h>

namespace uikit {

namespace {

// Each entry's data is stored as a uint under this role; a row that does not exist reads back as
// 0.
constexpr int kDataRole = Qt::UserRole;

// The entries as the list draws them: active-caption fill and a focus frame when selected,
// the text 8 pixels in, the placeholder as "--- Last Item".
class ListBoxExDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? QColor(10, 36, 106) : QColor(Qt::white));
        p->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        const bool placeholder = index.data(kDataRole).toUInt() == LISTBOXEX_LASTITEM;
        const QString text =
            placeholder ? QStringLiteral("--- Last Item") : index.data(Qt::DisplayRole).toString();
        p->drawText(option.rect.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    text);
        if (selected) {
            p->setPen(QPen(QColor(Qt::white), 0, Qt::DotLine));
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

    // Every row is one text line high; the list sets uniform item sizes, so this hint serves all
    // rows.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QFontMetrics metrics(option.font);
        return QSize(10, metrics.height() + metrics.leading());
    }
};

} // namespace

CListBoxEx::CListBoxEx(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ListBoxExDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    m_pEdit = new CInPlaceEdit(this, viewport());
    m_pEdit->setFont(font());
    // The editors' ids (1 and 2) stay their own: as dialog ids they would shadow OK and Cancel.
    m_pButton = new CInPlaceButton(this, viewport(), 2);
    // Only the control message reaches OnCtrlMsg; any other message answers 0.
    platform::ui::setMessageHandler(this, [this](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        return message == CtrlMsgId() ? OnCtrlMsg(lParam) : 0;
    });
}

CListBoxEx::~CListBoxEx() = default;

BOOL CListBoxEx::SubclassDlgItem(UINT nID, QWidget* pParent) {
    return ReplaceDlgItem(pParent, nID, this);
}

int CListBoxEx::AddString(const std::string& text, DWORD data) {
    return InsertString(count(), text, data);
}

int CListBoxEx::InsertString(int index, const std::string& text, DWORD data) {
    // An out-of-range index appends. For example, with 3 entries, index -1 or 7 inserts at 3, and
    // the real row is returned.
    if (index < 0 || index > count())
        index = count();
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kDataRole, static_cast<uint>(data));
    insertItem(index, item);
    return index;
}

void CListBoxEx::DeleteString(int index) {
    delete takeItem(index);
}

std::string CListBoxEx::GetText(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text().toStdString() : std::string();
}

DWORD CListBoxEx::GetItemData(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry ? entry->data(kDataRole).toUInt() : 0;
}

LRESULT CListBoxEx::Notify(UINT message, int index, bool post) {
    QWidget* owner = parentWidget();
    if (!owner)
        return 0;
    const WPARAM id = static_cast<WPARAM>(std::max(0, platform::ui::controlId(this)));
    const HWND hwnd = platform::ui::hwndFromObject(owner);
    // A posted message returns before the parent handles it; a sent one returns the parent's
    // answer.
    if (post)
        return PostMessageA(hwnd, message, id, index);
    return SendMessageA(hwnd, message, id, index);
}

void CListBoxEx::BeginEdit(int nIndex) {
    // Only one entry is edited at a time, and only when editing is allowed.
    if (!m_bAllowEdit || m_nEditItem != -1)
        return;
    // -1 means the entry last clicked or keyed to.
    if (nIndex == -1)
        nIndex = m_nCurItem;
    if (nIndex < 0)
        return;
    m_bEditAppended = false;
    // Any index at or past the end appends an empty entry to edit; EndEdit later removes it if it
    // is left empty.
    if (nIndex >= count()) {
        nIndex = AddString("");
        m_bEditAppended = true;
        Notify(WM_USER_ITEMAPPENDED, nIndex, false);
    }
    setCurrentRow(nIndex);
    m_nCurItem = m_nEditItem = nIndex;
    Notify(WM_USER_ITEMEDITBEGIN, nIndex, false);

    scrollToItem(item(nIndex));
    const QRect R = visualItemRect(item(nIndex));
    const int right = R.x() + R.width(), bottom = R.y() + R.height();
    const bool button = m_dwEditStyle & 0x4000;
    // The editor overhangs the row by 2 pixels above and below and is inset 5 pixels from each
    // side. When bit 0x4000 of the edit style is set, the editor stops 30 pixels short of the
    // right edge and the button fills the gap up to 5 pixels before it.
    m_rcEdit = RectLTRB(R.left() + 5, R.top() - 2, button ? right - 30 : right - 5, bottom + 2);
    m_pEdit->setText(QString::fromStdString(GetText(nIndex)));
    m_pEdit->Show(m_rcEdit);
    if (button) {
        m_rcButton = RectLTRB(m_rcEdit.x() + m_rcEdit.width(), m_rcEdit.top(), right - 5,
                              m_rcEdit.y() + m_rcEdit.height());
        m_pButton->Show(m_rcButton);
    }
}

void CListBoxEx::EndEdit(BOOL bCancel) {
    if (m_nEditItem == -1 || m_bEnding)
        return;
    // Hiding the editors moves focus, which can come back here or into OnCtrlMsg; the flag makes
    // those nested calls return at once.
    m_bEnding = true;
    const int index = m_nEditItem;
    m_pEdit->Hide();
    m_pButton->Hide();
    // The text is read after hiding because hiding leaves it in place.
    const std::string text = m_pEdit->text().toStdString();
    if (text.empty() && (!bCancel || m_bEditAppended)) {
        // An entry committed empty goes, and so does a new one left empty; an existing entry
        // whose text was cleared and then cancelled stays as it was.
        Notify(WM_USER_ITEMREMOVED, index, false);
        DeleteString(index);
    } else if (!bCancel && !text.empty()) {
        const DWORD data = GetItemData(index);
        setUpdatesEnabled(false);
        DeleteString(index);
        InsertString(index, text, data);
        setUpdatesEnabled(true);
        setCurrentRow(index);
        Notify(WM_USER_ITEMEDITED, index, true);
    }
    m_nEditItem = -1;
    m_bEditAppended = false;
    m_bEnding = false;
    viewport()->update();
}

LRESULT CListBoxEx::OnCtrlMsg(LPARAM lParam) {
    const auto* info = reinterpret_cast<const CTRLMSGINFO*>(lParam);
    if (!info || m_nEditItem == -1 || m_bEnding)
        return 0;
    // OnEndEdit must return a positive value for the text to be kept; any other answer ends the
    // edit as a cancel.
    auto commit = [this] { EndEdit(!(OnEndEdit(m_nEditItem, FALSE) > 0)); };
    switch (info->nCode) {
    case CTRLMSG_KEY:
        if (info->nValue == VK_RETURN_KEY) {
            commit();
        } else if (info->nValue == VK_ESCAPE_KEY) {
            OnEndEdit(m_nEditItem, TRUE);
            EndEdit(TRUE);
        }
        // A nonzero answer lets the editor hide itself once the edit is over.
        return 1;
    case CTRLMSG_BUTTON:
        OnEditButton(m_nEditItem);
        // The edit stays open while the button is handled.
        return 0;
    case CTRLMSG_FOCUSLOST: {
        const auto to = reinterpret_cast<HWND>(info->nValue);
        // Focus passing between the editor and its button keeps the edit open; 0 tells the editor
        // not to hide.
        if (to &&
            (to == platform::ui::hwndFromObject(m_pEdit) || to == platform::ui::hwndFromObject(m_pButton)))
            return 0;
        commit();
        return 1;
    }
    default:
        return 1;
    }
}

void CListBoxEx::MoveItem(int nFrom, int nTo) {
    // Swaps the text and data of two rows, which for neighbouring rows is the same as moving one.
    // Equal or out-of-range rows change nothing.
    if (nFrom == nTo || nFrom < 0 || nTo < 0 || nFrom >= count() || nTo >= count())
        return;
    const std::string fromText = GetText(nFrom), toText = GetText(nTo);
    const DWORD fromData = GetItemData(nFrom), toData = GetItemData(nTo);
    setUpdatesEnabled(false);
    item(nFrom)->setText(QString::fromStdString(toText));
    item(nFrom)->setData(kDataRole, static_cast<uint>(toData));
    item(nTo)->setText(QString::fromStdString(fromText));
    item(nTo)->setData(kDataRole, static_cast<uint>(fromData));
    setUpdatesEnabled(true);
}

int CListBoxEx::ItemFromPoint(QPoint point) const {
    const QListWidgetItem* entry = itemAt(point);
    return entry ? row(entry) : -1;
}

void CListBoxEx::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::AltModifier) {
        const int key = event->key();
        const bool up = key == Qt::Key_Up || key == Qt::Key_Left;
        const bool down = key == Qt::Key_Down || key == Qt::Key_Right;
        const int selected = currentItem() && currentItem()->isSelected() ? currentRow() : -1;
        // Alt+Up or Left moves the selected entry one row up, and Alt+Down or Right moves it one
        // row down. Nothing moves past the first or last row.
        if ((up || down) && m_bAllowMove && selected != -1) {
            if (up && selected > 0) {
                MoveItem(selected, selected - 1);
                setCurrentRow(selected - 1);
            } else if (down && selected < count() - 1) {
                MoveItem(selected, selected + 1);
                setCurrentRow(selected + 1);
            }
        }
        // Alt+arrows are consumed even when nothing moved, so they never reach the list's own
        // navigation.
        if (up || down) {
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
    // F2 and Delete are checked after the base class has handled the key, so the current row is
    // already up to date.
    if (event->key() == Qt::Key_F2) {
        if (m_nCurItem != -1 && m_bAllowEdit && CanEditItem(m_nCurItem))
            BeginEdit(m_nCurItem);
    } else if (event->key() == Qt::Key_Delete) {
        // The entry the user sees selected, whichever way it was selected.
        const int selected = currentItem() && currentItem()->isSelected() ? currentRow() : -1;
        if (selected != -1) {
            // The parent is told before the entry is deleted.
            Notify(WM_USER_ITEMREMOVED, selected, false);
            DeleteString(selected);
        }
    }
}

void CListBoxEx::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int hit = ItemFromPoint(point);
    if (hit != -1)
        m_nCurItem = hit;
    QListWidget::mousePressEvent(event);
    m_nDragFrom = -1;
    // A drag can begin only with the left button on an entry, with no edit open and moving
    // allowed. Its source is the row the base class has just made current.
    if (event->button() == Qt::LeftButton && hit != -1 && m_nEditItem == -1 && m_bAllowMove) {
        m_nDragFrom = currentRow();
        m_ptDragStart = point;
    }
}

int CListBoxEx::InsertPosition(QPoint point) const {
    const int hit = ItemFromPoint(point);
    if (hit != -1)
        return hit;
    // A point below the last entry gives the count, meaning "append". For example, with 3 entries
    // the result is 3. Any other miss, such as an empty list, gives -1.
    if (count() > 0 && point.y() >= visualItemRect(item(count() - 1)).bottom())
        return count();
    return -1;
}

void CListBoxEx::mouseMoveEvent(QMouseEvent* event) {
    if (m_nDragFrom == -1 || !(event->buttons() & Qt::LeftButton) || m_nEditItem != -1 || !m_bAllowMove) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // The drag starts only after the mouse travels the platform's start-drag distance; after that
    // every move updates the mark.
    if (!m_bDragging && (point - m_ptDragStart).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bDragging = true;
    setCursor(Qt::DragMoveCursor);
    DrawInsert(InsertPosition(point));
}

void CListBoxEx::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bDragging) {
        const int before = InsertPosition(event->position().toPoint());
        DrawInsert(-1);
        unsetCursor();
        m_bDragging = false;
        // A drop outside any insert position just ends the drag.
        if (before != -1)
            Dropped(m_nDragFrom, before);
        m_nDragFrom = -1;
        return;
    }
    m_nDragFrom = -1;
    QListWidget::mouseReleaseEvent(event);
}

void CListBoxEx::Dropped(int nSrc, int nBefore) {
    // nBefore counts rows before the source is removed, so the source's own row and the next one
    // both mean "no change".
    if (nSrc < 0 || nSrc >= count() || nBefore == nSrc || nBefore == nSrc + 1)
        return;
    const std::string text = GetText(nSrc);
    const DWORD data = GetItemData(nSrc);
    DeleteString(nSrc);
    // Removing the source shifts later rows up by one. For example, with nSrc 1 and nBefore 4, the
    // entry lands at 3, still before the old row 4.
    const int at = nBefore > nSrc ? nBefore - 1 : nBefore;
    InsertString(at, text, data);
    setCurrentRow(at);
}

void CListBoxEx::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    const int hit = ItemFromPoint(event->position().toPoint());
    if (m_bAllowEdit && hit != -1 && CanEditItem(hit))
        BeginEdit(hit);
}

void CListBoxEx::DrawInsert(int nItem) {
    // Repaints only when the mark moves; -1 clears it.
    if (nItem == m_nLastInsert)
        return;
    m_nLastInsert = nItem;
    viewport()->update();
}

void CListBoxEx::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (m_nLastInsert < 0 || count() == 0)
        return;
    QRect R;
    // An index equal to the count places the mark one row height below the last entry.
    if (m_nLastInsert < count())
        R = visualItemRect(item(m_nLastInsert));
    else
        R = visualItemRect(item(count() - 1)).translated(0, visualItemRect(item(count() - 1)).height());
    QPainter p(viewport());
    const int right = R.x() + R.width();
    const QColor mark(64, 64, 64);
    // A 4-pixel bar across the row's top edge with a 3×12 tick at each end, drawn after the list
    // so it lies on top.
    p.fillRect(RectLTRB(R.left() + 5, R.top() - 2, right - 5, R.top() + 2), mark);
    p.fillRect(QRect(R.left() + 2, R.top() - 6, 3, 12), mark);
    p.fillRect(QRect(right - 5, R.top() - 6, 3, 12), mark);
}

} // namespace uikit
