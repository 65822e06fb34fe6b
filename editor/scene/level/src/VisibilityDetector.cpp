#include <algorithm>
#include <cmath>
#include <mutex>
#include <scene/RayTriangle.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/level/HeavyPass.h>
#include <scene/level/LevelGeometry.h>
#include <scene/level/TriangleBvh.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace {

float Dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The triangle of the polygon's corners i, j, k in world space; false when one is outside the shape.
bool MakeTriangle(const CZorPolygon2& p, const CZorShape& shape, const D3DXMATRIX& world,
                  const int (&corner)[3], VISTRIANGLE& out) {
    for (int c = 0; c < 3; ++c) {
        const std::size_t at = static_cast<std::size_t>(p.m_Indices[corner[c]]) * 3;
        if (at + 2 >= shape.m_Vertices.size())
            return false;
        WorldPoint(world, &shape.m_Vertices[at], out.corners + 3 * c);
    }
    WorldDirection(world, p.m_vNormal, out.normal);
    out.flags = p.m_dwFlags;
    out.polygon = &p;
    return true;
}

bool Contains(const std::vector<VISENTRY>& list, std::uint32_t record) {
    return std::any_of(list.begin(), list.end(), [record](const VISENTRY& e) { return e.record == record; });
}

// The triangles a polygon gives: none for fewer than three corners or a corner outside the
// shape, two for a quad.
std::uint32_t TrianglesOf(const CZorPolygon2& p, const CZorShape& shape) {
    const std::uint32_t corners =
        std::min<std::uint32_t>(p.m_nVertexCount, static_cast<std::uint32_t>(p.m_Indices.size()));
    if (corners < 3)
        return 0;
    const std::uint32_t used = corners >= 4 ? 4 : 3;
    for (std::uint32_t c = 0; c < used; ++c)
        if (static_cast<std::size_t>(p.m_Indices[c]) * 3 + 2 >= shape.m_Vertices.size())
            return 0;
    return used == 4 ? 2 : 1;
}

} // namespace

VisibilityDetector::VisibilityDetector(CZorScene2& scene, float range, unsigned workers) : m_fRange(range) {
    HeavyPass pass(workers);
    SetUp(scene, pass);
}

VisibilityDetector::VisibilityDetector(CZorScene2& scene, float range, HeavyPass& pass) : m_fRange(range) {
    SetUp(scene, pass);
}

