#include "GrowBuffer.h"

#include "Memory.h"

#include <cstring>
#include <platform/ByteReader.h>

namespace treeloom {

CGrowBuffer::~CGrowBuffer() {
    releaseLarge(m_data);
}

bool CGrowBuffer::Reserve(std::size_t end) {
    if (end <= m_capacity)
        return true;
    // Whole steps, as many as the write needs. Large blocks are remapped rather than
    // copied by the allocator, so a fixed step stays cheap for big levels.
    const std::size_t steps = (end - m_capacity + m_step - 1) / m_step;
    const std::size_t capacity = m_capacity + steps * m_step;
    void* grown = m_data ? reallocateLarge(m_data, capacity) : allocateLarge(capacity, m_reserve);
    if (!grown)
        return false;
    m_data = static_cast<std::uint8_t*>(grown);
    m_capacity = capacity;
    return true;
}

bool CGrowBuffer::Write(const void* data, std::size_t size) {
    if (size > SIZE_MAX - m_position || !Reserve(m_position + size))
        return false;
    if (size)
        std::memcpy(m_data + m_position, data, size);
    m_position += size;
    if (m_position > m_size)
        m_size = m_position;
    return true;
}

bool CGrowBuffer::WriteU32(std::uint32_t value) {
    std::uint8_t bytes[4];
    platform::storeU32le(bytes, value);
    return Write(bytes, sizeof bytes);
}

void* CGrowBuffer::Detach() {
    void* data = m_data;
    m_data = nullptr;
    m_capacity = m_size = m_position = 0;
    return data;
}

} // namespace treeloom
