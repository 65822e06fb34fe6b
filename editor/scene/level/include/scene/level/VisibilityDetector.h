#pragma once

// Visible-module detection: every pair of modules within the visibility range is tested with
// vertex-to-vertex rays between facing triangles, and a pair counts as visible as soon as one
// ray is not blocked. The records (world-space triangles and bounding spheres) are made by
// workers while the user-interface thread waits; the search reads only them, on worker threads,
// and the lists reach the modules only through Apply. The straightforward search is kept as the reference the
// fast one must equal exactly.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <platform/LargeBlocks.h>
#include <scene/level/TriangleBvh.h>
#include <scene/level/WorkerFilledArray.h>
#include <string>
#include <vector>

class CZorObject2;
class CZorPolygon2;
class CZorScene2;
class HeavyPass;

struct VISTRIANGLE {
    float corners[9]; // three world-space corners
    float normal[3];  // the polygon normal in world orientation, not renormalised
    std::uint32_t flags;
    std::uint32_t record; // index of the module's record
    const CZorPolygon2* polygon;
};

// One entry of a visible list: the visible module's record and the two words its visual-module
// entry carries (always 0 here).
struct VISENTRY {
    std::uint32_t record = 0;
    std::uint32_t wordA = 0;
    std::uint32_t wordB = 0;
    bool operator==(const VISENTRY&) const = default;
};

struct VISMODULE {
    std::uint32_t firstTriangle = 0;
    std::uint32_t triangleCount = 0;
    std::vector<VISENTRY> visible; // the visible records, in the order found
    std::string name;
    float centre[3] = {0, 0, 0};
    float radius = 0;
    CZorObject2* module = nullptr;
};

// The ray-triangle test over the corners of a world-space triangle (both faces hit; t is not
// tested; `t` may be NULL).
bool RayIntersectsTriangle(const VISTRIANGLE* triangle, const float origin[3], const float direction[3],
                           float* t);

class VisibilityDetector {
public:
    // Builds one record per module in chain order (the shapes recompute their boxes). A module
    // without a shape gets a record without triangles; a polygon with fewer than three corners
    // or a corner outside its shape gives no triangle.
    // `workers` share the set-up (0: one per core).
    VisibilityDetector(CZorScene2& scene, float range, unsigned workers = 0);
    // The same on the workers of `pass`, which the search can use afterwards.
    VisibilityDetector(CZorScene2& scene, float range, HeavyPass& pass);
    ~VisibilityDetector();
    VisibilityDetector(const VisibilityDetector&) = delete;
    VisibilityDetector& operator=(const VisibilityDetector&) = delete;

    std::size_t RecordCount() const { return m_Records.size(); }
    const VISMODULE& Record(std::size_t index) const { return m_Records[index]; }
    using TriangleArray = WorkerFilledArray<VISTRIANGLE>;
    const TriangleArray& Triangles() const { return m_Triangles; }
    float Range() const { return m_fRange; }

    // The fast search on the pass's workers; false when cancelled (the lists are then partial
    // and must not be applied).
    bool Run(HeavyPass& pass);
    // The straightforward search on this thread; `cancel` is looked at before every pair.
    bool RunReference(const std::atomic<bool>* cancel = nullptr);

    // Rays cast so far (nine per triangle pair tested; the fast search tests the triangle pairs of
    // a module pair in another order than the straightforward one and so counts fewer), the
    // pairs to search and those searched; readable from any thread while a search runs.
    std::uint64_t Rays() const { return m_nRays.load(std::memory_order_relaxed); }
    std::size_t PairCount() const { return m_nPairCount.load(std::memory_order_relaxed); }
    std::size_t PairsDone() const { return m_nPairsDone.load(std::memory_order_relaxed); }

    // The modules' turns, for the progress line: a module's turn has come once the searches of
    // every module before it are done, and the count before its turn is the rays those searches
    // cast. The fast search runs the searches of many modules at once, so its turns come as the
    // modules before them finish, and its counts do not depend on the number of workers (a
    // module's searches from the later side, run after all others, are left out). Readable from
    // any thread while a search runs; RaysBeforeTurn only for records below TurnsReached().
    std::size_t TurnsReached() const { return m_nTurns.load(std::memory_order_acquire); }
    std::uint64_t RaysBeforeTurn(std::size_t record) const { return m_RaysBeforeTurn[record]; }

