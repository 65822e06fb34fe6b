// The OpenGL backend: every render target is a framebuffer object in the process's one
// EGL context; the device's finished batches are drawn with one small shader that does
// Direct3D's two texture stages, alpha test and specular add. Direct3D's conventions are
// met at the edges: clip-space z 0..w is mapped to OpenGL's -w..w, and y is turned over so
// that framebuffer row 0 is the image's top row (reads need no flipping).

#define GL_GLEXT_PROTOTYPES 1
#include "BackendFactory.h"
#include "ClipCuller.h"
#include "GlContext.h"
#include "PixelFormat.h"
#include "Surface.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <platform/GfxSupport.h>
#include <string>
#include <utility>

namespace platform::gfx {

namespace {

const char* kVertexShader = R"(#version 130
in vec4 aPos;
in vec4 aDiffuse;
in vec4 aSpecular;
in vec2 aTex0;
in vec2 aTex1;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
void main() {
    gl_Position = vec4(aPos.x, -aPos.y, 2.0 * aPos.z - aPos.w, aPos.w);
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vTex0 = aTex0;
    vTex1 = aTex1;
}
)";

// The fragment shader's body. Each combination of stage operations, texturing, specular and
// alpha test gets a program of its own with these settings as constants, so the shader
// compiler folds away everything the state does not use (a software rasteriser runs every
// branch it keeps).
const char* kFragmentShader = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform vec4 uFactor;
uniform float uAlphaRef;
out vec4 fragColor;

vec4 arg(int a, vec4 current, vec4 tex) {
    int sel = a - (a / 16) * 16;
    vec4 r = vDiffuse;
    if (sel == 1) r = current;
    else if (sel == 2) r = tex;
    else if (sel == 3) r = uFactor;
    else if (sel == 4) r = vSpecular;
    if ((a / 16) - ((a / 16) / 2) * 2 == 1) r = vec4(1.0) - r;
    if ((a / 32) - ((a / 32) / 2) * 2 == 1) r = vec4(r.a);
    return r;
}

vec4 op(int o, vec4 a1, vec4 a2, vec4 tex, vec4 current) {
    if (o == 2) return a1;
    if (o == 3) return a2;
    if (o == 4) return a1 * a2;
    if (o == 5) return 2.0 * a1 * a2;
    if (o == 6) return 4.0 * a1 * a2;
    if (o == 7) return a1 + a2;
    if (o == 8) return a1 + a2 - vec4(0.5);
    if (o == 9) return 2.0 * (a1 + a2 - vec4(0.5));
    if (o == 10) return a1 - a2;
    if (o == 11) return a1 + a2 - a1 * a2;
    if (o == 12) return mix(a2, a1, vDiffuse.a);
    if (o == 13) return mix(a2, a1, tex.a);
    return a1;
}

vec4 stage(ivec3 c, ivec3 a, vec4 current, vec4 tex) {
    vec4 rgb = op(c.x, arg(c.y, current, tex), arg(c.z, current, tex), tex, current);
    float alpha = current.a;
    if (a.x != 1)
        alpha = op(a.x, arg(a.y, current, tex), arg(a.z, current, tex), tex, current).a;
    return clamp(vec4(rgb.rgb, alpha), 0.0, 1.0);
}

bool passes(int f, float a, float ref) {
    if (f == 1) return false;
    if (f == 2) return a < ref;
    if (f == 3) return a == ref;
    if (f == 4) return a <= ref;
    if (f == 5) return a > ref;
    if (f == 6) return a != ref;
    if (f == 7) return a >= ref;
    return true;
}

void main() {
    vec4 current = vDiffuse;
    if (uColor0.x != 1) {
        vec4 t0 = uHasTex0 != 0 ? texture(uTex0, vTex0) : vec4(1.0);
        current = stage(uColor0, uAlpha0, current, t0);
        if (uColor1.x != 1) {
            vec4 t1 = uHasTex1 != 0 ? texture(uTex1, vTex1) : vec4(1.0);
            current = stage(uColor1, uAlpha1, current, t1);
        }
    }
    if (uSpecular != 0)
        current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);
    // The reference is compared as Direct3D does, on the 8-bit alpha.
    if (uAlphaFunc != 0 && !passes(uAlphaFunc, floor(current.a * 255.0 + 0.5), uAlphaRef))
        discard;
    fragColor = current;
}
)";

