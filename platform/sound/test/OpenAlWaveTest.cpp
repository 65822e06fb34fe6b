// What a listener would hear, recorded by OpenAL Soft's wave output: a sound near the listener
// is audible, one beyond its maximum distance is silent, and a sound on the right is louder in
// the right channel (DirectSound's left-handed x axis points right).

#include "OpenAlTestSupport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <platform/ByteReader.h>
#include <unistd.h>

using namespace soundtest;

using platform::ByteReader;

namespace {

std::filesystem::path g_folder;
std::filesystem::path g_recordingFile;

struct WaveOutput : ::testing::Environment {
    void SetUp() override {
        g_folder = std::filesystem::temp_directory_path() / ("qm-sound-wave-" + std::to_string(getpid()));
        std::filesystem::create_directories(g_folder);
        g_recordingFile = g_folder / "heard.wav";
        const auto conf = g_folder / "alsoft.conf";
        std::ofstream(conf) << "[general]\nchannels = stereo\nfrequency = 22050\nsample-type = int16\n"
                               "hrtf = false\nstereo-mode = speakers\ndither = false\n[wave]\nfile = "
                            << g_recordingFile.string() << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(g_folder); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WaveOutput);

struct Loudness {
    double left = 0.0, right = 0.0;
    std::size_t frames = 0;
};

// The root mean square of each channel of the recorded 16-bit stereo file.
Loudness measure(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    platform::ByteReader r(bytes.data(), bytes.size());
    Loudness out;
    if (r.size() < 12)
        return out;
    r.seek(12);
    while (r.canRead(8)) {
        const std::uint32_t id = r.u32le();
        std::uint32_t size = r.u32le();
        if (id == 0x61746164u) { // "data"
            // A size the writer never filled in means "to the end of the file".
            if (size == 0 || !r.canRead(size))
                size = static_cast<std::uint32_t>(r.remaining());
            ByteReader data = r.sub(size - size % 4);
            double sl = 0.0, sr = 0.0;
            while (data.canRead(4)) {
                const double l = data.i16le(), rr = data.i16le();
                sl += l * l;
                sr += rr * rr;
                ++out.frames;
            }
            if (out.frames) {
                out.left = std::sqrt(sl / out.frames);
                out.right = std::sqrt(sr / out.frames);
            }
            return out;
        }
        if (!r.canRead(size + (size & 1)))
            break;
        r.skip(size + (size & 1));
    }
    return out;
}

// Plays a looping tone at `position` (listener at the origin, facing +z, top +y unless told
// otherwise) for a while, closes the device and measures what was written.
Loudness hear(D3DVECTOR position, float maxDistance, D3DVECTOR front = {0, 0, 1}, D3DVECTOR top = {0, 1, 0}) {
    std::filesystem::remove(g_recordingFile);
    IDirectSound* ds = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    if (!ds)
        return {};
    IDirectSound3DListener* listener = setUpListener(ds);
    IDirectSoundBuffer* buffer = toneBuffer(ds, 0.5);
    auto* b3d = query<IDirectSound3DBuffer>(buffer, IID_IDirectSound3DBuffer);
    EXPECT_NE(b3d, nullptr);
    if (b3d) {
        EXPECT_EQ(b3d->SetMinDistance(1.0f, DS3D_DEFERRED), DS_OK);
        EXPECT_EQ(b3d->SetMaxDistance(maxDistance, DS3D_DEFERRED), DS_OK);
        EXPECT_EQ(b3d->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED), DS_OK);
        EXPECT_EQ(listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, DS3D_DEFERRED),
                  DS_OK);
        EXPECT_EQ(listener->CommitDeferredSettings(), DS_OK);
        EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        // Four tenths of a second of the tone (22050 samples of two bytes a second) have been mixed.
        EXPECT_TRUE(waitPlayed(buffer, 22050, 8820 * 2, [] {}));
        b3d->Release();
    }
    buffer->Release();
    listener->Release();
    ds->Release(); // the last reference: the device closes and the file is complete
    const Loudness heard = measure(g_recordingFile);
    std::printf("source (%g %g %g), max distance %g: %zu frames, RMS left %.1f right %.1f\n", position.x,
                position.y, position.z, maxDistance, heard.frames, heard.left, heard.right);
    return heard;
}

} // namespace

TEST(WaveOutput, NearSoundIsHeardAndOneBeyondMaximumDistanceIsNot) {
    const Loudness near = hear({0.0f, 0.0f, 2.0f}, 100.0f);
    ASSERT_GT(near.frames, 2205u) << "less than a tenth of a second was recorded";
    EXPECT_GT(near.left, 300.0);
    EXPECT_GT(near.right, 300.0);
    EXPECT_NEAR(near.left / near.right, 1.0, 0.1); // straight ahead: both sides alike

    const Loudness far = hear({0.0f, 0.0f, 50.0f}, 10.0f);
    ASSERT_GT(far.frames, 2205u);
    EXPECT_LT(far.left, 1.0);
    EXPECT_LT(far.right, 1.0);
}

TEST(WaveOutput, RightIsRightAndLeftIsLeft) {
    const Loudness right = hear({3.0f, 0.0f, 0.0f}, 100.0f);
    EXPECT_GT(right.right, 300.0);
    EXPECT_GT(right.right, 3.0 * right.left);

    const Loudness left = hear({-3.0f, 0.0f, 0.0f}, 100.0f);
    EXPECT_GT(left.left, 300.0);
    EXPECT_GT(left.left, 3.0 * left.right);

    // The level editor's listener has its top along -y (the game's y axis points down): there
    // +x lies on the listener's left, as it did under DirectSound.
    const Loudness upsideDown = hear({3.0f, 0.0f, 0.0f}, 100.0f, {0, 0, 1}, {0, -1, 0});
    EXPECT_GT(upsideDown.left, 300.0);
    EXPECT_GT(upsideDown.left, 3.0 * upsideDown.right);

    // Turned round to face -z: +x lies on the left too.
    const Loudness behind = hear({3.0f, 0.0f, 0.0f}, 100.0f, {0, 0, -1}, {0, 1, 0});
    EXPECT_GT(behind.left, 3.0 * behind.right);
}
