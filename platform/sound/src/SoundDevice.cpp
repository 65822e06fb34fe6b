/*
 * Holds the device-wide DirectSound state: primary format, master volume, listener and
 * environment, each of the last two with a pending copy. It also builds the BufferState objects
 * that the interface wrappers share. m_buffers lists raw pointers to registered BufferStates; each
 * one points back to its device and removes itself through forget in its destructor. Changes reach
 * the backend through apply3D, applyVolume, applyListener and applyEnvironment, and commitDeferred
 * puts all pending buffer, listener and environment values into effect in one pass.
 */
#include "SoundDevice.h"

#include <algorithm>
#include <platform/SoundConversions.h>

namespace platform::sound {

DS3DBUFFER default3DBuffer() {
    DS3DBUFFER p{};
    p.dwSize = sizeof(DS3DBUFFER);
    p.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    p.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    p.vConeOrientation = {0.0f, 0.0f, 1.0f};
    p.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    p.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    p.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    p.dwMode = DS3DMODE_NORMAL;
    return p;
}

DS3DLISTENER defaultListener() {
    DS3DLISTENER l{};
    l.dwSize = sizeof(DS3DLISTENER);
    l.vOrientFront = {0.0f, 0.0f, 1.0f};
    l.vOrientTop = {0.0f, 1.0f, 0.0f};
    l.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    l.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    l.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    return l;
}

// Only mono or stereo 8- or 16-bit PCM is accepted, and nBlockAlign must match the frame size, so
// stereo 16-bit needs 4.
bool validPcmFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM || (f.nChannels != 1 && f.nChannels != 2))
        return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return false;
    if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX)
        return false;
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

BufferState::~BufferState() {
    // device is null when createSecondary or duplicate gave up for lack of a voice, so a buffer
    // that was never registered neither destroys a voice nor touches m_buffers.
    if (device) {
        if (voice)
            device->backend().destroyVoice(voice);
        device->forget(this);
    }
}

