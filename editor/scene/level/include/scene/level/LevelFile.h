#pragma once

// The one way in and the one way out for level files. Every reader of a level (the editor's
// open commands, rif, render-panes, the demo game's checks, benchmarks and tests) goes through
// ReadLevelFile, and every writer through SaveLevelFile, so a level that opens in one opens in
// all, and a failure says why.
//
// A level file is stored compressed ("REBCRIF1") or plain (the chunk tree as it is). Reading
// takes regular files only, opened without blocking, and at most kMaxLevelFileBytes of them: a
// folder, a FIFO or a device given as a level is refused instead of hanging the program.

#include <cstdint>
#include <memory>
#include <scene/level/UnsavedChunks.h>
#include <string>
#include <vector>

class CZorScene2;
struct IDirect3DDevice7;
struct IDirectSound;

namespace scene {

// The largest level file read: far beyond any level the game holds (a few megabytes), small
// enough that a wrong file cannot take the machine's memory. A compressed file expands to at
// most eight times its size.
constexpr std::uint64_t kMaxLevelFileBytes = std::uint64_t(256) << 20;

enum class LevelFileError {
    None,
    Missing,    // no file by that name
    Unreadable, // a folder, a device, no permission, too large, a failed read
    NotALevel,  // empty, or bytes that are neither a compressed nor a plain level
    Corrupt,    // a level whose compressed stream or chunk tree is damaged
};

// "missing", "unreadable", "not a level", "corrupt".
const char* LevelFileErrorName(LevelFileError error);

// Frees a block handed out by a library through that library's own release function.
struct LibraryBlockRelease {
    void (*release)(void*) = nullptr;
    void operator()(std::uint8_t* block) const {
        if (release)
            release(block);
    }
};

// Bytes of a level in memory: those read from a plain file, or the block Packwell expanded a
// compressed file into, kept as Packwell handed it out (a large level is not copied again).
class LevelByteBlock {
public:
    LevelByteBlock() = default;
    explicit LevelByteBlock(std::vector<std::uint8_t> bytes) : m_vector(std::move(bytes)) {}
    // Takes over a block that `release` frees.
    LevelByteBlock(void* block, std::size_t size, void (*release)(void*))
        : m_block(static_cast<std::uint8_t*>(block), LibraryBlockRelease{release}), m_size(size) {}

    const std::uint8_t* data() const { return m_block ? m_block.get() : m_vector.data(); }
    std::size_t size() const { return m_block ? m_size : m_vector.size(); }
    bool empty() const { return size() == 0; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    std::vector<std::uint8_t> ToVector() const { return {begin(), end()}; }

private:
    std::vector<std::uint8_t> m_vector;
    std::unique_ptr<std::uint8_t, LibraryBlockRelease> m_block;
    std::size_t m_size = 0;
};

// The chunk bytes of a level file, expanded when the file is compressed.
struct LevelBytes {
    LevelByteBlock bytes;
    bool compressed = false;
    LevelFileError error = LevelFileError::None;
    std::string reason; // the path and what is wrong with it; empty on success
};
LevelBytes ReadLevelBytes(const std::string& path);
// The same for the bytes of a file already read (`path` names it in a reason).
LevelBytes DecodeLevelBytes(std::vector<std::uint8_t> bytes, const std::string& path);

// A level file read into a scene.
struct LevelRead {
    std::unique_ptr<CZorScene2> scene;
    bool compressed = false;
    LevelFileError error = LevelFileError::None;
    std::string reason;
    // Chunks of the file the model does not keep: a save of the scene would drop them.
    UnsavedChunks unsaved;
    explicit operator bool() const { return scene != nullptr; }
};
// Whether a reader needs the pictures of the level's textures. The editor and the tools that
// draw, or that record the pictures' sizes in a level, load them (and report those that cannot
// be opened); a tool that only lists, counts, renames or resaves skips them: no picture is
// looked for or reported, and the sizes the level stores are kept.
enum class LevelPictures { Load, Skip };

// Reads and loads the level with the given devices (both may be NULL: the scene then keeps
// every record without drawing or sounding).
LevelRead ReadLevelFile(const std::string& path, IDirect3DDevice7* device = nullptr,
                        IDirectSound* sound = nullptr, LevelPictures pictures = LevelPictures::Load);

// Writes the scene, compressed, through a temporary file that replaces the old one only once it
// is complete. False when the scene declined (no textures, and the designer said no), when a
// shape holds more texture coordinate sets than a level can number (scene/level/
// CoordinateSetLimit.h: nothing is written), or the file could not be written; then `cause` (may
// be NULL) holds why: the shapes past the limit, the system's error text ("No space left on
// device"), or "" when the failure had no system cause.
bool SaveLevelFile(CZorScene2& scene, const std::string& path, std::string* cause = nullptr);

} // namespace scene
