#pragma once

// The launcher (src/launcher.c) gives the editor glibc's huge-page setting in GLIBC_TUNABLES and
// notes what the variable held before. The editor puts it back first thing, so the programs it
// starts (tools, the game, the help viewer) get the environment as the user had it.

#include <cstdlib>

namespace shell {

inline constexpr const char* kTunablesBeforeVariable = "QUILLMERE_TUNABLES_BEFORE";
inline constexpr const char* kTunablesUnsetVariable = "QUILLMERE_TUNABLES_UNSET";

// Call before any thread is started (it changes the environment).
inline void restoreLaunchEnvironment() {
    const char* before = std::getenv(kTunablesBeforeVariable);
    if (!before)
        return;
    if (std::getenv(kTunablesUnsetVariable))
        ::unsetenv("GLIBC_TUNABLES");
    else
        ::setenv("GLIBC_TUNABLES", before, 1);
    ::unsetenv(kTunablesBeforeVariable);
    ::unsetenv(kTunablesUnsetVariable);
}

} // namespace shell
