/*
 * Converts between DirectSound's units (hundredths of a decibel, hertz and 3D parameters) and the
 * linear gain, pitch ratio and distance values a mixing library uses.
 */
#include <algorithm>
#include <cmath>
#include <platform/SoundConversions.h>

namespace platform::sound {

float gainFromVolume(LONG hundredthsOfDb) {
    if (hundredthsOfDb <= DSBVOLUME_MIN)
        return 0.0f;
    if (hundredthsOfDb >= DSBVOLUME_MAX)
        return 1.0f;
    // hundredths of a dB: amplitude = 10^(dB / 20) = 10^(v / 2000)
    return static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
}

LONG volumeFromGain(float gain) {
    // Written as !(gain > 0) so that NaN maps to silence along with zero and negatives. Gains
    // above 1 clamp to 0, and 0.5 gives round(-602.06) = -602.
    if (!(gain > 0.0f))
        return DSBVOLUME_MIN;
    const double v = 2000.0 * std::log10(static_cast<double>(gain));
    return static_cast<LONG>(std::clamp(std::lround(v), static_cast<long>(DSBVOLUME_MIN), 0L));
}

float pitchFromFrequency(DWORD frequency, DWORD sampleRate) {
    // A zero rate or frequency gives unchanged pitch instead of a division by zero; 44100 on a
    // 22050 Hz buffer gives 2.0.
    if (sampleRate == 0 || frequency == 0)
        return 1.0f;
    return static_cast<float>(static_cast<double>(frequency) / static_cast<double>(sampleRate));
}

float distanceGain(float distance, float minDistance, float maxDistance, float rolloff,
                   bool muteAtMaxDistance) {
    if (muteAtMaxDistance && distance > maxDistance)
        return 0.0f;
    // Inverse-distance rolloff with the distance held within min..max, so gain stops falling past
    // max. With min 1, rolloff 1 and distance 4, gain is 1 / (1 + 3) = 0.25.
    const float d = std::max(minDistance, std::min(distance, maxDistance));
    const float denominator = minDistance + rolloff * (d - minDistance);
    // A non-positive denominator, such as min distance 0 at d 0 or a negative rolloff, gives full
    // gain at or inside min distance and 0 beyond it.
    if (denominator <= 0.0f)
        return d <= minDistance ? 1.0f : 0.0f;
    return std::min(1.0f, minDistance / denominator);
}

float sourceDistance(const DS3DBUFFER& source, const DS3DLISTENER& listener) {
    const D3DVECTOR& p = source.vPosition;
    // Disabled 3D processing counts as distance 0; head-relative positions are already measured
    // from the listener.
    if (source.dwMode == DS3DMODE_DISABLE)
        return 0.0f;
    if (source.dwMode == DS3DMODE_HEADRELATIVE)
        return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const float dx = p.x - listener.vPosition.x;
    const float dy = p.y - listener.vPosition.y;
    const float dz = p.z - listener.vPosition.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace platform::sound
