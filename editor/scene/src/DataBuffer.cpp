#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <scene/DataBuffer.h>

CDataBuffer::CDataBuffer(std::uint32_t capacity, std::uint32_t growBy, std::uint32_t align)
    : m_pData(new std::uint8_t[capacity]()), m_nUsed(0), m_nCapacity(capacity),
      m_nGrowBy(growBy ? growBy : 1), m_nAlign(align ? align : 1) {}

CDataBuffer::~CDataBuffer() {
    delete[] m_pData;
}

void CDataBuffer::Append(const void* data, std::uint32_t length) {
    const std::uint32_t align = m_nAlign ? m_nAlign : 1;
    std::uint64_t step = length;
    const std::uint64_t end = std::uint64_t(m_nUsed) + length;
    if (end % align != 0)
        step = (end / align + 1) * align - m_nUsed;
    const std::int64_t freeBytes = std::int64_t(m_nCapacity) - m_nUsed;
    if (freeBytes - std::int64_t(step) < 0) {
        // The fewest whole growth steps that hold the field or, when that is more, as many
        // whole steps as the buffer already holds: a payload of many fields (a shape's texture
        // animations) is then copied a logarithmic number of times, not once per step. The
        // capacity stays the first one plus whole steps.
        constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max();
        const std::uint64_t missing = step - std::uint64_t(freeBytes);
        const std::uint64_t needed = (missing / m_nGrowBy + 1) * m_nGrowBy;
        const std::uint64_t doubling = std::uint64_t(m_nCapacity) / m_nGrowBy * m_nGrowBy;
        std::uint64_t capacity = m_nCapacity + std::max(needed, doubling);
        if (capacity > kMost)
            capacity = m_nCapacity + needed;
        if (capacity > kMost)
            throw std::bad_alloc(); // the used count could not say where the field ends
        auto* block = new std::uint8_t[capacity]();
        if (m_nUsed)
            std::memcpy(block, m_pData, m_nUsed);
        delete[] m_pData;
        m_pData = block;
        m_nCapacity = static_cast<std::uint32_t>(capacity);
    }
    if (length && data)
        std::memcpy(m_pData + m_nUsed, data, length);
    m_nUsed += static_cast<std::uint32_t>(step);
}
