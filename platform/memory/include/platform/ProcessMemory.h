#pragma once

// The address space a process reserves, kept in proportion to its work. Every thread that
// allocates would otherwise get a malloc arena of its own (64 MB of address space each, up to
// eight per core), and every thread a stack of the shell's stack limit (8 MB): an 8-core machine
// running our worker pools beside the GL driver's threads reserved 1.75 GB on a small level, and a
// tight address-space limit ended it inside the driver. The bounds are set when the platform
// library is loaded, before main and before any thread starts; an explicit MALLOC_ARENA_MAX in
// the environment is left to govern.

#include <cstddef>
#include <platform/PlatformApi.h>

namespace platform {

class QM_PLATFORM_API ProcessMemory {
public:
    // Malloc arenas at most: enough that the workers rarely wait for one another's allocations.
    static constexpr int kArenas = 4;
    // The stack of a thread started without a size of its own (ours and the libraries'). Threads
    // that need more ask for it.
    static constexpr std::size_t kThreadStackBytes = std::size_t(2) << 20;

    // Applies both bounds (again: it is idempotent). True when the system took them.
    static bool apply() noexcept;
    // The arena bound in force as set by apply(): kArenas, or 0 when the environment governs.
    static int arenaLimit() noexcept;

    // Memory this process holds now (VmRSS) and the most it has held (VmHWM), in KiB; 0 when
    // the system does not tell.
    static long residentKilobytes() noexcept;
    static long peakResidentKilobytes() noexcept;
    // Brings the most held down to what is held now, so that the peak of a stretch of work can
    // be read after it. False when the system does not allow it.
    static bool resetPeakResident() noexcept;
};

} // namespace platform
