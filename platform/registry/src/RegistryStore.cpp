/*
 * Holds the process-wide registry backend in a mutex-guarded shared_ptr slot, filled lazily with
 * the file store on first use. Switching stores only replaces the slot, so callers that already
 * hold the old backend keep it until they drop their pointer. ScopedMemoryRegistry remembers the
 * backend that was current and puts it back when it goes out of scope.
 */
#include "FileRegistryBackend.h"
#include "MemoryRegistryBackend.h"

#include <mutex>
#include <platform/RegistryStore.h>
#include <utility>

namespace platform {

namespace {

std::mutex& backendMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<RegistryBackend>& backendSlot() {
    static std::shared_ptr<RegistryBackend> backend;
    return backend;
}

std::shared_ptr<RegistryBackend> exchangeBackend(std::shared_ptr<RegistryBackend> next) {
    std::lock_guard lock(backendMutex());
    // Answers the previous backend; useMemory and useFiles drop it at once.
    return std::exchange(backendSlot(), std::move(next));
}

} // namespace

std::shared_ptr<RegistryBackend> currentRegistryBackend() {
    std::lock_guard lock(backendMutex());
    if (!backendSlot())
        backendSlot() = std::make_shared<FileRegistryBackend>();
    return backendSlot();
}

void RegistryStore::useMemory() {
    exchangeBackend(std::make_shared<MemoryRegistryBackend>());
}

void RegistryStore::useFiles() {
    exchangeBackend(std::make_shared<FileRegistryBackend>());
}

bool RegistryStore::usingMemory() {
    // Goes through currentRegistryBackend, so asking this before any backend exists installs the
    // file store.
    return dynamic_cast<MemoryRegistryBackend*>(currentRegistryBackend().get()) != nullptr;
}

std::string RegistryStore::folder() {
    return FileRegistryBackend::folder();
}

std::string RegistryStore::hiveFileName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT)
        return FileRegistryBackend::hiveFileName(Hive::ClassesRoot);
    if (root == HKEY_CURRENT_USER)
        return FileRegistryBackend::hiveFileName(Hive::CurrentUser);
    if (root == HKEY_LOCAL_MACHINE)
        return FileRegistryBackend::hiveFileName(Hive::LocalMachine);
    if (root == HKEY_USERS)
        return FileRegistryBackend::hiveFileName(Hive::Users);
    // Any handle other than the four roots gets an empty name.
    return {};
}

std::vector<std::string> RegistryStore::takeNotices() {
    return FileRegistryBackend::takeNotices();
}

// Taking the current backend first creates a file store if none existed, so the destructor always
// has a backend to restore.
ScopedMemoryRegistry::ScopedMemoryRegistry() : m_previous(currentRegistryBackend()) {
    exchangeBackend(std::make_shared<MemoryRegistryBackend>());
}

ScopedMemoryRegistry::~ScopedMemoryRegistry() {
    exchangeBackend(std::move(m_previous));
}

} // namespace platform
