/*
 * Counts the processors this process may run on from its affinity mask, falling back to the
 * machine's thread count, and never returns 0.
 */
#include <platform/UsableCores.h>
#include <sched.h>
#include <thread>

namespace platform {

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all ? all : 1;
}

} // namespace platform
