/*
 * Implements the methods of the DirectSound device object and keeps the shells of released sound
 * objects until the process exits. Each method returns DSERR_UNINITIALIZED once the object is
 * dead, and any method with an out-pointer clears that pointer before any later check can fail.
 * Buffer creation and duplication check the caller's description first, then ask the shared device
 * (m_device) for a BufferState and wrap it in a new SoundBuffer. DSERR_ALLOCATED means the device
 * could not give one.
 */
#include "SoundObjects.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::sound {

namespace {

// Holds every buried shell with its deleter; its destructor runs at static destruction, so shells
// stay allocated until the process ends.
struct Graveyard {
    std::mutex mutex;
    std::vector<std::pair<void*, void (*)(void*)>> shells;
    ~Graveyard() {
        for (auto& [shell, destroy] : shells)
            destroy(shell);
    }
};

// A function-local static, so the graveyard is built on first use by any thread.
Graveyard& graveyard() {
    static Graveyard g;
    return g;
}

} // namespace

void buryShell(void* shell, void (*destroy)(void*)) {
    Graveyard& g = graveyard();
    // Release can run on any thread, so appends are serialised.
    std::lock_guard lock(g.mutex);
    g.shells.emplace_back(shell, destroy);
}

// Only the two defined apply modes are accepted; any other value is not a valid flag.
bool validApply(DWORD apply) {
    return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED;
}

// Rejects NaN and infinite components; finite values of any size pass.
bool validVector(const D3DVECTOR& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

HRESULT DirectSoundObject::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (dead())
        return DSERR_UNINITIALIZED;
    if (iid == IID_IUnknown || iid == IID_IDirectSound) {
        AddRef();
        *out = static_cast<IDirectSound*>(this);
        return DS_OK;
    }
    return E_NOINTERFACE;
}

HRESULT DirectSoundObject::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out,
                                             IUnknown* outer) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (dead())
        return DSERR_UNINITIALIZED;
    if (outer)
        return DSERR_NOAGGREGATION;
    // Both the native and the 32-bit layout of DSBUFFERDESC are accepted, so callers built either
    // way work.
    if (!desc || (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != DSBUFFERDESC_SIZE_32BIT))
        return DSERR_INVALIDPARAM;
    const DWORD flags = desc->dwFlags;
    if ((flags & DSBCAPS_LOCHARDWARE) && (flags & DSBCAPS_LOCSOFTWARE))
        return DSERR_INVALIDPARAM;

    if (flags & DSBCAPS_PRIMARYBUFFER) {
        // The primary buffer is the device's mix: no size, no format, no frequency control.
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat ||
            (flags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_STATIC)))
            return DSERR_INVALIDPARAM;
        *out = new SoundBuffer(m_device->createPrimary(flags));
        return DS_OK;
    }

    if (!desc->lpwfxFormat)
        return DSERR_INVALIDPARAM;
    if (!validPcmFormat(*desc->lpwfxFormat))
        return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    // A 3D buffer's place decides its pan, so it cannot have a pan control.
    if ((flags & DSBCAPS_CTRL3D) && (flags & DSBCAPS_CTRLPAN))
        return DSERR_INVALIDPARAM;
    if (desc->dwSize == sizeof(DSBUFFERDESC) || desc->dwSize == DSBUFFERDESC_SIZE_32BIT) {
        const GUID& alg = desc->guid3DAlgorithm;
        if (!(alg == DS3DALG_DEFAULT || alg == DS3DALG_NO_VIRTUALIZATION || alg == DS3DALG_HRTF_FULL ||
              alg == DS3DALG_HRTF_LIGHT))
            return DSERR_INVALIDPARAM;
    }
    // The descriptor has passed every check here; a null state means the device has no voice for
    // it.
    auto state = m_device->createSecondary(*desc);
    if (!state)
        return DSERR_ALLOCATED;
    *out = new SoundBuffer(std::move(state));
    return DS_OK;
}

HRESULT DirectSoundObject::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (dead())
        return DSERR_UNINITIALIZED;
    // dynamic_cast yields null for buffers not made by this layer, which are then refused as
    // invalid parameters.
    auto* source = dynamic_cast<SoundBuffer*>(original);
    if (!source || !source->state())
        return DSERR_INVALIDPARAM;
    const BufferState& from = *source->state();
    // Only secondary buffers of this same device can be duplicated.
    if (from.primary || from.device != m_device)
        return DSERR_INVALIDCALL;
    auto state = m_device->duplicate(from);
    if (!state)
        return DSERR_ALLOCATED;
    *out = new SoundBuffer(std::move(state));
    return DS_OK;
}

HRESULT DirectSoundObject::SetCooperativeLevel(HWND, DWORD level) {
    if (dead())
        return DSERR_UNINITIALIZED;
    // Sound on this system is never exclusive to a window, so the window only matters to the
    // caller; every level is granted.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    m_device->cooperativeLevel = level;
    return DS_OK;
}

HRESULT DirectSoundObject::GetSpeakerConfig(DWORD* config) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!config)
        return DSERR_INVALIDPARAM;
    *config = m_device->speakerConfig;
    return DS_OK;
}

HRESULT DirectSoundObject::SetSpeakerConfig(DWORD config) {
    if (dead())
        return DSERR_UNINITIALIZED;
    // DSSPEAKER_CONFIG keeps just the speaker-layout part of the value. The whole value, geometry
    // included, is stored so GetSpeakerConfig returns it unchanged.
    const DWORD speakers = DSSPEAKER_CONFIG(config);
    if (speakers < DSSPEAKER_HEADPHONE || speakers > DSSPEAKER_SURROUND)
        return DSERR_INVALIDPARAM;
    // Kept and reported back; the output layout itself is OpenAL's choice (its configuration).
    m_device->speakerConfig = config;
    return DS_OK;
}

} // namespace platform::sound
