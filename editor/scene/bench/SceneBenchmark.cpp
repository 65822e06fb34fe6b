// Reading and writing large shapes: the polygon chain is grouped by texture as it is built,
// and animations and merge pairs look polygons up by number, so these show how the shape
// codec scales with the polygon count.

#include "SceneTestSupport.h"

#include <benchmark/benchmark.h>
#include <platform/DebugOutput.h>
#include <scene/ZorShape.h>

namespace {

// Builds polygons + 2 vertices, so triangle i uses vertices i, i+1 and i+2. Textures cycle through
// 1..textures and coordinate sets through 50. For example, {1000, 64} gives 1002 vertices and
// texture ids 1 to 64.
scenetest::Bytes bigShape(int polygons, int textures) {
    scenetest::ShapeSpec s;
    s.names = {"a.rim"};
    for (int i = 0; i < polygons + 2; ++i) {
        s.vertices.insert(s.vertices.end(), {i * 10, (i % 7) * 10, (i % 13) * 10});
        s.normals.insert(s.normals.end(), {0.0f, 1.0f, 0.0f});
    }
    for (int i = 0; i < polygons; ++i) {
        scenetest::FaceSpec f;
        f.normal = static_cast<std::uint32_t>(i);
        f.texture = static_cast<std::uint16_t>(1 + i % textures);
        f.uvSet = static_cast<std::uint16_t>(i % 50);
        f.vertices = {std::uint32_t(i), std::uint32_t(i + 1), std::uint32_t(i + 2)};
        s.faces.push_back(f);
        s.polygonNormals.insert(s.polygonNormals.end(), {0.0f, 1.0f, 0.0f});
    }
    for (int i = 0; i < 50; ++i)
        s.uvSets.push_back({float(i), 0.0f, 1.0f, float(i), 2.0f, 2.0f});
    scenetest::Tree tree(scenetest::BuildShape(s));
    return scenetest::Compile(tree.get());
}

void ReadShape(benchmark::State& state) {
    // Debug output is discarded so logging does not count in the timings.
    platform::setDebugSink([](std::string_view) {});
    if (!scenetest::BindLibraries()) {
        state.SkipWithError("Treeloom and Packwell could not be bound");
        return;
    }
    const scenetest::Bytes bytes =
        bigShape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Parsed once outside the loop, so only Read is measured.
    scenetest::Tree tree = scenetest::Parse(bytes);
    for (auto _ : state) {
        CZorShape shape(nullptr);
        benchmark::DoNotOptimize(shape.Read(tree.get(), false));
    }
    // Counting polygons per iteration makes the reported rate polygons per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WriteShape(benchmark::State& state) {
    platform::setDebugSink([](std::string_view) {});
    if (!scenetest::BindLibraries()) {
        state.SkipWithError("Treeloom and Packwell could not be bound");
        return;
    }
    const scenetest::Bytes bytes =
        bigShape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    scenetest::Tree tree = scenetest::Parse(bytes);
    // The shape is read once before the loop, so only Write is timed.
    CZorShape shape(nullptr);
    shape.Read(tree.get(), false);
    for (auto _ : state) {
        scenetest::Tree written(shape.Write(false));
        benchmark::DoNotOptimize(written.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each Args pair is (polygon count, texture count), as passed to bigShape.
BENCHMARK(ReadShape)->Args({1000, 1})->Args({1000, 64})->Args({10000, 64})->Unit(benchmark::kMillisecond);
BENCHMARK(WriteShape)->Args({1000, 1})->Args({10000, 64})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
