#pragma once

// Services of the graphics layer that have no Direct3D counterpart: which backend new
// objects draw with, the recording backend's log for call-order tests, the hook through
// which the layer's message boxes reach the user interface, and pixel access for probes.

#include <QImage>
#include <functional>
#include <platform/Direct3D.h>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

enum class BackendKind {
    OpenGL,    // Mesa/any OpenGL through EGL, off-screen; the real one
    Recording, // logs calls and draws, rasterises nothing (clears fill the target in memory)
};

// The backend for DirectDraw objects made from now on. The default is OpenGL, or what
// QUILLMERE_GFX_BACKEND ("opengl" or "recording") says.
QM_GFX_API void setDefaultBackend(BackendKind kind);
QM_GFX_API BackendKind defaultBackend();

// ---- Early start ---------------------------------------------------------------------------
// Loading the OpenGL driver and compiling the renderer's shaders takes long on a software
// renderer. A program calls startOpenGLEarly first thing: a thread of its own makes the
// context and the renderer's shaders while the program goes on, and the first device made
// afterwards takes both over (waiting for the thread if it has not finished). Nothing starts
// when OpenGL is switched off or not the default backend, or the context exists already;
// false then. finishOpenGLEarly waits for the thread and gives back what nobody took; a
// program that started it calls it before it ends, however start-up went.
QM_GFX_API bool startOpenGLEarly();
// Waits until the early start's thread has done its work (at once when none runs), from any
// thread; nothing is given back.
QM_GFX_API void waitForOpenGLEarly();
QM_GFX_API void finishOpenGLEarly();
struct EarlyOpenGLReport {
    bool started = false;        // startOpenGLEarly started the thread
    bool backendWaiting = false; // the renderer it prepared waits for its first device
    bool backendTaken = false;   // a device took it over
};
QM_GFX_API EarlyOpenGLReport earlyOpenGLReport();
// Whether the context in use was made by the early start's thread (makes it when there is none).
QM_GFX_API bool openGLContextMadeEarly();

// Whether OpenGL through EGL works on this machine; the reason when it does not.
QM_GFX_API bool openGLAvailable(std::string* reason = nullptr);
// "llvmpipe (LLVM 15...)", "" before the first use.
QM_GFX_API std::string openGLRenderer();

// ---- Recording backend ------------------------------------------------------------------
struct RecordedVertex {
    float x, y, z, w;
    D3DCOLOR diffuse, specular;
    float u0, v0, u1, v1;
};
struct RecordedDraw {
    std::string primitive; // "triangles", "lines", "points" (after fan/strip assembly)
    std::vector<RecordedVertex> vertices;
    DWORD cullMode, fillMode, zEnable, zFunc, zWrite;
    DWORD alphaBlend, srcBlend, destBlend, alphaTest;
    DWORD colorOp0, alphaOp0, colorOp1;
    bool textured0;
};
// Every call on a device of the recording backend ("SetRenderState(CULLMODE, 2)",
// "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", ...), and every batch it rasterised ("draw ...",
// "clear ..."), in order, process-wide.
QM_GFX_API std::vector<std::string> recordedCalls();
QM_GFX_API std::vector<RecordedDraw> recordedDraws();
QM_GFX_API void clearRecording();

// ---- Message boxes ----------------------------------------------------------------------
// The layer's own messages (and CDirectDrawCaps's) go through this hook; `type` and the
// answer are the window system's message-box numbers (MB_OK 0, MB_YESNO 4; IDOK 1, IDNO 7),
// which the user-interface layer defines. Without a hook the text goes to the debug output
// and the answer is IDOK (IDNO for a yes/no question): nothing ever waits for a person.
using MessageBoxHook = std::function<int(std::string_view text, std::string_view caption, UINT type)>;
QM_GFX_API MessageBoxHook setMessageBoxHook(MessageBoxHook hook);
QM_GFX_API int showMessageBox(std::string_view text, std::string_view caption, UINT type);

// ---- Pixels -------------------------------------------------------------------------------
// A copy of a surface's pixels as 0xAARRGGBB (what is drawn so far is fetched first).
QM_GFX_API QImage surfaceImage(IDirectDrawSurface7* surface);
// Marks every surface of a DirectDraw object lost, as a display change does (for tests of
// the restore paths).
QM_GFX_API void loseSurfaces(IDirectDraw7* directDraw);

} // namespace platform::gfx
