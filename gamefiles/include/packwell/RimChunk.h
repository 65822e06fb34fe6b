#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// One node of a RIM (IFF) chunk tree. The tree a handle stands for always hangs below a node of
// identifier ROOT whose children are the file's top-level chunks. Data chunks keep their bytes as
// stored (big-endian); a group (LIST, FORM, PROP) keeps only its 4-byte type as data, its
// children below it.
struct RIMChunk {
    std::uint32_t id = 0; // the four identifier bytes, the first one highest
    std::vector<std::uint8_t> data;
    RIMChunk* parent = nullptr;
    std::vector<std::unique_ptr<RIMChunk>> children;

    bool isGroup() const;
    std::uint32_t groupType() const; // the group's type; 0 for a data chunk
    // The first direct child with the identifier, or NULL.
    const RIMChunk* child(std::uint32_t childId) const;
    RIMChunk* addChild(std::uint32_t childId, std::vector<std::uint8_t> bytes);
};

namespace packwell {

constexpr std::uint32_t fourcc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3]));
}
constexpr std::uint32_t kIdRoot = fourcc("ROOT");
constexpr std::uint32_t kIdList = fourcc("LIST");
constexpr std::uint32_t kIdForm = fourcc("FORM");
constexpr std::uint32_t kIdProp = fourcc("PROP");
constexpr std::uint32_t kIdTran = fourcc("TRAN");
constexpr std::uint32_t kIdBmhd = fourcc("BMHD");
constexpr std::uint32_t kIdCmap = fourcc("CMAP");
constexpr std::uint32_t kIdBody = fourcc("BODY");
constexpr std::uint32_t kIdIlbm = fourcc("ILBM");

bool isKnownRimId(std::uint32_t id);

// Deepest nesting of groups a file may have.
constexpr int kMaxRimDepth = 64;

// Parses IFF data into a tree below a ROOT node. Damaged data (a chunk reaching past its group or
// the data, an unknown first chunk in a group, a short header record, bytes too few for a chunk
// header, nesting too deep) ends the parse there: the tree keeps every chunk read before, the one
// cut short with the bytes it has, and `complete` is false. NULL when not one chunk could be read.
std::unique_ptr<RIMChunk> parseRim(std::span<const std::uint8_t> data, bool* complete = nullptr);

// The images of a tree in file order: every FORM of type ILBM with a BMHD child, depth first.
std::vector<const RIMChunk*> findRimImages(const RIMChunk& root);

// Writes the root's children (the top-level chunks) as an IFF file. False when a chunk grows
// beyond what a 32-bit size can describe.
bool serialiseRim(const RIMChunk& root, std::vector<std::uint8_t>& out);

} // namespace packwell
