#pragma once

// Choosing where DirectSound objects play: OpenAL Soft (the real device; OpenAL Soft's own
// ALSOFT_DRIVERS picks its output, "null" in CI, "wave" to record to a file), a recording
// backend that logs what reaches the "device" and keeps its state for tests, or no device
// at all (creation fails with DSERR_NODRIVER, as on a machine without sound).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <platform/DirectSound.h>
#include <string>
#include <vector>

namespace platform {

enum class SoundBackendKind { OpenAL, Recording, NoDevice };

// What a recorded voice (one secondary buffer) looks like to the device right now, in
// DirectSound's own units: what the test checks is what the layer handed on, not how a
// particular library renders it.
struct RecordedVoice {
    std::uint32_t id = 0;
    bool is3D = false;
    bool mutedAtMaxDistance = false;
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> data;
    bool playing = false;
    bool looping = false;
    std::uint32_t playCursor = 0; // bytes
    LONG volume = 0;
    DWORD frequency = 0;
    DS3DBUFFER params{};
    bool reverbSend = false;
};

// The log and state of recording devices. Lines are plain text ("play 1 looping"), one per
// operation that reached the device; deferred 3D settings appear only when committed.
class QM_SOUND_API SoundRecording {
public:
    SoundRecording();
    ~SoundRecording();
    SoundRecording(const SoundRecording&) = delete;
    SoundRecording& operator=(const SoundRecording&) = delete;

    // Whether the recorded device offers reverb (EFX); set before creating the device.
    void setReverbAvailable(bool available);
    bool reverbAvailable() const;

    std::vector<std::string> lines() const;
    void clearLines();
    // The current state of a voice; false when no such voice lives.
    bool voice(std::uint32_t id, RecordedVoice& out) const;
    std::vector<std::uint32_t> voiceIds() const;
    DS3DLISTENER listener() const;
    LONG masterVolume() const;
    // The environment last applied, and whether one was.
    bool environment(EAXLISTENERPROPERTIES& out) const;
    // Ends a non-looping voice as if its sound had played to the end.
    void finishVoice(std::uint32_t id);

    // Used by the recording backend.
    struct State;
    State& state() { return *m_state; }

private:
    std::unique_ptr<State> m_state;
};

// Creates a DirectSound object on the given backend (a recording needs `recording`, which
// must outlive the object). On failure *out is NULL.
QM_SOUND_API HRESULT createDirectSound(SoundBackendKind kind, IDirectSound** out,
                                       SoundRecording* recording = nullptr);

// The backend DirectSoundCreate / EAXDirectSoundCreate use; OpenAL unless a test changes it.
QM_SOUND_API void setDefaultSoundBackend(SoundBackendKind kind, SoundRecording* recording = nullptr);

// Opening the OpenAL device takes a while (its mixer starts, an output is found): a program
// calls openSoundDeviceEarly first thing, the device opens on a thread of its own, and the
// first DirectSound object made on OpenAL afterwards takes it (waiting for the thread when it
// has not finished); when the early open found no device, that object tries again itself.
// `first`, when given, runs on that thread before the device opens (to let other start-up
// work have the processor first). Nothing starts when the default backend is not OpenAL or it
// was started before (false).
// finishSoundDeviceEarly waits for the thread and closes a device nobody took; a program that
// started it calls it before it ends, however start-up went.
QM_SOUND_API bool openSoundDeviceEarly(std::function<void()> first = {});
QM_SOUND_API void finishSoundDeviceEarly();
struct EarlySoundReport {
    bool started = false; // openSoundDeviceEarly started the thread
    bool waiting = false; // the thread runs, or its device waits for a DirectSound object
    bool taken = false;   // a DirectSound object took the device
};
QM_SOUND_API EarlySoundReport earlySoundReport();

// True when OpenAL Soft opens a device in this process's environment.
QM_SOUND_API bool openAlDeviceAvailable();

} // namespace platform
