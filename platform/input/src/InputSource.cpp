/*
 * Feeds keyboard and mouse state to DirectInput devices from a watched widget's events or from
 * test calls. Each source registers itself in a process-wide list whose newest entry is the
 * default, and devices attach to it as listeners. The event filter turns key events into DIK
 * states, mouse positions into running motion totals, and deactivation or hiding into a loss of
 * input that clears the state and tells each listener.
 */
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <platform/InputSource.h>
#include <platform/KeyMap.h>

namespace platform::input {

namespace {

// Live sources in creation order; forWindow and current search it, and the destructor takes the
// source out.
std::vector<InputSource*>& sources() {
    static std::vector<InputSource*> list;
    return list;
}

// Index into the button array; -1 for any other button, which injectButton then ignores.
int buttonIndex(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::BackButton:
        return 3;
    case Qt::ForwardButton:
        return 4;
    default:
        return -1;
    }
}

} // namespace

InputSource::InputSource() {
    sources().push_back(this);
}

InputSource::InputSource(QWidget* widget, HWND window)
    : m_widget(widget), m_watchesWidget(widget != nullptr), m_window(window) {
    if (widget) {
        // Tracking makes move events arrive with no button held, and a focus policy lets the
        // widget take key events.
        widget->setMouseTracking(true);
        if (widget->focusPolicy() == Qt::NoFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(this);
        // A view that goes takes its input with it.
        connect(widget, &QObject::destroyed, this, [this] {
            m_keys.fill(0);
            m_buttons.fill(0);
            // Iterates over a copy because a listener's inputLost may remove that listener from
            // m_listeners.
            for (auto* listener : std::vector<InputListener*>(m_listeners))
                listener->inputLost(true);
        });
    }
    sources().push_back(this);
}

InputSource::~InputSource() {
    if (m_widget) {
        m_widget->removeEventFilter(this);
        if (QWidget::mouseGrabber() == m_widget)
            m_widget->releaseMouse();
    }
    auto& list = sources();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Devices still holding this source learn that their input is gone.
    for (auto* listener : std::vector<InputListener*>(m_listeners))
        listener->inputLost(true);
}

InputSource* InputSource::forWindow(HWND window) {
    if (window)
        for (auto* s : sources())
            if (s->m_window == window)
                return s;
    return current();
}

InputSource* InputSource::current() {
    return sources().empty() ? nullptr : sources().back();
}

bool InputSource::isForeground() const {
    // A source made for a widget that has since gone is never in the foreground.
    if (m_watchesWidget)
        return m_widget && m_widget->isVisible() && m_widget->isActiveWindow();
    return m_foreground;
}

void InputSource::setRecentring(bool on) {
    m_recentring = on;
    // The position is forgotten so that the first move after the switch does not count a jump from
    // a stale point.
    m_havePosition = false;
    if (!m_widget)
        return;
    if (on) {
        // Counting starts from the centre, where the cursor is put now.
        m_widget->grabMouse();
        m_lastPosition = m_widget->rect().center();
        m_havePosition = true;
        QCursor::setPos(m_widget->mapToGlobal(m_lastPosition));
    } else if (QWidget::mouseGrabber() == m_widget) {
        m_widget->releaseMouse();
    }
}

void InputSource::injectKey(BYTE dik, bool down) {
    // Code 0 means the key has no DIK code and is dropped; 0x80 is the pressed bit of a
    // DirectInput key byte.
    if (dik != 0)
        m_keys[dik] = down ? 0x80 : 0;
}

void InputSource::injectMouseMove(int dx, int dy) {
    m_totalX += dx;
    m_totalY += dy;
}

void InputSource::injectWheel(int dz) {
    m_totalZ += dz;
}

void InputSource::injectButton(int index, bool down) {
    if (index >= 0 && index < static_cast<int>(m_buttons.size()))
        m_buttons[index] = down ? 0x80 : 0;
}

void InputSource::setForeground(bool foreground) {
    m_foreground = foreground;
    if (!foreground)
        loseInput();
}

void InputSource::loseInput() {
    m_keys.fill(0);
    m_buttons.fill(0);
    m_havePosition = false;
    for (auto* listener : std::vector<InputListener*>(m_listeners))
        listener->inputLost(false);
}

void InputSource::addListener(InputListener* listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void InputSource::removeListener(InputListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void InputSource::moveTo(const QPoint& position) {
    // Motion is the difference from the last position: from (50,40) to (53,38) adds 3 to totalX
    // and -2 to totalY. The first position after a reset only sets the reference.
    if (m_havePosition)
        injectMouseMove(position.x() - m_lastPosition.x(), position.y() - m_lastPosition.y());
    m_lastPosition = position;
    m_havePosition = true;
    if (m_recentring && m_widget) {
        const QPoint centre = m_widget->rect().center();
        if (position != centre) {
            QCursor::setPos(m_widget->mapToGlobal(centre));
            // The warp is not counted as motion: a move event that later arrives at the centre
            // adds nothing and needs no further warp.
            m_lastPosition = centre;
        }
    }
}

bool InputSource::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_widget)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat sends release/press pairs while a key is held; the key stays down.
        if (!key->isAutoRepeat())
            injectKey(dikFromQtKey(key->key(), key->modifiers(), key->nativeScanCode()),
                      event->type() == QEvent::KeyPress);
        break;
    }
    case QEvent::MouseMove:
        moveTo(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        injectButton(buttonIndex(mouse->button()), event->type() != QEvent::MouseButtonRelease);
        moveTo(mouse->position().toPoint());
        break;
    }
    case QEvent::Wheel:
        injectWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        break;
    case QEvent::Leave:
        // Outside the widget the position is unknown, so the next move inside starts fresh instead
        // of counting the jump.
        m_havePosition = false;
        break;
    case QEvent::FocusOut:
        // Key releases now go elsewhere; devices stay acquired while the window is active.
        m_keys.fill(0);
        break;
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        loseInput();
        break;
    default:
        break;
    }
    // Events are never consumed, so the widget still receives them.
    return QObject::eventFilter(watched, event);
}

} // namespace platform::input
