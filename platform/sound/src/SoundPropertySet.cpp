// EAX 2.0 listener properties through the property-set interface. The device's reverb (EFX)
// renders them; a device without EFX reports no support, as a card without EAX did.

#include "SoundObjects.h"

#include <cmath>
#include <cstring>

namespace platform::sound {

namespace {

// Property ids above this one, once the deferred bit is masked off, are reported as unsupported.
constexpr ULONG kLastListenerProperty = DSPROPERTY_EAXLISTENER_FLAGS;

// Inclusive test; NaN and infinity fail.
bool inRange(float v, float low, float high) {
    return std::isfinite(v) && v >= low && v <= high;
}
// Overload chosen for the LONG fields; there is no finiteness to check.
bool inRange(LONG v, LONG low, LONG high) {
    return v >= low && v <= high;
}

// The whole set is checked after every change, so one value out of range leaves the pending
// environment untouched. dwEnvironment must stay a preset index below EAX_ENVIRONMENT_COUNT even
// when other fields are set one by one.
bool validEnvironment(const EAXLISTENERPROPERTIES& p) {
    return inRange(p.lRoom, -10000, 0) && inRange(p.lRoomHF, -10000, 0) &&
           inRange(p.flRoomRolloffFactor, 0.0f, 10.0f) && inRange(p.flDecayTime, 0.1f, 20.0f) &&
           inRange(p.flDecayHFRatio, 0.1f, 2.0f) && inRange(p.lReflections, -10000, 1000) &&
           inRange(p.flReflectionsDelay, 0.0f, 0.3f) && inRange(p.lReverb, -10000, 2000) &&
           inRange(p.flReverbDelay, 0.0f, 0.1f) && p.dwEnvironment < EAX_ENVIRONMENT_COUNT &&
           inRange(p.flEnvironmentSize, 1.0f, 100.0f) && inRange(p.flEnvironmentDiffusion, 0.0f, 1.0f) &&
           inRange(p.flAirAbsorptionHF, -100.0f, 0.0f);
}

// The size of the value a property carries.
ULONG valueSize(ULONG property) {
    // NONE carries nothing, so Get and Set accept a null data pointer for it; each single property
    // is a 4-byte LONG, float or DWORD.
    switch (property) {
    case DSPROPERTY_EAXLISTENER_NONE:
        return 0;
    case DSPROPERTY_EAXLISTENER_ALLPARAMETERS:
        return sizeof(EAXLISTENERPROPERTIES);
    default:
        return 4;
    }
}

// Changing the environment size scales the times of the reverb with it, as EAX does.
void resize(EAXLISTENERPROPERTIES& p, float size) {
    // For a size changed from 7.5 to 15 the scale is 2: a 1.49 s decay becomes 2.98 s, and a 0.007
    // s reflections delay becomes 0.014 s.
    const float scale = size / p.flEnvironmentSize;
    p.flEnvironmentSize = size;
    // Scaling down can push the decay below 0.1, so it is clamped on both sides. The delays can
    // only pass their limits when scaled up, so they get an upper clamp alone.
    p.flDecayTime = std::fmin(std::fmax(p.flDecayTime * scale, 0.1f), 20.0f);
    p.flReflectionsDelay = std::fmin(p.flReflectionsDelay * scale, 0.3f);
    p.flReverbDelay = std::fmin(p.flReverbDelay * scale, 0.1f);
}

} // namespace

// Clears out first; IUnknown and IKsPropertySet both yield this object with one more reference.
HRESULT SoundPropertySet::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (dead())
        return DSERR_UNINITIALIZED;
    if (iid == IID_IUnknown || iid == IID_IKsPropertySet) {
        AddRef();
        *out = static_cast<IKsPropertySet*>(this);
        return DS_OK;
    }
    return E_NOINTERFACE;
}

