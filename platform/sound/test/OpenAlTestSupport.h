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

// Waits until `done()` holds, looking every few milliseconds; false once `limitMs` have passed
// without it. The limit is far beyond what a loaded machine needs, so only a fault reaches it.
template <class Done> bool waitUntil(Done&& done, int limitMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        sleepMs(2);
    }
    return true;
}

inline DWORD playCursor(IDirectSoundBuffer* buffer) {
    DWORD play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    return play;
}

// Waits until a looping buffer of `size` bytes has played `bytes` in all (its play cursor is
// followed through its wraps), calling `between()` at every look; false after `limitMs`.
template <class Between>
bool waitPlayed(IDirectSoundBuffer* buffer, DWORD size, DWORD bytes, Between&& between, int limitMs = 20000) {
    DWORD last = playCursor(buffer), played = 0;
    return waitUntil(
        [&] {
            between();
            const DWORD now = playCursor(buffer);
            played += now >= last ? now - last : size - last + now;
            last = now;
            return played >= bytes;
        },
        limitMs);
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
