/*
 * Holds process-wide rendering state: the Direct3D and DirectDraw interfaces, a billboard mip-map
 * flag, a highlight material and a selection-item factory. Pointers are stored as given, with no
 * reference counting, and MakeSelectionItem yields null until a factory is set.
 */
#include <scene/items/ItemGlobals.h>

IDirect3DDevice7* g_pD3DDevice = nullptr;
IDirectDraw7* g_pDirectDraw = nullptr;
std::uint8_t g_bBillboardMipMaps = 0;

namespace {
const D3DMATERIAL7* g_pHighlight = nullptr;
PFN_MakeSelectionItem g_pfnMakeSelectionItem = nullptr;
} // namespace

void SetHighlightMaterial(const D3DMATERIAL7* material) {
    g_pHighlight = material;
}

const D3DMATERIAL7* GetHighlightMaterial() {
    return g_pHighlight;
}

// Returns the factory it replaces so a caller can put it back later; passing nullptr unregisters.
PFN_MakeSelectionItem SetSelectionItemFactory(PFN_MakeSelectionItem factory) {
    PFN_MakeSelectionItem previous = g_pfnMakeSelectionItem;
    g_pfnMakeSelectionItem = factory;
    return previous;
}

CSelectionItem* MakeSelectionItem(std::uint32_t type, void* item) {
    return g_pfnMakeSelectionItem ? g_pfnMakeSelectionItem(type, item) : nullptr;
}
