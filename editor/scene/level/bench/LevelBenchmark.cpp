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
// Levels of many small items: 10,000 and 100,000 spawn points (every other one with extended
// settings), sound objects, plain objects (all placing one shape) or texture-animated polygons
// (one shape of that many, each with a two-frame animation; also at 40,000). ItemOpen reads the file as
// the editor opens it, ItemSave writes it, ItemInfo does what `rif info` does (the read, the
// chains counted and the report of unsaved chunks). At the end each one's 100,000 against its
// 10,000 items (10x the work). SubShapeOpen opens 2000 objects placing one shape of 5,000 or 20,000
// sub-shapes, with the check an open runs, radii NaN against finite. ItemMerge merges every object of a level
// of plain objects, as placed objects, into the same level opened (twice the items at the end).
// LargeShapeOpen and LargeShapeMerge open, and merge into a new level, 20,000 objects placing one
// shape of 200,000 vertices: each checks the shape once, so the merge costs about what the open does.
//
// Every size of every case runs in a process of its own, started afresh from this one, so that
// each starts from the same state: in one process a small size would run on a heap the earlier
// cases grew, and its growth line against the large size would show growth that is not there.
// A growth line ends "ok" within twice the work, else "FAIL": the cost grows faster than the
// work, a real fault to look into.
//
//   level_benchmark --write-level MODULES FILE   writes the level of MODULES modules to FILE
//                                                 (for timing the editor on it) and ends
//   level_benchmark --write-items KIND COUNT FILE  writes a level of COUNT items of KIND
//                                                 (spawn-points, sound-objects, objects,
//                                                 animated-polygons; sub-shapes-nan and
//                                                 sub-shapes-finite: 2000 objects placing one
//                                                 shape of COUNT sub-shapes;
//                                                 objects-on-large-shape: COUNT objects placing
//                                                 one shape of 200,000 vertices) and ends
//   level_benchmark --load-level FILE            loads FILE once in this fresh process, runs
//                                                 the open's check for numbers that cannot be
//                                                 drawn, and prints the times and the peak
//                                                 resident memory

#include "SceneTestSupport.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <bindings/ModuleSlots.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <malloc.h>
#include <map>
#include <memory>
#include <packwell/Packwell.h>
#include <platform/ChildProcess.h>
#include <platform/DebugOutput.h>
#include <platform/LargeBlocks.h>
#include <platform/ProcessMemory.h>
#include <scene/RifAccess.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTextureList.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/LevelFile.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <sstream>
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

// Where the level files are written: a folder the first process makes and hands to the process
// of each case, so that each file is written once for the whole run and removed at its end.
std::filesystem::path levelFolder;

std::filesystem::path LevelFolder() {
    if (levelFolder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "level-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            levelFolder = pattern;
    }
    return levelFolder;
}

// The level files written so far, by module count.
std::map<int, std::string> files;

// The level file of `modules` modules, compressed, written once per size.
const std::string& LevelFile(int modules) {
    auto found = files.find(modules);
    if (found != files.end())
        return found->second;
    const std::string path = (LevelFolder() / ("modules-" + std::to_string(modules) + ".rif")).string();
    if (std::filesystem::exists(path))
        return files[modules] = path;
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
    std::string& file = files[modules];
    if (scene::SaveLevelFile(*scene, path))
        file = path;
    return file;
}

// SubShapes*: 2000 objects placing one shape of COUNT sub-shapes, whose radii are NaN or finite;
// ObjectsOnLargeShape: COUNT objects placing one shape of 200,000 vertices.
enum class ItemKind {
    SpawnPoints,
    SoundObjects,
    Objects,
    AnimatedPolygons,
    SubShapesNaN,
    SubShapesFinite,
    ObjectsOnLargeShape
};
constexpr int kSubShapeObjects = 2000;
constexpr int kLargeShapeVertices = 200000;

const char* ItemKindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::SpawnPoints:
        return "spawn-points";
    case ItemKind::SoundObjects:
        return "sound-objects";
    case ItemKind::Objects:
        break;
    case ItemKind::AnimatedPolygons:
        return "animated-polygons";
    case ItemKind::SubShapesNaN:
        return "sub-shapes-nan";
    case ItemKind::SubShapesFinite:
        return "sub-shapes-finite";
    case ItemKind::ObjectsOnLargeShape:
        return "objects-on-large-shape";
    }
    return "objects";
}

