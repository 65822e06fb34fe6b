#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <platform/PooledThreads.h>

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

} // namespace
