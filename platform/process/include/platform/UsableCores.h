#pragma once

#include <platform/PlatformApi.h>

namespace platform {

// The cores this process may run on: its affinity (a CPU set or `taskset` can leave it fewer
// than the machine has), else every core the machine has; at least 1. Work split over threads
// is sized from it, so a process held to two cores does not start eight threads.
QM_PLATFORM_API unsigned usableCores();

} // namespace platform
