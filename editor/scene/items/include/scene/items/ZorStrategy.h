#pragma once

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <vector>

// The small behaviour record of spawn points and placed objects (ZORSTRAT). Types 62 (32
// bytes), 64 and 77 (36 bytes each) hold their data inline; other types a copy of what the
// chunk holds.
class CZorStrategy {
public:
    static constexpr std::size_t kHeaderBytes = 20;
    static constexpr std::size_t kInlineBytes = 36;

    CZorStrategy() = default;
    virtual ~CZorStrategy() = default;

    // False for a NULL item, an item without data, a chunk shorter than its 20-byte header, or
    // one of the fixed types too short for its data (nothing is read past the chunk).
    virtual bool ReadChunk(RIFITEM* zorstrat);
    bool ReadPayload(const std::uint8_t* data, std::size_t size);
    std::vector<std::uint8_t> EncodeChunk() const;
    RIFITEM* WriteChunk(void* unused = nullptr) const;

    // Bytes of data a type holds inline (0: held on the heap).
    static std::size_t InlineSize(std::uint32_t type);

    std::uint32_t m_dwType = 0;
    std::uint32_t m_dwNumber = 0;
    std::uint32_t m_dwDataSize = 0;
    std::uint8_t m_Inline[kInlineBytes] = {};
    std::vector<std::uint8_t> m_Data;
};
