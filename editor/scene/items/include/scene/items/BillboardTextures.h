#pragma once

// The icon-surface cache of the billboards: the fourteen icon images (whole DDS files that
// start-up copies out of Hidebank) and the DirectDraw surfaces made from them for the current
// device. The image bytes are shared by every device and never changed here.

#include <cstddef>
#include <cstdint>
#include <platform/DirectDraw.h>

struct BILLBOARDTEXTURE {
    BYTE* pImage = nullptr; // the application allocates and frees it
    DWORD dwImageSize = 0;  // its byte count (what Hidebank's GetTextureSize reported)
    IDirectDrawSurface7* pSurface = nullptr;
};

inline constexpr int kBillboardTextureCount = 14;
extern BILLBOARDTEXTURE g_BillboardTextures[kBillboardTextureCount];
// The type name of each slot.
extern const char* const g_BillboardTypeNames[kBillboardTextureCount];

// A system-memory surface (with its mip chain when g_bBillboardMipMaps is set) on
// g_pDirectDraw holding a DDS image of `size` bytes. False, with *out NULL, for a missing or
// malformed image or any failure of the surface.
bool CreateSurfaceFromDDS(IDirectDrawSurface7** out, const std::uint8_t* image, std::size_t size);
// Releases every cached surface and, when there is a device, makes all fourteen again.
void RecreateBillboardTextures();
// Releases every cached surface.
void ReleaseBillboardTextures();
// The cached surface of a type name (any letter case), NULL when unknown or not made. The
// caller does not receive a reference.
IDirectDrawSurface7* GetBillboardTexture(const char* typeName);
