/*
 * Tests the pure conversions between DirectSound quantities and playback values. Volume in
 * hundredths of a decibel converts to linear gain and back, frequency to a pitch ratio against the
 * sample rate, and distance to an attenuation factor. A left-handed vector converts to a
 * right-handed one, and a source's distance is measured from its 3D mode. Each function is called
 * directly with tabulated inputs, so no device is involved.
 */
#include <gtest/gtest.h>
#include <platform/SoundConversions.h>

using namespace platform::sound;

// The cases fit gain = 10^(volume / 2000): -600 gives 10^-0.3 = 0.501187 and -4000 gives 0.01.
// Volumes at or above 0 stay at 1. -9999 still gives about 1e-5, so only DSBVOLUME_MIN and below
// give exact silence. The tolerance is relative, plus a tiny absolute term so the zero-gain cases
// can pass.
TEST(SoundConversions, VolumeToGain) {
    struct Case {
        LONG volume;
        float gain;
    } cases[] = {
        {DSBVOLUME_MIN, 0.0f}, {-20000, 0.0f},  {0, 1.0f},      {100, 1.0f},
        {-600, 0.501187f},     {-2000, 0.1f},   {-4000, 0.01f}, {-9999, 1.00115e-5f},
        {-2103, 0.0888178f},   {-1, 0.998849f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_NEAR(gainFromVolume(c.volume), c.gain, c.gain * 1e-4f + 1e-9f);
    }
}

// The inverse is 2000 × log10(gain), rounded: 0.5 gives -602.06, which becomes -602. Gains above 1
// clamp to 0. Zero and negative gains, and gains as small as 1e-9 (which would give -18000), clamp
// to DSBVOLUME_MIN. The round-trip loop below visits every 37th volume from DSBVOLUME_MIN + 1 up
// to 0.
TEST(SoundConversions, GainToVolume) {
    struct Case {
        float gain;
        LONG volume;
    } cases[] = {
        {1.0f, 0},    {2.0f, 0},     {0.0f, DSBVOLUME_MIN}, {-1.0f, DSBVOLUME_MIN}, {1e-9f, DSBVOLUME_MIN},
        {0.5f, -602}, {0.1f, -2000}, {0.01f, -4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(volumeFromGain(c.gain), c.volume);
    }
    // Every volume survives the way there and back.
    for (LONG v = DSBVOLUME_MIN + 1; v <= 0; v += 37)
        EXPECT_EQ(volumeFromGain(gainFromVolume(v)), v) << v;
}

// Pitch is the requested frequency divided by the buffer's sample rate, so 44100 over 22050 plays
// at double speed.
TEST(SoundConversions, FrequencyToPitch) {
    struct Case {
        DWORD frequency, rate;
        float pitch;
    } cases[] = {
        {22050, 22050, 1.0f}, {44100, 22050, 2.0f}, {11025, 22050, 0.5f}, {100, 44100, 100.0f / 44100.0f},
        {8000, 8000, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        EXPECT_FLOAT_EQ(pitchFromFrequency(c.frequency, c.rate), c.pitch);
    }
}

// The cases fit gain = min / (min + rolloff × (distance − min)) beyond the minimum distance; for
// example min 2 at distance 4 gives 2 / (2 + 2) = 0.5. Past the maximum distance the gain is held
// at its value there: 1 / (1 + 99) = 0.01. With mute set, the gain drops to 0 only strictly beyond
// the maximum.
TEST(SoundConversions, DistanceModelMatchesDirectSound) {
    struct Case {
        float distance, min, max, rolloff;
        bool mute;
        float gain;
    } cases[] = {
        {0.5f, 1.0f, 100.0f, 1.0f, false, 1.0f}, // inside the minimum distance: full volume
        {1.0f, 1.0f, 100.0f, 1.0f, false, 1.0f},
        {2.0f, 1.0f, 100.0f, 1.0f, false, 0.5f}, // twice the minimum distance: half (-6 dB)
        {4.0f, 2.0f, 100.0f, 1.0f, false, 0.5f},
        {3.0f, 1.0f, 100.0f, 2.0f, false, 0.2f},         // rolloff 2: 1 / (1 + 2 * 2)
        {50.0f, 1.0f, 100.0f, 0.0f, false, 1.0f},        // rolloff 0: no attenuation
        {200.0f, 1.0f, 100.0f, 1.0f, false, 0.01f},      // held at the maximum distance's value
        {200.0f, 1.0f, 100.0f, 1.0f, true, 0.0f},        // muted beyond it
        {100.0f, 1.0f, 100.0f, 1.0f, true, 0.01f},       // exactly at it: still heard
        {5000.0f, 1000.0f, 20000.0f, 1.0f, false, 0.2f}, // millimetres work the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(distanceGain(c.distance, c.min, c.max, c.rolloff, c.mute), c.gain, 1e-6f);
    }
}

TEST(SoundConversions, HandednessAndDistance) {
    const D3DVECTOR v = toOpenAl({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    // Only z is negated, turning DirectSound's left-handed coordinates into OpenAL's right-handed
    // ones.
    EXPECT_EQ(v.z, -3.0f);

    DS3DBUFFER source{};
    source.vPosition = {3.0f, 4.0f, 0.0f};
    DS3DLISTENER listener{};
    listener.vPosition = {3.0f, 0.0f, 3.0f};
    source.dwMode = DS3DMODE_NORMAL;
    // In normal mode the distance is measured from the listener: (3,4,0) − (3,0,3) = (0,4,−3),
    // whose length is 5.
    EXPECT_FLOAT_EQ(sourceDistance(source, listener), 5.0f);
    source.dwMode = DS3DMODE_HEADRELATIVE; // the position is already relative to the listener
    EXPECT_FLOAT_EQ(sourceDistance(source, listener), 5.0f);
    source.vPosition = {0.0f, 0.0f, 2.0f};
    // This second head-relative position shows that the listener's position is really ignored,
    // since (3,4,0) happened to also be 5 away.
    EXPECT_FLOAT_EQ(sourceDistance(source, listener), 2.0f);
    source.dwMode = DS3DMODE_DISABLE;
    EXPECT_FLOAT_EQ(sourceDistance(source, listener), 0.0f);
}
