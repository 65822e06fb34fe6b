#pragma once

// The two image helpers of the scene: a RIM file of the game folder decoded to a bitmap
// (through Packwell's RIM entry points), and a bitmap turned into a texture surface.

#include <cstdint>
#include <platform/WinTypes.h>
#include <string>

class CDibBitmap;
struct RIMBITMAP;
struct IDirect3DDevice7;
struct IDirectDrawSurface7;

struct TEXTUREIMAGESIZE {
    LONG cx = 0;
    LONG cy = 0;
};

// The game folder the scene loads its images from (the application sets it at start-up).
void SetSceneGameFolder(const std::string& folder);
const std::string& GetSceneGameFolder();

// A level naming hundreds of missing textures must not raise hundreds of modal messages. While a
// batch is alive (a level being loaded or merged), the first texture that cannot be opened shows
// the "BmpHelper" message as always; the others are counted, and when the (outermost)
// batch ends one message says how many more could not be opened and names the first ten.
class TextureFailureBatch {
public:
    TextureFailureBatch();
    ~TextureFailureBatch();
    TextureFailureBatch(const TextureFailureBatch&) = delete;
    TextureFailureBatch& operator=(const TextureFailureBatch&) = delete;
    // The failures held back so far (for tests).
    static std::uint32_t Pending();
};

// Decodes the first image of the RIM file `relativePath` ("graphics\wall.rim") below the game
// folder. The path is confined to the game folder. NULL on failure, after the "BmpHelper"
// message for a file that cannot be opened. The caller owns the bitmap.
CDibBitmap* LoadRimBitmap(const char* relativePath, TEXTUREIMAGESIZE* size, std::uint32_t* transparentColour,
                          bool* transparent);
// The same for a texture name of a level: confined to the game folder's "graphics" folder.
CDibBitmap* LoadTextureBitmap(const std::string& textureName, TEXTUREIMAGESIZE* size,
                              std::uint32_t* transparentColour, bool* transparent);

// A texture surface holding the bitmap (alpha `alpha`, 0 where the transparent colour is when
// `transparent`), with a mip chain of `mipLevels` levels (0: none). NULL on failure, after a
// message; the caller owns the surface.
IDirectDrawSurface7* CreateTextureSurface(IDirect3DDevice7* device, const CDibBitmap* bitmap,
                                          bool transparent, std::uint32_t transparentColour,
                                          std::uint32_t mipLevels, std::uint32_t alpha);

// A bitmap copy of an image Packwell decoded; NULL unless it is a 24-bit image of at most 16384
// pixels a side whose rows hold its width. The caller owns the bitmap and still frees `rim`.
CDibBitmap* CopyRimBitmap(const RIMBITMAP& rim);
