#pragma once

// Appending the chunk payloads' little-endian fields to a byte vector.

#include <cstdint>
#include <cstring>
#include <vector>

namespace scene::level {

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutF32(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

} // namespace scene::level
