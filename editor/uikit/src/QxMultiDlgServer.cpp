/*
 * Hosts a settings dialog with a tree of folders and pages on the left and the selected page on
 * the right, built from a fixed template. The derived dialog adds pages in AddPages. Each page is
 * kept in m_pages with its tree item, whose item data holds the record's index (-1 for folders).
 * OnInitDialog creates every page, then widens the tree and grows the window around the pages.
 * Choosing a tree item hides the current page and shows the new one. OK validates every page
 * before closing, and a run that ends with OK finishes with ExchangeValues(FALSE).
 */
#include <QFontMetrics>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <platform/DialogTemplate.h>
#include <uikit/CaptionButton.h>
#include <uikit/HelpRequest.h>
#include <uikit/IconLibrary.h>
#include <uikit/QxMultiDlgPage.h>
#include <uikit/QxMultiDlgServer.h>

namespace uikit {

namespace {

using platform::ui::ControlKind;

// Control ids of the template's items, used to find the widgets once the dialog is built.
constexpr int kTreeId = 1163, kVertLineId = 1168, kHorzLineId = 1167, kFrameId = 1166, kApplyId = 1059;
constexpr int kItemData = Qt::UserRole;

// Sentinel handles: never items, only names of places in the tree.
HTREEITEM sentinel(std::intptr_t value) {
    // These values are only compared with handles passed in. AddFolder and AddPage map null and
    // TVI_ROOT to the tree's invisible root.
    return reinterpret_cast<HTREEITEM>(value);
}

platform::ui::DialogTemplate settingsTemplate() {
    platform::ui::DialogTemplate t;
    t.caption = "Settings";
    t.cx = 308;
    t.cy = 210;
    t.items = {
        {ControlKind::TreeView, kTreeId, "", 7, 5, 97, 170},
        {ControlKind::Frame, kVertLineId, "", 109, 6, 1, 169},
        {ControlKind::Frame, kFrameId, "", 114, 24, 187, 151, platform::ui::ITEM_HIDDEN},
        {ControlKind::Frame, kHorzLineId, "", 7, 180, 294, 1},
        {ControlKind::DefPushButton, IDOK, "OK", 41, 188, 50, 14},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 98, 188, 50, 14},
        {ControlKind::PushButton, kApplyId, "&Apply", 159, 188, 50, 14},
        {ControlKind::PushButton, IDHELP, "Help", 216, 188, 50, 14},
    };
    return t;
}

// The tree's two images: a folder (0) and a page (1).
QIcon treeImage(int index) {
    // Index 0 gives the folder icon, and any other index gives the page icon.
    return IconLibrary::Icon(index == 0 ? "folder" : "page");
}

void moveBy(QWidget* w, int dx, int dy) {
    w->move(w->pos() + QPoint(dx, dy));
}

} // namespace

HTREEITEM TVI_ROOT() {
    return sentinel(-0x10000);
}
HTREEITEM TVI_FIRST() {
    return sentinel(-0xFFFF);
}
HTREEITEM TVI_LAST() {
    return sentinel(-0xFFFE);
}

// Flag bit 1 shows Help and bit 2 shows Apply. The constructor builds only the fixed template;
// pages are created later in OnInitDialog.
CQxMultiDlgServer::CQxMultiDlgServer(QWidget* pParent, UINT nFlags)
    : QDialog(pParent), m_bShowHelp(nFlags & 1), m_bShowApply(nFlags & 2) {
    platform::ui::buildDialog(this, settingsTemplate());
    const platform::ui::DialogUnits units(font());
    m_wndTree = static_cast<QTreeWidget*>(platform::ui::controlById(this, kTreeId));
    m_wndTree->setIconSize(QSize(16, 16));
    m_wndVertLine = static_cast<QFrame*>(platform::ui::controlById(this, kVertLineId));
    m_wndVertLine->setFrameShape(QFrame::VLine);
    m_wndVertLine->setFrameShadow(QFrame::Sunken);
    m_wndHorzLine = static_cast<QFrame*>(platform::ui::controlById(this, kHorzLineId));
    m_wndHorzLine->setFrameShape(QFrame::HLine);
    m_wndHorzLine->setFrameShadow(QFrame::Sunken);
    m_rcPageFrame = platform::ui::controlById(this, kFrameId)->geometry();
    m_btnOK = static_cast<QPushButton*>(platform::ui::controlById(this, IDOK));
    m_btnCancel = static_cast<QPushButton*>(platform::ui::controlById(this, IDCANCEL));
    m_btnApply = static_cast<QPushButton*>(platform::ui::controlById(this, kApplyId));
    m_btnHelp = static_cast<QPushButton*>(platform::ui::controlById(this, IDHELP));
    m_wndCaption = new CCaptionButton(this);
    // The caption bar sits over the page area, just above the page frame.
    m_wndCaption->setGeometry(units.toPixels(114, 5, 187, 15));
    platform::ui::setControlId(m_wndCaption, 2000);

    // OK checks the pages before it closes, so it does not end the dialog by itself.
    disconnect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnApply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_btnHelp, &QPushButton::clicked, this, [this] { OnHelp(); });
    // Every change of the current tree item, by the user or by SelectPage, goes through
    // OnSelChangedTree.
    connect(m_wndTree, &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedTree(); });
}

