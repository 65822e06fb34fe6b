// A machine without any sound output: creation fails cleanly and says why.

#include "SoundTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Before any test runs, points OpenAL Soft at a driver name that the tests expect no backend to
// match, and at an empty configuration, so no output device can be opened.
struct NoOutput : ::testing::Environment {
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "no-such-output", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
    }
};
// Registering during static initialisation lets Google Test run SetUp before the first test, and
// so before any OpenAL call. Google Test owns the environment from here on.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new NoOutput);

} // namespace

TEST(NoSoundDevice, CreationGivesNullAndNoDriver) {
    EXPECT_FALSE(platform::openAlDeviceAvailable());
    // Two attempts show the failure repeats rather than only hitting the first creation. The
    // out-pointer is seeded with a non-null address so the check proves it is cleared.
    for (int attempt = 0; attempt < 2; ++attempt) {
        IDirectSound* ds = reinterpret_cast<IDirectSound*>(&attempt);
        EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
        EXPECT_EQ(ds, nullptr);
    }
}
