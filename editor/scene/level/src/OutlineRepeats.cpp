#include <algorithm>
#include <cstring>
#include <scene/level/OutlineRepeats.h>

namespace {

// A hash of a polygon's outline, mixed word by word (the vertices are plain floats).
std::uint64_t HashOutline(const D3DVERTEX* first, std::uint32_t count) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ count;
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    const std::size_t size = std::size_t(count) * sizeof(D3DVERTEX);
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        std::uint32_t word;
        std::memcpy(&word, bytes + at, 4);
        h = (h ^ word) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    return h;
}

struct Outline {
    std::uint64_t hash;
    std::uint32_t polygon;
    std::uint32_t count;
    std::size_t first; // index of its first vertex
};

} // namespace

std::vector<std::uint8_t> FindOutlinesRepeatedLater(std::span<const D3DVERTEX> vertices,
                                                    std::span<const std::uint32_t> counts) {
    std::vector<Outline> outlines;
    outlines.reserve(counts.size());
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < counts.size(); ++i) {
        const std::uint32_t n = counts[i];
        if (at + n > vertices.size())
            break; // a buffer shorter than its polygons: the rest is never drawn from it
        if (n)
            outlines.push_back({HashOutline(vertices.data() + at, n), i, n, at});
        at += n;
    }
    std::sort(outlines.begin(), outlines.end(), [](const Outline& a, const Outline& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.polygon < b.polygon;
    });

    std::vector<std::uint8_t> later;
    auto same = [&](const Outline& a, const Outline& b) {
        return a.count == b.count && std::memcmp(vertices.data() + a.first, vertices.data() + b.first,
                                                 std::size_t(a.count) * sizeof(D3DVERTEX)) == 0;
    };
    for (std::size_t begin = 0; begin < outlines.size();) {
        std::size_t end = begin + 1;
        while (end < outlines.size() && outlines[end].hash == outlines[begin].hash)
            ++end;
        // The run's outlines equal to its first one, in polygon order: every one but the last
        // is repeated later. Others of the run (a hash collision) are left alone.
        const Outline* previous = &outlines[begin];
        for (std::size_t k = begin + 1; k < end; ++k) {
            if (!same(outlines[begin], outlines[k]))
                continue;
            if (later.empty())
                later.assign(counts.size(), 0);
            later[previous->polygon] = 1;
            previous = &outlines[k];
        }
        begin = end;
    }
    return later;
}

bool LastEqualLineDecides(IDirect3DDevice7* device) {
    DWORD blend = 0, zEnable = 0, zWrite = 0, zFunc = 0;
    if (!device || device->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &blend) != 0 ||
        device->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable) != 0 ||
        device->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &zWrite) != 0 ||
        device->GetRenderState(D3DRENDERSTATE_ZFUNC, &zFunc) != 0)
        return false;
    if (blend)
        return false; // every copy adds to the pixel
    if (!zEnable || !zWrite)
        return true; // the pixel shows the last line that passes, and all copies pass alike
    switch (zFunc) {
    case D3DCMP_LESSEQUAL:
    case D3DCMP_GREATEREQUAL:
    case D3DCMP_EQUAL:
    case D3DCMP_ALWAYS:
    case D3DCMP_NEVER:
        return true;
    default:
        // LESS and GREATER keep the first of equal depths (and would keep the first copy
        // even without a depth buffer, where the last one shows): nothing is left out.
        return false;
    }
}
