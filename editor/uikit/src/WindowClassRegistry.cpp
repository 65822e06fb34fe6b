/*
 * Holds one process-wide table from window class name to class style, behind a single mutex.
 * Registering a name succeeds only the first time. Lookups report whether a name is known, and
 * give its style, or 0 for an unknown name.
 */
#include <map>
#include <mutex>
#include <uikit/WindowClassRegistry.h>

namespace uikit {

namespace {
std::mutex g_lock;
std::map<std::string, UINT>& classes() {
    // A function-local static is built on first use, whatever order the translation units start
    // in.
    static std::map<std::string, UINT> table;
    return table;
}
} // namespace

bool WindowClassRegistry::Register(const std::string& name, UINT classStyle) {
    if (name.empty())
        return false;
    std::lock_guard lock(g_lock);
    // emplace never overwrites: a repeated name returns false and keeps its first style.
    return classes().emplace(name, classStyle).second;
}

bool WindowClassRegistry::IsRegistered(const std::string& name) {
    std::lock_guard lock(g_lock);
    return classes().count(name) != 0;
}

UINT WindowClassRegistry::ClassStyle(const std::string& name) {
    std::lock_guard lock(g_lock);
    const auto it = classes().find(name);
    return it == classes().end() ? 0 : it->second;
}

bool WindowClassRegistry::RegisterAnimatedBitmapClass() {
    return Register("qxanimatedbitmapctrl", CS_BYTEALIGNCLIENT | CS_NOCLOSE | CS_OWNDC);
}

} // namespace uikit
