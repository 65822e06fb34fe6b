// One million textured, lit triangles as triangle fans at 1024 x 768, drawn through the
// Direct3D layer (CPU lighting, batched to OpenGL) and, in the same run, by a plain OpenGL
// program from one vertex buffer with the same lighting in its vertex shader. Both read the
// finished frame back, as presenting does. Frames per second are the "fps" counters.

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <malloc.h>
#include <platform/D3DX.h>
#include <platform/GfxSupport.h>
#include <vector>

namespace {

// Both benchmarks draw into a frame of this size: the Direct3D target and depth surface, and the
// OpenGL attachments, viewport and read-back buffer.
constexpr int kWidth = 1024, kHeight = 768;
// Four vertices per quad make 2,000,000 vertices, or 72,000,000 bytes at 36 bytes each.
constexpr int kColumns = 1000, kRows = 500; // 500,000 quads = 1,000,000 triangles

// Field order and the 36-byte size follow D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE |
// D3DFVF_TEX1, because the Direct3D benchmark copies these records byte for byte into a vertex
// buffer of that format.
struct Vertex36 {
    float x, y, z, nx, ny, nz;
    DWORD colour;
    float u, v;
};

// The grid of quads over the view, each quad a fan of four vertices; normals tilt a little
// so the lighting varies.
std::vector<Vertex36> makeScene() {
    std::vector<Vertex36> v;
    v.reserve(std::size_t(kColumns) * kRows * 4);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Corners run around the quad, (0,0), (1,0), (1,1), (0,1), so a fan from the first
            // corner covers it with triangles 0-1-2 and 0-2-3.
            const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& k : corner) {
                // u and t run from 0 to 1 across the grid; corner (1,0) of column 999 gives u =
                // 1000 / 1000 = 1.
                const float u = float(c + k[0]) / kColumns, t = float(r + k[1]) / kRows;
                // At u = t = 0 the unnormalised normal is (0, 0.3, -1) and len = sqrt(1.09), about
                // 1.044, so it faces -z and tilts toward +y.
                const float nx = std::sin(u * 20.0f) * 0.3f, ny = std::cos(t * 20.0f) * 0.3f;
                const float len = std::sqrt(nx * nx + ny * ny + 1.0f);
                // u maps to x from -1 to 1 and t to y from 1 down to -1, all at z = 1; the colour
                // is opaque white and texture coordinates run from 0 to 16.
                v.push_back({-1.0f + 2.0f * u, 1.0f - 2.0f * t, 1.0f, nx / len, ny / len, -1.0f / len,
                             0xFFFFFFFF, u * 16.0f, t * 16.0f});
            }
        }
    return v;
}

const std::vector<Vertex36>& scene() {
    // Built on first call and kept for the process, so both benchmarks draw the same vertices and
    // the build cost falls before any timed loop.
    static const std::vector<Vertex36> s = makeScene();
    return s;
}

