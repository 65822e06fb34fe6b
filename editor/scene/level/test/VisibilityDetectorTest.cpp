// Visible-module detection: the corner cases of the search on small built scenes, and the fast
// search against the straightforward one on generated levels.

#include "GeneratedLevel.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <scene/ZorShape.h>
#include <scene/level/HeavyPass.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <string>

using namespace leveltest;

namespace {

// A module of one upright polygon in the plane x = 0 (square of half size `half`, or a triangle),
// facing +x or -x, placed at (x, y, 0).
CZorObject2* Panel(CZorScene2& scene, const char* name, std::uint32_t id, float x, bool facingPlusX,
                   float half, bool triangle = false, float y = 0) {
    CZorShape* shape = NewShape();
    const float n[3] = {facingPlusX ? 1.0f : -1.0f, 0, 0};
    const float quad[4][3] = {{0, -half, -half}, {0, half, -half}, {0, half, half}, {0, -half, half}};
    const float tri[3][3] = {{0, -half, -half}, {0, half, -half}, {0, 0, half}};
    if (triangle)
        AddPolygon(shape, tri, 3, n);
    else
        AddPolygon(shape, quad, 4, n);
    const float at[3] = {x, y, 0};
    return AddModule(scene, shape, name, id, at);
}

// An opaque wall: the square as two triangles.
CZorObject2* Wall(CZorScene2& scene, const char* name, std::uint32_t id, float x, bool facingPlusX,
                  float half) {
    CZorShape* shape = NewShape();
    const float n[3] = {facingPlusX ? 1.0f : -1.0f, 0, 0};
    const float first[3][3] = {{0, -half, -half}, {0, half, -half}, {0, half, half}};
    const float second[3][3] = {{0, -half, -half}, {0, half, half}, {0, -half, half}};
    AddPolygon(shape, first, 3, n);
    AddPolygon(shape, second, 3, n);
    const float at[3] = {x, 0, 0};
    return AddModule(scene, shape, name, id, at);
}

// Both searches on the scene; they must agree, and the lists are returned as names.
std::vector<std::vector<std::string>> Detect(CZorScene2& scene, float range) {
    VisibilityDetector reference(scene, range);
    EXPECT_TRUE(reference.RunReference());
    VisibilityDetector fast(scene, range);
    HeavyPass pass(3);
    EXPECT_TRUE(fast.Run(pass));
    std::vector<std::vector<std::string>> names;
    for (std::size_t r = 0; r < reference.RecordCount(); ++r) {
        EXPECT_EQ(fast.Record(r).visible, reference.Record(r).visible) << "record " << r;
        auto& list = names.emplace_back();
        for (const VISENTRY& v : reference.Record(r).visible)
            list.push_back(reference.Record(v.record).name);
    }
    // The fast search tries a module pair's triangle pairs in another order, so only whether
    // any rays were cast is the same.
    EXPECT_EQ(fast.Rays() == 0, reference.Rays() == 0);
    return names;
}

using Names = std::vector<std::vector<std::string>>;

TEST(VisibilityDetector, OneModuleGetsAnEmptyListReplacingHandEntries) {
    CZorScene2 scene(nullptr);
    CZorObject2* only = Panel(scene, "Only", 1, 0, true, 100);
    const VISUALMODULE byHand{7, only, 0, 0};
    only->SetVisualModules(&byHand, 1);
    VisibilityDetector detector(scene, 100000);
    HeavyPass pass(2);
    ASSERT_TRUE(detector.Run(pass));
    EXPECT_EQ(detector.Rays(), 0u);
    detector.Apply(scene);
    EXPECT_EQ(only->m_nVisualCount, 0u);
}

TEST(VisibilityDetector, FacingPanelsAndTheRange) {
    struct Case {
        const char* name;
        float gap; // between the panels along x
        float range;
        bool blockerBetween;
        bool blockerBehind; // an opaque wall behind the first panel, facing away from the second
        bool visible;
    };
    // Panels of half size 100 have radius 141.4: the pair is in range when gap + 282.8 < range.
    const Case cases[] = {
        {"facing in range", 1000, 2000, false, false, true},
        {"spheres just out of range", 1000, 1282, false, false, false},
        {"spheres just in range", 1000, 1284, false, false, true},
        {"a wall between", 1000, 10000, true, false, false},
        {"corners within 1.0 see through a wall", 0.5f, 10000, true, false, true},
        {"a wall behind the start never blocks", 1000, 10000, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZorScene2 scene(nullptr);
        Panel(scene, "A", 1, 0, true, 100);
        Panel(scene, "B", 2, c.gap, false, 100);
        if (c.blockerBetween)
            Wall(scene, "Wall", 3, c.gap / 2, false, 400);
        if (c.blockerBehind)
            Wall(scene, "Behind", 4, -500, false, 400);
        const Names lists = Detect(scene, c.range);
        const bool aSeesB = std::find(lists[0].begin(), lists[0].end(), "B") != lists[0].end();
        const bool bSeesA = std::find(lists[1].begin(), lists[1].end(), "A") != lists[1].end();
        EXPECT_EQ(aSeesB, c.visible);
        EXPECT_EQ(bSeesA, c.visible);
    }
}

// M0 and M2 face each other 8000 apart with a wide wall W 1000 in front of M0. W counts as an
// occluder for rays from M0 (its sphere is close) but not for rays from M2.
TEST(VisibilityDetector, AnEarlierNonEmptyListIsFinal) {
    for (bool wallFacesM0 : {true, false}) {
        SCOPED_TRACE(wallFacesM0 ? "M0 sees the wall" : "M0 sees nothing");
        CZorScene2 scene(nullptr);
        Panel(scene, "M0", 1, 0, true, 50, true);
        Wall(scene, "W", 2, 1000, !wallFacesM0, 2200);
        Panel(scene, "M2", 3, 8000, false, 50, true);
        VisibilityDetector probe(scene, 10000);
        ASSERT_TRUE(probe.OccluderCandidate(0, 1));
        ASSERT_FALSE(probe.OccluderCandidate(2, 1));
        ASSERT_TRUE(probe.PairInRange(2, 0));
        const Names lists = Detect(scene, 10000);
        if (wallFacesM0) {
            // M0's list holds W but not M2: M2 does not get M0, though its own rays would see it.
            EXPECT_EQ(lists[0], std::vector<std::string>({"W"}));
            EXPECT_EQ(lists[2], std::vector<std::string>());
        } else {
            // M0's list is empty, so M2 tests the pair again from its side and sees M0.
            EXPECT_EQ(lists[0], std::vector<std::string>());
            EXPECT_EQ(lists[2], std::vector<std::string>({"M0"}));
        }
    }
}

TEST(VisibilityDetector, AQuadGivesTrianglesZeroOneTwoAndZeroTwoThree) {
    CZorScene2 scene(nullptr);
    Panel(scene, "Q", 1, 0, true, 100);
    CZorShape* noShapeShape = nullptr;
    (void)noShapeShape;
    auto* bare = new CZorObject2(nullptr);
    bare->SetName("No shape");
    bare->m_dwFlags = OBJFLAG_MODULE;
    AppendObject(scene.m_pModules, bare);
    VisibilityDetector detector(scene, 10000);
    ASSERT_EQ(detector.RecordCount(), 2u);
    ASSERT_EQ(detector.Record(0).triangleCount, 2u);
    EXPECT_EQ(detector.Record(1).triangleCount, 0u);
    const float corners[4][3] = {{0, -100, -100}, {0, 100, -100}, {0, 100, 100}, {0, -100, 100}};
    const int expected[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(detector.Triangles()[t].corners[c * 3 + k], corners[expected[t][c]][k]);
    HeavyPass pass(2);
    EXPECT_TRUE(detector.Run(pass));
}

// Two small panels face each other through a solid quad wall, lined up on a point of the wall
// that only the triangle (0, 2, 3) covers: a split into (0, 1, 2) and (1, 2, 3) leaves that
// quarter of the wall (around corner 3's side, between corners 0 and 3) open.
TEST(VisibilityDetector, AQuadWallIsSolidEverywhere) {
    for (const float y : {-300.0f, 0.0f, 300.0f}) {
        SCOPED_TRACE(y);
        CZorScene2 scene(nullptr);
        Panel(scene, "A", 1, 0, true, 10, false, y);
        Panel(scene, "B", 2, 1000, false, 10, false, y);
        Panel(scene, "Wall", 3, 500, false, 400);
        const Names lists = Detect(scene, 10000);
        EXPECT_EQ(lists[0], std::vector<std::string>({"Wall"}));
        EXPECT_EQ(lists[1], std::vector<std::string>());
    }
}

// A turned module whose vertices crowd at one end: the box centre, put through the world matrix,
// keeps every corner inside the sphere; the box centre plus the position alone would not.
TEST(VisibilityDetector, TheSphereOfATurnedModuleHoldsItsTriangles) {
    CZorScene2 scene(nullptr);
    CZorShape* shape = NewShape();
    const float n[3] = {0, 0, -1};
    const float wide[3][3] = {{0, 0, 0}, {4000, 0, 0}, {0, 1000, 0}};
    AddPolygon(shape, wide, 3, n);
    for (int i = 0; i < 20; ++i) {
        const float small[3][3] = {{3900, 0, 0}, {4000, 0, 0}, {3900, 100, 0}};
        AddPolygon(shape, small, 3, n);
    }
    const float line[2][3] = {{0, 0, 0}, {10, 0, 0}};
    AddPolygon(shape, line, 2, n); // two corners: no triangle
    const float at[3] = {10000, 0, 0};
    CZorObject2* turned = AddModule(scene, shape, "Turned", 1, at);
    turned->m_qOrientation[1] = 1.0f; // half a turn about y
    turned->m_qOrientation[3] = 0.0f;
    VisibilityDetector detector(scene, 100000);
    const VISMODULE& record = detector.Record(0);
    ASSERT_EQ(record.triangleCount, 21u);
    const float partCentre[3] = {2000 + at[0], 500, 0};
    float worst = 0, worstUnturned = 0;
    for (const VISTRIANGLE& t : detector.Triangles())
        for (int c = 0; c < 3; ++c) {
            float d2 = 0, u2 = 0;
            for (int k = 0; k < 3; ++k) {
                d2 += (t.corners[c * 3 + k] - record.centre[k]) * (t.corners[c * 3 + k] - record.centre[k]);
                u2 += (t.corners[c * 3 + k] - partCentre[k]) * (t.corners[c * 3 + k] - partCentre[k]);
            }
            worst = std::max(worst, std::sqrt(d2));
            worstUnturned = std::max(worstUnturned, std::sqrt(u2));
        }
    EXPECT_LE(worst, record.radius * 1.0001f);
    EXPECT_GT(worstUnturned, record.radius * 1.5f);
}

// Lists worked out by hand and read from the modules after the scene's own detection, so that a
// fault shared by the fast search and the straightforward one still shows. Two triangles of half
// size 100 face each other across x = 0 and x = 2000; their spheres have radius 100 x sqrt(2), so
// the pair is in range when 2000 + 282.8 < range. A frame at x = 1000 made of triangles only (a
// quad's diagonal plays no part) stands between them: the corner rays cross it within 100 of the
// axis, so a hole there lets them through and one elsewhere does not.
TEST(VisibilityDetector, ListsWorkedOutByHand) {
    struct Hole {
        float y0, y1, z0, z1;
    };
    struct Case {
        const char* name;
        float range;
        bool frame;
        Hole hole; // the opening in the frame (ignored without a frame); empty for a solid wall
        bool visible;
    };
    const Hole centred{-300, 300, -300, 300}, aside{400, 800, -300, 300}, none{0, 0, 0, 0};
    const Case cases[] = {
        {"open air", 10000, false, none, true},
        {"open air, just in range", 2283, false, none, true},
        {"open air, just out of range", 2282, false, none, false},
        {"a solid wall", 10000, true, none, false},
        {"a wall with an opening on the line of sight", 10000, true, centred, true},
        {"a wall with an opening beside the line of sight", 10000, true, aside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZorScene2 scene(nullptr);
        CZorObject2* a = Panel(scene, "A", 1, 0, true, 100, true);
        CZorObject2* b = Panel(scene, "B", 2, 2000, false, 100, true);
        if (c.frame) {
            // The frame covers y and z from -1000 to 1000 less the hole, as rectangles of two
            // triangles each: below, above, and left and right of the hole.
            CZorShape* shape = NewShape();
            const float n[3] = {-1, 0, 0};
            auto rectangle = [&](float y0, float y1, float z0, float z1) {
                if (y1 <= y0 || z1 <= z0)
                    return;
                const float first[3][3] = {{0, y0, z0}, {0, y1, z0}, {0, y1, z1}};
                const float second[3][3] = {{0, y0, z0}, {0, y1, z1}, {0, y0, z1}};
                AddPolygon(shape, first, 3, n);
                AddPolygon(shape, second, 3, n);
            };
            const Hole& h = c.hole;
            if (h.y1 <= h.y0) {
                rectangle(-1000, 1000, -1000, 1000);
            } else {
                rectangle(-1000, h.y0, -1000, 1000);
                rectangle(h.y1, 1000, -1000, 1000);
                rectangle(h.y0, h.y1, -1000, h.z0);
                rectangle(h.y0, h.y1, h.z1, 1000);
            }
            const float at[3] = {1000, 0, 0};
            AddModule(scene, shape, "Frame", 3, at);
        }
        scene.GenerateVisualModules(c.range, 0);
        auto sees = [](const CZorObject2* from, const CZorObject2* to) {
            for (std::uint32_t i = 0; i < from->m_nVisualCount; ++i)
                if (from->m_pVisualModules[i].pObject == to) {
                    EXPECT_EQ(from->m_pVisualModules[i].dwId, to->m_dwObjectId);
                    return true;
                }
            return false;
        };
        EXPECT_EQ(sees(a, b), c.visible);
        EXPECT_EQ(sees(b, a), c.visible);
        // Neither panel lists itself, whatever it sees.
        EXPECT_FALSE(sees(a, a));
        EXPECT_FALSE(sees(b, b));
    }
}

TEST(VisibilityDetector, HitsThatBlock) {
    const float v[3] = {10, 0, 0};
    const float facing[3] = {-1, 0, 0}, away[3] = {1, 0, 0};
    struct Case {
        float t;
        const float* normal;
        bool blocks;
    };
    const Case cases[] = {
        {50, away, true},       {100, away, false},  {100.5f, away, false},
        {1e-5f, away, true},    {0, facing, true},   {0, away, false},
        {-5e-6f, facing, true}, {-1, facing, false}, {-100, facing, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisibilityDetector::HitBlocks(c.t, 100, v, c.normal), c.blocks) << "t " << c.t;
}

TEST(VisibilityDetector, FastSearchEqualsTheStraightforwardOneOnGeneratedLevels) {
    for (std::uint32_t seed : {3u, 4u, 5u}) {
        LevelSpec spec;
        spec.columns = 4;
        spec.rows = 3;
        spec.wallCells = 3;
        spec.seed = seed;
        spec.jitter = seed == 5 ? 0.0f : 4.0f;
        std::unique_ptr<CZorScene2> scene = GenerateLevel(spec);
        for (float range : {12000.0f, 16000.0f}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " range " << range);
            const Names lists = Detect(*scene, range);
            std::size_t entries = 0;
            for (const auto& l : lists)
                entries += l.size();
            EXPECT_GT(entries, 0u);
        }
    }
}

// The records, triangles and hierarchies are made by the workers: whatever their number, the
// records and every triangle are the very ones one worker makes, and so are the lists. The
// level has rooms of their own, three more modules placing the first room's shape (each shape's
// box is recomputed once) and a module without a shape.
TEST(VisibilityDetector, RecordsAreTheSameOnAnyNumberOfWorkers) {
    LevelSpec spec;
    spec.columns = 5;
    spec.rows = 4;
    spec.wallCells = 3;
    std::unique_ptr<CZorScene2> scene = GenerateLevel(spec);
    for (std::uint32_t i = 0; i < 4; ++i) {
        auto* o = new CZorObject2(nullptr);
        o->SetName(("extra " + std::to_string(i)).c_str());
        o->m_dwObjectId = 1000 + i;
        o->m_dwFlags = OBJFLAG_MODULE;
        o->m_pShape = i < 3 ? scene->m_pModules->m_pShape : nullptr;
        o->m_vPosition[0] = -5000.0f * static_cast<float>(i + 1);
        AppendObject(scene->m_pModules, o);
        ++scene->m_nModules;
    }
    HeavyPass onePass(1);
    VisibilityDetector one(*scene, 16000.0f, onePass);
    ASSERT_TRUE(one.Run(onePass));
    std::size_t entries = 0;
    for (std::size_t r = 0; r < one.RecordCount(); ++r)
        entries += one.Record(r).visible.size();
    EXPECT_GT(entries, 0u);
    EXPECT_EQ(one.Record(one.RecordCount() - 1).triangleCount, 0u);
    for (unsigned workers : {2u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << "workers " << workers);
        HeavyPass pass(workers);
        VisibilityDetector many(*scene, 16000.0f, pass);
        ASSERT_EQ(many.RecordCount(), one.RecordCount());
        for (std::size_t r = 0; r < one.RecordCount(); ++r) {
            const VISMODULE& a = one.Record(r);
            const VISMODULE& b = many.Record(r);
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.module, a.module);
            EXPECT_EQ(b.firstTriangle, a.firstTriangle);
            EXPECT_EQ(b.triangleCount, a.triangleCount);
            EXPECT_EQ(std::memcmp(b.centre, a.centre, sizeof a.centre), 0) << "record " << r;
            EXPECT_EQ(std::memcmp(&b.radius, &a.radius, sizeof a.radius), 0) << "record " << r;
        }
        ASSERT_EQ(many.Triangles().size(), one.Triangles().size());
        for (std::size_t t = 0; t < one.Triangles().size(); ++t) {
            const VISTRIANGLE& a = one.Triangles()[t];
            const VISTRIANGLE& b = many.Triangles()[t];
            EXPECT_TRUE(std::memcmp(a.corners, b.corners, sizeof a.corners) == 0 &&
                        std::memcmp(a.normal, b.normal, sizeof a.normal) == 0 && a.flags == b.flags &&
                        a.record == b.record && a.polygon == b.polygon)
                << "triangle " << t;
        }
        ASSERT_TRUE(many.Run(pass));
        for (std::size_t r = 0; r < one.RecordCount(); ++r)
            EXPECT_EQ(many.Record(r).visible, one.Record(r).visible) << "record " << r;
    }
}

// Every module's turn comes, in order, with the rays counted before it: none before the first,
// more before each next one, as every module before the last searches towards a later one. The
// fast search's counts are the same on any number of workers.
TEST(VisibilityDetector, EachTurnShowsTheRaysCountedBeforeIt) {
    LevelSpec spec;
    spec.columns = 3;
    spec.rows = 2;
    spec.wallCells = 3;
    std::unique_ptr<CZorScene2> scene = GenerateLevel(spec);
    const std::size_t n = scene->m_nModules;
    ASSERT_EQ(n, 6u);
    auto countsOf = [&](const VisibilityDetector& d) {
        std::vector<std::uint64_t> counts;
        EXPECT_EQ(d.TurnsReached(), n);
        for (std::size_t r = 0; r < d.TurnsReached(); ++r)
            counts.push_back(d.RaysBeforeTurn(r));
        EXPECT_EQ(counts.front(), 0u);
        for (std::size_t r = 1; r < counts.size(); ++r)
            EXPECT_GT(counts[r], counts[r - 1]) << "turn " << r;
        EXPECT_LE(counts.back(), d.Rays());
        return counts;
    };
    VisibilityDetector reference(*scene, 100000.0f);
    EXPECT_EQ(reference.TurnsReached(), 0u);
    ASSERT_TRUE(reference.RunReference());
    countsOf(reference);
    std::vector<std::uint64_t> first;
    for (unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(testing::Message() << "workers " << workers);
        HeavyPass pass(workers);
        VisibilityDetector fast(*scene, 100000.0f, pass);
        EXPECT_EQ(fast.TurnsReached(), 0u);
        ASSERT_TRUE(fast.Run(pass));
        const std::vector<std::uint64_t> counts = countsOf(fast);
        if (first.empty())
            first = counts;
        EXPECT_EQ(counts, first);
    }
}

TEST(VisibilityDetector, CancelStopsTheSearch) {
    LevelSpec spec;
    spec.columns = 6;
    spec.rows = 6;
    spec.wallCells = 5;
    std::unique_ptr<CZorScene2> scene = GenerateLevel(spec);
    VisibilityDetector detector(*scene, 20000);
    HeavyPass pass(2);
    pass.Cancel();
    EXPECT_FALSE(detector.Run(pass));
    EXPECT_LT(detector.PairsDone(), detector.PairCount());
}

} // namespace
