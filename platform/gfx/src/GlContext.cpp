/*
 * Creates the process's single EGL/OpenGL context without a window, either lazily in instance() or
 * ahead of time on a start-up thread from startOnThread. Both paths construct a GlContext, whose
 * constructor runs tryCreate: open a display, bind desktop OpenGL, pick a config, create a 3.3
 * compatibility context, and make it current with a 1×1 pbuffer or with no surface. The start-up
 * thread publishes its context through g_makingHere while it runs the caller's preparation. It
 * then releases the context and stores it in g_context under g_earlyContextMutex; instance() waits
 * on g_threadDone until that happens. joinThread reaps the thread, and until it does,
 * startOnThread refuses to start another.
 */
#include "GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string_view>

namespace platform::gfx {

namespace {

// Finds `name` as a whole space-separated word in an EGL extension list; a null list counts as no
// extensions. For example, with name "EGL_X" and list "EGL_XY EGL_X", the first hit at 0 is
// followed by 'Y' and is skipped. The search resumes at 5 and finds 7, which has a space before it
// and the end of the string after it, so the result is true.
bool hasExtension(const char* list, std::string_view name) {
    if (!list)
        return false;
    std::string_view all(list);
    std::size_t at = 0;
    while ((at = all.find(name, at)) != std::string_view::npos) {
        const std::size_t end = at + name.size();
        if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' '))
            return true;
        // Resuming past the rejected hit keeps the loop moving forward, so it ends even when the
        // name occurs only as a prefix of longer names.
        at = end;
    }
    return false;
}

// Tries the displays in a fixed order and returns the first one that also initialises. That order
// is the surfaceless platform, then each of up to eight EGL devices, then the default display. The
// default display is reached only when `allowDefaultDisplay` is set. Returns EGL_NO_DISPLAY when
// every candidate fails.
EGLDisplay openDisplay(bool allowDefaultDisplay) {
    // Client extensions are queried on EGL_NO_DISPLAY because no display exists yet to ask.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // eglGetProcAddress yields null when the entry point is unavailable, and both platform paths
    // below check for that before calling through the pointer.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // A display that is returned but fails to initialise is not used, and the next platform is
        // tried.
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
            return d;
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (getPlatformDisplay && queryDevices && hasExtension(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        // At most eight devices are asked for; on failure of the query, the device path is skipped
        // entirely.
        if (queryDevices(8, devices, &count))
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
                    return d;
            }
    }
    if (!allowDefaultDisplay)
        return EGL_NO_DISPLAY;
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
        return d;
    return EGL_NO_DISPLAY;
}

// The context once made (it lives as long as the process). While the start-up thread makes
// it, `threadRunning` holds the others back; on that thread itself `makingHere` answers.
std::mutex g_earlyContextMutex;
// Signalled with notify_all when the start-up thread clears g_threadRunning, waking instance() and
// waitForThread.
std::condition_variable g_threadDone;
// Set once and never cleared; readers take it with acquire so they see a fully constructed
// GlContext.
std::atomic<GlContext*> g_context{nullptr};
// True from a successful pthread_create until the thread has stored its result; guarded by
// g_earlyContextMutex.
bool g_threadRunning = false;
// True from thread start until joinThread takes the handle, so exactly one caller joins and no
// second start-up thread begins before then.
bool g_threadJoinable = false;
pthread_t g_thread;
// The caller's preparation, handed to the thread under the mutex and cleared once the thread is
// done or failed to start.
std::function<void()> g_prepare;
// No thread-local storage here: this library is also loaded with dlopen, where a thread-local
// block of its own would be allocated dynamically.
std::atomic<GlContext*> g_makingHere{nullptr};
// Written before g_makingHere is released non-null and read only after an acquire load sees it
// non-null, so the pair is consistent.
pthread_t g_makingThread;

// The driver's compiler recurses deeply on large shaders: the thread gets the stack the
// main thread would have had.
constexpr std::size_t kThreadStack = std::size_t(8) << 20;

} // namespace

