// What opening a level of many textures costs the scene bar: a level listing 16,384 or 65,535
// pictures that are not on disk (so every texture shows the one built-in picture), read as the
// editor reads it and handed to the bar with its Textures page showing, as File > Open does.
//   open_MB: the most memory the read and the bar's rebuild held above what was held before;
//   bar_MB:  the same for the bar's rebuild alone;
//   bar_ms:  the rebuild's time.
// The figures are those of the last iteration.
//
//   scene_bar_benchmark --write-level COUNT FILE   writes the level of COUNT textures to FILE
//                                                   (for opening it in the editor) and ends

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <bindings/ModuleBinder.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <platform/DebugOutput.h>
#include <platform/ProcessMemory.h>
#include <platform/RegistryStore.h>
#include <scene/SceneMessage.h>
#include <scene/ZorTextureList.h>
#include <scene/level/LevelFile.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <shell/SceneBar.h>
#include <string>

namespace {

using platform::ProcessMemory;

int quietMessage(void*, const char*, const char*, UINT) {
    return 1; // the missing pictures' messages, answered as the designer would
}

// A level of `count` textures, none of whose pictures exists.
bool WriteLevel(int count, const std::string& path) {
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    if (!scene || !scene->m_pTextures)
        return false;
    scene->m_pTextures->SetLoadsPictures(false);
    for (int t = 1; t <= count; ++t)
        scene->m_pTextures->Add("bench\\strip\\texture" + std::to_string(t) + ".rim", TEXTURE_NEXT_ID);
    return scene::SaveLevelFile(*scene, path);
}

// The level file of `count` textures, written once per size into a folder of this run.
class LevelFiles {
public:
    ~LevelFiles() {
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }
    std::string Get(int count) {
        if (auto found = m_files.find(count); found != m_files.end())
            return found->second;
        if (m_folder.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "scene-bar-bench-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                return {};
            m_folder = pattern;
        }
        const std::string path = m_folder + "/textures-" + std::to_string(count) + ".rif";
        if (!WriteLevel(count, path))
            return {};
        return m_files[count] = path;
    }

private:
    std::string m_folder;
    std::map<int, std::string> m_files;
};

LevelFiles g_levels;

// The most this process held since the mark above what it held at the mark, in megabytes. The
// heap is handed back to the system first, so that what the last case freed is not counted as
// held, nor reused unseen.
class PeakAbove {
public:
    PeakAbove() {
        malloc_trim(0);
        ProcessMemory::resetPeakResident();
        m_startKb = ProcessMemory::residentKilobytes();
    }
    double Megabytes() const { return double(ProcessMemory::peakResidentKilobytes() - m_startKb) / 1024.0; }

private:
    long m_startKb = 0;
};

void BM_OpenLevelIntoSceneBar(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::string path = g_levels.Get(count);
    if (path.empty()) {
        state.SkipWithError("cannot write the level");
        return;
    }
    QWidget window;
    window.resize(300, 900);
    auto* bar = new CSceneBar(&window);
    bar->resize(300, 900);
    bar->SelectTab(CSceneBar::TAB_TEXTURES);
    window.show();
    QApplication::processEvents();
    double openMb = 0, barMb = 0, barMs = 0;
    std::uint32_t listed = 0;
    for (auto _ : state) {
        const PeakAbove open;
        scene::LevelRead read = scene::ReadLevelFile(path);
        if (!read) {
            state.SkipWithError(read.reason.c_str());
            return;
        }
        const PeakAbove rebuild;
        const auto start = std::chrono::steady_clock::now();
        bar->SetScene(read.scene.get());
        QApplication::processEvents(); // the strip's first picture
        barMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        barMb = rebuild.Megabytes();
        openMb = open.Megabytes();
        listed = read.scene->m_pTextures->Count();
        bar->SetScene(nullptr);
    }
    if (listed != std::uint32_t(count))
        state.SkipWithError(("the level read lists " + std::to_string(listed) + " textures").c_str());
    state.counters["textures"] = double(listed);
    state.counters["open_MB"] = openMb;
    state.counters["bar_MB"] = barMb;
    state.counters["bar_ms"] = barMs;
}

BENCHMARK(BM_OpenLevelIntoSceneBar)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    platform::setDebugSink([](std::string_view) {});
    platform::RegistryStore::useMemory();
    SetSceneMessageHook(&quietMessage);
    QApplication app(argc, argv);
    if (!bindings::BindGameLibraries()) {
        std::fprintf(stderr, "scene_bar_benchmark: the game libraries cannot be loaded\n");
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--write-level") == 0) {
        const int count = std::atoi(argv[2]);
        if (count <= 0 || count > 65535 || !WriteLevel(count, argv[3])) {
            std::fprintf(stderr, "scene_bar_benchmark: cannot write a level of %s textures to %s\n", argv[2],
                         argv[3]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
