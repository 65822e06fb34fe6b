#pragma once

// The process's one OpenGL context, made through EGL without any window system: Mesa's
// surfaceless platform first, then an EGL device, then the default display with a small
// pbuffer. Every rendering surface of the layer is an off-screen framebuffer in it.
//
// The driver takes a good part of a second to load on a software renderer, so a program may
// have the context made on a thread of its own while it starts (startOnThread); whoever asks
// for the context first then waits for that thread, and takes the context over from it.

#include <functional>
#include <string>

namespace platform::gfx {

class GlContext {
public:
    // The context, created on first use; ok() tells whether that worked. While a thread of
    // startOnThread is making it, the call waits for that thread to let go of it.
    static GlContext& instance();
    // Makes the context on a new thread and, when that worked, runs `prepare` there with the
    // context current, then lets go of it. The default display (which a window system may
    // share with the caller) is left to the lazy way: when neither the surfaceless platform
    // nor an EGL device opens, the thread makes nothing and instance() later tries them all.
    // False (and no thread) when the context exists or is being made already, or the thread
    // cannot be started.
    static bool startOnThread(std::function<void()> prepare);
    // Waits until a thread of startOnThread has done its work (at once when there is none);
    // joinThread also waits for the thread itself to end (one caller: the one that finishes).
    static void waitForThread();
    static void joinThread();
    // Whether the context in use was made by startOnThread's thread.
    bool madeOnThread() const { return m_madeOnThread; }
    bool ok() const { return m_ok; }
    const std::string& failure() const { return m_failure; }
    const std::string& renderer() const { return m_renderer; }
    // Makes the context current on this thread (cheap when it already is).
    void makeCurrent();

private:
    explicit GlContext(bool allowDefaultDisplay);
    bool tryCreate(bool allowDefaultDisplay);
    void releaseFromThisThread();

    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    bool m_ok = false;
    bool m_madeOnThread = false;
    bool m_noDisplay = false; // not even a display opened
    std::string m_failure;
    std::string m_renderer;
};

} // namespace platform::gfx
