#pragma once

// Qt spreads large image conversions and scalings over its global thread pool, whose threads
// are detached: QThreadPool::waitForDone(), which the application object's destructor calls,
// returns while each of them is still ending and still holds its per-thread data. A process
// that ends at that moment leaves its exit-time leak check a thread half gone, and reports that
// data as lost. Loading this library arranges for every application object, as it goes, to
// drain the pool and wait until the system no longer lists a pooled thread.

#include <platform/WinUser.h>

namespace platform::ui {

// Drains Qt's global thread pool and returns once its threads have ended (ten seconds at most).
// True when none is left.
QM_UI_API bool finishPooledThreads();

// How many of Qt's pooled threads the system lists for this process now.
QM_UI_API int pooledThreadCount();

// How many threads of this process the system lists under this name (its first 15 characters).
QM_UI_API int threadCountNamed(const char* name);

// A whole program under a display has two more of Qt's threads that end on their own while
// the process ends: the X event reader, stopped by the application object's destructor, and the
// session bus connection, stopped by a static destructor after main returns. Each holds its
// per-thread data until it is gone. Returns once the system lists neither (two seconds at
// most); true when none is left. Registered with atexit at the start of main, it runs after
// those destructors and before the exit-time leak check.
QM_UI_API bool finishQtServiceThreads();

} // namespace platform::ui
