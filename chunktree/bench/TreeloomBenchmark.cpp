// Parse, compile and delete of a level-like tree, beside memcpy of the same bytes.
// Run with --benchmark_counters_tabular=true; bytes_per_second is the figure to read.
// The 16 MB and 64 MB inputs show how cost grows with the number of chunks.
// Append builds one folder of 10,000 and 100,000 leaves by inserts as last child, as a level's
// saver builds its folder of spawn points; the two sizes show whether an append's cost depends on
// how many children the folder already holds.

#include "RifTestTree.h"

#include <Treeloom.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <vector>

namespace {

const riftest::Bytes& levelOf(std::size_t megabytes) {
    static std::map<std::size_t, riftest::Bytes> cache;
    auto& bytes = cache[megabytes];
    if (bytes.empty())
        bytes = riftest::levelLikeTree(megabytes << 20, 42);
    return bytes;
}

std::size_t countChunks(RIFITEM* root) {
    std::size_t count = 0;
    std::vector<RIFITEM*> pending{root};
    while (!pending.empty()) {
        RIFITEM* item = pending.back();
        pending.pop_back();
        ++count;
        for (RIFITEM* child = GetChildRifItem(item); child; child = GetNextRifItem(child))
            pending.push_back(child);
    }
    return count;
}

void report(benchmark::State& state, const riftest::Bytes& file, std::size_t chunks) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.counters["MB"] = static_cast<double>(file.size()) / (1 << 20);
    state.counters["chunks"] = static_cast<double>(chunks);
}

void Memcpy(benchmark::State& state) {
    const auto& file = levelOf(state.range(0));
    std::vector<std::uint8_t> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    report(state, file, 0);
}

void Parse(benchmark::State& state) {
    const auto& file = levelOf(state.range(0));
    std::size_t chunks = 0;
    for (auto _ : state) {
        RIFITEM* root = ParseRifBuffer(file.data(), file.size());
        state.PauseTiming();
        if (!root)
            state.SkipWithError("parse failed");
        chunks = countChunks(root);
        DeleteRifItem(root);
        state.ResumeTiming();
    }
    report(state, file, chunks);
}

void Compile(benchmark::State& state) {
    const auto& file = levelOf(state.range(0));
    RIFITEM* root = ParseRifBuffer(file.data(), file.size());
    for (auto _ : state) {
        uint32_t size = 0;
        void* compiled = CompileRif(root, &size);
        if (size != file.size())
            state.SkipWithError("compile size differs");
        state.PauseTiming();
        ReleaseBuffer(compiled);
        state.ResumeTiming();
    }
    report(state, file, countChunks(root));
    DeleteRifItem(root);
}

void Delete(benchmark::State& state) {
    const auto& file = levelOf(state.range(0));
    std::size_t chunks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RIFITEM* root = ParseRifBuffer(file.data(), file.size());
        chunks = countChunks(root);
        state.ResumeTiming();
        DeleteRifItem(root);
    }
    report(state, file, chunks);
}

void Append(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        RIFITEM* folder = CreateRifItem("SPECLOBJ", 1, nullptr, 0);
        for (std::uint32_t i = 0; i < count; ++i)
            InsertRifItem(CreateRifItem("ZORGENER", 0, &i, sizeof i), folder, RIFITEM_LAST);
        state.PauseTiming();
        if (countChunks(folder) != count + 1)
            state.SkipWithError("an append was lost");
        DeleteRifItem(folder);
        state.ResumeTiming();
    }
    state.counters["children"] = static_cast<double>(count);
}

} // namespace

BENCHMARK(Memcpy)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Parse)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Compile)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Delete)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Append)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
