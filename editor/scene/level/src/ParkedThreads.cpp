#include <cerrno>
#include <memory>
#include <new>
#include <platform/UsableCores.h>
#include <pthread.h>
#include <scene/level/ParkedThreads.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

struct ParkedThreads::Worker {
    std::thread thread;
    std::condition_variable wake; // a job or the end
    std::function<void()> job;    // given by Run, taken by the thread
    bool running = false;         // from Run until the job has returned
    bool end = false;
    id_t tid = 0;
};

ParkedThreads& ParkedThreads::Shared() {
    // Never destroyed: the threads still waiting when the process exits wait on its members.
    static ParkedThreads* const shared = [] {
        auto* threads = new ParkedThreads;
        ::pthread_atfork([] { Shared().m_Mutex.lock(); }, [] { Shared().m_Mutex.unlock(); },
                         [] {
                             Shared().ForgetAfterFork();
                             Shared().m_Mutex.unlock();
                         });
        return threads;
    }();
    return *shared;
}

void ParkedThreads::ForgetAfterFork() {
    // The waiting threads stayed in the parent. Their records are kept, never freed: nothing in
    // this process may touch them, and a thread object of a thread that is not here cannot be
    // joined or destroyed.
    m_Lost.insert(m_Lost.end(), m_Waiting.begin(), m_Waiting.end());
    m_Waiting.clear();
}

ParkedThreads::Worker* ParkedThreads::Run(std::function<void()> job) {
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Waiting.empty()) {
            // The one that waited least: its stack is the likeliest still in the caches.
            Worker* worker = m_Waiting.back();
            m_Waiting.pop_back();
            worker->job = std::move(job);
            worker->running = true;
            worker->wake.notify_one();
            return worker;
        }
    }
    try {
        auto worker = std::make_unique<Worker>();
        worker->job = std::move(job);
        worker->running = true;
        worker->thread = std::thread(&ParkedThreads::ThreadMain, this, worker.get());
        return worker.release();
    } catch (const std::system_error&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ParkedThreads::ThreadMain(Worker* self) {
    std::unique_lock lock(m_Mutex);
    self->tid = static_cast<id_t>(::syscall(SYS_gettid));
    for (;;) {
        self->wake.wait(lock, [self] { return self->end || static_cast<bool>(self->job); });
        if (self->end)
            return;
        std::function<void()> job = std::move(self->job);
        self->job = nullptr;
        lock.unlock();
        job();
        job = nullptr; // what the job holds goes with it, not when the next one comes
        lock.lock();
        self->running = false;
        m_JobReturned.notify_all();
    }
}

bool ParkedThreads::Keep(const Worker& worker) const {
    if (m_Waiting.size() >= platform::usableCores())
        return false;
    // A new thread would have the nice value of the process's first thread.
    errno = 0;
    const int normal = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (errno != 0)
        return false;
    const int own = ::getpriority(PRIO_PROCESS, worker.tid);
    if (errno != 0)
        return false;
    // Raising a lowered priority back takes a right the process may lack.
    return own == normal || ::setpriority(PRIO_PROCESS, worker.tid, normal) == 0;
}

void ParkedThreads::HandBack(Worker* worker) {
    std::unique_lock lock(m_Mutex);
    m_JobReturned.wait(lock, [worker] { return !worker->running; });
    if (Keep(*worker)) {
        m_Waiting.push_back(worker);
        return;
    }
    worker->end = true;
    worker->wake.notify_one();
    lock.unlock();
    worker->thread.join();
    delete worker;
}

std::size_t ParkedThreads::Waiting() const {
    std::lock_guard lock(m_Mutex);
    return m_Waiting.size();
}
