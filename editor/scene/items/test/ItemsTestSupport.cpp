#include "ItemsTestSupport.h"

#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <platform/ModuleLoader.h>
#include <scene/RifAccess.h>

namespace itemtest {

bool BindTreeloom() {
    return bindings::BindGameLibraries() && g_pfnCreateRifItem && g_pfnGetRifItemData &&
           g_pfnFindFirstRifItem;
}

Bytes Payload(RIFITEM* item) {
    std::uint32_t size = 0;
    const void* data = item && g_pfnGetRifItemData ? g_pfnGetRifItemData(item, &size) : nullptr;
    if (!data)
        return {};
    const auto* p = static_cast<const std::uint8_t*>(data);
    return Bytes(p, p + size);
}

std::vector<std::string> ChildNames(RIFITEM* folder) {
    std::vector<std::string> names;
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
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           std::uint32_t(bytes[offset + 3]) << 24;
}

} // namespace itemtest
