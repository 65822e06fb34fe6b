#include <chrono>
#include <new>
#include <scene/level/HeavyPass.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

HeavyPass::HeavyPass(unsigned workers) : m_nWorkers(workers ? workers : std::thread::hardware_concurrency()) {
    if (!m_nWorkers)
        m_nWorkers = 1;
}

HeavyPass::~HeavyPass() {
    Cancel();
    JoinAll();
}

void HeavyPass::JoinAll() {
    for (std::thread& t : m_Threads)
        if (t.joinable())
            t.join();
    m_Threads.clear();
}

void HeavyPass::Start(std::size_t units, Unit unit) {
    JoinAll();
    m_Unit = std::move(unit);
    m_nUnits.store(units);
    m_nNext.store(0);
    m_nDone.store(0);
    {
        std::lock_guard lock(m_Mutex);
        m_Tids.assign(m_nWorkers, 0);
    }
    m_nRunning.store(m_nWorkers);
    // No more threads than units: the slots beyond them would only start and stop.
    const unsigned useful = units < m_nWorkers ? static_cast<unsigned>(units) : m_nWorkers;
    unsigned started = 0;
    try {
        for (; started < useful; ++started)
            m_Threads.emplace_back(&HeavyPass::WorkerMain, this, started);
    } catch (const std::system_error&) {
        // Tight memory or thread limits: the pass goes on with the workers it has.
    } catch (const std::bad_alloc&) {
    }
    if (started == m_nWorkers)
        return;
    if (started > 0) {
        // The slots never started count as workers that stopped at once.
        {
            std::lock_guard lock(m_Mutex);
            m_nRunning.fetch_sub(m_nWorkers - started);
        }
        m_Stopped.notify_all();
        return;
    }
    // Not one thread: the calling thread runs every unit itself before Start returns.
    m_nRunning.store(1);
    WorkerMain(0);
}

void HeavyPass::WorkerMain(unsigned slot) {
    {
        std::lock_guard lock(m_Mutex);
        m_Tids[slot] = static_cast<pid_t>(::syscall(SYS_gettid));
        // A worker that starts after a priority change takes it too.
        if (m_nNice)
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(m_Tids[slot]), m_nNice);
    }
    for (;;) {
        if (m_bCancel.load(std::memory_order_relaxed))
            break;
        const std::size_t index = m_nNext.fetch_add(1);
        if (index >= m_nUnits.load(std::memory_order_relaxed))
            break;
        m_Unit(index, slot);
        m_nDone.fetch_add(1, std::memory_order_relaxed);
    }
    {
        std::lock_guard lock(m_Mutex);
        m_Tids[slot] = 0;
        m_nRunning.fetch_sub(1);
    }
    m_Stopped.notify_all();
}

bool HeavyPass::Wait() {
    JoinAll();
    return !m_bCancel.load() && m_nDone.load() == m_nUnits.load();
}

bool HeavyPass::Run(std::size_t units, Unit unit) {
    Start(units, std::move(unit));
    return Wait();
}

bool HeavyPass::WaitFor(int milliseconds) {
    std::unique_lock lock(m_Mutex);
    return m_Stopped.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return m_nRunning.load() == 0; });
}

bool HeavyPass::SetNice(int nice) {
    std::lock_guard lock(m_Mutex);
    std::vector<pid_t> changed;
    for (pid_t tid : m_Tids) {
        if (!tid)
            continue;
        if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) {
            // Put back the ones already changed so every worker keeps the same priority.
            for (pid_t back : changed)
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(back), m_nNice);
            return false;
        }
        changed.push_back(tid);
    }
    m_nNice = nice;
    return true;
}

int HeavyPass::Nice() const {
    std::lock_guard lock(m_Mutex);
    return m_nNice;
}

int HeavyPass::LowestNiceAllowed() {
    if (::geteuid() == 0)
        return -20;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return -20;
    // The limit allows nice values down to 20 - limit; raising above the normal priority
    // needs a limit above 20.
    const long lowest = 20 - static_cast<long>(limit.rlim_cur);
    return lowest < -20 ? -20 : (lowest > 0 ? 0 : static_cast<int>(lowest));
}
