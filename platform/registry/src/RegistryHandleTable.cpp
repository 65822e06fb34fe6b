/*
 * Maps registry handles to open keys for the whole process. The four predefined roots are
 * recognized by value before any lookup. Every other handle is a counter value kept in a
 * mutex-guarded map, so add, find and remove can be called from several threads on the one table.
 */
#include "RegistryHandleTable.h"

namespace platform {

namespace {

// Sets hive only when it answers true; on false hive is left as it was.
bool predefinedHive(HKEY handle, Hive& hive) {
    if (handle == HKEY_CLASSES_ROOT)
        hive = Hive::ClassesRoot;
    else if (handle == HKEY_CURRENT_USER)
        hive = Hive::CurrentUser;
    else if (handle == HKEY_LOCAL_MACHINE)
        hive = Hive::LocalMachine;
    else if (handle == HKEY_USERS)
        hive = Hive::Users;
    else
        return false;
    return true;
}

} // namespace

RegistryHandleTable& RegistryHandleTable::instance() {
    static RegistryHandleTable table;
    return table;
}

HKEY RegistryHandleTable::add(OpenKey key) {
    std::lock_guard lock(m_mutex);
    const std::uintptr_t number = m_next;
    // Numbers step by 4 from 0x1000 (0x1000, 0x1004, 0x1008, ...), so a removed number is never
    // handed out again.
    m_next += 4;
    m_keys.emplace(number, std::move(key));
    return reinterpret_cast<HKEY>(number);
}

bool RegistryHandleTable::find(HKEY handle, OpenKey& key) const {
    Hive hive;
    if (predefinedHive(handle, hive)) {
        key = OpenKey{hive, {}, KEY_ALL_ACCESS};
        return true;
    }
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == m_keys.end())
        return false;
    key = it->second;
    return true;
}

bool RegistryHandleTable::remove(HKEY handle) {
    std::lock_guard lock(m_mutex);
    // The predefined roots are never in the map, so removing one answers false.
    return m_keys.erase(reinterpret_cast<std::uintptr_t>(handle)) == 1;
}

bool RegistryHandleTable::isPredefined(HKEY handle) {
    Hive hive;
    return predefinedHive(handle, hive);
}

} // namespace platform
