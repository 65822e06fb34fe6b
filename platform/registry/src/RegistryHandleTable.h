#pragma once

// The open registry handles of the process. A handle is a number from this table (or one of the
// predefined roots), checked on every use and never turned into a pointer; numbers are not
// reused, so a closed handle stays invalid.

#include "RegistryBackend.h"

#include <mutex>
#include <platform/Registry.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

struct OpenKey {
    Hive hive = Hive::CurrentUser;
    std::vector<std::string> path; // from the hive's root
    REGSAM access = 0;
};

class RegistryHandleTable {
public:
    static RegistryHandleTable& instance();

    HKEY add(OpenKey key);
    // The key behind a handle (a predefined root with full access); false for an unknown handle.
    bool find(HKEY handle, OpenKey& key) const;
    bool remove(HKEY handle);
    static bool isPredefined(HKEY handle);

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, OpenKey> m_keys;
    std::uintptr_t m_next = 0x1000;
};

} // namespace platform
