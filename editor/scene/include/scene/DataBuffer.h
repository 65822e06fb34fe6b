#pragma once

#include <cstdint>

// The growable byte buffer in which the level writers assemble a variable-length payload.
// Every block is zero-filled when allocated, so padding between fields reads as zero. The
// writers read m_pData and m_nUsed directly and change m_nAlign between appends.
class CDataBuffer {
public:
    CDataBuffer(std::uint32_t capacity, std::uint32_t growBy, std::uint32_t align);
    virtual ~CDataBuffer();
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;

    // Appends `length` bytes and advances the used count to the next multiple of the
    // alignment, measured from the start of the buffer.
    void Append(const void* data, std::uint32_t length);

    std::uint8_t* m_pData = nullptr;
    std::uint32_t m_nUsed = 0;
    std::uint32_t m_nCapacity = 0;
    std::uint32_t m_nGrowBy = 0;
    std::uint32_t m_nAlign = 0;
};
