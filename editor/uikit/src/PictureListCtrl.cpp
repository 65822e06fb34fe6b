/*
 * Shows pictures side by side in one horizontal strip, each with a caption below, and lets the
 * user scroll the strip and pick a picture. The first shown item, m_nFirst, is the horizontal
 * scroll bar's value. It is also where ItemLefts, HitTest, UpdateScrollInfo and paintEvent start
 * their walk over the items, measuring each one with ShownMeasure. A picture taller than the
 * client area is scaled down to fit it. A click makes an item current (m_nCurrent) and reports it
 * through onPictureClicked or onPictureDoubleClicked.
 */
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <platform/WindowsFonts.h>
#include <uikit/PictureListCtrl.h>

namespace uikit {

CPictureListCtrl::CPictureListCtrl(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setRange(0, 0);
    // actionTriggered comes before the slider takes its new value but after sliderPosition has
    // moved, so the default branch, a thumb drag or move, reads its target from sliderPosition.
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            OnHScroll(Scroll::LineLeft);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            OnHScroll(Scroll::LineRight);
            break;
        case QAbstractSlider::SliderPageStepSub:
            OnHScroll(Scroll::PageLeft);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            OnHScroll(Scroll::PageRight);
            break;
        case QAbstractSlider::SliderToMinimum:
            OnHScroll(Scroll::Top);
            break;
        case QAbstractSlider::SliderToMaximum:
            OnHScroll(Scroll::Bottom);
            break;
        default:
            OnHScroll(Scroll::Thumb, m_scroll->sliderPosition());
            break;
        }
    });
}

// An item's box is 2 pixels wider than its picture and 32 pixels taller; the extra height holds
// the caption.
QSize CPictureListCtrl::MeasureItem(std::uint32_t width, std::uint32_t height) {
    return QSize(int(width) + 2, int(height) + 32);
}

// Keeps the picture's own size when its box fits the client height; otherwise scales it to the
// height left after the caption room, keeping its aspect ratio. Example: 200x100 in a client
// height of 82 needs a 132-high box, so room = 82 - 32 = 50 and the size becomes 100x50. A zero
// height or no room leaves the size as it is.
QSize CPictureListCtrl::ShownPictureSize(std::uint32_t width, std::uint32_t height, int clientHeight) {
    const QSize own{int(width), int(height)};
    const int room = clientHeight - MeasureItem(0, 0).height();
    if (MeasureItem(width, height).height() <= clientHeight || height == 0 || room <= 0)
        return own;
    return QSize(std::max(1, int(std::lround(double(width) * room / double(height)))), room);
}

QSize CPictureListCtrl::ShownMeasure(const Item& item) const {
    const QSize picture = ShownPictureSize(item.width, item.height, ClientHeight());
    return MeasureItem(std::uint32_t(picture.width()), std::uint32_t(picture.height()));
}

// Breaks a path-like caption into at most lines rows, each no wider than width pixels. It tries
// the whole path first, then the path with the folders before the name replaced by an ellipsis
// part, then the name alone.
QStringList CPictureListCtrl::CaptionLines(const QString& caption, const QFontMetrics& metrics, int width,
                                           int lines) {
    // The path's parts, each keeping the separator after it.
    QStringList parts;
    QString part;
    for (const QChar c : caption) {
        part += c;
        if (c == '\\' || c == '/') {
            parts << part;
            part.clear();
        }
    }
    // An empty caption still gives one empty part, so parts.back() always exists; a trailing
    // separator adds no empty part.
    if (!part.isEmpty() || parts.isEmpty())
        parts << part;
    // Parts side by side on a line while they fit; false when a part alone is too wide or the
    // lines run out.
    auto wrap = [&](const QStringList& pieces, QStringList& out) {
        out.clear();
        for (const QString& piece : pieces) {
            if (!out.isEmpty() && metrics.horizontalAdvance(out.back() + piece) <= width)
                out.back() += piece;
            else
                out << piece;
            if (metrics.horizontalAdvance(out.back()) > width || out.size() > lines)
                return false;
        }
        return true;
    };
    QStringList out;
    if (wrap(parts, out))
        return out;
    // The middle of the path left out, from its end backwards, so that the first folder and the
    // name stay as long as they can.
    const QString gap = QStringLiteral("...\\");
    for (qsizetype keep = parts.size() - 2; keep >= 0; --keep) {
        QStringList shortened = parts.mid(0, keep);
        shortened << gap << parts.back();
        if (wrap(shortened, out))
            return out;
    }
    // Then the name alone, shortened in its middle when even that is too wide.
    if (metrics.horizontalAdvance(parts.back()) <= width)
        return {parts.back()};
    return {metrics.elidedText(parts.back(), Qt::ElideMiddle, width)};
}