struct TargetData final : SurfaceBackendData {
    GLuint fbo = 0, colour = 0;
    Surface* depth = nullptr;
    GLuint depthRb = 0;
    std::uint64_t uploadedVersion = 0;
    bool complete = false; // the framebuffer's status, asked again whenever an attachment changes
    bool statusKnown = false;
    ~TargetData() override {
        GlContext::instance().makeCurrent();
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
    }
};

struct DepthData final : SurfaceBackendData {
    GLuint rb = 0;
    ~DepthData() override {
        GlContext::instance().makeCurrent();
        glDeleteRenderbuffers(1, &rb);
    }
};

struct TextureData final : SurfaceBackendData {
    GLuint tex = 0;
    std::uint64_t version = 0;
    int levels = 1;
    GLint mag = -1, min = -1, wrapS = -1, wrapT = -1;
    ~TextureData() override {
        GlContext::instance().makeCurrent();
        glDeleteTextures(1, &tex);
    }
};

GLenum compareFunc(DWORD f) {
    switch (f) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum blendFactor(DWORD b) {
    switch (b) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLint wrapMode(DWORD a) {
    switch (a) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

struct UploadFormat {
    GLint internal;
    GLenum format, type;
};

UploadFormat uploadFormat(PixelFormat f) {
    switch (f) {
    case PixelFormat::A8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case PixelFormat::X8R8G8B8:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case PixelFormat::R5G6B5:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case PixelFormat::A1R5G5B5:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case PixelFormat::X1R5G5B5:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case PixelFormat::A4R4G4B4:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case PixelFormat::X4R4G4B4:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    default:
        return {0, 0, 0};
    }
}

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

class GlBackend final : public Backend {
public:
    GlBackend() {
        GlContext::instance().makeCurrent();
        m_vertexShader = compile(GL_VERTEX_SHADER, kVertexShader);
        ProgramKey standard{};
        standard[2] = D3DTOP_MODULATE, standard[5] = D3DTOP_SELECTARG1, standard[8] = D3DTOP_DISABLE;
        standard[11] = D3DTOP_DISABLE;
        m_ok = program(standard) != nullptr;
        {
            Stream& st = m_stream;
            glGenVertexArrays(1, &st.vao);
            glGenBuffers(1, &st.vbo);
            glGenBuffers(1, &st.ibo);
            glBindVertexArray(st.vao);
            glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, st.ibo); // kept by the vertex array
            const GLsizei stride = sizeof(GpuVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(20));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
            glEnableVertexAttribArray(4);
            glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
        }
    }
    ~GlBackend() override {
        GlContext::instance().makeCurrent();
        {
            Stream& st = m_stream;
            glDeleteBuffers(1, &st.vbo);
            glDeleteBuffers(1, &st.ibo);
            glDeleteVertexArrays(1, &st.vao);
        }
        for (auto& [key, p] : m_programs)
            glDeleteProgram(p.id);
        glDeleteShader(m_vertexShader);
    }
    bool ok() const { return m_ok; }

    std::string name() const override { return "opengl"; }

    void clear(Surface& target, Surface* depth, const std::vector<D3DRECT>& rects, DWORD flags,
               D3DCOLOR colour, float z) override {
        GlContext::instance().makeCurrent();
        // A clear of the whole picture replaces what the memory holds: it is not uploaded first.
        const bool whole = (flags & D3DCLEAR_TARGET) && coversWhole(target, rects);
        if (!bindTarget(target, depth ? depth : target.depthBuffer(), whole))
            return;
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET) {
            mask |= GL_COLOR_BUFFER_BIT;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(float((colour >> 16) & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
                         float(colour & 255) / 255.0f, float(colour >> 24) / 255.0f);
        }
        if (depth) {
            mask |= GL_DEPTH_BUFFER_BIT;
            glDepthMask(GL_TRUE);
            glClearDepth(z);
        }
        glEnable(GL_SCISSOR_TEST);
        for (const D3DRECT& r : rects) {
            glScissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
            glClear(mask);
        }
        glDisable(GL_SCISSOR_TEST);
        if (!(flags & D3DCLEAR_TARGET))
            return;
        if (!(whole && clearMemoryToo(target, colour)))
            target.markGpuWritten();
    }

    GpuVertex* mapVertices(std::size_t count) override {
        GlContext::instance().makeCurrent();
        unmapVertices();
        const std::size_t bytes = count * sizeof(GpuVertex);
        if (!bytes)
            return nullptr;
        glBindVertexArray(m_stream.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_stream.vbo);
        reserve(GL_ARRAY_BUFFER, m_stream.vertexCapacity, bytes);
        // The old contents are given up, so the driver never waits for draws still reading them.
        m_mapped = static_cast<GpuVertex*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes),
                                                            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        return m_mapped;
    }

    void draw(const DrawState& s, PrimitiveClass primitive, const GpuVertex* v, std::size_t vertexCount,
              const std::uint8_t* outside, const std::uint32_t* indices, std::size_t count) override {
        GlContext::instance().makeCurrent();
        // The device wrote this batch's vertices straight into the buffer (none left to upload),
        // or into memory of its own.
        const bool inBuffer = v && v == m_mapped;
        // A mapping that lost its contents (the driver may lose them on a screen mode change)
        // leaves nothing to draw this time; the next frame writes them again.
        if (!unmapVertices() && inBuffer)
            return;
        if (!bindTarget(*s.target, s.depth))
            return;
        glViewport(GLint(s.viewport.dwX), GLint(s.viewport.dwY), GLsizei(s.viewport.dwWidth),
                   GLsizei(s.viewport.dwHeight));
        glDepthRange(s.viewport.dvMinZ, s.viewport.dvMaxZ);
        if (s.zEnable && s.depth) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(compareFunc(s.zFunc));
            glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // Framebuffer rows run top-down like Direct3D's screen, which turns OpenGL's idea of
        // winding over: a triangle clockwise on screen counts as counter-clockwise here.
        if (s.cullMode == D3DCULL_CW || s.cullMode == D3DCULL_CCW) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(s.cullMode == D3DCULL_CW ? GL_CW : GL_CCW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glPolygonMode(GL_FRONT_AND_BACK, s.fillMode == D3DFILL_WIREFRAME ? GL_LINE
                                         : s.fillMode == D3DFILL_POINT   ? GL_POINT
                                                                         : GL_FILL);
        if (s.blend) {
            glEnable(GL_BLEND);
            if (s.srcBlend == D3DBLEND_BOTHSRCALPHA)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else if (s.srcBlend == D3DBLEND_BOTHINVSRCALPHA)
                glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
            else
                glBlendFunc(blendFactor(s.srcBlend), blendFactor(s.destBlend));
        } else {
            glDisable(GL_BLEND);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

        const bool tex0 = s.stage[0].colorOp != D3DTOP_DISABLE && bindTexture(0, s.texture[0], s.stage[0]);
        const bool tex1 = s.stage[1].colorOp != D3DTOP_DISABLE && bindTexture(1, s.texture[1], s.stage[1]);
        const StageState& a = s.stage[0];
        const StageState& b = s.stage[1];
        const ProgramKey key = {
            int(tex0),        int(tex1),        int(a.colorOp),     int(a.colorArg1),
            int(a.colorArg2), int(a.alphaOp),   int(a.alphaArg1),   int(a.alphaArg2),
            int(b.colorOp),   int(b.colorArg1), int(b.colorArg2),   int(b.alphaOp),
            int(b.alphaArg1), int(b.alphaArg2), s.specular ? 1 : 0, s.alphaTest ? int(s.alphaFunc) : 0};
        const Program* p = program(key);
        if (!p)
            return;
        glUseProgram(p->id);
        const D3DCOLOR f = s.textureFactor;
        glUniform4f(p->factor, float((f >> 16) & 255) / 255.0f, float((f >> 8) & 255) / 255.0f,
                    float(f & 255) / 255.0f, float(f >> 24) / 255.0f);
        glUniform1f(p->alphaRef, float(s.alphaRef));

        // Primitives wholly outside the view volume would be clipped away to nothing: they
        // are left out here, so the rasteriser neither transforms nor clips them.
        // (Vertices in the buffer can no longer be read here: without their planes every
        // primitive is drawn, and the rasteriser clips.)
        const std::size_t corners = inBuffer && !outside                     ? 0
                                    : primitive == PrimitiveClass::Triangles ? 3
                                    : primitive == PrimitiveClass::Lines     ? 2
                                                                             : 0;
        count = m_culler.cull(v, vertexCount, outside, indices, count, corners);
        if (!count)
            return;
        // Every device shares the one context: another device's buffers may be bound (or
        // deleted with it) since this device last drew, so its own are bound again.
        glBindVertexArray(m_stream.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_stream.vbo);
        if (!inBuffer) {
            const std::size_t bytes = vertexCount * sizeof(GpuVertex);
            reserve(GL_ARRAY_BUFFER, m_stream.vertexCapacity, bytes);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), v);
        }
        // The kept indices are written straight into the index buffer, by the pool's threads.
        const std::size_t indexBytes = count * sizeof(std::uint32_t);
        reserve(GL_ELEMENT_ARRAY_BUFFER, m_stream.indexCapacity, indexBytes);
        auto* kept =
            static_cast<std::uint32_t*>(glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes),
                                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        if (kept)
            m_culler.write(kept);
        if (!kept || glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER) != GL_TRUE) {
            m_keptIndices.resize(count);
            m_culler.write(m_keptIndices.data());
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), m_keptIndices.data());
        }
        const GLenum mode = primitive == PrimitiveClass::Triangles ? GL_TRIANGLES
                            : primitive == PrimitiveClass::Lines   ? GL_LINES
                                                                   : GL_POINTS;
        glDrawRangeElements(mode, 0, GLuint(vertexCount ? vertexCount - 1 : 0), GLsizei(count),
                            GL_UNSIGNED_INT, nullptr);
    }

    void readBack(Surface& target) override {
        auto* data = dynamic_cast<TargetData*>(target.backendData().get());
        if (!data)
            return;
        GlContext::instance().makeCurrent();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, data->fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(target.pitch() / 4));
        glReadPixels(0, 0, GLsizei(target.width()), GLsizei(target.height()), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, target.bits());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        if (target.format() == PixelFormat::X8R8G8B8) {
            // Two pixels at a time, with the sizes read once (a store through the pixel pointer
            // could change the surface's fields as far as the compiler knows).
            const std::size_t width = target.width(), height = target.height(), pitch = target.pitch();
            std::uint8_t* const bits = target.bits();
            for (std::size_t y = 0; y < height; ++y) {
                std::uint8_t* row = bits + y * pitch;
                std::size_t x = 0;
                for (; x + 2 <= width; x += 2) {
                    std::uint64_t v;
                    std::memcpy(&v, row + x * 4, 8);
                    v |= 0xFF000000FF000000u;
                    std::memcpy(row + x * 4, &v, 8);
                }
                if (x < width) {
                    std::uint32_t v;
                    std::memcpy(&v, row + x * 4, 4);
                    v |= 0xFF000000u;
                    std::memcpy(row + x * 4, &v, 4);
                }
            }
        }
        data->uploadedVersion = target.version();
    }

