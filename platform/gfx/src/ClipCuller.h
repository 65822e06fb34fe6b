#pragma once

// Leaves out of a batch the primitives that lie wholly outside one plane of the view volume:
// the rasteriser would clip them away to nothing, after transforming and setting up each one.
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

    // Keeps the primitives of `corners` indices each that are not wholly outside one plane;
    // with `corners` 0 (points) every index is kept. `planes` holds each vertex's outside()
    // when the caller has it already; when it is null the vertices are
    // classified here. Returns how many indices were kept; they are at kept().
    std::size_t cull(const GpuVertex* vertices, std::size_t vertexCount, const std::uint8_t* planes,
                     const std::uint32_t* indices, std::size_t count, std::size_t corners);
    const std::uint32_t* kept() const { return m_kept; }

    // Below this many vertices or primitives a batch is not shared out: handing the parts
    // to the pool would cost more than it saves.
    static constexpr std::size_t kMinPart = 16384;

private:
    std::size_t keepRange(const std::uint8_t* planes, const std::uint32_t* indices, std::size_t begin,
                          std::size_t end, std::size_t corners);
    template <std::size_t Corners>
    std::size_t keepRangeOf(const std::uint8_t* planes, const std::uint32_t* indices, std::size_t begin,
                            std::size_t end);

    // Both are reused from batch to batch and only ever grow: they are written before they
    // are read, so they are never cleared.
    std::unique_ptr<std::uint8_t[]> m_outside; // per vertex, when the caller has none
    std::size_t m_outsideCapacity = 0;
    std::unique_ptr<std::uint32_t[]> m_indices; // the kept indices
    std::size_t m_indicesCapacity = 0;
    const std::uint32_t* m_kept = nullptr;
    std::vector<std::size_t> m_partKept; // indices each range kept, at the range's own start
};

} // namespace platform::gfx