SoundDevice::SoundDevice(std::unique_ptr<SoundBackend> backend) : m_backend(std::move(backend)) {
    // Default primary format: stereo 16-bit at 22050 Hz, with nBlockAlign 4 and 22050 × 4 = 88200
    // bytes a second.
    primaryFormat = {WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    listener = pendingListener = defaultListener();
    environment = pendingEnvironment = environmentPreset(EAX_ENVIRONMENT_GENERIC);
}

SoundDevice::~SoundDevice() = default;

std::shared_ptr<BufferState> SoundDevice::createSecondary(const DSBUFFERDESC& desc) {
    auto buffer = std::make_shared<BufferState>();
    buffer->flags = desc.dwFlags;
    buffer->format = *desc.lpwfxFormat;
    // Derived fields are recomputed from the rate and block size, so GetFormat reports consistent
    // values.
    buffer->format.nAvgBytesPerSec = buffer->format.nSamplesPerSec * buffer->format.nBlockAlign;
    buffer->format.cbSize = 0;
    buffer->frequency = buffer->format.nSamplesPerSec;
    // A new buffer holds silence: the middle value for unsigned 8-bit samples, 0 for 16-bit.
    buffer->data.assign(desc.dwBufferBytes, buffer->format.wBitsPerSample == 8 ? 0x80 : 0x00);
    buffer->params = buffer->pending = default3DBuffer();
    // Mute-at-max-distance is asked for only on 3D buffers.
    buffer->voice = m_backend->createVoice(buffer->format, buffer->is3D(),
                                           buffer->is3D() && (desc.dwFlags & DSBCAPS_MUTE3DATMAXDISTANCE));
    // device is set only after the voice exists, so the failed buffer's destructor does nothing.
    if (!buffer->voice)
        return nullptr;
    buffer->device = shared_from_this();
    m_buffers.push_back(buffer.get());
    // The initial silence is sent at once, so the voice has data before the first Lock.
    m_backend->setData(buffer->voice, buffer->data.data(), buffer->data.size());
    if (buffer->is3D())
        apply3D(*buffer);
    // apply3D already ends with applyVolume; this call covers 2D buffers, and for 3D ones it sends
    // nothing because an unchanged volume is skipped.
    applyVolume(*buffer);
    return buffer;
}

std::shared_ptr<BufferState> SoundDevice::duplicate(const BufferState& original) {
    auto buffer = std::make_shared<BufferState>();
    buffer->flags = original.flags;
    buffer->format = original.format;
    // A duplicate copies the original's bytes and flags but not its frequency, volume or 3D
    // settings: it starts at the format's own rate with default 3D parameters.
    buffer->frequency = original.format.nSamplesPerSec;
    buffer->data = original.data;
    buffer->params = buffer->pending = default3DBuffer();
    buffer->voice = m_backend->createVoice(buffer->format, buffer->is3D(),
                                           buffer->is3D() && (original.flags & DSBCAPS_MUTE3DATMAXDISTANCE));
    if (!buffer->voice)
        return nullptr;
    buffer->device = shared_from_this();
    m_buffers.push_back(buffer.get());
    m_backend->setData(buffer->voice, buffer->data.data(), buffer->data.size());
    if (buffer->is3D())
        apply3D(*buffer);
    applyVolume(*buffer);
    return buffer;
}

std::shared_ptr<BufferState> SoundDevice::createPrimary(DWORD flags) {
    auto buffer = std::make_shared<BufferState>();
    buffer->primary = true;
    buffer->flags = flags;
    buffer->format = primaryFormat;
    buffer->device = shared_from_this();
    // The primary gets no voice, so applyVolume and apply3D skip it.
    m_buffers.push_back(buffer.get());
    return buffer;
}

void SoundDevice::forget(BufferState* buffer) {
    std::erase(m_buffers, buffer);
}

void SoundDevice::apply3D(BufferState& buffer) {
    if (!buffer.is3D() || !buffer.voice)
        return;
    m_backend->set3D(buffer.voice, buffer.params);
    applyVolume(buffer);
}

void SoundDevice::applyVolume(BufferState& buffer) {
    if (buffer.primary || !buffer.voice)
        return;
    LONG volume = buffer.volume;
    // A muted 3D buffer farther away than its max distance is sent DSBVOLUME_MIN; the distance
    // uses the committed params and listener, not the pending ones.
    if (buffer.is3D() && (buffer.flags & DSBCAPS_MUTE3DATMAXDISTANCE) &&
        buffer.params.dwMode != DS3DMODE_DISABLE &&
        sourceDistance(buffer.params, listener) > buffer.params.flMaxDistance)
        volume = DSBVOLUME_MIN;
    // sentVolume remembers what the backend last received, so repeated calls with the same result
    // send nothing.
    if (volume != buffer.sentVolume) {
        m_backend->setVolume(buffer.voice, volume);
        buffer.sentVolume = volume;
    }
}

void SoundDevice::applyListener() {
    m_backend->setListener(listener);
    // Moving the listener can take muted 3D buffers past their max distance or back inside it, so
    // their volumes are recomputed.
    for (BufferState* b : m_buffers)
        if (b->is3D())
            applyVolume(*b);
}

void SoundDevice::applyEnvironment() {
    if (m_backend->reverbAvailable())
        m_backend->setEnvironment(environment);
}

// Buffers first and then the listener, so the volume pass after both sees the new positions; the
// environment comes last.
void SoundDevice::commitDeferred() {
    for (BufferState* b : m_buffers) {
        if (b->dirty) {
            b->dirty = false;
            b->params = b->pending;
            // 2D buffers still copy pending into params but send nothing to the backend.
            if (b->is3D())
                m_backend->set3D(b->voice, b->params);
        }
    }
    if (listenerDirty) {
        listenerDirty = false;
        listener = pendingListener;
        m_backend->setListener(listener);
    }
    for (BufferState* b : m_buffers)
        if (b->is3D())
            applyVolume(*b);
    if (environmentDirty) {
        environmentDirty = false;
        environment = pendingEnvironment;
        applyEnvironment();
    }
}

} // namespace platform::sound
