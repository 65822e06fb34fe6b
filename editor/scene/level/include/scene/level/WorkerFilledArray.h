#pragma once

// Arrays that worker threads fill, element by element, right after they are made: a level's
// world-space triangles, their boxes, hierarchies and vertex copies. They come from large blocks
// (huge pages, reused from one pass to the next) and are not cleared first, so making one costs
// the calling thread nothing while the workers wait: whoever writes an element first also
// touches its memory. Only for element types that need no construction (plain records).

#include <new>
#include <platform/LargeBlocks.h>
#include <type_traits>
#include <vector>

template <typename T> struct WorkerFilledAllocator : platform::LargeBlockAllocator<T> {
    using value_type = T;
    WorkerFilledAllocator() noexcept = default;
    template <typename U> WorkerFilledAllocator(const WorkerFilledAllocator<U>&) noexcept {}
    template <typename U> struct rebind { using other = WorkerFilledAllocator<U>; };
    // Default-initialised: a plain record is left as the memory holds it, for its writer to fill.
    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const WorkerFilledAllocator<U>&) const noexcept { return true; }
};

template <typename T> using WorkerFilledArray = std::vector<T, WorkerFilledAllocator<T>>;
