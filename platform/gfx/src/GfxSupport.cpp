/*
 * Keeps the process-wide backend choice and a replaceable message-box hook behind one mutex, plus
 * small helpers over surfaces. defaultBackend settles the choice on its first call unless
 * setDefaultBackend came earlier. showMessageBox copies the hook under the lock and calls it after
 * releasing it, so a hook may call setMessageBoxHook without deadlocking.
 */
#include "BackendFactory.h"
#include "DirectDrawObject.h"
#include "Surface.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <platform/DebugOutput.h>
#include <platform/GfxSupport.h>

namespace platform::gfx {

namespace {

std::mutex g_mutex;
std::optional<BackendKind> g_backend;
MessageBoxHook g_messageBox;

} // namespace

void setDefaultBackend(BackendKind kind) {
    std::lock_guard lock(g_mutex);
    g_backend = kind;
}

BackendKind defaultBackend() {
    std::lock_guard lock(g_mutex);
    if (!g_backend) {
        const char* env = std::getenv("QUILLMERE_GFX_BACKEND");
        // Only the exact value "recording" selects Recording. Unset or any other value gives
        // OpenGL, and the result is kept, so later environment changes are ignored.
        g_backend = env && std::strcmp(env, "recording") == 0 ? BackendKind::Recording : BackendKind::OpenGL;
    }
    return *g_backend;
}

std::shared_ptr<Backend> createBackend(BackendKind kind) {
    if (kind == BackendKind::Recording)
        return createRecordingBackend();
    // This may return null when the context or its shaders fail; no reason string is requested.
    return createOpenGLBackend(nullptr);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(g_mutex);
    // The previous hook is returned so the caller can restore it.
    return std::exchange(g_messageBox, std::move(hook));
}

int showMessageBox(std::string_view text, std::string_view caption, UINT type) {
    MessageBoxHook hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_messageBox;
    }
    if (hook)
        return hook(text, caption, type);
    platform::outputDebugString(std::string(caption) + ": " + std::string(text) + "\n");
    constexpr UINT kYesNo = 0x4;
    constexpr int kOk = 1, kNo = 7;
    // With no hook, only the low four bits of the type are compared: a Yes/No box answers No, and
    // every other type answers OK.
    return (type & 0xF) == kYesNo ? kNo : kOk;
}

QImage surfaceImage(IDirectDrawSurface7* surface) {
    if (!surface)
        return {};
    return asSurface(surface)->toImage();
}

void loseSurfaces(IDirectDraw7* directDraw) {
    if (directDraw)
        static_cast<DirectDraw*>(directDraw)->loseAllSurfaces();
}

} // namespace platform::gfx
