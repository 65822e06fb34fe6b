#pragma once

// The shared Direct3D state the view sets whenever it sets up a context (none of it is
// reference-counted here), the application's highlight material, and the hook through which
// the picks of placed items make selection nodes. The scene's items only read these.

#include <cstdint>
#include <platform/Direct3D.h>

class CSelectionItem;

extern IDirect3DDevice7* g_pD3DDevice;
extern IDirectDraw7* g_pDirectDraw;
extern std::uint8_t g_bBillboardMipMaps;

// The material selected billboards are drawn with; NULL (the default) keeps the device's own.
void SetHighlightMaterial(const D3DMATERIAL7* material);
const D3DMATERIAL7* GetHighlightMaterial();

// Selection node types of the placed items.
inline constexpr std::uint32_t SELITEM_LIGHT = 2;
inline constexpr std::uint32_t SELITEM_PARTICLEGENERATOR = 4;
inline constexpr std::uint32_t SELITEM_SOUNDOBJECT = 5;
inline constexpr std::uint32_t SELITEM_SPAWNPOINT = 6;

// The selection list lives above the items; it installs a factory that makes a node of a type
// for an item. Without one a pick selects its item and returns no node.
using PFN_MakeSelectionItem = CSelectionItem* (*)(std::uint32_t type, void* item);
PFN_MakeSelectionItem SetSelectionItemFactory(PFN_MakeSelectionItem factory);
CSelectionItem* MakeSelectionItem(std::uint32_t type, void* item);