void BM_Direct3DLayer(benchmark::State& state) {
    std::string why;
    // The backend is chosen before any DirectDraw object is created; without OpenGL the benchmark
    // is skipped with the reason openGLAvailable wrote.
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::OpenGL);
    if (!platform::gfx::openGLAvailable(&why)) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    IDirectDraw7* dd = nullptr;
    // Builds the chain the layer draws through: DirectDraw object, render target, depth surface
    // attached to it, Direct3D interface, and a HAL device on the target.
    DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = kWidth;
    desc.dwHeight = kHeight;
    // The target needs DDSCAPS_3DDEVICE to take a device; the depth surface reuses this
    // description with only the caps changed, so both are 1024 x 768.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7 *target = nullptr, *depth = nullptr;
    dd->CreateSurface(&desc, &target, nullptr);
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    dd->CreateSurface(&desc, &depth, nullptr);
    target->AddAttachedSurface(depth);
    IDirect3D7* d3d = nullptr;
    dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d));
    IDirect3DDevice7* device = nullptr;
    d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device);

    const auto& verts = scene();
    // Aggregate order is dwSize, dwCaps, dwFVF, dwNumVertices; the buffer holds all 2,000,000
    // vertices.
    D3DVERTEXBUFFERDESC vbDesc{sizeof vbDesc, D3DVBCAPS_SYSTEMMEMORY,
                               D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                               DWORD(verts.size())};
    IDirect3DVertexBuffer7* vb = nullptr;
    d3d->CreateVertexBuffer(&vbDesc, &vb, 0);
    void* data = nullptr;
    // Filled once outside the timed loop, so only drawing and read-back are measured.
    vb->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY, &data, nullptr);
    std::memcpy(data, verts.data(), verts.size() * sizeof(Vertex36));
    vb->Unlock();

    // Passed by pointer so D3DXCreateTexture can adjust them; the texel loop below assumes a 64 x
    // 64 A8R8G8B8 result.
    DWORD flags = D3DX_TEXTURE_NOMIPMAP, w = 64, h = 64, levels = 1;
    D3DX_SURFACEFORMAT format = D3DX_SF_A8R8G8B8;
    IDirectDrawSurface7* texture = nullptr;
    D3DXCreateTexture(device, &flags, &w, &h, &format, nullptr, &texture, &levels);
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    texture->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    // An 8 x 8 checker: (x / 8 + y / 8) % 2 is 1 at x = 8, y = 0, giving 0xFF4060A0. Rows are
    // reached through lPitch, which may exceed 64 × 4 bytes.
    for (DWORD y = 0; y < 64; ++y)
        for (DWORD x = 0; x < 64; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.lpSurface) +
                                             y * locked.lPitch)[x] =
                ((x / 8 + y / 8) % 2) ? 0xFF4060A0 : 0xFFE0D0B0;
    texture->Unlock(nullptr);

    D3DXMATRIX proj;
    // A 2 x 2 orthographic view over the clip-space grid with depth 0 to 10, so the grid's z = 1
    // lands at depth 1 / 10 = 0.1.
    D3DXMatrixOrthoLH(&proj, 2, 2, 0, 10);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    D3DMATERIAL7 m{};
    m.diffuse = m.ambient = {1, 1, 1, 1};
    device->SetMaterial(&m);
    // Lit diffuse comes from the white material, not from the vertex colour.
    device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    // 0x20 is 32 / 255, about 0.125, the value the plain program gives uAmbient.
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF202020);
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_POINT;
    light.dcvDiffuse = {1, 0.9f, 0.8f, 0};
    // Position, colour and the constant and linear terms match the plain program's uniforms;
    // dvAttenuation2 stays 0, like uAtten.z.
    light.dvPosition = {0.3f, 0.2f, -1.0f};
    light.dvRange = 100;
    light.dvAttenuation0 = 0.5f;
    light.dvAttenuation1 = 0.3f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    // No culling, so neither winding is dropped, as in the plain program.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);

    // 500,000 fans, each drawn by its own call starting at vertex f × 4, so each frame makes
    // 500,000 DrawPrimitiveVB calls.
    const DWORD fans = DWORD(verts.size() / 4);
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        for (DWORD f = 0; f < fans; ++f)
            device->DrawPrimitiveVB(D3DPT_TRIANGLEFAN, vb, f * 4, 4, 0);
        device->EndScene();
        DDSURFACEDESC2 frame{};
        frame.dwSize = sizeof frame;
        target->Lock(nullptr, &frame, DDLOCK_WAIT | DDLOCK_READONLY, nullptr); // fetches the frame
        // Reading one byte keeps the lock's result in use, so the read-back cannot be optimised
        // away.
        benchmark::DoNotOptimize(*static_cast<std::uint8_t*>(frame.lpSurface));
        target->Unlock(nullptr);
    }
    // A rate counter divides the iteration count by elapsed seconds, giving frames per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(fans) * 2;
    // Releases in exactly the reverse order of creation, from the texture back to the DirectDraw
    // object.
    for (IUnknown* p :
         {static_cast<IUnknown*>(texture), static_cast<IUnknown*>(vb), static_cast<IUnknown*>(device),
          static_cast<IUnknown*>(d3d), static_cast<IUnknown*>(depth), static_cast<IUnknown*>(target),
          static_cast<IUnknown*>(dd)})
        p->Release();
}

// Lights each vertex like the Direct3D point light: nl is the clamped cosine between normal and
// light direction and att = 1 / (0.5 + 0.3 dist + 0 dist²); at (0.3, 0.2, 1), dist = 2 and att = 1
// / 1.1, about 0.91. Position negates y and maps z = 1 to -0.6.
const char* kPlainVertex = R"(#version 130
in vec3 aPos; in vec3 aNormal; in vec2 aTex;
uniform vec3 uLightPos; uniform vec3 uLightColour; uniform vec3 uAmbient; uniform vec3 uAtten;
out vec4 vColour; out vec2 vTex;
void main() {
    vec3 d = uLightPos - aPos;
    float dist = length(d);
    float nl = max(dot(aNormal, d / dist), 0.0);
    float att = 1.0 / (uAtten.x + uAtten.y * dist + uAtten.z * dist * dist);
    vColour = vec4(clamp(uAmbient + uLightColour * nl * att, 0.0, 1.0), 1.0);
    vTex = aTex;
    gl_Position = vec4(aPos.x, -aPos.y, aPos.z * 0.2 * 2.0 - 1.0, 1.0);
}
)";
const char* kPlainFragment = R"(#version 130
in vec4 vColour; in vec2 vTex; uniform sampler2D uTex; out vec4 fragColor;
void main() { fragColor = texture(uTex, vTex) * vColour; }
)";

