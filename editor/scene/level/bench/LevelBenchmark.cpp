// Loading and saving a large generated level: 2500 polygons per module, 200 modules (500,000
// polygons) and 50 modules (125,000 polygons), each module seeing and adjoining its neighbours.
//   Decode: decompress + parse (the chunk tree alone).
//   Load:   decompress + parse + scene build (what opening a level costs), on a warm heap (the
//           memory of the previous load kept by the allocator) and on a cold one (handed back
//           to the system first, so every page is fetched again as on a first open).
//   BuildAndCompile: tree build + compile (the save without its file).
//   Compress: the compression alone, in memory.
//   Save:   tree build + compile + compress to a file (written to a temporary file, synced to
//           disk and renamed over the old one).
// The figures are seconds per iteration; both sizes show whether the cost is linear. At the end
// the side-by-side figures: each step's 500,000 against its 125,000 polygons (4x the work), and
// the load on a cold heap against the same load on a warm one.
//
//   level_benchmark --write-level MODULES FILE   writes the level of MODULES modules to FILE
//                                                 (for timing the editor on it) and ends
//   level_benchmark --load-level FILE            loads FILE once in this fresh process and
//                                                 prints the time and the peak resident memory

#include "SceneTestSupport.h"

#include <benchmark/benchmark.h>
#include <bindings/ModuleSlots.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <packwell/Packwell.h>
#include <platform/DebugOutput.h>
#include <platform/LargeBlocks.h>
#include <scene/RifAccess.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/level/LevelFile.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPolygonsPerModule = 2500;
constexpr int kTextures = 8;

// A module's shape: a strip of triangles over a grid, textured in runs by eight textures.
scenetest::ShapeSpec ModuleShape(std::uint32_t id) {
    scenetest::ShapeSpec s;
    s.id = id;
    s.names = {"bench.rim"};
    const int columns = kPolygonsPerModule / 2 + 1;
    for (int i = 0; i < columns; ++i)
        for (int row = 0; row < 2; ++row) {
            s.vertices.insert(s.vertices.end(), {i * 64, row * 4000, (i % 5) * 64});
            s.normals.insert(s.normals.end(), {0.0f, 0.0f, -1.0f});
        }
    for (int f = 0; f < kPolygonsPerModule; ++f) {
        scenetest::FaceSpec face;
        face.normal = static_cast<std::uint32_t>(f);
        face.texture = static_cast<std::uint16_t>(1 + (f * kTextures) / kPolygonsPerModule);
        face.uvSet = static_cast<std::uint16_t>(f % 2);
        const auto v = static_cast<std::uint32_t>(f);
        face.vertices = {v, v + 1, v + 2};
        s.faces.push_back(face);
        s.polygonNormals.insert(s.polygonNormals.end(), {0.0f, 0.0f, -1.0f});
    }
    s.uvSets = {{0, 0, 64, 0, 0, 64}, {64, 0, 64, 64, 0, 64}};
    return s;
}

// The level files written so far, by module count.
std::map<int, std::string> files;

// The level file of `modules` modules, compressed, written once per size.
const std::string& LevelFile(int modules) {
    auto found = files.find(modules);
    if (found != files.end())
        return found->second;
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    scene->SetRIFName("bench.rif");
    for (int t = 1; t <= kTextures; ++t)
        scene->m_pTextures->Add("bench\\t" + std::to_string(t) + ".rim", TEXTURE_NEXT_ID);
    CZorShape* lastShape = nullptr;
    CZorObject2* lastModule = nullptr;
    for (int m = 0; m < modules; ++m) {
        const auto id = static_cast<std::uint32_t>(m + 1);
        scenetest::Tree item(scenetest::BuildShape(ModuleShape(id)));
        auto* shape = new CZorShape(nullptr);
        shape->Read(item.get(), false);
        shape->LinkTextures(scene->m_pTextures);
        (lastShape ? lastShape->m_pNext : scene->m_pShapes) = shape;
        lastShape = shape;
        auto* module = new CZorObject2(nullptr);
        module->SetName(("Module " + std::to_string(m)).c_str());
        module->m_dwObjectId = module->m_dwShapeId = id;
        module->m_dwFlags = OBJFLAG_MODULE;
        module->m_vPosition[0] = float(m * 100000);
        std::vector<VISUALMODULE> seen;
        std::vector<ADJACENTMODULE> next;
        for (int d = -3; d <= 3; ++d)
            if (d && m + d >= 0 && m + d < modules) {
                seen.push_back({static_cast<std::uint32_t>(m + d + 1), nullptr, 0, 0});
                if (d == -1 || d == 1)
                    next.push_back(
                        {static_cast<std::uint32_t>(m + d + 1), nullptr, 1, {float(m * 100000), 0, 0}});
            }
        module->SetVisualModules(seen.data(), static_cast<std::uint32_t>(seen.size()));
        module->SetAdjacentModules(next.data(), static_cast<std::uint32_t>(next.size()));
        (lastModule ? lastModule->m_pNext : scene->m_pModules) = module;
        lastModule = module;
        ++scene->m_nModules;
    }
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("level-bench-" + std::to_string(getpid()) + "-" + std::to_string(modules) + ".rif"))
            .string();
    std::string& file = files[modules];
    if (scene::SaveLevelFile(*scene, path))
        file = path;
    return file;
}

bool Prepare(benchmark::State& state) {
    platform::setDebugSink([](std::string_view) {});
    if (!scenetest::BindLibraries()) {
        state.SkipWithError("Treeloom and Packwell could not be bound");
        return false;
    }
    if (LevelFile(static_cast<int>(state.range(0))).empty()) {
        state.SkipWithError("the level could not be written");
        return false;
    }
    return true;
}

