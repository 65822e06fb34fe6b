/*
 * Shows a scrolling row or column of square picture cells with captions, and turns a left click
 * into a selection and a notice to a window. Items are stored in m_items under the index AddItem
 * returns, but shown in bucket order. Each index is prepended to bucket (index/16) % kBuckets, and
 * ForEachShown walks the buckets front to back, skipping the first m_nFirstItem entries. A child
 * scroll bar moves m_nFirstItem through OnHScroll/OnVScroll and ScrollTo. paintEvent keeps the
 * pictures it made in m_shown, so ItemImage can reuse them until the next paint. The bar exists
 * only after Create; before that, the layout and scroll helpers return early.
 */
#include "SliderScrollCode.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <platform/DialogTemplate.h>
#include <platform/GameTextQt.h>
#include <platform/WindowMessages.h>
#include <uikit/ImageStripCtrl.h>
#include <uikit/WindowClassRegistry.h>

namespace uikit {

CImageStripCtrl::CImageStripCtrl() {
    RegisterWndClass();
    setAttribute(Qt::WA_OpaquePaintEvent); // the background is never erased separately
    setObjectName("qximagelistctrl");
}

CImageStripCtrl::~CImageStripCtrl() = default;

bool CImageStripCtrl::RegisterWndClass() {
    return WindowClassRegistry::Register("qximagelistctrl", CS_BYTEALIGNCLIENT | CS_NOCLOSE | CS_OWNDC |
                                                                CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

BOOL CImageStripCtrl::Create(QWidget* pParent, UINT nID, BOOL bHorizontal) {
    m_bHorizontal = bHorizontal != FALSE;
    setParent(pParent);
    platform::ui::setControlId(this, static_cast<int>(nID));
    // Create may run again; the old bar is deleted before a new one is made.
    delete m_pBar;
    m_pBar = new QScrollBar(m_bHorizontal ? Qt::Horizontal : Qt::Vertical, this);
    m_pBar->setSingleStep(1);
    // A page of 3 matches the three-item page step in OnHScroll.
    m_pBar->setPageStep(3);
    // The bar's own stepping is replaced by the strip's rules, which clamp to the last item.
    connect(m_pBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        const UINT code = scrollCodeForSliderAction(action);
        // The position is read before it is reset, because the thumb-track codes scroll to it.
        const int pos = m_pBar->sliderPosition();
        if (m_bHorizontal)
            OnHScroll(code, pos);
        else
            OnVScroll(code, pos);
        // After the handler runs, the bar is put back on m_nFirstItem, so the strip's clamping
        // wins over the bar's own move.
        m_pBar->setSliderPosition(m_nFirstItem);
    });
    m_pBar->show();
    // A small starting size; a later resize lays out the bar again through resizeEvent.
    setGeometry(0, 0, 10, 10);
    LayoutBar();
    UpdateScrollBar();
    show();
    return TRUE;
}

void CImageStripCtrl::LayoutBar() {
    if (!m_pBar)
        return;
    if (m_bHorizontal) {
        // The bar hugs the bottom edge of a row or the right edge of a column, as thick as its
        // size hint.
        const int h = m_pBar->sizeHint().height();
        m_pBar->setGeometry(0, height() - h, width(), h);
    } else {
        const int w = m_pBar->sizeHint().width();
        m_pBar->setGeometry(width() - w, 0, w, height());
    }
}

void CImageStripCtrl::resizeEvent(QResizeEvent*) {
    LayoutBar();
    UpdateScrollBar();
}

QRect CImageStripCtrl::ClientRect() const {
    QRect r = rect();
    // isVisibleTo(this) counts the bar whenever it would show with the strip, even while the strip
    // itself is hidden.
    if (m_pBar && m_pBar->isVisibleTo(this)) {
        if (m_bHorizontal)
            r.setHeight(std::max(0, r.height() - m_pBar->height()));
        else
            r.setWidth(std::max(0, r.width() - m_pBar->width()));
    }
    return r;
}

int CImageStripCtrl::CellSize() const {
    const QRect client = ClientRect();
    // Cells are squares of the client's shorter side: a 300×64 client gives 64 px cells.
    return std::min(client.width(), client.height());
}

// The cell of the given drawn slot: (0, 0, s - 1, s - 1) moved by s per slot, its right and
// bottom edges exclusive.
QRect CImageStripCtrl::CellRect(int slot) const {
    const int s = CellSize();
    const int offset = slot * s;
    // With s = 64, slot 2 across is (128, 0, 63, 63), covering x 128..190; column 191 stays a gap
    // before slot 3 at 192.
    return m_bHorizontal ? QRect(offset, 0, s - 1, s - 1) : QRect(0, offset, s - 1, s - 1);
}

int CImageStripCtrl::AddItem(const QImage& hBitmap, const std::string& strName, DWORD dwData) {
    // Each call wraps its own copy of the image in a new shared picture, so items added this way
    // never share a made image.
    return AddItem(std::make_shared<const std::function<QImage()>>([hBitmap] { return hBitmap; }), strName,
                   dwData);
}

int CImageStripCtrl::AddItem(Picture picture, const std::string& strName, DWORD dwData) {
    // Indices come from a counter that only RemoveAll resets; items are only appended, so an index
    // equals the item's position in m_items.
    const int index = m_nItemCounter++;
    auto item = std::make_unique<Item>();
    item->picture = std::move(picture);
    item->name = strName;
    item->data = dwData;
    m_items.push_back(std::move(item));
    // Indices 0..15 all go to bucket 0 and are prepended, so after adding 0, 1 and 2 the bucket
    // reads 2, 1, 0 and item 2 shows first.
    auto& chain = m_buckets[static_cast<unsigned>(index / 16) % kBuckets];
    chain.insert(chain.begin(), index);
    UpdateScrollBar();
    // Paints at once, where the other changes only schedule an update.
    repaint();
    return index;
}

void CImageStripCtrl::RemoveAll() {
    m_items.clear();
    m_shown.clear();
    for (auto& chain : m_buckets)
        chain.clear();
    m_nFirstItem = 0;
    m_nItemCounter = 0;
    // -1 means nothing is selected.
    m_nSelected = -1;
    UpdateScrollBar();
    update();
}

int CImageStripCtrl::GetSelectedIndex() const {
    return m_nSelected;
}

const CImageStripCtrl::Item* CImageStripCtrl::GetItem(int index) const {
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

std::vector<int> CImageStripCtrl::VisitOrder() const {
    std::vector<int> order;
    order.reserve(m_items.size());
    // The same order ForEachShown walks, without the skip.
    for (const auto& chain : m_buckets)
        order.insert(order.end(), chain.begin(), chain.end());
    return order;
}

void CImageStripCtrl::ForEachShown(const std::function<bool(int slot, int index)>& visit) const {
    // skip counts positions in bucket order, not item indices; a visit returns false to stop the
    // walk.
    int skip = m_nFirstItem;
    int slot = 0;
    for (const auto& chain : m_buckets)
        for (const int index : chain) {
            if (skip > 0) {
                --skip;
                continue;
            }
            if (!visit(slot++, index))
                return;
        }
}

QImage CImageStripCtrl::ItemImage(int index) const {
    const Item* item = GetItem(index);
    // Empty for a missing item, a null picture pointer or an empty function.
    if (!item || !item->picture || !*item->picture)
        return {};
    // Reuses a picture made in the last paint, matched by shared-pointer identity; otherwise the
    // picture is made again and not stored.
    for (const auto& [picture, image] : m_shown)
        if (picture == item->picture)
            return image;
    return (*item->picture)();
}

void CImageStripCtrl::UpdateScrollBar() {
    if (!m_pBar)
        return;
    const int s = CellSize();
    const QRect client = ClientRect();
    const int extent = m_bHorizontal ? client.width() : client.height();
    // Disabled while one more cell after the last item would still fit.
    const bool allFit = s <= 0 || static_cast<long long>(m_nItemCounter - m_nFirstItem + 1) * s <= extent;
    if (allFit) {
        m_pBar->setEnabled(false);
    } else {
        m_pBar->setEnabled(true);
        // The range runs to the counter, one past the last index; ScrollTo clamps to counter-1.
        m_pBar->setRange(0, m_nItemCounter);
        m_pBar->setSliderPosition(m_nFirstItem);
    }
}

void CImageStripCtrl::ScrollTo(int nFirst) {
    // The first item is clamped to 0..count-1, and to 0 when the strip is empty.
    m_nFirstItem = std::clamp(nFirst, 0, std::max(0, m_nItemCounter - 1));
    if (m_pBar)
        m_pBar->setSliderPosition(m_nFirstItem);
    // A repaint is only scheduled when the first item differs from the one last drawn.
    if (m_nFirstItem != m_nLastDrawnFirst)
        update();
}

void CImageStripCtrl::OnHScroll(UINT nSBCode, int nPos) {
    switch (nSBCode) {
    case SB_LINELEFT:
        ScrollTo(m_nFirstItem - 1);
        break;
    case SB_LINERIGHT:
        ScrollTo(m_nFirstItem + 1);
        break;
    case SB_PAGELEFT:
        ScrollTo(m_nFirstItem - 3);
        break;
    case SB_PAGERIGHT:
        ScrollTo(m_nFirstItem + 3);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(nPos);
        break;
    case SB_LEFT:
        ScrollTo(0);
        break;
    case SB_RIGHT:
        // The last item becomes the first, so at most one cell holds a picture.
        ScrollTo(m_nItemCounter - 1);
        break;
    default:
        break;
    }
}

void CImageStripCtrl::OnVScroll(UINT nSBCode, int nPos) {
    switch (nSBCode) {
    case SB_LINEUP:
        ScrollTo(m_nFirstItem - 1);
        break;
    case SB_LINEDOWN:
        ScrollTo(m_nFirstItem + 1);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(nPos);
        break;
    case SB_TOP:
        ScrollTo(0);
        break;
    case SB_BOTTOM:
        ScrollTo(m_nItemCounter - 1);
        break;
    default:
        break; // a column does not page
    }
}

void CImageStripCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = ClientRect();
    // Only the client area is filled; the bar paints the strip under itself.
    painter.fillRect(client, Qt::white);
    const int s = CellSize();
    // This is recorded even when there are no cells, so ScrollTo compares against this paint.
    m_nLastDrawnFirst = m_nFirstItem;
    if (s <= 0)
        return;
    const int edge = m_bHorizontal ? client.width() : client.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pictures of the cells drawn now replace those of the last paint: a picture stays made
    // while a cell shows it, and one that many cells show is made once.
    std::vector<std::pair<Picture, QImage>> shown;
    ForEachShown([&](int slot, int index) {
        const QRect cell = CellRect(slot);
        const Item& item = *m_items[static_cast<std::size_t>(index)];
        // The picture area is inset 3 px; mousePressEvent hit-tests the same inset.
        const QRect inner = cell.adjusted(3, 3, -3, -3);
        if (inner.width() > 0 && inner.height() > 0) {
            auto made = std::find_if(shown.begin(), shown.end(),
                                     [&](const auto& entry) { return entry.first == item.picture; });
            if (made == shown.end())
                made = shown.insert(shown.end(), {item.picture, ItemImage(index)});
            if (!made->second.isNull())
                painter.drawImage(inner, made->second);
        }
        // DrawCaption itself skips areas too short for a caption.
        DrawCaption(painter, inner, item.name);
        if (index == m_nSelected) {
            const QColor red(255, 0, 0);
            // bottom() and right() are inclusive, so the red frame lies on the cell's own border
            // pixels.
            painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), red);
            painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), red);
            painter.fillRect(QRect(cell.left(), cell.top(), 1, cell.height()), red);
            painter.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), red);
        }
        // Drawing continues while the next slot starts before the edge: with s = 64 and edge 300,
        // slots 0..4 are drawn and slot 4 is clipped.
        return (slot + 1) * s < edge;
    });
    // Pictures no longer on screen are dropped here.
    m_shown = std::move(shown);
}