// The picture sits 2 pixels right of its item's left edge and 4 pixels from the top; an item not
// laid out by ItemLefts gives an empty rectangle.
QRect CPictureListCtrl::PictureRect(int index) const {
    const std::vector<int> lefts = ItemLefts();
    const int k = index - std::max(0, m_nFirst);
    if (k < 0 || k >= int(lefts.size()))
        return {};
    const Item& item = m_items[std::size_t(index)];
    return QRect(QPoint(lefts[std::size_t(k)] + 2, 4),
                 ShownPictureSize(item.width, item.height, ClientHeight()));
}

// width and height give the region of picture, from its top-left corner, that paintEvent draws;
// the new item's index is returned.
int CPictureListCtrl::AddPicture(const QImage& picture, std::uint32_t width, std::uint32_t height,
                                 const QString& caption) {
    Item item;
    item.picture = picture;
    item.caption = caption;
    item.width = width;
    item.height = height;
    m_items.push_back(std::move(item));
    UpdateScrollInfo();
    update();
    return int(m_items.size()) - 1;
}

void CPictureListCtrl::SetItemData(int index, std::uintptr_t data) {
    if (index >= 0 && index < GetCount())
        m_items[std::size_t(index)].data = data;
}

std::uintptr_t CPictureListCtrl::GetItemData(int index) const {
    return index >= 0 && index < GetCount() ? m_items[std::size_t(index)].data : 0;
}

QString CPictureListCtrl::GetCaption(int index) const {
    return index >= 0 && index < GetCount() ? m_items[std::size_t(index)].caption : QString();
}

void CPictureListCtrl::SetScrollPosition(int index) {
    m_nCurrent = m_nFirst = index;
    m_scroll->setValue(index);
    update();
}

void CPictureListCtrl::RemoveAll() {
    m_items.clear();
    // A list refilled with fewer pictures must not start past its end.
    m_nCurrent = m_nFirst = 0;
    m_scroll->setRange(0, 0);
    update();
}

int CPictureListCtrl::ClientHeight() const {
    return height() - (m_scroll->isVisible() ? m_scroll->height() : 0);
}

// Returns the left edges of the items that are at least partly visible, starting from the first
// shown one, with 1-pixel gaps between boxes. The item that reaches the right edge is included and
// ends the walk. Example: boxes 100 and 80 wide in a 150-wide control give lefts 1 and 102.
std::vector<int> CPictureListCtrl::ItemLefts() const {
    std::vector<int> lefts;
    int x = 0;
    for (int i = std::max(0, m_nFirst); i < GetCount(); ++i) {
        const QSize size = ShownMeasure(m_items[std::size_t(i)]);
        lefts.push_back(x + 1);
        if (x + size.width() >= width())
            break;
        x += size.width() + 1;
    }
    return lefts;
}

// Returns the item whose box strictly contains x, stepping over 1-pixel gaps as ItemLefts does, or
// -1 when no box contains it.
int CPictureListCtrl::HitTest(int x) const {
    int acc = 0;
    for (int i = std::max(0, m_nFirst); i < GetCount(); ++i) {
        const int w = ShownMeasure(m_items[std::size_t(i)]).width();
        if (acc < x && x < acc + w)
            return i;
        acc += w + 1;
    }
    return -1;
}

// The range, one step per item with a page of 3, is set only when the items from the first shown
// one fill the width; otherwise the range is left unchanged.
void CPictureListCtrl::UpdateScrollInfo() {
    int total = 0;
    for (int i = std::max(0, m_nFirst); i < GetCount(); ++i)
        total += ShownMeasure(m_items[std::size_t(i)]).width() + 1;
    if (total >= width()) {
        m_scroll->setRange(0, std::max(0, GetCount() - 1));
        m_scroll->setPageStep(3);
    }
}