// One shape of `count` polygons in a strip, triangles and quads by turns, each animated as
// water is: one sequence of two frames over two textures, the second frame shifted.
scenetest::ShapeSpec AnimatedShape(int count) {
    scenetest::ShapeSpec s;
    s.id = 1;
    s.names = {"water1.rim", "water2.rim"};
    for (int i = 0; i < count + 3; ++i) {
        s.vertices.insert(s.vertices.end(), {(i / 2) * 64, (i % 2) * 64, 0});
        s.normals.insert(s.normals.end(), {0.0f, 0.0f, -1.0f});
    }
    s.uvSets = {{0, 0, 64, 0, 0, 64}, {0, 0, 64, 0, 64, 64, 0, 64}};
    for (int i = 0; i < count; ++i) {
        const bool quad = i % 2 == 1;
        const auto v = static_cast<std::uint32_t>(i);
        scenetest::FaceSpec face;
        face.normal = v;
        face.texture = 1;
        face.uvSet = quad ? 1 : 0;
        face.vertices = quad ? std::vector<std::uint32_t>{v, v + 1, v + 3, v + 2}
                             : std::vector<std::uint32_t>{v, v + 1, v + 2};
        s.faces.push_back(face);
        s.polygonNormals.insert(s.polygonNormals.end(), {0.0f, 0.0f, -1.0f});
        scenetest::AnimationSpec animation;
        animation.polygon = v;
        animation.id = v + 1;
        animation.vertexCount = quad ? 4 : 3;
        scenetest::SequenceSpec sequence;
        sequence.rate = 0x20000;
        sequence.textures = {1, 2};
        for (int frame = 0; frame < 2; ++frame)
            for (std::uint32_t corner = 0; corner < animation.vertexCount; ++corner) {
                sequence.coordinates.push_back(std::int32_t(corner % 2) * 64 + frame * 16);
                sequence.coordinates.push_back(std::int32_t(corner / 2) * 64);
            }
        animation.sequences.push_back(sequence);
        s.animations.push_back(animation);
    }
    return s;
}

// A level of `count` items of one kind and nothing else to speak of, spread over a square.
std::unique_ptr<CZorScene2> ItemLevel(ItemKind kind, int count) {
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    scene->SetRIFName("items.rif");
    auto place = [](int i, float position[3]) {
        position[0] = float((i % 400) * 1000);
        position[1] = 0;
        position[2] = float((i / 400) * 1000);
    };
    char name[32];
    // `n` placed objects of shape 1, chained as a read level chains them.
    auto placeObjects = [&](int n) {
        CZorObject2* last = nullptr;
        for (int i = 0; i < n; ++i) {
            auto* object = new CZorObject2(nullptr);
            std::snprintf(name, sizeof name, "Object %d", i);
            object->SetName(name);
            object->m_dwObjectId = static_cast<std::uint32_t>(i + 1);
            object->m_dwShapeId = 1;
            object->m_dwFlags = OBJFLAG_PLACED_OBJECT;
            place(i, object->m_vPosition);
            (last ? last->m_pNext : scene->m_pObjects) = object;
            object->m_pPrev = last;
            last = object;
            ++scene->m_nObjects;
        }
    };
    // The level's one shape, read as a level reads it and numbered 1, and `n` objects placing it.
    auto objectsOnShape = [&](const scenetest::ShapeSpec& spec, int n) {
        scenetest::Tree item(scenetest::BuildShape(spec));
        auto* shape = new CZorShape(nullptr);
        shape->Read(item.get(), false);
        shape->m_dwShapeId = 1;
        scene->m_pShapes = shape;
        placeObjects(n);
    };
    switch (kind) {
    case ItemKind::SpawnPoints: {
        CZorSpawnPoint2* last = nullptr;
        for (int i = 0; i < count; ++i) {
            auto* point = new CZorSpawnPoint2();
            point->m_dwNpcType = static_cast<std::uint32_t>(1 + i % 9);
            std::snprintf(name, sizeof name, "Spawn %d", i);
            point->SetName(name);
            place(i, point->m_vPosition);
            point->m_bHasExtension = i % 2 == 0;
            point->m_Extension[0] = static_cast<std::uint8_t>(i);
            point->CreateBillboard(nullptr);
            (last ? last->m_pNext : scene->m_pSpawnPoints) = point;
            point->m_pPrev = last;
            last = point;
        }
        break;
    }
    case ItemKind::SoundObjects:
        for (int i = 0; i < count; ++i) {
            auto* object = new CZorSoundObject();
            float position[3];
            place(i, position);
            object->CBillboard::Create(nullptr, position, 1, "SoundSource", 2000.0f, -2000.0f, true, 0.0f, 5);
            std::snprintf(name, sizeof name, "Sound %d", i);
            object->SetName(name);
            object->CZorSoundSource::Create(nullptr, "items", "wind.wav", true);
            object->SetParams(position, 4000, 100, 0);
            scene->m_pSoundManager->AddObject(object);
        }
        break;
    case ItemKind::Objects:
        objectsOnShape(scenetest::SimpleShape(), count);
        break;
    case ItemKind::SubShapesNaN:
    case ItemKind::SubShapesFinite: {
        scenetest::ShapeSpec spec = scenetest::SimpleShape();
        spec.id = 1;
        spec.hasMorph = true;
        scenetest::ShapeSpec sub = scenetest::SimpleShape();
        sub.names.clear();
        if (kind == ItemKind::SubShapesNaN)
            sub.radius = sub.centreRadius = std::numeric_limits<float>::quiet_NaN();
        spec.subShapes.assign(std::size_t(count), sub);
        objectsOnShape(spec, kSubShapeObjects);
        break;
    }
    case ItemKind::ObjectsOnLargeShape: {
        // The two polygons of the simple shape over a grid of vertices 10 units apart.
        scenetest::ShapeSpec spec = scenetest::SimpleShape();
        spec.id = 1;
        for (int v = static_cast<int>(spec.vertices.size() / 3); v < kLargeShapeVertices; ++v) {
            spec.vertices.insert(spec.vertices.end(), {(v % 500) * 10, (v / 500) % 2 * 10, (v / 1000) * 10});
            spec.normals.insert(spec.normals.end(), {0.0f, 1.0f, 0.0f});
        }
        objectsOnShape(spec, count);
        break;
    }
    case ItemKind::AnimatedPolygons: {
        scene->m_pTextures->Add("water1.rim", TEXTURE_NEXT_ID);
        scene->m_pTextures->Add("water2.rim", TEXTURE_NEXT_ID);
        scenetest::Tree item(scenetest::BuildShape(AnimatedShape(count)));
        auto* shape = new CZorShape(nullptr);
        shape->Read(item.get(), false);
        scene->m_pShapes = shape;
        auto* object = new CZorObject2(nullptr);
        object->SetName("Water");
        object->m_dwObjectId = object->m_dwShapeId = 1;
        object->m_dwFlags = OBJFLAG_PLACED_OBJECT;
        scene->m_pObjects = object;
        scene->m_nObjects = 1;
        break;
    }
    }
    return scene;
}

