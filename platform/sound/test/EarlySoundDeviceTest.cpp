// The sound device opened early on a thread of its own, and taken over by the first DirectSound
// object. OpenAL Soft reads its configuration once per process and the early device is the
// process's, so each case needs a process of its own, as the test runner gives every case (run
// by hand, the cases after the first say so and skip).

#include "OpenAlTestSupport.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <platform/SoundSystem.h>

using namespace soundtest;

namespace {

bool freshProcess(const char* output) {
    if (platform::earlySoundReport().started)
        return false;
    setenv("ALSOFT_DRIVERS", output, 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    return true;
}

// A looping buffer plays on the object's device: its play cursor moves.
void playsOn(IDirectSound* ds) {
    WAVEFORMATEX format = pcm(1, 16, 22050);
    const DWORD bytes = 22050 * 2 / 4;
    DSBUFFERDESC desc = bufferDesc(DSBCAPS_CTRLVOLUME, bytes, &format);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    fill(buffer, std::vector<std::uint8_t>(bytes, 0x40));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(waitUntil([&] { return playCursor(buffer) != 0; }));
    buffer->Stop();
    buffer->Release();
}

} // namespace

TEST(EarlySoundDeviceTest, TheFirstObjectTakesOverTheDeviceOpenedEarly) {
    if (!freshProcess("null"))
        GTEST_SKIP() << "needs a process of its own";
    ASSERT_TRUE(platform::openSoundDeviceEarly());
    EXPECT_FALSE(platform::openSoundDeviceEarly()); // once per process
    EXPECT_TRUE(platform::earlySoundReport().started);

    // At once, as the view does: the object waits for the thread and takes its device.
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_NE(ds, nullptr);
    platform::EarlySoundReport report = platform::earlySoundReport();
    EXPECT_TRUE(report.taken);
    EXPECT_FALSE(report.waiting);
    playsOn(ds);

    // The next object opens a device of its own, as before.
    IDirectSound* second = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DS_OK);
    playsOn(second);
    second->Release();
    platform::finishSoundDeviceEarly();
    playsOn(ds); // finishing leaves the device that was taken alone
    ds->Release();
}

TEST(EarlySoundDeviceTest, ADeviceNobodyTookIsClosedAndTheNextObjectOpensItsOwn) {
    if (!freshProcess("null"))
        GTEST_SKIP() << "needs a process of its own";
    ASSERT_TRUE(platform::openSoundDeviceEarly());
    // Start-up ended before the view made its sound object.
    platform::finishSoundDeviceEarly();
    platform::EarlySoundReport report = platform::earlySoundReport();
    EXPECT_TRUE(report.started);
    EXPECT_FALSE(report.waiting);
    EXPECT_FALSE(report.taken);
    platform::finishSoundDeviceEarly(); // nothing left to do

    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_FALSE(platform::earlySoundReport().taken);
    playsOn(ds);
    ds->Release();
}

TEST(EarlySoundDeviceTest, WithoutAnOutputTheObjectStillFailsAsBefore) {
    if (!freshProcess("no-such-output"))
        GTEST_SKIP() << "needs a process of its own";
    ASSERT_TRUE(platform::openSoundDeviceEarly());
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(0x1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    EXPECT_FALSE(platform::earlySoundReport().taken);
    platform::finishSoundDeviceEarly();
}

TEST(EarlySoundDeviceTest, NothingOpensWhenTheObjectsDoNotPlayOnOpenAL) {
    if (!freshProcess("null"))
        GTEST_SKIP() << "needs a process of its own";
    platform::setDefaultSoundBackend(platform::SoundBackendKind::NoDevice);
    EXPECT_FALSE(platform::openSoundDeviceEarly());
    EXPECT_FALSE(platform::earlySoundReport().started);
    IDirectSound* ds = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    platform::finishSoundDeviceEarly();
    platform::setDefaultSoundBackend(platform::SoundBackendKind::OpenAL);
}

TEST(EarlySoundDeviceTest, TheDeviceOpensOnlyAfterTheFirstStep) {
    if (!freshProcess("null"))
        GTEST_SKIP() << "needs a process of its own";
    std::promise<void> go;
    std::shared_future<void> goNow = go.get_future().share();
    std::atomic<bool> firstDone{false};
    ASSERT_TRUE(platform::openSoundDeviceEarly([goNow, &firstDone] {
        goNow.wait();
        firstDone = true;
    }));
    // The thread waits in its first step: the device is not there yet.
    sleepMs(20);
    EXPECT_FALSE(firstDone);
    EXPECT_TRUE(platform::earlySoundReport().waiting);
    go.set_value();
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(platform::earlySoundReport().taken);
    playsOn(ds);
    ds->Release();
    platform::finishSoundDeviceEarly();
}