// A page moves three items. On an empty list the end cases give -1, which the clamp below turns
// into 0; the bar's value then follows the result.
void CPictureListCtrl::OnHScroll(Scroll request, int thumb) {
    const int count = GetCount();
    const int before = m_nFirst;
    switch (request) {
    case Scroll::LineLeft:
        if (m_nFirst > 0)
            --m_nFirst;
        break;
    case Scroll::LineRight:
        if (m_nFirst < count)
            ++m_nFirst;
        break;
    case Scroll::PageLeft:
        m_nFirst = std::max(0, m_nFirst - 3);
        break;
    case Scroll::PageRight:
        m_nFirst = std::min(count - 1, m_nFirst + 3);
        break;
    case Scroll::Thumb:
        m_nFirst = thumb;
        break;
    case Scroll::Top:
        m_nFirst = 0;
        break;
    case Scroll::Bottom:
        m_nFirst = count - 1;
        break;
    }
    if (count == 0 || m_nFirst < 0)
        m_nFirst = 0;
    m_scroll->setValue(m_nFirst);
    if (m_nFirst != before)
        update();
}

void CPictureListCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::vector<int> lefts = ItemLefts();
    QFont font = platform::ui::windowsFont("Verdana", -11, 400);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    for (std::size_t k = 0; k < lefts.size(); ++k) {
        const int index = m_nFirst + int(k);
        const Item& item = m_items[std::size_t(index)];
        const QSize size = ShownMeasure(item);
        const QSize shown = ShownPictureSize(item.width, item.height, ClientHeight());
        // Each box starts 2 pixels down and is cut at the control's right edge and at the bottom
        // of the client area.
        QRect box(lefts[k], 2, std::min(size.width(), width() - lefts[k]),
                  std::min(size.height(), ClientHeight()) - 2);
        if (index == m_nCurrent) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
        const QRect inner = box.adjusted(2, 2, -2, -2);
        if (!item.picture.isNull()) {
            const QRect source(0, 0, int(item.width), int(item.height));
            // A picture at its own size is copied as it is; any other is scaled smoothly into the
            // shown size.
            if (shown == source.size())
                painter.drawImage(inner.topLeft(), item.picture, source);
            else
                painter.drawImage(QRect(inner.topLeft(), shown), item.picture, source);
        }
        painter.setPen(QColor(0, 0, 128));
        const QRect text(inner.left(), inner.top() + shown.height() + 5, inner.width(),
                         inner.bottom() - inner.top() - shown.height() - 5);
        // The caption gets as many lines as fit between the picture and the bottom of the box, and
        // at least one: 40 pixels at a line spacing of 13 gives 3.
        const int lines = std::max(1, text.height() / std::max(1, metrics.lineSpacing()));
        const QStringList caption = CaptionLines(item.caption, metrics, text.width(), lines);
        for (int line = 0; line < caption.size(); ++line)
            painter.drawText(QRect(text.left(), text.top() + line * metrics.lineSpacing(), text.width(),
                                   metrics.lineSpacing()),
                             Qt::AlignHCenter | Qt::AlignTop, caption[line]);
    }
}

// Only a left click on an item other than the current one changes the selection and is reported.
void CPictureListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(int(event->position().x()));
    if (hit < 0 || hit == m_nCurrent)
        return;
    m_nCurrent = hit;
    update();
    if (onPictureClicked)
        onPictureClicked(hit);
}

// With a double-click notice (the editor's variant), a double click on another picture makes it
// current and sends that notice instead of the click's; without one, the second click of a
// double click is handled as a click, which finds its picture current already.
void CPictureListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!onPictureDoubleClicked) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(int(event->position().x()));
    if (hit < 0 || hit == m_nCurrent)
        return;
    m_nCurrent = hit;
    update();
    onPictureDoubleClicked(hit);
}

// The bar spans the bottom edge at its preferred height; a new width changes how many items fit,
// so the range is recomputed.
void CPictureListCtrl::resizeEvent(QResizeEvent*) {
    const int h = m_scroll->sizeHint().height();
    m_scroll->setGeometry(0, height() - h, width(), h);
    UpdateScrollInfo();
}

} // namespace uikit
