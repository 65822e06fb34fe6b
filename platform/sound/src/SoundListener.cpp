/*
 * Implements the DirectSound 3D listener interface over a SoundDevice's listener state. Every
 * setter goes through change. change edits a copy of the pending listener and checks the whole
 * set. It then either marks the set dirty for CommitDeferredSettings, or also edits the applied
 * listener and sends it to the backend at once. Getters read the pending listener, so values set
 * with DS3D_DEFERRED show up before they are committed. Once dead() holds, no method touches the
 * device, and most return DSERR_UNINITIALIZED.
 */
#include "SoundObjects.h"

#include <cmath>

namespace platform::sound {

namespace {

// Inclusive range test that also rejects NaN and infinity.
bool validFactor(float f, float low, float high) {
    return std::isfinite(f) && f >= low && f <= high;
}

// Checks a whole listener: the four vectors through validVector, a distance factor that must be
// finite and above zero with no upper bound, and rolloff and Doppler factors within the DS3D
// minimum and maximum bounds.
bool validListener(const DS3DLISTENER& l) {
    return validVector(l.vPosition) && validVector(l.vVelocity) && validVector(l.vOrientFront) &&
           validVector(l.vOrientTop) && std::isfinite(l.flDistanceFactor) && l.flDistanceFactor > 0.0f &&
           validFactor(l.flRolloffFactor, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR) &&
           validFactor(l.flDopplerFactor, DS3D_MINDOPPLERFACTOR, DS3D_MAXDOPPLERFACTOR);
}

} // namespace

// The edit is first tried on a copy of the pending listener, so a rejected value leaves both the
// pending and the applied listener as they were.
template <typename Change> HRESULT SoundListener::change(DWORD apply, Change&& edit) {
    if (dead())
        return DSERR_UNINITIALIZED;
    // The apply flag is checked before the edit runs, so a bad flag rejects even a valid value.
    if (!validApply(apply))
        return DSERR_INVALIDPARAM;
    SoundDevice& d = *m_device;
    DS3DLISTENER next = d.pendingListener;
    edit(next);
    if (!validListener(next))
        return DSERR_INVALIDPARAM;
    d.pendingListener = next;
    if (apply == DS3D_DEFERRED) {
        d.listenerDirty = true;
        return DS_OK;
    }
    // An immediate change applies only this edit to the applied listener rather than copying
    // pending over it. Fields changed earlier with DS3D_DEFERRED therefore stay pending, and
    // listenerDirty stays set until a commit.
    edit(d.listener);
    // Sends the applied listener to the backend; the pending listener is not sent here.
    d.applyListener();
    return DS_OK;
}

// The out pointer is cleared before the dead check, so a failing call never leaves a stale
// interface behind. IUnknown and IDirectSound3DListener both yield this same object with one more
// reference.
HRESULT SoundListener::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (dead())
        return DSERR_UNINITIALIZED;
    if (iid == IID_IUnknown || iid == IID_IDirectSound3DListener) {
        AddRef();
        *out = static_cast<IDirectSound3DListener*>(this);
        return DS_OK;
    }
    return E_NOINTERFACE;
}

// Reports the pending listener, including deferred values not yet committed. The caller's dwSize
// must already hold the structure size.
HRESULT SoundListener::GetAllParameters(DS3DLISTENER* params) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!params || params->dwSize != sizeof(DS3DLISTENER))
        return DSERR_INVALIDPARAM;
    *params = m_device->pendingListener;
    // Overwrites whatever dwSize the stored listener holds.
    params->dwSize = sizeof(DS3DLISTENER);
    return DS_OK;
}

// Body of the single-field getters: a dead check, a null check, then a copy of one field of the
// pending listener. It ends in a return, so each getter's body is just this macro.
#define QM_GET_LISTENER(field, out)                                                                          \
    if (dead())                                                                                              \
        return DSERR_UNINITIALIZED;                                                                          \
    if (!(out))                                                                                              \
        return DSERR_INVALIDPARAM;                                                                           \
    *(out) = m_device->pendingListener.field;                                                                \
    return DS_OK

HRESULT SoundListener::GetDistanceFactor(D3DVALUE* factor) {
    QM_GET_LISTENER(flDistanceFactor, factor);
}
HRESULT SoundListener::GetDopplerFactor(D3DVALUE* factor) {
    QM_GET_LISTENER(flDopplerFactor, factor);
}
HRESULT SoundListener::GetPosition(D3DVECTOR* position) {
    QM_GET_LISTENER(vPosition, position);
}
HRESULT SoundListener::GetRolloffFactor(D3DVALUE* factor) {
    QM_GET_LISTENER(flRolloffFactor, factor);
}
HRESULT SoundListener::GetVelocity(D3DVECTOR* velocity) {
    QM_GET_LISTENER(vVelocity, velocity);
}

#undef QM_GET_LISTENER

// Both pointers are required; one null pointer fails the whole call and writes neither.
HRESULT SoundListener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!front || !top)
        return DSERR_INVALIDPARAM;
    *front = m_device->pendingListener.vOrientFront;
    *top = m_device->pendingListener.vOrientTop;
    return DS_OK;
}

// The null and size check comes before change because the edit dereferences params. On a bad
// pointer, a dead object still reports DSERR_UNINITIALIZED.
HRESULT SoundListener::SetAllParameters(const DS3DLISTENER* params, DWORD apply) {
    if (!params || params->dwSize != sizeof(DS3DLISTENER))
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [params](DS3DLISTENER& l) {
        l = *params;
        l.dwSize = sizeof(DS3DLISTENER);
    });
}

HRESULT SoundListener::SetDistanceFactor(D3DVALUE factor, DWORD apply) {
    return change(apply, [=](DS3DLISTENER& l) { l.flDistanceFactor = factor; });
}

HRESULT SoundListener::SetDopplerFactor(D3DVALUE factor, DWORD apply) {
    return change(apply, [=](DS3DLISTENER& l) { l.flDopplerFactor = factor; });
}

// Front and top are replaced together and checked as a pair through validListener.
HRESULT SoundListener::SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX,
                                      D3DVALUE topY, D3DVALUE topZ, DWORD apply) {
    return change(apply, [=](DS3DLISTENER& l) {
        l.vOrientFront = {frontX, frontY, frontZ};
        l.vOrientTop = {topX, topY, topZ};
    });
}

HRESULT SoundListener::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    return change(apply, [=](DS3DLISTENER& l) { l.vPosition = {x, y, z}; });
}

HRESULT SoundListener::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
    return change(apply, [=](DS3DLISTENER& l) { l.flRolloffFactor = factor; });
}

HRESULT SoundListener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    return change(apply, [=](DS3DLISTENER& l) { l.vVelocity = {x, y, z}; });
}

// Hands the commit to the device, which holds the dirty flags; one commit serves the whole device,
// not only this listener.
HRESULT SoundListener::CommitDeferredSettings() {
    if (dead())
        return DSERR_UNINITIALIZED;
    m_device->commitDeferred();
    return DS_OK;
}

} // namespace platform::sound
