#pragma once

// The process's one OpenGL context, made through EGL without any window system: Mesa's
// surfaceless platform first, then an EGL device, then the default display with a small
// pbuffer. Every rendering surface of the layer is an off-screen framebuffer in it.

#include <string>

namespace platform::gfx {

class GlContext {
public:
    // The context, created on first use; ok() tells whether that worked.
    static GlContext& instance();
    bool ok() const { return m_ok; }
    const std::string& failure() const { return m_failure; }
    const std::string& renderer() const { return m_renderer; }
    // Makes the context current on this thread (cheap when it already is).
    void makeCurrent();

private:
    GlContext();
    bool tryCreate();

    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    bool m_ok = false;
    std::string m_failure;
    std::string m_renderer;
};

} // namespace platform::gfx
