/*
 * Wraps the RIF tree functions held in bound slots. Each wrapper returns null, false or an empty
 * list when its slot is unbound or its input is null. The wrappers parse a buffer, find children
 * by name with their places, read payloads, and create, insert and delete items.
 */
#include <bindings/ModuleSlots.h>
#include <cstring>
#include <scene/RifAccess.h>

namespace scene {

RIFITEM* ParseRifBuffer(const void* data, std::size_t length) {
    if (!g_pfnParseRifBuffer || !data || !length)
        return nullptr;
    return g_pfnParseRifBuffer(data, length);
}

RIFITEM* FindChild(RIFITEM* folder, const char* name) {
    if (!folder || !g_pfnFindFirstRifItem)
        return nullptr;
    return g_pfnFindFirstRifItem(folder, name);
}

std::vector<RIFITEM*> FindChildren(RIFITEM* folder, const char* name) {
    std::vector<RIFITEM*> items;
    if (!folder || !g_pfnFindFirstRifItem || !g_pfnFindNextRifItem)
        return items;
    // Collects every match: find-first once, then find-next from each item until it returns null.
    for (RIFITEM* item = g_pfnFindFirstRifItem(folder, name); item; item = g_pfnFindNextRifItem(item))
        items.push_back(item);
    return items;
}

// A place is a child's index among all the folder's children in order. Matches before the first
// one found are skipped: with children A, B(x), C(x), B is at place 1 and C at place 2.
std::vector<PlacedChild> FindChildrenWithPlaces(RIFITEM* folder, const char* name) {
    std::vector<PlacedChild> items;
    RIFITEM* first = FindChild(folder, name);
    if (!first)
        return items;
    if (!g_pfnGetChildRifItem || !g_pfnGetNextRifItem || !g_pfnGetRifItemName) {
        // Found, but with no way to count places: all stand at the start.
        for (RIFITEM* item : FindChildren(folder, name))
            items.push_back(PlacedChild{item, 0});
        return items;
    }
    // Named as find-next names them: the eight name bytes of the first one found.
    char wanted[8];
    // Names are compared as exactly eight raw bytes, not as strings, as the find-next slot matches
    // them.
    std::memcpy(wanted, g_pfnGetRifItemName(first), sizeof wanted);
    std::size_t place = 0;
    for (RIFITEM* child = g_pfnGetChildRifItem(folder); child; child = g_pfnGetNextRifItem(child), ++place)
        if (child == first ||
            (!items.empty() && std::memcmp(g_pfnGetRifItemName(child), wanted, sizeof wanted) == 0))
            items.push_back(PlacedChild{child, place});
    return items;
}

bool GetPayload(RIFITEM* item, platform::ByteReader& out) {
    if (!item || !g_pfnGetRifItemData)
        return false;
    uint32_t size = 0;
    const void* data = g_pfnGetRifItemData(item, &size);
    // A payload of zero bytes counts as none, even when the data pointer is set.
    if (!data || !size)
        return false;
    out = platform::ByteReader(data, size);
    return true;
}

bool GetChildPayload(RIFITEM* folder, const char* name, platform::ByteReader& out) {
    return GetPayload(FindChild(folder, name), out);
}

RIFITEM* CreateLeaf(const char* name, const void* data, std::size_t size) {
    // Sizes above 0xFFFFFFF0 are refused, and a zero size passes null data. The second argument is
    // 0 for a leaf and 1 for a folder.
    if (!g_pfnCreateRifItem || size > 0xFFFFFFF0u)
        return nullptr;
    return g_pfnCreateRifItem(name, 0, size ? data : nullptr, static_cast<uint32_t>(size));
}

RIFITEM* CreateLeaf(const char* name, const std::vector<std::uint8_t>& data) {
    return CreateLeaf(name, data.data(), data.size());
}

RIFITEM* CreateFolder(const char* name) {
    if (!g_pfnCreateRifItem)
        return nullptr;
    return g_pfnCreateRifItem(name, 1, nullptr, 0);
}

bool InsertItem(RIFITEM* item, RIFITEM* folder, RIFITEM* after) {
    if (!item || !folder || !g_pfnInsertRifItem)
        return false;
    // Any nonzero result from the slot counts as success.
    return g_pfnInsertRifItem(item, folder, after) != 0;
}

void DeleteItem(RIFITEM* item) {
    if (item && g_pfnDeleteRifItem)
        g_pfnDeleteRifItem(item);
}

} // namespace scene