    // Replaces every module's visual-module list by its record's list and rebuilds its vertex
    // buffer (user-interface thread; the module chain must be the one the records were made from).
    void Apply(CZorScene2& scene) const;

    // The tests, exposed for the tables of cases.
    // |centre B - centre A| + radius B + radius A < range, as evaluated in A's turn.
    bool PairInRange(std::size_t a, std::size_t b) const;
    // Whether the records' spheres are close enough for `other` to hold occluders of rays from
    // `origin`'s module.
    bool OccluderCandidate(std::size_t origin, std::size_t other) const;
    // Origin triangle `a` sees target triangle `b` by one of the nine corner rays; every
    // triangle of a candidate record but a and b may block. The reference walks them all.
    bool PolygonsSeeEachOtherReference(std::uint32_t target, std::uint32_t origin, std::uint64_t& rays) const;
    bool PolygonsSeeEachOther(std::uint32_t target, std::uint32_t origin,
                              const std::vector<std::uint32_t>& candidates, std::uint64_t& rays) const;
    // Whether a hit of the ray p + t v / |v|^2 on triangle T at t blocks it.
    static bool HitBlocks(float t, float lengthSquared, const float v[3], const float normal[3]);

private:
    // What one worker's pair tests work in, kept from pair to pair so that they allocate nothing;
    // each on cache lines of its own, as the workers change them all the time.
    struct alignas(64) Scratch {
        std::vector<std::pair<float, std::uint32_t>> byDistance;
        std::vector<std::uint32_t> from, to, ordered;
    };
    void SetUp(CZorScene2& scene, HeavyPass& pass);
    bool SeesFromSide(std::size_t a, std::size_t b, const std::vector<std::uint32_t>& candidates,
                      std::uint64_t& rays, const std::atomic<bool>* cancel, Scratch& scratch) const;
    // The records that may hold occluders of rays from `origin`'s module.
    std::vector<std::uint32_t> Candidates(std::size_t origin) const;
    // The record's triangles, nearest to `point` first, into `order`.
    void NearestFirst(const VISMODULE& record, const float point[3], Scratch& scratch,
                      std::vector<std::uint32_t>& order) const;
    bool RunParallel(HeavyPass& pass, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs,
                     std::vector<std::uint8_t>& seen, std::vector<Scratch>& scratch, bool turns);
    // Counts the rays of one finished search of `record`'s turn; the record's last one moves the
    // turns on past every record whose searches are all done.
    void FinishSearch(std::uint32_t record, std::uint64_t rays);
    void AdvanceTurns();

    float m_fRange;
    std::vector<VISMODULE> m_Records;
    // A large level's triangles, their boxes and the records' hierarchies over them are tens of
    // megabytes written once, record after record, by the workers.
    TriangleArray m_Triangles;
    WorkerFilledArray<TriangleBvh::Box> m_Boxes;
    WorkerFilledArray<TriangleBvh::Node> m_Nodes;
    WorkerFilledArray<std::uint32_t> m_Order;
    std::vector<TriangleBvh> m_RecordBvhs;
    // Changed by the workers as they go: each on a cache line of its own, away from the records.
    alignas(64) std::atomic<std::uint64_t> m_nRays{0};
    alignas(64) std::atomic<std::size_t> m_nPairsDone{0};
    alignas(64) std::atomic<std::size_t> m_nPairCount{0};
    // Per record: the searches of its turn still to finish and the rays they cast; the turns
    // reached and the count before each (one more than the records: the count after the last).
    std::unique_ptr<std::atomic<std::uint32_t>[]> m_SearchesLeft;
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_TurnRays;
    std::vector<std::uint64_t> m_RaysBeforeTurn;
    std::size_t m_nTurnsDone = 0; // records whose searches are all done, in order (m_TurnMutex)
    std::mutex m_TurnMutex;
    alignas(64) std::atomic<std::size_t> m_nTurns{0};
};
