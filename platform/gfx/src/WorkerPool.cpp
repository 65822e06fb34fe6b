/*
 * Runs one job's parts on helper threads together with the calling thread. run() publishes the
 * job, resets the part counters and bumps m_generation under m_mutex, then wakes the helpers. Each
 * participant claims the next part index under the lock, runs it unlocked and counts it finished,
 * and run() returns only once every part is counted. m_runMutex allows one run() at a time and
 * guards the deferred thread start.
 */
#include "WorkerPool.h"

#include <algorithm>
#include <new>
#include <platform/UsableCores.h>
#include <system_error>

namespace platform::gfx {

WorkerPool& WorkerPool::instance() {
    // Capped at 8 threads and started lazily, so a process whose jobs all have one part starts no
    // helper.
    static WorkerPool pool(std::min(platform::usableCores(), 8u), {}, true);
    return pool;
}

WorkerPool::WorkerPool(unsigned threads, const ThreadStarter& start, bool startOnFirstRun)
    : m_start(start), m_planned(std::max(threads, 1u)) {
    m_size.store(m_planned);
    if (!startOnFirstRun) {
        std::lock_guard one(m_runMutex);
        startThreads();
    }
}

void WorkerPool::startThreads() {
    m_started = true;
    // Counting from 1 because the calling thread is the first of m_planned: 8 planned means 7
    // helpers.
    for (unsigned i = 1; i < m_planned; ++i) {
        try {
            if (m_start)
                m_threads.push_back(m_start([this] { loop(); }));
            else
                m_threads.emplace_back([this] { loop(); });
        } catch (const std::system_error&) {
            break; // fewer helpers; the calling thread always takes its share
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    // Actual count: with 8 planned and the third start throwing, 2 helpers remain and size()
    // becomes 3.
    m_size.store(unsigned(m_threads.size()) + 1, std::memory_order_release);
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void WorkerPool::run(unsigned parts, const std::function<void(unsigned)>& job) {
    if (parts == 0)
        return;
    std::lock_guard one(m_runMutex);
    if (!m_started && parts > 1)
        startThreads();
    std::unique_lock lock(m_mutex);
    m_job = &job;
    m_parts = parts;
    m_next = 0;
    m_finished = 0;
    ++m_generation;
    m_wake.notify_all();
    // The caller works too, then waits for the rest.
    while (m_next < m_parts) {
        const unsigned part = m_next++;
        lock.unlock();
        job(part);
        lock.lock();
        ++m_finished;
    }
    // Helpers may still be running parts they claimed; m_job is cleared only after all of them are
    // counted.
    m_done.wait(lock, [this] { return m_finished == m_parts; });
    m_job = nullptr;
}

void WorkerPool::loop() {
    std::size_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (m_generation != seen && m_job && m_next < m_parts); });
        if (m_stop)
            return;
        seen = m_generation;
        while (m_job && m_next < m_parts) {
            const unsigned part = m_next++;
            const auto* job = m_job;
            lock.unlock();
            (*job)(part);
            lock.lock();
            // Only the last finisher notifies; if the caller finished last, its own wait predicate
            // already holds.
            if (++m_finished == m_parts)
                m_done.notify_all();
        }
    }
}

} // namespace platform::gfx
