// Sound objects on a real OpenAL Soft device with its null output: real sources are made,
// positioned and started through the scene's own classes.

#include "SoundTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <platform/SoundSystem.h>
#include <scene/RenderContext.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>

using namespace itemtest;

namespace {

// Both variables are set before any test opens a device, so OpenAL Soft uses its null backend and
// reads no user configuration.
struct NullOutput : ::testing::Environment {
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
    }
};
// Registered during static initialisation; Google Test takes ownership of the environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new NullOutput);

} // namespace

TEST(OpenAlNull, SoundObjectsMakeRealSourcesThatPlay) {
    if (!platform::openAlDeviceAvailable())
        GTEST_SKIP() << "OpenAL Soft opens no device here";
    platform::ScopedMemoryRegistry registry;
    GameFolder game;
    game.write("sound/AMBIENT/drip.wav", ToneWave(22050, 22050));
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    {
        CZorSoundManager manager;
        ASSERT_TRUE(manager.Init(ds));
        // Three looping sources are placed 1000 mm apart, 2000 mm ahead of the listener.
        for (int i = 0; i < 3; ++i) {
            auto* object = new CZorSoundObject();
            const float at[3] = {1000.0f * i, 0, 2000};
            ASSERT_TRUE(object->Create(ds, "ambient", "drip.wav", true));
            object->SetVolumePitch(100, 768);
            object->SetParams(at, 20000, 500, 0);
            // Create must have produced a real buffer before the manager takes the object.
            ASSERT_TRUE(object->HasSoundBuffer());
            manager.AddObject(object);
        }
        float camera[3] = {0, 0, 0}, front[3] = {0, 0, 1}, velocity[3] = {0, 0, 0}, top[3] = {0, -1, 0};
        g_RenderContext.pCameraPosition = camera;
        g_RenderContext.pViewDirection = front;
        g_RenderContext.pVelocity = velocity;
        g_RenderContext.pListenerTop = top;
        // Given the listener pointers set just above, the update is expected to start each source,
        // playing and looping.
        manager.UpdateListener(0, 1000);
        for (CZorSoundObject* o = manager.m_pObjects; o; o = o->m_pNext) {
            DWORD status = 0;
            ASSERT_EQ(o->m_pBuffer->GetStatus(&status), DS_OK);
            EXPECT_TRUE(status & DSBSTATUS_PLAYING);
            EXPECT_TRUE(status & DSBSTATUS_LOOPING);
            DWORD frequency = 0;
            o->m_pBuffer->GetFrequency(&frequency);
            // The buffer keeps the wave's 22050 Hz rate.
            EXPECT_EQ(frequency, 22050u);
        }
        manager.StopAll();
        // Clears the pointers to these locals before they go out of scope.
        g_RenderContext = RENDERCONTEXT{};
    }
    // The manager is destroyed when the block closes, so its sources are released before the sound
    // object is released.
    ds->Release();
}