// The records are made on the workers, the calling thread waiting, so nothing else touches the
// scene meanwhile: first each shape once (modules may share one) recomputes its box and counts
// its triangles; this thread then places every record's triangles in the order of the modules,
// as one walk would; then each record is filled in, with its world-space triangles, and gets its
// hierarchy.
void VisibilityDetector::SetUp(CZorScene2& scene, HeavyPass& pass) {
    std::vector<CZorShape*> shapes;
    std::size_t count = 0;
    for (CZorObject2* m = scene.m_pModules; m; m = m->m_pNext, ++count)
        if (m->m_pShape)
            shapes.push_back(m->m_pShape);
    std::sort(shapes.begin(), shapes.end());
    shapes.erase(std::unique(shapes.begin(), shapes.end()), shapes.end());
    std::vector<std::uint32_t> shapeTriangles(shapes.size(), 0);
    pass.Run(shapes.size(), [&](std::size_t index, unsigned) {
        CZorShape* shape = shapes[index];
        shape->RecalcBounds();
        std::uint32_t triangles = 0;
        for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            triangles += TrianglesOf(*p, *shape);
        shapeTriangles[index] = triangles;
    });
    m_Records.resize(count);
    std::vector<std::uint32_t> firstNode(count + 1, 0);
    std::size_t triangles = 0, nodes = 0, index = 0;
    for (CZorObject2* m = scene.m_pModules; m; m = m->m_pNext, ++index) {
        VISMODULE& record = m_Records[index];
        record.module = m;
        record.firstTriangle = static_cast<std::uint32_t>(triangles);
        if (m->m_pShape)
            record.triangleCount =
                shapeTriangles[std::lower_bound(shapes.begin(), shapes.end(), m->m_pShape) - shapes.begin()];
        triangles += record.triangleCount;
        firstNode[index] = static_cast<std::uint32_t>(nodes);
        nodes += TriangleBvh::NodeCount(record.triangleCount);
    }
    firstNode[count] = static_cast<std::uint32_t>(nodes);
    m_Triangles.resize(triangles);
    m_Boxes.resize(triangles);
    m_Order.resize(triangles);
    m_Nodes.resize(nodes);
    std::vector<float> extents(count, 0.0f);
    pass.Run(count, [&](std::size_t r, unsigned) {
        VISMODULE& record = m_Records[r];
        const CZorObject2& m = *record.module;
        record.name = m.GetName() ? m.GetName() : "";
        std::copy(m.m_vPosition, m.m_vPosition + 3, record.centre);
        const D3DXMATRIX world = ModuleWorldMatrix(m);
        const CZorShape* shape = m.m_pShape;
        if (shape) {
            // The box is in shape coordinates: its centre goes through the world matrix so that a
            // turned module's sphere still holds its polygons.
            float centre[3], size[3];
            for (int k = 0; k < 3; ++k) {
                centre[k] = (shape->m_vMax[k] + shape->m_vMin[k]) * 0.5f;
                size[k] = shape->m_vMax[k] - shape->m_vMin[k];
            }
            WorldPoint(world, centre, record.centre);
            record.radius = 0.5f * std::sqrt(Dot(size, size));
        }
        std::uint32_t next = record.firstTriangle;
        for (const CZorPolygon2* p = shape ? shape->m_pPolygons : nullptr; p; p = p->m_pNext) {
            const std::uint32_t made = TrianglesOf(*p, *shape);
            if (made >= 1)
                MakeTriangle(*p, *shape, world, {0, 1, 2}, m_Triangles[next]);
            // A quad is split along its diagonal 0-2, as drawing and picking split it; the
            // triangles (0, 1, 2) and (1, 2, 3) would leave a quarter of every quad wall open.
            if (made == 2)
                MakeTriangle(*p, *shape, world, {0, 2, 3}, m_Triangles[next + 1]);
            for (std::uint32_t k = 0; k < made; ++k)
                m_Triangles[next + k].record = static_cast<std::uint32_t>(r);
            next += made;
        }
        float extent = 0.0f;
        for (std::uint32_t i = record.firstTriangle; i < record.firstTriangle + record.triangleCount; ++i) {
            const float* c = m_Triangles[i].corners;
            TriangleBvh::Box& box = m_Boxes[i];
            for (int k = 0; k < 3; ++k) {
                box.lo[k] = std::min({c[k], c[3 + k], c[6 + k]});
                box.hi[k] = std::max({c[k], c[3 + k], c[6 + k]});
                extent = std::max({extent, std::fabs(box.lo[k]), std::fabs(box.hi[k])});
            }
        }
        extents[r] = extent;
    });
    const float extent = extents.empty() ? 0.0f : *std::max_element(extents.begin(), extents.end());
    // One hierarchy per record: a ray only ever meets the triangles of the records near its
    // module, and those are walked record by record. The centres are the builds' scratch.
    m_RecordBvhs.resize(count);
    WorkerFilledArray<float> centres(triangles * 3);
    pass.Run(count, [&](std::size_t r, unsigned) {
        const VISMODULE& record = m_Records[r];
        m_RecordBvhs[r].Build(m_Boxes.data() + record.firstTriangle, record.triangleCount,
                              extent * 1e-4f + 0.01f, m_Nodes.data() + firstNode[r],
                              m_Order.data() + record.firstTriangle,
                              centres.data() + std::size_t(record.firstTriangle) * 3);
    });
}

VisibilityDetector::~VisibilityDetector() = default;

