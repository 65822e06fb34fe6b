#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A figure of /proc/self/status in KiB, 0 when it cannot be read.
long StatusKilobytes(const char* field) noexcept {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, n) == 0) {
            kb = std::strtol(line + n, nullptr, 10);
            break;
        }
    std::fclose(status);
    return kb;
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

long ProcessMemory::residentKilobytes() noexcept {
    return StatusKilobytes("VmRSS:");
}

long ProcessMemory::peakResidentKilobytes() noexcept {
    return StatusKilobytes("VmHWM:");
}

bool ProcessMemory::resetPeakResident() noexcept {
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

} // namespace platform
