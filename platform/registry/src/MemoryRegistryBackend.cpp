/*
 * Keeps one root key per hive in memory, created empty at construction. Every read or write
 * callback, on any hive, runs under one mutex, so callbacks never overlap.
 */
#include "MemoryRegistryBackend.h"

namespace platform {

MemoryRegistryBackend::MemoryRegistryBackend() {
    for (auto& root : m_roots)
        root = std::make_unique<RegistryKey>();
}

LONG MemoryRegistryBackend::read(Hive hive, const Reader& reader) {
    std::lock_guard lock(m_mutex);
    return reader(*m_roots[static_cast<int>(hive)]);
}

LONG MemoryRegistryBackend::write(Hive hive, const Writer& writer) {
    std::lock_guard lock(m_mutex);
    bool changed = false;
    return writer(*m_roots[static_cast<int>(hive)], changed);
}

} // namespace platform
