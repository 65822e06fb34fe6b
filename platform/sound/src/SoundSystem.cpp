/*
 * Creates DirectSound objects on a chosen backend and manages an OpenAL device that can be opened
 * ahead of time. setDefaultSoundBackend stores the kind and recording that DirectSoundCreate later
 * reads under a mutex. openSoundDeviceEarly starts a thread that opens OpenAL in the background.
 * The first createDirectSound on OpenAL waits for that thread and takes its device, while
 * finishSoundDeviceEarly joins the thread and closes a device nobody took. earlySoundReport tells
 * how far this went.
 */
#include "OpenAlBackend.h"
#include "RecordingBackend.h"
#include "SoundObjects.h"

#include <AL/alc.h>
#include <condition_variable>
#include <mutex>
#include <platform/SoundSystem.h>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// Process-wide choice read by DirectSoundCreate; recording is only used with
// SoundBackendKind::Recording and is not owned here.
struct DefaultBackend {
    std::mutex mutex;
    SoundBackendKind kind = SoundBackendKind::OpenAL;
    SoundRecording* recording = nullptr;
};

// A function-local static, so it is built on first use whatever the order of static
// initialisation.
DefaultBackend& defaultBackend() {
    static DefaultBackend d;
    return d;
}

// The OpenAL device opened at start-up on a thread of its own, until the first DirectSound
// object on OpenAL takes it. Never destroyed: a device nobody took is closed by
// finishSoundDeviceEarly, not by the exit's destructors.
struct EarlyDevice {
    std::mutex mutex;
    std::condition_variable done;
    std::thread thread;
    // Set once a thread exists and never reset, so a second early open is refused.
    bool started = false;
    // True from thread creation until the thread has stored its result.
    bool running = false;
    // Set only when createDirectSound actually receives the device.
    bool taken = false;
    std::unique_ptr<sound::SoundBackend> backend;
};

EarlyDevice& earlyDevice() {
    static EarlyDevice* early = new EarlyDevice;
    return *early;
}

// The early device when one was opened (after waiting for its thread); NULL otherwise.
std::unique_ptr<sound::SoundBackend> takeEarlyDevice() {
    EarlyDevice& early = earlyDevice();
    std::unique_lock lock(early.mutex);
    // Blocks while the early thread runs. If none was started, running is false and this returns
    // at once.
    early.done.wait(lock, [&] { return !early.running; });
    // The move leaves backend empty, so a later call gets nullptr and opens its own device.
    if (early.backend)
        early.taken = true;
    return std::move(early.backend);
}

} // namespace

HRESULT createDirectSound(SoundBackendKind kind, IDirectSound** out, SoundRecording* recording) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    std::unique_ptr<sound::SoundBackend> backend;
    switch (kind) {
    case SoundBackendKind::OpenAL:
        // The early device is preferred; without one, or when its open gave nothing, a new OpenAL
        // device is opened here.
        backend = takeEarlyDevice();
        if (!backend)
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
    // NoDevice leaves backend empty and ends here, as does any backend that came back empty.
    if (!backend)
        return DSERR_NODRIVER;
    auto device = std::make_shared<sound::SoundDevice>(std::move(backend));
    // Sends the listener once at creation, so the backend starts from the device's listener state
    // before any buffer exists.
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

// Returns false when the default backend is not OpenAL, an early open was already started, or no
// thread could be made. first runs on the new thread before the device is opened.
bool openSoundDeviceEarly(std::function<void()> first) {
    {
        DefaultBackend& d = defaultBackend();
        std::lock_guard lock(d.mutex);
        if (d.kind != SoundBackendKind::OpenAL)
            return false;
    }
    EarlyDevice& early = earlyDevice();
    // The lock is held until started and running are set. The thread must take the same lock to
    // store its result, so it cannot clear running before this function sets it.
    std::lock_guard lock(early.mutex);
    if (early.started)
        return false;
    try {
        early.thread = std::thread([&early, first = std::move(first)] {
            if (first)
                first();
            std::unique_ptr<sound::SoundBackend> backend = sound::openOpenAlBackend();
            std::lock_guard lock(early.mutex);
            early.backend = std::move(backend);
            early.running = false;
            early.done.notify_all();
        });
    } catch (const std::system_error&) {
        return false; // no thread: the device is opened when it is first needed
    }
    early.started = true;
    early.running = true;
    return true;
}

void finishSoundDeviceEarly() {
    EarlyDevice& early = earlyDevice();
    std::thread thread;
    {
        std::lock_guard lock(early.mutex);
        // The thread is moved out under the lock but joined outside it, because the thread needs
        // that lock to finish.
        thread = std::move(early.thread);
    }
    if (thread.joinable())
        thread.join();
    std::unique_ptr<sound::SoundBackend> unused;
    {
        std::lock_guard lock(early.mutex);
        unused = std::move(early.backend);
    }
    // Closed here, outside the lock: nobody made a DirectSound object on it.
}

EarlySoundReport earlySoundReport() {
    EarlyDevice& early = earlyDevice();
    std::lock_guard lock(early.mutex);
    // The second value is true while the thread runs or an opened device waits. It turns false
    // once the device is taken or closed.
    return EarlySoundReport{early.started, early.running || early.backend != nullptr, early.taken};
}

bool openAlDeviceAvailable() {
    // Probes the default OpenAL device by opening and closing it; the early device is not
    // involved.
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
    // Only the default playback device is accepted, given as DSDEVID_DefaultPlayback, GUID_NULL or
    // a null pointer.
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