// The item level files written so far, by kind and count.
std::map<std::pair<ItemKind, int>, std::string> itemFiles;

const std::string& ItemLevelFile(ItemKind kind, int count) {
    const auto key = std::make_pair(kind, count);
    auto found = itemFiles.find(key);
    if (found != itemFiles.end())
        return found->second;
    const std::string path =
        (LevelFolder() / (std::string(ItemKindName(kind)) + "-" + std::to_string(count) + ".rif")).string();
    if (std::filesystem::exists(path))
        return itemFiles[key] = path;
    std::unique_ptr<CZorScene2> scene = ItemLevel(kind, count);
    std::string& file = itemFiles[key];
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

// Runs `step` once untimed, then once per timed iteration: every size's iterations run on a heap
// that has held the work before, whatever their number (a large size may run once, a small one
// many times, and an untimed first run keeps the first touch of fresh memory out of both).
template <class Step> void RunWarm(benchmark::State& state, Step step) {
    step();
    for (auto _ : state)
        step();
}

void Report(benchmark::State& state) {
    state.counters["polygons"] = double(state.range(0) * kPolygonsPerModule);
    state.counters["modules"] = double(state.range(0));
}

void Decode(benchmark::State& state) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    RunWarm(state, [&] {
        const scene::LevelBytes file = scene::ReadLevelBytes(path);
        RIFITEM* root = scene::ParseRifBuffer(file.bytes.data(), file.bytes.size());
        benchmark::DoNotOptimize(root);
        scene::DeleteItem(root);
    });
    Report(state);
}

void LoadWith(benchmark::State& state, bool coldHeap) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    // Handed back after each load on a cold heap, the untimed first one too.
    const auto handBack = [&] {
        if (coldHeap) {
            malloc_trim(0);
            platform::LargeBlocks::trim();
        }
    };
    scene::ReadLevelFile(path);
    handBack();
    for (auto _ : state) {
        std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(path).scene;
        if (!scene || scene->m_nModules != std::uint32_t(state.range(0)))
            state.SkipWithError("the level did not load");
        state.PauseTiming();
        scene.reset();
        handBack();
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
    RunWarm(state, [&] {
        if (!scene || !scene::SaveLevelFile(*scene, out))
            state.SkipWithError("the level could not be saved");
    });
    std::filesystem::remove(out);
    Report(state);
}

// The save without the file: tree build and compile only.
void BuildAndCompile(benchmark::State& state) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(path).scene;
    RunWarm(state, [&] {
        RIFITEM* root = scene ? scene->BuildRifTree() : nullptr;
        std::uint32_t length = 0;
        void* bytes = root ? g_pfnCompileRif(root, &length) : nullptr;
        if (!bytes)
            state.SkipWithError("the level could not be compiled");
        scene::DeleteItem(root);
        g_pfnReleaseBuffer(bytes);
    });
    Report(state);
}

// The compression alone, in memory, of the compiled level.
void Compress(benchmark::State& state) {
    if (!Prepare(state))
        return;
    const std::string& path = LevelFile(static_cast<int>(state.range(0)));
    const scene::LevelBytes file = scene::ReadLevelBytes(path);
    const PACKWELLEXPORT& packwell = scenetest::PackwellTable();
    RunWarm(state, [&] {
        DWORD length = 0;
        void* packed =
            packwell.pfnCompressRIF(file.bytes.data(), static_cast<LONG>(file.bytes.size()), &length);
        if (!packed)
            state.SkipWithError("the level could not be compressed");
        packwell.pfnReleaseMemory(packed);
    });
    state.counters["bytes"] = double(file.bytes.size());
    Report(state);
}

