// Linked into the shared library only: what happens when a process attaches it.

#include "TreeloomState.h"

#include <platform/DebugOutput.h>

namespace {

__attribute__((constructor)) void attachTreeloom() {
    treeloom::g_moduleAttached = true;
    OutputDebugStringA("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n");
    OutputDebugStringA(" Zor RIF parsing & compiling interface\n");
    OutputDebugStringA(" Quillmere for Linux, chunk tree library\n");
    OutputDebugStringA(" by the Quillmere developers\n");
    OutputDebugStringA("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n");
}

} // namespace
