#pragma once

#include "RegistryBackend.h"

#include <array>
#include <memory>
#include <mutex>

namespace platform {

// The hives in the process's memory only: for tests.
class MemoryRegistryBackend final : public RegistryBackend {
public:
    MemoryRegistryBackend();

    LONG read(Hive hive, const Reader& reader) override;
    LONG write(Hive hive, const Writer& writer) override;

private:
    std::mutex m_mutex;
    std::array<std::unique_ptr<RegistryKey>, kHiveCount> m_roots;
};

} // namespace platform
