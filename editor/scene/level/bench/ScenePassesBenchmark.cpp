// Ray-traced lighting and visible-module detection on generated levels: the fast passes on all
// cores at 25,000, 50,000 and 100,000 polygons (rooms of about 500 polygons, 16 lights); the
// straightforward detection on the largest level itself; the straightforward lighting on small
// levels and on a sample of the largest one (every 25th module, so its time x 25 is the whole
// level's); the time a cancel takes to be answered; and how each pass scales: set-up and run on
// 1, 2, 4, 6 and 8 workers, taken in turns within one run so that a busy machine weighs on every
// count alike, printed at the end as the median of each against one worker.

#include "GeneratedLevel.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <platform/LargeBlocks.h>
#include <scene/level/HeavyPass.h>
#include <scene/level/VertexLighting.h>
#include <scene/level/VisibilityDetector.h>
#include <scene/level/ZorScene2.h>
#include <string>
#include <thread>

using namespace leveltest;

namespace {

constexpr float kRange = 14000.0f; // 14 m: about three rooms each way

// A grid of exactly `modules` rooms, at most 20 to a row.
LevelSpec Spec(int modules) {
    LevelSpec spec;
    spec.columns = 1;
    for (int c = 1; c <= 20; ++c)
        if (modules % c == 0)
            spec.columns = c;
    spec.rows = modules / spec.columns;
    spec.wallCells = 8;
    spec.lights = 16;
    return spec;
}

const LightingOptions kOptions{1, false, true};

// CPU time of every thread of the process: on a shared machine the wall time of the workers
// depends on what else runs, their CPU time does not.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void Label(benchmark::State& state, const CZorScene2& scene) {
    state.counters["polygons"] = static_cast<double>(CountPolygons(scene));
    state.counters["modules"] = static_cast<double>(scene.m_nModules);
    state.counters["threads"] = HeavyPass::CoresAvailable();
}

// The machine's load when the figures were taken.
std::string LoadAverage() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

double WallMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The set-up and run times per pass and module count, by workers (0: all), for the all-versus-one
// figures printed at the end.
struct Split {
    double setupMs = 0, runMs = 0;
};
std::map<std::string, std::map<long, Split>> g_splits;

// The second argument, when given, is the number of workers (all cores otherwise), for the
// set-up (the pass's constructor) and the run alike. Both are timed apart, each with its wall
// and its CPU time: on a busy machine the CPU time divided by the workers is what the wall time
// would be on idle cores.
void SplitCounters(benchmark::State& state, double setupMs, double setupCpu, double runMs, double runCpu,
                   const char* pass) {
    const double n = static_cast<double>(state.iterations());
    g_splits[std::string(pass) + ", " + std::to_string(state.range(0)) + " modules"][state.range(1)] = {
        setupMs / n, runMs / n};
    state.counters["set-up ms"] = setupMs / n;
    state.counters["set-up cpu ms"] = setupCpu / n;
    state.counters["run ms"] = runMs / n;
    state.counters["run cpu ms"] = runCpu / n;
}

unsigned Workers(const benchmark::State& state) {
    return state.range(1) > 0 ? static_cast<unsigned>(state.range(1)) : 0u;
}

void BM_RaytraceFast(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    auto scene = GenerateLevel(Spec(modules));
    const double cpu = ProcessCpuMs();
    std::uint64_t rays = 0;
    double tests = 0;
    double setupMs = 0, setupCpu = 0, runMs = 0, runCpu = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double startCpu = ProcessCpuMs();
        VertexLighting lighting(*scene, kOptions, Workers(state));
        setupMs += WallMs(start);
        setupCpu += ProcessCpuMs() - startCpu;
        HeavyPass pass(Workers(state));
        start = std::chrono::steady_clock::now();
        startCpu = ProcessCpuMs();
        benchmark::DoNotOptimize(lighting.RunRaytrace(pass));
        runMs += WallMs(start);
        runCpu += ProcessCpuMs() - startCpu;
        rays = lighting.ShadowRays();
        // What the straightforward method walks: every shadowing polygon per shadow ray.
        tests = static_cast<double>(rays) * static_cast<double>(lighting.OccluderCount());
    }
    state.counters["cpu ms all threads"] = (ProcessCpuMs() - cpu) / state.iterations();
    SplitCounters(state, setupMs, setupCpu, runMs, runCpu, "ray-traced lighting");
    state.counters["shadow rays"] = static_cast<double>(rays);
    state.counters["ray x polygon tests"] = tests;
    Label(state, *scene);
}

void BM_RaytraceReference(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    auto scene = GenerateLevel(Spec(modules));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceRaytraceLighting(*scene, kOptions));
    Label(state, *scene);
}

// The straightforward method on the largest level, lighting every 25th module only (8 of 200):
// the time times 25 is what the whole level would take.
void BM_RaytraceReferenceSampled(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    auto scene = GenerateLevel(Spec(modules));
    std::vector<bool> only(modules, false);
    for (int m = 0; m < modules; m += 25)
        only[m] = true;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReferenceRaytraceLighting(*scene, kOptions, &only));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["whole level s (x25)"] = seconds * 25;
    Label(state, *scene);
}

