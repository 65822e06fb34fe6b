#pragma once

// Leaves out of a batch the primitives that lie wholly outside one plane of the view volume:
// a convex primitive lies in the half-space its corners lie in, so it could not draw a pixel,
// and the rasteriser would transform, set up and clip it to nothing.
// The kept primitives stay in their order, so depth ties and blending come out as before.
// Large batches are shared over the worker pool: the vertices in ranges, then the primitives
// in ranges whose kept indices are joined in order.

#include "Backend.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gfx {

class ClipCuller {
public:
    // Bits of the clip planes a clip-space vertex lies outside of (Direct3D's volume:
    // -w <= x, y <= w and 0 <= z <= w). A comparison with a value that is not a number is
    // false, so such a vertex counts as inside and its primitive is kept.
    static unsigned outside(const GpuVertex& p) {
        return unsigned(p.x < -p.w) | unsigned(p.x > p.w) << 1 | unsigned(p.y < -p.w) << 2 |
               unsigned(p.y > p.w) << 3 | unsigned(p.z < 0.0f) << 4 | unsigned(p.z > p.w) << 5;
    }

    // Finds the primitives of `corners` indices each that are not wholly outside one plane;
    // with `corners` 0 (points) every index is kept. `planes` holds each vertex's outside()
    // when the caller has it already; when it is null the vertices are classified here.
    // Returns how many indices are kept. `indices` and `planes` must stay until write().
    std::size_t cull(const GpuVertex* vertices, std::size_t vertexCount, const std::uint8_t* planes,
                     const std::uint32_t* indices, std::size_t count, std::size_t corners);
    // Writes the kept indices of the last cull(), in their order, to destination[0 .. kept):
    // straight into an upload buffer, which is only written.
    void write(std::uint32_t* destination) const;

    // Below this many vertices or primitives a batch is not shared out: handing the parts
    // to the pool would cost more than it saves.
    static constexpr std::size_t kMinPart = 16384;

private:
    template <typename Job> void forEachRange(const Job& job) const;
    template <bool Write> std::size_t scan(std::size_t begin, std::size_t end, std::uint32_t* out) const;
    template <std::size_t Corners, bool Write>
    std::size_t scanOf(std::size_t begin, std::size_t end, std::uint32_t* out) const;

    // Reused from batch to batch and only ever grown: written before it is read, so never
    // cleared.
    std::unique_ptr<std::uint8_t[]> m_outside; // per vertex, when the caller has none
    std::size_t m_outsideCapacity = 0;
    // The last batch culled, in ranges of primitives (one per part of the pool's work).
    const std::uint32_t* m_indices = nullptr;
    const std::uint8_t* m_planes = nullptr;
    std::size_t m_corners = 1, m_primitives = 0;
    unsigned m_parts = 1;
    std::vector<std::size_t> m_partKept; // indices each range keeps
};

} // namespace platform::gfx
