#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <platform/PlatformApi.h>
#include <string_view>
#include <vector>

namespace platform {

// Appends fixed-width little- and big-endian fields to a growing byte vector, the
// writing half of ByteReader. Lengths that are only known later are written as
// placeholders and patched in place.
class QM_PLATFORM_API ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { m_bytes.reserve(reserve); }

    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u16le(std::uint16_t v) { put(v, std::endian::little); }
    void u32le(std::uint32_t v) { put(v, std::endian::little); }
    void u64le(std::uint64_t v) { put(v, std::endian::little); }
    void i32le(std::int32_t v) { u32le(static_cast<std::uint32_t>(v)); }
    void f32le(float v) { u32le(std::bit_cast<std::uint32_t>(v)); }
    void u16be(std::uint16_t v) { put(v, std::endian::big); }
    void u32be(std::uint32_t v) { put(v, std::endian::big); }
    void bytes(const void* data, std::size_t n);
    void string(std::string_view s) { bytes(s.data(), s.size()); }
    void zeros(std::size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    // Pads with zero bytes up to the next multiple of `alignment`.
    void align(std::size_t alignment);

    void patchU32le(std::size_t offset, std::uint32_t v);
    void patchU32be(std::size_t offset, std::uint32_t v);
    void patchU16be(std::size_t offset, std::uint16_t v);

private:
    template <typename T> void put(T v, std::endian order) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const std::size_t shift = order == std::endian::little ? i : sizeof(T) - 1 - i;
            m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * shift)));
        }
    }

    std::vector<std::uint8_t> m_bytes;
};

} // namespace platform
