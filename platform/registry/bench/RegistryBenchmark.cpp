// Cost of the profile calls the settings dialog makes by the dozen, on the hive files.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <platform/Profile.h>
#include <platform/RegistryStore.h>
#include <string>
#include <unistd.h>

namespace {

// Makes a fresh folder, points QUILLMERE_REGISTRY_DIR at it and switches the store to files. The
// variable is set before useFiles so the store uses this folder.
struct TempRegistry {
    TempRegistry() {
        char pattern[] = "/tmp/qm-registry-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        ::setenv("QUILLMERE_REGISTRY_DIR", folder.c_str(), 1);
        platform::RegistryStore::useFiles();
    }
    // Removes the folder with its hive files; the environment variable stays set.
    ~TempRegistry() { std::filesystem::remove_all(folder); }
    std::string folder;
};

// Writes `values` integers, named Value0 up to Value(values-1), into one section so the hive has
// that many entries.
void fill(const platform::Profile& profile, int values) {
    for (int i = 0; i < values; ++i)
        profile.WriteProfileInt("RenderSettings", ("Value" + std::to_string(i)).c_str(), i);
}

void BM_GetProfileIntFromFile(benchmark::State& state) {
    TempRegistry registry;
    platform::Profile profile("Brannock Software Development", "Quillmere");
    // The argument, 10 or 200, sets how many values share the section being read.
    fill(profile, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.GetProfileInt("RenderSettings", "Value1", 0));
}
BENCHMARK(BM_GetProfileIntFromFile)->Arg(10)->Arg(200);

void BM_WriteProfileIntToFile(benchmark::State& state) {
    TempRegistry registry;
    platform::Profile profile("Brannock Software Development", "Quillmere");
    fill(profile, static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state)
        profile.WriteProfileInt("RenderSettings", "Value1", ++n); // a change each time: a real write
}
BENCHMARK(BM_WriteProfileIntToFile)->Arg(10)->Arg(200);

// The same read against the in-memory store, as a baseline for what the files cost.
void BM_GetProfileIntFromMemory(benchmark::State& state) {
    platform::ScopedMemoryRegistry memory;
    platform::Profile profile("Brannock Software Development", "Quillmere");
    fill(profile, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.GetProfileInt("RenderSettings", "Value1", 0));
}
BENCHMARK(BM_GetProfileIntFromMemory)->Arg(200);

} // namespace

BENCHMARK_MAIN();