const std::string* PrepareItems(benchmark::State& state, ItemKind kind) {
    platform::setDebugSink([](std::string_view) {});
    if (!scenetest::BindLibraries()) {
        state.SkipWithError("Treeloom and Packwell could not be bound");
        return nullptr;
    }
    const std::string& path = ItemLevelFile(kind, static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the level could not be written");
        return nullptr;
    }
    return &path;
}

// The items of the kind a level was made of, counted along their chain.
std::uint64_t CountItems(const CZorScene2& scene, ItemKind kind) {
    std::uint64_t n = 0;
    switch (kind) {
    case ItemKind::SpawnPoints:
        for (const CZorSpawnPoint2* p = scene.m_pSpawnPoints; p; p = p->m_pNext)
            ++n;
        break;
    case ItemKind::SoundObjects:
        if (scene.m_pSoundManager)
            for (const CZorSoundObject* o = scene.m_pSoundManager->m_pObjects; o; o = o->m_pNext)
                ++n;
        break;
    case ItemKind::Objects:
    case ItemKind::ObjectsOnLargeShape:
        for (const CZorObject2* o = scene.m_pObjects; o; o = o->m_pNext)
            ++n;
        break;
    case ItemKind::SubShapesNaN:
    case ItemKind::SubShapesFinite:
        for (const CZorShape* s = scene.m_pShapes; s; s = s->m_pNext)
            n += s->m_SubShapes.size();
        break;
    case ItemKind::AnimatedPolygons:
        for (const CZorShape* s = scene.m_pShapes; s; s = s->m_pNext)
            for (const CZorPolygon2* p = s->m_pPolygons; p; p = p->m_pNext)
                n += p->IsAnimated() ? 1 : 0;
        break;
    }
    return n;
}

