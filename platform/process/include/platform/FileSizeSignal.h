#pragma once

#include <platform/PlatformApi.h>

// A write past the file-size limit (ulimit -f, RLIMIT_FSIZE) raises SIGXFSZ, whose default
// action kills the process: a save would die half-written and leave its temporary file behind.
// With the signal ignored the same write fails with EFBIG instead, so the writer can report the
// failure and remove what it wrote.

namespace platform {

// Ignores SIGXFSZ from now on, unless someone has installed a handler of their own (that one is
// left as it is). Two system calls; safe from any thread.
QM_PLATFORM_API void ignoreFileSizeSignal();

} // namespace platform
