#pragma once

// What the DirectSound objects need of a device. The objects keep DirectSound's state and
// rules (controls, locks, deferred settings); a backend only renders what it is handed, in
// DirectSound's units, and converts for its library itself.

#include <cstddef>
#include <cstdint>
#include <platform/DirectSound.h>

namespace platform::sound {

using VoiceId = std::uint32_t;

class SoundBackend {
public:
    virtual ~SoundBackend() = default;

    virtual bool reverbAvailable() const = 0;

    // A voice for one secondary buffer; 0 when the device has none left.
    virtual VoiceId createVoice(const WAVEFORMATEX& format, bool is3D, bool muteAtMaxDistance) = 0;
    virtual void destroyVoice(VoiceId voice) = 0;
    // The buffer's whole contents after an Unlock; a playing voice goes on from where it was.
    virtual void setData(VoiceId voice, const std::uint8_t* data, std::size_t size) = 0;
    virtual void play(VoiceId voice, bool looping) = 0;
    // Pauses: the next play goes on from the same place.
    virtual void stop(VoiceId voice) = 0;
    virtual bool isPlaying(VoiceId voice) = 0;
    virtual void setLooping(VoiceId voice, bool looping) = 0;
    virtual DWORD playCursor(VoiceId voice) = 0;
    virtual void setPlayCursor(VoiceId voice, DWORD bytes) = 0;
    virtual void setVolume(VoiceId voice, LONG volume) = 0;
    virtual void setFrequency(VoiceId voice, DWORD frequency) = 0;
    virtual void set3D(VoiceId voice, const DS3DBUFFER& params) = 0;

    virtual void setMasterVolume(LONG volume) = 0;
    virtual void setListener(const DS3DLISTENER& listener) = 0;
    // Reverb in place of the EAX environment; only called when reverbAvailable().
    virtual void setEnvironment(const EAXLISTENERPROPERTIES& environment) = 0;
};

} // namespace platform::sound
