#pragma once

// The state behind the DirectSound objects of one device: the backend, the cooperative level,
// the listener (applied and deferred), the environment, and every buffer's state. The COM
// shells (DirectSoundObject, SoundBuffer, Sound3DBuffer, SoundListener, SoundPropertySet)
// check arguments and hold references; the rules live here.

#include "SoundBackend.h"

#include <cstdint>
#include <memory>
#include <platform/DirectSound.h>
#include <vector>

namespace platform::sound {

class SoundDevice;

struct BufferState {
    std::shared_ptr<SoundDevice> device;
    bool primary = false;
    DWORD flags = 0;
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> data;
    VoiceId voice = 0;
    DWORD frequency = 0;
    LONG volume = 0;
    LONG sentVolume = 1; // what the backend last got (1: nothing yet)
    bool looping = false;

    bool locked = false;
    std::uint8_t* lock1 = nullptr;
    DWORD lockBytes1 = 0;
    DWORD lockBytes2 = 0;

    DS3DBUFFER params{};  // applied
    DS3DBUFFER pending{}; // latest set, applied at the next commit when dirty
    bool dirty = false;

    ~BufferState();
    bool is3D() const { return !primary && (flags & DSBCAPS_CTRL3D); }
};

class SoundDevice : public std::enable_shared_from_this<SoundDevice> {
public:
    explicit SoundDevice(std::unique_ptr<SoundBackend> backend);
    ~SoundDevice();

    SoundBackend& backend() { return *m_backend; }

    DWORD cooperativeLevel = 0;
    DWORD speakerConfig = DSSPEAKER_STEREO;
    WAVEFORMATEX primaryFormat{};
    LONG masterVolume = 0;

    DS3DLISTENER listener{};
    DS3DLISTENER pendingListener{};
    bool listenerDirty = false;

    EAXLISTENERPROPERTIES environment{};
    EAXLISTENERPROPERTIES pendingEnvironment{};
    bool environmentDirty = false;

    // A secondary buffer's state with its voice; nullptr when the device has no voice left.
    std::shared_ptr<BufferState> createSecondary(const DSBUFFERDESC& desc);
    std::shared_ptr<BufferState> duplicate(const BufferState& original);
    std::shared_ptr<BufferState> createPrimary(DWORD flags);
    void forget(BufferState* buffer);

    // Sends a buffer's 3D parameters (and the mute at maximum distance that follows from them).
    void apply3D(BufferState& buffer);
    // Sends the buffer's volume, silenced when it mutes beyond its maximum distance.
    void applyVolume(BufferState& buffer);
    void applyListener();
    void applyEnvironment();
    void commitDeferred();

private:
    std::unique_ptr<SoundBackend> m_backend;
    std::vector<BufferState*> m_buffers;
};

// Parameters of a new 3D buffer or listener, as DirectSound starts them.
DS3DBUFFER default3DBuffer();
DS3DLISTENER defaultListener();
// The EAX 2.0 listener properties of an environment (EAX_ENVIRONMENT_GENERIC .. PSYCHOTIC).
EAXLISTENERPROPERTIES environmentPreset(DWORD environment);
// Whether a PCM format can be played by a secondary buffer.
bool validPcmFormat(const WAVEFORMATEX& format);

} // namespace platform::sound