bool RayIntersectsTriangle(const VISTRIANGLE* triangle, const float origin[3], const float direction[3],
                           float* t) {
    return IntersectRayTrianglePacked(triangle->corners, origin, direction, t);
}

bool VisibilityDetector::PairInRange(std::size_t a, std::size_t b) const {
    const VISMODULE& ra = m_Records[a];
    const VISMODULE& rb = m_Records[b];
    const float d[3] = {rb.centre[0] - ra.centre[0], rb.centre[1] - ra.centre[1],
                        rb.centre[2] - ra.centre[2]};
    return std::sqrt(Dot(d, d)) + rb.radius + ra.radius < m_fRange;
}

bool VisibilityDetector::OccluderCandidate(std::size_t origin, std::size_t other) const {
    const VISMODULE& ro = m_Records[origin];
    const VISMODULE& r = m_Records[other];
    const float d[3] = {r.centre[0] - ro.centre[0], r.centre[1] - ro.centre[1], r.centre[2] - ro.centre[2]};
    const float limit = m_fRange - ro.radius - r.radius;
    return Dot(d, d) < limit * limit;
}

std::vector<std::uint32_t> VisibilityDetector::Candidates(std::size_t origin) const {
    // The origin's own record first: its walls block most of the rays that are blocked.
    std::vector<std::uint32_t> candidates;
    if (OccluderCandidate(origin, origin))
        candidates.push_back(static_cast<std::uint32_t>(origin));
    for (std::size_t r = 0; r < m_Records.size(); ++r)
        if (r != origin && OccluderCandidate(origin, r))
            candidates.push_back(static_cast<std::uint32_t>(r));
    return candidates;
}

bool VisibilityDetector::HitBlocks(float t, float lengthSquared, const float v[3], const float normal[3]) {
    if (t > lengthSquared)
        return false;
    if (t >= 1e-5f)
        return t != lengthSquared;
    // A hit at the ray's start blocks only when the ray goes into the back of that triangle; a
    // triangle behind the start never blocks.
    return t > -1e-5f && Dot(v, normal) < 0.0f;
}

