#pragma once

// The application's own message loop. It hands out idle ticks while the queue is empty, as
// long as the idle handler asks for more; once the handler says it needs no more, the loop
// sleeps until the next event instead of spinning, and asks again after it.

#include <QObject>
#include <functional>
#include <platform/WinUser.h>

namespace platform::ui {

class QM_UI_API MessageLoop : public QObject {
public:
    // count: the number of ticks since the last event (0 for the first). Return true to be
    // called again at the next empty queue without waiting.
    using IdleHandler = std::function<bool(long count)>;

    MessageLoop();
    ~MessageLoop() override;

    void setIdleHandler(IdleHandler handler) { m_idle = std::move(handler); }

    // Runs until PostQuitMessage, quit() or the application's own quit; returns the exit code.
    int run();
    void quit(int exitCode);
    bool running() const { return m_running; }

    // Every idle tick handed out since the loop was made.
    long long idleTicks() const { return m_ticks; }

    static MessageLoop* current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IdleHandler m_idle;
    bool m_running = false;
    bool m_quit = false;
    int m_exitCode = 0;
    long long m_ticks = 0;
    MessageLoop* m_outer = nullptr;
};

} // namespace platform::ui