private:
    // Binds the target's framebuffer, its memory uploaded when that is newer, unless the
    // caller is about to replace every pixel (`replacing`).
    bool bindTarget(Surface& target, Surface* depth, bool replacing = false) {
        auto& slot = target.backendData();
        auto* data = dynamic_cast<TargetData*>(slot.get());
        if (!data) {
            auto fresh = std::make_unique<TargetData>();
            glGenTextures(1, &fresh->colour);
            glBindTexture(GL_TEXTURE_2D, fresh->colour);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(target.width()), GLsizei(target.height()), 0,
                         GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glGenFramebuffers(1, &fresh->fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fresh->fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fresh->colour, 0);
            data = fresh.get();
            slot = std::move(fresh);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, data->fbo);
        GLuint rb = 0;
        if (depth) {
            auto& dslot = depth->backendData();
            auto* d = dynamic_cast<DepthData*>(dslot.get());
            if (!d) {
                auto fresh = std::make_unique<DepthData>();
                glGenRenderbuffers(1, &fresh->rb);
                glBindRenderbuffer(GL_RENDERBUFFER, fresh->rb);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(depth->width()),
                                      GLsizei(depth->height()));
                d = fresh.get();
                dslot = std::move(fresh);
            }
            rb = d->rb;
        }
        if (depth != data->depth || rb != data->depthRb) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
            data->depth = depth;
            data->depthRb = rb;
            data->statusKnown = false;
        }
        if (!data->statusKnown) {
            data->complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            data->statusKnown = true;
        }
        if (!data->complete)
            return false;
        if (replacing) {
            data->uploadedVersion = target.version();
        } else if (!target.gpuNewer() && target.version() != data->uploadedVersion) {
            glBindTexture(GL_TEXTURE_2D, data->colour);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(target.pitch() / 4));
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(target.width()), GLsizei(target.height()),
                            GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, target.bits());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            data->uploadedVersion = target.version();
        }
        return true;
    }

    // A clear of the whole picture is also written to its memory, as a read-back would find
    // it, so the next access from the CPU (the grid and titles drawn over a fresh frame, a
    // lock) reads nothing back. The front buffer is left to the read-back: writing its memory
    // is presenting it.
    static bool clearMemoryToo(Surface& target, D3DCOLOR colour) {
        const PixelFormat format = target.format();
        auto* data = dynamic_cast<TargetData*>(target.backendData().get());
        if (!data || target.isPrimary() ||
            (format != PixelFormat::X8R8G8B8 && format != PixelFormat::A8R8G8B8))
            return false;
        const std::uint32_t pixel = format == PixelFormat::X8R8G8B8 ? colour | 0xFF000000u : colour;
        const std::vector<std::uint32_t> row(target.width(), pixel);
        for (DWORD y = 0; y < target.height(); ++y)
            std::memcpy(target.bits() + std::size_t(y) * target.pitch(), row.data(), row.size() * 4);
        target.clearGpuNewer();
        data->uploadedVersion = target.version();
        return true;
    }

    static bool coversWhole(const Surface& target, const std::vector<D3DRECT>& rects) {
        return std::any_of(rects.begin(), rects.end(), [&](const D3DRECT& r) {
            return r.x1 <= 0 && r.y1 <= 0 && r.x2 >= LONG(target.width()) && r.y2 >= LONG(target.height());
        });
    }

    bool bindTexture(int unit, Surface* s, const StageState& st) {
        if (!s)
            return false;
        const UploadFormat uf = uploadFormat(s->format());
        if (!uf.internal)
            return false;
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        auto& slot = s->backendData();
        auto* data = dynamic_cast<TextureData*>(slot.get());
        if (!data) {
            auto fresh = std::make_unique<TextureData>();
            glGenTextures(1, &fresh->tex);
            data = fresh.get();
            slot = std::move(fresh);
        }
        glBindTexture(GL_TEXTURE_2D, data->tex);
        // A texture's pixels (all levels) are uploaded again whenever any level changed.
        std::uint64_t version = 0;
        int levels = 0;
        for (Surface* l = s; l; l = l->nextMipLevel())
            version += l->version(), ++levels;
        if (version != data->version) {
            const unsigned bpp = bytesPerPixel(s->format());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            int level = 0;
            for (Surface* l = s; l; l = l->nextMipLevel(), ++level) {
                if (l->gpuNewer()) {
                    readBack(*l);
                    l->clearGpuNewer();
                }
                glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l->pitch() / bpp));
                glTexImage2D(GL_TEXTURE_2D, level, uf.internal, GLsizei(l->width()), GLsizei(l->height()), 0,
                             uf.format, uf.type, l->bits());
            }
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
            data->version = version;
            data->levels = levels;
            data->mag = data->min = data->wrapS = data->wrapT = -1;
        }
        const bool linearMag = st.magFilter != D3DTFG_POINT;
        const bool linearMin = st.minFilter != D3DTFN_POINT;
        GLint min = linearMin ? GL_LINEAR : GL_NEAREST;
        if (data->levels > 1 && st.mipFilter == D3DTFP_POINT)
            min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (data->levels > 1 && st.mipFilter == D3DTFP_LINEAR)
            min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        const GLint mag = linearMag ? GL_LINEAR : GL_NEAREST;
        if (mag != data->mag)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, data->mag = mag);
        if (min != data->min)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, data->min = min);
        const GLint ws = wrapMode(st.addressU), wt = wrapMode(st.addressV);
        if (ws != data->wrapS)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, data->wrapS = ws);
        if (wt != data->wrapT)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, data->wrapT = wt);
        glActiveTexture(GL_TEXTURE0);
        return true;
    }

    // Gives the bound buffer storage for at least `bytes`. Storage is kept from batch to batch
    // (a fresh allocation per batch costs the driver page faults on every upload); it grows
    // by doubling, and is given back when a huge batch has passed.
    static void reserve(GLenum target, std::size_t& capacity, std::size_t bytes) {
        constexpr std::size_t kKeep = std::size_t(64) << 20;
        if (bytes <= capacity && (capacity <= kKeep || capacity <= 4 * bytes))
            return;
        capacity = std::max(bytes, std::min(capacity * 2, std::max(kKeep, 2 * bytes)));
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }

    // Ends the vertex buffer's mapping, if there is one; false when its contents were lost.
    bool unmapVertices() {
        if (!m_mapped)
            return true;
        m_mapped = nullptr;
        glBindVertexArray(m_stream.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_stream.vbo);
        return glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
    }

    ClipCuller m_culler;
    std::vector<std::uint32_t> m_keptIndices; // for when the index buffer cannot be mapped
    GpuVertex* m_mapped = nullptr;            // the vertex buffer's storage while mapped for the device

    struct Stream {
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::size_t vertexCapacity = 0, indexCapacity = 0; // bytes of storage the buffers have
    };
    Stream m_stream;
    // has texture 0 and 1, stage 0 colour and alpha (op, arg1, arg2), the same for stage 1,
    // specular, alpha function (0: no test)
    using ProgramKey = std::array<int, 16>;
    struct Program {
        GLuint id;
        GLint factor, alphaRef;
    };

    const Program* program(const ProgramKey& k) {
        auto it = m_programs.find(k);
        if (it != m_programs.end())
            return &it->second;
        char prelude[768];
        std::snprintf(prelude, sizeof prelude,
                      "#version 130\n"
                      "const int uHasTex0 = %d;\nconst int uHasTex1 = %d;\n"
                      "const ivec3 uColor0 = ivec3(%d, %d, %d);\nconst ivec3 uAlpha0 = ivec3(%d, %d, %d);\n"
                      "const ivec3 uColor1 = ivec3(%d, %d, %d);\nconst ivec3 uAlpha1 = ivec3(%d, %d, %d);\n"
                      "const int uSpecular = %d;\nconst int uAlphaFunc = %d;\n",
                      k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11], k[12], k[13],
                      k[14], k[15]);
        const std::string source = std::string(prelude) + kFragmentShader;
        const GLuint fs = compile(GL_FRAGMENT_SHADER, source.c_str());
        const GLuint id = glCreateProgram();
        glAttachShader(id, m_vertexShader);
        glAttachShader(id, fs);
        glBindAttribLocation(id, 0, "aPos");
        glBindAttribLocation(id, 1, "aDiffuse");
        glBindAttribLocation(id, 2, "aSpecular");
        glBindAttribLocation(id, 3, "aTex0");
        glBindAttribLocation(id, 4, "aTex1");
        glBindFragDataLocation(id, 0, "fragColor");
        glLinkProgram(id);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &linked);
        if (!linked) {
            glDeleteProgram(id);
            return nullptr;
        }
        glUseProgram(id);
        glUniform1i(glGetUniformLocation(id, "uTex0"), 0);
        glUniform1i(glGetUniformLocation(id, "uTex1"), 1);
        Program p{id, glGetUniformLocation(id, "uFactor"), glGetUniformLocation(id, "uAlphaRef")};
        return &m_programs.emplace(k, p).first->second;
    }

    GLuint m_vertexShader = 0;
    std::map<ProgramKey, Program> m_programs;
    bool m_ok = false;
};

