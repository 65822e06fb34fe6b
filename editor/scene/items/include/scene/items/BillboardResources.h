#pragma once

// The device objects billboards share. Every billboard of one kind looks the same: its texture is
// a copy of its type's icon, its quad depends only on its size. Made once per device and kind and
// shared (a level of 65,535 lights made 65,535 textures and vertex buffers and ran out of memory
// inside the 3D layer); a shared object goes when the last billboard using it lets it go.

#include <cstddef>
#include <cstdint>
#include <platform/D3DX.h>

// A texture of 128 x 128 with `mipLevels` levels holding a copy of `icon` (NULL: unfilled), for
// the caller's use until it lets it go (not a reference of its own: release it only through
// ReleaseBillboardTexture); NULL when it cannot be made.
IDirectDrawSurface7* AcquireBillboardTexture(IDirect3DDevice7* device, IDirectDrawSurface7* icon,
                                             std::uint32_t mipLevels);
// A vertex buffer holding `count` vertices, on the same terms; NULL when it cannot be made.
IDirect3DVertexBuffer7* AcquireBillboardQuad(IDirect3DDevice7* device, const D3DVERTEX* vertices,
                                             std::uint32_t count);
// Let go of what Acquire... gave (NULL is fine); the pointer is cleared.
void ReleaseBillboardTexture(IDirectDrawSurface7*& texture);
void ReleaseBillboardQuad(IDirect3DVertexBuffer7*& quad);
// How many shared textures and quads exist now (for tests).
std::size_t SharedBillboardTextureCount();
std::size_t SharedBillboardQuadCount();
