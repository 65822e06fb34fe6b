/*
 * Implements IDirectSound3DBuffer over a shared BufferState. Each setter validates its arguments
 * and then goes through change, which edits the pending parameter set. A deferred change only
 * marks the buffer dirty for the device's next commitDeferred; an immediate one copies the same
 * edit into the live params and pushes them to the device. Getters read pending, so a deferred
 * value is reported back before it is committed. A dead object answers DSERR_UNINITIALIZED, and
 * QueryInterface can hand out a plain buffer or a property set over the same state.
 */
#include "SoundObjects.h"

#include <cmath>

namespace platform::sound {

namespace {

// NaN and infinities fail isfinite; 0 is allowed and negative distances are not.
bool validDistance(float d) {
    return std::isfinite(d) && d >= 0.0f;
}

} // namespace

// The edit goes into pending in both cases, so pending always holds the newest value of each
// field.
template <typename Change> HRESULT Sound3DBuffer::change(DWORD apply, Change&& edit) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!validApply(apply))
        return DSERR_INVALIDPARAM;
    BufferState& s = *m_state;
    edit(s.pending);
    // Suppose SetPosition is deferred and SetMinDistance then comes immediate. params gets the new
    // min distance at once but keeps the old position until commitDeferred copies all of pending.
    if (apply == DS3D_DEFERRED) {
        s.dirty = true;
        return DS_OK;
    }
    // An immediate change applies itself; other deferred changes still wait for the commit.
    edit(s.params);
    // apply3D sends params to the backend and recomputes the voice's volume, because a move can
    // take a muted source past its max distance or back inside it.
    s.device->apply3D(s);
    return DS_OK;
}

HRESULT Sound3DBuffer::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (dead())
        return DSERR_UNINITIALIZED;
    // Only these two ids return this same object, with its count raised.
    if (iid == IID_IUnknown || iid == IID_IDirectSound3DBuffer) {
        AddRef();
        *out = static_cast<IDirectSound3DBuffer*>(this);
        return DS_OK;
    }
    // The buffer and property-set interfaces are new wrappers over the same BufferState, so a
    // change made through any of them is seen by all.
    if (iid == IID_IDirectSoundBuffer) {
        *out = static_cast<IDirectSoundBuffer*>(new SoundBuffer(m_state));
        return DS_OK;
    }
    if (iid == IID_IKsPropertySet) {
        *out = static_cast<IKsPropertySet*>(new SoundPropertySet(m_state));
        return DS_OK;
    }
    return E_NOINTERFACE;
}

// Shared body of the single-field getters: a dead check, a null check, then a copy of the pending
// field.
#define QM_GET_3D(field, out)                                                                                \
    if (dead())                                                                                              \
        return DSERR_UNINITIALIZED;                                                                          \
    if (!(out))                                                                                              \
        return DSERR_INVALIDPARAM;                                                                           \
    *(out) = m_state->pending.field;                                                                         \
    return DS_OK

HRESULT Sound3DBuffer::GetAllParameters(DS3DBUFFER* params) {
    if (dead())
        return DSERR_UNINITIALIZED;
    // dwSize must equal sizeof(DS3DBUFFER) on the way in; it is written back after the whole
    // pending struct is copied out.
    if (!params || params->dwSize != sizeof(DS3DBUFFER))
        return DSERR_INVALIDPARAM;
    *params = m_state->pending;
    params->dwSize = sizeof(DS3DBUFFER);
    return DS_OK;
}

