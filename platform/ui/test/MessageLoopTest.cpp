#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <platform/MessageLoop.h>
#include <platform/WindowMessages.h>

using namespace platform::ui;

namespace {

// Nothing needs ticks: the loop sleeps between events instead of spinning. Over 300 ms with
// one timer the handler hears of a handful of wake-ups, not thousands of passes.
TEST(MessageLoopTest, DoesNotSpinWhenNobodyNeedsTicks) {
    MessageLoop loop;
    long long calls = 0;
    loop.setIdleHandler([&](long) {
        ++calls;
        return false;
    });
    QTimer::singleShot(300, [] { PostQuitMessage(7); });
    EXPECT_EQ(loop.run(), 7);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 10);
    EXPECT_EQ(loop.idleTicks(), calls);
}

// A handler that wants ticks gets them back to back while the queue is empty, with no
// event needed in between.
TEST(MessageLoopTest, TicksKeepComingWhileWanted) {
    MessageLoop loop;
    long lastCount = -1;
    loop.setIdleHandler([&](long count) {
        lastCount = count;
        if (count == 1000)
            PostQuitMessage(0);
        return true;
    });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(lastCount, 1000) << "the count only restarts after an event";
    EXPECT_GE(loop.idleTicks(), 1001);
}

// Messages are handled before idle time; after an event the count starts again at 0.
TEST(MessageLoopTest, EventsComeFirstAndRestartTheCount) {
    MessageLoop loop;
    QObject target;
    std::vector<std::string> log;
    const HWND handle = setMessageHandler(&target, [&](UINT m, WPARAM w, LPARAM) {
        log.push_back("message " + std::to_string(m - WM_USER) + "/" + std::to_string(w));
        return LRESULT(0);
    });
    int phase = 0;
    loop.setIdleHandler([&](long count) {
        log.push_back("idle " + std::to_string(count));
        if (phase == 0 && count == 2) {
            phase = 1;
            PostMessageA(handle, WM_USER + 6, 1, 0);
            PostMessageA(handle, WM_USER + 6, 2, 0);
        } else if (phase == 1 && count == 1) {
            PostQuitMessage(3);
        }
        return true;
    });
    EXPECT_EQ(loop.run(), 3);
    const std::vector<std::string> expected = {"idle 0",      "idle 1", "idle 2", "message 6/1",
                                               "message 6/2", "idle 0", "idle 1"};
    EXPECT_EQ(log, expected);
}

// The application's own quit event (what exec() would act on) ends this loop as well.
TEST(MessageLoopTest, TheApplicationsQuitEventEndsTheLoopToo) {
    MessageLoop loop;
    loop.setIdleHandler([](long) { return false; });
    QTimer::singleShot(
        10, [] { QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit)); });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_FALSE(loop.running());
}

} // namespace
