// The 26 EAX 2.0 environments as listener properties. The reverb figures come from OpenAL
// Soft's own table of the same environments (its EFX presets), turned back into EAX units:
// levels in hundredths of a decibel, times in seconds. The environment sizes (metres) are the
// ones the environments are known by; OpenAL's table keeps them only as a density.

#include "SoundDevice.h"

#include <AL/efx-presets.h>
#include <cmath>

namespace platform::sound {
namespace {

struct Environment {
    EFXEAXREVERBPROPERTIES reverb;
    float size;
};

const Environment kEnvironments[EAX_ENVIRONMENT_COUNT] = {
    {EFX_REVERB_PRESET_GENERIC, 7.5f},     {EFX_REVERB_PRESET_PADDEDCELL, 1.4f},
    {EFX_REVERB_PRESET_ROOM, 1.9f},        {EFX_REVERB_PRESET_BATHROOM, 1.4f},
    {EFX_REVERB_PRESET_LIVINGROOM, 2.5f},  {EFX_REVERB_PRESET_STONEROOM, 11.6f},
    {EFX_REVERB_PRESET_AUDITORIUM, 21.6f}, {EFX_REVERB_PRESET_CONCERTHALL, 19.6f},
    {EFX_REVERB_PRESET_CAVE, 14.6f},       {EFX_REVERB_PRESET_ARENA, 36.2f},
    {EFX_REVERB_PRESET_HANGAR, 50.3f},     {EFX_REVERB_PRESET_CARPETEDHALLWAY, 1.9f},
    {EFX_REVERB_PRESET_HALLWAY, 1.8f},     {EFX_REVERB_PRESET_STONECORRIDOR, 13.5f},
    {EFX_REVERB_PRESET_ALLEY, 7.5f},       {EFX_REVERB_PRESET_FOREST, 38.0f},
    {EFX_REVERB_PRESET_CITY, 7.5f},        {EFX_REVERB_PRESET_MOUNTAINS, 100.0f},
    {EFX_REVERB_PRESET_QUARRY, 17.5f},     {EFX_REVERB_PRESET_PLAIN, 42.5f},
    {EFX_REVERB_PRESET_PARKINGLOT, 8.3f},  {EFX_REVERB_PRESET_SEWERPIPE, 1.7f},
    {EFX_REVERB_PRESET_UNDERWATER, 1.8f},  {EFX_REVERB_PRESET_DRUGGED, 1.9f},
    {EFX_REVERB_PRESET_DIZZY, 1.8f},       {EFX_REVERB_PRESET_PSYCHOTIC, 1.0f},
};

LONG hundredthsOfDb(float gain) {
    if (gain <= 0.0f)
        return -10000;
    return static_cast<LONG>(std::lround(2000.0 * std::log10(static_cast<double>(gain))));
}

} // namespace

EAXLISTENERPROPERTIES environmentPreset(DWORD environment) {
    if (environment >= EAX_ENVIRONMENT_COUNT)
        environment = EAX_ENVIRONMENT_GENERIC;
    const Environment& e = kEnvironments[environment];
    EAXLISTENERPROPERTIES p{};
    p.lRoom = hundredthsOfDb(e.reverb.flGain);
    p.lRoomHF = hundredthsOfDb(e.reverb.flGainHF);
    p.flRoomRolloffFactor = e.reverb.flRoomRolloffFactor;
    p.flDecayTime = e.reverb.flDecayTime;
    p.flDecayHFRatio = e.reverb.flDecayHFRatio;
    p.lReflections = hundredthsOfDb(e.reverb.flReflectionsGain);
    p.flReflectionsDelay = e.reverb.flReflectionsDelay;
    p.lReverb = hundredthsOfDb(e.reverb.flLateReverbGain);
    p.flReverbDelay = e.reverb.flLateReverbDelay;
    p.dwEnvironment = environment;
    p.flEnvironmentSize = e.size;
    p.flEnvironmentDiffusion = e.reverb.flDiffusion;
    p.flAirAbsorptionHF =
        static_cast<float>(2000.0 * std::log10(static_cast<double>(e.reverb.flAirAbsorptionGainHF)));
    // The five scaling flags, and the decay HF limit where the environment has it.
    p.dwFlags = 0x1F | (e.reverb.iDecayHFLimit ? 0x20 : 0);
    return p;
}

} // namespace platform::sound