// The backend the start-up thread made (its shaders compiled), until the first user takes it.
// A plain pointer: one nobody took is given back by finishOpenGLEarly, never by the exit's
// destructors, when the driver may be gone.
std::mutex g_preparedMutex;
GlBackend* g_prepared = nullptr;
bool g_preparedTaken = false;
bool g_earlyStarted = false;

std::shared_ptr<Backend> takePreparedBackend() {
    std::lock_guard lock(g_preparedMutex);
    if (!g_prepared)
        return nullptr;
    g_preparedTaken = true;
    return std::shared_ptr<Backend>(std::exchange(g_prepared, nullptr));
}

} // namespace

bool startOpenGLEarly() {
    if (defaultBackend() != BackendKind::OpenGL)
        return false;
    const char* off = std::getenv("QUILLMERE_GFX_NO_OPENGL");
    if (off && *off && std::strcmp(off, "0") != 0)
        return false;
    const bool started = GlContext::startOnThread([] {
        auto backend = std::make_unique<GlBackend>();
        if (!backend->ok())
            return;
        std::lock_guard lock(g_preparedMutex);
        delete std::exchange(g_prepared, backend.release());
    });
    if (started) {
        std::lock_guard lock(g_preparedMutex);
        g_earlyStarted = true;
    }
    return started;
}

