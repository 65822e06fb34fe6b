#pragma once

// A game folder of WAV files made on the spot, for the sound tests.

#include "ItemsTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <platform/SoundSystem.h>

namespace itemtest {

// A 16-bit mono PCM WAV of `samples` samples of a loud tone; `extraChunk` puts a LIST chunk
// (of odd size, with its pad byte) between fmt and data.
Bytes ToneWave(std::uint32_t sampleRate, std::uint32_t samples, bool extraChunk = false);

// A temporary game folder that the scene uses while it lives.
class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    // Writes a file below the folder ("/"-separated relative path).
    void write(const std::string& relative, const Bytes& bytes) const;

private:
    std::filesystem::path m_path;
};

// Payload builders of the sound records.
inline Bytes soundob2(std::int32_t x, std::int32_t minD, std::int32_t maxD, std::uint32_t volume,
                      std::uint32_t pitch, std::uint32_t flags, const std::string& name,
                      const std::string& wave) {
    Writer w;
    w.i32(x).i32(-20).i32(30).i32(minD).i32(maxD).u32(volume).u32(pitch).u32(flags).zeros(8);
    w.text(name).text(wave).align4();
    return w.bytes;
}

inline Bytes pargenda(std::uint32_t type, std::uint16_t time, std::uint16_t probability,
                      const std::string& name) {
    Writer w;
    w.u32(type).u32(0x77).u16(time).u16(probability).u16(300).u16(9).zeros(8);
    w.u32(0x11111111).u32(0x22222222).u32(0x33333333).u32(0x44444444).i32(100).i32(-200).i32(300);
    w.u32(1).u32(2).u32(3).u32(4).text(name).align4();
    return w.bytes;
}

inline Bytes indsound(const std::string& wave, std::int32_t minD, std::int32_t maxD, std::uint32_t volume,
                      std::uint32_t pitch, std::uint32_t flags) {
    Writer w;
    w.u32(0xCAFE).text(wave).align4().i32(minD).i32(maxD).u32(volume).u32(pitch).u32(flags).u32(0);
    return w.bytes;
}

// A recording sound device and a game folder with two sounds.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BindTreeloom());
        ASSERT_EQ(platform::createDirectSound(platform::SoundBackendKind::Recording, &ds, &recording), DS_OK);
        game.write("sounds/level1/B.WAV", ToneWave(22050, 2000));
        game.write("sound/LEVEL2/hum.wav", ToneWave(11025, 500, true));
    }
    void TearDown() override {
        if (ds)
            ds->Release();
    }
    bool onlyVoice(platform::RecordedVoice& v) {
        const auto ids = recording.voiceIds();
        return ids.size() == 1 && recording.voice(ids.front(), v);
    }

    platform::ScopedMemoryRegistry registry;
    GameFolder game;
    platform::SoundRecording recording;
    IDirectSound* ds = nullptr;
};

} // namespace itemtest
