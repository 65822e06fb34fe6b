/*
 * Helpers the item tests share for building and reading Treeloom item trees and byte records.
 * BindTreeloom must succeed first, because Payload reads through the bound item-data slot and
 * Folder goes through the scene's create and insert calls. ChildNames looks its three functions up
 * in the module itself. CrtSeedFor runs the C library generator backwards, so a test can choose
 * the value it draws next.
 */
#include "ItemsTestSupport.h"

#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <platform/ModuleLoader.h>
#include <scene/RifAccess.h>

namespace itemtest {

bool BindTreeloom() {
    // Fails when game-library binding fails or when any of the three slots the helpers read stays
    // empty afterwards.
    return bindings::BindGameLibraries() && g_pfnCreateRifItem && g_pfnGetRifItemData &&
           g_pfnFindFirstRifItem;
}

Bytes Payload(RIFITEM* item) {
    std::uint32_t size = 0;
    // A null item or an unbound slot yields empty bytes rather than a call.
    const void* data = item && g_pfnGetRifItemData ? g_pfnGetRifItemData(item, &size) : nullptr;
    if (!data)
        return {};
    const auto* p = static_cast<const std::uint8_t*>(data);
    return Bytes(p, p + size);
}

std::vector<std::string> ChildNames(RIFITEM* folder) {
    std::vector<std::string> names;
    // Static, so the module is loaded on the first call and reused for the rest of the run.
    static platform::Module treeloom("Treeloom.dll");
    auto child = treeloom.function<RIFITEM* (*)(RIFITEM*)>("GetChildRifItem");
    auto next = treeloom.function<RIFITEM* (*)(RIFITEM*)>("GetNextRifItem");
    auto name = treeloom.function<char* (*)(RIFITEM*)>("GetRifItemName");
    if (!child || !next || !name)
        return names;
    for (RIFITEM* item = child(folder); item; item = next(item))
        names.emplace_back(name(item), strnlen(name(item), 8));
    return names;
}

RIFITEM* Folder(const char* name, const std::vector<std::pair<std::string, Bytes>>& children) {
    RIFITEM* folder = scene::CreateFolder(name);
    for (const auto& [childName, payload] : children)
        scene::InsertItem(scene::CreateLeaf(childName.c_str(), payload), folder, RIFITEM_LAST);
    return folder;
}

std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size())
        return 0xDEADBEEF;
    // The top byte is widened first, so that shifting it by 24 stays in unsigned arithmetic.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           std::uint32_t(bytes[offset + 3]) << 24;
}

Bytes StrategyRecord(std::uint32_t number, std::uint32_t type, std::size_t dataSize) {
    Writer w;
    // Twenty header bytes come before the data, so StrategyRecord(5, 2, 3) is 23 bytes ending 01
    // 02 03.
    w.u32(number).u32(0).u32(type).zeros(8);
    for (std::size_t i = 0; i < dataSize; ++i)
        w.u8(static_cast<std::uint8_t>(i + 1));
    return w.bytes;
}

// The inverse of the multiplier modulo 2^32 undoes one step of the generator.
std::uint32_t CrtSeedFor(std::uint32_t value) {
    // Starting from 1 is correct in the lowest bit, and each pass doubles the number of correct
    // low bits: 2, 4, 8, 16, then all 32.
    std::uint32_t inverse = 1;
    for (int i = 0; i < 5; ++i) // Newton's iteration for the inverse of an odd number
        inverse *= 2 - 214013u * inverse;
    const std::uint32_t next = value << 16;
    // Shifting value up by 16 gives a state whose upper half is value. Taking away the added
    // constant and multiplying by the inverse yields the state one step earlier. For example,
    // value 16382 targets state 0x3FFE0000.
    return (next - 2531011u) * inverse;
}

} // namespace itemtest