void BM_DetectFast(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    auto scene = GenerateLevel(Spec(modules));
    std::uint64_t rays = 0;
    const double cpu = ProcessCpuMs();
    double setupMs = 0, setupCpu = 0, runMs = 0, runCpu = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double startCpu = ProcessCpuMs();
        VisibilityDetector detector(*scene, kRange, Workers(state));
        setupMs += WallMs(start);
        setupCpu += ProcessCpuMs() - startCpu;
        HeavyPass pass(Workers(state));
        start = std::chrono::steady_clock::now();
        startCpu = ProcessCpuMs();
        benchmark::DoNotOptimize(detector.Run(pass));
        runMs += WallMs(start);
        runCpu += ProcessCpuMs() - startCpu;
        rays = detector.Rays();
    }
    state.counters["cpu ms all threads"] = (ProcessCpuMs() - cpu) / state.iterations();
    SplitCounters(state, setupMs, setupCpu, runMs, runCpu, "visible-module detection");
    Label(state, *scene);
    state.counters["rays"] = static_cast<double>(rays);
}

void BM_DetectReference(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    auto scene = GenerateLevel(Spec(modules));
    std::uint64_t rays = 0;
    for (auto _ : state) {
        VisibilityDetector detector(*scene, kRange);
        benchmark::DoNotOptimize(detector.RunReference());
        rays = detector.Rays();
    }
    Label(state, *scene);
    state.counters["rays"] = static_cast<double>(rays);
}

// From Cancel to the last worker's end, 300 ms into a run on the largest level. The lights reach
// across the whole level and the range spans it, so the passes run for many seconds.
void BM_CancelAnswer(benchmark::State& state) {
    const bool lighting = state.range(0) == 0;
    LevelSpec spec = Spec(200);
    spec.lightRange = 25.0f;
    auto scene = GenerateLevel(spec);
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VertexLighting lit(*scene, kOptions);
        VisibilityDetector detector(*scene, 100000.0f);
        HeavyPass pass;
        std::thread runner([&] {
            if (lighting)
                lit.RunRaytrace(pass);
            else
                detector.Run(pass);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        pass.Cancel();
        runner.join();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
    }
    state.counters["worst ms"] = worst;
    state.SetLabel(lighting ? "ray-traced lighting" : "visible-module detection");
}

// The worker counts compared, one worker first.
constexpr unsigned kScalingWorkers[] = {1, 2, 4, 6, 8};
// Seven rounds unless `--scaling-rounds=N` says otherwise (CI takes one).
int g_scalingRounds = 7;

// Per pass, per worker count, one entry per round: set-up and run, each as wall time, as CPU
// time of all threads, and as the critical path (the calling thread's own CPU time plus, for
// every step on the workers, its busiest worker's).
struct Scaling {
    std::string pass;
    struct Times {
        double setup, run, setupCpu, runCpu, setupPath, runPath, setupEven, runEven;
    };
    std::map<unsigned, std::vector<Times>> byWorkers;
};
std::vector<Scaling> g_scaling;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The set-up and the run share one set of workers, as in the editor.
void BM_Scaling(benchmark::State& state) {
    const bool lighting = state.range(0) == 0;
    const int modules = static_cast<int>(state.range(1));
    auto scene = GenerateLevel(Spec(modules));
    Scaling scaling;
    scaling.pass = std::string(lighting ? "ray-traced lighting" : "visible-module detection") + ", " +
                   std::to_string(modules) + " modules";
    auto once = [&](unsigned workers) {
        Scaling::Times times{};
        HeavyPass pass(workers);
        auto start = std::chrono::steady_clock::now();
        double cpu = ProcessCpuMs(), own = ThreadCpuMs();
        auto setupDone = [&] {
            times.setup = WallMs(start);
            times.setupCpu = ProcessCpuMs() - cpu;
            times.setupPath = ThreadCpuMs() - own + pass.BusiestWorkerCpuMs();
            times.setupEven = ThreadCpuMs() - own + pass.EvenWorkerCpuMs();
            start = std::chrono::steady_clock::now();
            cpu = ProcessCpuMs();
            own = ThreadCpuMs();
        };
        // Each pass object is let go after the figures are taken: freeing is not the run.
        std::unique_ptr<VertexLighting> lit;
        std::unique_ptr<VisibilityDetector> detector;
        if (lighting)
            lit = std::make_unique<VertexLighting>(*scene, kOptions, pass);
        else
            detector = std::make_unique<VisibilityDetector>(*scene, kRange, pass);
        setupDone();
        const double before = pass.BusiestWorkerCpuMs(), beforeEven = pass.EvenWorkerCpuMs();
        benchmark::DoNotOptimize(lighting ? lit->RunRaytrace(pass) : detector->Run(pass));
        times.run = WallMs(start);
        times.runCpu = ProcessCpuMs() - cpu;
        times.runPath = ThreadCpuMs() - own + pass.BusiestWorkerCpuMs() - before;
        times.runEven = ThreadCpuMs() - own + pass.EvenWorkerCpuMs() - beforeEven;
        return times;
    };
    for (auto _ : state) {
        // A first round warms the memory the passes reuse; it is not counted.
        for (unsigned workers : kScalingWorkers)
            once(workers);
        for (int round = 0; round < g_scalingRounds; ++round)
            for (unsigned workers : kScalingWorkers)
                scaling.byWorkers[workers].push_back(once(workers));
    }
    for (unsigned workers : kScalingWorkers) {
        std::vector<double> setup, run;
        for (const Scaling::Times& t : scaling.byWorkers[workers]) {
            setup.push_back(t.setup);
            run.push_back(t.run);
        }
        state.counters["set-up ms " + std::to_string(workers)] = Median(setup);
        state.counters["run ms " + std::to_string(workers)] = Median(run);
    }
    g_scaling.push_back(std::move(scaling));
    Label(state, *scene);
}

// All workers against one: wall time is the figure on an idle machine. On a busy one the
// critical path tells what the wall time would be with a core for every worker: the calling
// thread's own processor time plus, for every step on the workers, the busiest worker's (too
// high when the machine kept some workers waiting, as the others then took more units) and
// the workers' shared evenly (too low by the last unit's wait). The processor time of all
// threads against one worker's shows what sharing the work costs (contention, waiting).
void PrintScaling() {
    if (!g_scaling.empty()) {
        // The passes' arrays come from large blocks: after the first round they should be reused.
        const platform::LargeBlocks::Counts counts = platform::LargeBlocks::counts();
        std::printf("large blocks: %zu mapped (%zu with huge pages), %zu reused, %zu from the heap\n",
                    counts.mapped, counts.advised, counts.reused, counts.heap);
    }
    for (const Scaling& s : g_scaling) {
        auto median = [&](unsigned workers, double Scaling::Times::*field) {
            std::vector<double> values;
            for (const Scaling::Times& t : s.byWorkers.at(workers))
                values.push_back(t.*field);
            return Median(values);
        };
        using T = Scaling::Times;
        std::printf("%s, medians of %d rounds taken in turns, load %s:\n", s.pass.c_str(), g_scalingRounds,
                    LoadAverage().c_str());
        std::printf("  workers |  set-up ms  vs one  busiest  evenly  cpu |     run ms  vs one  busiest  "
                    "evenly  cpu\n");
        // One phase: wall time and its ratio to one worker's, then the ratios of the critical path
        // (busiest workers, workers sharing evenly) and of the processor time of all threads.
        auto phase = [&](unsigned workers, double T::*wall, double T::*busiest, double T::*even,
                         double T::*cpu) {
            std::printf(" %10.1f %6.2fx %7.2fx %6.2fx %4.2f", median(workers, wall),
                        median(1, wall) / median(workers, wall),
                        median(1, busiest) / median(workers, busiest),
                        median(1, even) / median(workers, even), median(workers, cpu) / median(1, cpu));
        };
        for (unsigned workers : kScalingWorkers) {
            std::printf("  %7u |", workers);
            phase(workers, &T::setup, &T::setupPath, &T::setupEven, &T::setupCpu);
            std::printf(" |");
            phase(workers, &T::run, &T::runPath, &T::runEven, &T::runCpu);
            std::printf("\n");
        }
    }
}

} // namespace

