#include "Memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace treeloom {

namespace {

// Process-wide rather than per thread: the library is loaded with dlopen, and thread-local
// storage of a loaded library is dynamic TLS, which LeakSanitizer's exit scan of other threads
// reads unreliably. Tests that use the counter run one at a time.
std::atomic<long> g_allocationsLeft{-1};

bool allocationAllowed() {
    long left = g_allocationsLeft.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0)
            return false;
        if (g_allocationsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return true;
    }
    return true;
}

// Sits in front of every large block.
struct alignas(64) LargeHeader {
    std::size_t used;     // bytes the owner may touch, header included
    std::size_t reserved; // address space held, header included
};

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

LargeHeader* headerOf(void* block) {
    return static_cast<LargeHeader*>(block) - 1;
}

bool roundedSize(std::size_t size, std::size_t& rounded) {
    if (size > SIZE_MAX / 2)
        return false;
    rounded = (size + sizeof(LargeHeader) + kPage - 1) & ~(kPage - 1);
    return true;
}

// Maps `size` bytes starting on a huge-page boundary when the block is big enough for
// huge pages to matter: a level of tens of megabytes then costs tens of page faults
// instead of thousands.
void* mapAligned(std::size_t size, bool populate) {
    if (size < kHugePage) {
        void* start =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return start == MAP_FAILED ? nullptr : start;
    }
    const std::size_t padded = size + kHugePage;
    void* raw =
        ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (base + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > base)
        ::munmap(raw, aligned - base);
    const std::size_t tail = base + padded - (aligned + size);
    if (tail)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    if (populate) // fault everything in at once: the owner is about to write it all
        ::madvise(reinterpret_cast<void*>(aligned), size, MADV_POPULATE_WRITE);
    return reinterpret_cast<void*>(aligned);
}

void* placeHeader(void* start, std::size_t used, std::size_t reserved) {
    auto* header = static_cast<LargeHeader*>(start);
    header->used = used;
    header->reserved = reserved;
    return header + 1;
}

} // namespace

void* allocate(std::size_t size) {
    return allocationAllowed() ? std::malloc(size ? size : 1) : nullptr;
}

void release(void* block) {
    std::free(block);
}

void* allocateLarge(std::size_t size, std::size_t reserve) {
    std::size_t used = 0, reserved = 0;
    if (!allocationAllowed() || !roundedSize(size, used))
        return nullptr;
    if (reserve > size && roundedSize(reserve, reserved)) {
        // Untouched address space costs nothing, so a buffer that will grow holds room
        // for all of it now and grows without moving.
        if (void* start = mapAligned(reserved, false))
            return placeHeader(start, used, reserved);
    }
    void* start = mapAligned(used, true);
    return start ? placeHeader(start, used, used) : nullptr;
}

void* reallocateLarge(void* block, std::size_t size) {
    if (!block)
        return allocateLarge(size);
    std::size_t used = 0;
    if (!allocationAllowed() || !roundedSize(size, used))
        return nullptr;
    LargeHeader* header = headerOf(block);
    if (used <= header->reserved) {
        header->used = used;
        return block;
    }
    void* start = ::mremap(header, header->reserved, used, MREMAP_MAYMOVE);
    if (start == MAP_FAILED)
        return nullptr;
    return placeHeader(start, used, used);
}

void releaseLarge(void* block) {
    if (!block)
        return;
    LargeHeader* header = headerOf(block);
    ::munmap(header, header->reserved);
}

void testing::failAllocationsAfter(long count) {
    g_allocationsLeft.store(count < 0 ? -1 : count, std::memory_order_relaxed);
}

} // namespace treeloom
