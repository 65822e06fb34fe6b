#pragma once

// Starting other programs. A program gets its arguments as an argv array and is started with
// posix_spawn, never through a shell and never from one command string split later, so an
// argument that holds spaces, quotes or semicolons arrives as exactly one argument.

#include <optional>
#include <platform/PlatformApi.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct ProcessLaunch {
    // A path (absolute, or relative to the current folder of the caller) or a bare name that
    // is looked up on PATH. A Windows program ("Zor.exe") runs through wine when wine is on
    // PATH; without wine it cannot be started.
    std::string program;
    // argv[1...]; argv[0] is the program as started.
    std::vector<std::string> arguments;
    // The child's current folder; empty keeps the caller's.
    std::string workingFolder;
};

// What happened to a start or a wait. `message` says why in words a user can act on.
struct ProcessError {
    int code = 0; // errno of the failed step
    std::string message;
};

// One started child. Waiting reaps it; a child that is neither waited for nor detached is
// reaped in the background when the object goes, so no zombie stays behind.
class QM_PLATFORM_API ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool valid() const { return m_pid > 0; }

    // Waits without a time limit. The exit code as the program gave it; a child ended by a
    // signal gives 128 + the signal number (and killedBySignal() is true). -1 when there is
    // no child to wait for.
    int wait();
    // The exit code when the child has ended, nothing while it runs (does not block).
    std::optional<int> poll();
    bool killedBySignal() const { return m_signalled; }
    // Gives up ownership; the child is reaped in the background when it ends.
    void detach();

private:
    int takeStatus(int status);

    pid_t m_pid = -1;
    bool m_signalled = false;
};

// Starts the program; on failure returns nothing and fills *error (when given). A missing
// program, a missing working folder and a Windows program without wine are reported before
// anything is started.
QM_PLATFORM_API std::optional<ChildProcess> startProcess(const ProcessLaunch& launch,
                                                         ProcessError* error = nullptr);

// Starts the program and waits for it: its exit code, or -1 when it could not be started.
QM_PLATFORM_API int runProcessAndWait(const ProcessLaunch& launch, ProcessError* error = nullptr);

// The full path of an executable file named `name` in one of PATH's folders (empty entries,
// which would mean the current folder, are skipped); empty when there is none. A name with
// a "/" is not looked up.
QM_PLATFORM_API std::string findProgramOnPath(const std::string& name);

// True for a Windows program name (".exe", ".bat", ".com" in any letter case).
QM_PLATFORM_API bool isWindowsProgramName(const std::string& program);

} // namespace platform
