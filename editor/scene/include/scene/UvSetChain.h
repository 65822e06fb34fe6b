#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The texture coordinate sets a shape writer collects: each polygon adds its pairs (in
// texels); a set bit-for-bit equal to one already there is shared.
class CUvSetChain {
public:
    // A face record numbers its set in 16 bits: a shape holds at most this many sets.
    static constexpr std::uint32_t kMaxSets = 0x10000;

    // The number of the set equal to `pairs` (u, v, u, v, ...), appending it when new.
    std::uint32_t Add(const std::vector<float>& pairs);
    std::uint32_t Add(const float* pairs, std::size_t count);
    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_sets.size()); }
    const std::vector<float>& Set(std::uint32_t number) const { return m_sets[number]; }
    // The SHPUVCRD payload: set count, then per set its pair count and pairs.
    std::vector<std::uint8_t> Payload() const;

private:
    std::vector<std::vector<float>> m_sets;
    // The sets by a hash of their bits, so that a shape of many distinct sets is not searched
    // through once per polygon.
    std::unordered_multimap<std::uint64_t, std::uint32_t> m_byHash;
};