// support is zeroed before any check, so every failure reports no support. Masking off
// DSPROPERTY_EAXLISTENER_DEFERRED lets a deferred id be asked about like the plain one.
HRESULT SoundPropertySet::QuerySupport(REFGUID set, ULONG id, ULONG* support) {
    if (support)
        *support = 0;
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!support)
        return DSERR_INVALIDPARAM;
    const ULONG property = id & ~DSPROPERTY_EAXLISTENER_DEFERRED;
    // A backend without reverb answers DSERR_UNSUPPORTED for every property, as if the set did not
    // exist.
    if (!(set == DSPROPSETID_EAX20_ListenerProperties) || property > kLastListenerProperty ||
        !m_state->device->backend().reverbAvailable())
        return DSERR_UNSUPPORTED;
    *support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    return DS_OK;
}

// Reads the pending environment, so values set as deferred are returned before they are committed.
// The instance arguments are ignored.
HRESULT SoundPropertySet::Get(REFGUID set, ULONG id, void*, ULONG, void* data, ULONG dataLength,
                              ULONG* bytesReturned) {
    if (bytesReturned)
        *bytesReturned = 0;
    if (dead())
        return DSERR_UNINITIALIZED;
    const ULONG property = id & ~DSPROPERTY_EAXLISTENER_DEFERRED;
    if (!(set == DSPROPSETID_EAX20_ListenerProperties) || property > kLastListenerProperty ||
        !m_state->device->backend().reverbAvailable())
        return DSERR_UNSUPPORTED;
    const ULONG size = valueSize(property);
    // dataLength may exceed the value: only size bytes are written and reported in bytesReturned.
    // For NONE no buffer is needed and 0 bytes are reported.
    if (size && (!data || dataLength < size))
        return DSERR_INVALIDPARAM;
    const EAXLISTENERPROPERTIES& p = m_state->device->pendingEnvironment;
    switch (property) {
    case DSPROPERTY_EAXLISTENER_NONE:
        break;
    case DSPROPERTY_EAXLISTENER_ALLPARAMETERS:
        std::memcpy(data, &p, size);
        break;
    // Each single field is 4 bytes, copied raw so the caller's buffer needs no particular
    // alignment.
    case DSPROPERTY_EAXLISTENER_ROOM:
        std::memcpy(data, &p.lRoom, 4);
        break;
    case DSPROPERTY_EAXLISTENER_ROOMHF:
        std::memcpy(data, &p.lRoomHF, 4);
        break;
    case DSPROPERTY_EAXLISTENER_ROOMROLLOFFFACTOR:
        std::memcpy(data, &p.flRoomRolloffFactor, 4);
        break;
    case DSPROPERTY_EAXLISTENER_DECAYTIME:
        std::memcpy(data, &p.flDecayTime, 4);
        break;
    case DSPROPERTY_EAXLISTENER_DECAYHFRATIO:
        std::memcpy(data, &p.flDecayHFRatio, 4);
        break;
    case DSPROPERTY_EAXLISTENER_REFLECTIONS:
        std::memcpy(data, &p.lReflections, 4);
        break;
    case DSPROPERTY_EAXLISTENER_REFLECTIONSDELAY:
        std::memcpy(data, &p.flReflectionsDelay, 4);
        break;
    case DSPROPERTY_EAXLISTENER_REVERB:
        std::memcpy(data, &p.lReverb, 4);
        break;
    case DSPROPERTY_EAXLISTENER_REVERBDELAY:
        std::memcpy(data, &p.flReverbDelay, 4);
        break;
    case DSPROPERTY_EAXLISTENER_ENVIRONMENT:
        std::memcpy(data, &p.dwEnvironment, 4);
        break;
    case DSPROPERTY_EAXLISTENER_ENVIRONMENTSIZE:
        std::memcpy(data, &p.flEnvironmentSize, 4);
        break;
    case DSPROPERTY_EAXLISTENER_ENVIRONMENTDIFFUSION:
        std::memcpy(data, &p.flEnvironmentDiffusion, 4);
        break;
    case DSPROPERTY_EAXLISTENER_AIRABSORPTIONHF:
        std::memcpy(data, &p.flAirAbsorptionHF, 4);
        break;
    case DSPROPERTY_EAXLISTENER_FLAGS:
        std::memcpy(data, &p.dwFlags, 4);
        break;
    }
    if (bytesReturned)
        *bytesReturned = size;
    return DS_OK;
}

