// What a listener would hear from the scene's sound objects, recorded by OpenAL Soft's wave
// output: a source near the listener is audible, one beyond its maximum distance is silent.

#include "SoundTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <platform/ByteReader.h>
#include <platform/RegistryStore.h>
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

// Root mean square over both channels of the recorded 16-bit file; frames counted.
double loudness(std::size_t& frames) {
    std::ifstream in(g_recording, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::ByteReader r(bytes.data(), bytes.size());
    frames = 0;
    if (r.size() < 12)
        return 0.0;
    r.seek(12);
    while (r.canRead(8)) {
        const std::uint32_t id = r.u32le();
        std::uint32_t size = r.u32le();
        if (id == 0x61746164u) {
            if (size == 0 || !r.canRead(size))
                size = static_cast<std::uint32_t>(r.remaining());
            platform::ByteReader data = r.sub(size - size % 2);
            double sum = 0.0;
            std::size_t n = 0;
            while (data.canRead(2)) {
                const double s = data.i16le();
                sum += s * s;
                ++n;
            }
            frames = n / 2;
            return n ? std::sqrt(sum / n) : 0.0;
        }
        if (!r.canRead(size + (size & 1)))
            break;
        r.skip(size + (size & 1));
    }
    return 0.0;
}

// One sound object at `distance` millimetres ahead of the listener, played for a while.
double hear(float distance, std::int32_t maxDistance, std::size_t& frames) {
    std::filesystem::remove(g_recording);
    GameFolder game;
    game.write("sound/PROBE/tone.wav", ToneWave(22050, 22050));
    IDirectSound* ds = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    if (!ds)
        return -1.0;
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
        // Until the recording holds four tenths of a second (22050 stereo 16-bit frames a second
        // after a 44-byte header), however slowly a loaded machine mixes.
        const std::uintmax_t enough = 44 + 8820 * 4;
        auto written = [] {
            std::error_code ec;
            const std::uintmax_t size = std::filesystem::file_size(g_recording, ec);
            return ec ? 0 : size;
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            manager.UpdateListener(0, 20000);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (written() < enough && std::chrono::steady_clock::now() < end);
        EXPECT_GE(written(), enough) << "the wave output wrote too little";
        g_RenderContext = RENDERCONTEXT{};
    }
    ds->Release(); // the last reference closes the device and completes the file
    const double rms = loudness(frames);
    std::printf("source at %g mm, maximum %d mm: %zu frames, RMS %.1f\n", distance, maxDistance, frames, rms);
    return rms;
}

} // namespace

TEST(OpenAlWave, NearSourceIsAudibleAndOneBeyondItsMaximumDistanceIsSilent) {
    if (!platform::openAlDeviceAvailable())
        GTEST_SKIP() << "OpenAL Soft opens no device here";
    platform::ScopedMemoryRegistry registry;
    std::size_t frames = 0;
    const double near = hear(2000.0f, 100000, frames);
    ASSERT_GT(frames, 2205u) << "less than a tenth of a second was recorded";
    EXPECT_GT(near, 300.0);
    const double far = hear(50000.0f, 10000, frames);
    ASSERT_GT(frames, 2205u);
    EXPECT_LT(far, 1.0);
}
