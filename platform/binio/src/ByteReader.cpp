/*
 * Builds the message for out-of-range reads and holds the two string reads, which take their bytes
 * through the same bounds checks as the header's inline reads.
 */
#include <algorithm>
#include <platform/ByteReader.h>
#include <string>

namespace platform {

ReadError::ReadError(std::size_t offset, std::size_t wanted, std::size_t available)
    : std::runtime_error("read of " + std::to_string(wanted) + " bytes at offset " + std::to_string(offset) +
                         " passes the end of the data (" + std::to_string(available) + " bytes left)"),
      m_offset(offset) {}

// Goes through bytes(), so a range that is too short throws before any string is built and the
// position does not move.
std::string ByteReader::string(std::size_t n) {
    auto span = bytes(n);
    return std::string(reinterpret_cast<const char*>(span.data()), span.size());
}

std::string ByteReader::cstring(std::size_t maxBytes) {
    // The search never looks past the range, whatever maxBytes says. For "ab\0cd", a limit of 2
    // searches only "ab", finds no zero and throws; a limit of 3 finds the zero and returns "ab".
    const std::size_t limit = std::min(maxBytes, remaining());
    const void* end = std::memchr(m_data + m_pos, 0, limit);
    if (!end)
        throw ReadError(m_pos, limit + 1, remaining());
    const std::size_t length = static_cast<const std::uint8_t*>(end) - (m_data + m_pos);
    std::string out(reinterpret_cast<const char*>(m_data + m_pos), length);
    // The +1 steps over the terminator. memchr found it inside the range, so the new position
    // stays at most m_size.
    m_pos += length + 1;
    return out;
}

} // namespace platform
