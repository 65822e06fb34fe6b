/*
 * Carves each request from the newest block by moving a pointer, after rounding it up to
 * max_align_t's alignment. When a request does not fit, the rest of the block is left unused and a
 * new block is opened, sized to the larger of the request and the current block size. The block
 * size then doubles until it reaches 64 MiB.
 */
#include "RecordArena.h"

#include <new>

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t kLargestBlock = std::size_t(64) << 20;

} // namespace

void* RecordArena::allocate(std::size_t bytes) {
    if (bytes == 0)
        return nullptr;
    if (bytes > SIZE_MAX - kAlignment)
        throw std::bad_alloc();
    // With 16-byte alignment, 20 bytes round up to 32.
    const std::size_t rounded = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (rounded > m_left) {
        const std::size_t size = rounded > m_blockSize ? rounded : m_blockSize;
        m_blocks.emplace_back(size);
        m_next = m_blocks.back().as<char>();
        m_left = size;
        if (m_blockSize < kLargestBlock)
            m_blockSize *= 2;
    }
    void* out = m_next;
    m_next += rounded;
    m_left -= rounded;
    return out;
}
