/*
 * Tests a Windows-style window-message layer built on Qt objects. setMessageHandler binds a
 * callback to a QObject and returns an HWND for it. PostMessageA queues a message that runs only
 * when Qt's posted events are processed, while SendMessageA calls the handler at once. A handle
 * stops working when its object is destroyed. The later tests cover registered message numbers,
 * word packing, WM_TIMER delivery through MessageLoop, and nested wait cursors restoring the
 * override cursor.
 */
#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <platform/WindowMessages.h>
#include <vector>

using namespace platform::ui;

namespace {

constexpr UINT WM_USER_GAMMACLOSED = WM_USER + 10;

// One delivered message, recorded in arrival order so the test can compare it against the posting
// order.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

TEST(WindowMessagesTest, PostedMessagesArriveInOrderAfterTheCaller) {
    QObject target;
    std::vector<Received> got;
    const HWND handle = setMessageHandler(&target, [&](UINT m, WPARAM w, LPARAM l) {
        got.push_back({m, w, l});
        return LRESULT(0);
    });
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(hwndFromObject(&target), handle);
    // Message numbers cycle through WM_USER+1 to WM_USER+3, and lParam is negative. For example,
    // i=4 posts WM_USER+2 with wParam 4 and lParam -4, which checks that the sign survives the
    // queue.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(PostMessageA(handle, WM_USER + 1 + i % 3, WPARAM(i), -i));
    ASSERT_TRUE(PostMessageA(handle, WM_USER_GAMMACLOSED, 0, 0));
    EXPECT_TRUE(got.empty()) << "posting never delivers at once";
    // Draining Qt's posted events delivers everything at once: 50 numbered messages plus the
    // closing one makes 51.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(got.size(), 51u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(got[i].message, WM_USER + 1 + i % 3);
        EXPECT_EQ(got[i].wParam, WPARAM(i));
        EXPECT_EQ(got[i].lParam, -i);
    }
    EXPECT_EQ(got.back().message, WM_USER + 10);
}

TEST(WindowMessagesTest, SendDeliversAtOnceAndReturnsTheResult) {
    QObject target;
    QObject child(&target); // other children do not confuse the handler's own
    int calls = 0;
    const HWND handle = setMessageHandler(&target, [&](UINT m, WPARAM w, LPARAM l) {
        ++calls;
        return m == WM_USER + 114 ? LRESULT(w + l) : LRESULT(-1);
    });
    // No event processing is needed here: the handler runs inside SendMessageA, and its LRESULT
    // 40+2 comes back directly.
    EXPECT_EQ(SendMessageA(handle, WM_USER + 114, 40, 2), 42);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SendMessageA(handle, WM_USER + 115, 0, 0), -1);
    // A later handler replaces the first.
    setMessageHandler(&target, [](UINT, WPARAM, LPARAM) { return LRESULT(7); });
    // The HWND is unchanged after the handler is replaced. calls stays at 2 because the new lambda
    // does not count.
    EXPECT_EQ(SendMessageA(handle, WM_USER + 114, 1, 1), 7);
    EXPECT_EQ(calls, 2);
}

TEST(WindowMessagesTest, DeadAndMadeUpHandlesAreRefused) {
    int calls = 0;
    auto target = std::make_unique<QObject>();
    const HWND handle = setMessageHandler(target.get(), [&](UINT, WPARAM, LPARAM) {
        ++calls;
        return LRESULT(1);
    });
    ASSERT_TRUE(PostMessageA(handle, WM_USER, 0, 0));
    target.reset(); // the queued message dies with its target
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 0);
    // After destruction the handle is dead: IsWindow and PostMessageA report false, and
    // SendMessageA yields 0.
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessageA(handle, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(handle, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(nullptr, WM_USER, 0, 0));
    // An arbitrary non-null value is refused just as null is.
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(std::uintptr_t{0xDEAD0}), WM_USER, 0, 0));
    // A new object never gets the old handle.
    QObject other;
    EXPECT_NE(hwndFromObject(&other), handle);
    // hwndFromObject gives a plain QObject a handle, but widgetFromHwnd maps it back only for
    // widgets.
    EXPECT_EQ(widgetFromHwnd(hwndFromObject(&other)), nullptr) << "not a widget";
}

TEST(WindowMessagesTest, RegisteredMessageNumbers) {
    const UINT a = RegisterWindowMessageA("ipc_CtrlMsg");
    // Registered numbers fall in 0xC000 to 0xFFFF. Names match without regard to case, and an
    // empty or null name yields 0.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageA("IPC_CTRLMSG"), a);
    EXPECT_NE(RegisterWindowMessageA("another message"), a);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
    EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

TEST(WindowMessagesTest, WordPacking) {
    const LPARAM l = MAKELPARAM(10, 20);
    EXPECT_EQ(LOWORD(l), 10);
    EXPECT_EQ(HIWORD(l), 20);
    // LOWORD keeps only the low 16 bits.
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
}

} // namespace

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <platform/MessageLoop.h>
#include <platform/WaitCursor.h>

namespace {

// The splash's pattern: a timer that kills itself on its first tick.
TEST(WindowTimerTest, TimersDeliverWmTimerUntilKilled) {
    platform::ui::MessageLoop loop;
    QObject splash;
    std::vector<WPARAM> ticks;
    HWND handle = nullptr;
    // The lambda captures handle by reference, so KillTimer inside it sees the value assigned
    // here.
    handle = platform::ui::setMessageHandler(&splash, [&](UINT m, WPARAM w, LPARAM) {
        if (m == WM_TIMER) {
            ticks.push_back(w);
            // Timer 1 kills itself on its first tick, so it fires exactly once despite its shorter
            // interval.
            if (w == 1) {
                EXPECT_TRUE(KillTimer(handle, 1));
            }
            // After timer 2's third tick it stops itself and ends loop.run().
            if (std::count(ticks.begin(), ticks.end(), WPARAM(2)) == 3) {
                KillTimer(handle, 2);
                PostQuitMessage(0);
            }
        }
        return LRESULT(0);
    });
    EXPECT_EQ(SetTimer(handle, 1, 5, nullptr), 1u);
    EXPECT_EQ(SetTimer(handle, 2, 20, nullptr), 2u);
    // A timer id of 0 or a null handle is refused with 0. Valid calls return the id.
    EXPECT_EQ(SetTimer(handle, 0, 5, nullptr), 0u);
    EXPECT_EQ(SetTimer(nullptr, 3, 5, nullptr), 0u);
    loop.setIdleHandler([](long) { return false; });
    loop.run();
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), WPARAM(1)), 1);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), WPARAM(2)), 3);
    // A timer can be killed only once, and unknown ids are refused.
    EXPECT_FALSE(KillTimer(handle, 1)) << "already gone";
    EXPECT_FALSE(KillTimer(handle, 9));
}

TEST(WaitCursorTest, NestedWaitCursorsRestoreTheCursor) {
    // The test assumes no override cursor is set on entry; otherwise the final check would fail.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        platform::ui::CWaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { platform::ui::CWaitCursor inner; }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
