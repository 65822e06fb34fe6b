#pragma once

// The archive texture index: every file of every FFL archive the game's index
// "fastfile\ffinfo.txt" names, in a tree that mirrors the game's folders. Nodes keep their
// order of insertion; the root is "Zor Resources" at depth 0.

#include <cstdint>
#include <functional>
#include <istream>
#include <scene/DibBitmap.h>
#include <skinwright/PackwellBinding.h>
#include <string>

inline constexpr std::size_t kResourceNameSize = 260;

struct RESOURCENODE {
    RESOURCENODE* pParent = nullptr;
    RESOURCENODE* pNext = nullptr;
    RESOURCENODE* pPrev = nullptr;
    RESOURCENODE* pChild = nullptr;
    std::uint8_t bFile = 0; // 1 file, 0 folder
    std::uint32_t dwDepth = 0;
    char szName[kResourceNameSize] = {};
};

// The child of `parent` with that name (compared without regard to case), else a new folder
// appended as its last child. Names longer than a node holds are cut to 259 characters.
RESOURCENODE* AddResourceFolder(RESOURCENODE* parent, const std::string& name);
RESOURCENODE* AddResourceFile(RESOURCENODE* parent, const std::string& name);
// Frees the node's children and following siblings, then the node itself.
void FreeResourceTree(RESOURCENODE* node);
// Frees every child of a node that is not itself allocated (the root).
void FreeResourceChildren(RESOURCENODE& root);
// The names from the root's child down to the node joined with "\" ("" for the root).
std::string BuildNodePath(const RESOURCENODE* node);

using ModuleStatusCallback = void (*)(const char* text);

// Limits on what an index may make the studio hold (README, "Limits on what is read"): the index
// file itself, the nodes of the tree (some 300 bytes each; far more than the game's textures and
// folders), and the folders of one line's path (more than a 260-character path can hold).
inline constexpr std::uint64_t kMaxResourceIndexBytes = std::uint64_t(16) << 20;
inline constexpr std::size_t kMaxResourceIndexNodes = std::size_t(1) << 18;
inline constexpr std::size_t kMaxResourceFolderDepth = 130;

// What one index build read: for tests and the progress texts.
struct ResourceIndexReport {
    std::size_t lines = 0;
    std::size_t skippedLines = 0; // no ";", no folder, no archive, or nested too deeply
    std::size_t files = 0;
    bool truncated = false; // the node limit was reached: later entries were left out
    std::string failure;    // why the index file could not be read ("" when read or missing)
    std::string lastProgress;
};

// Fills the tree under `root` from the index of `gameFolder`, enumerating each archive through
// Packwell, in time linear in the index. Progress texts go to `status` (may be empty). A
// missing index or archive leaves its part of the tree empty; so does an index that is not a
// regular file or is larger than 16 MB. An archive named again for the same folder adds nothing.
ResourceIndexReport BuildResourceIndex(RESOURCENODE& root, const std::string& gameFolder,
                                       const PackwellBinding& packwell,
                                       const std::function<void(const char*)>& status);
// The same over an index already open (the lines of "ffinfo.txt").
ResourceIndexReport BuildResourceIndexFrom(std::istream& index, RESOURCENODE& root,
                                           const std::string& gameFolder, const PackwellBinding& packwell,
                                           const std::function<void(const char*)>& status);

// What LoadArchiveTexture reports about the texture it read.
struct ArchiveTextureInfo {
    std::uint32_t width = 0, height = 0;
    std::uint32_t images = 0, planes = 0, colours = 0;
    std::uint8_t masked = 0;
    // What is wrong with a file that is damaged or cannot be decoded, in Packwell's words;
    // empty for a whole picture. A file damaged after its first picture still gives the picture.
    std::string problem;
};

// The first image of a file node read straight out of its archive, or NULL (no node, no
// archive, no entry of that name, or no RIM image). The caller owns the bitmap.
CDibBitmap* LoadArchiveTexture(const RESOURCENODE* node, const std::string& gameFolder,
                               const PackwellBinding& packwell, ArchiveTextureInfo* info);

// The first image of a RIM file held in memory, decoded through Packwell; NULL when it does not
// parse or decode. Fills `info` from the file's first image record, and its `problem` with what
// is wrong with a damaged file (also when the picture before the damage is returned).
CDibBitmap* DecodeRimImage(const void* data, std::size_t size, const PackwellBinding& packwell,
                           ArchiveTextureInfo* info, std::uint32_t* transparentColour = nullptr);
