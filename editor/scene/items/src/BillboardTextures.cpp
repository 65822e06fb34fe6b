/*
 * Keeps the billboard type icons: a table of names slot by slot, next to g_BillboardTextures,
 * which holds each slot's image bytes and surface. CreateSurfaceFromDDS reads a DDS header and
 * builds a system-memory surface, copying the pixels level by level. RecreateBillboardTextures
 * rebuilds every slot's surface from its image bytes. GetBillboardTexture matches a name to its
 * slot, ignoring case. g_bBillboardMipMaps decides whether mip levels are kept.
 */
#include <cstring>
#include <platform/ByteReader.h>
#include <platform/GamePaths.h>
#include <scene/items/BillboardTextures.h>
#include <scene/items/ItemGlobals.h>

BILLBOARDTEXTURE g_BillboardTextures[kBillboardTextureCount];

const char* const g_BillboardTypeNames[kBillboardTextureCount] = {
    "Vessid", "Clasper",      "Queen",     "Marine",       "Tharok",      "Gorvant",     "Multiplayer",
    "Sentry", "TharokVessid", "Mechanoid", "SinglePlayer", "LightSource", "SoundSource", "ParticleGenerator"};

namespace {

constexpr std::uint32_t kDdsMagic = 0x20534444; // "DDS "
// 4 bytes of magic followed by the 124-byte description.
constexpr std::size_t kHeaderBytes = 128;
constexpr DWORD kMaxSide = 4096;

// The 124-byte surface description of a DDS file, read field by field (its pointer field is
// four bytes in the file).
bool readDescription(platform::ByteReader& r, DDSURFACEDESC2& d) {
    d = DDSURFACEDESC2{};
    d.dwSize = r.u32le();
    d.dwFlags = r.u32le();
    d.dwHeight = r.u32le();
    d.dwWidth = r.u32le();
    d.dwLinearSize = r.u32le();
    d.dwBackBufferCount = r.u32le();
    d.dwMipMapCount = r.u32le();
    d.dwAlphaBitDepth = r.u32le();
    d.dwReserved = r.u32le();
    // Skips the four-byte surface pointer field.
    r.skip(4);
    for (DDCOLORKEY* key : {&d.ddckCKDestOverlay, &d.ddckCKDestBlt, &d.ddckCKSrcOverlay, &d.ddckCKSrcBlt}) {
        key->dwColorSpaceLowValue = r.u32le();
        key->dwColorSpaceHighValue = r.u32le();
    }
    DDPIXELFORMAT& pf = d.ddpfPixelFormat;
    pf.dwSize = r.u32le();
    pf.dwFlags = r.u32le();
    pf.dwFourCC = r.u32le();
    pf.dwRGBBitCount = r.u32le();
    pf.dwRBitMask = r.u32le();
    pf.dwGBitMask = r.u32le();
    pf.dwBBitMask = r.u32le();
    pf.dwRGBAlphaBitMask = r.u32le();
    d.ddsCaps.dwCaps = r.u32le();
    d.ddsCaps.dwCaps2 = r.u32le();
    d.ddsCaps.dwCaps3 = r.u32le();
    d.ddsCaps.dwCaps4 = r.u32le();
    d.dwTextureStage = r.u32le();
    // Rejects a wrong description size, zero sides, and sides over 4096.
    return d.dwSize == 124 && d.dwWidth > 0 && d.dwHeight > 0 && d.dwWidth <= kMaxSide &&
           d.dwHeight <= kMaxSide;
}

// Copies one locked level from the pixel data; false when the data run short.
bool fillLevel(IDirectDrawSurface7* level, platform::ByteReader& pixels) {
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    if (FAILED(level->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr)) || !locked.lpSurface)
        return false;
    bool ok = true;
    auto* dest = static_cast<std::uint8_t*>(locked.lpSurface);
    try {
        if (locked.dwFlags & DDSD_LINEARSIZE) {
            pixels.copyTo(dest, locked.dwLinearSize);
        } else {
            // Rows hold bits × width / 8 bytes: 16 bits at width 128 gives 256. Each row lands at
            // its lPitch offset, which may be larger.
            const std::size_t rowBytes =
                std::size_t(locked.ddpfPixelFormat.dwRGBBitCount) * locked.dwWidth / 8;
            for (DWORD y = 0; y < locked.dwHeight; ++y)
                pixels.copyTo(dest + std::size_t(y) * static_cast<std::size_t>(locked.lPitch), rowBytes);
        }
    } catch (const platform::ReadError&) {
        ok = false;
    }
    // Unlocks even after a short read.
    level->Unlock(nullptr);
    return ok;
}

} // namespace

