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
    return std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

bool RunsInLimitedChild(std::size_t extraBytes, unsigned cpuSeconds, const std::function<bool()>& body) {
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
        const rlimit memory{rlim_t(held + extraBytes), rlim_t(held + extraBytes)};
        ::setrlimit(RLIMIT_AS, &memory);
#else
        (void)held;
        (void)extraBytes;
#endif
        std::_Exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
