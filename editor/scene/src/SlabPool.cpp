#include <cstdlib>
#include <new>
#include <platform/MemoryChecker.h>
#include <scene/SlabPool.h>
#include <sys/mman.h>

namespace {

using platform::kUnderMemoryChecker;

// One block is one large page where the system offers them: a level's objects then cost the
// processor's address translation a handful of entries instead of one per page.
constexpr std::size_t kBlockBytes = std::size_t(2) << 20;

std::size_t RoundedSlot(std::size_t size) {
    const std::size_t align = alignof(std::max_align_t);
    const std::size_t atLeast = size < sizeof(void*) ? sizeof(void*) : size;
    return (atLeast + align - 1) / align * align;
}

} // namespace

SlabPool::SlabPool(std::size_t slotSize) : m_slotSize(RoundedSlot(slotSize)) {}

bool SlabPool::Pooled() {
    return !kUnderMemoryChecker;
}

void SlabPool::AddBlock() {
    void* block = std::aligned_alloc(kBlockBytes, kBlockBytes);
    if (!block)
        throw std::bad_alloc();
    madvise(block, kBlockBytes, MADV_HUGEPAGE); // a hint: without large pages the block still works
    m_blocks.push_back(block);
    m_next = static_cast<std::byte*>(block);
    m_end = m_next + kBlockBytes;
}

void* SlabPool::Allocate() {
    if (!Pooled() || m_slotSize > kBlockBytes)
        return ::operator new(m_slotSize);
    std::lock_guard lock(m_mutex);
    if (FreeSlot* slot = m_free) {
        m_free = slot->next;
        return slot;
    }
    if (std::size_t(m_end - m_next) < m_slotSize)
        AddBlock();
    void* slot = m_next;
    m_next += m_slotSize;
    return slot;
}

void SlabPool::Release(void* slot) noexcept {
    if (!slot)
        return;
    if (!Pooled() || m_slotSize > kBlockBytes) {
        ::operator delete(slot);
        return;
    }
    std::lock_guard lock(m_mutex);
    auto* free = static_cast<FreeSlot*>(slot);
    free->next = m_free;
    m_free = free;
}
