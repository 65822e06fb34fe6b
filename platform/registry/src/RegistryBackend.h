#pragma once

// A place where the hives live. The registry functions reach a hive only through `read` and
// `write`, so the in-memory store and the file store behave the same to them.

#include "RegistryKey.h"

#include <functional>
#include <memory>
#include <platform/WinTypes.h>

namespace platform {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };
constexpr int kHiveCount = 4;

class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    using Reader = std::function<LONG(const RegistryKey& root)>;
    // Returns ERROR_SUCCESS when the writer changed nothing that must be stored.
    using Writer = std::function<LONG(RegistryKey& root, bool& changed)>;

    // Calls `reader` with the hive's current contents and answers its result, or the store's
    // own failure without calling it.
    virtual LONG read(Hive hive, const Reader& reader) = 0;
    // Calls `writer` on the hive's current contents and keeps what it changed. A writer that
    // fails must leave the contents as they were.
    virtual LONG write(Hive hive, const Writer& writer) = 0;
};

} // namespace platform

namespace platform {

// The store the registry functions use now (the hive files unless a test chose memory).
std::shared_ptr<RegistryBackend> currentRegistryBackend();

} // namespace platform
