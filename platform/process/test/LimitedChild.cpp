/*
 * Runs work in a forked child under setrlimit limits and reports whether it ended with exit code
 * 0. RunsInLimitedChild measures the caller's address space first, so its memory limit is relative
 * to that size, then runs a callable in the child. RunsProgramUnderAddressLimit prepares an argv
 * array and execs a program under an absolute address-space limit, reporting how it ended.
 */
#include "LimitedChild.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The caller's address space now, from /proc (0 when it cannot be read).
std::size_t AddressSpaceBytes() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    // The first field of statm is the total size in pages; times the page size this gives bytes,
    // or 0 when nothing was read.
    return std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

bool RunsInLimitedChild(std::size_t extraBytes, unsigned cpuSeconds, const std::function<bool()>& body) {
    // Measured before the fork, so the child's limit is the parent's present size plus
    // `extraBytes`.
    const std::size_t held = AddressSpaceBytes();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (cpuSeconds) {
            const rlimit cpu{cpuSeconds, cpuSeconds};
            ::setrlimit(RLIMIT_CPU, &cpu);
        }
#if !defined(__SANITIZE_ADDRESS__)
        // Soft and hard limits are equal, so the child cannot raise its own limit.
        const rlimit memory{rlim_t(held + extraBytes), rlim_t(held + extraBytes)};
        ::setrlimit(RLIMIT_AS, &memory);
#else
        (void)held;
        (void)extraBytes;
#endif
        // _Exit skips atexit handlers and stdio flushing, so the child does not run the parent's
        // copied shutdown work.
        std::_Exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal (such as the CPU limit's SIGXCPU) or exiting nonzero gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunsProgramUnderAddressLimit(std::size_t addressSpaceBytes, const std::vector<std::string>& argv,
                                  const std::vector<std::string>& environment, std::string* outcome) {
    if (argv.empty())
        return false;
    // Everything the child needs is made before the fork.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        for (const std::string& e : environment)
            ::putenv(const_cast<char*>(e.c_str()));
        const rlimit memory{rlim_t(addressSpaceBytes), rlim_t(addressSpaceBytes)};
        ::setrlimit(RLIMIT_AS, &memory);
        ::execv(args[0], args.data());
        // Reached only when execv fails; 127 is the shell's code for a program that could not be
        // run.
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (outcome)
        *outcome = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                     : "signal " + std::to_string(WTERMSIG(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
