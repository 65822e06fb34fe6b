#include <bindings/ModuleSlots.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <packwell/RifCodec.h>
#include <platform/ByteReader.h>
#include <platform/RegularFile.h>
#include <scene/level/CoordinateSetLimit.h>
#include <scene/level/LevelFile.h>
#include <scene/level/WorldVertexLimit.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>

namespace scene {

namespace {

constexpr char kCompressedMagic[] = "REBCRIF1";
constexpr char kRootName[] = "REBINFF2";

LevelBytes Failed(LevelFileError error, const std::string& path, const std::string& what) {
    LevelBytes result;
    result.error = error;
    result.reason = path + ": " + what;
    return result;
}

std::string TooLarge() {
    return "larger than the " + std::to_string(kMaxLevelFileBytes >> 20) + " MB a level file may have";
}

// The whole file through the platform's reader: regular files only, opened without blocking,
// bounded by their size and the maximum.
LevelBytes ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    LevelBytes result;
    const platform::FileReadResult read = platform::readRegularFile(path, bytes, kMaxLevelFileBytes);
    switch (read.error) {
    case platform::FileReadError::None:
        return result;
    case platform::FileReadError::Missing:
        return Failed(LevelFileError::Missing, path, "no such file");
    case platform::FileReadError::NotRegular: {
        std::error_code ec;
        return Failed(LevelFileError::Unreadable, path,
                      std::filesystem::is_directory(path, ec) ? "is a folder, not a file"
                                                              : "is not a regular file");
    }
    case platform::FileReadError::TooLarge:
        return Failed(LevelFileError::Unreadable, path, TooLarge());
    case platform::FileReadError::Unreadable:
        break;
    }
    return Failed(LevelFileError::Unreadable, path,
                  read.osError ? std::strerror(read.osError) : platform::fileReadErrorText(read.error));
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, const char* magic) {
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// Expands a compressed level in memory, taking the same decision Packwell takes for a file
// (DecompressRIFFile, and with it rifpack and rifdump): the stream is everything after the
// header, and the header's payload length, which the game writes but never reads back, is not
// trusted either way. Packwell's memory entry point takes no length and bounds the stream by that
// field, so the field is set to what the file holds before the block is handed over: a level
// whose field alone is wrong opens, and one whose stream is damaged or cut short is refused.
LevelBytes Expand(std::vector<std::uint8_t>& file, const std::string& path) {
    if (!g_pfnDecompressRIF || !g_pfnReleaseMemory)
        return Failed(LevelFileError::Unreadable, path, "Packwell is not loaded");
    if (file.size() < packwell::kRifHeaderSize)
        return Failed(LevelFileError::Corrupt, path, "the compressed level is cut short");
    const std::uint64_t stated = platform::loadU32le(file.data() + 8);
    const std::uint64_t held = file.size() - packwell::kRifHeaderSize; // at most kMaxLevelFileBytes
    platform::storeU32le(file.data() + 8, static_cast<std::uint32_t>(held));
    DWORD size = 0;
    void* block = g_pfnDecompressRIF(file.data(), &size);
    if (!block)
        return Failed(LevelFileError::Corrupt, path,
                      stated > held ? "the compressed level is cut short" : "the compressed level is damaged");
    if (!size) {
        g_pfnReleaseMemory(block);
        return Failed(LevelFileError::NotALevel, path, "the compressed file expands to nothing");
    }
    LevelBytes result;
    result.compressed = true;
    result.bytes = LevelByteBlock(block, size, g_pfnReleaseMemory);
    return result;
}

} // namespace

const char* LevelFileErrorName(LevelFileError error) {
    switch (error) {
    case LevelFileError::None:
        return "none";
    case LevelFileError::Missing:
        return "missing";
    case LevelFileError::Unreadable:
        return "unreadable";
    case LevelFileError::NotALevel:
        return "not a level";
    case LevelFileError::Corrupt:
        return "corrupt";
    }
    return "unknown";
}

LevelBytes ReadLevelBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    LevelBytes file = ReadWholeFile(path, bytes);
    if (file.error != LevelFileError::None)
        return file;
    return DecodeLevelBytes(std::move(bytes), path);
}

LevelBytes DecodeLevelBytes(std::vector<std::uint8_t> bytes, const std::string& path) {
    if (bytes.empty())
        return Failed(LevelFileError::NotALevel, path, "the file is empty");
    if (StartsWith(bytes, kCompressedMagic))
        return Expand(bytes, path);
    if (!StartsWith(bytes, kRootName))
        return Failed(LevelFileError::NotALevel, path, "not a level file");
    LevelBytes file;
    file.bytes = LevelByteBlock(std::move(bytes));
    return file;
}

LevelRead ReadLevelFile(const std::string& path, IDirect3DDevice7* device, IDirectSound* sound,
                        LevelPictures pictures) {
    LevelRead result;
    LevelBytes file = ReadLevelBytes(path);
    result.compressed = file.compressed;
    if (file.error != LevelFileError::None) {
        result.error = file.error;
        result.reason = std::move(file.reason);
        return result;
    }
    if (!g_pfnParseRifBuffer) {
        result.error = LevelFileError::Unreadable;
        result.reason = path + ": Treeloom is not loaded";
        return result;
    }
    CZorSceneLoader loader(device, sound);
    loader.SetLoadsPictures(pictures == LevelPictures::Load);
    // The expanded bytes go as soon as the tree is parsed: a large level's scene is built
    // without them beside it.
    result.scene.reset(loader.LoadRIF(file.bytes.data(), file.bytes.size(), [&] { file.bytes = {}; }));
    if (!result.scene) {
        if (loader.LastFailure() == CZorSceneLoader::Failure::TooLarge) {
            result.error = LevelFileError::Unreadable;
            result.reason = path + ": " + WorldVertexLimitText(loader.LastWorldVertices());
        } else if (loader.LastFailure() == CZorSceneLoader::Failure::NoEnvironment) {
            result.error = LevelFileError::NotALevel;
            result.reason = path + ": a chunk file without level data (no REBENVDT)";
        } else {
            result.error = LevelFileError::Corrupt;
            result.reason = path + ": the level's chunk tree is damaged";
        }
        return result;
    }
    result.unsaved = loader.Unsaved();
    return result;
}

bool SaveLevelFile(CZorScene2& scene, const std::string& path, std::string* cause) {
    if (cause)
        cause->clear();
    errno = 0;
    // The writer would refuse such a shape as well, without a word on which one: said here,
    // before anything is written.
    if (std::string refusal = CoordinateSetSaveRefusal(scene); !refusal.empty()) {
        if (cause)
            *cause = std::move(refusal);
        return false;
    }
    if (scene.SaveRIF(path))
        return true;
    if (cause && errno != 0)
        *cause = std::strerror(errno);
    return false;
}

} // namespace scene
