// The sound manager: listener set-up, game frames, objects kept without a device, EAX
// detection and the environment acoustics record.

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

TEST_F(SoundTest, ManagerSetsUpTheListenerAndKeepsObjectsWithoutDevice) {
    CZorSoundManager manager;
    // Init writes its listener settings straight to the recording device.
    ASSERT_TRUE(manager.Init(ds));
    DS3DLISTENER listener = recording.listener();
    EXPECT_FLOAT_EQ(listener.flDistanceFactor, 0.001f);
    EXPECT_FLOAT_EQ(listener.flDopplerFactor, 2.0f);
    EXPECT_EQ(listener.vOrientTop.y, -1.0f);

    // The test never deletes the objects it passes to AddObject.
    auto* object = new CZorSoundObject();
    // Pitch 768 keeps the wave's own rate, and b.wav is found under sounds/level1.
    const Bytes in = soundob2(0, 100, 1000, 100, 768, 0, "n", "b.wav");
    ASSERT_TRUE(object->ReadPayload(in.data(), in.size(), ds, nullptr, "Sounds\\Level1"));
    EXPECT_TRUE(manager.AddObject(object));
    EXPECT_EQ(manager.m_dwObjectCount, 1u);
    EXPECT_FALSE(manager.AddObject(nullptr));

    // A game frame: the listener follows the render context, in-range objects start.
    float camera[3] = {10, 0, 0}, front[3] = {0, 0, 1}, velocity[3] = {0, 0, 0}, top[3] = {0, -1, 0};
    // The global render context points at these local arrays, so it is reset below before they go
    // out of scope.
    g_RenderContext.pCameraPosition = camera;
    g_RenderContext.pViewDirection = front;
    g_RenderContext.pVelocity = velocity;
    g_RenderContext.pListenerTop = top;
    // A region of ±1e6 contains the object at (0, -20, 30), so the frame starts its voice.
    float regionMax[3] = {1e6f, 1e6f, 1e6f}, regionMin[3] = {-1e6f, -1e6f, -1e6f};
    manager.UpdateVisibility(regionMax, regionMin);
    manager.UpdateListener(0, 16000);
    RecordedVoice voice;
    ASSERT_TRUE(onlyVoice(voice));
    EXPECT_TRUE(voice.playing);
    EXPECT_EQ(recording.listener().vPosition.x, 10.0f);
    // StopAll silences the voice but keeps it, so it is still the only one recorded.
    manager.StopAll();
    ASSERT_TRUE(onlyVoice(voice));
    EXPECT_FALSE(voice.playing);
    // Outside the visible region an object is silent.
    float smallMax[3] = {-1, -1, -1};
    manager.UpdateVisibility(smallMax, regionMin);
    manager.UpdateListener(0, 16000);
    ASSERT_TRUE(onlyVoice(voice));
    EXPECT_FALSE(voice.playing);
    g_RenderContext = RENDERCONTEXT{};

    CZorSoundManager silent;
    // Without a device Init fails, yet AddObject still takes the object, and it heads m_pObjects.
    EXPECT_FALSE(silent.Init(nullptr));
    auto* kept = new CZorSoundObject();
    ASSERT_TRUE(kept->ReadPayload(in.data(), in.size(), nullptr, nullptr, "Sounds\\Level1"));
    EXPECT_TRUE(silent.AddObject(kept)); // kept for the next save
    EXPECT_EQ(silent.m_pObjects, kept);
}

TEST_F(SoundTest, EnvironmentAcousticsRoundTrip) {
    CZorSoundManager manager;
    // The payload is environment 9, reverb mix 0.25 and a zero word, 12 bytes in all, and it must
    // be written back unchanged.
    Tree in(scene::CreateLeaf("ENVACOUS", Writer().u32(9).f32(0.25f).u32(0).bytes));
    ASSERT_TRUE(manager.ReadEnvAcoustics(in.get()));
    EXPECT_EQ(manager.m_dwEnvironment, 9u);
    EXPECT_EQ(manager.m_fReverbMix, 0.25f);
    Tree out(manager.WriteEnvAcoustics());
    EXPECT_EQ(Payload(out.get()), Payload(in.get()));
    // A 4-byte payload is refused and the earlier environment of 9 stays; a new manager starts at
    // 2.
    Tree shortItem(scene::CreateLeaf("ENVACOUS", Writer().u32(4).bytes));
    EXPECT_FALSE(manager.ReadEnvAcoustics(shortItem.get()));
    EXPECT_EQ(manager.m_dwEnvironment, 9u);
    CZorSoundManager fresh;
    EXPECT_EQ(fresh.m_dwEnvironment, 2u);
}

TEST(SoundManagerEax, SupportFollowsTheDevicesReverb) {
    ASSERT_TRUE(BindTreeloom());
    platform::ScopedMemoryRegistry registry;
    GameFolder game;
    game.write("sound/FX/a.wav", ToneWave(22050, 100));
    for (bool reverb : {true, false}) {
        SCOPED_TRACE(reverb);
        // Each pass uses a fresh recording and device, with reverb turned on or off.
        SoundRecording recording;
        recording.setReverbAvailable(reverb);
        IDirectSound* ds = nullptr;
        ASSERT_EQ(platform::createDirectSound(SoundBackendKind::Recording, &ds, &recording), DS_OK);
        {
            // The inner scope destroys the manager before its device is released.
            CZorSoundManager manager;
            ASSERT_TRUE(manager.Init(ds));
            EXPECT_TRUE(manager.m_bEaxSupported); // until the first sound asks
            auto* object = new CZorSoundObject();
            ASSERT_TRUE(object->Create(ds, "fx", "a.wav", true));
            manager.AddObject(object);
            // Adding the first sound settles support to match the device's reverb, and a property
            // set is held either way.
            EXPECT_EQ(manager.m_bEaxSupported, reverb);
            EXPECT_NE(manager.m_pPropertySet, nullptr);
        }
        ds->Release();
    }
}
