/*
 * Draws a row of image buttons and keeps one state word per button, whose hot and pressed bits the
 * mouse handlers set and clear and the painter turns into raised or sunken edges. Painting and hit
 * tests both take their layout from FrameRect. A left-button release over a button calls
 * onButtonReleased with that button's index.
 */
#include <QMouseEvent>
#include <QPainter>
#include <modulekit/FlatButtonBarCtrl.h>
#include <modulekit/PlaceholderSwap.h>

CFlatButtonBarCtrl::CFlatButtonBarCtrl(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves with no mouse button held would not arrive here, so no button would
    // ever turn hot.
    setMouseTracking(true);
}

bool CFlatButtonBarCtrl::CreateFromItem(QWidget* placeholder, std::vector<QImage> images, int buttonSize) {
    if (!replacePlaceholder(*this, placeholder))
        return false;
    m_images = std::move(images);
    m_nButtonSize = buttonSize;
    // One cleared state per image, so the button count always follows the images given.
    m_states.assign(m_images.size(), 0);
    show();
    return true;
}

QRect CFlatButtonBarCtrl::FrameRect(int index) const {
    // With size 16, button 1's square starts at x 22 and its frame spans x 20 to 39, right after
    // button 0's frame at x 0 to 19.
    const QRect square((m_nButtonSize + 4) * index + 2, 2, m_nButtonSize, m_nButtonSize);
    return square.adjusted(-2, -2, 2, 2);
}

int CFlatButtonBarCtrl::ButtonAt(QPoint point) const {
    for (int i = 0; i < GetButtonCount(); ++i)
        if (FrameRect(i).contains(point))
            return i;
    return -1;
}

void CFlatButtonBarCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(rect(), face);
    for (int i = 0; i < GetButtonCount(); ++i) {
        const QRect frame = FrameRect(i);
        painter.fillRect(frame, face);
        painter.drawImage(frame.topLeft() + QPoint(2, 2), m_images[std::size_t(i)]);
        QColor topLeft, bottomRight;
        // Pressed wins over hot, and dark top-left edges look sunken; a button that is neither hot
        // nor pressed gets no edges at all.
        if (m_states[std::size_t(i)] & kPressed) {
            topLeft = QColor(64, 64, 64);
            bottomRight = Qt::white;
        } else if (m_states[std::size_t(i)] & kHot) {
            topLeft = Qt::white;
            bottomRight = QColor(64, 64, 64);
        } else {
            continue;
        }
        painter.setPen(topLeft);
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
    }
}

void CFlatButtonBarCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < GetButtonCount(); ++i) {
        std::uint32_t& state = m_states[std::size_t(i)];
        const std::uint32_t before = state;
        state = FrameRect(i).contains(at) ? (state | kHot) : (state & ~kHot);
        if (state != before)
            update(FrameRect(i));
    }
}

void CFlatButtonBarCtrl::leaveEvent(QEvent*) {
    for (std::uint32_t& state : m_states)
        state &= ~kHot;
    update();
}

void CFlatButtonBarCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = ButtonAt(event->position().toPoint());
    // Every other button's state is cleared, hot bit included; a press outside all buttons clears
    // every state.
    for (int i = 0; i < GetButtonCount(); ++i)
        m_states[std::size_t(i)] = i == hit ? (m_states[std::size_t(i)] | kPressed) : 0;
    update();
}

void CFlatButtonBarCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = ButtonAt(event->position().toPoint());
    for (int i = 0; i < GetButtonCount(); ++i)
        m_states[std::size_t(i)] = i == hit ? (m_states[std::size_t(i)] & ~kPressed) : 0;
    update();
    // The index reported is the button under the release, whether or not it was the one pressed.
    if (hit >= 0 && onButtonReleased)
        onButtonReleased(hit);
}
