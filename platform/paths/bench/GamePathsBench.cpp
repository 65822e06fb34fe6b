// The cost of case-insensitive lookups: an exact name is one lstat per part, any other spelling
// reads the whole folder, so large texture folders are what matters. Alone, each such lookup
// reads its folder; a batch of 2,000 names (a level's textures) reads it once.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <platform/GamePaths.h>
#include <platform/PathLookupBatch.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path root;
    // `files` files "texture<i>.rim" in "graphics"; with `named`, the first `named` of them are
    // "Textur\xc3\xa9<i>.rim" instead (an "é" in UTF-8, as a folder copied from Windows has it).
    explicit Folder(int files, int named = 0) {
        std::string pattern = (fs::temp_directory_path() / "qm-paths-bench-XXXXXX").native();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        fs::create_directories(root / "graphics");
        for (int i = 0; i < files; ++i)
            std::ofstream(root / "graphics" /
                          ((i < named ? "Textur\xc3\xa9" : "texture") + std::to_string(i) + ".rim"))
                << "x";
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

constexpr int kNames = 2000;

enum class Spelling { Exact, OtherCase, CodePage, Missing };

// The i-th of a level's names as the level writes it: before and after its number.
std::string LevelName(Spelling spelling, int i) {
    static const char* const kSpellings[][2] = {
        {"graphics\\Textur\xc3\xa9", ".rim"},
        {"GRAPHICS\\TEXTUR\xc3\xa9", ".RIM"},
        {"graphics\\Textur\xe9", ".rim"},
        {"graphics\\Fehlt", ".rim"},
    };
    const auto& [before, after] = kSpellings[int(spelling)];
    return before + std::to_string(i) + after;
}

const Folder& NamedFolder(int files) {
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& folder = folders[files];
    if (!folder)
        folder = std::make_unique<Folder>(files, kNames);
    return *folder;
}

// 2,000 names looked up as one batch (one iteration is the whole batch), as a level open does.
void BM_ConfineBatch(benchmark::State& state) {
    const auto spelling = static_cast<Spelling>(state.range(0));
    const Folder& folder = NamedFolder(static_cast<int>(state.range(1)));
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back(LevelName(spelling, i));
    for (auto _ : state) {
        platform::PathLookupBatch batch;
        for (const std::string& name : names)
            benchmark::DoNotOptimize(platform::confinePath(folder.root, name));
        // Exact names read no folder; the others read "graphics", and the game folder too when
        // "graphics" itself is spelled otherwise.
        const std::size_t expected = spelling == Spelling::Exact       ? 0
                                     : spelling == Spelling::OtherCase ? 2
                                                                       : 1;
        if (batch.foldersRead() != expected)
            state.SkipWithError("the lookups did not go through the batch");
    }
    state.counters["names"] = kNames;
}
BENCHMARK(BM_ConfineBatch)
    ->ArgNames({"spelling", "files"})
    ->ArgsProduct({{0, 1, 2, 3}, {2000, 50000}})
    ->Unit(benchmark::kMillisecond);

// What a batch's first read of a folder costs: one name in another case, in a fresh batch.
void BM_BatchFirstRead(benchmark::State& state) {
    const Folder& folder = NamedFolder(static_cast<int>(state.range(0)));
    const fs::path graphics = folder.root / "graphics";
    for (auto _ : state) {
        platform::PathLookupBatch batch;
        benchmark::DoNotOptimize(batch.smallestMatch(graphics, "TEXTURE7.RIM"));
    }
}
BENCHMARK(BM_BatchFirstRead)->ArgName("files")->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
