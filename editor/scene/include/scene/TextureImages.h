#pragma once

// The two image helpers of the scene: a RIM file of the game folder decoded to a bitmap
// (through Packwell's RIM entry points), and a bitmap turned into a texture surface.

#include <cstdint>
#include <limits>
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
// Textures that did not fit in the memory for pictures are told in one message at its end too,
// and so are files that are there but damaged, each with what is wrong with it and whether the
// texture shows what could be read of it or the built-in picture.
class TextureFailureBatch {
public:
    TextureFailureBatch();
    ~TextureFailureBatch();
    TextureFailureBatch(const TextureFailureBatch&) = delete;
    TextureFailureBatch& operator=(const TextureFailureBatch&) = delete;
    // The failures held back so far (for tests).
    static std::uint32_t Pending();
    // The textures that did not fit so far (for tests).
    static std::uint32_t PendingTooLarge();
    // The damaged files so far (for tests).
    static std::uint32_t PendingUnreadable();
};

// What the decoded pictures of one level's textures may take together (three bytes a pixel,
// rows padded to four): one picture of the largest size a RIM may have fits, and about a
// thousand times the pictures of a whole level of the game. Textures past it show the
// built-in picture.
inline constexpr std::uint64_t kTextureImageBudget = std::uint64_t(1) << 30;

// Decodes the first image of the RIM file `relativePath` ("graphics\wall.rim") below the game
// folder. The path is confined to the game folder. NULL on failure, after the "BmpHelper"
// message for a file that cannot be opened or whose picture cannot be decoded (a file damaged
// after its first picture gives that picture, and the message names the damage). The caller
// owns the bitmap.
CDibBitmap* LoadRimBitmap(const char* relativePath, TEXTUREIMAGESIZE* size, std::uint32_t* transparentColour,
                          bool* transparent);
// The same for a texture name of a level: confined to the game folder's "graphics" folder. A
// picture whose pixels would take more than `budgetBytes` (or more memory than can be had) is
// not decoded: NULL, and the texture is named in the message of those that did not fit (one
// for a whole batch).
CDibBitmap* LoadTextureBitmap(const std::string& textureName, TEXTUREIMAGESIZE* size,
                              std::uint32_t* transparentColour, bool* transparent,
                              std::uint64_t budgetBytes = UINT64_MAX);

// A texture surface holding the bitmap (alpha `alpha`, 0 where the transparent colour is when
// `transparent`), with a mip chain of `mipLevels` levels (0: none). NULL on failure, after a
// message; the caller owns the surface.
IDirectDrawSurface7* CreateTextureSurface(IDirect3DDevice7* device, const CDibBitmap* bitmap,
                                          bool transparent, std::uint32_t transparentColour,
                                          std::uint32_t mipLevels, std::uint32_t alpha);

// A bitmap copy of an image Packwell decoded; NULL unless it is a 24-bit image of at most 16384
// pixels a side whose rows hold its width. The caller owns the bitmap and still frees `rim`.
CDibBitmap* CopyRimBitmap(const RIMBITMAP& rim);