// Returns the context through three paths. The lock-free fast path is used once g_context is set.
// On the start-up thread itself during `prepare`, the context being made is returned. Otherwise
// the call waits out the start-up thread and creates the context here if that thread produced
// none.
GlContext& GlContext::instance() {
    if (GlContext* context = g_context.load(std::memory_order_acquire))
        return *context;
    // Only the thread that has the context current gets it here; other threads must not use it
    // while it is current elsewhere, so they fall through and wait.
    if (GlContext* making = g_makingHere.load(std::memory_order_acquire);
        making && pthread_equal(g_makingThread, pthread_self()))
        return *making;
    std::unique_lock lock(g_earlyContextMutex);
    // Without this wait, a second context could be created while the thread is still making its
    // own.
    g_threadDone.wait(lock, [] { return !g_threadRunning; });
    // Rechecked under the lock because the start-up thread, or another caller of instance(), may
    // have stored a context while this thread waited.
    if (GlContext* context = g_context.load(std::memory_order_acquire))
        return *context;
    // The lazy path allows the default display. A context that failed is still stored, so later
    // calls return the same object with ok() false rather than retrying.
    auto* context = new GlContext(true);
    g_context.store(context, std::memory_order_release);
    return *context;
}

// Holding g_earlyContextMutex across pthread_create matters: the new thread must take that mutex
// to fetch g_prepare and to finish. It therefore cannot clear g_threadRunning before this function
// has set it.
bool GlContext::startOnThread(std::function<void()> prepare) {
    std::lock_guard lock(g_earlyContextMutex);
    // Refused while a context exists, a thread runs, or a finished thread has not yet been joined.
    if (g_context.load(std::memory_order_acquire) || g_threadRunning || g_threadJoinable)
        return false;
    g_prepare = std::move(prepare);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kThreadStack);
    const int started = pthread_create(
        &g_thread, &attributes,
        [](void*) -> void* {
            pthread_setname_np(pthread_self(), "gl-start");
            // Created without the default display; see the header for why that display is left to
            // the lazy path.
            auto* context = new GlContext(false);
            // Deleting this context leaves g_context empty, so instance() later builds a fresh one
            // with every display allowed.
            if (context->m_noDisplay) {
                // Nothing was opened: the lazy way tries again, the default display included.
                delete context;
                context = nullptr;
            } else {
                // Set even when ok() is false, so a context that opened a display but failed later
                // is kept and marked as made on this thread.
                context->m_madeOnThread = true;
                if (context->ok()) {
                    // The thread id is written before the release store below, which publishes
                    // both to instance().
                    g_makingThread = pthread_self();
                    g_makingHere.store(context, std::memory_order_release);
                    std::function<void()> prepare;
                    {
                        std::lock_guard lock(g_earlyContextMutex);
                        prepare = std::move(g_prepare);
                    }
                    // An empty std::function is skipped, so passing no preparation just creates
                    // the context.
                    if (prepare) {
                        try {
                            prepare();
                        } catch (...) {
                            // Whatever was not prepared is made when it is first needed.
                        }
                    }
                    // Cleared before the context is released, so no later instance() call on this
                    // thread returns a context that is no longer current here.
                    g_makingHere.store(nullptr, std::memory_order_release);
                    // Finishes pending GL work and unbinds the context, because an EGL context can
                    // be current on only one thread at a time and the next user must make it
                    // current.
                    context->releaseFromThisThread();
                }
            }
            // Drops this thread's EGL per-thread state before the thread exits.
            eglReleaseThread();
            std::lock_guard lock(g_earlyContextMutex);
            g_prepare = nullptr;
            if (context)
                g_context.store(context, std::memory_order_release);
            // Cleared only after g_context is stored, so a waiter woken by the notify sees the
            // result.
            g_threadRunning = false;
            g_threadDone.notify_all();
            return nullptr;
        },
        nullptr);
    pthread_attr_destroy(&attributes);
    // On failure, no thread exists, so the flags stay false and the preparation is dropped here
    // instead of by the thread.
    if (started != 0) {
        g_prepare = nullptr;
        return false;
    }
    g_threadRunning = true;
    g_threadJoinable = true;
    return true;
}