void Report(benchmark::State& state) {
    state.counters["polygons"] = double(state.range(0) * kPolygonsPerModule);
    state.counters["modules"] = double(state.range(0));
}

void Decode(benchmark::State& state) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const scene::LevelBytes file = scene::ReadLevelBytes(path);
        RIFITEM* root = scene::ParseRifBuffer(file.bytes.data(), file.bytes.size());
        benchmark::DoNotOptimize(root);
        scene::DeleteItem(root);
    }
    Report(state);
}

void LoadWith(benchmark::State& state, bool coldHeap) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(path).scene;
        if (!scene || scene->m_nModules != std::uint32_t(state.range(0)))
            state.SkipWithError("the level did not load");
        state.PauseTiming();
        scene.reset();
        if (coldHeap) {
            malloc_trim(0);
            platform::LargeBlocks::trim();
        }
        state.ResumeTiming();
    }
    Report(state);
}

void Load(benchmark::State& state) {
    LoadWith(state, false);
}

void LoadColdHeap(benchmark::State& state) {
    LoadWith(state, true);
}

void Save(benchmark::State& state) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(path).scene;
    const std::string out = path + ".saved";
    for (auto _ : state)
        if (!scene || !scene::SaveLevelFile(*scene, out))
            state.SkipWithError("the level could not be saved");
    std::filesystem::remove(out);
    Report(state);
}

// The save without the file: tree build and compile only.
void BuildAndCompile(benchmark::State& state) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(path).scene;
    for (auto _ : state) {
        RIFITEM* root = scene ? scene->BuildRifTree() : nullptr;
        std::uint32_t length = 0;
        void* bytes = root ? g_pfnCompileRif(root, &length) : nullptr;
        if (!bytes)
            state.SkipWithError("the level could not be compiled");
        scene::DeleteItem(root);
        g_pfnReleaseBuffer(bytes);
    }
    Report(state);
}

// The compression alone, in memory, of the compiled level.
void Compress(benchmark::State& state) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    const scene::LevelBytes file = scene::ReadLevelBytes(path);
    const PACKWELLEXPORT& packwell = scenetest::PackwellTable();
    for (auto _ : state) {
        DWORD length = 0;
        void* packed =
            packwell.pfnCompressRIF(file.bytes.data(), static_cast<LONG>(file.bytes.size()), &length);
        if (!packed)
            state.SkipWithError("the level could not be compressed");
        packwell.pfnReleaseMemory(packed);
    }
    state.counters["bytes"] = double(file.bytes.size());
    Report(state);
}

// The most this process has held so far (VmHWM), in KiB.
long PeakResidentKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kb;
}

// The console's report, keeping each step's milliseconds by module count for the side-by-side
// figures.
class SideBySide : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const std::size_t slash = name.find('/');
            if (slash == std::string::npos || run.error_occurred || run.iterations == 0 ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            m_ms[name.substr(0, slash)][std::atol(name.c_str() + slash + 1)] =
                run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintFigures() const {
        for (const auto& [step, byModules] : m_ms) {
            const auto small = byModules.find(50), large = byModules.find(200);
            if (small != byModules.end() && large != byModules.end())
                std::printf("%-16s 125k -> 500k polygons: %8.1f -> %8.1f ms = x%.2f for x4\n", step.c_str(),
                            small->second, large->second, large->second / small->second);
        }
        const auto warm = m_ms.find("Load"), cold = m_ms.find("LoadColdHeap");
        if (warm != m_ms.end() && cold != m_ms.end())
            for (const auto& [modules, ms] : warm->second)
                if (cold->second.count(modules))
                    std::printf("Load of %ld polygons: cold heap %.1f ms, warm heap %.1f ms (x%.2f)\n",
                                modules * kPolygonsPerModule, cold->second.at(modules), ms,
                                cold->second.at(modules) / ms);
    }

private:
    std::map<std::string, std::map<long, double>> m_ms;
};

} // namespace

BENCHMARK(Decode)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Load)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadColdHeap)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildAndCompile)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Compress)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--write-level") == 0) {
        platform::setDebugSink([](std::string_view) {});
        const int modules = std::atoi(argv[2]);
        if (modules <= 0 || !scenetest::BindLibraries()) {
            std::fprintf(stderr, "level_benchmark: cannot write a level of %s modules\n", argv[2]);
            return 2;
        }
        const std::string& written = LevelFile(modules);
        std::error_code ec;
        const bool ok = !written.empty() &&
                        std::filesystem::copy_file(written, argv[3],
                                                   std::filesystem::copy_options::overwrite_existing, ec);
        std::filesystem::remove(written, ec);
        if (!ok)
            std::fprintf(stderr, "level_benchmark: cannot write %s\n", argv[3]);
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load-level") == 0) {
        platform::setDebugSink([](std::string_view) {});
        if (!scenetest::BindLibraries())
            return 2;
        const long before = PeakResidentKilobytes();
        const auto start = std::chrono::steady_clock::now();
        scene::LevelRead level = scene::ReadLevelFile(argv[2]);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (!level) {
            std::fprintf(stderr, "level_benchmark: %s\n", level.reason.c_str());
            return 1;
        }
        std::printf("loaded in %.1f ms; peak resident %ld KiB (%ld KiB before the load)\n", took.count(),
                    PeakResidentKilobytes(), before);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintFigures();
    benchmark::Shutdown();
    for (const auto& [modules, path] : files)
        if (!path.empty())
            std::filesystem::remove(path);
    return 0;
}