CQxMultiDlgServer::~CQxMultiDlgServer() {
    // The pages belong to the derived dialog, whose members are gone by now or go next;
    // none of them may be deleted a second time as a child of this window.
    for (MULTIDLGPAGEREC& record : m_pages)
        record.pPage = nullptr;
}

// Initialises on the first run only. Values are pushed back with ExchangeValues(FALSE) only when
// the dialog ends with OK.
int CQxMultiDlgServer::DoModal() {
    if (!m_bInitialised)
        OnInitDialog();
    const int result = exec() == IDOK ? IDOK : IDCANCEL;
    if (result == IDOK)
        ExchangeValues(FALSE);
    return result;
}

HTREEITEM CQxMultiDlgServer::AddFolder(HTREEITEM hParent, const char* lpszText) {
    QTreeWidgetItem* parent = (!hParent || hParent == TVI_ROOT()) ? m_wndTree->invisibleRootItem() : hParent;
    auto* item = new QTreeWidgetItem(parent, QStringList(QString::fromUtf8(lpszText ? lpszText : "")));
    // -1 marks a folder, which OnSelChangedTree ignores.
    item->setData(0, kItemData, -1);
    item->setIcon(0, treeImage(0));
    item->setExpanded(true);
    return item;
}

// Returns null and adds nothing when there is no page. The page's Exchange(TRUE) runs at once,
// before CreatePage builds its widgets.
HTREEITEM CQxMultiDlgServer::AddPage(HTREEITEM hParent, HTREEITEM hInsertAfter, UINT nIDTemplate,
                                     const char* lpszCaption, CQxMultiDlgPage* pPage) {
    if (!pPage)
        return nullptr;
    MULTIDLGPAGEREC record;
    // Only the low 16 bits of the template id are kept.
    record.nIDTemplate = nIDTemplate & 0xFFFF;
    record.strCaption = lpszCaption ? lpszCaption : "";
    record.hParent = hParent;
    record.pPage = pPage;
    pPage->Exchange(TRUE);

    QTreeWidgetItem* parent = (!hParent || hParent == TVI_ROOT()) ? m_wndTree->invisibleRootItem() : hParent;
    int index = parent->childCount();
    // TVI_FIRST puts the page first, a child of the parent puts it just after that child, and
    // anything else appends it. Example: after the second of three children, indexOfChild gives 1
    // and the page goes in at index 2.
    if (hInsertAfter == TVI_FIRST())
        index = 0;
    else if (hInsertAfter && hInsertAfter != TVI_LAST() && hInsertAfter != TVI_ROOT() &&
             parent->indexOfChild(hInsertAfter) >= 0)
        index = parent->indexOfChild(hInsertAfter) + 1;
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(record.strCaption)));
    parent->insertChild(index, item);
    // The item data is the index the record will have in m_pages, taken before push_back.
    item->setData(0, kItemData, static_cast<int>(m_pages.size()));
    item->setIcon(0, treeImage(1));
    // Every ancestor is expanded so the new page shows.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    record.hItem = item;
    m_pages.push_back(record);
    return item;
}

