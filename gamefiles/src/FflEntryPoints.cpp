// The C entry points of FFL archives. Archive handles and entry positions are looked up among the
// live ones before use, never dereferenced on trust.

#include <cerrno>
#include <mutex>
#include <packwell/ErrorStore.h>
#include <packwell/FflArchive.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

using namespace packwell;

namespace {

struct Live {
    std::mutex mutex;
    std::unordered_map<const CFFLArchive*, std::unique_ptr<CFFLArchive>> archives;
    std::unordered_set<const CFFLEntry*> entries;
};
Live& live() {
    static Live l;
    return l;
}

bool isSentinel(const void* handle) {
    return !handle || handle == INVALID_HFFL;
}

CFFLArchive* findArchive(HFFL handle) {
    if (isSentinel(handle))
        return nullptr;
    Live& l = live();
    std::lock_guard lock(l.mutex);
    const auto it = l.archives.find(handle);
    return it == l.archives.end() ? nullptr : it->second.get();
}

CFFLEntry* findEntry(FFLPOSITION position) {
    auto* entry = reinterpret_cast<CFFLEntry*>(position);
    Live& l = live();
    std::lock_guard lock(l.mutex);
    return l.entries.count(entry) ? entry : nullptr;
}

void registerEntries(const CFFLArchive& archive) {
    Live& l = live();
    std::lock_guard lock(l.mutex);
    for (const auto& e : archive.entries())
        l.entries.insert(e.get());
}

FFLPOSITION positionOf(const CFFLEntry* entry) {
    return reinterpret_cast<FFLPOSITION>(entry);
}

// The entry at *position, moving the position on; NULL at the end or for a position that is no
// live entry (which also ends the walk).
CFFLEntry* step(FFLPOSITION* position) {
    if (*position == 0)
        return nullptr;
    CFFLEntry* entry = findEntry(*position);
    if (!entry) {
        setLastError(kErrorBadArgument);
        *position = 0;
        return nullptr;
    }
    *position = positionOf(entry->next);
    return entry;
}

} // namespace

QM_EXPORT HFFL CreateFFLFile(const char* name, BOOL openExisting) {
    if (!libraryReady())
        return nullptr;
    if (!name) {
        setLastError(kErrorBadArgument);
        return INVALID_HFFL;
    }
    try {
        // The caller's path is a Linux path, taken as it is: a "\" in it is part of a name.
        const std::string path = name;
        struct stat st;
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if (openExisting && !exists) {
            setLastError(kErrorFileMissing);
            return INVALID_HFFL;
        }
        auto archive = std::make_unique<CFFLArchive>(path);
        if (openExisting) {
            // A file that cannot be read or is no archive leaves an empty archive behind the
            // handle, which will never be written over that file.
            if (const DWORD error = archive->read()) {
                const int cause = errno; // the reason a caller may name beside the code
                setLastError(error);
                errno = cause;
            }
        }
        registerEntries(*archive);
        Live& l = live();
        std::lock_guard lock(l.mutex);
        CFFLArchive* raw = archive.get();
        l.archives.emplace(raw, std::move(archive));
        return raw;
    } catch (const std::bad_alloc&) {
        setLastError(kErrorOpenFailed);
        return INVALID_HFFL;
    }
}

QM_EXPORT DWORD CloseFFLFile(HFFL handle) {
    if (!libraryReady())
        return 0;
    std::unique_ptr<CFFLArchive> archive;
    {
        Live& l = live();
        std::lock_guard lock(l.mutex);
        const auto it = isSentinel(handle) ? l.archives.end() : l.archives.find(handle);
        if (it == l.archives.end()) {
            setLastError(kErrorBadFflHandle);
            return 0;
        }
        archive = std::move(it->second);
        l.archives.erase(it);
        for (const auto& e : archive->entries())
            l.entries.erase(e.get());
    }
    if (const DWORD error = archive->writeIfModified()) {
        const int cause = errno; // the reason a caller may name beside the code
        archive.reset();
        setLastError(error);
        errno = cause;
        return 0;
    }
    return 1;
}

QM_EXPORT DWORD AddData(HFFL handle, const char* name, const void* data, DWORD size) {
    if (!libraryReady())
        return 0;
    CFFLArchive* archive = findArchive(handle);
    if (!archive || !name || !data || size == 0) {
        setLastError(kErrorBadArgument);
        return 0;
    }
    try {
        archive->add(name, {static_cast<const std::uint8_t*>(data), size});
    } catch (const std::bad_alloc&) {
        setLastError(kErrorBadArgument);
        errno = ENOMEM; // the reason a caller may name: the arguments were fine
        return 0;
    }
    Live& l = live();
    std::lock_guard lock(l.mutex);
    l.entries.insert(archive->entries().back().get());
    return 1;
}

QM_EXPORT FFLPOSITION GetFirstFFLFilePosition(HFFL handle) {
    if (!libraryReady())
        return 0;
    const CFFLArchive* archive = findArchive(handle);
    if (!archive) {
        setLastError(kErrorBadArgument);
        return 0;
    }
    return positionOf(archive->first());
}

QM_EXPORT FFLPOSITION GetFirstFFLFileInfoPosition(HFFL handle) {
    return GetFirstFFLFilePosition(handle);
}

QM_EXPORT DWORD GetNextFFLFile(FFLPOSITION* position, FFLFILE* file) {
    if (!libraryReady())
        return 0;
    if (!file || !position) {
        setLastError(kErrorBadArgument);
        return 0;
    }
    CFFLEntry* entry = step(position);
    if (!entry)
        return 0;
    file->pszName = entry->name.data();
    if (entry->archive->load(*entry)) {
        file->dwSize = entry->size;
        // Entries read from the file share the archive's image; the pointer stays valid until the
        // archive is closed, as every entry's does.
        file->pData = const_cast<std::uint8_t*>(entry->bytes());
    } else {
        // The entry is still listed, but without data rather than with a pointer to nothing;
        // errno keeps the reason for the caller.
        const int cause = errno;
        setLastError(kErrorOpenFailed);
        errno = cause;
        file->dwSize = 0;
        file->pData = nullptr;
    }
    return 1;
}

QM_EXPORT DWORD GetNextFFLFileInfo(FFLPOSITION* position, FFLFILEINFO* info) {
    if (!libraryReady())
        return 0;
    if (!info || !position) {
        setLastError(kErrorBadArgument);
        return 0;
    }
    CFFLEntry* entry = step(position);
    if (!entry)
        return 0;
    info->pszName = entry->name.data();
    info->dwSize = entry->size;
    info->hEntry = entry;
    return 1;
}
