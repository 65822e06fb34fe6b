#pragma once

#include <packwell/Packwell.h>

namespace scene {

// Loads Treeloom and Packwell from the program's folder (once), starts them and binds the
// scene's slots to their tables. The editor binds them itself during start-up, with its own
// messages; the command-line tools, benchmarks and tests use this. The slots are bound again on
// every call, since a test may have emptied them. False when a library or one of its entry
// points is missing or refuses to start.
bool BindGameLibraries();

// Packwell's table as the last successful BindGameLibraries filled it (all NULL before).
const PACKWELLEXPORT& BoundPackwellTable();

} // namespace scene
