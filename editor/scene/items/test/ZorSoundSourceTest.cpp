// Sound sources: the volume and pitch scales, and finding and reading WAV files of the game
// folder (confined to it, matched without regard to case).

#include "DeepPath.h"
#include "SoundTestSupport.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <platform/SoundSystem.h>
#include <scene/RenderContext.h>
#include <scene/RifAccess.h>
#include <scene/TextureImages.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSoundObject.h>
#include <sys/stat.h>

using namespace itemtest;
using platform::RecordedVoice;
using platform::SoundBackendKind;
using platform::SoundRecording;

TEST(SoundScales, VolumeAndPitchConversions) {
    const struct {
        std::uint32_t volume;
        LONG ds;
        std::uint32_t back;
    } volumes[] = {{127, 0, 127}, {0, -10000, 0}, {1, -2103, 1}, {64, -297, 64}, {500, 0, 127}};
    for (const auto& v : volumes) {
        EXPECT_EQ(CZorSoundSource::VolumeToDirectSound(v.volume), v.ds) << v.volume;
        EXPECT_EQ(CZorSoundSource::VolumeFromDirectSound(v.ds), v.back) << v.volume;
    }
    EXPECT_EQ(CZorSoundSource::FrequencyForPitch(22050, 768), 22050u);
    EXPECT_EQ(CZorSoundSource::FrequencyForPitch(22050, 1536), 44100u);
    EXPECT_EQ(CZorSoundSource::FrequencyForPitch(22050, 0xFFFFFFFF), 100000u); // no overflow, limited
    EXPECT_EQ(CZorSoundSource::FrequencyForPitch(22050, 0), 100u);
    EXPECT_EQ(CZorSoundSource::PitchForFrequency(44100, 22050), 1536u);
    EXPECT_EQ(CZorSoundSource::PitchForFrequency(44100, 0), 0u);
}

TEST_F(SoundTest, WaveFilesAreFoundCaseInsensitivelyAndConfined) {
    struct Case {
        const char* folder;
        const char* file;
        DWORD bytes; // 0: refused
    } cases[] = {
        {"Sounds\\Level1", "b.wav", 4000}, // no prefix: it starts with SOUND
        {"level2", "HUM.WAV", 1000},       // sound\LEVEL2, a LIST chunk before the data
        {"level1", "b.wav", 0},            // sound\LEVEL1 does not exist
        {"Sounds\\Level1", "..\\..\\..\\etc\\passwd", 0},
        {"..\\..", "b.wav", 0},
        {"Sounds", "/etc/passwd", 0},
        {"Sounds\\Level1", "missing.wav", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.file);
        IDirectSoundBuffer* buffer = LoadWaveSound(ds, c.folder, c.file);
        EXPECT_EQ(buffer != nullptr, c.bytes != 0);
        if (!buffer)
            continue;
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        buffer->GetCaps(&caps);
        EXPECT_EQ(caps.dwBufferBytes, c.bytes);
        buffer->Release();
    }
    EXPECT_EQ(LoadWaveSound(nullptr, "Sounds", "b.wav"), nullptr);
}

namespace {

// A locale whose case rules reach past ASCII (Latin-1's upper-cases "\xfc" to "\xdc") for the
// character classes while it lives: the system's own when it has one, else one made for the
// test. Not set when neither can be had.
class LatinLocale {
public:
    LatinLocale() : m_before(std::setlocale(LC_CTYPE, nullptr)) {
        for (const char* name : {"de_DE.ISO-8859-1", "en_US.ISO-8859-1"})
            if (std::setlocale(LC_CTYPE, name))
                return;
        m_folder = std::filesystem::temp_directory_path() / ("qm-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        const std::string make =
            "localedef -i de_DE -f ISO-8859-1 '" + (m_folder / "latin").string() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0 && !std::filesystem::exists(m_folder / "latin"))
            return;
        ::setenv("LOCPATH", m_folder.c_str(), 1);
        std::setlocale(LC_CTYPE, "latin");
    }
    ~LatinLocale() {
        std::setlocale(LC_CTYPE, m_before.c_str());
        if (!m_folder.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ec;
            std::filesystem::remove_all(m_folder, ec);
        }
    }
    bool active() const { return std::toupper(0xfc) == 0xdc; }

private:
    std::string m_before;
    std::filesystem::path m_folder;
};

} // namespace

