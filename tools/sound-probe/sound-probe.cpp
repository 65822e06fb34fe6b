// sound-probe: plays a WAV file through a level sound object at a position relative to the
// listener for a while, the way game mode does (sound manager, listener at the origin looking
// along +z with its top along -y, millimetres). With OpenAL Soft's wave output
// (ALSOFT_DRIVERS=wave) what would be heard ends up in a file; --report reads that file back
// once the device is closed and prints its loudness.
//
//   sound-probe [options] FILE.wav X Y Z
//     --time MS            how long to play, at most a day (default 1000)
//     --max-distance MM    the sound's maximum distance (default 100000)
//     --min-distance MM    its minimum distance (default 1000)
//     --volume 0..127      (default 127)
//     --pitch P            768 = the file's own frequency (default 768)
//     --report RECORDING   after playing, print "frames N rms R" of the recorded WAV file
//   sound-probe --make-tone FILE.wav
//     writes a one-second 22050 Hz 16-bit mono test tone and exits

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <packwell/AtomicFile.h>
#include <platform/ByteReader.h>
#include <platform/DirectSound.h>
#include <platform/RegularFile.h>
#include <scene/RenderContext.h>
#include <scene/TextureImages.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <string>
#include <thread>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <unistd.h>
#include <vector>

namespace {

const toolcli::Program kProgram{
    "sound-probe", "usage: sound-probe [--time MS] [--max-distance MM] [--min-distance MM] [--volume V]\n"
                   "                   [--pitch P] [--report RECORDING] FILE.wav X Y Z\n"
                   "       sound-probe --make-tone OUT.wav\n"
                   "Plays FILE.wav through a level sound object at X Y Z (millimetres) from the listener,\n"
                   "or, with --report, writes what would be heard and prints its loudness.\n"
                   "  --time MS          how long to play, 0 to 86400000 (default 1000)\n"
                   "  --max-distance MM  --min-distance MM  the sound's range (default 100000, 1000)\n"
                   "  --volume V         0 to 127 (default 127)\n"
                   "  --pitch P          0 to 1000000 (default 768)\n"
                   "  --report FILE      record through OpenAL Soft's wave output into FILE\n"
                   "  --make-tone OUT    writes a test tone to OUT and ends\n"
                   "  --help, --version\n"};

// A day: the longest --time taken.
constexpr double kLongestTimeMs = 86400000;

bool number(const char* text, double& out) {
    return toolcli::parseNumber(text, out);
}

// Loudness of a 16-bit PCM file: root mean square over all samples, and the frame count.
bool measure(const std::filesystem::path& file, std::size_t& frames, double& rms) {
    std::vector<std::uint8_t> bytes;
    if (!platform::readRegularFile(file, bytes))
        return false;
    try {
        platform::ByteReader r(bytes.data(), bytes.size());
        r.seek(12);
        std::uint32_t channels = 2;
        while (r.canRead(8)) {
            const std::uint32_t id = r.u32le();
            std::uint32_t size = r.u32le();
            if (id == 0x20746D66u && size >= 4) { // "fmt "
                platform::ByteReader fmt = r.slice(r.position(), size);
                fmt.skip(2);
                channels = std::max<std::uint32_t>(1, fmt.u16le());
            }
            if (id == 0x61746164u) { // "data"; a size never filled in runs to the end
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
                frames = n / channels;
                rms = n ? std::sqrt(sum / n) : 0.0;
                return true;
            }
            if (!r.canRead(size + (size & 1)))
                break;
            r.skip(size + (size & 1));
        }
    } catch (const platform::ReadError&) {
    }
    return false;
}

// A new folder only this process can enter, under $TMPDIR (or /tmp); empty on failure.
std::filesystem::path makePrivateFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string name = (base / "sound-probe-XXXXXX").string();
    if (!::mkdtemp(name.data()))
        return {};
    return name;
}

// Creates `path` anew (never through an existing name or link) and writes `bytes` to it.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

