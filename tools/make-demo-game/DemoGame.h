#pragma once

// The demo game folder: everything a new user needs to start the editor on a game of their own,
// drawn, synthesised and packed by this project's code.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace demo {

class FolderWriter;

// A texture of the demo: its path below the game folder's "graphics" folder ("walls\brick.rim"
// style, written with "\") and its size.
struct TextureInfo {
    std::string name;
    unsigned width = 0;
    unsigned height = 0;
    bool transparent = false;
};

// A sound of the demo below the game folder ("sound\demo\hum.wav").
struct SoundInfo {
    std::string path;
    double seconds = 0;
};

inline constexpr const char* kExecutableName = "zor.exe";
inline constexpr unsigned kSampleRate = 22050;
inline constexpr const char* kSoundFolder = "demo"; // the folder text sound objects carry

// What the demo holds, for the generator and for the checks of the result.
const std::vector<TextureInfo>& demoTextures();
const std::vector<SoundInfo>& demoSounds();
// The "graphics" sub-folders, each packed into one archive "fastfile\<folder>.ffl".
std::vector<std::string> textureFolders();

// An RGB picture (R, G, B per pixel, rows top to bottom) and its RIM file.
struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> rgb;
};
Picture drawTexture(const TextureInfo& texture);
// The transparent colour of the see-through textures, 0x00BBGGRR.
inline constexpr std::uint32_t kTransparentColour = 0x00FF00FF;
// A RIM file of the picture built with Packwell; throws std::runtime_error on failure.
std::vector<std::uint8_t> encodeRim(const Picture& picture, bool transparent);

// A 16-bit mono PCM WAV file of the samples.
std::vector<std::int16_t> synthesiseSound(const SoundInfo& sound);
std::vector<std::uint8_t> encodeWave(const std::vector<std::int16_t>& samples, unsigned rate);

struct Options {
    // Record the folder as the game folder in the settings Packwell reads (off by default: the
    // user's own setting is left alone).
    bool registerFolder = false;
    // Write into a folder this tool did not make, and over files changed since it wrote them.
    bool force = false;
};

// What this tool wrote into a folder, kept in the folder's marker file: that the folder is one
// it made, and a digest of every file it wrote. A file whose content no longer matches its
// digest was changed by someone else and is not written again.
class FolderRecord {
public:
    static constexpr const char* kMarkerName = ".quillmere-demo";

    // Reads the marker of `folder`. Throws std::runtime_error when the folder holds anything
    // and is not one this tool made, unless `force`. A folder of an earlier version (no
    // marker, the stand-in executable) counts as made here, with the files it wrote then.
    FolderRecord(std::filesystem::path folder, bool force);

    // True when `file` may be written: it is missing, or holds what this tool last wrote there.
    // A file that may not be written is remembered in kept().
    bool mayWrite(const std::filesystem::path& file);
    // Records the content `file` now holds as written by this tool.
    void wrote(const std::filesystem::path& file);
    // Writes the marker through `writer`; throws std::runtime_error on failure.
    void save(FolderWriter& writer) const;
    const std::vector<std::filesystem::path>& kept() const { return m_kept; }

private:
    std::filesystem::path m_folder;
    bool m_force = false;
    std::vector<std::pair<std::string, std::uint64_t>> m_files; // relative path, digest
    std::vector<std::filesystem::path> m_kept;
};

// The digest the marker keeps of a file's content (0 when it is missing or cannot be read).
// Throws std::runtime_error, naming it, for a symbolic link or a file that is not a regular one.
std::uint64_t fileDigest(const std::filesystem::path& file);

// Writes the whole folder, leaving alone every file changed since this tool wrote it; returns
// those files. Every file is written whole beside its place and renamed into it; a symbolic link
// in the way (a file, or a folder on the way to one) is refused, so nothing is written outside
// the folder. Throws std::runtime_error with a readable text, naming the file, on failure.
std::vector<std::filesystem::path> writeDemoGame(const std::filesystem::path& folder, const Options& options);

// The folder below the game folder that holds the demo levels, and their file names there.
inline constexpr const char* kLevelFolder = "levels";
// The level the README's run command opens: the large one, at the game's scale. The others
// are small, for tests.
inline constexpr const char* kStartLevel = "outpost.rif";
// The range of the visual-module detection the levels' lists are computed with, the editor's.
inline constexpr float kDemoVisualRange = 100000.0f;
// The ambient level of the demo levels (16.16 fixed point, 0x10000 is full light).
inline constexpr std::uint32_t kDemoAmbience = 0x2000;
std::vector<std::string> demoLevels();

// The levels of the demo, built through the scene model and saved with its level writer into
// folder / kLevelFolder. The textures and sounds they name must already be in the folder.
// Throws std::runtime_error when a level cannot be built or written.
// With a record, a level it does not allow to be written is left as it is. The levels are written
// through `writer` (one of its own when none is given), which refuses links.
void writeDemoLevels(const std::filesystem::path& folder, FolderRecord* record = nullptr,
                     FolderWriter* writer = nullptr);

} // namespace demo
