#pragma once

#include <cstddef>
#include <cstdint>

namespace treeloom {

// The compiler's output: a byte buffer that grows in whole steps, with a write position
// that can go back to patch a length and return to the end.
class CGrowBuffer {
public:
    static constexpr std::size_t kDefaultStep = 65536;

    // `reserve`: the most the buffer is expected to hold; room for it is set aside
    // up front so growing never moves the data.
    explicit CGrowBuffer(std::size_t step = 0, std::size_t reserve = 0)
        : m_step(step ? step : kDefaultStep), m_reserve(reserve) {}
    ~CGrowBuffer();
    CGrowBuffer(const CGrowBuffer&) = delete;
    CGrowBuffer& operator=(const CGrowBuffer&) = delete;

    // Writes at the position and moves past; false when memory runs out (contents kept).
    bool Write(const void* data, std::size_t size);
    bool WriteU32(std::uint32_t value);
    // Moves the position; never past the size.
    void Seek(std::size_t position) { m_position = position < m_size ? position : m_size; }
    // Hands the data to the caller (who frees it with ReleaseBuffer) and starts empty.
    void* Detach();

    std::size_t Capacity() const { return m_capacity; }
    std::size_t Size() const { return m_size; }
    std::size_t Position() const { return m_position; }
    std::size_t Step() const { return m_step; }
    const std::uint8_t* Data() const { return m_data; }

private:
    bool Reserve(std::size_t end);

    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    std::size_t m_step;
    std::size_t m_reserve;
    std::uint8_t* m_data = nullptr;
};

} // namespace treeloom