BENCHMARK(BM_RaytraceFast)
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// One worker against all of them on the 200-module level.
BENCHMARK(BM_RaytraceFast)->Args({200, 1})->Args({200, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RaytraceFast)->Args({2, 0})->Args({4, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RaytraceReference)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RaytraceReferenceSampled)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DetectFast)
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_DetectFast)->Args({200, 1})->Args({200, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DetectFast)->Args({8, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DetectReference)->Arg(8)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CancelAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
// Lighting and detection, 200 and 400 modules.
BENCHMARK(BM_Scaling)
    ->Args({0, 200})
    ->Args({1, 200})
    ->Args({0, 400})
    ->Args({1, 400})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    // Our own option first: Google Benchmark refuses what it does not know.
    const std::string roundsOption = "--scaling-rounds=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(roundsOption, 0) == 0) {
            g_scalingRounds = std::max(1, std::atoi(argv[i] + roundsOption.size()));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintScaling();
    // All workers against one, where both ran.
    for (const auto& [name, byWorkers] : g_splits) {
        const auto one = byWorkers.find(1), all = byWorkers.find(0);
        if (one == byWorkers.end() || all == byWorkers.end())
            continue;
        std::printf(
            "%s, all %u workers vs one: set-up %.1f ms vs %.1f ms (x%.2f), run %.1f ms vs %.1f ms (x%.2f)\n",
            name.c_str(), HeavyPass::CoresAvailable(), all->second.setupMs, one->second.setupMs,
            one->second.setupMs / all->second.setupMs, all->second.runMs, one->second.runMs,
            one->second.runMs / all->second.runMs);
    }
    return 0;
}
