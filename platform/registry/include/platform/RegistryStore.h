#pragma once

// Where the registry keeps its keys.
//
// By default every hive is one text file in the registry folder: $QUILLMERE_REGISTRY_DIR when
// set, else $XDG_CONFIG_HOME/quillmere, else ~/.config/quillmere (created on the first write).
// The files are named after their roots ("HKEY_CURRENT_USER.reg" and so on). A write replaces
// the file atomically under a lock shared by every process, so concurrent writers keep each
// other's values, and each access notices a file changed by another process. A hive file is read
// only when it is a regular file of at most 64 MB (a FIFO, a device or a link to one never holds
// the program). A hive file that cannot be used (not such a file, or not a hive) is reported
// once on the debug output and to the user (takeNotices), reads from it fail with
// ERROR_REGISTRY_CORRUPT, and the next write first moves it aside to "<name>.corrupt". A hive
// file that is a symbolic link is written through the link: the file it points to is replaced
// (atomically, beside itself) and the link stays.
//
// Tests switch the process to an in-memory registry instead.

#include <cstdint>
#include <memory>
#include <platform/PlatformApi.h>
#include <platform/Registry.h>
#include <string>
#include <vector>

namespace platform {

// The largest hive file read: far above any settings the program keeps.
inline constexpr std::uint64_t kMaxHiveFileBytes = std::uint64_t(64) << 20;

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

    // Texts for the user about hive files that could not be used since the last call (why, and
    // where the file was kept aside), oldest first; the shell shows them in a message box.
    static std::vector<std::string> takeNotices();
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
