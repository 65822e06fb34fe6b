/*
 * Keeps one process-wide UI hook under a mutex so a host can supply folder-browsing and
 * message-box callbacks. SetPackwellUIHook installs a copy of the caller's record or clears it.
 * browseForFolder and showMessage take a copy under the lock and then call through that copy, so
 * no callback runs while the lock is held. Without a hook, folder browsing fails and messages go
 * to debug output.
 */
#include <mutex>
#include <packwell/UiHook.h>
#include <platform/DebugOutput.h>
#include <vector>

namespace packwell {
namespace {

struct Hook {
    std::mutex mutex;
    bool installed = false;
    PACKWELLUIHOOK hook{};
};
Hook& current() {
    static Hook h;
    return h;
}

PACKWELLUIHOOK installedHook(bool& installed) {
    Hook& h = current();
    std::lock_guard lock(h.mutex);
    installed = h.installed;
    return h.hook;
}

} // namespace

bool browseForFolder(const std::string& title, std::string& folder) {
    bool installed = false;
    const PACKWELLUIHOOK hook = installedHook(installed);
    if (!installed || !hook.pfnBrowseForFolder)
        return false;
    std::vector<char> buffer(4096, '\0');
    if (!hook.pfnBrowseForFolder(hook.pContext, title.c_str(), buffer.data(), DWORD(buffer.size())))
        return false;
    // Terminates the text even when the callback filled all 4096 bytes without a terminator.
    buffer.back() = '\0';
    folder = buffer.data();
    return !folder.empty();
}

void showMessage(const std::string& text, const std::string& caption) {
    bool installed = false;
    const PACKWELLUIHOOK hook = installedHook(installed);
    if (installed && hook.pfnMessageBox) {
        hook.pfnMessageBox(hook.pContext, text.c_str(), caption.c_str());
        return;
    }
    platform::outputDebugString(caption + ": " + text + "\n");
}

} // namespace packwell

QM_EXPORT BOOL SetPackwellUIHook(const PACKWELLUIHOOK* hook) {
    packwell::Hook& h = packwell::current();
    std::lock_guard lock(h.mutex);
    if (!hook) {
        h.installed = false;
        h.hook = {};
        return TRUE;
    }
    // A record of any other size is refused, and the hook already installed stays in place.
    if (hook->dwSize != sizeof(PACKWELLUIHOOK))
        return FALSE;
    h.hook = *hook;
    h.installed = true;
    return TRUE;
}
