// Opening a level whose 2,000 textures or 2,000 sound objects name their files in another
// spelling than the game folder's: in another letter case, in the game's code page where the
// folder (copied from Windows) spells them in UTF-8, or not there at all. Every name that is not
// on disk as written is looked up in its folder; the open reads each folder once for all of them,
// so the cost follows the level, not the level times the folder. Game folders of 2,000 and 50,000
// files (the named ones and as many others as it takes).
//
// At the end, for each folder size, the exact open's time and each other spelling's against it
// (medians of the repetitions: --benchmark_repetitions=N).

#include "SceneTestSupport.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <platform/DebugOutput.h>
#include <platform/DirectSound.h>
#include <platform/SoundSystem.h>
#include <scene/TextureImages.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/level/LevelFile.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kNames = 2000;

enum class Kind { Textures, Sounds };
enum class Spelling { Exact, OtherCase, CodePage, Missing };
constexpr Spelling kSpellings[] = {Spelling::Exact, Spelling::OtherCase, Spelling::CodePage,
                                   Spelling::Missing};

const char* const kSpellingNames[] = {"exact", "other case", "code page", "missing"};

// The i-th name as the level writes it. On disk the files are "Textur\xc3\xa9NNNN.rim" and
// "Klang\xc3\xa9NNNN.wav" (an "é" in UTF-8, as a folder copied from Windows has it).
std::string LevelName(Kind kind, Spelling spelling, int i) {
    static const char* const kFormats[][2] = {
        {"Textur\xc3\xa9%04d.rim", "Klang\xc3\xa9%04d.wav"},
        {"TEXTUR\xc3\xa9%04d.RIM", "KLANG\xc3\xa9%04d.WAV"},
        {"Textur\xe9%04d.rim", "Klang\xe9%04d.wav"},
        {"Fehlt%04d.rim", "Fehlt%04d.wav"},
    };
    char name[48];
    std::snprintf(name, sizeof name, kFormats[int(spelling)][kind == Kind::Textures ? 0 : 1], i);
    return name;
}

// A second of silence as a 16-bit mono PCM wave.
std::string SilentWave() {
    std::string wave;
    const auto u32 = [&wave](std::uint32_t v) {
        for (int b = 0; b < 4; ++b)
            wave += char((v >> (8 * b)) & 0xFF);
    };
    const auto u16 = [&wave](std::uint16_t v) {
        wave += char(v & 0xFF);
        wave += char(v >> 8);
    };
    const std::uint32_t samples = 2205;
    wave += "RIFF";
    u32(36 + samples * 2);
    wave += "WAVEfmt ";
    u32(16);
    u16(1);         // PCM
    u16(1);         // mono
    u32(22050);     // samples per second
    u32(22050 * 2); // bytes per second
    u16(2);         // block alignment
    u16(16);        // bits per sample
    wave += "data";
    u32(samples * 2);
    wave.append(samples * 2, '\0');
    return wave;
}

