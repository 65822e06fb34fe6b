/*
 * Declares the five COM objects callers receive, each a thin shell over shared state.
 * DirectSoundObject and SoundListener hold the SoundDevice directly. SoundBuffer, Sound3DBuffer
 * and SoundPropertySet hold one BufferState, which in turn holds its device. Because every holder
 * keeps a shared_ptr, the device stays alive while any buffer, listener or property-set object
 * does, even after the DirectSoundObject is released. Each object overrides the ComObject hook
 * dropState to give up its share.
 */
#pragma once

// The COM-shaped objects handed to callers. Each holds shared state and checks arguments the
// way DirectSound does; SoundDevice applies the result.

#include "ComObject.h"
#include "SoundDevice.h"

#include <memory>

namespace platform::sound {

// The object that createDirectSound returns; it owns one share of the SoundDevice.
class DirectSoundObject final : public ComObject<IDirectSound> {
public:
    explicit DirectSoundObject(std::shared_ptr<SoundDevice> device) : m_device(std::move(device)) {}

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, IUnknown* outer) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT GetSpeakerConfig(DWORD* config) override;
    HRESULT SetSpeakerConfig(DWORD config) override;

protected:
    // Releases only this object's share; buffers and listeners that hold the device keep it alive.
    void dropState() override { m_device.reset(); }

private:
    std::shared_ptr<SoundDevice> m_device;
};

// Wraps one BufferState, primary or secondary as that state's primary flag says.
class SoundBuffer final : public ComObject<IDirectSoundBuffer> {
public:
    explicit SoundBuffer(std::shared_ptr<BufferState> state) : m_state(std::move(state)) {}
    // Returns the shared state itself, not a copy, so a caller can build another object on the
    // same buffer.
    const std::shared_ptr<BufferState>& state() const { return m_state; }

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT GetCaps(DSBCAPS* caps) override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override;
    HRESULT Restore() override;

protected:
    void dropState() override { m_state.reset(); }

private:
    std::shared_ptr<BufferState> m_state;
};

// Holds the same kind of BufferState as SoundBuffer; the 3D parameters live in that state's params
// and pending fields.
class Sound3DBuffer final : public ComObject<IDirectSound3DBuffer> {
public:
    explicit Sound3DBuffer(std::shared_ptr<BufferState> state) : m_state(std::move(state)) {}

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT GetAllParameters(DS3DBUFFER* params) override;
    HRESULT GetConeAngles(DWORD* inside, DWORD* outside) override;
    HRESULT GetConeOrientation(D3DVECTOR* orientation) override;
    HRESULT GetConeOutsideVolume(LONG* volume) override;
    HRESULT GetMaxDistance(D3DVALUE* distance) override;
    HRESULT GetMinDistance(D3DVALUE* distance) override;
    HRESULT GetMode(DWORD* mode) override;
    HRESULT GetPosition(D3DVECTOR* position) override;
    HRESULT GetVelocity(D3DVECTOR* velocity) override;
    HRESULT SetAllParameters(const DS3DBUFFER* params, DWORD apply) override;
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
    HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

protected:
    void dropState() override { m_state.reset(); }

private:
    // Stores a changed parameter set: at once, or for the next commit.
    template <typename Change> HRESULT change(DWORD apply, Change&& edit);
    std::shared_ptr<BufferState> m_state;
};

// Works on the device's listener and pendingListener, so every listener object of one device sees
// the same values.
class SoundListener final : public ComObject<IDirectSound3DListener> {
public:
    explicit SoundListener(std::shared_ptr<SoundDevice> device) : m_device(std::move(device)) {}

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT GetAllParameters(DS3DLISTENER* params) override;
    HRESULT GetDistanceFactor(D3DVALUE* factor) override;
    HRESULT GetDopplerFactor(D3DVALUE* factor) override;
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
    HRESULT GetPosition(D3DVECTOR* position) override;
    HRESULT GetRolloffFactor(D3DVALUE* factor) override;
    HRESULT GetVelocity(D3DVECTOR* velocity) override;
    HRESULT SetAllParameters(const DS3DLISTENER* params, DWORD apply) override;
    HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY,
                           D3DVALUE topZ, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

protected:
    void dropState() override { m_device.reset(); }

private:
    // The setters' common path: it checks an edited copy of the pending listener, then stores it
    // as deferred or applies it.
    template <typename Change> HRESULT change(DWORD apply, Change&& edit);
    std::shared_ptr<SoundDevice> m_device;
};

// Holds a buffer's state but reads and writes the environment of that buffer's device, so every
// property set on one device shares one environment.
class SoundPropertySet final : public ComObject<IKsPropertySet> {
public:
    explicit SoundPropertySet(std::shared_ptr<BufferState> state) : m_state(std::move(state)) {}

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT Get(REFGUID set, ULONG id, void* instance, ULONG instanceLength, void* data, ULONG dataLength,
                ULONG* bytesReturned) override;
    HRESULT Set(REFGUID set, ULONG id, void* instance, ULONG instanceLength, void* data,
                ULONG dataLength) override;
    HRESULT QuerySupport(REFGUID set, ULONG id, ULONG* support) override;

protected:
    // Dropping the buffer state also drops this object's only path to the device.
    void dropState() override { m_state.reset(); }

private:
    std::shared_ptr<BufferState> m_state;
};

// Checked by the listener setters before any edit runs.
bool validApply(DWORD apply);
// Applied to each of the listener's four vectors in validListener.
bool validVector(const D3DVECTOR& v);

} // namespace platform::sound
