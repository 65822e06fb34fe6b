#include <cstring>
#include <platform/ByteWriter.h>
#include <scene/UvSetChain.h>

std::uint32_t CUvSetChain::Add(const std::vector<float>& pairs) {
    for (std::size_t i = 0; i < m_sets.size(); ++i) {
        const auto& set = m_sets[i];
        // Bit-for-bit: -0.0 and 0.0 are different sets, as are two NaNs of other payloads.
        if (set.size() == pairs.size() &&
            (pairs.empty() || std::memcmp(set.data(), pairs.data(), pairs.size() * sizeof(float)) == 0))
            return static_cast<std::uint32_t>(i);
    }
    m_sets.push_back(pairs);
    return static_cast<std::uint32_t>(m_sets.size() - 1);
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