// The sound folder a level names is found as the level spells it, whatever case rules the locale
// has: only A to Z are folded, as for every name of the game folder.
TEST_F(SoundTest, ASoundFolderOutsideAsciiIsFoundUnderAnyLocale) {
    game.write("sound/Gr\xc3\xbcn/B.WAV", ToneWave(22050, 300));
    game.write("SoundFX/\xc3\xa9t\xc3\xa9/hum.wav", ToneWave(22050, 200));
    const LatinLocale latin;
    if (!latin.active())
        GTEST_SKIP() << "no locale with Latin-1 case rules can be had here";
    const struct {
        const char* folder;
        DWORD bytes;
    } cases[] = {{"Gr\xfcn", 600}, {"gr\xfcn", 600}, {"soundfx\\\xe9t\xe9", 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        IDirectSoundBuffer* buffer = LoadWaveSound(ds, c.folder, c.bytes == 600 ? "b.wav" : "hum.wav");
        ASSERT_NE(buffer, nullptr);
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        buffer->GetCaps(&caps);
        EXPECT_EQ(caps.dwBufferBytes, c.bytes);
        buffer->Release();
    }
}

// A game folder deep in the file system (600 and 3000 bytes, past any fixed path buffer) holds
// its sounds as any other does.
TEST_F(SoundTest, WaveFilesAreFoundBelowAGameFolderOfAnyLength) {
    for (const std::size_t bytes : {std::size_t(600), std::size_t(3000)}) {
        SCOPED_TRACE(bytes);
        const std::filesystem::path deep =
            testsupport::DeepPath((game.path() / std::to_string(bytes)).string(), bytes);
        game.write((deep.lexically_relative(game.path()) / "Sounds" / "Level1" / "B.WAV").string(),
                   ToneWave(22050, 700));
        SetSceneGameFolder(deep.string());
        IDirectSoundBuffer* buffer = LoadWaveSound(ds, "Sounds\\Level1", "b.wav");
        ASSERT_NE(buffer, nullptr);
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        buffer->GetCaps(&caps);
        EXPECT_EQ(caps.dwBufferBytes, 1400u);
        buffer->Release();
    }
    SetSceneGameFolder(game.path().string());
}

// Wave names from a level that lead to a folder (an empty or "." name), a FIFO or a device give
// no sound, at once and without an exception.
TEST_F(SoundTest, WaveNamesOfFoldersFifosAndDevicesGiveNoSound) {
    const std::filesystem::path level1 = game.path() / "sounds" / "level1";
    ASSERT_EQ(::mkfifo((level1 / "pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directories(level1 / "folder.wav");
    const struct {
        const char* folder;
        const char* file;
    } cases[] = {
        {"Sounds\\Level1", ""},
        {"Sounds\\Level1", "."},
        {"Sounds", "level1"},
        {"", ""},
        {"Sounds\\Level1", "pipe.wav"},
        {"Sounds\\Level1", "PIPE.WAV"},
        {".", "."},
        {"Sounds\\Level1", "folder.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " | " + c.file);
        EXPECT_EQ(LoadWaveSound(ds, c.folder, c.file), nullptr);
    }
}

TEST_F(SoundTest, MalformedWaveFilesGiveNoSound) {
    Bytes notRiff = ToneWave(22050, 10);
    notRiff[0] = 'X';
    Bytes truncated = ToneWave(22050, 100);
    truncated.resize(60);
    Bytes noData = ToneWave(22050, 10);
    noData.resize(36);
    const std::pair<const char*, Bytes> files[] = {
        {"a.wav", notRiff}, {"b.wav", truncated}, {"c.wav", noData}};
    for (const auto& [name, bytes] : files) {
        game.write(std::string("sound/BAD/") + name, bytes);
        EXPECT_EQ(LoadWaveSound(ds, "bad", name), nullptr) << name;
    }
}

// A level names its sounds in Windows-1252; a game folder copied from Windows spells them in
// UTF-8. Either spelling on disk is found.
TEST_F(SoundTest, ALevelsWaveNameFindsItsFileUnderItsBytesOrItsUtf8Spelling) {
    game.write("sound/Gr\xc3\xa4"
               "ber/T\xc3\xbcr.wav",
               ToneWave(22050, 300));
    game.write("sound/LEVEL2/Gl\xf6"
               "ck.wav",
               ToneWave(22050, 200));
    const struct {
        const char* folder;
        const char* file;
        DWORD bytes;
    } cases[] = {
        {"Gr\xe4"
         "ber",
         "T\xfcr.wav", 600},
        {"GR\xe4"
         "BER",
         "t\xfcr.WAV", 600},
        {"level2",
         "Gl\xf6"
         "ck.wav",
         400},
        {"level2",
         "Gl\xc3\xb6"
         "ck.wav",
         0}, // UTF-8 bytes in a level are not guessed back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        IDirectSoundBuffer* buffer = LoadWaveSound(ds, c.folder, c.file);
        ASSERT_EQ(buffer != nullptr, c.bytes != 0);
        if (!buffer)
            continue;
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        buffer->GetCaps(&caps);
        EXPECT_EQ(caps.dwBufferBytes, c.bytes);
        buffer->Release();
    }
}
