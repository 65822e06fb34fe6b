// The early start of OpenGL: a thread makes the process's context and the renderer's shaders
// while the program starts, and the first device takes both over. Each case needs a process in
// which nothing has touched OpenGL yet, as the test runner gives every case (run by hand, the
// cases after the first say so and skip).

#include "GfxTestSupport.h"

#include <EGL/egl.h>
#include <QGuiApplication>
#include <cstdlib>
#include <platform/D3DU.h>
#include <thread>

using gfxtest::colourNear;

namespace {

HWND fakeWindow(std::uintptr_t id) {
    return reinterpret_cast<HWND>(id);
}

struct ContextHolder {
    ID3DUDirect3DContext* context = nullptr;
    ~ContextHolder() {
        if (context)
            context->Release();
    }
};

// A clear and a drawn rectangle through the context's device, presented: what the view does
// with the context it made first.
void drawAndCheck(ID3DUDirect3DContext* context) {
    IDirect3DDevice7* device = context->GetDevice();
    ASSERT_NE(device, nullptr);
    context->SetClearColor(0xFF204060);
    context->SetClearDepth(1.0f);
    ASSERT_EQ(context->Clear(3), DD_OK);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    const D3DCOLOR red = 0xFFFF0000;
    const D3DTLVERTEX v[4] = {{10, 10, 0.5f, 1, red, 0, 0, 0},
                              {40, 10, 0.5f, 1, red, 0, 1, 0},
                              {40, 30, 0.5f, 1, red, 0, 1, 1},
                              {10, 30, 0.5f, 1, red, 0, 0, 1}};
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    device->Release();
    ASSERT_EQ(context->Present(1), DD_OK);
    const QImage frame = platform::gfx::lastPresentedImage(context);
    ASSERT_EQ(frame.size(), QSize(64, 48));
    EXPECT_TRUE(colourNear(frame.pixel(25, 20), 0xFF0000, 0)); // inside the rectangle
    EXPECT_TRUE(colourNear(frame.pixel(50, 40), 0x204060, 0)); // the clear around it
    EXPECT_TRUE(colourNear(frame.pixel(5, 5), 0x204060, 0));
}

// True when this process has not made its OpenGL context yet (then the case can run).
bool freshProcess() {
    return !platform::gfx::earlyOpenGLReport().started;
}

} // namespace

TEST(EarlyOpenGLTest, TheFirstDeviceTakesOverTheContextAndShadersMadeEarly) {
    if (!freshProcess())
        GTEST_SKIP() << "needs a process of its own";
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::OpenGL);
    ASSERT_TRUE(platform::gfx::startOpenGLEarly());
    EXPECT_TRUE(platform::gfx::earlyOpenGLReport().started);
    // A second start does nothing while the first runs.
    EXPECT_FALSE(platform::gfx::startOpenGLEarly());

    // At once, as the view does: the device waits for the thread and takes its work over.
    platform::gfx::setWindowClientSize(fakeWindow(0x41), 64, 48);
    ContextHolder h;
    ASSERT_TRUE(D3DUCreateContextWindowed(fakeWindow(0x41), 1, 1, 0, true, &h.context));
    ASSERT_NE(h.context, nullptr);
    std::string why;
    if (!platform::gfx::openGLAvailable(&why))
        GTEST_SKIP() << "OpenGL through EGL is not available here: " << why;
    EXPECT_TRUE(platform::gfx::openGLContextMadeEarly());
    const platform::gfx::EarlyOpenGLReport report = platform::gfx::earlyOpenGLReport();
    EXPECT_TRUE(report.backendTaken);
    EXPECT_FALSE(report.backendWaiting);
    // The thread let go of the context: it is current here, where the device draws.
    EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
    drawAndCheck(h.context);

    // Only the first device takes the prepared renderer; the next makes its own and draws too.
    platform::gfx::setWindowClientSize(fakeWindow(0x42), 64, 48);
    ContextHolder second;
    ASSERT_TRUE(D3DUCreateContextWindowed(fakeWindow(0x42), 1, 1, 0, true, &second.context));
    drawAndCheck(second.context);
    platform::gfx::finishOpenGLEarly();
    EXPECT_TRUE(platform::gfx::earlyOpenGLReport().backendTaken);
}

TEST(EarlyOpenGLTest, StartUpThatNeverMakesADeviceGetsEverythingBack) {
    if (!freshProcess())
        GTEST_SKIP() << "needs a process of its own";
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::OpenGL);
    ASSERT_TRUE(platform::gfx::startOpenGLEarly());
    // Start-up ends here (say Packwell is missing): the thread is waited for and the renderer
    // it prepared is given back; nothing keeps the context current on another thread.
    platform::gfx::finishOpenGLEarly();
    platform::gfx::EarlyOpenGLReport report = platform::gfx::earlyOpenGLReport();
    EXPECT_TRUE(report.started);
    EXPECT_FALSE(report.backendWaiting);
    EXPECT_FALSE(report.backendTaken);
    platform::gfx::finishOpenGLEarly(); // a second call has nothing left to do

    // The context it made still serves a device made later, on another thread too.
    std::string why;
    if (!platform::gfx::openGLAvailable(&why))
        GTEST_SKIP() << "OpenGL through EGL is not available here: " << why;
    EXPECT_TRUE(platform::gfx::openGLContextMadeEarly());
    // Giving the renderer back made the context current here; a context is current on one
    // thread at a time, so this one lets go before the other draws.
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    std::thread([] {
        platform::gfx::setWindowClientSize(fakeWindow(0x43), 64, 48);
        ContextHolder h;
        ASSERT_TRUE(D3DUCreateContextWindowed(fakeWindow(0x43), 1, 1, 0, true, &h.context));
        drawAndCheck(h.context);
        h.context->Release();
        h.context = nullptr;
        // Let go of the context, as every thread that drew with it must before it ends.
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }).join();
    EXPECT_FALSE(platform::gfx::earlyOpenGLReport().backendTaken);
}

TEST(EarlyOpenGLTest, NothingStartsWhenOpenGLIsNotWhatDrawsOrIsSwitchedOff) {
    if (!freshProcess())
        GTEST_SKIP() << "needs a process of its own";
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
    EXPECT_FALSE(platform::gfx::startOpenGLEarly());
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::OpenGL);
    setenv("QUILLMERE_GFX_NO_OPENGL", "1", 1);
    EXPECT_FALSE(platform::gfx::startOpenGLEarly());
    unsetenv("QUILLMERE_GFX_NO_OPENGL");
    EXPECT_FALSE(platform::gfx::earlyOpenGLReport().started);
    platform::gfx::finishOpenGLEarly(); // nothing was started: returns at once

    // Without an early start the first device makes the context itself, on its own thread.
    platform::gfx::setWindowClientSize(fakeWindow(0x44), 64, 48);
    ContextHolder h;
    ASSERT_TRUE(D3DUCreateContextWindowed(fakeWindow(0x44), 1, 1, 0, true, &h.context));
    std::string why;
    if (!platform::gfx::openGLAvailable(&why))
        GTEST_SKIP() << "OpenGL through EGL is not available here: " << why;
    EXPECT_FALSE(platform::gfx::openGLContextMadeEarly());
    EXPECT_FALSE(platform::gfx::earlyOpenGLReport().backendTaken);
    drawAndCheck(h.context);
    // Once the context exists, an early start has nothing to do.
    EXPECT_FALSE(platform::gfx::startOpenGLEarly());
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
