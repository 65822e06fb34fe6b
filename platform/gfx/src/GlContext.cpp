#include "GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform::gfx {

namespace {

bool hasExtension(const char* list, std::string_view name) {
    if (!list)
        return false;
    std::string_view all(list);
    std::size_t at = 0;
    while ((at = all.find(name, at)) != std::string_view::npos) {
        const std::size_t end = at + name.size();
        if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' '))
            return true;
        at = end;
    }
    return false;
}

EGLDisplay openDisplay() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
            return d;
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (getPlatformDisplay && queryDevices && hasExtension(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices(8, devices, &count))
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
                    return d;
            }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
        return d;
    return EGL_NO_DISPLAY;
}

} // namespace

GlContext& GlContext::instance() {
    static GlContext* context = new GlContext; // lives as long as the process
    return *context;
}

GlContext::GlContext() {
    const char* off = std::getenv("QUILLMERE_GFX_NO_OPENGL");
    if (off && *off && std::strcmp(off, "0") != 0) {
        m_failure = "OpenGL switched off by QUILLMERE_GFX_NO_OPENGL";
        return;
    }
    m_ok = tryCreate();
}

bool GlContext::tryCreate() {
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) {
        m_failure = "no EGL display (neither surfaceless, device nor default)";
        return false;
    }
    m_display = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        m_failure = "EGL cannot bind the desktop OpenGL API";
        return false;
    }
    const char* ext = eglQueryString(display, EGL_EXTENSIONS);
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs == 0)
        config = nullptr;
    if (!config && !hasExtension(ext, "EGL_KHR_no_config_context")) {
        m_failure = "no EGL configuration for desktop OpenGL";
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context =
        eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        m_failure = "EGL cannot create an OpenGL 3.3 compatibility context";
        return false;
    }
    m_context = context;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!hasExtension(ext, "EGL_KHR_surfaceless_context")) {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = config ? eglCreatePbufferSurface(display, config, pbufferAttribs) : EGL_NO_SURFACE;
        if (surface == EGL_NO_SURFACE) {
            m_failure = "EGL has neither surfaceless contexts nor pbuffers";
            return false;
        }
    }
    m_surface = surface;
    if (!eglMakeCurrent(display, surface, surface, context)) {
        m_failure = "EGL cannot make the OpenGL context current";
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    m_renderer = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
    return true;
}

void GlContext::makeCurrent() {
    if (!m_ok || eglGetCurrentContext() == m_context)
        return;
    eglMakeCurrent(m_display, m_surface, m_surface, m_context);
}

} // namespace platform::gfx
