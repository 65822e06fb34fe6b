#include "BulkBuffer.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeThreshold = 2 * kHugePage;

} // namespace

BulkBuffer::BulkBuffer(std::size_t bytes) {
    if (bytes == 0)
        return;
    void* p = nullptr;
    if (bytes >= kHugeThreshold) {
        if (posix_memalign(&p, kHugePage, bytes) != 0)
            throw std::bad_alloc();
        // Only the whole huge pages inside the block; a failure just leaves normal pages.
        madvise(p, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    } else {
        p = std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
    }
    m_data.reset(p);
}

void BulkBuffer::Free::operator()(void* p) const {
    std::free(p);
}
