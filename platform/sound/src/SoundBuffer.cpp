/*
 * Implements IDirectSoundBuffer for the primary buffer and for secondary buffers, over a shared
 * BufferState. A secondary keeps its samples in state.data: Lock hands out pointers into it,
 * Unlock sends the whole array to the backend voice, and play, stop, cursor, volume and frequency
 * calls pass through to the device's backend. The primary has no voice; its volume is the device's
 * master volume and its format is the device's primaryFormat. For the primary, Play and Stop are
 * accepted and do nothing, while Lock and SetCurrentPosition are refused.
 */
#include "SoundObjects.h"

#include <algorithm>
#include <cstring>

namespace platform::sound {

HRESULT SoundBuffer::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (dead())
        return DSERR_UNINITIALIZED;
    BufferState& s = *m_state;
    if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer) {
        AddRef();
        *out = static_cast<IDirectSoundBuffer*>(this);
        return DS_OK;
    }
    // A 3D view is offered only for 3D buffers, a listener only on a primary created with
    // DSBCAPS_CTRL3D, and a property set only on secondaries. Each is a new object over the same
    // state or device.
    if (iid == IID_IDirectSound3DBuffer && s.is3D()) {
        *out = static_cast<IDirectSound3DBuffer*>(new Sound3DBuffer(m_state));
        return DS_OK;
    }
    if (iid == IID_IDirectSound3DListener && s.primary && (s.flags & DSBCAPS_CTRL3D)) {
        *out = static_cast<IDirectSound3DListener*>(new SoundListener(s.device));
        return DS_OK;
    }
    if (iid == IID_IKsPropertySet && !s.primary) {
        *out = static_cast<IKsPropertySet*>(new SoundPropertySet(m_state));
        return DS_OK;
    }
    return E_NOINTERFACE;
}

