// Runs make-demo-game into a temporary folder and reads everything it wrote back through the
// libraries that will read it: Packwell for textures, archives and the game folder, the sound
// layer for the WAV files.

#include "DemoGame.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <packwell/Packwell.h>
#include <platform/GamePaths.h>
#include <platform/WaveFile.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// Runs the tool with the settings store pointed at `registryDir`; returns its exit status.
int runTool(const std::string& arguments, const fs::path& registryDir) {
    // The variable assignment in front of the command sets QUILLMERE_REGISTRY_DIR only for the
    // tool's process, so no test reaches the user's real settings store. Both output streams are
    // discarded to keep the gtest log readable.
    const std::string command = "QUILLMERE_REGISTRY_DIR=" + quoted(registryDir.string()) + " " +
                                quoted(MAKE_DEMO_GAME_PATH) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. A tool ended by a signal, or a shell
    // that could not run it, gives -1 here, which never equals the 0, 1 or 2 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same, with what the tool printed on stderr in `errors`.
int runToolReporting(const std::string& arguments, const fs::path& registryDir, std::string& errors) {
    // The capture file sits beside the registry folder, not inside it, so tests that expect the
    // registry folder never to be created are not misled by it.
    const fs::path errorFile = registryDir.parent_path() / "stderr.txt";
    const std::string command = "QUILLMERE_REGISTRY_DIR=" + quoted(registryDir.string()) + " " +
                                quoted(MAKE_DEMO_GAME_PATH) + " " + arguments + " >/dev/null 2>" +
                                quoted(errorFile.string());
    const int status = std::system(command.c_str());
    // Read before it is removed. If the tool printed nothing, `errors` ends up empty.
    const auto bytes = readAll(errorFile);
    errors.assign(bytes.begin(), bytes.end());
    fs::remove(errorFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every file and folder below `root` (links as links) with the content of the files.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    // The iterator does not follow directory links unless told to, so a linked folder is recorded
    // once as a link and its target's contents are never walked.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Checked first because is_regular_file and is_directory follow links and would otherwise
        // report the target's kind.
        if (entry.is_symlink()) {
            out[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            const auto bytes = readAll(entry.path());
            out[name] = std::string(bytes.begin(), bytes.end());
        } else {
            out[name] = "folder";
        }
    }
    return out;
}

// Game paths use backslashes. For example "walls\brick.rim" under the graphics folder becomes
// graphics/walls/brick.rim on disk.
fs::path native(const fs::path& folder, std::string gamePath) {
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    return folder / gamePath;
}

class DemoGameFolder : public ::testing::Test {
protected:
    // The tool runs once for the whole suite, into a folder named after the process id so
    // concurrent test binaries don't collide. Every test in the suite reads that one output and
    // first asserts the run succeeded.
    static void SetUpTestSuite() {
        s_root = fs::temp_directory_path() / ("demo-game-test-" + std::to_string(getpid()));
        fs::remove_all(s_root);
        fs::create_directories(s_root);
        s_game = s_root / "game";
        // No --register here, which is what the first test relies on to expect no settings store.
        s_status = runTool(quoted(s_game.string()), s_root / "registry");
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }

    static fs::path s_root, s_game;
    static int s_status;
};
fs::path DemoGameFolder::s_root, DemoGameFolder::s_game;
// Starts as a failing status, so a test that somehow ran without the suite setup fails its first
// assertion.
int DemoGameFolder::s_status = -1;

TEST_F(DemoGameFolder, WritesAFolderWithoutTouchingTheSettings) {
    ASSERT_EQ(s_status, 0);
    EXPECT_TRUE(fs::is_directory(s_game / "graphics"));
    // Without --register the settings store is never created.
    EXPECT_FALSE(fs::exists(s_root / "registry"));
}

TEST_F(DemoGameFolder, StandInExecutableIsFoundWhateverTheCase) {
    ASSERT_EQ(s_status, 0);
    // All three spellings must resolve to the single lower-case file the tool wrote, so
    // platform::findFile has to match names without regard to case.
    for (const char* name : {"zor.exe", "ZOR.EXE", "Zor.exe"}) {
        const auto found = platform::findFile(s_game, name);
        ASSERT_TRUE(found.has_value()) << name;
        EXPECT_EQ(found->filename(), "zor.exe");
    }
    const auto perms = fs::status(s_game / "zor.exe").permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    const auto script = readAll(s_game / "zor.exe");
    // The first ten bytes must be a /bin/sh shebang line, so the executable-bit check above means
    // something on this platform.
    EXPECT_EQ(std::string(script.begin(), script.begin() + 10), "#!/bin/sh\n");
}

TEST_F(DemoGameFolder, EveryTextureReadsBackWithItsSizeAndPalette) {
    ASSERT_EQ(s_status, 0);
    std::set<std::size_t> sizes;
    for (const demo::TextureInfo& texture : demo::demoTextures()) {
        SCOPED_TRACE(texture.name);
        const auto bytes = readAll(native(s_game / "graphics", texture.name));
        ASSERT_FALSE(bytes.empty());
        RIMFILEINFO info{};
        // dwSize is filled in before the call, in the Win32 manner of sized structures.
        info.dwSize = sizeof info;
        HRIM rim = GetRIMFileInfo(bytes.data(), static_cast<DWORD>(bytes.size()), &info);
        ASSERT_NE(rim, nullptr);
        // Both a null handle and INVALID_HRIM count as failure to parse.
        ASSERT_NE(rim, INVALID_HRIM);
        EXPECT_EQ(info.dwImages, 1u);
        EXPECT_EQ(info.images[0].dwWidth, texture.width);
        EXPECT_EQ(info.images[0].dwHeight, texture.height);
        // Powers of two, and an 8-bit palette as the game's textures have.
        EXPECT_EQ(texture.width & (texture.width - 1), 0u);
        EXPECT_EQ(texture.height & (texture.height - 1), 0u);
        EXPECT_LE(info.images[0].dwPlanes, 8u);
        EXPECT_LE(info.images[0].dwColors, 256u);
        // A real picture, not a flat fill.
        EXPECT_GE(info.images[0].dwColors, 8u);
        EXPECT_EQ(info.images[0].bMasked != 0, texture.transparent);
        if (texture.transparent) {
            EXPECT_EQ(info.images[0].dwTransparentColor, demo::kTransparentColour);
        }

        // Decoded pixels are what was drawn.
        std::vector<std::uint8_t> rgb(std::size_t(texture.width) * texture.height * 3);
        DWORD size = static_cast<DWORD>(rgb.size());
        ASSERT_EQ(DecompressRIM(rim, 1, RIM_GET_RGB, rgb.data(), &size), 1u);
        // The decoded picture must equal, byte for byte, what demo::drawTexture produces for the
        // same TextureInfo. Any change to the drawing code must therefore be matched by the
        // writer.
        EXPECT_EQ(rgb, demo::drawTexture(texture).rgb);
        if (texture.transparent) {
            // Some texels are see-through and some are not.
            std::size_t clear = 0;
            // Counts texels that decode to FF 00 FF. The count must be above zero and below the
            // texel total.
            for (std::size_t i = 0; i < rgb.size(); i += 3)
                clear += rgb[i] == 0xFF && rgb[i + 1] == 0 && rgb[i + 2] == 0xFF;
            EXPECT_GT(clear, 0u);
            EXPECT_LT(clear, rgb.size() / 3);
        }
        EXPECT_EQ(CloseRIMHandle(rim), 1u);
        sizes.insert(texture.width);
    }
    // Only widths are collected. Together the textures must use exactly the widths 64, 128 and
    // 256, no more and no fewer.
    EXPECT_EQ(sizes, (std::set<std::size_t>{64, 128, 256}));
}

TEST_F(DemoGameFolder, AnimationFramesDiffer) {
    ASSERT_EQ(s_status, 0);
    std::set<std::vector<std::uint8_t>> frames;
    // water1.rim to water4.rim are read into a set of contents, so identical frames collapse. A
    // size of 4 means all four differ.
    for (int i = 1; i <= 4; ++i)
        frames.insert(readAll(s_game / "graphics" / "anim" / ("water" + std::to_string(i) + ".rim")));
    EXPECT_EQ(frames.size(), 4u);
}

TEST_F(DemoGameFolder, IndexNamesArchivesHoldingEveryTexture) {
    ASSERT_EQ(s_status, 0);
    std::ifstream index(s_game / "fastfile" / "ffinfo.txt");
    ASSERT_TRUE(index);
    // Keyed by entry name. A name found in two archives would collapse into one key, which the
    // count check below would then catch.
    std::map<std::string, std::vector<std::uint8_t>> packed; // entry name -> data
    std::set<std::string> keys;
    std::string line;
    while (std::getline(index, line)) {
        SCOPED_TRACE(line);
        // Each line is a folder key and an archive file name separated by a semicolon. The key
        // must name a real folder under the game folder. The archive name must be a bare file name
        // inside fastfile.
        const auto semicolon = line.find(';');
        ASSERT_NE(semicolon, std::string::npos);
        const std::string key = line.substr(0, semicolon), archiveName = line.substr(semicolon + 1);
        EXPECT_TRUE(keys.insert(key).second) << "listed twice";
        EXPECT_TRUE(fs::is_directory(native(s_game, key)));
        EXPECT_EQ(archiveName.find_first_of("\\/"), std::string::npos);

        const fs::path archivePath = s_game / "fastfile" / archiveName;
        HFFL archive = CreateFFLFile(archivePath.c_str(), TRUE);
        ASSERT_NE(archive, INVALID_HFFL);
        FFLPOSITION position = GetFirstFFLFilePosition(archive);
        // A zero first position would mean an archive with no entries.
        EXPECT_NE(position, 0u);
        FFLFILE file{};
        while (GetNextFFLFile(&position, &file)) {
            const std::string name = file.pszName;
            // Entries carry their whole path, inside the folder the index line names.
            EXPECT_EQ(name.rfind(key + "\\", 0), 0u) << name;
            EXPECT_EQ(name.find('\\', key.size() + 1), std::string::npos) << name;
            const auto* data = static_cast<const std::uint8_t*>(file.pData);
            // The bytes are copied before CloseFFLFile, so the comparison below does not depend on
            // the archive staying open.
            packed[name] = std::vector<std::uint8_t>(data, data + file.dwSize);
        }
        EXPECT_EQ(CloseFFLFile(archive), 1u);
    }
    // Equal counts, plus every texture found below, mean the archives hold the textures and
    // nothing else.
    ASSERT_EQ(packed.size(), demo::demoTextures().size());
    for (const demo::TextureInfo& texture : demo::demoTextures()) {
        // Entry names carry the graphics prefix with a backslash, while texture names are relative
        // to graphics.
        const auto it = packed.find("graphics\\" + texture.name);
        ASSERT_NE(it, packed.end()) << texture.name;
        EXPECT_EQ(it->second, readAll(native(s_game / "graphics", texture.name))) << texture.name;
    }
}

TEST_F(DemoGameFolder, SoundsAreMonoSixteenBitPcm) {
    ASSERT_EQ(s_status, 0);
    for (const demo::SoundInfo& sound : demo::demoSounds()) {
        SCOPED_TRACE(sound.path);
        // Where a sound object with the folder text "demo" looks: "sound\DEMO\<file>".
        const std::string file = sound.path.substr(sound.path.rfind('\\') + 1);
        // The upper-case prefix only finds the files because findFile ignores case, as the
        // executable test also requires.
        const auto found = platform::findFile(s_game, std::string("SOUND\\DEMO\\") + file);
        ASSERT_TRUE(found.has_value());
        const auto bytes = readAll(*found);
        std::string error;
        const auto wave = platform::readWaveSound(bytes, error);
        ASSERT_TRUE(wave.has_value()) << error;
        // Format tag 1 is WAVE PCM.
        EXPECT_EQ(wave->format.wFormatTag, 1);
        EXPECT_EQ(wave->format.nChannels, 1);
        EXPECT_EQ(wave->format.nSamplesPerSec, demo::kSampleRate);
        EXPECT_EQ(wave->format.wBitsPerSample, 16);
        // 12 means the fmt chunk directly follows the RIFF header: "RIFF", the size and "WAVE" at
        // four bytes each.
        EXPECT_EQ(wave->fmtOffset, 12u);
        // Two bytes per mono sample. For example 0.5 seconds at 22050 Hz is 11025 samples, or
        // 22050 bytes.
        EXPECT_EQ(wave->dataSize, std::size_t(sound.seconds * demo::kSampleRate) * 2);
        // Audible but not clipped.
        std::int16_t peak = 0;
        for (std::size_t i = 0; i + 1 < wave->dataSize; i += 2) {
            // Samples are little-endian. The low byte is OR-ed with the high byte shifted by 8,
            // and the result is cast back to a signed 16-bit value.
            const auto s =
                static_cast<std::int16_t>(bytes[wave->dataOffset + i] | bytes[wave->dataOffset + i + 1] << 8);
            peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(s)));
        }
        // The peak must exceed 4000 and stay below 32767, the full-scale value.
        EXPECT_GT(peak, 4000);
        EXPECT_LT(peak, 32767);
    }
}

