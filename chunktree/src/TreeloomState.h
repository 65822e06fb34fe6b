#pragma once

namespace treeloom {

// Set when the shared library is attached to a process; the table can only be filled
// from the library's own exports, so a copy of the code linked in elsewhere has none.
extern bool g_moduleAttached;

} // namespace treeloom
