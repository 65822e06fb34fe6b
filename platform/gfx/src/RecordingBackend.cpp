// The recording backend: rasterises nothing, writes every call and batch to a process-wide
// log, and keeps the vertices of each batch so tests can check transform and lighting
// without any GPU. Clears fill the target's memory so GDI drawing and presenting still
// show something sensible.

#include "BackendFactory.h"
#include "PixelFormat.h"
#include "Surface.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform::gfx {

namespace {

// The shared record behind every RecordingBackend; `calls` and `draws` are only touched with
// `mutex` held.
struct Log {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<RecordedDraw> draws;
};

// A function-local static, so it is built on first use, and every backend instance writes to the
// same log.
Log& log() {
    static Log l;
    return l;
}

class RecordingBackend final : public Backend {
public:
    std::string name() const override { return "recording"; }
    bool recordsCalls() const override { return true; }
    void note(const std::string& text) override {
        std::lock_guard lock(log().mutex);
        log().calls.push_back(text);
    }
    void clear(Surface& target, Surface* depth, const std::vector<D3DRECT>& rects, DWORD flags,
               D3DCOLOR colour, float z) override {
        // snprintf truncates a line longer than the 96-byte buffer rather than overflowing it.
        char text[96];
        std::snprintf(text, sizeof text, "clear rects=%zu target=%d depth=%d colour=0x%08X z=%g",
                      rects.size(), (flags & D3DCLEAR_TARGET) ? 1 : 0, depth ? 1 : 0, colour, double(z));
        note(text);
        // Only colour clears touch memory; depth and stencil clears exist only in the log.
        if (!(flags & D3DCLEAR_TARGET))
            return;
        const unsigned bpp = bytesPerPixel(target.format());
        // Each pixel is encoded in the target's format at row y times pitch, plus x times bytes
        // per pixel. The rectangles are used as given, without clipping.
        for (const D3DRECT& r : rects)
            for (LONG y = r.y1; y < r.y2; ++y)
                for (LONG x = r.x1; x < r.x2; ++x)
                    encodePixel(target.format(), colour,
                                target.bits() + std::size_t(y) * target.pitch() + std::size_t(x) * bpp);
        // Raises the surface's version and, for a primary surface, reports the change, so
        // presenting picks up the cleared pixels.
        target.markCpuWritten();
    }
    // Vertices are stored de-indexed, one per index. For example, a quad drawn with 6 indices over
    // 4 vertices is recorded as 6 vertices.
    void draw(const DrawState& s, PrimitiveClass primitive, const GpuVertex* v, std::size_t,
              const std::uint8_t*, const std::uint32_t* indices, std::size_t count) override {
        RecordedDraw d;
        // Every primitive class other than triangles and lines is recorded as "points".
        d.primitive = primitive == PrimitiveClass::Triangles ? "triangles"
                      : primitive == PrimitiveClass::Lines   ? "lines"
                                                             : "points";
        d.vertices.resize(count);
        // The byte copy below relies on RecordedVertex and GpuVertex sharing one size.
        static_assert(sizeof(RecordedVertex) == sizeof(GpuVertex));
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(&d.vertices[i], &v[indices[i]], sizeof(GpuVertex));
        // Only a chosen subset of the draw state is copied into the record, enough for tests to
        // check culling, depth, blending and the first texture stages.
        d.cullMode = s.cullMode, d.fillMode = s.fillMode, d.zEnable = s.zEnable, d.zFunc = s.zFunc;
        d.zWrite = s.zWrite, d.alphaBlend = s.blend, d.srcBlend = s.srcBlend, d.destBlend = s.destBlend;
        d.alphaTest = s.alphaTest, d.colorOp0 = s.stage[0].colorOp, d.alphaOp0 = s.stage[0].alphaOp;
        d.colorOp1 = s.stage[1].colorOp, d.textured0 = s.texture[0] != nullptr;
        char text[128];
        std::snprintf(text, sizeof text, "draw %s vertices=%zu cull=%u fill=%u colorop0=%u",
                      d.primitive.c_str(), count, s.cullMode, s.fillMode, s.stage[0].colorOp);
        // note() takes the log mutex itself, and std::mutex is not recursive, so the lock for
        // `draws` is taken only after note() returns.
        note(text);
        std::lock_guard lock(log().mutex);
        log().draws.push_back(std::move(d));
    }
    // Nothing is ever drawn off the CPU, so surface memory is already current and there is nothing
    // to read back.
    void readBack(Surface&) override {}
};

} // namespace

std::shared_ptr<Backend> createRecordingBackend() {
    return std::make_shared<RecordingBackend>();
}

// Returns a copy taken under the lock, so the caller can read it while drawing goes on.
std::vector<std::string> recordedCalls() {
    std::lock_guard lock(log().mutex);
    return log().calls;
}

std::vector<RecordedDraw> recordedDraws() {
    std::lock_guard lock(log().mutex);
    return log().draws;
}

// Empties both lists at once under one lock, so no reader sees calls without their draws.
void clearRecording() {
    std::lock_guard lock(log().mutex);
    log().calls.clear();
    log().draws.clear();
}

} // namespace platform::gfx
