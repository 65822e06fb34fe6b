#pragma once

#include <Treeloom.h>
#include <atomic>
#include <cstddef>
#include <cstdint>

// One node of a chunk tree: the fields the rest of the system knows, in their order,
// and this library's own bookkeeping.
struct RIFITEM {
    char name[8];     // identifier up to its first zero byte, zero-padded
    uint8_t isFolder; // 1 folder, 0 leaf
    // (our own, kept in the padding) the data is a block of its own, freed with the
    // item; otherwise it lives inside the item's allocation: right behind the item, or
    // in its tree block.
    uint8_t ownsData;
    uint32_t dataSize; // leaves only
    uint8_t* data;     // the item's own copy, or NULL
    RIFITEM* parent;
    RIFITEM* firstChild;
    RIFITEM* next;
    RIFITEM* prev;

    // The eight identifier bytes as they stood in the parsed chunk. `name` stops at the
    // first zero byte, so "OBIN", 0, 'x', ... would otherwise be written back as the
    // folder identifier "OBIN" and four zeros, and come back as a folder.
    char identifier[8];
    // A parsed tree is one block holding all its items and a copy of the file; each item
    // points at it, and the last item deleted frees it. NULL for items made one by one.
    struct TreeBlock* block;
    // The folder's last child, so that appending (parsing, and every insert as last child)
    // costs the same however many children a folder holds: a level's folder of 100,000 spawn
    // points is built by appends. Every link and unlink of a child keeps it (for callers that
    // keep InsertRifItem's limits: an unlinked item, an `after` among the folder's children).
    RIFITEM* lastChild;
};

// The allocation behind a parsed tree.
struct TreeBlock {
    std::atomic<std::size_t> liveItems;
};

namespace treeloom {

constexpr std::size_t kHeaderSize = 12;

inline constexpr char kCreateFailed[] =
    "WARNING (Treeloom.dll): memory allocation failure during creation of RIF item!\n";
inline constexpr char kSetDataFailed[] =
    "WARNING (Treeloom.dll): memory allocation failure in SetRifItemData(..)!\n";

// Copies up to eight characters, stopping at the first zero byte, into zeroed storage.
void copyName(char (&dest)[8], const char* name);

// Creates an unlinked item. `name` is copied up to 8 characters (up to its first zero
// byte), `identifier` (may be NULL: then the name) gives the raw bytes written on
// compile. A leaf with data gets it copied into the item's own allocation. NULL when
// memory runs out (the caller reports it).
RIFITEM* createItem(const char* name, const char* identifier, bool isFolder, const void* data,
                    std::uint32_t size);
// Frees the item, its data and its whole subtree, without recursion and without
// touching its parent or siblings.
void deleteTree(RIFITEM* item);
bool setItemData(RIFITEM* item, const void* data, std::uint32_t size);
void setItemName(RIFITEM* item, const char* name);
bool insertItem(RIFITEM* item, RIFITEM* folder, RIFITEM* after);
void unlinkItem(RIFITEM* item);
bool getRebShapeData(const RIFITEM* item, REBSHAPEDATA* out);

} // namespace treeloom
