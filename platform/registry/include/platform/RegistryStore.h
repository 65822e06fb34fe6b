#pragma once

// Where the registry keeps its keys.
//
// By default every hive is one text file in the registry folder: $QUILLMERE_REGISTRY_DIR when
// set, else $XDG_CONFIG_HOME/quillmere, else ~/.config/quillmere (created on the first write).
// The files are named after their roots ("HKEY_CURRENT_USER.reg" and so on). A write replaces
// the file atomically under a lock shared by every process, so concurrent writers keep each
// other's values, and each access notices a file changed by another process. A hive file that
// cannot be read is reported once on the debug output, reads from it fail with
// ERROR_REGISTRY_CORRUPT, and the next write first moves it aside to "<name>.corrupt".
//
// Tests switch the process to an in-memory registry instead.

#include <memory>
#include <platform/PlatformApi.h>
#include <platform/Registry.h>
#include <string>

namespace platform {

class RegistryBackend;

class QM_PLATFORM_API RegistryStore {
public:
    // A new, empty in-memory registry for the whole process (files are not touched).
    static void useMemory();
    // Back to the hive files; their contents are read afresh.
    static void useFiles();
    static bool usingMemory();

    // The folder the hive files live in, from the environment as it is now; empty when no
    // folder can be found (no variable and no home folder).
    static std::string folder();
    // The file name of a predefined root's hive ("HKEY_CURRENT_USER.reg"); empty for another handle.
    static std::string hiveFileName(HKEY root);
};

// Switches the process to a fresh in-memory registry for its lifetime and then back to the
// store that was in use before (with its contents).
class QM_PLATFORM_API ScopedMemoryRegistry {
public:
    ScopedMemoryRegistry();
    ~ScopedMemoryRegistry();
    ScopedMemoryRegistry(const ScopedMemoryRegistry&) = delete;
    ScopedMemoryRegistry& operator=(const ScopedMemoryRegistry&) = delete;

private:
    std::shared_ptr<RegistryBackend> m_previous;
};

} // namespace platform
