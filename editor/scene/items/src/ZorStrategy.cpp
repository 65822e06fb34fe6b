/*
 * Holds one strategy record: a numbered, typed header followed by data. For a few types the data
 * goes into a fixed inline block, and for all others it is kept as raw bytes. ReadPayload checks
 * the sizes before it changes any member, and EncodeChunk rebuilds the header and data up to the
 * recorded data size.
 */
#include <cstring>
#include <platform/ByteReader.h>
#include <scene/RifAccess.h>
#include <scene/items/ZorStrategy.h>

std::size_t CZorStrategy::InlineSize(std::uint32_t type) {
    switch (type) {
    // Types with a fixed block: 62 uses 32 bytes, and 64 and 77 use 36. A result of 0 means the
    // data is kept as raw bytes.
    case 62:
        return 32;
    case 64:
    case 77:
        return 36;
    default:
        return 0;
    }
}

bool CZorStrategy::ReadChunk(RIFITEM* zorstrat) {
    platform::ByteReader payload;
    if (!zorstrat || !scene::GetPayload(zorstrat, payload))
        return false;
    return ReadPayload(payload.data(), payload.size());
}

bool CZorStrategy::ReadPayload(const std::uint8_t* data, std::size_t size) {
    if (!data || size < kHeaderBytes)
        return false;
    platform::ByteReader r(data, size);
    const std::uint32_t number = r.u32le();
    // These four bytes are not kept and are written back as zero.
    r.skip(4);
    const std::uint32_t type = r.u32le();
    const std::size_t inlineSize = InlineSize(type);
    const std::size_t dataSize = size - kHeaderBytes;
    // For inline types the data size still counts any bytes past the inline size. Those bytes are
    // not stored and encode as zeros: type 62 with 40 bytes keeps 32 and writes 8 zeros.
    if (inlineSize && dataSize < inlineSize)
        return false;
    m_dwNumber = number;
    m_dwType = type;
    m_dwDataSize = static_cast<std::uint32_t>(dataSize);
    std::memset(m_Inline, 0, sizeof m_Inline);
    m_Data.clear();
    r.seek(kHeaderBytes);
    if (inlineSize)
        r.copyTo(m_Inline, inlineSize);
    else
        m_Data.assign(data + kHeaderBytes, data + size);
    return true;
}

std::vector<std::uint8_t> CZorStrategy::EncodeChunk() const {
    std::vector<std::uint8_t> block(kHeaderBytes + m_dwDataSize, 0);
    platform::storeU32le(block.data(), m_dwNumber);
    platform::storeU32le(block.data() + 8, m_dwType);
    const std::size_t inlineSize = InlineSize(m_dwType);
    if (inlineSize)
        std::memcpy(block.data() + kHeaderBytes, m_Inline, std::min<std::size_t>(inlineSize, m_dwDataSize));
    else if (!m_Data.empty())
        std::memcpy(block.data() + kHeaderBytes, m_Data.data(),
                    std::min<std::size_t>(m_Data.size(), m_dwDataSize));
    return block;
}

RIFITEM* CZorStrategy::WriteChunk(void*) const {
    return scene::CreateLeaf("ZORSTRAT", EncodeChunk());
}