void waitForOpenGLEarly() {
    GlContext::waitForThread();
}

void finishOpenGLEarly() {
    GlContext::joinThread();
    // Made for a renderer that never came (start-up ended first): its objects go with it now.
    std::shared_ptr<Backend> unused = takePreparedBackend();
    std::lock_guard lock(g_preparedMutex);
    if (unused)
        g_preparedTaken = false;
}

EarlyOpenGLReport earlyOpenGLReport() {
    EarlyOpenGLReport report;
    std::lock_guard lock(g_preparedMutex);
    report.started = g_earlyStarted;
    report.backendWaiting = g_prepared != nullptr;
    report.backendTaken = g_preparedTaken;
    return report;
}

bool openGLContextMadeEarly() {
    return GlContext::instance().madeOnThread();
}

std::shared_ptr<Backend> createOpenGLBackend(std::string* reason) {
    GlContext& context = GlContext::instance();
    if (!context.ok()) {
        if (reason)
            *reason = context.failure();
        return nullptr;
    }
    if (std::shared_ptr<Backend> prepared = takePreparedBackend())
        return prepared;
    auto backend = std::make_shared<GlBackend>();
    if (!backend->ok()) {
        if (reason)
            *reason = "the renderer's shaders did not link";
        return nullptr;
    }
    return backend;
}

bool openGLAvailable(std::string* reason) {
    std::string why;
    const bool ok = createOpenGLBackend(&why) != nullptr;
    if (reason)
        *reason = why;
    return ok;
}

std::string openGLRenderer() {
    return GlContext::instance().renderer();
}

} // namespace platform::gfx
