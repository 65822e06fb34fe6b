/*
 * Wraps one DirectSound buffer and its 3D interface for a level sound, and loads the wave it plays
 * from below the game folder. Create releases any earlier sound, gets the buffer from
 * LoadWaveSound, reads its base frequency and sets an all-round 3D cone. Volume, pitch and
 * distances are kept in the level's own units next to the device values, so the Get calls return
 * exactly what the Set calls were given. The conversions turn volume, with 127 as full, into
 * hundredths of a decibel and turn pitch into a buffer frequency.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <platform/DebugOutput.h>
#include <platform/GamePaths.h>
#include <platform/RegularFile.h>
#include <platform/WaveFile.h>
#include <scene/TextureImages.h>
#include <scene/items/ZorSoundSource.h>
#include <vector>

namespace {

// A sound the game plays from memory: far above any real one, far below what would hurt.
constexpr std::uint64_t kMaxSoundFileBytes = 256ull * 1024 * 1024;

} // namespace

CZorSoundSource::CZorSoundSource() {
    // DirectSound checks this size field in GetAllParameters and SetAllParameters.
    m_Params.dwSize = 64;
}

CZorSoundSource::~CZorSoundSource() {
    ReleaseSound();
}

void CZorSoundSource::ReleaseSound() {
    // The 3D interface came from the buffer and the buffer from the device, so they are released
    // in that order. Each pointer is cleared, so a second call does nothing.
    if (m_p3DBuffer) {
        m_p3DBuffer->Release();
        m_p3DBuffer = nullptr;
    }
    if (m_pBuffer) {
        m_pBuffer->Release();
        m_pBuffer = nullptr;
    }
    if (m_pDS) {
        m_pDS->Release();
        m_pDS = nullptr;
    }
}

LONG CZorSoundSource::VolumeToDirectSound(std::uint32_t volume) {
    if (volume == 0)
        return DSBVOLUME_MIN;
    // Hundredths of a decibel against 127 as full: 127 gives 0, 1 gives -2103, and anything above
    // 127 is clamped to DSBVOLUME_MAX.
    const double db = 1000.0 * std::log10(static_cast<double>(volume) / 127.0);
    return static_cast<LONG>(std::clamp(db, double(DSBVOLUME_MIN), double(DSBVOLUME_MAX)));
}

std::uint32_t CZorSoundSource::VolumeFromDirectSound(LONG volume) {
    if (volume <= DSBVOLUME_MIN)
        return 0;
    // The inverse, with positive values treated as 0: -1000 gives 12.7, which truncates to 12.
    return static_cast<std::uint32_t>(std::pow(10.0, std::min<LONG>(volume, 0) / 1000.0) * 127.0);
}

DWORD CZorSoundSource::FrequencyForPitch(DWORD baseFrequency, std::uint32_t pitch) {
    // Pitch 768 plays at the base frequency, so 22050 at 768 stays 22050. The product is taken in
    // 64 bits and the result is clamped to the range DirectSound accepts.
    const std::uint64_t f = std::uint64_t(baseFrequency) * pitch * 2 / 1536;
    return static_cast<DWORD>(std::clamp<std::uint64_t>(f, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX));
}

std::uint32_t CZorSoundSource::PitchForFrequency(DWORD frequency, DWORD baseFrequency) {
    // A buffer without a base frequency maps to pitch 0 rather than dividing by zero.
    if (baseFrequency == 0)
        return 0;
    return static_cast<std::uint32_t>(std::uint64_t(frequency) * 1536 / (2 * std::uint64_t(baseFrequency)));
}

bool CZorSoundSource::Create(IDirectSound* ds, const char* soundFolder, const char* waveFile, bool looping) {
    ReleaseSound();
    m_bLooping = looping;
    // The names are kept even when the load below fails, so a sound whose file is missing still
    // saves them.
    m_strSoundFolder = soundFolder ? soundFolder : "";
    m_strWaveFile = waveFile ? waveFile : "";
    if (!ds || !soundFolder || !waveFile)
        return false;
    m_pDS = ds;
    // ReleaseSound releases m_pDS, so the interface takes a reference of its own.
    m_pDS->AddRef();
    m_pBuffer = LoadWaveSound(ds, soundFolder, waveFile);
    if (!m_pBuffer)
        return false;
    m_pBuffer->GetFrequency(&m_dwBaseFrequency);
    if (FAILED(m_pBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_p3DBuffer))) ||
        !m_p3DBuffer) {
        m_p3DBuffer = nullptr;
        // The buffer stays loaded but without 3D control, and the caller gets false.
        return false;
    }
    m_p3DBuffer->GetAllParameters(&m_Params);
    m_Params.dwSize = 64;
    // Cones of 360 degrees make the sound the same in every direction. Position, velocity and
    // orientation start at rest at the origin until SetParams places the sound.
    m_Params.dwInsideConeAngle = 360;
    m_Params.dwOutsideConeAngle = 360;
    m_Params.vConeOrientation = {0, 1, 0};
    m_Params.vVelocity = {0, 0, 0};
    m_Params.vPosition = {0, 0, 0};
    m_Params.dwMode = DS3DMODE_NORMAL;
    m_Params.lConeOutsideVolume = DSBVOLUME_MIN;
    m_p3DBuffer->SetAllParameters(&m_Params, DS3D_IMMEDIATE);
    return true;
}

void CZorSoundSource::SetVolumePitch(std::uint32_t volume, std::uint32_t pitch) {
    // The values are kept first, so GetVolumePitch answers even when no buffer was loaded.
    m_dwKeptVolume = volume;
    m_dwKeptPitch = pitch;
    if (!m_pBuffer)
        return;
    m_pBuffer->SetVolume(VolumeToDirectSound(volume));
    m_pBuffer->SetFrequency(FrequencyForPitch(m_dwBaseFrequency, pitch));
}

void CZorSoundSource::GetVolumePitch(std::uint32_t* volume, std::uint32_t* pitch) {
    // The kept values: converting the device's hundredths of a decibel and frequency back
    // would lose a little on every save.
    if (volume)
        *volume = m_dwKeptVolume;
    if (pitch)
        *pitch = m_dwKeptPitch;
}

void CZorSoundSource::SetParams(const float* position, std::int32_t maxDistance, std::int32_t minDistance,
                                std::uint32_t outsideVolume) {
    // A null position keeps the current one and updates only the distances and outside volume.
    if (position)
        for (int i = 0; i < 3; ++i)
            m_vSoundPosition[i] = position[i];
    m_lKeptMaxDistance = maxDistance;
    m_lKeptMinDistance = minDistance;
    m_dwKeptOutsideVolume = outsideVolume;
    m_Params.vPosition = {m_vSoundPosition[0], m_vSoundPosition[1], m_vSoundPosition[2]};
    m_Params.flMaxDistance = static_cast<float>(maxDistance);
    m_Params.flMinDistance = static_cast<float>(minDistance);
    m_Params.lConeOutsideVolume = VolumeToDirectSound(outsideVolume);
    if (m_p3DBuffer)
        m_p3DBuffer->SetAllParameters(&m_Params, DS3D_IMMEDIATE);
}

void CZorSoundSource::GetParams(float position[3], std::int32_t* maxDistance, std::int32_t* minDistance,
                                std::uint32_t* outsideVolume) {
    if (position)
        for (int i = 0; i < 3; ++i)
            position[i] = m_vSoundPosition[i];
    if (maxDistance)
        *maxDistance = m_lKeptMaxDistance;
    if (minDistance)
        *minDistance = m_lKeptMinDistance;
    if (outsideVolume)
        *outsideVolume = m_dwKeptOutsideVolume;
}

void CZorSoundSource::PlayIfInRange(const float listener[3], std::uint32_t) {
    if (!m_pBuffer || !listener)
        return;
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = double(listener[i]) - double(m_vSoundPosition[i]);
        d2 += d * d;
    }
    // Squared distances are compared in double, so no square root is needed. A listener 3 and 4
    // units off with a maximum distance of 5 gives 25 against 25, and the sound plays.
    const double range = m_lKeptMaxDistance;
    if (d2 <= range * range)
        m_pBuffer->Play(0, 0, m_bLooping ? DSBPLAY_LOOPING : 0);
}

void CZorSoundSource::Play() {
    if (m_pBuffer)
        m_pBuffer->Play(0, 0, 0);
}

void CZorSoundSource::Stop() {
    if (m_pBuffer)
        m_pBuffer->Stop();
}

IDirectSoundBuffer* LoadWaveSound(IDirectSound* ds, const char* soundFolder, const char* waveFile) {
    if (!ds || !soundFolder || !waveFile)
        return nullptr;
    // The folder lies below "sound" unless it starts there. Names of the game folder are matched
    // without regard to the case of A to Z only, here as on disk: a case rule of the locale
    // would turn a "\xfc" into another byte, and the folder would no longer be found.
    std::string folder = soundFolder;
    // Only the first five characters are compared: "fx" becomes "sound\fx", while "Sound\fx" is
    // kept as it is.
    if (!platform::equalIgnoringCase(std::string_view(folder).substr(0, 5), "sound"))
        folder = "sound\\" + folder;
    const std::string& gameFolder = GetSceneGameFolder();
    if (gameFolder.empty())
        return nullptr;
    // Both names come from the level: the file must stay inside the game folder.
    const platform::ConfinedPath path = platform::confinePath(gameFolder, folder + "\\" + waveFile);
    if (!path) {
        OutputDebugStringA(("Sound file refused: " + path.message() + "\n").c_str());
        return nullptr;
    }
    // Only a regular file is read: an empty or "." name resolves to a folder, and a FIFO or a
    // device would block or never end.
    std::vector<std::uint8_t> file;
    if (const platform::FileReadResult read =
            platform::readRegularFile(path.path(), file, kMaxSoundFileBytes);
        !read) {
        OutputDebugStringA(("Sound file " + read.describe(path.path()) + "\n").c_str());
        return nullptr;
    }
    std::string error;
    const auto wave = platform::readWaveSound(file, error);
    // The fmt chunk must follow the 12-byte RIFF header directly, and a wave without sample data
    // makes no buffer.
    if (!wave || wave->fmtOffset != 12 || wave->dataSize == 0)
        return nullptr;

    WAVEFORMATEX format = wave->format;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    // Asks for a static software buffer with 3D, frequency and volume control, muted at its
    // maximum distance.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY |
                   DSBCAPS_CTRLVOLUME | DSBCAPS_MUTE3DATMAXDISTANCE;
    desc.dwBufferBytes = static_cast<DWORD>(wave->dataSize);
    desc.lpwfxFormat = &format;
    desc.guid3DAlgorithm = DS3DALG_HRTF_LIGHT;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(ds->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer) {
        // If the light HRTF algorithm is refused, the same buffer is requested without
        // virtualization.
        desc.guid3DAlgorithm = DS3DALG_NO_VIRTUALIZATION;
        buffer = nullptr;
        if (FAILED(ds->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer)
            return nullptr;
    }
    void* audio = nullptr;
    DWORD bytes = 0;
    // If the lock fails, the buffer is still returned, but silent. The copy takes the smaller of
    // the locked size and the data size.
    if (SUCCEEDED(buffer->Lock(0, 0, &audio, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER)) && audio) {
        std::memcpy(audio, file.data() + wave->dataOffset, std::min<std::size_t>(bytes, wave->dataSize));
        buffer->Unlock(audio, bytes, nullptr, 0);
    }
    return buffer;
}
