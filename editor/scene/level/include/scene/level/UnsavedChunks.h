#pragma once

// Which chunks of a level file a save would not write back. The model keeps only what it
// edits; fragments, animation sequences, hierarchies, sprites, game-mode data and any chunk it
// does not know are dropped by a save. The designer is told so when the level is loaded, and
// asked before the first save writes over the file.

#include <Treeloom.h>
#include <cstdint>
#include <string>
#include <vector>

class CZorScene2;

namespace scene {

// One kind of chunk that would be lost: its identifier and how many of it.
struct UnsavedChunkKind {
    std::string name;
    std::uint32_t count = 0;
    bool operator==(const UnsavedChunkKind&) const = default;
};
using UnsavedChunks = std::vector<UnsavedChunkKind>;

// Compares the tree that was read with the tree the scene writes, chunk by chunk under the same
// path of folders. A folder that is dropped whole counts once, not with its contents. Kinds
// come in the order of their first appearance in the file. Empty when nothing is lost (or when
// the scene cannot build its tree).
UnsavedChunks FindUnsavedChunks(RIFITEM* readTree, CZorScene2& scene);
// Compares two trees the same way (`written` may be NULL: everything is lost).
UnsavedChunks FindUnsavedChunks(RIFITEM* readTree, RIFITEM* written);

// The number of chunks over all kinds.
std::uint32_t CountUnsavedChunks(const UnsavedChunks& chunks);
// "2 SHPMRGDT, 1 HIERARCH": the kinds and their counts, for a status line or a question.
std::string DescribeUnsavedChunks(const UnsavedChunks& chunks);

} // namespace scene
