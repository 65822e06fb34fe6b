// Levels against a game folder whose names resolve: the texture list names pictures that exist
// (in any letter case, below sub-folders), that claim more than they hold, that are folders,
// FIFOs or empty; the sound folder holds a playable wave beside a FIFO and a folder. The input
// chooses the names and brings the rest of the level as raw chunks, so what the loader reads
// from the folder is exercised, not just the level's bytes. A load must end, without a crash
// or a hang, and a loaded level must save.

#include "SceneTestSupport.h"

#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <packwell/Packwell.h>
#include <platform/DebugOutput.h>
#include <platform/SoundSystem.h>
#include <scene/SceneMessage.h>
#include <scene/TextureImages.h>
#include <scene/level/CoordinateSetLimit.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using scenetest::Bytes;

namespace {

// Texture names as a level writes them (relative to "graphics"), good and hostile alike.
const char* const kTextureNames[] = {
    "wall.rim",
    "WALL.RIM",
    "walls\\brick.rim",
    "Walls\\BRICK.rim",
    "huge.rim",
    "dir.rim",
    "pipe.rim",
    "empty.rim",
    "missing.rim",
    "",
    ".",
    "walls",
    "..\\outside.rim",
    "/etc/passwd",
    "walls\\..\\wall.rim",
    "C:\\wall.rim",
};
const char* const kSoundFolders[] = {"probe", "PROBE", "sound\\probe", "", ".", "..\\..", "probe\\tone.wav"};

void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes rim(std::uint32_t w, std::uint32_t h) {
    const PACKWELLEXPORT& pw = scenetest::PackwellTable();
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3, 0x40);
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    info.dwImages = 1;
    info.images[0].dwWidth = w;
    info.images[0].dwHeight = h;
    info.images[0].dwPlanes = 8;
    HRIM handle = pw.pfnCreateRIM(&info, rgb.data(), static_cast<DWORD>(rgb.size()));
    DWORD size = 0;
    void* bytes = handle ? pw.pfnCompressRIM(handle, &size) : nullptr;
    Bytes out;
    if (bytes)
        out.assign(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + size);
    if (bytes)
        pw.pfnReleaseMemory(bytes);
    if (handle)
        pw.pfnCloseRIMHandle(handle);
    return out;
}

// A RIM of a few hundred bytes whose header claims 65535 x 65535.
Bytes hostileRim() {
    Bytes picture = rim(8, 8);
    // BMHD's width and height follow its 8-byte chunk header; they are big-endian.
    for (std::size_t i = 0; i + 12 <= picture.size(); ++i)
        if (std::equal(picture.begin() + std::ptrdiff_t(i), picture.begin() + std::ptrdiff_t(i) + 4,
                       "BMHD")) {
            for (std::size_t k = 8; k < 12; ++k)
                picture[i + k] = 0xFF;
            break;
        }
    return picture;
}

Bytes wave() {
    Bytes out;
    const std::uint32_t samples = 256;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + samples * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put32(out, 0x00010001); // PCM, mono
    put32(out, 22050);
    put32(out, 44100);
    put32(out, 0x00100002); // block 2, 16 bits
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
        out.push_back(static_cast<std::uint8_t>(i >> 1));
    }
    return out;
}

// The game folder, made once per run.
fs::path makeGameFolder() {
    char name[] = "/tmp/qm-level-folder-fuzz-XXXXXX";
    if (!::mkdtemp(name))
        std::abort();
    const fs::path game = name;
    fs::create_directories(game / "Graphics" / "WALLS");
    fs::create_directories(game / "Graphics" / "dir.rim");
    fs::create_directories(game / "sound" / "PROBE" / "dir.wav");
    write(game / "Graphics" / "wall.rim", rim(4, 4));
    write(game / "Graphics" / "WALLS" / "Brick.RIM", rim(16, 8));
    write(game / "Graphics" / "huge.rim", hostileRim());
    write(game / "Graphics" / "empty.rim", {});
    write(game / "outside.rim", rim(2, 2));
    write(game / "sound" / "PROBE" / "tone.wav", wave());
    ::mkfifo((game / "Graphics" / "pipe.rim").c_str(), 0600);
    ::mkfifo((game / "sound" / "PROBE" / "pipe.wav").c_str(), 0600);
    static fs::path made;
    made = game;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(made, ec);
    });
    return game;
}

void chunk(Bytes& out, const char* id, const Bytes& payload) {
    out.insert(out.end(), id, id + 8);
    put32(out, static_cast<std::uint32_t>(12 + payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// BMPNAMES with the chosen names, each entry as the level writes it.
Bytes bmpNames(const std::vector<const char*>& names) {
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(names.size()));
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    std::uint32_t id = 1;
    for (const char* name : names) {
        put32(out, 0x01000000u);
        put32(out, id++);
        put32(out, 1);
        put32(out, 6);
        put32(out, 0);
        out.insert(out.end(), name, name + std::strlen(name) + 1);
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

int ignoreMessage(void*, const char*, const char*, UINT) {
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool bound = scenetest::BindLibraries();
    static const fs::path game = bound ? makeGameFolder() : fs::path();
    static platform::SoundRecording recording;
    static IDirectSound* sound = [] {
        IDirectSound* ds = nullptr;
        platform::createDirectSound(platform::SoundBackendKind::Recording, &ds, &recording);
        return ds;
    }();
    if (!bound)
        std::abort();
    SetSceneGameFolder(game.string());
    SetSceneMessageHook(&ignoreMessage);
    platform::setDebugSink([](std::string_view) {});

    // byte 0: how many names; then one byte per name; one byte for the sound folder; one byte
    // for where the rest splits between the environment folder and the top level.
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    std::vector<const char*> names;
    const std::size_t count = next() % 24;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(kTextureNames[next() % std::size(kTextureNames)]);
    const char* folder = kSoundFolders[next() % std::size(kSoundFolders)];
    const std::size_t rest = size > at ? size - at - 1 : 0;
    const std::size_t split = rest ? next() * rest / 256 : 0;

    Bytes environment;
    chunk(environment, "RIFNAME\0", {'l', 'e', 'v', 'e', 'l', 0});
    chunk(environment, "BMPNAMES", bmpNames(names));
    chunk(environment, "SOUNDDIR", Bytes(folder, folder + std::strlen(folder) + 1));
    environment.insert(environment.end(), data + at, data + at + split);
    Bytes top;
    chunk(top, "REBENVDT", environment);
    top.insert(top.end(), data + at + split, data + size);
    Bytes level;
    chunk(level, "REBINFF2", top);

    CZorSceneLoader loader(nullptr, sound);
    std::unique_ptr<CZorScene2> scene(loader.LoadRIF(level.data(), level.size()));
    // A shape whose texture coordinate sets a level cannot number is rightly refused by the save.
    if (scene && scene::CoordinateSetSaveRefusal(*scene).empty()) {
        RIFITEM* tree = scene->BuildRifTree();
        if (!tree)
            std::abort();
        g_pfnDeleteRifItem(tree);
    }
    return 0;
}
