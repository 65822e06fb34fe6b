#include "ClipCuller.h"

#include "WorkerPool.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {

namespace {

// How many parts `n` items are shared into: one per pool thread at most, none smaller than
// the least worth handing over.
unsigned partsFor(std::size_t n) {
    const std::size_t wanted = (n + ClipCuller::kMinPart - 1) / ClipCuller::kMinPart;
    return unsigned(std::clamp<std::size_t>(wanted, 1, WorkerPool::instance().size()));
}

// Runs job(begin, end, part) over `parts` even ranges of [0, n), on the pool when there is
// more than one.
template <typename Job> void shareOut(std::size_t n, unsigned parts, const Job& job) {
    const std::size_t per = (n + parts - 1) / parts;
    if (parts <= 1) {
        job(std::size_t(0), n, 0u);
        return;
    }
    WorkerPool::instance().run(parts, [&](unsigned part) {
        const std::size_t begin = std::min(n, part * per), end = std::min(n, begin + per);
        job(begin, end, part);
    });
}

} // namespace

std::size_t ClipCuller::cull(const GpuVertex* vertices, std::size_t vertexCount, const std::uint8_t* planes,
                             const std::uint32_t* indices, std::size_t count, std::size_t corners) {
    if (corners == 0) {
        m_kept = indices;
        return count;
    }
    if (!planes) {
        if (vertexCount > m_outsideCapacity) {
            m_outsideCapacity = std::max(vertexCount, m_outsideCapacity * 2);
            m_outside.reset(new std::uint8_t[m_outsideCapacity]);
        }
        std::uint8_t* codes = m_outside.get();
        shareOut(vertexCount, partsFor(vertexCount), [&](std::size_t begin, std::size_t end, unsigned) {
            for (std::size_t i = begin; i < end; ++i)
                codes[i] = std::uint8_t(outside(vertices[i]));
        });
        planes = codes;
    }
    const std::size_t primitives = count / corners;
    if (primitives * corners > m_indicesCapacity) {
        m_indicesCapacity = std::max(primitives * corners, m_indicesCapacity * 2);
        m_indices.reset(new std::uint32_t[m_indicesCapacity]);
    }
    m_kept = m_indices.get();
    // Each range of primitives writes what it keeps at its own start; the ranges are then
    // moved together in order, which moves nothing while all are kept.
    const unsigned parts = partsFor(primitives);
    m_partKept.assign(parts, 0);
    shareOut(primitives, parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        m_partKept[part] = keepRange(planes, indices, begin, end, corners);
    });
    const std::size_t per = (primitives + parts - 1) / parts;
    std::size_t kept = 0;
    for (unsigned part = 0; part < parts; ++part) {
        const std::size_t from = std::min(primitives, part * per) * corners;
        if (from != kept)
            std::memmove(m_indices.get() + kept, m_indices.get() + from,
                         m_partKept[part] * sizeof(std::uint32_t));
        kept += m_partKept[part];
    }
    return kept;
}

std::size_t ClipCuller::keepRange(const std::uint8_t* planes, const std::uint32_t* indices, std::size_t begin,
                                  std::size_t end, std::size_t corners) {
    switch (corners) {
    case 2:
        return keepRangeOf<2>(planes, indices, begin, end);
    case 3:
        return keepRangeOf<3>(planes, indices, begin, end);
    default:
        return 0;
    }
}

// The kept primitives of [begin, end) to m_indices from begin * Corners on. A primitive is
// written before it is judged (the write is cheaper than a branch around it) and counted only
// when kept, so a dropped one is overwritten by the next.
template <std::size_t Corners>
std::size_t ClipCuller::keepRangeOf(const std::uint8_t* outsideOf, const std::uint32_t* indices,
                                    std::size_t begin, std::size_t end) {
    std::uint32_t* out = m_indices.get() + begin * Corners;
    std::size_t kept = 0;
    for (std::size_t p = begin; p < end; ++p) {
        const std::uint32_t* corner = indices + p * Corners;
        unsigned common = 0x3F;
        for (std::size_t c = 0; c < Corners; ++c) {
            out[kept + c] = corner[c];
            common &= outsideOf[corner[c]];
        }
        kept += common ? 0 : Corners;
    }
    return kept;
}

} // namespace platform::gfx
