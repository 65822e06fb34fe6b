// The floor under the editor's start-up: what any Qt program of its kind pays on this machine
// before it shows anything, timed as the editor's timings script times the editor (from the
// process's launch, see shell/LaunchClock.h, under the same virtual display).
//
//   startup-floor           a bare main window, placed as the editor places its own the first
//                           time (the screen's working area, maximised), shown and painted
//   startup-floor --gl      the same, then an OpenGL context made through EGL as the editor's
//                           renderer makes it (surfaceless, desktop OpenGL 3.3 compatibility),
//                           one clear of a window-sized framebuffer and its read-back
//
// Prints "window-ms: N" and, with --gl, "drawn-ms: N" (the context, clear and read-back done),
// then exits. Nothing runs on another thread: this is the plain sum of the parts.

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPaintEvent>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <shell/LaunchClock.h>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: startup-floor [--gl]\n"
                      "Shows a bare Qt main window (and with --gl makes an EGL OpenGL context, clears a\n"
                      "window-sized framebuffer once and reads it back), prints the milliseconds from the\n"
                      "process's launch (QUILLMERE_LAUNCHED_AT, else the start of main) and exits.\n"
                      "  --gl                also the OpenGL context, one clear and a read-back\n"
                      "  --help, --version\n";

class FloorWindow : public QMainWindow {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        QMainWindow::paintEvent(event);
        painted = true;
    }
};

long long msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// The editor's renderer opens the surfaceless platform first; the floor takes the same way
// and reports where it cannot.
bool clearAndReadBack(int width, int height, std::string& failure) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        failure = "no surfaceless EGL display";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        failure = "EGL cannot bind desktop OpenGL";
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        failure = "no OpenGL 3.3 compatibility context";
        return false;
    }
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        failure = "the framebuffer is not complete";
        return false;
    }
    glViewport(0, 0, width, height);
    glClearColor(0.75f, 0.75f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    // The read-back is checked, so the work cannot be left out.
    if (pixels[0] != 191 || pixels[pixels.size() - 2] != 191) {
        failure = "the read-back does not show the clear colour";
        return false;
    }
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const auto launched = shell::launchTime();
    bool gl = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("startup-floor (Quillmere) %s\n", QM_VERSION_STRING);
            return 0;
        }
        if (std::strcmp(argv[i], "--gl") == 0) {
            gl = true;
            continue;
        }
        std::fprintf(stderr, "startup-floor: unknown argument '%s'\n%s", argv[i], kUsage);
        return 2;
    }

    QApplication app(argc, argv);
    FloorWindow window;
    window.setWindowTitle("startup-floor");
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    else
        window.resize(1024, 768);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.show();
    // Painted, and what the paint left behind handled, as the editor's "wait-idle" step does.
    QElapsedTimer waited;
    waited.start();
    while (!window.painted && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    if (!window.painted) {
        std::fputs("startup-floor: the window was never painted\n", stderr);
        return 1;
    }
    std::printf("window-ms: %lld\n", msSince(launched));
    if (gl) {
        std::string failure;
        if (!clearAndReadBack(window.width(), window.height(), failure)) {
            std::fprintf(stderr, "startup-floor: %s\n", failure.c_str());
            return 1;
        }
        std::printf("drawn-ms: %lld\n", msSince(launched));
    }
    std::fflush(stdout);
    return 0;
}
