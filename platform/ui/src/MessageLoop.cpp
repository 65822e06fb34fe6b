/*
 * Runs a nestable event loop that calls an idle handler whenever a pass finds no Qt events and
 * stops when asked to quit. run makes its loop the current one and restores the outer loop when it
 * returns; the destructor does the same for a loop destroyed while current. An event filter on the
 * application turns a WM_QUIT window message or Qt's Quit event into quit() while the loop runs
 * and swallows it. quit sets the flag and wakes the dispatcher so a blocked wait returns.
 */
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <platform/MessageLoop.h>
#include <platform/WindowMessages.h>

namespace platform::ui {

namespace {
MessageLoop* g_current = nullptr;
}

MessageLoop::MessageLoop() {
    applicationHandle(); // the handle PostQuitMessage posts to exists from now on
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

MessageLoop::~MessageLoop() {
    // Only restores the outer loop if this loop is still the current one.
    if (g_current == this)
        g_current = m_outer;
}

MessageLoop* MessageLoop::current() {
    return g_current;
}

void MessageLoop::quit(int exitCode) {
    m_exitCode = exitCode;
    m_quit = true;
    // Wakes a dispatcher blocked in WaitForMoreEvents so run sees m_quit on its next check.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        dispatcher->wakeUp();
}

bool MessageLoop::eventFilter(QObject* watched, QEvent* event) {
    if (m_running && watched == QCoreApplication::instance()) {
        if (event->type() == WindowMessageEvent::eventType() &&
            static_cast<WindowMessageEvent*>(event)->message == WM_QUIT) {
            // WM_QUIT carries its exit code in wParam, which becomes run's return value.
            quit(static_cast<int>(static_cast<WindowMessageEvent*>(event)->wParam));
            return true;
        }
        if (event->type() == QEvent::Quit) {
            quit(0);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Returns -1 at once when the thread has no event dispatcher.
int MessageLoop::run() {
    auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!dispatcher)
        return -1;
    m_outer = g_current;
    g_current = this;
    m_running = true;
    m_quit = false;
    bool wantIdle = true;
    long count = 0;
    while (!m_quit) {
        if (wantIdle && m_idle) {
            // Non-blocking pass: the idle handler runs only when this pass processed nothing.
            const bool processed = dispatcher->processEvents(QEventLoop::AllEvents);
            if (m_quit)
                break;
            if (processed) {
                count = 0;
                continue;
            }
            ++m_ticks;
            // count numbers consecutive idle calls since the last event (0, 1, 2, ...); a handler
            // returning false makes the next pass block until an event arrives.
            wantIdle = m_idle(count++);
        } else {
            // Nothing needs ticks: sleep until something happens, then offer a tick again.
            dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            wantIdle = true;
            count = 0;
        }
    }
    m_running = false;
    g_current = m_outer;
    return m_exitCode;
}

} // namespace platform::ui
