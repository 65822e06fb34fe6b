// The plug-in's face to the editor: its descriptor and its session entry points. The
// editor hands sessions back as plain pointers, so each one is looked up among the
// sessions this module opened before it is used; anything else counts as no session.

#include "ImportSession.h"

#include <cstring>
#include <mutex>
#include <new>
#include <platform/PlatformApi.h>
#include <unordered_map>

QM_EXPORT const struct ExportStruct ExportStruct = {
    1,
    "3D Studio Import Filter",
    0x7002,
    "3D Studio files (*.3ds)",
    "*.3ds",
    "Quillmere for Linux, 3D Studio import by the Quillmere developers",
    "Version 1.00",
};

namespace {

struct LiveSessions {
    std::mutex mutex;
    std::unordered_map<IMPORTSESSION*, std::unique_ptr<IMPORTSESSION>> sessions;
};

LiveSessions& liveSessions() {
    static LiveSessions live;
    return live;
}

IMPORTSESSION* findSession(IMPORTSESSION* session) {
    if (!session)
        return nullptr;
    auto& live = liveSessions();
    std::lock_guard lock(live.mutex);
    return live.sessions.count(session) ? session : nullptr;
}

} // namespace

QM_EXPORT IMPORTSESSION* OpenImportSession(void* /*window*/, const char* path, DWORD /*reserved*/) {
    try {
        std::unique_ptr<IMPORTSESSION> session = IMPORTSESSION::open(path);
        if (!session)
            return nullptr;
        IMPORTSESSION* handle = session.get();
        auto& live = liveSessions();
        std::lock_guard lock(live.mutex);
        live.sessions.emplace(handle, std::move(session));
        return handle;
    } catch (...) {
        return nullptr;
    }
}

QM_EXPORT IMPORTSCENE* ImportScene(IMPORTSESSION* session, DWORD /*reserved*/) {
    IMPORTSESSION* s = findSession(session);
    if (!s)
        return nullptr;
    try {
        return s->importScene();
    } catch (...) {
        s->setError(IMPORT_ERROR_NOT_3DS);
        return nullptr;
    }
}

QM_EXPORT DWORD CloseImportSession(IMPORTSESSION* session) {
    std::unique_ptr<IMPORTSESSION> owned;
    if (session) {
        auto& live = liveSessions();
        std::lock_guard lock(live.mutex);
        auto it = live.sessions.find(session);
        if (it != live.sessions.end()) {
            owned = std::move(it->second);
            live.sessions.erase(it);
        }
    }
    return 0; // the session is freed here, outside the lock
}

QM_EXPORT DWORD GetLastErrorText(IMPORTSESSION* session, char* buffer, DWORD length) {
    if (IMPORTSESSION* s = findSession(session))
        return s->copyErrorText(buffer, length);
    if (buffer && length)
        std::memset(buffer, 0, length);
    return IMPORT_ERROR_NONE;
}
