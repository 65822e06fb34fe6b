#pragma once

// Small helpers over the Treeloom slots for the scene's chunk readers and writers. Every
// payload is handed out as a bounded reader over the chunk's own bytes, so no reader can
// pass the end of a chunk. With an empty slot every helper fails.

#include <Treeloom.h>
#include <cstddef>
#include <cstdint>
#include <platform/ByteReader.h>
#include <vector>

namespace scene {

// Parses a whole buffer of known length through the bounded parser; NULL on failure.
RIFITEM* ParseRifBuffer(const void* data, std::size_t length);
// The first child of `folder` named `name`, or NULL.
RIFITEM* FindChild(RIFITEM* folder, const char* name);
// The item's payload; false when the item is NULL or has no data.
bool GetPayload(RIFITEM* item, platform::ByteReader& out);
// The payload of the first child named `name`; false when it is missing or empty.
bool GetChildPayload(RIFITEM* folder, const char* name, platform::ByteReader& out);
// New items (the library copies the payload); NULL on failure.
RIFITEM* CreateLeaf(const char* name, const void* data, std::size_t size);
RIFITEM* CreateLeaf(const char* name, const std::vector<std::uint8_t>& data);
RIFITEM* CreateFolder(const char* name);
// Inserts `item` into `folder` after `after` (NULL: first, RIFITEM_LAST: last).
bool InsertItem(RIFITEM* item, RIFITEM* folder, RIFITEM* after);
void DeleteItem(RIFITEM* item);
// Every child of `folder` named `name`, in chain order; empty with an empty slot.
std::vector<RIFITEM*> FindChildren(RIFITEM* folder, const char* name);
// The same, each with its place among all the folder's children (counted from 0), found in one
// walk along them.
struct PlacedChild {
    RIFITEM* item;
    std::size_t place;
};
std::vector<PlacedChild> FindChildrenWithPlaces(RIFITEM* folder, const char* name);

// Deletes the tree it holds when it goes out of scope.
struct RifTreeOwner {
    RIFITEM* root = nullptr;
    RifTreeOwner() = default;
    RifTreeOwner(const RifTreeOwner&) = delete;
    RifTreeOwner& operator=(const RifTreeOwner&) = delete;
    ~RifTreeOwner() {
        if (root)
            DeleteItem(root);
    }
};

} // namespace scene
