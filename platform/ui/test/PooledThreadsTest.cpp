#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <platform/PooledThreads.h>
#include <pthread.h>
#include <thread>

namespace {

// Work on Qt's pool leaves threads that outlive it; finishing the pool waits until they are gone
// from the system, which is what the exit-time leak check needs.
TEST(PooledThreadsTest, FinishingThePoolWaitsUntilItsThreadsHaveEnded) {
    QSemaphore ran;
    for (int i = 0; i < 3; ++i)
        QThreadPool::globalInstance()->start([&ran] { ran.release(); });
    ran.acquire(3);
    EXPECT_GE(platform::ui::pooledThreadCount(), 1) << "the pool's threads are not found by their name";
    EXPECT_TRUE(platform::ui::finishPooledThreads());
    EXPECT_EQ(platform::ui::pooledThreadCount(), 0);
    // The pool stays usable afterwards.
    QThreadPool::globalInstance()->start([&ran] { ran.release(); });
    ran.acquire();
    EXPECT_TRUE(platform::ui::finishPooledThreads());
}

// A detached service thread still ending when the process ends: the wait returns only once the
// system no longer lists it.
TEST(PooledThreadsTest, FinishingServiceThreadsWaitsForTheSessionBusThread) {
    std::atomic<bool> named{false};
    std::thread([&named] {
        pthread_setname_np(pthread_self(), "QDBusConnection");
        named = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }).detach();
    while (!named)
        std::this_thread::yield();
    EXPECT_EQ(platform::ui::threadCountNamed("QDBusConnection"), 1);
    EXPECT_TRUE(platform::ui::finishQtServiceThreads());
    EXPECT_EQ(platform::ui::threadCountNamed("QDBusConnection"), 0);
}

} // namespace
