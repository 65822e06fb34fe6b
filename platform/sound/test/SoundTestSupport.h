#pragma once

#include <cstring>
#include <gtest/gtest.h>
#include <platform/DirectSound.h>
#include <platform/SoundSystem.h>
#include <vector>

namespace soundtest {

inline WAVEFORMATEX pcm(WORD channels, WORD bits, DWORD rate) {
    const WORD align = static_cast<WORD>(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// The secondary buffer the level sounds are made of.
constexpr DWORD kLevelSoundFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D |
                                   DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_MUTE3DATMAXDISTANCE;

inline DSBUFFERDESC bufferDesc(DWORD flags, DWORD bytes, WAVEFORMATEX* format,
                               const GUID& algorithm = DS3DALG_DEFAULT) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof(DSBUFFERDESC);
    d.dwFlags = flags;
    d.dwBufferBytes = bytes;
    d.lpwfxFormat = format;
    d.guid3DAlgorithm = algorithm;
    return d;
}

// Sets a device up the way the scene's sound manager does: priority level, a primary buffer with
// 3D control in 22050 Hz 16-bit stereo, and its listener (the primary buffer then released).
inline IDirectSound3DListener* setUpListener(IDirectSound* ds) {
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    DSBUFFERDESC desc = bufferDesc(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, nullptr);
    IDirectSoundBuffer* primary = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    if (!primary)
        return nullptr;
    WAVEFORMATEX format = pcm(2, 16, 22050);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    IDirectSound3DListener* listener = nullptr;
    EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)),
              DS_OK);
    primary->Release();
    return listener;
}

// Fills a whole buffer through Lock/Unlock.
inline void fill(IDirectSoundBuffer* buffer, const std::vector<std::uint8_t>& bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n1, bytes.size());
    std::memcpy(p1, bytes.data(), n1);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
}

template <typename T> T* query(IUnknown* object, const IID& iid) {
    T* out = nullptr;
    object->QueryInterface(iid, reinterpret_cast<void**>(&out));
    return out;
}

} // namespace soundtest
