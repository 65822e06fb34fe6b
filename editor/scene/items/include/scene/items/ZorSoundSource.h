#pragma once

#include <cstdint>
#include <platform/DirectSound.h>
#include <string>

// A positioned sound: a secondary buffer loaded from a WAV file of the game folder with its 3D
// buffer. Everything the level stores about the sound (file and folder names, position,
// distances, volume and pitch) is kept here whether or not a device or the file exists, so a
// level saves what it loaded.
class CZorSoundSource {
public:
    CZorSoundSource();
    virtual ~CZorSoundSource();
    CZorSoundSource(const CZorSoundSource&) = delete;
    CZorSoundSource& operator=(const CZorSoundSource&) = delete;

    // Keeps the names and the looping flag, then loads the sound. False when ds or a name is
    // missing, the file cannot be loaded or the buffer has no 3D control.
    virtual bool Create(IDirectSound* ds, const char* soundFolder, const char* waveFile, bool looping);
    // Starts the sound (looping when so made) when the listener is within the maximum distance.
    virtual void PlayIfInRange(const float listener[3], std::uint32_t unused = 0);
    // volume 0..127, pitch 768 = the sound's own frequency. The values are kept as given.
    virtual void SetVolumePitch(std::uint32_t volume, std::uint32_t pitch);
    virtual void GetVolumePitch(std::uint32_t* volume, std::uint32_t* pitch);
    // NULL position keeps the stored one. Applied at once when there is a 3D buffer.
    virtual void SetParams(const float* position, std::int32_t maxDistance, std::int32_t minDistance,
                           std::uint32_t outsideVolume);
    virtual void GetParams(float position[3], std::int32_t* maxDistance, std::int32_t* minDistance,
                           std::uint32_t* outsideVolume);
    virtual void Play();
    virtual void Stop();

    bool HasSoundBuffer() const { return m_pBuffer != nullptr; }
    const char* GetWaveFile() const { return m_strWaveFile.c_str(); }
    const char* GetSoundFolder() const { return m_strSoundFolder.c_str(); }

    // The editor's 0..127 volume in hundredths of a decibel and back.
    static LONG VolumeToDirectSound(std::uint32_t volume);
    static std::uint32_t VolumeFromDirectSound(LONG volume);
    // The frequency for a pitch (768 = base) and back; limited to what a buffer accepts.
    static DWORD FrequencyForPitch(DWORD baseFrequency, std::uint32_t pitch);
    static std::uint32_t PitchForFrequency(DWORD frequency, DWORD baseFrequency);

    IDirectSound* m_pDS = nullptr;
    IDirectSoundBuffer* m_pBuffer = nullptr;
    IDirectSound3DBuffer* m_p3DBuffer = nullptr;
    float m_vSoundPosition[3] = {0, 0, 0};
    DS3DBUFFER m_Params{};
    std::string m_strSoundFolder;
    std::string m_strWaveFile;
    DWORD m_dwBaseFrequency = 0;
    bool m_bLooping = true;
    // What the level said, kept exactly.
    std::uint32_t m_dwKeptVolume = 127;
    std::uint32_t m_dwKeptPitch = 768;
    std::int32_t m_lKeptMaxDistance = 0;
    std::int32_t m_lKeptMinDistance = 0;
    std::uint32_t m_dwKeptOutsideVolume = 0;

protected:
    void ReleaseSound();
};

// Loads "<game folder>\<folder>\<file>" (the folder gets "sound\" in front unless it starts
// with "SOUND"); both names are confined to the game folder and matched without regard to
// case. NULL on any failure; the caller owns the buffer.
IDirectSoundBuffer* LoadWaveSound(IDirectSound* ds, const char* soundFolder, const char* waveFile);
