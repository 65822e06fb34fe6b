#include "OpenAlBackend.h"
#include "RecordingBackend.h"
#include "SoundObjects.h"

#include <AL/alc.h>
#include <mutex>
#include <platform/SoundSystem.h>

namespace platform {

namespace {

struct DefaultBackend {
    std::mutex mutex;
    SoundBackendKind kind = SoundBackendKind::OpenAL;
    SoundRecording* recording = nullptr;
};

DefaultBackend& defaultBackend() {
    static DefaultBackend d;
    return d;
}

} // namespace

HRESULT createDirectSound(SoundBackendKind kind, IDirectSound** out, SoundRecording* recording) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    std::unique_ptr<sound::SoundBackend> backend;
    switch (kind) {
    case SoundBackendKind::OpenAL:
        backend = sound::openOpenAlBackend();
        break;
    case SoundBackendKind::Recording:
        if (!recording)
            return DSERR_INVALIDPARAM;
        backend = sound::createRecordingBackend(*recording);
        break;
    case SoundBackendKind::NoDevice:
        break;
    }
    if (!backend)
        return DSERR_NODRIVER;
    auto device = std::make_shared<sound::SoundDevice>(std::move(backend));
    device->applyListener();
    *out = new sound::DirectSoundObject(std::move(device));
    return DS_OK;
}

void setDefaultSoundBackend(SoundBackendKind kind, SoundRecording* recording) {
    DefaultBackend& d = defaultBackend();
    std::lock_guard lock(d.mutex);
    d.kind = kind;
    d.recording = recording;
}

bool openAlDeviceAvailable() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    alcCloseDevice(device);
    return true;
}

} // namespace platform

QM_SOUND_EXPORT HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, IUnknown* outer) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (device && !(*device == DSDEVID_DefaultPlayback) && !(*device == GUID_NULL))
        return DSERR_NODRIVER;
    platform::SoundBackendKind kind;
    platform::SoundRecording* recording;
    {
        auto& d = platform::defaultBackend();
        std::lock_guard lock(d.mutex);
        kind = d.kind;
        recording = d.recording;
    }
    return platform::createDirectSound(kind, out, recording);
}
