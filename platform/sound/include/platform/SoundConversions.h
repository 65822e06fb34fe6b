#pragma once

// Conversions between DirectSound's conventions and OpenAL's.

#include <platform/DirectSound.h>

namespace platform::sound {

// Hundredths of a decibel (DSBVOLUME_MIN .. 0) to a linear amplitude factor; DSBVOLUME_MIN
// and below is silence (0), 0 and above is 1.
QM_SOUND_API float gainFromVolume(LONG hundredthsOfDb);
// Back: a factor of 0 (or less) is DSBVOLUME_MIN; rounded to the nearest hundredth, clamped.
QM_SOUND_API LONG volumeFromGain(float gain);

// OpenAL's pitch for a buffer whose data was recorded at `sampleRate` and that should now
// play at `frequency` samples per second.
QM_SOUND_API float pitchFromFrequency(DWORD frequency, DWORD sampleRate);

// DirectSound is left-handed, OpenAL right-handed: both have x right and y up, so a vector
// changes hands by negating z.
inline D3DVECTOR toOpenAl(const D3DVECTOR& v) {
    return {v.x, v.y, -v.z};
}

// DirectSound's distance attenuation, as a factor: full volume up to the minimum distance,
// min / (min + rolloff * (d - min)) beyond it, held at the maximum distance's value further
// out (or silence there when the buffer mutes at maximum distance). OpenAL's
// AL_INVERSE_DISTANCE_CLAMPED with reference distance = minimum distance, the same maximum
// distance and rolloff computes the same curve; the mute is done by the layer.
QM_SOUND_API float distanceGain(float distance, float minDistance, float maxDistance, float rolloff,
                                bool muteAtMaxDistance);

// The distance from listener to source as DirectSound sees it for a buffer in `mode`.
QM_SOUND_API float sourceDistance(const DS3DBUFFER& source, const DS3DLISTENER& listener);

} // namespace platform::sound