// A game folder whose "graphics" and "sound/ITEMS" folders hold `files` entries each: the 2,000
// named pictures or waves and empty files besides.
class GameFolder {
public:
    explicit GameFolder(int files) {
        std::string pattern = (fs::temp_directory_path() / "qm-lookup-bench-XXXXXX").native();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        const fs::path graphics = m_root / "graphics";
        const fs::path sounds = m_root / "sound" / "ITEMS";
        fs::create_directories(graphics);
        fs::create_directories(sounds);
        const std::string wave = SilentWave();
        for (int i = 0; i < kNames; ++i) {
            m_ok = m_ok &&
                   scenetest::WriteRimFile(graphics / LevelName(Kind::Textures, Spelling::Exact, i), 8, 8);
            std::ofstream(sounds / LevelName(Kind::Sounds, Spelling::Exact, i), std::ios::binary) << wave;
        }
        for (int i = kNames; i < files; ++i) {
            const std::string other = "other" + std::to_string(i);
            std::ofstream(graphics / (other + ".rim"));
            std::ofstream(sounds / (other + ".wav"));
        }
    }
    ~GameFolder() {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;
    const fs::path& root() const { return m_root; }
    bool ok() const { return m_ok; }

private:
    fs::path m_root;
    bool m_ok = true;
};

const GameFolder& GameFolderOf(int files) {
    static std::map<int, std::unique_ptr<GameFolder>> folders;
    auto& folder = folders[files];
    if (!folder)
        folder = std::make_unique<GameFolder>(files);
    return *folder;
}

// The level naming 2,000 textures or 2,000 sound objects (of the sound folder "items") spelled so.
std::map<std::pair<Kind, Spelling>, std::string> levelFiles;

const std::string& LevelFile(Kind kind, Spelling spelling) {
    std::string& path = levelFiles[{kind, spelling}];
    if (!path.empty())
        return path;
    // Written without a game folder: the pictures are not looked for while the level is made.
    SetSceneGameFolder("");
    CZorSceneLoader loader(nullptr, nullptr);
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    scene->SetRIFName("lookup.rif");
    for (int i = 0; i < kNames; ++i) {
        const std::string name = LevelName(kind, spelling, i);
        if (kind == Kind::Textures) {
            scene->m_pTextures->Add(name, TEXTURE_NEXT_ID);
            continue;
        }
        auto* object = new CZorSoundObject();
        float position[3] = {float((i % 40) * 1000), 0, float((i / 40) * 1000)};
        object->CBillboard::Create(nullptr, position, 1, "SoundSource", 2000.0f, -2000.0f, true, 0.0f, 5);
        object->SetName(("Sound " + std::to_string(i)).c_str());
        object->CZorSoundSource::Create(nullptr, "items", name.c_str(), true);
        object->SetParams(position, 4000, 100, 0);
        scene->m_pSoundManager->AddObject(object);
    }
    scene->m_strSoundDir = "items";
    const std::string file = (fs::temp_directory_path() /
                              ("lookup-bench-" + std::to_string(getpid()) + "-" + std::to_string(int(kind)) +
                               "-" + std::to_string(int(spelling)) + ".rif"))
                                 .string();
    if (scene::SaveLevelFile(*scene, file))
        path = file;
    return path;
}

// What the open found: textures showing their own 8 x 8 picture (not the built-in one), sound
// objects with a sound.
int Found(const CZorScene2& scene, Kind kind) {
    if (kind == Kind::Textures) {
        int pictured = 0;
        for (const CZorTexture* t = scene.m_pTextures->First(); t; t = t->m_pNext)
            pictured += t->m_nWidth == 8 ? 1 : 0;
        return pictured;
    }
    int sounding = 0;
    for (const CZorSoundObject* o = scene.m_pSoundManager->m_pObjects; o; o = o->m_pNext)
        sounding += o->HasSoundBuffer() ? 1 : 0;
    return sounding;
}

// Milliseconds per open, by kind, folder size and spelling: one figure per repetition.
std::map<std::tuple<Kind, int, Spelling>, std::vector<double>> figures;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Open(benchmark::State& state, Kind kind) {
    platform::setDebugSink([](std::string_view) {}); // the messages of missing textures too
    const auto spelling = static_cast<Spelling>(state.range(0));
    const int files = int(state.range(1));
    if (!scenetest::BindLibraries()) {
        state.SkipWithError("Treeloom and Packwell could not be bound");
        return;
    }
    const GameFolder& game = GameFolderOf(files);
    const std::string& level = LevelFile(kind, spelling);
    if (!game.ok() || level.empty()) {
        state.SkipWithError("the game folder or the level could not be written");
        return;
    }
    platform::SoundRecording recording;
    IDirectSound* ds = nullptr;
    if (platform::createDirectSound(platform::SoundBackendKind::Recording, &ds, &recording) != DS_OK) {
        state.SkipWithError("no recording sound device");
        return;
    }
    SetSceneGameFolder(game.root().string());
    const int expected = spelling == Spelling::Missing ? 0 : kNames;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CZorScene2> scene = scene::ReadLevelFile(level, nullptr, ds).scene;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!scene || Found(*scene, kind) != expected)
            state.SkipWithError("the open did not find what the folder holds");
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    SetSceneGameFolder("");
    ds->Release();
    if (state.iterations())
        figures[{kind, files, spelling}].push_back(1000.0 * seconds / double(state.iterations()));
    state.counters["names"] = kNames;
    state.counters["files"] = files;
}

void TextureOpen(benchmark::State& state) {
    Open(state, Kind::Textures);
}

void SoundOpen(benchmark::State& state) {
    Open(state, Kind::Sounds);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const int files : {2000, 50000})
        for (const Spelling spelling : kSpellings)
            b->Args({int(spelling), files});
    b->ArgNames({"spelling", "files"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(TextureOpen)->Apply(Sizes);
BENCHMARK(SoundOpen)->Apply(Sizes);

// Each figure is the median of the repetitions.
void PrintFigures() {
    for (const Kind kind : {Kind::Textures, Kind::Sounds})
        for (const int files : {2000, 50000}) {
            const auto exact = figures.find({kind, files, Spelling::Exact});
            if (exact == figures.end())
                continue;
            const double exactMs = Median(exact->second);
            std::printf("%s, %d names, folder of %d files: exact %.1f ms",
                        kind == Kind::Textures ? "textures" : "sounds", kNames, files, exactMs);
            for (const Spelling spelling : kSpellings)
                if (const auto other = figures.find({kind, files, spelling});
                    spelling != Spelling::Exact && other != figures.end())
                    std::printf("; %s x%.2f", kSpellingNames[int(spelling)], Median(other->second) / exactMs);
            std::printf("\n");
        }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigures();
    for (const auto& [key, path] : levelFiles)
        if (!path.empty())
            fs::remove(path);
    return 0;
}