// A one-second test tone, loud enough to be measured far above the noise floor.
bool writeTone(const char* path) {
    const std::uint32_t rate = 22050, samples = 22050, dataBytes = samples * 2;
    std::vector<std::uint8_t> file;
    auto u32 = [&file](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&file](std::uint16_t v) {
        file.push_back(static_cast<std::uint8_t>(v));
        file.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    u32(0x46464952); // "RIFF"
    u32(36 + dataBytes);
    u32(0x45564157); // "WAVE"
    u32(0x20746D66); // "fmt "
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    u32(0x61746164); // "data"
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000.0 * std::sin(i * 0.25))));
    // Whole or not at all, as every tool writes: a full disk leaves no cut file and says why.
    if (packwell::writeFileAtomically(path, file, true) == packwell::WriteResult::Written)
        return true;
    std::fprintf(stderr, "sound-probe: cannot write %s: %s\n", path, std::strerror(errno));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    double time = 1000, maxDistance = 100000, minDistance = 1000, volume = 127, pitch = 768;
    std::string report;
    std::string tone;
    toolcli::Parser args(kProgram, argc, argv,
                         {{"time", required_argument, nullptr, 't'},
                          {"max-distance", required_argument, nullptr, 'M'},
                          {"min-distance", required_argument, nullptr, 'm'},
                          {"volume", required_argument, nullptr, 'v'},
                          {"pitch", required_argument, nullptr, 'p'},
                          {"report", required_argument, nullptr, 'r'},
                          {"make-tone", required_argument, nullptr, 'T'}},
                         true);
    for (int opt; (opt = args.next()) != -1;) {
        double* target = opt == 't'   ? &time
                         : opt == 'M' ? &maxDistance
                         : opt == 'm' ? &minDistance
                         : opt == 'v' ? &volume
                         : opt == 'p' ? &pitch
                                      : nullptr;
        if (target && !number(args.value(), *target))
            return args.fail(std::string("not a number: '") + args.value() + "'");
        if (opt == 'r')
            report = args.value();
        if (opt == 'T')
            tone = args.value();
    }
    if (args.finished())
        return args.exitCode();
    const std::vector<std::string> positional = args.operands();
    if (!tone.empty()) {
        if (!positional.empty())
            return args.fail("--make-tone takes no other operands");
        if (const std::string refused = toolcli::outputRefused(tone); !refused.empty()) {
            std::fprintf(stderr, "sound-probe: %s\n", refused.c_str());
            return 1;
        }
        return writeTone(tone.c_str()) ? 0 : 1;
    }
    double position[3];
    if (positional.size() != 4)
        return args.fail("FILE.wav X Y Z are needed");
    for (int axis = 0; axis < 3; ++axis)
        if (!number(positional[1 + axis].c_str(), position[axis]))
            return args.fail("not a number: '" + positional[1 + axis] + "'");
    // Each within what it is converted to below: whole milliseconds for the clock, 32 bits for
    // the sound object's numbers.
    if (time < 0 || time > kLongestTimeMs || volume < 0 || volume > 127 || pitch < 0 || pitch > 1e6 ||
        std::abs(maxDistance) > 2e9 || std::abs(minDistance) > 2e9)
        return args.fail("a value is out of range");

    // The sound object loads from "<game folder>\sound\<folder>\<file>": the file is copied
    // into a game folder of that shape, made fresh and private (mkdtemp, mode 0700), so that
    // nothing planted beforehand under a guessable name can take its place.
    const std::filesystem::path source(positional[0]);
    std::vector<std::uint8_t> wave;
    if (const auto read = platform::readRegularFile(source, wave); !read) {
        std::fprintf(stderr, "sound-probe: %s\n", read.describe(source).c_str());
        return 1;
    }
    std::error_code ec;
    const std::filesystem::path game = makePrivateFolder();
    if (game.empty()) {
        std::fprintf(stderr, "sound-probe: cannot make a temporary folder: %s\n", std::strerror(errno));
        return 1;
    }
    std::filesystem::create_directories(game / "sound" / "probe", ec);
    if (ec || !writeFile(game / "sound" / "probe" / source.filename(), wave)) {
        std::fprintf(stderr, "sound-probe: cannot copy %s into %s: %s\n", positional[0].c_str(), game.c_str(),
                     ec ? ec.message().c_str() : std::strerror(errno));
        std::filesystem::remove_all(game, ec);
        return 1;
    }
    SetSceneGameFolder(game.string());

    int result = 0;
    IDirectSound* ds = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &ds, nullptr)) || !ds) {
        std::fprintf(stderr, "sound-probe: no sound device\n");
        result = 1;
    } else {
        CZorSoundManager manager;
        auto* object = new CZorSoundObject();
        const float at[3] = {float(position[0]), float(position[1]), float(position[2])};
        const bool loaded = manager.Init(ds) && object->Create(ds, "probe", source.filename().c_str(), true);
        object->SetVolumePitch(static_cast<std::uint32_t>(volume), static_cast<std::uint32_t>(pitch));
        object->SetParams(at, static_cast<std::int32_t>(maxDistance), static_cast<std::int32_t>(minDistance),
                          0);
        manager.AddObject(object);
        if (!loaded) {
            std::fprintf(stderr, "sound-probe: %s is not a sound the level could play\n",
                         positional[0].c_str());
            result = 1;
        } else {
            float camera[3] = {0, 0, 0}, front[3] = {0, 0, 1}, velocity[3] = {0, 0, 0}, top[3] = {0, -1, 0};
            g_RenderContext.pCameraPosition = camera;
            g_RenderContext.pViewDirection = front;
            g_RenderContext.pVelocity = velocity;
            g_RenderContext.pListenerTop = top;
            // Started whatever the range, so what the 3D settings make of it is heard.
            object->m_pBuffer->Play(0, 0, DSBPLAY_LOOPING);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(time));
            do {
                manager.UpdateListener(0, 20000);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } while (std::chrono::steady_clock::now() < end);
            manager.StopAll();
            g_RenderContext = RENDERCONTEXT{};
            std::printf("played %s at (%g, %g, %g) mm for %g ms\n", source.filename().c_str(), position[0],
                        position[1], position[2], time);
        }
    }
    if (ds)
        ds->Release(); // the last reference closes the device (and completes a wave recording)
    std::filesystem::remove_all(game, ec);
    if (result == 0 && !report.empty()) {
        std::size_t frames = 0;
        double rms = 0.0;
        if (!measure(report, frames, rms)) {
            std::fprintf(stderr, "sound-probe: no recording in %s\n", report.c_str());
            return 1;
        }
        std::printf("frames %zu rms %.1f\n", frames, rms);
    }
    return result;
}