void ItemOpen(benchmark::State& state, ItemKind kind) {
    const std::string* path = PrepareItems(state, kind);
    if (!path)
        return;
    // Once untimed, so that both sizes are timed on a heap that has held the level before (the
    // small one runs many times, the large one may run once).
    scene::ReadLevelFile(*path);
    for (auto _ : state) {
        std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(*path).scene;
        if (!scene || CountItems(*scene, kind) != std::uint64_t(state.range(0)))
            state.SkipWithError("the level did not load whole");
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(state.range(0));
}

void ItemSave(benchmark::State& state, ItemKind kind) {
    const std::string* path = PrepareItems(state, kind);
    if (!path)
        return;
    std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(*path).scene;
    const std::string out = *path + ".saved";
    if (scene)
        scene::SaveLevelFile(*scene, out); // once untimed, as for ItemOpen
    for (auto _ : state)
        if (!scene || !scene::SaveLevelFile(*scene, out))
            state.SkipWithError("the level could not be saved");
    std::filesystem::remove(out);
    state.counters["items"] = double(state.range(0));
}

// What `rif info` does: the read (with its report of the chunks a save would drop) and every
// chain counted.
void ItemInfo(benchmark::State& state, ItemKind kind) {
    const std::string* path = PrepareItems(state, kind);
    if (!path)
        return;
    scene::ReadLevelFile(*path); // once untimed, as for ItemOpen
    for (auto _ : state) {
        scene::LevelRead level = scene::ReadLevelFile(*path);
        if (!level || CountItems(*level.scene, kind) != std::uint64_t(state.range(0)))
            state.SkipWithError("the level did not load whole");
        std::uint64_t counted = 0;
        for (ItemKind k :
             {ItemKind::SpawnPoints, ItemKind::SoundObjects, ItemKind::Objects, ItemKind::AnimatedPolygons})
            counted += level ? CountItems(*level.scene, k) : 0;
        benchmark::DoNotOptimize(counted);
        benchmark::DoNotOptimize(scene::DescribeUnsavedChunks(level.unsaved));
        state.PauseTiming();
        level.scene.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(state.range(0));
}

// The check an open runs for numbers that cannot be drawn, over a level of that many objects
// (every shape and object looked at; nothing found).
void ItemUndrawable(benchmark::State& state) {
    const std::string* path = PrepareItems(state, ItemKind::Objects);
    if (!path)
        return;
    std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(*path).scene;
    for (auto _ : state) {
        if (!scene || !scene::FindUndrawableNumbers(*scene).empty())
            state.SkipWithError("the level did not load, or holds numbers that cannot be drawn");
        benchmark::ClobberMemory();
    }
    state.counters["items"] = double(state.range(0));
}

// What opening a level costs with its check for numbers that cannot be drawn: the read, the
// check and its message. SubShapeOpen: over 2000 objects placing one shape of that many
// sub-shapes whose radii are NaN (each object's shape named) or finite (nothing to tell); the two
// should cost about the same. LargeShapeOpen: over that many objects placing one shape of 200,000
// vertices, looked at once whatever the number of objects (LargeShapeMerge is measured against it).
void OpenWithCheck(benchmark::State& state, ItemKind kind) {
    const std::string* path = PrepareItems(state, kind);
    if (!path)
        return;
    scene::ReadLevelFile(*path);
    std::size_t told = 0;
    for (auto _ : state) {
        std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(*path).scene;
        if (!scene || CountItems(*scene, kind) != std::uint64_t(state.range(0)))
            state.SkipWithError("the level did not load whole");
        const auto items =
            scene ? scene::FindUndrawableNumbers(*scene) : std::vector<scene::UndrawableItem>{};
        if (items.size() != (kind == ItemKind::SubShapesNaN ? std::size_t(kSubShapeObjects) : 0u))
            state.SkipWithError("the check did not find what the level holds");
        told = scene::DescribeUndrawableNumbers(items).size();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters[kind == ItemKind::ObjectsOnLargeShape ? "items" : "sub_shapes"] = double(state.range(0));
    state.counters["message_bytes"] = double(told);
}

// Every object of a level merged, as placed objects, into the level itself opened (ItemMerge:
// the merged ones go behind as many objects already there) or into a new level (LargeShapeMerge:
// each object checked where it will stand, the shape they all place looked at once).
void MergeEveryObject(benchmark::State& state, ItemKind kind, bool intoItself) {
    const std::string* path = PrepareItems(state, kind);
    if (!path)
        return;
    const auto takeAll = [](RIFITEM* root, std::vector<RIFITEM*>& items, int& mode) {
        items = scene::FindChildren(root, "RBOBJECT");
        mode = 1;
        return true;
    };
    const auto target = [&]() -> std::unique_ptr<CZorScene2> {
        if (intoItself)
            return scene::ReadLevelFile(*path).scene;
        CZorSceneLoader loader(nullptr, nullptr);
        return std::unique_ptr<CZorScene2>(loader.CreateEmptyScene());
    };
    const auto merged = static_cast<std::uint32_t>(state.range(0)) * (intoItself ? 2 : 1);
    if (std::unique_ptr<CZorScene2> once = target()) // once untimed, as for ItemOpen
        once->MergeRIF(*path, takeAll);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CZorScene2> scene = target();
        state.ResumeTiming();
        if (!scene || !scene->MergeRIF(*path, takeAll) || scene->m_nObjects != merged)
            state.SkipWithError("the objects were not merged");
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(state.range(0));
}

// The most this process has held so far (VmHWM), in KiB.
long PeakResidentKilobytes() {
    return platform::ProcessMemory::peakResidentKilobytes();
}

// Each case's milliseconds by size, gathered from the process of each case, and the side-by-side
// figures printed from them at the end.
class GrowthFigures {
public:
    void Add(const std::string& step, long size, double ms) { m_ms[step][size] = ms; }

    // One line "step size ms" per figure, appended to `path` by the process of a case.
    void AppendTo(const std::string& path) const {
        std::ofstream out(path, std::ios::app);
        out.precision(17);
        for (const auto& [step, bySize] : m_ms)
            for (const auto& [size, ms] : bySize)
                out << step << ' ' << size << ' ' << ms << '\n';
    }
    void ReadFrom(const std::string& path) {
        std::ifstream in(path);
        std::string step;
        long size = 0;
        double ms = 0;
        while (in >> step >> size >> ms)
            Add(step, size, ms);
    }

    // The figures; returns how many growth lines failed (grew faster than twice the work).
    int Print() const {
        int failed = 0;
        // "ok" within twice the work, else "FAIL".
        const auto verdict = [&](double ratio, double work) {
            if (ratio <= 2 * work)
                return "ok";
            ++failed;
            return "FAIL";
        };
        for (const auto& [step, byModules] : m_ms) {
            const auto small = byModules.find(50), large = byModules.find(200);
            if (small != byModules.end() && large != byModules.end()) {
                const double ratio = large->second / small->second;
                std::printf("%-16s 125k -> 500k polygons: %8.1f -> %8.1f ms = x%.2f for x4 %s\n",
                            step.c_str(), small->second, large->second, ratio, verdict(ratio, 4));
            }
        }
        const auto warm = m_ms.find("Load"), cold = m_ms.find("LoadColdHeap");
        if (warm != m_ms.end() && cold != m_ms.end())
            for (const auto& [modules, ms] : warm->second)
                if (cold->second.count(modules))
                    std::printf("Load of %ld polygons: cold heap %.1f ms, warm heap %.1f ms (x%.2f)\n",
                                modules * kPolygonsPerModule, cold->second.at(modules), ms,
                                cold->second.at(modules) / ms);
        for (const auto& [step, byCount] : m_ms) {
            const auto small = byCount.find(10000), large = byCount.find(100000);
            if (small != byCount.end() && large != byCount.end()) {
                const double ratio = large->second / small->second;
                std::printf("%-28s 10k -> 100k items: %8.1f -> %8.1f ms = x%.2f for x10 %s\n", step.c_str(),
                            small->second, large->second, ratio, verdict(ratio, 10));
            }
            if (const auto middle = byCount.find(40000); small != byCount.end() && middle != byCount.end()) {
                const double ratio = middle->second / small->second;
                std::printf("%-28s 10k ->  40k items: %8.1f -> %8.1f ms = x%.2f for x4 %s\n", step.c_str(),
                            small->second, middle->second, ratio, verdict(ratio, 4));
            }
        }
        const auto open = m_ms.find("LargeShapeOpen"), merge = m_ms.find("LargeShapeMerge");
        if (open != m_ms.end() && merge != m_ms.end())
            for (const auto& [objects, ms] : merge->second)
                if (open->second.count(objects)) {
                    const double ratio = ms / open->second.at(objects);
                    const bool within = ratio <= 2;
                    failed += within ? 0 : 1;
                    std::printf(
                        "Merge of %ld objects placing one shape of %d vertices: %.1f ms, its open %.1f ms "
                        "= x%.2f (within x2: %s)\n",
                        objects, kLargeShapeVertices, ms, open->second.at(objects), ratio,
                        within ? "ok" : "FAIL");
                }
        return failed;
    }

private:
    std::map<std::string, std::map<long, double>> m_ms;
};

// The console's report of one case, keeping its milliseconds for the side-by-side figures. The
// process of every case but the first leaves out the context and the table's head, and all use
// the column width of the whole run, so that together they print one table; counters are named
// on each line (cases count different things), in colour on a terminal.
class SideBySide : public benchmark::ConsoleReporter {
public:
    SideBySide(GrowthFigures& figures, std::size_t nameWidth, bool head)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None), m_figures(figures),
          m_nameWidth(nameWidth), m_head(head) {}

    bool ReportContext(const Context& context) override {
        std::ostringstream unseen;
        std::ostream& errors = GetErrorStream();
        if (!m_head)
            SetErrorStream(&unseen);
        const bool ok = ConsoleReporter::ReportContext(context);
        SetErrorStream(&errors);
        if (m_nameWidth)
            name_field_width_ = m_nameWidth;
        printed_header_ = !m_head;
        return ok;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            if (const std::size_t suffix = name.rfind("/real_time"); suffix != std::string::npos)
                name.erase(suffix);
            const std::size_t slash = name.rfind('/');
            if (slash == std::string::npos || run.error_occurred || run.iterations == 0 ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            m_figures.Add(name.substr(0, slash), std::atol(name.c_str() + slash + 1),
                          run.GetAdjustedRealTime() *
                              (run.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6));
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    GrowthFigures& m_figures;
    std::size_t m_nameWidth;
    bool m_head;
};

// The names of the cases the command line selects, in the order they run, from the listing
// Google Benchmark makes of them.
class CaseList : public benchmark::BenchmarkReporter {
public:
    CaseList() { SetOutputStream(&m_listing); }
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>&) override {}
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        std::istringstream lines(m_listing.str());
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                names.push_back(line);
        return names;
    }

private:
    std::ostringstream m_listing;
};

// --benchmark_out=FILE of the whole run. Each case runs in a process of its own, which writes
// its report to a file of its own; at the end the reports become one file, as one process
// running every case would have written it: JSON (Google Benchmark's default) with one context
// and every case's runs in one list, CSV and the console table with one head.
class CaseOutputFiles {
public:
    // Takes --benchmark_out and --benchmark_out_format (the last of each, as Google Benchmark
    // reads them) off the arguments the cases get.
    explicit CaseOutputFiles(std::vector<std::string>& arguments) {
        std::erase_if(arguments, [this](const std::string& word) {
            if (word.rfind(kOut, 0) == 0)
                m_out = word.substr(std::strlen(kOut));
            else if (word.rfind(kFormat, 0) == 0)
                m_format = word.substr(std::strlen(kFormat));
            else
                return false;
            return true;
        });
    }
    bool Wanted() const { return !m_out.empty(); }

    // The options that have case `index` write its report into `folder`.
    std::vector<std::string> CaseArguments(const std::filesystem::path& folder, std::size_t index) {
        m_parts.push_back((folder / ("case-" + std::to_string(index) + ".out")).string());
        return {kOut + m_parts.back(), kFormat + m_format};
    }

    // Writes the one file; false (with a message) when it cannot.
    bool Write() const {
        std::string whole;
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            std::ifstream in(m_parts[i], std::ios::binary);
            const std::string part((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Append(whole, part, whole.empty());
        }
        if (m_format == "json" && !whole.empty())
            whole += "\n  ]\n}\n";
        std::ofstream out(m_out, std::ios::binary | std::ios::trunc);
        out << whole;
        out.close();
        if (!out)
            std::fprintf(stderr, "level_benchmark: cannot write %s\n", m_out.c_str());
        return bool(out);
    }

private:
    static constexpr const char* kOut = "--benchmark_out=";
    static constexpr const char* kFormat = "--benchmark_out_format=";

    // A part whose process failed before writing is left out.
    void Append(std::string& whole, const std::string& part, bool first) const {
        if (m_format == "json") {
            // The first part up to its list of runs; of every part, the runs in the list.
            const std::string list = "\"benchmarks\": [";
            const std::size_t start = part.find(list), end = part.rfind(']');
            if (start == std::string::npos || end == std::string::npos || end < start)
                return;
            std::string runs = part.substr(start + list.size(), end - start - list.size());
            runs.erase(runs.find_last_not_of(" \n") + 1);
            if (first)
                whole = part.substr(0, start + list.size());
            else if (!runs.empty() && whole.back() != '[')
                whole += ',';
            whole += runs;
            return;
        }
        // CSV and the console table: the context and the head once, then every part's rows.
        std::size_t rows = 0;
        if (!first) {
            std::istringstream lines(part);
            std::size_t at = 0;
            // The table's head ends with its names (CSV) or with the rule under them (console).
            std::string previous;
            for (std::string line; std::getline(lines, line); at += line.size() + 1, previous = line) {
                const bool head = m_format == "csv" ? line.rfind("name,", 0) == 0
                                                    : previous.rfind("Benchmark ", 0) == 0 && !line.empty() &&
                                                          line.find_first_not_of('-') == std::string::npos;
                if (head) {
                    // A CSV head naming other counters than the first one's stays with its rows.
                    const bool same = m_format != "csv" || whole.find(line + '\n') != std::string::npos;
                    rows = same ? at + line.size() + 1 : at;
                    break;
                }
            }
        }
        whole += part.substr(std::min(rows, part.size()));
    }

    std::string m_out;
    std::string m_format = "json";
    std::vector<std::string> m_parts;
};

// A regular expression matching exactly this name.
std::string ExactName(const std::string& name) {
    std::string pattern = "^";
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '_')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// The options of this program for the process of one case (given by the first process only).
constexpr const char* kCaseFolder = "--case-level-folder=";
constexpr const char* kCaseFigures = "--case-figures=";
constexpr const char* kCaseWidth = "--case-name-width=";
constexpr const char* kCaseHead = "--case-head";

// Runs each selected case in a process of its own, one after the other, and prints the
// side-by-side figures of them all. Returns the exit code.
int RunEachCaseAlone(int argc, char** argv) {
    // The list first: this process runs no case itself, so it stays as every case's starts.
    std::vector<char*> listArgs(argv, argv + argc);
    std::string listFlag = "--benchmark_list_tests=true";
    listArgs.push_back(listFlag.data());
    int listCount = static_cast<int>(listArgs.size());
    listArgs.push_back(nullptr);
    benchmark::Initialize(&listCount, listArgs.data());
    if (benchmark::ReportUnrecognizedArguments(listCount, listArgs.data()))
        return 2;
    CaseList list;
    benchmark::RunSpecifiedBenchmarks(&list);
    const std::vector<std::string> names = list.Names();
    std::size_t width = 10;
    for (const std::string& name : names)
        width = std::max(width, name.size());

    const std::filesystem::path folder = LevelFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "level_benchmark: cannot make a folder for the level files\n");
        return 1;
    }
    const std::string figuresFile = (folder / "figures.txt").string();
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CaseOutputFiles outputs(arguments);
    int failedCases = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        platform::ProcessLaunch launch;
        launch.program = self;
        launch.arguments = arguments;
        if (outputs.Wanted())
            for (std::string& option : outputs.CaseArguments(folder, i))
                launch.arguments.push_back(std::move(option));
        launch.arguments.push_back("--benchmark_filter=" + ExactName(names[i]));
        launch.arguments.push_back(kCaseFolder + folder.string());
        launch.arguments.push_back(kCaseFigures + figuresFile);
        launch.arguments.push_back(kCaseWidth + std::to_string(width));
        if (i == 0)
            launch.arguments.push_back(kCaseHead);
        std::fflush(stdout);
        platform::ProcessError error;
        const int code = platform::runProcessAndWait(launch, &error);
        if (code != 0) {
            std::fprintf(stderr, "level_benchmark: %s ended with %d%s%s\n", names[i].c_str(), code,
                         error.message.empty() ? "" : ": ", error.message.c_str());
            ++failedCases;
        }
    }
    GrowthFigures figures;
    figures.ReadFrom(figuresFile);
    const int failedLines = figures.Print();
    if (failedLines)
        std::printf("%d growth lines grow faster than twice the work\n", failedLines);
    if (outputs.Wanted() && !outputs.Write())
        ++failedCases;
    std::filesystem::remove_all(folder, ec);
    return failedCases ? 1 : 0;
}

