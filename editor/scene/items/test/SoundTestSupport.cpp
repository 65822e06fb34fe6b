/*
 * Builds fixtures for the sound tests. ToneWave assembles a whole 16-bit mono PCM WAV in memory.
 * GameFolder creates a unique temporary directory, makes it the scene's game folder while it
 * lives, and removes it afterwards.
 */
#include "SoundTestSupport.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <scene/TextureImages.h>
#include <unistd.h>

namespace itemtest {

// Each sample takes two bytes, so 2000 samples give a 4000-byte data chunk.
Bytes ToneWave(std::uint32_t sampleRate, std::uint32_t samples, bool extraChunk) {
    Writer data;
    for (std::uint32_t i = 0; i < samples; ++i)
        data.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000.0 * std::sin(i * 0.25))));
    Writer w;
    w.u32(0x46464952).u32(0).u32(0x45564157); // "RIFF", size, "WAVE"
    w.u32(0x20746D66).u32(16).u16(1).u16(1).u32(sampleRate).u32(sampleRate * 2).u16(2).u16(16);
    if (extraChunk)
        w.u32(0x5453494C).u32(5).u8('I').u8('N').u8('F').u8('O').u8('x').u8(0); // "LIST", odd, pad
    w.u32(0x61746164).u32(static_cast<std::uint32_t>(data.bytes.size()));
    w.bytes.insert(w.bytes.end(), data.bytes.begin(), data.bytes.end());
    // This is the size of everything after the first eight bytes: 2000 samples with no extra chunk
    // give 12 + 24 + 8 + 4000 − 8 = 4036.
    const std::uint32_t riffSize = static_cast<std::uint32_t>(w.bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        w.bytes[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    return w.bytes;
}

GameFolder::GameFolder() {
    static std::atomic<int> counter{0};
    // The process id and a per-process counter keep folders apart across parallel test runs and
    // repeated fixtures.
    m_path = std::filesystem::temp_directory_path() /
             ("qm-items-game-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_path);
    SetSceneGameFolder(m_path.string());
}

GameFolder::~GameFolder() {
    SetSceneGameFolder("");
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void GameFolder::write(const std::string& relative, const Bytes& bytes) const {
    const auto file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace itemtest
