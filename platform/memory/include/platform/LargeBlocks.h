#pragma once

// Large blocks of fresh memory: a decoded level, vertex buffers, whatever is written whole right
// after it is made. On these machines the first touch of a newly mapped page is the cost (about
// 10 ms per MB in 4 KB pages), so a large block is mapped on a huge-page boundary and advised for
// huge pages (one fault per 2 MB where the kernel has them), and a block handed back is kept for
// the next block of about its size instead of being unmapped: its pages are already there.
// Where the kernel offers no huge pages the block is an ordinary mapping; where no mapping can be
// made the C heap serves it. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <new>
#include <platform/PlatformApi.h>

namespace platform {

class QM_PLATFORM_API LargeBlocks {
public:
    // Smaller requests are left to the C heap by the callers that choose (the allocator below).
    static constexpr std::size_t kMinimum = std::size_t(1) << 20;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    // A block of at least `size` bytes on a huge-page boundary (a request under kMinimum too),
    // or the C heap's block when no mapping can be made; NULL only when no memory is left.
    static void* allocate(std::size_t size) noexcept;
    // Hands back a block that allocate() made: a mapping is kept for reuse within the bound
    // below, a heap block freed. False, and nothing done, for NULL or a block that did not come
    // from allocate().
    static bool release(void* block) noexcept;
    // Whether `block` is a live block of allocate().
    static bool owns(const void* block) noexcept;

    // Unmaps every block kept for reuse.
    static void trim() noexcept;

    // The most bytes kept for reuse: 256 MB, less under a tight address-space limit (an eighth
    // of it), so kept blocks never stand in the way of the rest of the program.
    static std::size_t keepLimit() noexcept;

    struct Counts {
        std::size_t mapped = 0;    // mappings made
        std::size_t reused = 0;    // requests served by a kept block
        std::size_t advised = 0;   // mappings the kernel accepted huge-page advice for
        std::size_t heap = 0;      // requests the C heap served (no mapping could be made)
        std::size_t live = 0;      // blocks handed out and not yet back
        std::size_t kept = 0;      // blocks kept for reuse
        std::size_t keptBytes = 0; // their bytes
    };
    static Counts counts() noexcept;

    // Tests and benchmarks: without huge-page advice (the fallback of a kernel without them),
    // and without keeping blocks (every request maps fresh memory).
    static void setHugePages(bool on) noexcept;
    static void setKeeping(bool on) noexcept;
};

// A standard allocator whose large requests come from LargeBlocks, for the vectors that hold a
// level's bulk (vertex buffers, decoded pictures); small ones go to the usual heap.
template <typename T> struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() noexcept = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < LargeBlocks::kMinimum)
            return static_cast<T*>(::operator new(bytes));
        void* block = LargeBlocks::allocate(bytes);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < LargeBlocks::kMinimum)
            ::operator delete(p);
        else
            LargeBlocks::release(p);
    }
    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept { return true; }
};

} // namespace platform