void BM_PlainOpenGL(benchmark::State& state) {
    // Looked up at run time; if it is missing, or the surfaceless display or desktop OpenGL cannot
    // be set up, the benchmark is skipped.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        state.SkipWithError("no EGL surfaceless display");
        return;
    }
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                              3,
                              EGL_CONTEXT_MINOR_VERSION,
                              3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                              EGL_NONE};
    // No config and no surface: the context is current with no default framebuffer, so all drawing
    // goes to the framebuffer object made below.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // One vertex buffer: the same quads as triangles (position, normal, texture pair).
    const auto& verts = scene();
    std::vector<float> tri;
    // 500,000 quads × 6 vertices × 8 floats = 24,000,000 floats.
    tri.reserve(verts.size() / 4 * 6 * 8);
    for (std::size_t q = 0; q < verts.size(); q += 4)
        for (int k : {0, 1, 2, 0, 2, 3}) {
            const Vertex36& v = verts[q + std::size_t(k)];
            tri.insert(tri.end(), {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v});
        }
    GLuint fbo, colour, depthRb, vbo, vao, tex;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    // Colour attachment with no initial data; a 24-bit depth renderbuffer follows so depth testing
    // has a buffer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    std::vector<std::uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            texels[std::size_t(y * 64 + x)] = ((x / 8 + y / 8) % 2) ? 0xFF4060A0 : 0xFFE0D0B0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // With GL_BGRA and GL_UNSIGNED_INT_8_8_8_8_REV each 32-bit texel reads as alpha in the top
    // byte, then red, green, blue: the same 0xAARRGGBB words the Direct3D texture gets.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLuint program = glCreateProgram();
    for (auto [type, src] : {std::pair{GLenum(GL_VERTEX_SHADER), kPlainVertex},
                             std::pair{GLenum(GL_FRAGMENT_SHADER), kPlainFragment}}) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        glAttachShader(program, s);
    }
    // Locations bound before linking take effect at link time and fix aPos, aNormal and aTex at 0,
    // 1 and 2, the indices the attribute pointers use.
    glBindAttribLocation(program, 0, "aPos");
    glBindAttribLocation(program, 1, "aNormal");
    glBindAttribLocation(program, 2, "aTex");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform3f(glGetUniformLocation(program, "uLightPos"), 0.3f, 0.2f, -1.0f);
    glUniform3f(glGetUniformLocation(program, "uLightColour"), 1, 0.9f, 0.8f);
    glUniform3f(glGetUniformLocation(program, "uAmbient"), 0.125f, 0.125f, 0.125f);
    glUniform3f(glGetUniformLocation(program, "uAtten"), 0.5f, 0.3f, 0.0f);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(tri.size() * sizeof(float)), tri.data(), GL_STATIC_DRAW);
    for (GLuint i = 0; i < 3; ++i)
        glEnableVertexAttribArray(i);
    // Stride 32 is 8 floats per vertex: position at byte 0, normal at 12, texture pair at 24.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets later triangles at equal depth still pass the test.
    glDepthFunc(GL_LEQUAL);
    glViewport(0, 0, kWidth, kHeight);
    // 1024 × 768 × 4 = 3,145,728 bytes.
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
    // tri.size() / 8 is 3,000,000 vertices, which is 1,000,000 triangles.
    const GLsizei count = GLsizei(tri.size() / 8);
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, count);
        // Reads the whole frame back every iteration, as the Direct3D benchmark does by locking
        // its target.
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, frame.data());
        benchmark::DoNotOptimize(frame[0]);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(count / 3);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &tex);
    glDeleteTextures(1, &colour);
    glDeleteRenderbuffers(1, &depthRb);
    glDeleteFramebuffers(1, &fbo);
    glDeleteProgram(program);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
}

} // namespace

// Each runs for at least 3 seconds of wall-clock time, reported in milliseconds.
BENCHMARK(BM_Direct3DLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PlainOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
int main(int argc, char** argv) {
    // Mesa's software rasteriser allocates and frees large blocks every frame; with glibc's
    // defaults each comes fresh from the kernel (page faults, zeroing), and the figures then
    // depend on what ran before. Both programs run with large blocks kept in the heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // 1 << 30 is 1,073,741,824 bytes; allocations below the first threshold come from the heap,
    // and free memory at the heap top is given back only beyond the second.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Initialize takes the benchmark's own flags out of argv before the registered benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