TEST_F(DemoGameFolder, SecondRunOverwritesWithTheSameContent) {
    ASSERT_EQ(s_status, 0);
    const fs::path again = s_root / "again";
    // Two runs into one fresh folder: the first creates it and the second overwrites it. Its files
    // must then match the suite's folder byte for byte, which also shows the output does not
    // depend on the folder's path. Only files present in the suite's folder are compared.
    ASSERT_EQ(runTool(quoted(again.string()), s_root / "registry"), 0);
    ASSERT_EQ(runTool(quoted(again.string()), s_root / "registry"), 0);
    for (const auto& entry : fs::recursive_directory_iterator(s_game)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path other = again / fs::relative(entry.path(), s_game);
        EXPECT_EQ(readAll(entry.path()), readAll(other)) << other;
    }
}

// The tool writes only into a folder it made, and never over a file changed since it wrote it:
// a designer's saved level or a game's own executable survive every run.
TEST(MakeDemoGame, LeavesFoldersAndFilesItDidNotMakeAlone) {
    const fs::path root = fs::temp_directory_path() / ("demo-game-keep-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path registry = root / "registry";
    auto write = [](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    };
    auto text = [](const fs::path& path) {
        const auto bytes = readAll(path);
        return std::string(bytes.begin(), bytes.end());
    };

    // A game folder of someone else's: refused and untouched, written only when forced.
    const fs::path game = root / "real-game";
    write(game / "zor.exe", "the real game");
    write(game / "levels" / "station.rif", "a level of the game");
    // Exit 1 is a refusal. A folder holding a zor.exe and no marker counts as someone's game, and
    // --register does not override that.
    EXPECT_EQ(runTool(quoted(game.string()), registry), 1);
    EXPECT_EQ(runTool(quoted(game.string()) + " --register", registry), 1);
    EXPECT_FALSE(fs::exists(registry)) << "a refused folder is not registered either";
    EXPECT_EQ(text(game / "zor.exe"), "the real game");
    EXPECT_EQ(text(game / "levels" / "station.rif"), "a level of the game");
    EXPECT_FALSE(fs::exists(game / demo::FolderRecord::kMarkerName));
    // --force writes over even the game's executable and leaves the marker behind.
    EXPECT_EQ(runTool(quoted(game.string()) + " --force", registry), 0);
    EXPECT_NE(text(game / "zor.exe"), "the real game");
    EXPECT_TRUE(fs::exists(game / demo::FolderRecord::kMarkerName));

    // A demo folder: a level the designer saved is kept, a deleted texture comes back, the
    // rest is written again as it was.
    const fs::path demoFolder = root / "demo";
    ASSERT_EQ(runTool(quoted(demoFolder.string()), registry), 0);
    const fs::path station = demoFolder / demo::kLevelFolder / "station.rif";
    const fs::path cellar = demoFolder / demo::kLevelFolder / "cellar.rif";
    // The cellar level is left alone to check that an untouched file is rewritten identically. The
    // station level is edited to look like the designer's work.
    const auto cellarBefore = readAll(cellar);
    write(station, "the designer's station");
    fs::remove(demoFolder / "graphics" / "walls" / "brick.rim");
    ASSERT_EQ(runTool(quoted(demoFolder.string()), registry), 0);
    EXPECT_EQ(text(station), "the designer's station");
    EXPECT_EQ(readAll(cellar), cellarBefore);
    EXPECT_TRUE(fs::exists(demoFolder / "graphics" / "walls" / "brick.rim"));
    // Still kept on the run after (the record keeps the digest of what the tool wrote).
    ASSERT_EQ(runTool(quoted(demoFolder.string()), registry), 0);
    EXPECT_EQ(text(station), "the designer's station");

    // A demo folder of an earlier version has no marker: files written with its stand-in
    // executable are the tool's, a level saved later is the designer's.
    fs::remove(demoFolder / demo::FolderRecord::kMarkerName);
    // With the marker gone, a file counts as the designer's when it is newer than the executable.
    // Moving the station's time one hour past zor.exe makes it look saved later. The deleted
    // cellar must still come back with its old bytes.
    fs::last_write_time(station, fs::last_write_time(demoFolder / "zor.exe") + std::chrono::hours(1));
    fs::remove(cellar);
    ASSERT_EQ(runTool(quoted(demoFolder.string()), registry), 0);
    EXPECT_EQ(text(station), "the designer's station");
    EXPECT_EQ(readAll(cellar), cellarBefore);
    fs::remove_all(root);
}

// A symbolic link where the tool writes, a file or a folder on the way to one, is refused with a
// message naming it, also when forced: nothing outside the folder is changed or made, and the
// link stays as it was.
TEST(MakeDemoGame, RefusesToWriteThroughSymbolicLinks) {
    const fs::path root = fs::temp_directory_path() / ("demo-game-links-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path registry = root / "registry";
    const fs::path base = root / "base";
    ASSERT_EQ(runTool(quoted(base.string()), registry), 0);
    // Files staged by the tool live in a ".qmstage-" folder inside the target. None may remain
    // after a successful run.
    for (const auto& entry : fs::directory_iterator(base))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".qmstage-"))
            << "the staging folder goes when the tool ends";

    // Each case replaces one path in a copy of a good demo folder with a link into "outside".
    // targetIsFolder chooses a directory link, and a false targetExists leaves the link dangling.
    const struct {
        const char* name;
        fs::path link;   // below the demo folder
        fs::path target; // below the outside folder
        bool targetIsFolder;
        bool targetExists;
    } cases[] = {
        {"the record", demo::FolderRecord::kMarkerName, "victim.txt", false, true},
        {"the executable, dangling", demo::kExecutableName, "made.exe", false, false},
        {"the executable, over a file", demo::kExecutableName, "victim.txt", false, true},
        {"the graphics folder", "graphics", "pictures", true, true},
        {"a texture folder", fs::path("graphics") / "walls", "pictures", true, true},
        {"the archive folder", "fastfile", "pictures", true, true},
        {"an archive", fs::path("fastfile") / "walls.ffl", "victim.txt", false, true},
        {"the levels folder, dangling", demo::kLevelFolder, "levels", true, false},
        {"a level", fs::path(demo::kLevelFolder) / "station.rif", "victim.txt", false, true},
        {"a sound", fs::path("sound") / "demo" / "hum.wav", "victim.txt", false, true},
    };
    for (const auto& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (force ? ", forced" : ""));
            const fs::path outside = root / "outside";
            const fs::path game = root / "game";
            // Both folders are rebuilt for every case and for both forced and unforced runs, so no
            // run sees the leftovers of the one before.
            fs::remove_all(outside);
            fs::remove_all(game);
            fs::create_directories(outside);
            std::ofstream(outside / "victim.txt") << "someone's file";
            if (c.targetExists && c.targetIsFolder)
                fs::create_directories(outside / c.target);
            fs::copy(base, game, fs::copy_options::recursive);
            const fs::path link = game / c.link;
            // The real file or folder at that path is removed so the link can take its place.
            fs::remove_all(link);
            if (c.targetIsFolder)
                fs::create_directory_symlink(outside / c.target, link);
            else
                fs::create_symlink(outside / c.target, link);
            // Taken after the link is made. Because snapshot records links as links, any file the
            // tool creates or changes through the link shows up as a difference.
            const auto before = snapshot(outside);

            std::string errors;
            EXPECT_EQ(runToolReporting(quoted(game.string()) + (force ? " --force" : ""), registry, errors),
                      1);
            // The message must contain the link's full path as given under the game folder.
            EXPECT_NE(errors.find(link.string()), std::string::npos)
                << "the message names the link: " << errors;
            EXPECT_NE(errors.find("symbolic link"), std::string::npos) << errors;
            EXPECT_EQ(snapshot(outside), before) << "nothing outside is changed or made";
            EXPECT_TRUE(fs::is_symlink(link)) << "the link is left as it was";
            EXPECT_EQ(fs::read_symlink(link), outside / c.target);
        }
    }
    fs::remove_all(root);
}