// Runs once, in a set order. Pages are added and the tree is widened, which moves the page frame
// right. Pages are then created at the frame, and RecalcLayout sizes the window around their final
// geometry.
BOOL CQxMultiDlgServer::OnInitDialog() {
    if (m_bInitialised)
        return TRUE;
    m_bInitialised = true;
    AddPages();
    FitTreeToLabels();
    for (MULTIDLGPAGEREC& record : m_pages) {
        CQxMultiDlgPage* page = record.pPage;
        page->CreatePage(this);
        // A page smaller than the frame grows to fill it. A larger page keeps its size, and
        // RecalcLayout grows the dialog instead.
        if (page->size().width() < m_rcPageFrame.width() || page->size().height() < m_rcPageFrame.height())
            page->resize(page->size().expandedTo(m_rcPageFrame.size()));
        page->move(m_rcPageFrame.topLeft());
        page->setEnabled(true);
        page->hide();
    }
    RecalcLayout();
    m_btnHelp->setVisible(m_bShowHelp);
    m_btnHelp->setEnabled(m_bShowHelp);
    m_btnApply->setVisible(m_bShowApply);
    m_btnApply->setEnabled(m_bShowApply);

    // A start page outside the page list falls back to the first page.
    if (m_nCurPage < 0 || m_nCurPage >= GetPageCount())
        m_nCurPage = m_pages.empty() ? -1 : 0;
    if (m_nCurPage >= 0) {
        const int start = m_nCurPage;
        {
            // Signals are blocked so OnSelChangedTree does not run. The start page is shown once,
            // by ShowPage, and no page gets OnKillActive.
            const QSignalBlocker quiet(m_wndTree);
            m_wndTree->setCurrentItem(m_pages[static_cast<std::size_t>(start)].hItem);
        }
        ShowPage(m_pages[static_cast<std::size_t>(start)]);
    }
    return TRUE;
}

void CQxMultiDlgServer::FitTreeToLabels() {
    // The tree is as wide as its widest label with its indentation and icon, and a scroll bar
    // when its rows do not fit; the pages, their caption and the line between move right.
    int rows = 0;
    for (QTreeWidgetItemIterator it(m_wndTree); *it; ++it)
        ++rows;
    m_wndTree->resizeColumnToContents(0);
    const int widest = m_wndTree->columnWidth(0);
    const int frame = 2 * m_wndTree->frameWidth();
    int needed = widest + frame + 4;
    // The row count times the first row's height decides whether a vertical scroll bar will show.
    // Example: a widest label of 150 and a frame of 2 give 156; against a 140-wide tree, dx is 16,
    // and the line, caption and page frame move 16 to the right.
    if (rows * std::max(1, m_wndTree->sizeHintForRow(0)) > m_wndTree->height() - frame)
        needed += m_wndTree->verticalScrollBar()->sizeHint().width();
    const int dx = needed - m_wndTree->width();
    // A tree that is already wide enough is never narrowed.
    if (dx <= 0)
        return;
    m_wndTree->resize(needed, m_wndTree->height());
    moveBy(m_wndVertLine, dx, 0);
    // The layout that follows widens the caption and the bottom line with the dialog.
    m_wndCaption->setGeometry(m_wndCaption->geometry().adjusted(dx, 0, 0, 0));
    m_rcPageFrame.translate(dx, 0);
}

// Shows the page and raises it over the others, tells it that it is active, and puts its caption
// in the caption bar.
void CQxMultiDlgServer::ShowPage(const MULTIDLGPAGEREC& record) {
    record.pPage->show();
    record.pPage->raise();
    record.pPage->update();
    record.pPage->OnSetActive();
    m_wndCaption->SetText(QString::fromStdString(record.strCaption));
}

void CQxMultiDlgServer::OnSelChangedTree() {
    QTreeWidgetItem* item = m_wndTree->currentItem();
    if (!item)
        return;
    const int nPage = item->data(0, kItemData).toInt();
    // The unsigned cast turns a folder's -1 into a huge value, so folders and unknown indices are
    // ignored, as is the page already shown.
    if (static_cast<unsigned>(nPage) >= m_pages.size() || nPage == m_nCurPage)
        return;
    if (m_nCurPage != -1) {
        CQxMultiDlgPage* current = m_pages[static_cast<std::size_t>(m_nCurPage)].pPage;
        // The outgoing page saves its controls before it is hidden.
        current->OnKillActive();
        current->hide();
    }
    ShowPage(m_pages[static_cast<std::size_t>(nPage)]);
    m_nCurPage = nPage;
}

