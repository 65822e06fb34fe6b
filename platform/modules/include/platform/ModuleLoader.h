#pragma once

#include <platform/PlatformApi.h>
#include <platform/WinTypes.h>
#include <string>
#include <string_view>

// Loading of the system's libraries and plug-ins. A module is always looked up by an
// absolute path: a bare or relative name is taken relative to the executable's own
// folder, never the current folder and never a search path. A Windows library name
// "Name.dll" stands for the file "libName.so"; any other name (a plug-in's
// "PlugIn\Meshport.dlo") is used as written, with "\" read as "/".

struct QmModule;
using HMODULE = QmModule*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

QM_EXPORT HMODULE LoadLibraryA(const char* name);
// The address of an exported symbol, or NULL. A handle that LoadLibraryA did not hand out
// (or that was freed) gives NULL and is never dereferenced.
QM_EXPORT void* GetProcAddress(HMODULE module, const char* symbol);
QM_EXPORT BOOL FreeLibrary(HMODULE module);

namespace platform {

// The folder holding the running executable, without a trailing "/".
QM_PLATFORM_API std::string executableFolder();
// The file a module name stands for ("Treeloom.dll" -> "libTreeloom.so").
QM_PLATFORM_API std::string moduleFileName(std::string_view name);
// The absolute path LoadLibraryA would open for a name.
QM_PLATFORM_API std::string resolveModulePath(std::string_view name);
// The text of the last failure of LoadLibraryA, GetProcAddress or FreeLibrary on this thread.
QM_PLATFORM_API std::string lastModuleError();
// The handle of an already loaded module holding `address`, counted as a new reference
// (FreeLibrary releases it); NULL when no module of ours holds it.
QM_PLATFORM_API HMODULE moduleContaining(const void* address);

// Owns one reference to a loaded module.
class QM_PLATFORM_API Module {
public:
    Module() = default;
    explicit Module(std::string_view name) : m_handle(LoadLibraryA(std::string(name).c_str())) {}
    ~Module() { reset(); }
    Module(Module&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    Module& operator=(Module&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    explicit operator bool() const { return m_handle != nullptr; }
    HMODULE handle() const { return m_handle; }
    template <typename F> F function(const char* symbol) const {
        return reinterpret_cast<F>(GetProcAddress(m_handle, symbol));
    }
    void reset() {
        if (m_handle)
            FreeLibrary(m_handle);
        m_handle = nullptr;
    }

private:
    HMODULE m_handle = nullptr;
};

} // namespace platform