void CImageStripCtrl::DrawCaption(QPainter& painter, const QRect& inner, const std::string& name) {
    // The item's name on a band across the foot of its cell, so a picture can be told from the
    // next without choosing it; a name wider than the cell is shortened with an ellipsis.
    if (name.empty() || inner.height() < 2 * painter.fontMetrics().height())
        return;
    const QFontMetrics metrics = painter.fontMetrics();
    // The band is the font height plus 4 and ends at the inner bottom: a 13 px font gives a 17 px
    // band, drawn only if inner is at least 26 px tall.
    const QRect band(inner.left(), inner.bottom() + 1 - metrics.height() - 4, inner.width(),
                     metrics.height() + 4);
    painter.fillRect(band, QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    const QString text =
        metrics.elidedText(platform::gameTextToQString(name), Qt::ElideMiddle, band.width() - 8);
    painter.drawText(band.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

void CImageStripCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    if (CellSize() <= 0)
        return;
    int hit = -1;
    // The walk stops at the first cell whose inset rectangle holds the point.
    ForEachShown([&](int slot, int index) {
        if (CellRect(slot).adjusted(3, 3, -3, -3).contains(point))
            hit = index;
        return hit < 0;
    });
    if (hit < 0)
        return;
    // Selected before the notice goes out, so a handler that asks sees the new choice.
    m_nSelected = hit;
    const Item& item = *m_items[static_cast<std::size_t>(hit)];
    if (m_pNotifyWnd)
        SendMessageA(platform::ui::hwndFromObject(m_pNotifyWnd), WM_USER_IMAGESTRIPCLICK,
                     reinterpret_cast<WPARAM>(item.name.c_str()), static_cast<LPARAM>(item.data));
    update();
}

} // namespace uikit