// Returns at once when no thread is running; it does not join, so joinThread is still needed
// later.
void GlContext::waitForThread() {
    std::unique_lock lock(g_earlyContextMutex);
    g_threadDone.wait(lock, [] { return !g_threadRunning; });
}

// Takes the handle and clears the flag under the lock, but joins outside it, because the thread
// itself needs the mutex to finish. A second call returns without joining.
void GlContext::joinThread() {
    pthread_t thread;
    {
        std::lock_guard lock(g_earlyContextMutex);
        if (!g_threadJoinable)
            return;
        g_threadJoinable = false;
        thread = g_thread;
    }
    pthread_join(thread, nullptr);
}

// A non-empty value other than "0" disables OpenGL; "" and "0" leave it on. A disabled context
// keeps m_noDisplay false, so a start-up thread stores it and instance() does not retry.
GlContext::GlContext(bool allowDefaultDisplay) {
    const char* off = std::getenv("QUILLMERE_GFX_NO_OPENGL");
    if (off && *off && std::strcmp(off, "0") != 0) {
        m_failure = "OpenGL switched off by QUILLMERE_GFX_NO_OPENGL";
        return;
    }
    // m_ok is set only here, so failures after the display opens still leave m_display or
    // m_context filled while ok() stays false.
    m_ok = tryCreate(allowDefaultDisplay);
}

bool GlContext::tryCreate(bool allowDefaultDisplay) {
    EGLDisplay display = openDisplay(allowDefaultDisplay);
    if (display == EGL_NO_DISPLAY) {
        // This flag is what lets the start-up thread discard its attempt and leave it to the lazy
        // path.
        m_noDisplay = true;
        m_failure = "no EGL display (neither surfaceless, device nor default)";
        return false;
    }
    m_display = display;
    // Binding the desktop OpenGL API (not OpenGL ES) must precede eglCreateContext, which creates
    // a context for the bound API.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        m_failure = "EGL cannot bind the desktop OpenGL API";
        return false;
    }
    const char* ext = eglQueryString(display, EGL_EXTENSIONS);
    // Asks for a config that supports pbuffers and desktop OpenGL with at least 8 bits each of
    // red, green and blue; only the first match is taken.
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
    // A failed or empty choice is normalised to null, so the fallback below decides on a single
    // condition.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs == 0)
        config = nullptr;
    // Without a config, the context can still be made if the display accepts EGL_NO_CONFIG_KHR.
    if (!config && !hasExtension(ext, "EGL_KHR_no_config_context")) {
        m_failure = "no EGL configuration for desktop OpenGL";
        return false;
    }
    // Requests OpenGL 3.3 with the compatibility profile, so both legacy and 3.3 entry points are
    // available.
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
    // Surfaceless contexts need no surface. Otherwise a 1×1 pbuffer is made, which requires a real
    // config; with EGL_NO_CONFIG_KHR, this path fails.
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
    // glGetString needs a current context, which the eglMakeCurrent above has just provided;
    // missing strings appear as "?".
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    m_renderer = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");
    return true;
}

void GlContext::makeCurrent() {
    // Does nothing for a failed context, or when this context is already current on the calling
    // thread.
    if (!m_ok || eglGetCurrentContext() == m_context)
        return;
    eglMakeCurrent(m_display, m_surface, m_surface, m_context);
}

// Only acts when this context is current on the calling thread; glFinish makes queued GL work
// complete before the context is unbound.
void GlContext::releaseFromThisThread() {
    if (eglGetCurrentContext() == m_context) {
        glFinish();
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

} // namespace platform::gfx
