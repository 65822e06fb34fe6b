// The DirectSound objects on a real OpenAL Soft device with its null output: real sources,
// real mixing, no sound card.

#include "OpenAlTestSupport.h"

#include <gtest/gtest.h>

using namespace soundtest;

namespace {

// Chooses OpenAL Soft's null driver and an empty configuration in the environment's SetUp, which
// runs before the first test and so before the first OpenAL call.
struct NullOutput : ::testing::Environment {
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new NullOutput);

// Every test gets a fresh DirectSound object and a listener configured like the scene's. TearDown
// releases only what is non-null, since a failed ASSERT in SetUp can leave either pointer unset.
class NullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ASSERT_NE(ds, nullptr);
        listener = setUpListener(ds);
        ASSERT_NE(listener, nullptr);
        // As the scene's sound manager sets it: millimetres, top pointing down the y axis.
        DS3DLISTENER params{};
        // The record size must be filled in before GetAllParameters. Reading first and changing
        // four fields keeps every other listener value as the device reported it.
        params.dwSize = sizeof params;
        ASSERT_EQ(listener->GetAllParameters(&params), DS_OK);
        // DirectSound's distance factor is metres per unit, so 0.001 makes 1000 units one metre.
        params.flDistanceFactor = 0.001f;
        params.flRolloffFactor = 1.0f;
        params.flDopplerFactor = 2.0f;
        params.vOrientTop = {0.0f, -1.0f, 0.0f};
        ASSERT_EQ(listener->SetAllParameters(&params, DS3D_IMMEDIATE), DS_OK);
    }
    void TearDown() override {
        if (listener)
            listener->Release();
        if (ds)
            ds->Release();
    }
    // Uses EXPECT rather than ASSERT so it can return a value. A failed call is recorded and 0 is
    // returned.
    static DWORD status(IDirectSoundBuffer* b) {
        DWORD s = 0;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }
    // Only the play cursor is asked for; the write cursor pointer is null.
    static DWORD cursor(IDirectSoundBuffer* b) {
        DWORD play = 0;
        EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
        return play;
    }

    IDirectSound* ds = nullptr;
    IDirectSound3DListener* listener = nullptr;
};

} // namespace

