#pragma once

// What a scene-wide computation reports to, and how it waits: the "Processing Scene" dialog
// implements it in the editor. The scene calls it on the user-interface thread only. Its texts are
// UTF-8: a module's name in them is already decoded from the game's code page and escaped.

#include <functional>
#include <string>

class ScenePassMonitor {
public:
    virtual ~ScenePassMonitor() = default;

    virtual void SetTaskCount(int count) = 0;
    virtual void SetCurrentTask(const std::string& text) = 0;
    virtual void StepTask(const std::string& text) = 0;
    virtual void SetJobCount(int count) = 0;
    virtual void SetCurrentJob(const std::string& text) = 0;
    virtual void StepJob(const std::string& text) = 0;
    // The job's current line and a step of its progress line and bar, as StepJob, from any
    // thread: the monitor shows them on its own.
    virtual void PostJobText(const std::string& text) = 0;
    virtual void PostJobStep(const std::string& text) = 0;
    // Shows the job bar at `done` of `total` without stepping it.
    virtual void SetJobProgress(std::size_t done, std::size_t total) = 0;
    // True once the user has asked to cancel.
    virtual bool Cancelled() const = 0;

    // The heavy part of a computation: `work` runs on a thread of its own while the monitor
    // keeps the window alive, calls `progress` now and then, and calls `cancel` when the user
    // cancels. `setNice` changes the workers' nice value and answers whether the system allowed
    // it. Returns what `work` returned (false after a cancel).
    struct Job {
        std::function<bool()> work;
        std::function<void()> cancel;
        std::function<void()> progress;
        std::function<bool(int)> setNice;
    };
    virtual bool RunThread(Job& job) = 0;
};