HRESULT SoundBuffer::GetCaps(DSBCAPS* caps) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!caps || caps->dwSize != sizeof(DSBCAPS))
        return DSERR_INVALIDPARAM;
    // The hardware location bit is cleared and the software one reported, whatever the creation
    // flags asked for.
    caps->dwFlags = (m_state->flags & ~DSBCAPS_LOCHARDWARE) | DSBCAPS_LOCSOFTWARE;
    caps->dwBufferBytes = static_cast<DWORD>(m_state->data.size());
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!play && !write)
        return DSERR_INVALIDPARAM;
    BufferState& s = *m_state;
    // The whole buffer is handed to the device at each Unlock, so the write cursor is wherever
    // the play cursor is.
    const DWORD cursor = s.voice ? s.device->backend().playCursor(s.voice) : 0;
    if (play)
        *play = cursor;
    if (write)
        *write = cursor;
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) {
    if (dead())
        return DSERR_UNINITIALIZED;
    // With a null format the call only reports the size needed, and sizeWritten must then be
    // given.
    if (!format) {
        if (!sizeWritten)
            return DSERR_INVALIDPARAM;
        *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    if (sizeAllocated < sizeof(WAVEFORMATEX))
        return DSERR_INVALIDPARAM;
    *format = m_state->primary ? m_state->device->primaryFormat : m_state->format;
    if (sizeWritten)
        *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!volume)
        return DSERR_INVALIDPARAM;
    if (!(m_state->flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    *volume = m_state->primary ? m_state->device->masterVolume : m_state->volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* frequency) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!frequency)
        return DSERR_INVALIDPARAM;
    if (m_state->primary || !(m_state->flags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    *frequency = m_state->frequency;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!status)
        return DSERR_INVALIDPARAM;
    BufferState& s = *m_state;
    *status = 0;
    // A primary reports no flags; a secondary always carries DSBSTATUS_LOCSOFTWARE.
    if (s.primary)
        return DS_OK;
    *status = DSBSTATUS_LOCSOFTWARE;
    if (s.device->backend().isPlaying(s.voice))
        *status |= DSBSTATUS_PLAYING | (s.looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                          DWORD* bytes2, DWORD flags) {
    // Outputs are cleared before any check, so a failed call never leaves stale pointers behind.
    if (audio1)
        *audio1 = nullptr;
    if (bytes1)
        *bytes1 = 0;
    if (audio2)
        *audio2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    if (dead())
        return DSERR_UNINITIALIZED;
    BufferState& s = *m_state;
    if (!audio1 || !bytes1 || (audio2 && !bytes2))
        return DSERR_INVALIDPARAM;
    // The mix itself is not open to writing here, and one lock at a time is enough for the
    // system (it fills whole buffers).
    if (s.primary || s.locked)
        return DSERR_INVALIDCALL;
    const DWORD size = static_cast<DWORD>(s.data.size());
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = s.device->backend().playCursor(s.voice);
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    // Checked after both flags are resolved: offset must lie inside the buffer, and bytes must be
    // from 1 to size.
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // A region running past the end wraps to the start. With size 1000, offset 800 and bytes 500,
    // first is 200 bytes at 800 and second is 300 bytes at 0; with a null audio2, only the 200
    // bytes are locked.
    const DWORD first = std::min(bytes, size - offset);
    const DWORD second = audio2 ? bytes - first : 0;
    // lock1 and both lengths are kept so that Unlock can check it is handed back the same region.
    s.locked = true;
    s.lock1 = s.data.data() + offset;
    s.lockBytes1 = first;
    s.lockBytes2 = second;
    *audio1 = s.lock1;
    *bytes1 = first;
    if (audio2) {
        *audio2 = second ? s.data.data() : nullptr;
        *bytes2 = second;
    }
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) {
    if (dead())
        return DSERR_UNINITIALIZED;
    BufferState& s = *m_state;
    if (!s.locked)
        return DSERR_INVALIDCALL;
    // Unlock needs back the pointers Lock gave out, with lengths no larger than those locked; a
    // null audio2 needs bytes2 of 0.
    if (audio1 != s.lock1 || bytes1 > s.lockBytes1)
        return DSERR_INVALIDPARAM;
    if (audio2 ? (audio2 != s.data.data() || bytes2 > s.lockBytes2) : bytes2 != 0)
        return DSERR_INVALIDPARAM;
    s.locked = false;
    s.lock1 = nullptr;
    s.lockBytes1 = s.lockBytes2 = 0;
    // If nothing was written, nothing is sent. Otherwise the whole buffer goes to the voice, not
    // just the locked part, so the byte counts only decide whether to send.
    if (bytes1 + bytes2 > 0)
        s.device->backend().setData(s.voice, s.data.data(), s.data.size());
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    BufferState& s = *m_state;
    if (s.primary)
        return DS_OK; // the mix always runs
    // looping is stored before the play so that GetStatus reports it even when the buffer was
    // already playing.
    s.looping = (flags & DSBPLAY_LOOPING) != 0;
    SoundBackend& backend = s.device->backend();
    // Playing a buffer that plays already only changes its looping; it does not start over.
    if (backend.isPlaying(s.voice))
        backend.setLooping(s.voice, s.looping);
    else
        backend.play(s.voice, s.looping);
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
    if (dead())
        return DSERR_UNINITIALIZED;
    BufferState& s = *m_state;
    if (s.primary)
        return DSERR_INVALIDCALL;
    if (position >= s.data.size())
        return DSERR_INVALIDPARAM;
    // Rounded down to a whole sample frame: with nBlockAlign 4, position 1003 becomes 1000.
    s.device->backend().setPlayCursor(s.voice, position - position % s.format.nBlockAlign);
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (dead())
        return DSERR_UNINITIALIZED;
    BufferState& s = *m_state;
    if (!s.primary)
        return DSERR_INVALIDCALL;
    if (!format)
        return DSERR_INVALIDPARAM;
    // Changing the primary format needs at least DSSCL_PRIORITY; the levels are compared as
    // numbers.
    if (s.device->cooperativeLevel < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    if (!validPcmFormat(*format))
        return DSERR_BADFORMAT;
    // Kept and reported back: OpenAL mixes at the rate its configuration names, and buffers
    // of any rate play through it correctly.
    s.device->primaryFormat = *format;
    // nAvgBytesPerSec is recomputed rather than taken from the caller, so 44100 Hz with
    // nBlockAlign 4 gives 176400. cbSize 0 drops any extra format bytes.
    s.device->primaryFormat.nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    s.device->primaryFormat.cbSize = 0;
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
    if (dead())
        return DSERR_UNINITIALIZED;
    BufferState& s = *m_state;
    if (!(s.flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    // The primary's volume is the master volume: it is stored on the device and sent straight to
    // the backend.
    if (s.primary) {
        s.device->masterVolume = volume;
        s.device->backend().setMasterVolume(volume);
        return DS_OK;
    }
    s.volume = volume;
    // For a 3D buffer muted beyond its max distance, applyVolume may send DSBVOLUME_MIN instead of
    // this value, and it sends nothing if the result has not changed.
    s.device->applyVolume(s);
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
    if (dead())
        return DSERR_UNINITIALIZED;
    BufferState& s = *m_state;
    if (s.primary || !(s.flags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL stands for the buffer's own sample rate, which is then range-checked
    // like any other value.
    if (frequency == DSBFREQUENCY_ORIGINAL)
        frequency = s.format.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    s.frequency = frequency;
    s.device->backend().setFrequency(s.voice, frequency);
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    if (dead())
        return DSERR_UNINITIALIZED;
    BufferState& s = *m_state;
    // Stopping the primary is accepted and does nothing, since it has no voice.
    if (!s.primary)
        s.device->backend().stop(s.voice);
    return DS_OK;
}

HRESULT SoundBuffer::Restore() {
    if (dead())
        return DSERR_UNINITIALIZED;
    return DS_OK; // buffers are never lost here
}

} // namespace platform::sound
