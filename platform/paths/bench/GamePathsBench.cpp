// The cost of case-insensitive lookups: an exact name is one lstat per part, any other spelling
// reads the whole folder, so large texture folders are what matters.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <platform/GamePaths.h>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path root;
    explicit Folder(int files) {
        std::string pattern = (fs::temp_directory_path() / "qm-paths-bench-XXXXXX").native();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        fs::create_directories(root / "graphics");
        for (int i = 0; i < files; ++i)
            std::ofstream(root / "graphics" / ("texture" + std::to_string(i) + ".rim")) << "x";
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_ConfineExactCase(benchmark::State& state) {
    Folder folder(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::confinePath(folder.root, "graphics\\texture7.rim"));
}
BENCHMARK(BM_ConfineExactCase)->Arg(10)->Arg(1000);

void BM_ConfineOtherCase(benchmark::State& state) {
    Folder folder(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::confinePath(folder.root, "GRAPHICS\\Texture7.RIM"));
}
BENCHMARK(BM_ConfineOtherCase)->Arg(10)->Arg(1000);

void BM_ResolveOtherCase(benchmark::State& state) {
    Folder folder(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::resolvePath(folder.root, "GRAPHICS\\Texture7.RIM"));
}
BENCHMARK(BM_ResolveOtherCase)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
