/*
 * Out-of-line parts of the byte writer: raw appends, zero padding up to an alignment, and patches
 * that overwrite bytes already written at a given offset without ever growing the vector.
 */
#include <platform/ByteWriter.h>
#include <stdexcept>

namespace platform {

void ByteWriter::bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
}

void ByteWriter::align(std::size_t alignment) {
    // Alignments 0 and 1 do nothing, which also keeps the modulo from dividing by zero. A size of
    // 13 with alignment 4 gets 3 zero bytes and reaches 16.
    if (alignment > 1 && m_bytes.size() % alignment)
        zeros(alignment - m_bytes.size() % alignment);
}

namespace {
void checkPatch(std::size_t offset, std::size_t width, std::size_t size) {
    // Width is compared with size - offset only once offset is known to be at most size, so no sum
    // can wrap. Patching 4 bytes at offset 5 of 8 bytes throws.
    if (offset > size || width > size - offset)
        throw std::out_of_range("patch outside the written bytes");
}
} // namespace

void ByteWriter::patchU32le(std::size_t offset, std::uint32_t v) {
    checkPatch(offset, 4, m_bytes.size());
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void ByteWriter::patchU32be(std::size_t offset, std::uint32_t v) {
    checkPatch(offset, 4, m_bytes.size());
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}

void ByteWriter::patchU16be(std::size_t offset, std::uint16_t v) {
    checkPatch(offset, 2, m_bytes.size());
    m_bytes[offset] = static_cast<std::uint8_t>(v >> 8);
    m_bytes[offset + 1] = static_cast<std::uint8_t>(v);
}

} // namespace platform