// Builds the new environment in a copy of the pending one and stores it only after
// validEnvironment accepts it. The instance arguments are ignored.
HRESULT SoundPropertySet::Set(REFGUID set, ULONG id, void*, ULONG, void* data, ULONG dataLength) {
    if (dead())
        return DSERR_UNINITIALIZED;
    const ULONG property = id & ~DSPROPERTY_EAXLISTENER_DEFERRED;
    SoundDevice& device = *m_state->device;
    if (!(set == DSPROPSETID_EAX20_ListenerProperties) || property > kLastListenerProperty ||
        !device.backend().reverbAvailable())
        return DSERR_UNSUPPORTED;
    const ULONG size = valueSize(property);
    if (size && (!data || dataLength < size))
        return DSERR_INVALIDPARAM;

    EAXLISTENERPROPERTIES next = device.pendingEnvironment;
    LONG l = 0;
    float f = 0.0f;
    DWORD d = 0;
    // A 4-byte value is read into three typed copies, and each case takes the one that matches its
    // field. Nothing is read here for NONE or ALLPARAMETERS.
    if (size == 4) {
        std::memcpy(&l, data, 4);
        std::memcpy(&f, data, 4);
        std::memcpy(&d, data, 4);
    }
    switch (property) {
    case DSPROPERTY_EAXLISTENER_NONE:
        break;
    case DSPROPERTY_EAXLISTENER_ALLPARAMETERS:
        // Replaces the whole set with the caller's bytes; a bad value anywhere rejects all of it
        // below.
        std::memcpy(&next, data, size);
        break;
    case DSPROPERTY_EAXLISTENER_ROOM:
        next.lRoom = l;
        break;
    case DSPROPERTY_EAXLISTENER_ROOMHF:
        next.lRoomHF = l;
        break;
    case DSPROPERTY_EAXLISTENER_ROOMROLLOFFFACTOR:
        next.flRoomRolloffFactor = f;
        break;
    case DSPROPERTY_EAXLISTENER_DECAYTIME:
        next.flDecayTime = f;
        break;
    case DSPROPERTY_EAXLISTENER_DECAYHFRATIO:
        next.flDecayHFRatio = f;
        break;
    case DSPROPERTY_EAXLISTENER_REFLECTIONS:
        next.lReflections = l;
        break;
    case DSPROPERTY_EAXLISTENER_REFLECTIONSDELAY:
        next.flReflectionsDelay = f;
        break;
    case DSPROPERTY_EAXLISTENER_REVERB:
        next.lReverb = l;
        break;
    case DSPROPERTY_EAXLISTENER_REVERBDELAY:
        next.flReverbDelay = f;
        break;
    case DSPROPERTY_EAXLISTENER_ENVIRONMENT:
        // Choosing an environment sets all of its properties.
        if (d >= EAX_ENVIRONMENT_COUNT)
            return DSERR_INVALIDPARAM;
        // Values set earlier are lost, and the preset still goes through validEnvironment.
        next = environmentPreset(d);
        break;
    case DSPROPERTY_EAXLISTENER_ENVIRONMENTSIZE:
        // Checked before resize divides by the old size, so an invalid size never scales the
        // reverb times.
        if (!inRange(f, 1.0f, 100.0f))
            return DSERR_INVALIDPARAM;
        resize(next, f);
        break;
    case DSPROPERTY_EAXLISTENER_ENVIRONMENTDIFFUSION:
        next.flEnvironmentDiffusion = f;
        break;
    case DSPROPERTY_EAXLISTENER_AIRABSORPTIONHF:
        next.flAirAbsorptionHF = f;
        break;
    case DSPROPERTY_EAXLISTENER_FLAGS:
        next.dwFlags = d;
        break;
    }
    if (!validEnvironment(next))
        return DSERR_INVALIDPARAM;
    device.pendingEnvironment = next;
    // With the deferred bit, only the pending set changes and environmentDirty marks it; the
    // applied environment and the backend stay as they were.
    if (id & DSPROPERTY_EAXLISTENER_DEFERRED) {
        device.environmentDirty = true;
        return DS_OK;
    }
    // An immediate set copies the whole pending environment, earlier deferred changes included, so
    // nothing is left dirty.
    device.environment = next;
    device.environmentDirty = false;
    device.applyEnvironment();
    return DS_OK;
}

} // namespace platform::sound
