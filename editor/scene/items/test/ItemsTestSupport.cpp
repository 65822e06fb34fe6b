#include "ItemsTestSupport.h"

#include <platform/Direct3D.h>
#include <platform/GfxSupport.h>
#include <platform/ModuleLoader.h>
#include <scene/ModuleSlots.h>
#include <scene/RifAccess.h>

namespace itemtest {

bool BindTreeloom() {
    static platform::Module treeloom("Treeloom.dll");
    static TREELOOMEXPORT table{};
    static bool initialised = false;
    if (!initialised) {
        if (!treeloom)
            return false;
        auto init = treeloom.function<PFN_TreeloomInit>("TreeloomInit");
        table.dwSize = sizeof table;
        if (!init || !init(&table))
            return false;
        initialised = true;
    }
    BindTreeloomSlots(&table);
    return g_pfnCreateRifItem && g_pfnGetRifItemData && g_pfnFindFirstRifItem;
}

DeviceRig::DeviceRig() {
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
    if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) != 0 || !dd)
        return;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 16;
    desc.dwHeight = 16;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    if (dd->CreateSurface(&desc, &target, nullptr) != 0)
        return;
    if (dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)) != 0)
        return;
    d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device);
}

DeviceRig::~DeviceRig() {
    for (IUnknown* p : {static_cast<IUnknown*>(device), static_cast<IUnknown*>(d3d),
                        static_cast<IUnknown*>(target), static_cast<IUnknown*>(dd)})
        if (p)
            p->Release();
}

void TreeDeleter::operator()(RIFITEM* item) const {
    scene::DeleteItem(item);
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
