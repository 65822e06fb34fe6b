#include <algorithm>
#include <chrono>
#include <ctime>
#include <platform/UsableCores.h>
#include <scene/level/HeavyPass.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

unsigned HeavyPass::CoresAvailable() {
    return platform::usableCores();
}

HeavyPass::HeavyPass(unsigned workers) : m_nWorkers(workers ? workers : CoresAvailable()) {}

HeavyPass::~HeavyPass() {
    Cancel();
    WaitStopped();
    {
        std::lock_guard lock(m_Mutex);
        m_bQuit = true;
    }
    m_Wake.notify_all();
    for (ParkedThreads::Worker* worker : m_Workers)
        if (worker)
            ParkedThreads::Shared().HandBack(worker);
}

void HeavyPass::WaitStopped() {
    std::unique_lock lock(m_Mutex);
    m_Stopped.wait(lock, [this] { return m_nRunning.load() == 0; });
}

void HeavyPass::Start(std::size_t units, Unit unit) {
    WaitStopped();
    m_Unit = std::move(unit);
    m_nUnits.store(units);
    m_nNext.store(0);
    m_nDone.store(0);
    // No more threads than units: the slots beyond them would only wake and wait again.
    const unsigned useful = units < m_nWorkers ? static_cast<unsigned>(units) : m_nWorkers;
    bool any = false;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Workers.size() < useful) {
            m_Workers.resize(useful, nullptr);
            m_Tids.resize(useful, 0);
            m_ThreadNice.resize(useful, 0);
        }
        m_ToMake.clear();
        for (unsigned slot = 0; slot < m_Workers.size(); ++slot) {
            const bool made = m_Workers[slot] != nullptr;
            any = any || made;
            if (!made && slot < useful)
                m_ToMake.push_back(slot);
        }
        m_nTakingPart = useful;
        m_nRunning.store(useful);
        ++m_nGeneration;
    }
    // The threads there are start at once.
    m_Wake.notify_all();
    if (m_ToMake.empty())
        return;
    // Making a thread takes a while: this thread makes the first one missing, and each new one
    // makes two more before it starts on the units (a tree over the missing slots), so the units
    // are under way while the rest are made and this thread is back at once.
    if (MakeThread(0))
        return;
    {
        std::lock_guard lock(m_Mutex);
        if (any) {
            // The slots not made count as workers that stopped at once.
            LeaveRun(static_cast<unsigned>(m_ToMake.size()), 0.0, false);
        } else {
            m_nRunning.store(1);
        }
    }
    if (any) {
        m_Stopped.notify_all();
        return;
    }
    // Not one thread: the calling thread runs every unit itself before Start returns.
    RunUnits(kCallingThread);
}

bool HeavyPass::MakeThread(std::size_t index) {
    const unsigned slot = m_ToMake[index];
    // Null under tight memory or thread limits: the pass goes on with the workers it has.
    m_Workers[slot] = ParkedThreads::Shared().Run([this, slot, index] { ThreadMain(slot, index); });
    return m_Workers[slot] != nullptr;
}

bool HeavyPass::LeaveRun(unsigned workers, double spentMs, bool ran) {
    m_fRunBusiestMs = spentMs > m_fRunBusiestMs ? spentMs : m_fRunBusiestMs;
    m_fRunSumMs += spentMs;
    m_nRunWorkers += ran ? workers : 0;
    if (m_nRunning.fetch_sub(workers) != workers)
        return false;
    m_fBusiestMs += m_fRunBusiestMs;
    m_fEvenMs += m_nRunWorkers ? m_fRunSumMs / m_nRunWorkers : 0.0;
    m_fRunBusiestMs = 0;
    m_fRunSumMs = 0;
    m_nRunWorkers = 0;
    return true;
}

void HeavyPass::ThreadMain(unsigned slot, std::size_t index) {
    // The two children of this thread in the tree of threads to make; a child that cannot be
    // made takes its whole subtree with it, and those slots count as workers that stopped at once.
    for (std::size_t child = 2 * index + 1; child <= 2 * index + 2 && child < m_ToMake.size(); ++child)
        if (!MakeThread(child)) {
            std::size_t lost = 0;
            for (std::size_t lo = child, hi = child; lo < m_ToMake.size(); lo = 2 * lo + 1, hi = 2 * hi + 2)
                lost += std::min(hi, m_ToMake.size() - 1) - lo + 1;
            std::lock_guard lock(m_Mutex);
            LeaveRun(static_cast<unsigned>(lost), 0.0, false);
        }
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_Mutex);
            // A thread made for a later slot than this Start uses waits for the next one.
            m_Wake.wait(lock, [&] { return m_bQuit || (m_nGeneration != seen && slot < m_nTakingPart); });
            if (m_bQuit)
                return;
            seen = m_nGeneration;
        }
        RunUnits(slot);
    }
}

namespace {

double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

} // namespace

void HeavyPass::RunUnits(unsigned slot) {
    const double cpu = ThreadCpuMs();
    {
        std::lock_guard lock(m_Mutex);
        const auto tid = static_cast<pid_t>(::syscall(SYS_gettid));
        // A worker that starts after a priority change takes it too.
        if (slot != kCallingThread) {
            m_Tids[slot] = tid;
            if (m_ThreadNice[slot] != m_nNice &&
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), m_nNice) == 0)
                m_ThreadNice[slot] = m_nNice;
        } else {
            // The calling thread standing in for the workers.
            m_nCallerTid = tid;
            if (m_nNice)
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), m_nNice);
        }
    }
    for (;;) {
        if (m_bCancel.load(std::memory_order_relaxed))
            break;
        const std::size_t index = m_nNext.fetch_add(1);
        if (index >= m_nUnits.load(std::memory_order_relaxed))
            break;
        m_Unit(index, slot == kCallingThread ? 0 : slot);
        m_nDone.fetch_add(1, std::memory_order_relaxed);
    }
    const double spent = ThreadCpuMs() - cpu;
    bool last = false;
    {
        std::lock_guard lock(m_Mutex);
        if (slot != kCallingThread)
            m_Tids[slot] = 0;
        else
            m_nCallerTid = 0;
        last = LeaveRun(1, spent, true);
    }
    // Only the last worker out wakes whoever waits for the step.
    if (last)
        m_Stopped.notify_all();
}

bool HeavyPass::Wait() {
    WaitStopped();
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
    if (m_nCallerTid) {
        // The calling thread runs the units alone.
        if (::setpriority(PRIO_PROCESS, static_cast<id_t>(m_nCallerTid), nice) != 0)
            return false;
        m_nNice = nice;
        return true;
    }
    std::vector<std::size_t> changed;
    for (std::size_t slot = 0; slot < m_Tids.size(); ++slot) {
        const pid_t tid = m_Tids[slot];
        if (!tid)
            continue;
        if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) {
            // Put back the ones already changed so every worker keeps the same priority.
            for (std::size_t back : changed)
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(m_Tids[back]), m_ThreadNice[back]);
            return false;
        }
        changed.push_back(slot);
    }
    for (std::size_t slot : changed)
        m_ThreadNice[slot] = nice;
    m_nNice = nice;
    return true;
}

double HeavyPass::BusiestWorkerCpuMs() const {
    std::lock_guard lock(m_Mutex);
    return m_fBusiestMs;
}

double HeavyPass::EvenWorkerCpuMs() const {
    std::lock_guard lock(m_Mutex);
    return m_fEvenMs;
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