namespace {

// The nine corner rays of a triangle pair in order; `blocked(p, v, d2, dir)` decides each cast ray.
template <class Blocked>
bool CornerRays(const VISTRIANGLE& b, const VISTRIANGLE& a, float range, Blocked&& blocked) {
    for (int i = 0; i < 3; ++i) {
        const float* p = a.corners + 3 * i;
        for (int j = 0; j < 3; ++j) {
            const float* q = b.corners + 3 * j;
            const float v[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            const float d2 = Dot(v, v);
            if (d2 <= 1.0f)
                return true; // touching corners see each other
            if (!(d2 < range * range && Dot(v, a.normal) >= 1.0f && Dot(v, b.normal) <= 0.0f))
                continue;
            const float dir[3] = {v[0] / d2, v[1] / d2, v[2] / d2};
            if (!blocked(p, v, d2, dir))
                return true;
        }
    }
    return false;
}

} // namespace

bool VisibilityDetector::PolygonsSeeEachOtherReference(std::uint32_t target, std::uint32_t origin,
                                                       std::uint64_t& rays) const {
    rays += 9;
    const VISTRIANGLE& a = m_Triangles[origin];
    const VISTRIANGLE& b = m_Triangles[target];
    return CornerRays(b, a, m_fRange, [&](const float* p, const float* v, float d2, const float* dir) {
        for (std::size_t r = 0; r < m_Records.size(); ++r) {
            if (!OccluderCandidate(a.record, r))
                continue;
            const VISMODULE& record = m_Records[r];
            for (std::uint32_t k = record.firstTriangle; k < record.firstTriangle + record.triangleCount;
                 ++k) {
                if (k == origin || k == target)
                    continue;
                float t = 0;
                if (RayIntersectsTriangle(&m_Triangles[k], p, dir, &t) &&
                    HitBlocks(t, d2, v, m_Triangles[k].normal))
                    return true;
            }
        }
        return false;
    });
}

bool VisibilityDetector::PolygonsSeeEachOther(std::uint32_t target, std::uint32_t origin,
                                              const std::vector<std::uint32_t>& candidates,
                                              std::uint64_t& rays) const {
    rays += 9;
    const VISTRIANGLE& a = m_Triangles[origin];
    const VISTRIANGLE& b = m_Triangles[target];
    return CornerRays(b, a, m_fRange, [&](const float* p, const float* v, float d2, const float* dir) {
        for (std::uint32_t r : candidates) {
            const std::uint32_t first = m_Records[r].firstTriangle;
            const bool blocked = m_RecordBvhs[r].Traverse(p, dir, -1e-5f, d2, [&](std::uint32_t local) {
                const std::uint32_t k = first + local;
                if (k == origin || k == target)
                    return false;
                float t = 0;
                return RayIntersectsTriangle(&m_Triangles[k], p, dir, &t) &&
                       HitBlocks(t, d2, v, m_Triangles[k].normal);
            });
            if (blocked)
                return true;
        }
        return false;
    });
}

bool VisibilityDetector::SeesFromSide(std::size_t a, std::size_t b,
                                      const std::vector<std::uint32_t>& candidates, std::uint64_t& rays,
                                      const std::atomic<bool>* cancel, Scratch& scratch) const {
    const VISMODULE& ra = m_Records[a];
    const VISMODULE& rb = m_Records[b];
    // Rays between the two modules are mostly blocked by the walls of one of them: those are
    // walked first (the answer does not depend on the order).
    std::vector<std::uint32_t>& ordered = scratch.ordered;
    ordered.clear();
    for (std::uint32_t first : {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)})
        if (std::find(candidates.begin(), candidates.end(), first) != candidates.end())
            ordered.push_back(first);
    for (std::uint32_t r : candidates)
        if (r != a && r != b)
            ordered.push_back(r);
    // The pair is visible as soon as one triangle pair is, whichever that is: triangles near the
    // other module are tried first, where a visible pair is most likely. (Only the progress
    // count of rays depends on this order.)
    NearestFirst(ra, rb.centre, scratch, scratch.from);
    NearestFirst(rb, ra.centre, scratch, scratch.to);
    for (std::uint32_t i : scratch.from) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        for (std::uint32_t j : scratch.to)
            if (Dot(m_Triangles[i].normal, m_Triangles[j].normal) <= 0.0f &&
                PolygonsSeeEachOther(j, i, ordered, rays))
                return true;
    }
    return false;
}

void VisibilityDetector::NearestFirst(const VISMODULE& record, const float point[3], Scratch& scratch,
                                      std::vector<std::uint32_t>& order) const {
    std::vector<std::pair<float, std::uint32_t>>& byDistance = scratch.byDistance;
    byDistance.clear();
    for (std::uint32_t i = record.firstTriangle; i < record.firstTriangle + record.triangleCount; ++i) {
        const float* c = m_Triangles[i].corners;
        float d2 = 0;
        for (int k = 0; k < 3; ++k) {
            const float centroid = (c[k] + c[3 + k] + c[6 + k]) * (1.0f / 3.0f);
            d2 += (centroid - point[k]) * (centroid - point[k]);
        }
        byDistance.emplace_back(d2, i);
    }
    std::sort(byDistance.begin(), byDistance.end());
    order.clear();
    for (const auto& entry : byDistance)
        order.push_back(entry.second);
}

