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
    m_indices = indices;
    m_corners = corners ? corners : 1;
    m_primitives = count / m_corners;
    m_parts = partsFor(m_primitives);
    m_partKept.assign(m_parts, 0);
    if (corners == 0) {
        // Points are all kept (the rasteriser clips them): only their ranges are needed.
        std::size_t kept = 0;
        forEachRange([&](std::size_t begin, std::size_t end, unsigned part) {
            m_partKept[part] = end - begin, kept += end - begin;
        });
        m_planes = nullptr;
        return kept;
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
    m_planes = planes;
    shareOut(m_primitives, m_parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        m_partKept[part] = scan<false>(begin, end, nullptr);
    });
    std::size_t kept = 0;
    for (std::size_t n : m_partKept)
        kept += n;
    return kept;
}

void ClipCuller::write(std::uint32_t* destination) const {
    // Each range writes from where the ranges before it end; a range that keeps all of its
    // primitives (the usual case) is copied whole.
    std::vector<std::size_t> start(m_parts, 0);
    for (unsigned part = 1; part < m_parts; ++part)
        start[part] = start[part - 1] + m_partKept[part - 1];
    shareOut(m_primitives, m_parts, [&](std::size_t begin, std::size_t end, unsigned part) {
        const std::size_t all = (end - begin) * m_corners;
        if (m_partKept[part] == all)
            std::memcpy(destination + start[part], m_indices + begin * m_corners,
                        all * sizeof(std::uint32_t));
        else if (m_partKept[part])
            scan<true>(begin, end, destination + start[part]);
    });
}

template <typename Job> void ClipCuller::forEachRange(const Job& job) const {
    const std::size_t per = (m_primitives + m_parts - 1) / m_parts;
    for (unsigned part = 0; part < m_parts; ++part) {
        const std::size_t begin = std::min(m_primitives, part * per),
                          end = std::min(m_primitives, begin + per);
        job(begin, end, part);
    }
}

// Counts (and with Write, writes to `out`) the kept indices of primitives [begin, end).
template <bool Write>
std::size_t ClipCuller::scan(std::size_t begin, std::size_t end, std::uint32_t* out) const {
    switch (m_corners) {
    case 2:
        return scanOf<2, Write>(begin, end, out);
    case 3:
        return scanOf<3, Write>(begin, end, out);
    default:
        return 0;
    }
}

template <std::size_t Corners, bool Write>
std::size_t ClipCuller::scanOf(std::size_t begin, std::size_t end, std::uint32_t* out) const {
    std::size_t kept = 0;
    for (std::size_t p = begin; p < end; ++p) {
        const std::uint32_t* corner = m_indices + p * Corners;
        unsigned common = 0x3F;
        for (std::size_t c = 0; c < Corners; ++c)
            common &= m_planes[corner[c]];
        if (common)
            continue;
        if constexpr (Write)
            for (std::size_t c = 0; c < Corners; ++c)
                out[kept + c] = corner[c];
        kept += Corners;
    }
    return kept;
}

} // namespace platform::gfx