bool CreateSurfaceFromDDS(IDirectDrawSurface7** out, const std::uint8_t* image, std::size_t size) {
    if (!out)
        return false;
    *out = nullptr;
    if (!image || !g_pDirectDraw)
        return false;
    platform::ByteReader r(image, size);
    DDSURFACEDESC2 desc{};
    try {
        if (r.u32le() != kDdsMagic || !readDescription(r, desc))
            return false;
    } catch (const platform::ReadError&) {
        return false;
    }
    // The image bytes are shared by every device: the changes go into a copy of the header.
    desc.dwSize = sizeof desc;
    // System memory is always requested.
    desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
    const bool mipMaps = g_bBillboardMipMaps != 0;
    // Without mip maps the count, flag and caps are cleared, so the surface is a single level.
    if (!mipMaps) {
        desc.dwMipMapCount = 0;
        desc.dwFlags &= ~DDSD_MIPMAPCOUNT;
        desc.ddsCaps.dwCaps &= ~(DDSCAPS_MIPMAP | DDSCAPS_COMPLEX);
    }
    // These flags are cleared so DirectDraw chooses the layout.
    desc.dwFlags &= ~(DDSD_LINEARSIZE | DDSD_PITCH);

    IDirectDrawSurface7* surface = nullptr;
    if (FAILED(g_pDirectDraw->CreateSurface(&desc, &surface, nullptr)) || !surface)
        return false;

    // Reached only after 128 header bytes were read, so the subtraction cannot wrap.
    platform::ByteReader pixels(image + kHeaderBytes, size - kHeaderBytes);
    IDirectDrawSurface7* level = surface;
    // The extra reference lets the loop release the top level like every attached level.
    level->AddRef();
    bool ok = true;
    while (level) {
        if (!fillLevel(level, pixels)) {
            ok = false;
            level->Release();
            break;
        }
        IDirectDrawSurface7* next = nullptr;
        if (mipMaps) {
            // The last level has nothing attached, so the call fails there and ends the loop.
            DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 0, 0, 0};
            if (FAILED(level->GetAttachedSurface(&caps, &next)))
                next = nullptr;
        }
        level->Release();
        level = next;
    }
    if (!ok) {
        // A short image frees the whole chain and returns nothing.
        surface->Release();
        return false;
    }
    *out = surface;
    return true;
}

void ReleaseBillboardTextures() {
    for (BILLBOARDTEXTURE& entry : g_BillboardTextures)
        if (entry.pSurface) {
            entry.pSurface->Release();
            entry.pSurface = nullptr;
        }
}

void RecreateBillboardTextures() {
    ReleaseBillboardTextures();
    if (!g_pD3DDevice)
        return;
    for (BILLBOARDTEXTURE& entry : g_BillboardTextures)
        CreateSurfaceFromDDS(&entry.pSurface, entry.pImage, entry.dwImageSize);
}

IDirectDrawSurface7* GetBillboardTexture(const char* typeName) {
    if (!typeName)
        return nullptr;
    // The order in which names are compared (slot numbers of the table above).
    static const int kLookupOrder[kBillboardTextureCount] = {0, 1, 3, 5, 8, 4, 2, 7, 9, 6, 10, 11, 12, 13};
    for (int slot : kLookupOrder)
        if (platform::equalIgnoringCase(typeName, g_BillboardTypeNames[slot]))
            return g_BillboardTextures[slot].pSurface;
    // An unknown name has no texture.
    return nullptr;
}
