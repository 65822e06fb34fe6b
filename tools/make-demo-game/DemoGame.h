#pragma once

// The demo game folder: everything a new user needs to start the editor on a game of their own,
// drawn, synthesised and packed by this project's code.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace demo {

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
};

// Writes the whole folder; throws std::runtime_error with a readable text on failure.
void writeDemoGame(const std::filesystem::path& folder, const Options& options);

// The folder below the game folder that holds the demo levels, and their file names there.
inline constexpr const char* kLevelFolder = "levels";
std::vector<std::string> demoLevels();

// The levels of the demo, built through the scene model and saved with its level writer into
// folder / kLevelFolder. The textures and sounds they name must already be in the folder.
// Throws std::runtime_error when a level cannot be built or written.
void writeDemoLevels(const std::filesystem::path& folder);

} // namespace demo