TEST(MakeDemoGame, RefusesBadArguments) {
    const fs::path root = fs::temp_directory_path() / ("demo-game-args-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "plain-file") << "x";
    // Exit 2 is a usage error: no folder, an unknown option, or two folders. A usable-looking
    // argument that names a plain file is a refusal instead, exit 1.
    EXPECT_EQ(runTool("", root / "registry"), 2);
    EXPECT_EQ(runTool("--bogus " + quoted((root / "a").string()), root / "registry"), 2);
    EXPECT_EQ(runTool(quoted((root / "a").string()) + " " + quoted((root / "b").string()), root / "registry"),
              2);
    // A plain file where the folder should be.
    EXPECT_EQ(runTool(quoted((root / "plain-file").string()), root / "registry"), 1);
    fs::remove_all(root);
}

// --register records the folder where Packwell looks first, so that the game folder and the
// archive index are found without asking.
TEST(MakeDemoGame, RegisterMakesPackwellFindTheFolder) {
    const fs::path root = fs::temp_directory_path() / ("demo-game-reg-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path registry = root / "registry", game = root / "game";
    ASSERT_EQ(runTool(quoted(game.string()) + " --register", registry), 0);
    ASSERT_TRUE(fs::exists(registry));

    // Set in this process too, so the Packwell calls below look at the same store the tool just
    // wrote. It is unset at the end so later tests do not inherit it.
    ASSERT_EQ(setenv("QUILLMERE_REGISTRY_DIR", registry.c_str(), 1), 0);
    char folder[512] = {};
    DWORD size = sizeof folder;
    // The buffer size is passed by pointer along with the buffer.
    ASSERT_EQ(GetZorFolder(folder, &size), 1u);
    // The recorded folder is the absolute, normalised form of the path given to the tool.
    EXPECT_EQ(fs::path(folder), fs::absolute(game).lexically_normal());
    // The key is spelled in mixed case against the lower-case folder, so the lookup must ignore
    // case. The returned string is freed with ReleaseMemory, and an unlisted folder gives null.
    char* archive = GetFFLArchiveName("GRAPHICS\\Walls");
    ASSERT_NE(archive, nullptr);
    EXPECT_STREQ(archive, "walls.ffl");
    ReleaseMemory(archive);
    EXPECT_EQ(GetFFLArchiveName("graphics\\nothing"), nullptr);
    unsetenv("QUILLMERE_REGISTRY_DIR");
    fs::remove_all(root);
}

} // namespace