bool VisibilityDetector::RunReference(const std::atomic<bool>* cancel) {
    std::uint64_t rays = 0;
    m_nTurns.store(0);
    m_RaysBeforeTurn.assign(m_Records.size() + 1, 0);
    for (std::size_t a = 0; a < m_Records.size(); ++a) {
        m_RaysBeforeTurn[a] = rays;
        m_nTurns.store(a + 1, std::memory_order_release);
        VISMODULE& ra = m_Records[a];
        for (std::size_t b = 0; b < m_Records.size(); ++b) {
            if (cancel && cancel->load())
                return false;
            if (b == a || !PairInRange(a, b))
                continue;
            const VISMODULE& rb = m_Records[b];
            if (!rb.visible.empty()) {
                if (Contains(rb.visible, static_cast<std::uint32_t>(a)))
                    ra.visible.push_back({static_cast<std::uint32_t>(b), 0, 0});
                continue;
            }
            bool seen = false;
            for (std::uint32_t i = ra.firstTriangle; !seen && i < ra.firstTriangle + ra.triangleCount; ++i)
                for (std::uint32_t j = rb.firstTriangle; !seen && j < rb.firstTriangle + rb.triangleCount;
                     ++j)
                    seen = Dot(m_Triangles[i].normal, m_Triangles[j].normal) <= 0.0f &&
                           PolygonsSeeEachOtherReference(j, i, rays);
            if (seen)
                ra.visible.push_back({static_cast<std::uint32_t>(b), 0, 0});
            m_nRays.store(rays, std::memory_order_relaxed);
        }
    }
    m_nRays.store(rays);
    m_RaysBeforeTurn[m_Records.size()] = rays;
    return true;
}

void VisibilityDetector::FinishSearch(std::uint32_t record, std::uint64_t rays) {
    m_TurnRays[record].fetch_add(rays, std::memory_order_relaxed);
    if (m_SearchesLeft[record].fetch_sub(1, std::memory_order_acq_rel) == 1)
        AdvanceTurns();
}

void VisibilityDetector::AdvanceTurns() {
    std::lock_guard lock(m_TurnMutex);
    const std::size_t n = m_Records.size();
    while (m_nTurnsDone < n && m_SearchesLeft[m_nTurnsDone].load(std::memory_order_acquire) == 0) {
        m_RaysBeforeTurn[m_nTurnsDone + 1] =
            m_RaysBeforeTurn[m_nTurnsDone] + m_TurnRays[m_nTurnsDone].load(std::memory_order_relaxed);
        ++m_nTurnsDone;
    }
    m_nTurns.store(std::min(n, m_nTurnsDone + 1), std::memory_order_release);
}

bool VisibilityDetector::RunParallel(HeavyPass& pass,
                                     const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs,
                                     std::vector<std::uint8_t>& seen, std::vector<Scratch>& scratch,
                                     bool turns) {
    seen.assign(pairs.size(), 0);
    // Occluder candidates depend only on the ray's origin module: one table per origin, made
    // when its first pair starts.
    std::vector<std::vector<std::uint32_t>> candidates(m_Records.size());
    std::vector<std::once_flag> made(m_Records.size());
    return pass.Run(pairs.size(), [&](std::size_t unit, unsigned worker) {
        const std::uint32_t a = pairs[unit].first, b = pairs[unit].second;
        std::call_once(made[a], [&] { candidates[a] = Candidates(a); });
        std::uint64_t rays = 0;
        seen[unit] = SeesFromSide(a, b, candidates[a], rays, &pass.CancelFlag(), scratch[worker]) ? 1 : 0;
        m_nRays.fetch_add(rays, std::memory_order_relaxed);
        m_nPairsDone.fetch_add(1, std::memory_order_relaxed);
        if (turns)
            FinishSearch(a, rays);
    });
}

