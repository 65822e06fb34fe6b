// The worker runner: every unit once, cancel at the next unit, and the workers' nice value.

#include "LimitedChild.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <scene/level/HeavyPass.h>
#include <scene/level/ParkedThreads.h>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(HeavyPass, RunsEveryUnitOnce) {
    HeavyPass pass(4);
    std::vector<std::atomic<int>> runs(1000);
    EXPECT_TRUE(pass.Run(runs.size(), [&](std::size_t unit, unsigned worker) {
        EXPECT_LT(worker, 4u);
        ++runs[unit];
    }));
    for (const auto& r : runs)
        EXPECT_EQ(r.load(), 1);
    EXPECT_EQ(pass.UnitsDone(), 1000u);
    EXPECT_TRUE(pass.Run(0, [](std::size_t, unsigned) {}));
}

TEST(HeavyPass, CancelIsSeenBeforeTheNextUnitAndHoldsForLaterStarts) {
    HeavyPass pass(2);
    std::atomic<int> ran{0};
    EXPECT_FALSE(pass.Run(100, [&](std::size_t unit, unsigned) {
        ++ran;
        if (unit == 5)
            pass.Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    // Each worker finishes the unit it holds, then stops.
    EXPECT_LE(ran.load(), 8);
    EXPECT_FALSE(pass.Run(10, [&](std::size_t, unsigned) { ++ran; }));
    EXPECT_LE(ran.load(), 8);
}

TEST(HeavyPass, LoweringThePriorityReachesEveryWorker) {
    HeavyPass pass(3);
    std::atomic<bool> lowered{false};
    std::vector<int> seen(3, -100);
    pass.Start(3, [&](std::size_t unit, unsigned) {
        while (!lowered.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        errno = 0;
        seen[unit] = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    });
    // Every worker holds a unit before the change.
    while (pass.UnitsStarted() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(pass.SetNice(7));
    EXPECT_EQ(pass.Nice(), 7);
    lowered.store(true);
    EXPECT_TRUE(pass.Wait());
    EXPECT_EQ(seen, std::vector<int>({7, 7, 7}));
}

// "All workers" are one per core the process may run on, not per core of the machine.
TEST(HeavyPass, AllWorkersAreOnePerCoreThisProcessMayUse) {
    cpu_set_t own;
    ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
    EXPECT_EQ(HeavyPass().WorkerCount(), static_cast<unsigned>(CPU_COUNT(&own)));
    EXPECT_EQ(HeavyPass(5).WorkerCount(), 5u);
    // Held to the first core alone (in a thread of its own, so the test's keeps all of them).
    unsigned onOne = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &own)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (::sched_setaffinity(0, sizeof one, &one) == 0)
            onOne = HeavyPass().WorkerCount();
    }).join();
    EXPECT_EQ(onOne, 1u);
}

// The threads of this process now.
int ThreadCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(HeavyPass, StartsNoMoreWorkersThanUnits) {
    for (const std::size_t units : {std::size_t(1), std::size_t(2), std::size_t(5)}) {
        SCOPED_TRACE(units);
        const int before = ThreadCount();
        HeavyPass pass(8);
        std::atomic<bool> go{false};
        std::atomic<int> during{0};
        std::atomic<unsigned> highestSlot{0};
        pass.Start(units, [&](std::size_t, unsigned worker) {
            unsigned seen = highestSlot.load();
            while (worker > seen && !highestSlot.compare_exchange_weak(seen, worker)) {
            }
            while (!go.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (pass.UnitsStarted() < units)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        during = ThreadCount();
        go = true;
        EXPECT_TRUE(pass.Wait());
        EXPECT_EQ(pass.UnitsDone(), units);
        EXPECT_LT(highestSlot.load(), units); // only the first `units` slots were started
        // Threads parked by an earlier pass are taken before any is made.
        EXPECT_LE(during.load(), before + static_cast<int>(units));
    }
}

// The steps of one operation share the threads: a later Start wakes those of the first, and
// makes only the ones a larger Start needs. A priority set while some of them waited reaches
// them when they take part again.
TEST(HeavyPass, LaterStartsReuseTheThreadsAndTakeThePriority) {
    const int before = ThreadCount();
    HeavyPass pass(3);
    // Each unit holds its thread until every unit has started, so each runs on a thread of its own.
    auto whileAllHeld = [&](std::size_t units, const std::function<void()>& inside) {
        return pass.Run(units, [&](std::size_t, unsigned) {
            while (pass.UnitsStarted() < units)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            inside();
        });
    };
    std::mutex mutex;
    auto tidsOf = [&](std::size_t units) {
        std::set<long> tids;
        EXPECT_TRUE(whileAllHeld(units, [&] {
            std::lock_guard lock(mutex);
            tids.insert(::syscall(SYS_gettid));
        }));
        return tids;
    };
    const std::set<long> one = tidsOf(1);
    EXPECT_EQ(one.size(), 1u);
    EXPECT_FALSE(one.count(::syscall(SYS_gettid)));
    EXPECT_LE(ThreadCount(), before + 1);
    const std::set<long> three = tidsOf(3);
    EXPECT_EQ(three.size(), 3u);
    EXPECT_TRUE(three.count(*one.begin()));
    EXPECT_EQ(tidsOf(3), three);
    EXPECT_LE(ThreadCount(), before + 3);

    // Only slot 0 runs while the priority is lowered; the other two wait meanwhile.
    std::atomic<bool> lowered{false};
    pass.Start(1, [&](std::size_t, unsigned) {
        while (!lowered.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (pass.UnitsStarted() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(pass.SetNice(9));
    lowered.store(true);
    EXPECT_TRUE(pass.Wait());
    std::vector<int> nices;
    EXPECT_TRUE(whileAllHeld(3, [&] {
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        std::lock_guard lock(mutex);
        nices.push_back(nice);
    }));
    EXPECT_EQ(nices, std::vector<int>({9, 9, 9}));
}

// Runs `workers` units at once, each on a thread of its own, on a new pass; gives the threads'
// ids and nice values.
std::vector<std::pair<long, int>> HeldUnits(unsigned workers, int nice = 0) {
    HeavyPass pass(workers);
    std::mutex mutex;
    std::vector<std::pair<long, int>> seen;
    if (nice) {
        EXPECT_TRUE(pass.SetNice(nice));
    }
    EXPECT_TRUE(pass.Run(workers, [&](std::size_t, unsigned) {
        while (pass.UnitsStarted() < workers)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        errno = 0;
        const long tid = ::syscall(SYS_gettid);
        const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        std::lock_guard lock(mutex);
        seen.emplace_back(tid, own);
    }));
    std::sort(seen.begin(), seen.end());
    return seen;
}

// A pass after the first makes no thread: it takes those the earlier one left parked.
TEST(ParkedThreads, ALaterPassTakesTheThreadsOfAnEarlierOne) {
    const unsigned workers = std::min(3u, HeavyPass::CoresAvailable());
    const auto first = HeldUnits(workers);
    ASSERT_EQ(first.size(), workers);
    ASSERT_GE(ParkedThreads::Shared().Waiting(), workers);
    const int before = ThreadCount();
    EXPECT_EQ(HeldUnits(workers), first);
    EXPECT_EQ(ThreadCount(), before);
}

// No more threads wait than there are cores to run them: a pass wider than the machine hands the
// rest back to the system.
TEST(ParkedThreads, AtMostOneWaitsPerCore) {
    const unsigned cores = HeavyPass::CoresAvailable();
    const int others = ThreadCount() - static_cast<int>(ParkedThreads::Shared().Waiting());
    EXPECT_EQ(HeldUnits(cores + 3).size(), cores + 3);
    EXPECT_EQ(ParkedThreads::Shared().Waiting(), cores);
    // The rest have ended by the time the pass is gone.
    EXPECT_EQ(ThreadCount(), others + static_cast<int>(cores));
}

// A pass that lowered its workers' priority does not pass it on: the next pass's threads, parked
// or new, have the process's own.
TEST(ParkedThreads, ALoweredPriorityDoesNotFollowAThreadToTheNextPass) {
    errno = 0;
    const int normal = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    ASSERT_EQ(errno, 0);
    const unsigned workers = std::min(3u, HeavyPass::CoresAvailable());
    for (const auto& [tid, nice] : HeldUnits(workers, normal + 9))
        EXPECT_EQ(nice, normal + 9) << tid;
    // Each thread has either raised its priority back and waits, or ended.
    for (const auto& [tid, nice] : HeldUnits(workers))
        EXPECT_EQ(nice, normal) << tid;
}

// The parked threads stay in the parent of a fork: a pass in the child makes threads of its
// own instead of waiting for ones that are not there.
TEST(ParkedThreads, AChildMadeByForkMakesItsOwnThreads) {
    const unsigned workers = std::min(3u, HeavyPass::CoresAvailable());
    HeldUnits(workers);
    ASSERT_GE(ParkedThreads::Shared().Waiting(), workers);
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(1) << 30, 0, [workers] {
        ::alarm(30); // a pass waiting for a thread that is not there ends the child
        const bool none = ParkedThreads::Shared().Waiting() == 0;
        return none && HeldUnits(workers).size() == workers;
    }));
}

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Threads that cannot be started (an address space too small for their stacks throws
// std::system_error) leave the pass with fewer workers, down to the calling thread alone.
TEST(HeavyPassLimits, WorkersThatCannotStartLeaveTheUnitsToTheOthers) {
    EXPECT_TRUE(RunsInLimitedChild(std::size_t(4) << 20, 0, [] {
        HeavyPass pass(8);
        std::vector<int> runs(500);
        std::mutex mutex;
        const bool all = pass.Run(runs.size(), [&](std::size_t unit, unsigned) {
            std::lock_guard lock(mutex);
            ++runs[unit];
        });
        bool once = true;
        for (int r : runs)
            once = once && r == 1;
        return all && once && pass.Finished();
    }));
}
#endif
