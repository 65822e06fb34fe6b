#include <cstdlib>
#include <malloc.h>
#include <platform/MemoryChecker.h>
#include <platform/ProcessMemory.h>
#include <pthread.h>

namespace platform {

namespace {

bool environmentGoverns() {
    const char* set = std::getenv("MALLOC_ARENA_MAX");
    return set && *set;
}

// Runs as the library loads, so the program's first thread already finds the bounds.
[[maybe_unused]] const bool g_applied = ProcessMemory::apply();

} // namespace

bool ProcessMemory::apply() noexcept {
    bool ok = true;
    if (!environmentGoverns())
        ok = ::mallopt(M_ARENA_MAX, kArenas) == 1;
    // The memory checker's own stack frames are larger; its builds keep the usual stacks.
    if (kUnderMemoryChecker)
        return ok;
    pthread_attr_t attr;
    if (::pthread_getattr_default_np(&attr) != 0)
        return false;
    std::size_t stack = 0;
    if (::pthread_attr_getstacksize(&attr, &stack) == 0 && stack > kThreadStackBytes) {
        ok = ::pthread_attr_setstacksize(&attr, kThreadStackBytes) == 0 &&
             ::pthread_setattr_default_np(&attr) == 0 && ok;
    }
    ::pthread_attr_destroy(&attr);
    return ok;
}

int ProcessMemory::arenaLimit() noexcept {
    return environmentGoverns() ? 0 : kArenas;
}

} // namespace platform
