#pragma once

// Test helpers that walk trees through the library's entry points.

#include "RifTestTree.h"

#include <cstring>
#include <string>

namespace riftest {

// One line per item, indented by depth: name, "folder" or "leaf", data size.
inline std::string describe(RIFITEM* root) {
    std::string out;
    RIFITEM* item = root;
    int depth = 0;
    while (item) {
        uint32_t size = 0;
        GetRifItemData(item, &size);
        out += std::string(2 * depth, ' ') +
               std::string(GetRifItemName(item), strnlen(GetRifItemName(item), 8)) +
               (IsRifItemFolder(item) ? " folder " : " leaf ") + std::to_string(size) + "\n";
        if (GetChildRifItem(item)) {
            item = GetChildRifItem(item);
            ++depth;
            continue;
        }
        while (item && item != root && !GetNextRifItem(item)) {
            item = GetParentRifItem(item);
            --depth;
        }
        item = (item && item != root) ? GetNextRifItem(item) : nullptr;
    }
    return out;
}

// Owns a parsed or built tree for the length of a test.
struct TreeDeleter {
    void operator()(RIFITEM* item) const { DeleteRifItem(item); }
};

} // namespace riftest
