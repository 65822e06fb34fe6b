// The stand-in for the EAX library: the system creates its DirectSound object through this
// library's creation entry, and EAX itself (the environments) is reached later through the
// property-set interface of a 3D buffer. Here the entry hands out the platform's DirectSound
// object, whose property set renders the environments with OpenAL's reverb.

#include <platform/DirectSound.h>

QM_SOUND_EXPORT HRESULT EAXDirectSoundCreate(const GUID* device, IDirectSound** out, IUnknown* outer) {
    return DirectSoundCreate(device, out, outer);
}