// The process of one case: the options the first process added are taken off, then the case runs.
int RunOneCase(int argc, char** argv) {
    std::string figuresFile;
    std::size_t width = 0;
    bool head = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind(kCaseFolder, 0) == 0)
            levelFolder = word.substr(std::strlen(kCaseFolder));
        else if (word.rfind(kCaseFigures, 0) == 0)
            figuresFile = word.substr(std::strlen(kCaseFigures));
        else if (word.rfind(kCaseWidth, 0) == 0)
            width = std::strtoul(word.c_str() + std::strlen(kCaseWidth), nullptr, 10);
        else if (word == kCaseHead)
            head = true;
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    benchmark::Initialize(&count, rest.data());
    GrowthFigures figures;
    SideBySide reporter(figures, width, head);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    figures.AppendTo(figuresFile);
    return 0;
}

} // namespace

BENCHMARK(Decode)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Load)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadColdHeap)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildAndCompile)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Compress)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// ItemOpen, ItemSave and ItemInfo for each kind of item, then the open's check for numbers that
// cannot be drawn and ItemMerge.
void RegisterItemBenchmarks() {
    using Case = void (*)(benchmark::State&, ItemKind);
    const std::pair<const char*, Case> cases[] = {
        {"ItemOpen", ItemOpen}, {"ItemSave", ItemSave}, {"ItemInfo", ItemInfo}};
    const std::pair<const char*, ItemKind> kinds[] = {{"spawn_points", ItemKind::SpawnPoints},
                                                      {"sound_objects", ItemKind::SoundObjects},
                                                      {"objects", ItemKind::Objects},
                                                      {"animated_polygons", ItemKind::AnimatedPolygons}};
    for (const auto& [name, run] : cases)
        for (const auto& [kindName, kind] : kinds) {
            auto* registered =
                benchmark::RegisterBenchmark((std::string(name) + "/" + kindName).c_str(), run, kind)
                    ->Arg(10000);
            // The animated save once grew with the square of the count: a middle size shows the curve.
            if (kind == ItemKind::AnimatedPolygons)
                registered->Arg(40000);
            registered->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    benchmark::RegisterBenchmark("ItemUndrawable/objects", ItemUndrawable)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const auto& [kindName, kind] :
         {std::pair{"nan", ItemKind::SubShapesNaN}, std::pair{"finite", ItemKind::SubShapesFinite}})
        benchmark::RegisterBenchmark((std::string("SubShapeOpen/") + kindName).c_str(), OpenWithCheck, kind)
            ->Arg(5000)
            ->Arg(20000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark("ItemMerge", MergeEveryObject, ItemKind::Objects, true)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("LargeShapeOpen", OpenWithCheck, ItemKind::ObjectsOnLargeShape)
        ->Arg(20000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("LargeShapeMerge", MergeEveryObject, ItemKind::ObjectsOnLargeShape, false)
        ->Arg(20000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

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
        std::filesystem::remove_all(LevelFolder(), ec);
        if (!ok)
            std::fprintf(stderr, "level_benchmark: cannot write %s\n", argv[3]);
        return ok ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "--write-items") == 0) {
        platform::setDebugSink([](std::string_view) {});
        const int count = std::atoi(argv[3]);
        const ItemKind kinds[] = {
            ItemKind::SpawnPoints,        ItemKind::SoundObjects, ItemKind::Objects,
            ItemKind::AnimatedPolygons,   ItemKind::SubShapesNaN, ItemKind::SubShapesFinite,
            ItemKind::ObjectsOnLargeShape};
        const ItemKind* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](ItemKind k) {
            return std::strcmp(argv[2], ItemKindName(k)) == 0;
        });
        if (kind == std::end(kinds) || count <= 0 || !scenetest::BindLibraries()) {
            std::fprintf(stderr, "level_benchmark: cannot write a level of %s %s\n", argv[3], argv[2]);
            return 2;
        }
        std::unique_ptr<CZorScene2> scene = ItemLevel(*kind, count);
        if (!scene::SaveLevelFile(*scene, argv[4])) {
            std::fprintf(stderr, "level_benchmark: cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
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
        // The open's check for numbers that cannot be drawn, and its message, as the editor runs them.
        const std::string told = scene::DescribeUndrawableNumbers(scene::FindUndrawableNumbers(*level.scene));
        const std::chrono::duration<double, std::milli> opened = std::chrono::steady_clock::now() - start;
        std::printf(
            "loaded in %.1f ms, checked in %.1f ms (a message of %zu bytes); peak resident %ld KiB (%ld "
            "KiB before the load)\n",
            took.count(), opened.count() - took.count(), told.size(), PeakResidentKilobytes(), before);
        return 0;
    }
    RegisterItemBenchmarks();
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kCaseFigures, std::strlen(kCaseFigures)) == 0)
            return RunOneCase(argc, argv);
        if (std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0) { // nothing runs: no process per case
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            return 0;
        }
    }
    return RunEachCaseAlone(argc, argv);
}
