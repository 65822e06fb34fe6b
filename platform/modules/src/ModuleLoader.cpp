/*
 * Maps Windows-style module names to shared objects beside the executable and puts LoadLibraryA,
 * GetProcAddress and FreeLibrary over dlopen, dlsym and dlclose. Each successful load passes its
 * handle through track into one process-wide counted map under a mutex, which GetProcAddress and
 * FreeLibrary consult before touching the loader. Failures leave their text in a thread-local
 * string for lastModuleError.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <platform/GamePaths.h>
#include <platform/ModuleLoader.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every handle we hand out, with its reference count. dlopen's own handles are opaque
// pointers that crash dlsym when stale, so nothing reaches dlsym without being found here.
struct LiveModules {
    std::mutex mutex;
    // dlopen returns the same handle for the same loaded file, so repeated loads share one entry;
    // it is erased when its count reaches zero.
    std::map<void*, int> references;
};

LiveModules& liveModules() {
    static LiveModules live;
    return live;
}

thread_local std::string t_lastError;

void setError(std::string text) {
    t_lastError = std::move(text);
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           platform::equalIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// operator[] starts an unseen handle at zero, so a first load yields a count of 1 and a second
// load of the same file yields 2.
HMODULE track(void* handle) {
    auto& live = liveModules();
    std::lock_guard lock(live.mutex);
    ++live.references[handle];
    return static_cast<HMODULE>(handle);
}

} // namespace

namespace platform {

std::string executableFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so only the length n bounds the string built below.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string full(path, static_cast<std::size_t>(n));
    const auto slash = full.rfind('/');
    return slash == 0 ? "/" : full.substr(0, slash);
}

std::string moduleFileName(std::string_view name) {
    std::string file(name);
    std::replace(file.begin(), file.end(), '\\', '/');
    const auto slash = file.rfind('/');
    // The folder keeps its trailing "/" and only the base name is tested, so "PlugIn\Old.dll"
    // splits into "PlugIn/" and "Old.dll" and becomes "PlugIn/libOld.so".
    const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (endsWithNoCase(base, ".dll"))
        return folder + "lib" + base.substr(0, base.size() - 4) + ".so";
    return file;
}

std::string resolveModulePath(std::string_view name) {
    const std::string file = moduleFileName(name);
    if (!file.empty() && file.front() == '/')
        return file;
    return executableFolder() + "/" + file;
}

std::string lastModuleError() {
    return t_lastError;
}

HMODULE moduleContaining(const void* address) {
    Dl_info info{};
    if (!address || !::dladdr(address, &info) || !info.dli_fname) {
        setError("no loaded module holds that address");
        return nullptr;
    }
    // RTLD_NOLOAD loads nothing: it finds an object already loaded and raises its reference count,
    // which is why the caller must release the result with FreeLibrary.
    void* handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        setError(error ? error : "the module is not loaded");
        return nullptr;
    }
    return track(handle);
}

} // namespace platform

HMODULE LoadLibraryA(const char* name) {
    if (!name || !*name) {
        setError("no module name given");
        return nullptr;
    }
    const std::string path = platform::resolveModulePath(name);
    // A module that is not there is answered without the dynamic loader, which another thread
    // may hold for long (a graphics driver loading at start-up): most of the outside modules
    // the editor asks for at start-up are not installed.
    struct stat st {};
    // Only a definite absence takes this early exit; any other stat failure, such as a denied
    // permission, still reaches dlopen so that its own message is reported.
    if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        setError(path + ": cannot open shared object file: No such file or directory");
        return nullptr;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        setError(error ? error : "cannot load " + path);
        return nullptr;
    }
    return track(handle);
}

void* GetProcAddress(HMODULE module, const char* symbol) {
    if (!module || !symbol) {
        setError("invalid module handle or symbol name");
        return nullptr;
    }
    auto& live = liveModules();
    std::lock_guard lock(live.mutex);
    // The check and the dlsym run under one lock, so no FreeLibrary can remove the entry between
    // them.
    if (!live.references.count(module)) {
        setError("the module handle is not a loaded module");
        return nullptr;
    }
    ::dlerror();
    // The dlerror call just above clears any pending error, so a message read after a null result
    // belongs to this lookup.
    void* address = ::dlsym(module, symbol);
    if (!address) {
        const char* error = ::dlerror();
        setError(error ? error : std::string("no symbol ") + symbol);
    }
    return address;
}

BOOL FreeLibrary(HMODULE module) {
    auto& live = liveModules();
    {
        std::lock_guard lock(live.mutex);
        auto it = live.references.find(module);
        if (!module || it == live.references.end()) {
            setError("the module handle is not a loaded module");
            return FALSE;
        }
        // The count changes inside the lock, but dlclose runs after it is released; each call that
        // gets this far releases one dlopen reference.
        if (--it->second == 0)
            live.references.erase(it);
    }
    if (::dlclose(module) != 0) {
        const char* error = ::dlerror();
        setError(error ? error : "dlclose failed");
        return FALSE;
    }
    return TRUE;
}
