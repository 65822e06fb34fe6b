// The system reaches DirectSound through the EAX library's creation entry; on Linux
// "EAX.dll" is libEAX.so beside the program.

#include "SoundTestSupport.h"

#include <gtest/gtest.h>
#include <platform/ModuleLoader.h>

using namespace soundtest;

TEST(EaxEntry, CreatesTheDirectSoundObjectOrReportsNoDevice) {
    platform::Module eax("EAX.dll");
    ASSERT_TRUE(eax) << platform::lastModuleError();
    auto create = eax.function<LPEAXDIRECTSOUNDCREATE>("EAXDirectSoundCreate");
    ASSERT_NE(create, nullptr);

    platform::SoundRecording recording;
    platform::setDefaultSoundBackend(platform::SoundBackendKind::Recording, &recording);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(create(nullptr, &ds, nullptr), DS_OK);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(recording.lines().front(), "open device");
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    ds->Release();

    // Arguments the entry refuses; the out-pointer is cleared every time.
    IUnknown* outer = reinterpret_cast<IUnknown*>(&recording);
    ds = reinterpret_cast<IDirectSound*>(&recording);
    EXPECT_EQ(create(nullptr, &ds, outer), DSERR_NOAGGREGATION);
    EXPECT_EQ(ds, nullptr);
    const GUID otherDevice = {9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
    ds = reinterpret_cast<IDirectSound*>(&recording);
    EXPECT_EQ(create(&otherDevice, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(create(&DSDEVID_DefaultPlayback, &ds, nullptr), DS_OK);
    ASSERT_NE(ds, nullptr);
    ds->Release();

    // A machine without sound: no object, an error, and nothing else happens.
    platform::setDefaultSoundBackend(platform::SoundBackendKind::NoDevice);
    ds = reinterpret_cast<IDirectSound*>(&recording);
    EXPECT_EQ(create(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    platform::setDefaultSoundBackend(platform::SoundBackendKind::OpenAL);
}
