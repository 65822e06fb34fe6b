#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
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

QSize CPictureListCtrl::MeasureItem(std::uint32_t width, std::uint32_t height) {
    return QSize(int(width) + 2, int(height) + 32);
}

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

std::vector<int> CPictureListCtrl::ItemLefts() const {
    std::vector<int> lefts;
    int x = 0;
    for (int i = std::max(0, m_nFirst); i < GetCount(); ++i) {
        const QSize size = MeasureItem(m_items[std::size_t(i)].width, m_items[std::size_t(i)].height);
        lefts.push_back(x + 1);
        if (x + size.width() >= width())
            break;
        x += size.width() + 1;
    }
    return lefts;
}

int CPictureListCtrl::HitTest(int x) const {
    int acc = 0;
    for (int i = std::max(0, m_nFirst); i < GetCount(); ++i) {
        const int w = MeasureItem(m_items[std::size_t(i)].width, m_items[std::size_t(i)].height).width();
        if (acc < x && x < acc + w)
            return i;
        acc += w + 1;
    }
    return -1;
}

void CPictureListCtrl::UpdateScrollInfo() {
    int total = 0;
    for (int i = std::max(0, m_nFirst); i < GetCount(); ++i)
        total += MeasureItem(m_items[std::size_t(i)].width, m_items[std::size_t(i)].height).width() + 1;
    if (total >= width()) {
        m_scroll->setRange(0, std::max(0, GetCount() - 1));
        m_scroll->setPageStep(3);
    }
}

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
    const std::vector<int> lefts = ItemLefts();
    QFont font = platform::ui::windowsFont("Verdana", -11, 400);
    painter.setFont(font);
    for (std::size_t k = 0; k < lefts.size(); ++k) {
        const int index = m_nFirst + int(k);
        const Item& item = m_items[std::size_t(index)];
        const QSize size = MeasureItem(item.width, item.height);
        QRect box(lefts[k], 2, std::min(size.width(), width() - lefts[k]),
                  std::min(size.height(), ClientHeight()) - 2);
        if (index == m_nCurrent) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
        const QRect inner = box.adjusted(2, 2, -2, -2);
        if (!item.picture.isNull())
            painter.drawImage(inner.topLeft(), item.picture, QRect(0, 0, int(item.width), int(item.height)));
        painter.setPen(QColor(0, 0, 128));
        const QRect text(inner.left(), inner.top() + int(item.height) + 5, inner.width(),
                         inner.bottom() - inner.top() - int(item.height) - 5);
        painter.drawText(text, Qt::AlignHCenter | Qt::TextWordWrap,
                         painter.fontMetrics().elidedText(item.caption, Qt::ElideMiddle, text.width() * 2));
    }
}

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

void CPictureListCtrl::resizeEvent(QResizeEvent*) {
    const int h = m_scroll->sizeHint().height();
    m_scroll->setGeometry(0, height() - h, width(), h);
    UpdateScrollInfo();
}

} // namespace uikit
