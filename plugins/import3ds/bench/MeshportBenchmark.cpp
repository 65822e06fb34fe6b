// Loading time of the large 3D Studio file (100 objects of 65,535 vertices) with Meshport,
// lib3ds and assimp in one run. Meshport is driven as the editor drives it: the plug-in
// loaded from PlugIn/Meshport.dlo, open + import. Assimp runs without post-processing.
// Freeing what each loader built is not timed.

#include "ThreeDsWriter.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <meshport/ImportRecords.h>
#include <platform/ModuleLoader.h>
#include <string>

namespace {

// Path of the generated file. main sets it before any benchmark runs, and every benchmark and
// MeshCounters read it.
std::string g_largeFile;

// Reports counts from the last completed iteration. MB is the file size divided by 1e6, so
// 13,000,000 bytes shows as 13.
void MeshCounters(benchmark::State& state, std::size_t meshes, std::size_t vertices) {
    state.counters["meshes"] = static_cast<double>(meshes);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(g_largeFile)) / 1e6;
}

void BM_Meshport(benchmark::State& state) {
    // The plug-in is loaded once, outside the timed loop, through a path relative to the working
    // directory.
    platform::Module plugin("PlugIn\\Meshport.dlo");
    auto open = plugin.function<PFN_OPENIMPORTSESSION>("OpenImportSession");
    auto import = plugin.function<PFN_IMPORTSCENE>("ImportScene");
    auto close = plugin.function<PFN_CLOSEIMPORTSESSION>("CloseImportSession");
    // If any of the three exports is missing, the whole benchmark is skipped with the loader's
    // error text.
    if (!open || !import || !close) {
        state.SkipWithError(("cannot load the plug-in: " + platform::lastModuleError()).c_str());
        return;
    }
    std::size_t meshes = 0, vertices = 0;
    for (auto _ : state) {
        IMPORTSESSION* session = open(nullptr, g_largeFile.c_str(), 0);
        // Only opening and importing are timed. Importing is attempted only when a session opened.
        IMPORTSCENE* scene = session ? import(session, 0) : nullptr;
        // Pausing here keeps counting and closing out of the measurement.
        state.PauseTiming();
        if (!scene) {
            state.SkipWithError("Meshport failed to import");
            close(session);
            // break leaves the loop with timing still paused, after the skip has been reported.
            break;
        }
        meshes = scene->meshCount;
        // Reset each iteration so the totals describe a single import rather than a sum over runs.
        vertices = 0;
        for (DWORD i = 0; i < scene->meshCount; ++i)
            vertices += scene->meshes[i].vertexCount;
        close(session);
        state.ResumeTiming();
    }
    MeshCounters(state, meshes, vertices);
}

void BM_Lib3ds(benchmark::State& state) {
    std::size_t meshes = 0, vertices = 0;
    for (auto _ : state) {
        Lib3dsFile* file = lib3ds_file_load(g_largeFile.c_str());
        state.PauseTiming();
        if (!file) {
            state.SkipWithError("lib3ds failed to load");
            break;
        }
        meshes = vertices = 0;
        // lib3ds keeps meshes as a linked list, so they are counted by walking next pointers.
        for (Lib3dsMesh* m = file->meshes; m; m = m->next) {
            ++meshes;
            vertices += m->points;
        }
        lib3ds_file_free(file);
        state.ResumeTiming();
    }
    MeshCounters(state, meshes, vertices);
}

void BM_Assimp(benchmark::State& state) {
    std::size_t meshes = 0, vertices = 0;
    // One importer serves all iterations. FreeScene releases each scene before the next ReadFile.
    Assimp::Importer importer;
    for (auto _ : state) {
        // Flags 0 requests no post-processing, matching the other loaders' raw import.
        const aiScene* scene = importer.ReadFile(g_largeFile, 0);
        state.PauseTiming();
        if (!scene) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        meshes = scene->mNumMeshes;
        vertices = 0;
        for (unsigned i = 0; i < scene->mNumMeshes; ++i)
            vertices += scene->mMeshes[i]->mNumVertices;
        importer.FreeScene();
        state.ResumeTiming();
    }
    MeshCounters(state, meshes, vertices);
}

// Three fixed iterations measured in wall-clock milliseconds.
BENCHMARK(BM_Meshport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Lib3ds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Assimp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The temporary folder lives for the whole of main, so the file exists while the benchmarks
    // run.
    meshport::test::TempFolder folder;
    g_largeFile = folder.file("large.3ds").string();
    meshport::test::Write3dsFile(meshport::test::LargeScene(), g_largeFile);
    // %ju matches the uintmax_t cast of the file size.
    std::printf("Large file: %s (%ju bytes)\n", g_largeFile.c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(g_largeFile)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