TEST_F(NullDevice, LoopingSoundPlaysPausesAndGoesOn) {
    IDirectSoundBuffer* buffer = toneBuffer(ds, 1.0);
    ASSERT_NE(buffer, nullptr);
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    ASSERT_NE(b3d, nullptr);
    // All three 3D settings are deferred and reach the source together at the listener's commit.
    EXPECT_EQ(b3d->SetMinDistance(1000.0f, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(b3d->SetMaxDistance(20000.0f, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(b3d->SetPosition(500.0f, 0.0f, 2000.0f, DS3D_DEFERRED), DS_OK);
    EXPECT_EQ(listener->CommitDeferredSettings(), DS_OK);
    // The data is 22050 Hz, so 44100 plays it at twice its speed.
    EXPECT_EQ(buffer->SetFrequency(44100), DS_OK);
    EXPECT_EQ(buffer->SetVolume(-600), DS_OK);

    EXPECT_EQ(status(buffer) & DSBSTATUS_PLAYING, 0u);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Compares the whole status word, so no bit besides these three may be set.
    EXPECT_EQ(status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING | DSBSTATUS_LOCSOFTWARE);
    ASSERT_TRUE(waitUntil([&] { return cursor(buffer) > 0; })) << "the cursor never moved";
    // Mono 16-bit samples are two bytes each, so the cursor must be even.
    EXPECT_EQ(cursor(buffer) % 2, 0u); // whole samples

    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(status(buffer) & DSBSTATUS_PLAYING, 0u);
    const DWORD stoppedAt = cursor(buffer);
    // While another sound plays a tenth of a second, the stopped one stays where it is.
    IDirectSoundBuffer* other = toneBuffer(ds, 1.0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The tone buffer holds one second of mono 16-bit at 22050 Hz, which is 44100 bytes. 4410
    // bytes are 2205 samples, a tenth of a second.
    EXPECT_TRUE(waitPlayed(other, 44100, 4410, [] {}));
    other->Release();
    EXPECT_EQ(cursor(buffer), stoppedAt);

    // Rewriting the data of a stopped buffer keeps its place; playing goes on from there.
    fill(buffer, tone16(22050, 220.0, 1.0));
    EXPECT_EQ(cursor(buffer), stoppedAt);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // GE rather than EQ because mixing may already have moved the cursor past the resume point.
    EXPECT_GE(cursor(buffer), stoppedAt);
    EXPECT_TRUE(status(buffer) & DSBSTATUS_PLAYING);
    b3d->Release();
    buffer->Release();
}

// Play flags of 0 start a one-shot, so the buffer stops when it reaches its end.
TEST_F(NullDevice, OneShotSoundEndsByItself) {
    IDirectSoundBuffer* buffer = toneBuffer(ds, 0.05);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(status(buffer) & DSBSTATUS_LOOPING, 0u);
    EXPECT_TRUE(waitUntil([&] { return !(status(buffer) & DSBSTATUS_PLAYING); }));
    // A one-shot that ran to its end reports its cursor back at 0.
    EXPECT_EQ(cursor(buffer), 0u);
    // And plays again from the start.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(status(buffer) & DSBSTATUS_PLAYING);
    buffer->Release();
}

// Forty looping sources play at once. All must still report playing at the end, so none was
// dropped for want of an OpenAL source.
TEST_F(NullDevice, ManySourcesAndStereoThreeDBuffers) {
    std::vector<IDirectSoundBuffer*> buffers;
    for (int i = 0; i < 40; ++i) {
        IDirectSoundBuffer* b = toneBuffer(ds, 0.2);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        buffers.push_back(b);
    }
    // Stereo data in a 3D buffer plays as its mono mix.
    WAVEFORMATEX format = pcm(2, 8, 11025);
    // 4000 bytes of 8-bit stereo are 2000 frames, about 0.18 s at 11025 Hz.
    DSBUFFERDESC desc = bufferDesc(kLevelSoundFlags, 4000, &format);
    IDirectSoundBuffer* stereo = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &stereo, nullptr), DS_OK);
    fill(stereo, std::vector<std::uint8_t>(4000, 0xC0));
    ASSERT_EQ(stereo->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(status(stereo) & DSBSTATUS_PLAYING);
    stereo->Release();
    for (IDirectSoundBuffer* b : buffers) {
        EXPECT_TRUE(status(b) & DSBSTATUS_PLAYING);
        b->Release();
    }
}

// The EAX property set is reached through the buffer's 3D interface.
TEST_F(NullDevice, EaxEnvironmentThroughEfx) {
    IDirectSoundBuffer* buffer = toneBuffer(ds, 0.2);
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    auto* props = query<IKsPropertySet>(b3d, IID_IKsPropertySet);
    ASSERT_NE(props, nullptr);
    ULONG support = 0;
    // OpenAL Soft offers EFX on every device, the null one included.
    ASSERT_EQ(props->QuerySupport(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS,
                                  &support),
              DS_OK);
    EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
    // Sets every environment index from 0 to EAX_ENVIRONMENT_COUNT - 1 as a 4-byte DWORD.
    // SCOPED_TRACE names the index that failed.
    for (DWORD env = 0; env < EAX_ENVIRONMENT_COUNT; ++env) {
        SCOPED_TRACE(env);
        EXPECT_EQ(props->Set(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ENVIRONMENT,
                             nullptr, 0, &env, 4),
                  DS_OK);
    }
    // The source must still start after all those environment changes.
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(status(buffer) & DSBSTATUS_PLAYING);
    props->Release();
    b3d->Release();
    buffer->Release();
}
