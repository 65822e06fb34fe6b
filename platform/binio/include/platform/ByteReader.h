#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <platform/PlatformApi.h>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

// Thrown when a read would pass the end of the range a reader covers.
class QM_PLATFORM_API ReadError : public std::runtime_error {
public:
    ReadError(std::size_t offset, std::size_t wanted, std::size_t available);
    std::size_t offset() const { return m_offset; }

private:
    std::size_t m_offset;
};

// A bounded cursor over bytes that someone else owns. Every binary format of the
// project is read through one of these: typed little- and big-endian reads, and
// sub-readers limited to a chunk's payload, so a length read from a file can never
// carry a read outside the range it came from.
class QM_PLATFORM_API ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size)
        : m_data(static_cast<const std::uint8_t*>(data)), m_size(data ? size : 0) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    std::size_t size() const { return m_size; }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos == m_size; }
    bool canRead(std::size_t n) const { return n <= remaining(); }
    const std::uint8_t* data() const { return m_data; }
    const std::uint8_t* current() const { return m_data + m_pos; }

    void seek(std::size_t pos) {
        if (pos > m_size)
            throw ReadError(pos, 0, 0);
        m_pos = pos;
    }
    void skip(std::size_t n) {
        require(n);
        m_pos += n;
    }

    std::uint8_t u8() {
        require(1);
        return m_data[m_pos++];
    }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16le() { return fixed<std::uint16_t>(std::endian::little); }
    std::uint32_t u32le() { return fixed<std::uint32_t>(std::endian::little); }
    std::uint64_t u64le() { return fixed<std::uint64_t>(std::endian::little); }
    std::int16_t i16le() { return static_cast<std::int16_t>(u16le()); }
    std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
    float f32le() { return std::bit_cast<float>(u32le()); }
    std::uint16_t u16be() { return fixed<std::uint16_t>(std::endian::big); }
    std::uint32_t u32be() { return fixed<std::uint32_t>(std::endian::big); }
    std::int16_t i16be() { return static_cast<std::int16_t>(u16be()); }
    std::int32_t i32be() { return static_cast<std::int32_t>(u32be()); }

    // The next n bytes, without copying; the reader moves past them.
    std::span<const std::uint8_t> bytes(std::size_t n) {
        require(n);
        std::span<const std::uint8_t> out(m_data + m_pos, n);
        m_pos += n;
        return out;
    }
    void copyTo(void* dest, std::size_t n) {
        require(n);
        if (n)
            std::memcpy(dest, m_data + m_pos, n);
        m_pos += n;
    }
    // Exactly n bytes as a string (embedded zero bytes kept).
    std::string string(std::size_t n);
    // A zero-terminated string of at most maxBytes bytes, terminator consumed.
    // Throws when no terminator is found within the limit or the range.
    std::string cstring(std::size_t maxBytes = SIZE_MAX);

    // A reader over the next n bytes; this reader moves past them.
    ByteReader sub(std::size_t n) {
        require(n);
        ByteReader out(m_data + m_pos, n);
        m_pos += n;
        return out;
    }
    // A reader over [offset, offset + n) of this reader's range; this reader does not move.
    ByteReader slice(std::size_t offset, std::size_t n) const {
        if (offset > m_size || n > m_size - offset)
            throw ReadError(offset, n, offset > m_size ? 0 : m_size - offset);
        return ByteReader(m_data + offset, n);
    }

private:
    void require(std::size_t n) const {
        if (n > m_size - m_pos)
            throw ReadError(m_pos, n, m_size - m_pos);
    }
    template <typename T> T fixed(std::endian order) {
        require(sizeof(T));
        T value;
        std::memcpy(&value, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        if (order != std::endian::native)
            value = byteswap(value);
        return value;
    }
    template <typename T> static T byteswap(T v) {
        if constexpr (sizeof(T) == 2)
            return static_cast<T>(__builtin_bswap16(v));
        else if constexpr (sizeof(T) == 4)
            return static_cast<T>(__builtin_bswap32(v));
        else
            return static_cast<T>(__builtin_bswap64(v));
    }

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
};

// Little-endian loads from a position already known to be in range.
inline std::uint32_t loadU32le(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}
inline void storeU32le(void* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

} // namespace platform
