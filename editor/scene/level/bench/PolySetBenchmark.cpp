// What the texture studio costs the scene when many objects placing one shape are selected:
// collecting the selected-polygon set (each object its own group) and writing an edited set
// back (every record paired with its polygon again). Both should follow the number of copies,
// not its square: the complexity lines at the end of each name (BigO and RMS) say how the time
// grows over 1,000, 4,000 and 10,000 copies, as the best fitting of N, N log N, N^2 and N^3.
//
// Each case checks what it measured (the groups and records of the set, an edit that reached
// the shape) and reports an error otherwise.

#include "SelectionTestSupport.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <platform/DebugOutput.h>
#include <scene/ZorTextureList.h>
#include <scene/level/PolySetWriteBack.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <vector>

namespace {

// `copies` objects "Crate 1" ... placing one quad-and-triangle shape, every object selected.
struct SharedShapeScene {
    std::unique_ptr<CZorShape> shape = leveltest::QuadAndTriangle();
    CZorScene2 scene{nullptr};
    explicit SharedShapeScene(std::int64_t copies) {
        // The textures' pictures are in no game folder here; their messages are not what is timed.
        platform::setDebugSink([](std::string_view) {});
        scene.m_pTextures = new CZorTextureList();
        scene.m_pTextures->Add("walls\\brick.rim", 1);
        scene.m_pTextures->Add("walls\\concrete.rim", 2);
        CZorObject2** link = &scene.m_pObjects;
        for (std::int64_t i = 1; i <= copies; ++i) {
            auto* crate = new CZorObject2(nullptr);
            crate->SetName(("Crate " + std::to_string(i)).c_str());
            crate->m_pShape = shape.get();
            crate->m_bSelected = 1;
            *link = crate;
            link = &crate->m_pNext;
        }
        scene.m_nObjects = std::uint32_t(copies);
    }
};

bool HoldsEveryCopy(const POLYSET* set, std::int64_t copies) {
    if (!set || set->dwGroupCount != std::uint32_t(copies))
        return false;
    for (std::uint32_t g = 0; g < set->dwGroupCount; ++g)
        if (set->pGroups[g].dwPolygonCount != 2)
            return false;
    return true;
}

void BM_CollectSelectedPolygons(benchmark::State& state) {
    SharedShapeScene rig(state.range(0));
    for (auto _ : state) {
        POLYSET* set = rig.scene.CollectSelectedPolygons();
        const bool whole = HoldsEveryCopy(set, state.range(0));
        FreePolySet(set);
        if (!whole) {
            state.SkipWithError("the set does not hold every copy's two polygons");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}

// Each round the last copy's quad takes another u, so every round changes the shape and the
// write-back does its whole work.
void BM_ApplyPolySet(benchmark::State& state) {
    SharedShapeScene rig(state.range(0));
    POLYSET* set = rig.scene.CollectSelectedPolygons();
    if (!HoldsEveryCopy(set, state.range(0))) {
        FreePolySet(set);
        state.SkipWithError("the set does not hold every copy's two polygons");
        return;
    }
    POLYREC& quad = set->pGroups[set->dwGroupCount - 1].pPolygons[1];
    float u = 0.25f;
    for (auto _ : state) {
        u = u == 0.25f ? 0.5f : 0.25f;
        quad.pTexCoords[0] = u;
        const PolySetWriteBack written = ApplyPolySet(rig.scene, *set);
        if (!written.matched || written.polygonsChanged != 1 ||
            rig.shape->m_pPolygons->m_pNext->m_TexCoords[0] != u) {
            state.SkipWithError("the edit of the last copy did not reach the shape");
            break;
        }
    }
    FreePolySet(set);
    state.SetComplexityN(state.range(0));
}

// With --benchmark_repetitions=N, the fastest round beside the mean and median: on a machine
// that others share, the round least disturbed by them.
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// 1,000 to 10,000 copies of one shape, in milliseconds, with the growth that fits them best.
void CopiesOfOneShape(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(4000)->Arg(10000);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto)->ComputeStatistics("min", Fastest);
}

} // namespace

BENCHMARK(BM_CollectSelectedPolygons)->Apply(CopiesOfOneShape);
BENCHMARK(BM_ApplyPolySet)->Apply(CopiesOfOneShape);

int main(int argc, char** argv) {
    // Each round frees tens of thousands of small blocks; with glibc's defaults the heap is then
    // handed back to the kernel and taken again page by page, and the figures depend on which
    // case ran before. The heap is kept, as the editor keeps its large blocks.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
