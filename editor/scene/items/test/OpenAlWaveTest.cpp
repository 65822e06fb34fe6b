// What a listener would hear from the scene's sound objects, recorded by OpenAL Soft's wave
// output: a source near the listener is audible, one beyond its maximum distance is silent.

#include "SoundTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <platform/ByteReader.h>
#include <platform/RegistryStore.h>
#include <platform/RegularFile.h>
#include <platform/SoundSystem.h>
#include <scene/RenderContext.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <thread>
#include <unistd.h>

using namespace itemtest;

namespace {

std::filesystem::path g_folder;
std::filesystem::path g_recording;

struct WaveOutput : ::testing::Environment {
    void SetUp() override {
        g_folder = std::filesystem::temp_directory_path() / ("qm-items-wave-" + std::to_string(getpid()));
        std::filesystem::create_directories(g_folder);
        g_recording = g_folder / "heard.wav";
        const auto conf = g_folder / "alsoft.conf";
        std::ofstream(conf) << "[general]\nchannels = stereo\nfrequency = 22050\nsample-type = int16\n"
                               "hrtf = false\nstereo-mode = speakers\ndither = false\n[wave]\nfile = "
                            << g_recording.string() << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(g_folder); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WaveOutput);

// The loudness of the recorded 16-bit stereo file: the root mean square over both channels of
// its loudest whole tenth of a second, so that the silence the device wrote before the source started
// (however long a loaded machine took to get there) does not thin out what was heard.
struct Heard {
    std::size_t frames = 0;
    double rms = 0.0;
};
Heard loudness() {
    constexpr std::size_t kWindowFrames = 2205;
    std::vector<std::uint8_t> bytes;
    Heard heard;
    if (!platform::readRegularFile(g_recording, bytes) || bytes.size() < 12)
        return heard;
    platform::ByteReader r(bytes.data(), bytes.size());
    r.seek(12);
    while (r.canRead(8)) {
        const std::uint32_t id = r.u32le();
        std::uint32_t size = r.u32le();
        if (id == 0x61746164u) {
            if (size == 0 || !r.canRead(size))
                size = static_cast<std::uint32_t>(r.remaining());
            platform::ByteReader data = r.sub(size - size % 4);
            double window = 0.0;
            while (data.canRead(4)) {
                const double left = data.i16le(), right = data.i16le();
                window += left * left + right * right;
                if (++heard.frames % kWindowFrames == 0) {
                    heard.rms = std::max(heard.rms, std::sqrt(window / (2.0 * kWindowFrames)));
                    window = 0.0;
                }
            }
            return heard;
        }
        if (!r.canRead(size + (size & 1)))
            break;
        r.skip(size + (size & 1));
    }
    return heard;
}

// Waits until the looping buffer has played `bytes` in all, its play cursor followed through its
// wraps: what it played has been mixed, and reaches the file before the device closes. False
// only when a deadline far beyond any loaded machine's pace passes first.
bool waitPlayed(IDirectSoundBuffer* buffer, DWORD bytes, const std::function<void()>& between) {
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    if (buffer->GetCaps(&caps) != DS_OK || caps.dwBufferBytes == 0)
        return false;
    auto cursor = [buffer] {
        DWORD play = 0, write = 0;
        buffer->GetCurrentPosition(&play, &write);
        return play;
    };
    DWORD last = cursor(), played = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (played < bytes) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        between();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const DWORD now = cursor();
        played += now >= last ? now - last : caps.dwBufferBytes - last + now;
        last = now;
    }
    return true;
}

// One sound object at `distance` millimetres ahead of the listener, played for a while.
Heard hear(float distance, std::int32_t maxDistance) {
    std::filesystem::remove(g_recording);
    GameFolder game;
    game.write("sound/PROBE/tone.wav", ToneWave(22050, 22050));
    IDirectSound* ds = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    if (!ds)
        return {};
    {
        CZorSoundManager manager;
        EXPECT_TRUE(manager.Init(ds));
        auto* object = new CZorSoundObject();
        const float at[3] = {0, 0, distance};
        EXPECT_TRUE(object->Create(ds, "probe", "tone.wav", true));
        object->SetVolumePitch(127, 768);
        object->SetParams(at, maxDistance, 1000, 0);
        manager.AddObject(object);
        float camera[3] = {0, 0, 0}, front[3] = {0, 0, 1}, velocity[3] = {0, 0, 0}, top[3] = {0, -1, 0};
        g_RenderContext.pCameraPosition = camera;
        g_RenderContext.pViewDirection = front;
        g_RenderContext.pVelocity = velocity;
        g_RenderContext.pListenerTop = top;
        // Started directly, so the sound beyond its range plays too and the 3D muting is heard.
        object->m_pBuffer->Play(0, 0, DSBPLAY_LOOPING);
        // Until the source has played four tenths of a second (8820 mono 16-bit samples), however
        // slowly a loaded machine gets there.
        EXPECT_TRUE(waitPlayed(object->m_pBuffer, 8820 * 2, [&manager] { manager.UpdateListener(0, 20000); }))
            << "the source did not play";
        g_RenderContext = RENDERCONTEXT{};
    }
    ds->Release(); // the last reference closes the device and completes the file
    const Heard heard = loudness();
    std::printf("source at %g mm, maximum %d mm: %zu frames, loudest tenth of a second RMS %.1f\n", distance,
                maxDistance, heard.frames, heard.rms);
    return heard;
}

} // namespace

TEST(OpenAlWave, NearSourceIsAudibleAndOneBeyondItsMaximumDistanceIsSilent) {
    if (!platform::openAlDeviceAvailable())
        GTEST_SKIP() << "OpenAL Soft opens no device here";
    platform::ScopedMemoryRegistry registry;
    const Heard near = hear(2000.0f, 100000);
    ASSERT_GT(near.frames, 2205u) << "less than a tenth of a second was recorded";
    EXPECT_GT(near.rms, 300.0);
    const Heard far = hear(50000.0f, 10000);
    ASSERT_GT(far.frames, 2205u);
    EXPECT_LT(far.rms, 1.0);
}
