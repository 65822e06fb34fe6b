#include <cstring>
#include <platform/ByteWriter.h>
#include <scene/UvSetChain.h>

namespace {

// FNV-1a over the bits of the values and their count.
std::uint64_t hashBits(const float* values, std::size_t count) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ count;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, values + i, 4);
        h = (h ^ bits) * 0x100000001b3ull;
    }
    return h;
}

} // namespace

std::uint32_t CUvSetChain::Add(const std::vector<float>& pairs) {
    return Add(pairs.data(), pairs.size());
}

std::uint32_t CUvSetChain::Add(const float* pairs, std::size_t count) {
    const std::uint64_t hash = hashBits(pairs, count);
    auto [first, last] = m_byHash.equal_range(hash);
    // Of equal sets the first one added wins, as a walk of the chain would find it.
    std::uint32_t found = Count();
    for (auto it = first; it != last; ++it) {
        const auto& set = m_sets[it->second];
        // Bit-for-bit: -0.0 and 0.0 are different sets, as are two NaNs of other payloads.
        if (it->second < found && set.size() == count &&
            (count == 0 || std::memcmp(set.data(), pairs, count * sizeof(float)) == 0))
            found = it->second;
    }
    if (found < Count())
        return found;
    m_sets.emplace_back(pairs, pairs + count);
    m_byHash.emplace(hash, found);
    return found;
}

std::vector<std::uint8_t> CUvSetChain::Payload() const {
    platform::ByteWriter out;
    out.u32le(Count());
    for (const auto& set : m_sets) {
        out.u32le(static_cast<std::uint32_t>(set.size() / 2));
        for (float f : set)
            out.f32le(f);
    }
    return out.take();
}
