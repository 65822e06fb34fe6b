#pragma once

// Blocks of 64 KB up to LargeBlocks::kMinimum: the vertex buffers of a level's objects and
// modules, hundreds of them made at once when a level opens. Each one from the C heap is a fresh
// mapping of its own, paid for page by page on its first write; here they are cut from chunks of
// LargeBlocks (huge pages where the kernel has them, kept for reuse when handed back), so a level
// of 100 MB of such buffers costs a few dozen faults instead of tens of thousands.
//
// A block handed back serves the next request of its rounded size (an object moved or relit
// makes buffers of the sizes it had); a chunk whose blocks are all back goes back to LargeBlocks.
// Requests outside the range, every request once no chunk can be had, and every request under
// the memory checker get NULL: the caller then takes the C heap. Thread-safe.

#include <cstddef>
#include <platform/LargeBlocks.h>
#include <platform/PlatformApi.h>

namespace platform {

class QM_PLATFORM_API MediumBlocks {
public:
    static constexpr std::size_t kMinimum = std::size_t(64) << 10;
    static constexpr std::size_t kMaximum = LargeBlocks::kMinimum; // exclusive
    static constexpr std::size_t kGranule = 4096;                  // sizes are rounded up to it
    static constexpr std::size_t kChunk = 4 * LargeBlocks::kHugePage;

    // A block of at least `size` bytes (aligned as the C heap aligns its blocks, at least); NULL
    // when `size` is outside [kMinimum, kMaximum) or no chunk can be had.
    static void* allocate(std::size_t size) noexcept;
    // Hands back a block of allocate(); false, and nothing done, for NULL or any other pointer.
    static bool release(void* block) noexcept;
    static bool owns(const void* block) noexcept;

    struct Counts {
        std::size_t chunks = 0;  // chunks held now
        std::size_t live = 0;    // blocks handed out and not yet back
        std::size_t waiting = 0; // blocks back and waiting for a request of their size
        std::size_t reused = 0;  // requests served by a block that came back
    };
    static Counts counts() noexcept;
};

} // namespace platform
