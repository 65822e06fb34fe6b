#pragma once

// Helpers for the tests on the real OpenAL Soft device. OpenAL Soft reads its configuration
// once per process, so each test executable picks its output before the first OpenAL call.

#include "SoundTestSupport.h"
#include "WaveFixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace soundtest {

inline void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A mono 16-bit 22050 Hz level sound holding `seconds` of a tone.
inline IDirectSoundBuffer* toneBuffer(IDirectSound* ds, double seconds, DWORD flags = kLevelSoundFlags) {
    const auto samples = tone16(22050, 440.0, seconds);
    WAVEFORMATEX format = pcm(1, 16, 22050);
    DSBUFFERDESC desc = bufferDesc(flags, static_cast<DWORD>(samples.size()), &format, DS3DALG_HRTF_LIGHT);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (buffer)
        fill(buffer, samples);
    return buffer;
}

} // namespace soundtest