// Visibility is settled in module order: an earlier module's final, non-empty list answers a
// pair without rays. Every ray test from the earlier module's side (A before B) does not depend
// on any list, so all of them run at once; the few tests from the later side, needed only where
// the earlier module's list stayed empty, run in a second round per module. The lists are the
// reference's, entry for entry.
bool VisibilityDetector::Run(HeavyPass& pass) {
    const std::size_t n = m_Records.size();
    // The records within range of each record, as its turn sees them, found on the workers: the
    // module pairs are quadratic in the modules.
    std::vector<std::vector<std::uint32_t>> inRange(n);
    auto findInRange = [&](std::size_t a, unsigned) {
        inRange[a].clear();
        for (std::uint32_t b = 0; b < n; ++b)
            if (b != a && PairInRange(a, b))
                inRange[a].push_back(b);
    };
    // A cancel already asked for stops the workers before they start: the pairs are then counted
    // here, so that the progress still tells how many there were to search.
    if (!pass.Run(n, findInRange))
        for (std::size_t a = 0; a < n; ++a)
            findInRange(a, 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> forward;
    for (std::uint32_t a = 0; a < n; ++a)
        for (std::uint32_t b : inRange[a])
            if (b > a)
                forward.emplace_back(a, b);
    m_nPairCount.store(forward.size());
    m_nPairsDone.store(0);
    // A module's turn, as the progress shows it, is its searches towards the later modules: the
    // few from the later side come after all of them.
    m_nTurns.store(0);
    m_nTurnsDone = 0;
    m_RaysBeforeTurn.assign(n + 1, 0);
    m_SearchesLeft = std::make_unique<std::atomic<std::uint32_t>[]>(n);
    m_TurnRays = std::make_unique<std::atomic<std::uint64_t>[]>(n);
    for (std::size_t a = 0; a < n; ++a) {
        m_SearchesLeft[a].store(0, std::memory_order_relaxed);
        m_TurnRays[a].store(0, std::memory_order_relaxed);
    }
    for (const auto& pair : forward)
        m_SearchesLeft[pair.first].fetch_add(1, std::memory_order_relaxed);
    AdvanceTurns();
    std::vector<std::uint8_t> forwardSeen;
    std::vector<Scratch> scratch(pass.WorkerCount());
    if (!RunParallel(pass, forward, forwardSeen, scratch, true))
        return false;

    std::size_t nextForward = 0;
    for (std::uint32_t a = 0; a < n; ++a) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> backward;
        for (std::uint32_t b : inRange[a])
            if (b < a && m_Records[b].visible.empty())
                backward.emplace_back(a, b);
        std::vector<std::uint8_t> backwardSeen;
        m_nPairCount.fetch_add(backward.size());
        if (backward.size() >= pass.WorkerCount()) {
            if (!RunParallel(pass, backward, backwardSeen, scratch, false))
                return false;
        } else if (!backward.empty()) {
            // A few tests cost less here than waking the workers for them.
            const std::vector<std::uint32_t> candidates = Candidates(a);
            for (const auto& [from, to] : backward) {
                std::uint64_t rays = 0;
                backwardSeen.push_back(
                    SeesFromSide(from, to, candidates, rays, &pass.CancelFlag(), scratch[0]) ? 1 : 0);
                m_nRays.fetch_add(rays, std::memory_order_relaxed);
                m_nPairsDone.fetch_add(1, std::memory_order_relaxed);
            }
            if (pass.Cancelled())
                return false;
        }
        VISMODULE& ra = m_Records[a];
        std::size_t nextBackward = 0;
        for (std::uint32_t b : inRange[a]) {
            if (b > a) {
                if (forwardSeen[nextForward++])
                    ra.visible.push_back({b, 0, 0});
            } else if (!m_Records[b].visible.empty()) {
                if (Contains(m_Records[b].visible, a))
                    ra.visible.push_back({b, 0, 0});
            } else if (backwardSeen[nextBackward++]) {
                ra.visible.push_back({b, 0, 0});
            }
        }
    }
    return true;
}

void VisibilityDetector::Apply(CZorScene2& scene) const {
    std::size_t index = 0;
    for (CZorObject2* m = scene.m_pModules; m && index < m_Records.size(); m = m->m_pNext, ++index) {
        const VISMODULE& record = m_Records[index];
        if (record.module != m)
            continue;
        std::vector<VISUALMODULE> entries;
        for (const VISENTRY& v : record.visible) {
            CZorObject2* seen = m_Records[v.record].module;
            entries.push_back({seen->m_dwObjectId, seen, v.wordA, v.wordB});
        }
        m->SetVisualModules(entries.data(), static_cast<std::uint32_t>(entries.size()));
        m->BuildVertexBuffer();
    }
}
