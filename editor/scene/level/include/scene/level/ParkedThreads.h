#pragma once

// Threads that wait between the scene's passes for the next piece of work. Making a thread
// costs its stack's first pages and a few system calls, a tenth of a millisecond or more each
// where fresh memory is slow: more than a short step of a pass takes on many cores. A pass hands
// its threads back when it ends and they wait here, up to one per core this process may use, for
// the next pass to take them. A thread that is not kept (one too many, or one whose lowered
// priority cannot be raised back, so that no pass inherits another's) is ended and joined before
// the hand-back returns, as if the pass had made and joined it itself. A child process made by
// fork starts with none (the threads stay in the parent).

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class ParkedThreads {
public:
    // A thread lent out by Run until it is handed back.
    struct Worker;

    // The threads of this process.
    static ParkedThreads& Shared();

    // Runs `job` on a waiting thread, or on a new one when none waits, and lends that thread
    // to the caller. Null when no thread could be made (too little memory, a thread limit):
    // the job is not run.
    Worker* Run(std::function<void()> job);
    // Gives back a thread Run lent, once its job has returned (this waits for it). The thread
    // waits for the next Run, or has ended when this returns.
    void HandBack(Worker* worker);

    // Threads waiting now.
    std::size_t Waiting() const;

private:
    ParkedThreads() = default;
    void ThreadMain(Worker* self);
    // Whether a thread back from its job may wait for another (m_Mutex held).
    bool Keep(const Worker& worker) const;
    void ForgetAfterFork();

    mutable std::mutex m_Mutex;
    std::condition_variable m_JobReturned;
    std::vector<Worker*> m_Waiting;
    std::vector<Worker*> m_Lost; // the parent's, in a child made by fork
};