// There is no range check, so nPage must be a valid page index. The change goes through
// currentItemChanged, so OnSelChangedTree switches the page.
void CQxMultiDlgServer::SelectPage(int nPage) {
    m_wndTree->setCurrentItem(m_pages[static_cast<std::size_t>(nPage)].hItem);
}

// Grows the dialog until every page fits. It keeps the tree's left margin on the right and the gap
// under the tree at the bottom, then moves the buttons and stretches the lines and caption by the
// same amounts.
void CQxMultiDlgServer::RecalcLayout() {
    const QRect D(0, 0, width(), height());
    const QRect T = m_wndTree->geometry();
    // Right and bottom edges as the window system counts them: one past the last pixel.
    int unionRight = D.x() + D.width(), unionBottom = T.y() + T.height();
    for (const MULTIDLGPAGEREC& record : m_pages) {
        const QRect r = record.pPage->geometry();
        unionRight = std::max(unionRight, r.x() + r.width());
        unionBottom = std::max(unionBottom, r.y() + r.height());
    }
    const int R = unionRight + (T.x() - D.x());
    const int dx = R - (D.x() + D.width());
    // Example: dialog 600x480, tree at x 10 ending at y 400, and a page ending at x 620 and y 420.
    // R is 630, so dx is 30; B is 420 plus 80, which is 500, so dy is 20.
    const int B = unionBottom + ((D.y() + D.height()) - (T.y() + T.height()));
    const int dy = B - (D.y() + D.height());
    moveBy(m_btnOK, 0, dy);
    m_wndTree->resize(m_wndTree->width(), m_wndTree->height() + dy);
    moveBy(m_btnHelp, 0, dy);
    moveBy(m_btnApply, 0, dy);
    moveBy(m_btnCancel, 0, dy);
    m_wndCaption->resize(m_wndCaption->width() + dx, m_wndCaption->height());
    moveBy(m_wndHorzLine, 0, dy);
    m_wndHorzLine->resize(m_wndHorzLine->width() + dx, m_wndHorzLine->height());
    m_wndVertLine->resize(m_wndVertLine->width(), m_wndVertLine->height() + dy);
    resize(R - D.x(), B - D.y());
}

// Pages are asked in the order they were added, and the first that knows the member fills the
// buffer.
BOOL CQxMultiDlgServer::QueryValue(const char* lpszMember, void* pBuffer, UINT nSize) {
    for (const MULTIDLGPAGEREC& record : m_pages)
        if (record.pPage->GetTrackedValue(lpszMember, pBuffer, nSize))
            return TRUE;
    return FALSE;
}

DWORD CQxMultiDlgServer::GetDWordValue(const char* lpszMember) {
    // Stays 0 when no page tracks the member.
    DWORD value = 0;
    QueryValue(lpszMember, &value, sizeof value);
    return value;
}

BYTE CQxMultiDlgServer::GetByteValue(const char* lpszMember) {
    BYTE value = 0;
    QueryValue(lpszMember, &value, sizeof value);
    return value;
}

// Gives FALSE for an index out of range.
BOOL CQxMultiDlgServer::IsPageModified(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    return m_pages[static_cast<std::size_t>(nPage)].pPage->IsModified() ? TRUE : FALSE;
}

void CQxMultiDlgServer::OnOK() {
    // Validation stops at the first page that fails, selects it and leaves the dialog open. Only
    // when every page passes does each one get OnOK and the dialog end with IDOK.
    for (int i = 0; i < GetPageCount(); ++i) {
        if (!m_pages[static_cast<std::size_t>(i)].pPage->UpdateData(TRUE)) {
            SelectPage(i);
            return;
        }
    }
    for (MULTIDLGPAGEREC& record : m_pages)
        record.pPage->OnOK();
    done(IDOK);
}

// Escape and Cancel end with IDCANCEL, so DoModal skips ExchangeValues.
void CQxMultiDlgServer::reject() {
    done(IDCANCEL);
}

// Runs every page's OnApply and leaves the dialog open.
void CQxMultiDlgServer::OnApply() {
    for (MULTIDLGPAGEREC& record : m_pages)
        record.pPage->OnApply();
}

void CQxMultiDlgServer::OnHelp() {
    // Every page passes the request on; pages about the same section open the guide once.
    HelpRequestBatch batch;
    for (MULTIDLGPAGEREC& record : m_pages)
        record.pPage->OnHelp();
}

} // namespace uikit