HRESULT Sound3DBuffer::GetConeAngles(DWORD* inside, DWORD* outside) {
    if (dead())
        return DSERR_UNINITIALIZED;
    // Either pointer may be null but not both; only the non-null ones are filled.
    if (!inside && !outside)
        return DSERR_INVALIDPARAM;
    if (inside)
        *inside = m_state->pending.dwInsideConeAngle;
    if (outside)
        *outside = m_state->pending.dwOutsideConeAngle;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetConeOrientation(D3DVECTOR* orientation) {
    QM_GET_3D(vConeOrientation, orientation);
}
HRESULT Sound3DBuffer::GetConeOutsideVolume(LONG* volume) {
    QM_GET_3D(lConeOutsideVolume, volume);
}
HRESULT Sound3DBuffer::GetMaxDistance(D3DVALUE* distance) {
    QM_GET_3D(flMaxDistance, distance);
}
HRESULT Sound3DBuffer::GetMinDistance(D3DVALUE* distance) {
    QM_GET_3D(flMinDistance, distance);
}
HRESULT Sound3DBuffer::GetMode(DWORD* mode) {
    QM_GET_3D(dwMode, mode);
}
HRESULT Sound3DBuffer::GetPosition(D3DVECTOR* position) {
    QM_GET_3D(vPosition, position);
}
HRESULT Sound3DBuffer::GetVelocity(D3DVECTOR* velocity) {
    QM_GET_3D(vVelocity, velocity);
}

#undef QM_GET_3D

HRESULT Sound3DBuffer::SetAllParameters(const DS3DBUFFER* params, DWORD apply) {
    if (dead())
        return DSERR_UNINITIALIZED;
    if (!params || params->dwSize != sizeof(DS3DBUFFER))
        return DSERR_INVALIDPARAM;
    const DS3DBUFFER& p = *params;
    // The whole struct is checked before anything changes, so a rejected call leaves pending and
    // params untouched. The inside cone angle may not exceed the outside one.
    if (!validVector(p.vPosition) || !validVector(p.vVelocity) || !validVector(p.vConeOrientation) ||
        !validDistance(p.flMinDistance) || !validDistance(p.flMaxDistance) ||
        p.dwInsideConeAngle > DS3D_MAXCONEANGLE || p.dwOutsideConeAngle > DS3D_MAXCONEANGLE ||
        p.dwInsideConeAngle > p.dwOutsideConeAngle || p.lConeOutsideVolume < DSBVOLUME_MIN ||
        p.lConeOutsideVolume > DSBVOLUME_MAX || p.dwMode > DS3DMODE_DISABLE)
        return DSERR_INVALIDPARAM;
    return change(apply, [&p](DS3DBUFFER& d) {
        d = p;
        d.dwSize = sizeof(DS3DBUFFER);
    });
}

HRESULT Sound3DBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
    // Arguments are checked before dead(), but a failed check on a dead object still reports
    // DSERR_UNINITIALIZED, so the dead state wins either way; for valid arguments, change does the
    // dead check.
    if (inside > DS3D_MAXCONEANGLE || outside > DS3D_MAXCONEANGLE || inside > outside)
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [=](DS3DBUFFER& d) {
        d.dwInsideConeAngle = inside;
        d.dwOutsideConeAngle = outside;
    });
}

HRESULT Sound3DBuffer::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!validVector({x, y, z}))
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [=](DS3DBUFFER& d) { d.vConeOrientation = {x, y, z}; });
}

HRESULT Sound3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [=](DS3DBUFFER& d) { d.lConeOutsideVolume = volume; });
}

HRESULT Sound3DBuffer::SetMaxDistance(D3DVALUE distance, DWORD apply) {
    if (!validDistance(distance))
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [=](DS3DBUFFER& d) { d.flMaxDistance = distance; });
}

HRESULT Sound3DBuffer::SetMinDistance(D3DVALUE distance, DWORD apply) {
    if (!validDistance(distance))
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [=](DS3DBUFFER& d) { d.flMinDistance = distance; });
}

HRESULT Sound3DBuffer::SetMode(DWORD mode, DWORD apply) {
    if (mode > DS3DMODE_DISABLE)
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [=](DS3DBUFFER& d) { d.dwMode = mode; });
}

HRESULT Sound3DBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!validVector({x, y, z}))
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [=](DS3DBUFFER& d) { d.vPosition = {x, y, z}; });
}

HRESULT Sound3DBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
    if (!validVector({x, y, z}))
        return dead() ? DSERR_UNINITIALIZED : DSERR_INVALIDPARAM;
    return change(apply, [=](DS3DBUFFER& d) { d.vVelocity = {x, y, z}; });
}

} // namespace platform::sound
