// Sound objects on the recording sound backend and without any sound device: what reaches
// the device, and what is saved.

#include "SoundTestSupport.h"

#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <platform/SoundSystem.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>

using namespace itemtest;
using platform::RecordedVoice;
using platform::SoundBackendKind;
using platform::SoundRecording;

TEST_F(SoundTest, SoundObjectRoundTripsAndDrivesItsVoice) {
    const Bytes in = soundob2(1000, 500, 8000, 1, 1536, 0, "a", "b.wav");
    ASSERT_EQ(in.size(), 48u);
    CZorSoundObject object;
    ASSERT_TRUE(object.ReadPayload(in.data(), in.size(), ds, nullptr, "Sounds\\Level1"));
    EXPECT_STREQ(object.GetName(), "a");
    EXPECT_STREQ(object.m_pszTypeName, "SoundSource");
    RecordedVoice voice;
    ASSERT_TRUE(onlyVoice(voice));
    EXPECT_EQ(voice.volume, -2103);
    EXPECT_EQ(voice.frequency, 44100u);
    EXPECT_EQ(voice.params.flMaxDistance, 8000.0f);
    EXPECT_EQ(voice.params.vPosition.x, 1000.0f);
    EXPECT_TRUE(voice.mutedAtMaxDistance);
    EXPECT_EQ(object.EncodeChunk(), in);

    // A listener exactly at the maximum distance starts the sound (looping: no play-once
    // flag); one just beyond does not.
    const float beyond[3] = {1000.0f + 8000.5f, -20.0f, 30.0f};
    object.PlayIfInRange(beyond);
    ASSERT_TRUE(onlyVoice(voice));
    EXPECT_FALSE(voice.playing);
    const float atMax[3] = {1000.0f + 8000.0f, -20.0f, 30.0f};
    object.PlayIfInRange(atMax);
    ASSERT_TRUE(onlyVoice(voice));
    EXPECT_TRUE(voice.playing);
    EXPECT_TRUE(voice.looping);
}

TEST_F(SoundTest, SoundRecordsSurviveWithoutDeviceOrWaveFile) {
    const Bytes original = soundob2(-4, 123456789, 987654321, 1, 777, 2, "Drip", "nothere.wav");
    for (IDirectSound* device : {ds, static_cast<IDirectSound*>(nullptr)}) {
        SCOPED_TRACE(device ? "missing file" : "no device");
        Bytes bytes = original;
        for (int save = 0; save < 3; ++save) {
            CZorSoundObject object;
            ASSERT_TRUE(object.ReadPayload(bytes.data(), bytes.size(), device, nullptr, "Sounds"));
            EXPECT_FALSE(object.HasSoundBuffer());
            bytes = object.EncodeChunk();
        }
        EXPECT_EQ(bytes, original);
    }
    // Too short for the fixed part and two names.
    CZorSoundObject object;
    EXPECT_FALSE(object.ReadPayload(original.data(), 41, ds, nullptr, "Sounds"));
    Tree empty(scene::CreateLeaf("SOUNDOB2", nullptr, 0));
    EXPECT_FALSE(object.ReadChunk(empty.get(), ds, nullptr, "Sounds"));
}
