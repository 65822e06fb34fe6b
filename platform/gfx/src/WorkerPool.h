#pragma once

// A few long-lived threads for splitting one job into parts (lighting a large batch):
// starting threads for every batch costs more than the lighting of a small one.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::gfx {

class WorkerPool {
public:
    // Starts one thread: std::thread by default; tests put in one that fails.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    // The process's pool, with one thread per core (at most 8), or as many as could be started.
    // Its threads start with the first job of more than one part: a program that only ever
    // draws small batches starts none.
    static WorkerPool& instance();
    // A pool of `threads` - 1 helper threads, started now or, with `startOnFirstRun`, by the
    // first run() of more than one part. A thread that cannot be started (tight memory or thread
    // limits: std::system_error) ends the starting; the pool works with those it has, down to
    // none, when run() does every part on the calling thread.
    explicit WorkerPool(unsigned threads, const ThreadStarter& start = {}, bool startOnFirstRun = false);
    ~WorkerPool();
    // The threads a job is shared among (before the start: those the pool means to start).
    unsigned size() const { return m_size.load(std::memory_order_acquire); }
    // Runs job(part) for part = 0 .. parts-1, the calling thread taking a share; returns when
    // all parts are done.
    void run(unsigned parts, const std::function<void(unsigned)>& job);

private:
    void loop();
    void startThreads();

    std::vector<std::thread> m_threads;
    ThreadStarter m_start;
    unsigned m_planned = 1;
    bool m_started = false; // under m_runMutex
    std::atomic<unsigned> m_size{1};
    std::mutex m_runMutex; // one job at a time
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(unsigned)>* m_job = nullptr;
    unsigned m_parts = 0, m_next = 0, m_finished = 0;
    std::size_t m_generation = 0;
    bool m_stop = false;
};

} // namespace platform::gfx
