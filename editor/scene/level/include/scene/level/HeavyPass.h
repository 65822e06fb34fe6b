#pragma once

// Runs the units of a scene-wide computation on worker threads over every core. Workers take
// units in order from a shared counter and look at the cancel flag before each one, so a
// cancel is answered at the next unit of work; a thread is never killed. The workers' nice
// value can be changed while they run (lowering always works; raising only as far as the
// system allows). The threads are taken at the first Start that needs them and wait for the
// next Start of the same pass in between, so the steps of one operation do not pay for new
// threads each time. They come from the process's parked threads and go back there when the pass
// ends, so a pass after the first makes none.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <scene/level/ParkedThreads.h>
#include <sys/types.h>
#include <vector>

class HeavyPass {
public:
    // A unit of work: its index and the worker's slot (0 .. WorkerCount() - 1).
    using Unit = std::function<void(std::size_t unit, unsigned worker)>;

    // `workers` 0 means one per core this process may run on.
    explicit HeavyPass(unsigned workers = 0);
    static unsigned CoresAvailable();
    ~HeavyPass();
    HeavyPass(const HeavyPass&) = delete;
    HeavyPass& operator=(const HeavyPass&) = delete;

    unsigned WorkerCount() const { return m_nWorkers; }

    // Starts the workers on `units` units; returns at once. A pass already running is waited for.
    void Start(std::size_t units, Unit unit);
    // Start, then Wait: runs the units and returns true when all of them ran.
    bool Run(std::size_t units, Unit unit);
    // Waits for the workers to stop; true when every unit ran (no cancel).
    bool Wait();
    // Waits at most `milliseconds`; true once the workers have stopped.
    bool WaitFor(int milliseconds);
    bool Finished() const { return m_nRunning.load() == 0; }

    // Asks the workers to stop before their next unit. Safe from any thread. The request holds
    // for every later Start of this pass too: one pass object serves one operation.
    void Cancel() { m_bCancel.store(true); }
    bool Cancelled() const { return m_bCancel.load(std::memory_order_relaxed); }
    // The flag itself, for long units that look at it inside.
    const std::atomic<bool>& CancelFlag() const { return m_bCancel; }

    // Units handed out so far (the one last started is UnitsStarted() - 1).
    std::size_t UnitsStarted() const {
        const std::size_t next = m_nNext.load(std::memory_order_relaxed);
        const std::size_t units = m_nUnits.load(std::memory_order_relaxed);
        return next < units ? next : units;
    }
    std::size_t UnitsDone() const { return m_nDone.load(std::memory_order_relaxed); }
    std::size_t UnitCount() const { return m_nUnits.load(std::memory_order_relaxed); }

    // The processor time of the busiest worker of each Start so far, added up: what the
    // operation would have taken with a core for every worker, whatever else the machine ran.
    // Benchmarks set it beside the wall time.
    double BusiestWorkerCpuMs() const;
    // The same with every step's processor time shared evenly among its workers: what it would
    // have taken had no worker waited for a core while the others ran. On a busy machine the
    // operation's time with a core for every worker lies between the two.
    double EvenWorkerCpuMs() const;

    // Sets the nice value of every running worker. False (nothing changed) when the system
    // refuses it, for instance a raise above the current priority without the right to do so.
    bool SetNice(int nice);
    // Kept for the whole operation: workers of a later Start take it too.
    int Nice() const;
    // The lowest nice value (highest priority) this process may give its threads: 0 unless the
    // system grants more (root, or a nice limit above the default).
    static int LowestNiceAllowed();

private:
    // Takes the thread of m_ToMake[index], which takes those of its children in the tree over
    // m_ToMake (2 index + 1 and + 2) in turn: threads that must be made are made side by side.
    bool MakeThread(std::size_t index);
    void ThreadMain(unsigned slot, std::size_t index);
    // The slot RunUnits is given for the calling thread standing in for the workers.
    static constexpr unsigned kCallingThread = ~0u;
    void RunUnits(unsigned slot);
    void WaitStopped();
    // `workers` stop, the busiest of them after `spentMs` of processor time, having run units or
    // (slots never made) not (m_Mutex held); true when they were the last.
    bool LeaveRun(unsigned workers, double spentMs, bool ran);

    unsigned m_nWorkers;
    std::vector<ParkedThreads::Worker*> m_Workers; // by slot; null until taken
    std::vector<unsigned> m_ToMake;                // the slots a Start takes threads for
    std::vector<pid_t> m_Tids;
    std::vector<int> m_ThreadNice; // the nice value each thread has taken
    pid_t m_nCallerTid = 0;        // the calling thread while it runs the units without workers
    mutable std::mutex m_Mutex;
    std::condition_variable m_Stopped;
    std::condition_variable m_Wake;
    std::uint64_t m_nGeneration = 0; // one per Start: a waiting thread runs when it changes
    unsigned m_nTakingPart = 0;      // the threads of this Start: slots below it
    bool m_bQuit = false;
    double m_fRunBusiestMs = 0; // of the Start under way
    double m_fBusiestMs = 0;    // of the Starts finished
    double m_fRunSumMs = 0;     // all workers of the Start under way
    unsigned m_nRunWorkers = 0; // the workers of the Start under way that have stopped
    double m_fEvenMs = 0;       // of the Starts finished, shared evenly
    Unit m_Unit;
    // The counters every worker changes once per unit, each on a cache line of its own, away
    // from what the workers only read.
    alignas(64) std::atomic<std::size_t> m_nNext{0};
    alignas(64) std::atomic<std::size_t> m_nDone{0};
    alignas(64) std::atomic<std::size_t> m_nUnits{0};
    std::atomic<unsigned> m_nRunning{0};
    std::atomic<bool> m_bCancel{false};
    int m_nNice = 0;
};
