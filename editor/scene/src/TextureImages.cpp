#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <platform/D3DX.h>
#include <platform/DebugOutput.h>
#include <platform/GamePaths.h>
#include <platform/GameText.h>
#include <platform/RegularFile.h>
#include <scene/DibBitmap.h>
#include <scene/MessageLines.h>
#include <scene/SceneMessage.h>
#include <scene/TextureImages.h>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string g_gameFolder;

constexpr const char* kBmpHelper = "BmpHelper";
// A texture file larger than this is not an image the game could use.
constexpr std::uint64_t kMaxImageFile = 64ull * 1024 * 1024;
constexpr std::uint32_t kMaxImageSide = 16384;
// Packwell's code for data that is damaged or no picture at all.
constexpr DWORD kPackwellCorruptIlbm = 1009;

// The file exception causes the message has always shown: generic 1, file not found 2, bad
// path 3, too many open files 4, access denied 5.
int causeOf(int error) {
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5;
    default:
        return 1;
    }
}

constexpr std::size_t kNamesListed = 10;

// Failures of one kind in a batch: how many, and the lines of the first few.
struct CountedLines {
    std::uint32_t count = 0;
    std::vector<std::string> lines;
    void add(const std::string& line) {
        ++count;
        if (lines.size() < kNamesListed)
            lines.push_back(line);
    }
};

// The open failures of the batch that is running (see TextureFailureBatch).
struct FailureBatch {
    int depth = 0;
    bool shownOne = false;
    CountedLines more;       // opens that failed after the first, which was told at once
    CountedLines tooLarge;   // textures that did not fit in the memory for pictures
    CountedLines unreadable; // files there but damaged: name and what is wrong
};
FailureBatch g_batch;

void showOpenFailure(const std::string& resource, int cause, int osError, const std::string& file) {
    // In a batch only the first failure raises the usual message; the rest wait for its end.
    if (g_batch.depth > 0 && g_batch.shownOne) {
        g_batch.more.add(resource);
        return;
    }
    if (g_batch.depth > 0)
        g_batch.shownOne = true;
    // Built as a string: a game folder may be longer than any fixed buffer, and the path must
    // show whole.
    const std::string text = "Failed to open resource :\r\nSpecified resource : " + resource +
                             "\r\nCause of exception : " + std::to_string(cause) +
                             "\r\nOSError : " + std::to_string(osError) +
                             "\r\nFile causing the exception : " + file;
    SceneMessageBox(text.c_str(), kBmpHelper);
}

// The head, then the lines kept of `count` failures one to a line, as many as the message has
// room for, and the count of the rest.
std::string listMessage(std::string head, const std::vector<std::string>& lines, std::uint32_t count) {
    scene::MessageLines message(std::move(head));
    for (const std::string& line : lines)
        if (!message.Add(line))
            break;
    return message.Text(count - message.Count());
}

std::string tooLargeText(const std::vector<std::string>& names, std::uint32_t count) {
    const std::string budget = std::to_string(kTextureImageBudget >> 20) + " MB";
    const std::string head =
        count == 1 ? "1 texture did not fit in the " + budget + " the pictures of a level may take; it shows"
                   : std::to_string(count) + " textures did not fit in the " + budget +
                         " the pictures of a level may take; they show";
    return listMessage(head + " the built-in picture:", names, count);
}

// A picture past the budget (or past the memory there is): said at once, or at the end of the
// batch that is running, for all of them in one message.
void reportTooLarge(const std::string& resource) {
    platform::outputDebugString("Texture " + resource + " did not fit in the memory for pictures\n");
    if (g_batch.depth > 0) {
        g_batch.tooLarge.add(resource);
        return;
    }
    SceneMessageBox(tooLargeText({resource}, 1).c_str(), kBmpHelper);
}

std::string unreadableText(const std::vector<std::string>& lines, std::uint32_t count) {
    const std::string head = count == 1 ? "1 texture file could not be read whole:"
                                        : std::to_string(count) + " texture files could not be read whole:";
    return listMessage(head, lines, count);
}

// A file that is there but whose picture is damaged: what is wrong with it, and whether the
// texture shows what could be read of it or the built-in picture. Said at once, or at the end of
// the batch that is running, for all of them in one message.
void reportUnreadable(const std::string& resource, const std::string& reason, bool partShown) {
    // The name on a line of its own and what is wrong below it: long paths and reasons wrap,
    // and each file must still stand out from the next.
    const std::string line =
        resource + "\r\n    " + reason +
        (partShown ? "; what could be read of it is shown" : "; the built-in picture is shown");
    platform::outputDebugString("Texture file " + resource + ": " + reason + "\n");
    if (g_batch.depth > 0) {
        g_batch.unreadable.add(line);
        return;
    }
    SceneMessageBox(unreadableText({line}, 1).c_str(), kBmpHelper);
}

// A Packwell error in its own words: "Invalid RIM Item (error 1010)".
std::string describePackwellError(const PACKWELLERRORINFO& info) {
    if (!info.dwCode)
        return "the picture cannot be decoded";
    const std::string text(info.szText, strnlen(info.szText, sizeof info.szText));
    const std::string code = std::to_string(info.dwCode);
    return text.empty() ? "error " + code : text + " (error " + code + ")";
}

// The last error of Packwell, asked at once after the call that failed, before another clears it.
PACKWELLERRORINFO packwellError() {
    PACKWELLERRORINFO info{};
    if (g_pfnGetLastErrorInfo)
        g_pfnGetLastErrorInfo(&info);
    return info;
}

std::string packwellReason() {
    return describePackwellError(packwellError());
}

// Packwell's picture decoded straight into a bitmap of ours: asked for as packed R, G, B rows
// into the bitmap's own pixels, then turned into padded B, G, R rows in place, last row first
// (each row moves only towards the end). No second copy of the picture is ever made. NULL when
// the picture cannot be decoded (`reason` says why); `outOfMemory` is set when its pixels could
// not be had.
CDibBitmap* decodeIntoBitmap(HRIM handle, std::uint32_t width, std::uint32_t height, bool& outOfMemory,
                             std::string& reason) {
    outOfMemory = false;
    DWORD needed = 0;
    if (!g_pfnDecompressRIM(handle, 1, RIM_GET_RGB, nullptr, &needed)) {
        reason = packwellReason();
        return nullptr;
    }
    if (needed != std::uint64_t(width) * height * 3) {
        reason = "the picture's size does not match its header";
        return nullptr;
    }
    std::unique_ptr<CDibBitmap> bitmap;
    try {
        bitmap = std::make_unique<CDibBitmap>(width, height);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
        return nullptr;
    }
    std::uint8_t* bits = bitmap->Row(0);
    const std::size_t capacity = std::size_t(bitmap->Pitch()) * height;
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(capacity, 0xFFFFFFFFu));
    if (!g_pfnDecompressRIM(handle, 1, RIM_GET_RGB, bits, &size) || size != needed) {
        reason = packwellReason();
        return nullptr;
    }
    const std::size_t packed = std::size_t(width) * 3;
    const std::size_t pitch = bitmap->Pitch();
    for (std::uint32_t y = height; y-- > 0;) {
        std::uint8_t* row = bits + std::size_t(y) * pitch;
        if (pitch != packed) {
            std::memmove(row, bits + std::size_t(y) * packed, packed);
            std::memset(row + packed, 0, pitch - packed);
        }
        for (std::size_t x = 0; x < packed; x += 3)
            std::swap(row[x], row[x + 2]);
    }
    return bitmap.release();
}

// Reads and decodes one RIM file that is known to lie where it should.
CDibBitmap* loadRimFile(const std::filesystem::path& path, const std::string& shownPath,
                        TEXTUREIMAGESIZE* size, std::uint32_t* colour, bool* transparent,
                        std::uint64_t budgetBytes) {
    // The name came from a level: only a regular file is read (a folder, a FIFO or a device
    // counts as missing), and never more than an image file can hold.
    std::vector<std::uint8_t> data;
    const platform::FileReadResult read = platform::readRegularFile(path, data, kMaxImageFile);
    if (!read) {
        platform::outputDebugString("Texture file " + read.describe(path) + "\n");
        if (read.error == platform::FileReadError::TooLarge) {
            reportUnreadable(shownPath,
                             "the file is larger than the " + std::to_string(kMaxImageFile >> 20) +
                                 " MB a texture can have",
                             false);
            return nullptr;
        }
        const int error =
            read.error == platform::FileReadError::Unreadable && read.osError ? read.osError : ENOENT;
        showOpenFailure(shownPath, causeOf(error), error, shownPath);
        return nullptr;
    }
    if (!g_pfnGetRIMFileInfo || !g_pfnDecompressRIM || !g_pfnCloseRIMHandle)
        return nullptr;
    if (data.empty()) {
        reportUnreadable(shownPath, "The given file is empty", false);
        return nullptr;
    }

    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    HRIM handle = g_pfnGetRIMFileInfo(data.data(), static_cast<DWORD>(data.size()), &info);
    // A file damaged part of the way gives what could be read before the damage, with error
    // 1009 set: its picture is used when it decodes, and the designer is told all the same.
    const PACKWELLERRORINFO parsed = packwellError();
    if (!handle || handle == INVALID_HRIM) {
        reportUnreadable(shownPath, describePackwellError(parsed), false);
        return nullptr;
    }
    const std::string damage = parsed.dwCode == kPackwellCorruptIlbm ? describePackwellError(parsed) : "";
    if (transparent)
        *transparent = info.images[0].bMasked != 0;
    if (colour)
        *colour = info.images[0].dwTransparentColor;
    const std::uint32_t width = info.images[0].dwWidth, height = info.images[0].dwHeight;
    if (size) {
        size->cx = static_cast<LONG>(width);
        size->cy = static_cast<LONG>(height);
    }
    // The file is no longer needed once Packwell has its tree: its bytes go before the pixels come.
    std::vector<std::uint8_t>().swap(data);
    CDibBitmap* bitmap = nullptr;
    bool outOfMemory = false;
    std::string reason;
    const std::uint64_t pixelBytes = ((std::uint64_t(width) * 3 + 3) & ~std::uint64_t(3)) * height;
    if (info.dwImages == 0) {
        reason = "there is no picture in it";
    } else if (!width || !height || width > kMaxImageSide || height > kMaxImageSide) {
        reason = "its picture is " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels; a texture has 1 to " + std::to_string(kMaxImageSide) + " a side";
    } else if (pixelBytes > budgetBytes) {
        outOfMemory = true;
    } else {
        bitmap = decodeIntoBitmap(handle, width, height, outOfMemory, reason);
    }
    g_pfnCloseRIMHandle(handle);
    if (outOfMemory)
        reportTooLarge(shownPath);
    else if (!bitmap)
        reportUnreadable(shownPath, damage.empty() ? reason : damage + "; " + reason, false);
    else if (!damage.empty())
        reportUnreadable(shownPath, damage, true);
    if (!bitmap && size)
        *size = {};
    return bitmap;
}

// The parts of a name from a level ("\\" or "/" between them), without empty and "." parts.
std::vector<std::string> nameParts(const std::string& name) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// How the messages name a file looked for below `base`: the folder as this system names it, then
// the level's name with "/" between its parts. A part found on disk under another spelling
// (another letter case, its UTF-8 form) is named as the disk spells it, the others as the level
// does. The name comes from a level: it is decoded, escaped and cut as every name in a message,
// so that it can neither add lines to the message nor flood it.
std::string shownPath(const std::filesystem::path& base, const std::string& name,
                      const std::filesystem::path& found = {}) {
    std::vector<std::string> parts = nameParts(name);
    if (!found.empty()) {
        std::vector<std::string> foundParts;
        for (const auto& part : found.lexically_relative(base))
            foundParts.push_back(part.native());
        if (foundParts.size() == parts.size())
            for (std::size_t i = 0; i < parts.size(); ++i)
                if (foundParts[i] != parts[i])
                    if (platform::GameTextEncoding spelled = platform::fileNameToGameText(foundParts[i]);
                        spelled.ok)
                        parts[i] = std::move(spelled.bytes);
    }
    std::string relative;
    for (const std::string& part : parts)
        relative += (relative.empty() ? "" : "/") + part;
    // The folder is joined alone: the escapes of the name hold backslashes that must stay.
    return platform::joinPath(base.string(), "") + platform::gameTextForMessage(relative);
}

CDibBitmap* loadConfined(const std::string& folderPart, const std::string& name, TEXTUREIMAGESIZE* size,
                         std::uint32_t* colour, bool* transparent, std::uint64_t budgetBytes) {
    if (size)
        *size = {};
    if (colour)
        *colour = 0;
    if (transparent)
        *transparent = false;
    // The messages name the file as it was looked for on this system (see shownPath).
    if (g_gameFolder.empty()) {
        const std::string shown =
            shownPath(g_gameFolder, folderPart.empty() ? name : folderPart + "\\" + name);
        showOpenFailure(shown, 3, ENOENT, shown);
        return nullptr;
    }
    std::filesystem::path base = g_gameFolder;
    if (!folderPart.empty()) {
        auto folder = platform::findFolder(base, folderPart);
        if (!folder) {
            const std::string shown = shownPath(base, folderPart + "\\" + name);
            showOpenFailure(shown, 3, ENOENT, shown);
            return nullptr;
        }
        base = *folder;
    }
    // A name from a level may only reach a file inside its folder.
    const platform::ConfinedPath confined = platform::confinePath(base, name);
    if (!confined) {
        platform::outputDebugString("Texture refused: " + confined.message() + "\n");
        const std::string shown = shownPath(base, name);
        showOpenFailure(shown, 3, 0, shown);
        return nullptr;
    }
    return loadRimFile(confined.path(), shownPath(base, name, confined.path()), size, colour, transparent,
                       budgetBytes);
}

// The pixel layouts the fill knows.
enum class Layout { Other, A8R8G8B8, A4R4G4B4 };

Layout layoutOf(const DDPIXELFORMAT& pf) {
    if (pf.dwRGBBitCount == 32 && pf.dwRGBAlphaBitMask == 0xFF000000u && pf.dwRBitMask == 0x00FF0000u &&
        pf.dwGBitMask == 0x0000FF00u && pf.dwBBitMask == 0x000000FFu)
        return Layout::A8R8G8B8;
    if (pf.dwRGBBitCount == 16 && pf.dwRGBAlphaBitMask == 0xF000u && pf.dwRBitMask == 0x0F00u &&
        pf.dwGBitMask == 0x00F0u && pf.dwBBitMask == 0x000Fu)
        return Layout::A4R4G4B4;
    return Layout::Other;
}

void showD3DXError(HRESULT result, const char* caption) {
    char text[256] = {};
    D3DXGetErrorString(result, sizeof text, text);
    SceneMessageBox(text, caption);
}

// Copies the part the bitmap and the level have in common, row by row at each side's own pitch.
void fill(const DDSURFACEDESC2& desc, const CDibBitmap& bitmap, bool transparent, std::uint32_t key,
          std::uint32_t alpha) {
    const Layout layout = layoutOf(desc.ddpfPixelFormat);
    if (layout == Layout::Other || !desc.lpSurface || desc.lPitch <= 0)
        return;
    const std::uint32_t width = std::min(desc.dwWidth, bitmap.Width());
    const std::uint32_t height = std::min(desc.dwHeight, bitmap.Height());
    const std::uint8_t keyR = key & 0xFF, keyG = (key >> 8) & 0xFF, keyB = (key >> 16) & 0xFF;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = bitmap.Row(y);
        auto* dest = static_cast<std::uint8_t*>(desc.lpSurface) + std::size_t(y) * std::size_t(desc.lPitch);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t b = src[x * 3], g = src[x * 3 + 1], r = src[x * 3 + 2];
            if (layout == Layout::A8R8G8B8) {
                const bool clear = transparent && r == keyR && g == keyG && b == keyB;
                const std::uint32_t texel =
                    (clear ? 0u : (alpha & 0xFF)) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
                std::memcpy(dest + x * 4, &texel, 4);
            } else {
                const bool clear = transparent && (r >> 4) == (keyR >> 4) && (g >> 4) == (keyG >> 4) &&
                                   (b >> 4) == (keyB >> 4);
                const std::uint16_t texel = static_cast<std::uint16_t>(
                    (clear ? 0u : ((alpha & 0xFF) / 16)) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
                std::memcpy(dest + x * 2, &texel, 2);
            }
        }
    }
}

// A texel of a locked level, its alpha and colour channels in the layout's own bits.
struct Texel {
    std::uint32_t a, r, g, b;
};

Texel readTexel(Layout layout, const std::uint8_t* p) {
    if (layout == Layout::A8R8G8B8) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return {v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
    }
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return {std::uint32_t(v >> 12), std::uint32_t(v >> 8) & 15, std::uint32_t(v >> 4) & 15,
            std::uint32_t(v) & 15};
}

void writeTexel(Layout layout, std::uint8_t* p, const Texel& t) {
    if (layout == Layout::A8R8G8B8) {
        const std::uint32_t v = t.a << 24 | t.r << 16 | t.g << 8 | t.b;
        std::memcpy(p, &v, 4);
    } else {
        const auto v = static_cast<std::uint16_t>(t.a << 12 | t.r << 8 | t.g << 4 | t.b);
        std::memcpy(p, &v, 2);
    }
}

// Clear texels (alpha 0, a colour-keyed picture's key) take the mean colour of the visible
// texels among their eight neighbours, counted across the edges as wrapping coordinates reach
// them. A filter that blends a clear texel into a visible one then mixes in no colour of its
// own, so the key never shows as a fringe. A clear texel without a visible neighbour keeps its
// colour: no filter's footprint joins it to a visible texel. Only clear texels are written, and
// only visible ones are read, so the level is changed in place.
void bleedIntoClearTexels(const DDSURFACEDESC2& desc) {
    const Layout layout = layoutOf(desc.ddpfPixelFormat);
    if (layout == Layout::Other || !desc.lpSurface || desc.lPitch <= 0 || !desc.dwWidth || !desc.dwHeight)
        return;
    const std::size_t bytes = layout == Layout::A8R8G8B8 ? 4 : 2;
    const std::uint32_t width = desc.dwWidth, height = desc.dwHeight;
    auto at = [&](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint8_t*>(desc.lpSurface) + std::size_t(y) * std::size_t(desc.lPitch) +
               x * bytes;
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            Texel texel = readTexel(layout, at(x, y));
            if (texel.a != 0)
                continue;
            std::uint32_t r = 0, g = 0, b = 0, seen = 0;
            for (std::uint32_t dy : {height - 1, 0u, 1u})
                for (std::uint32_t dx : {width - 1, 0u, 1u}) {
                    const Texel n = readTexel(layout, at((x + dx) % width, (y + dy) % height));
                    if (n.a == 0)
                        continue;
                    r += n.r, g += n.g, b += n.b, ++seen;
                }
            if (!seen)
                continue;
            texel.r = (r + seen / 2) / seen;
            texel.g = (g + seen / 2) / seen;
            texel.b = (b + seen / 2) / seen;
            writeTexel(layout, at(x, y), texel);
        }
    }
}

} // namespace

TextureFailureBatch::TextureFailureBatch() {
    if (g_batch.depth++ == 0) {
        g_batch = FailureBatch{};
        g_batch.depth = 1;
    }
}

TextureFailureBatch::~TextureFailureBatch() {
    if (--g_batch.depth > 0)
        return;
    const FailureBatch done = std::exchange(g_batch, FailureBatch{});
    if (const CountedLines& more = done.more; more.count) {
        const std::string text =
            listMessage(std::to_string(more.count) + (more.count == 1 ? " more texture" : " more textures") +
                            " could not be opened either:",
                        more.lines, more.count);
        SceneMessageBox(text.c_str(), kBmpHelper);
    }
    if (done.tooLarge.count)
        SceneMessageBox(tooLargeText(done.tooLarge.lines, done.tooLarge.count).c_str(), kBmpHelper);
    if (done.unreadable.count)
        SceneMessageBox(unreadableText(done.unreadable.lines, done.unreadable.count).c_str(), kBmpHelper);
}

std::uint32_t TextureFailureBatch::Pending() {
    return g_batch.more.count;
}

std::uint32_t TextureFailureBatch::PendingTooLarge() {
    return g_batch.tooLarge.count;
}

std::uint32_t TextureFailureBatch::PendingUnreadable() {
    return g_batch.unreadable.count;
}

void SetSceneGameFolder(const std::string& folder) {
    g_gameFolder = folder;
}

const std::string& GetSceneGameFolder() {
    return g_gameFolder;
}

CDibBitmap* LoadRimBitmap(const char* relativePath, TEXTUREIMAGESIZE* size, std::uint32_t* transparentColour,
                          bool* transparent) {
    return loadConfined("", relativePath ? relativePath : "", size, transparentColour, transparent,
                        UINT64_MAX);
}

CDibBitmap* LoadTextureBitmap(const std::string& textureName, TEXTUREIMAGESIZE* size,
                              std::uint32_t* transparentColour, bool* transparent,
                              std::uint64_t budgetBytes) {
    return loadConfined("graphics", textureName, size, transparentColour, transparent, budgetBytes);
}

IDirectDrawSurface7* CreateTextureSurface(IDirect3DDevice7* device, const CDibBitmap* bitmap,
                                          bool transparent, std::uint32_t transparentColour,
                                          std::uint32_t mipLevels, std::uint32_t alpha) {
    if (!device || !bitmap || !bitmap->Width() || !bitmap->Height()) {
        SceneMessageBox("Unable to retrieve bitmap dimension !", kBmpHelper);
        return nullptr;
    }
    DWORD flags = mipLevels == 0 ? D3DX_TEXTURE_NOMIPMAP : 0;
    DWORD width = bitmap->Width(), height = bitmap->Height();
    D3DX_SURFACEFORMAT format = D3DX_SF_A4R4G4B4;
    DWORD levels = mipLevels;
    IDirectDrawSurface7* surface = nullptr;
    HRESULT hr = D3DXCreateTexture(device, &flags, &width, &height, &format, nullptr, &surface, &levels);
    if (hr != 0 || !surface) {
        showD3DXError(hr, "Failed to create texture surface !\n");
        return nullptr;
    }

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    hr = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (hr != 0) {
        showD3DXError(hr, "Failed to lock surface data !");
    } else {
        fill(desc, *bitmap, transparent, transparentColour, alpha);
        if (transparent)
            bleedIntoClearTexels(desc);
        surface->Unlock(nullptr);
    }

    // Each level of the mip chain is the one above it, halved.
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* current = surface;
    DWORD w = width, h = height;
    for (;;) {
        IDirectDrawSurface7* next = nullptr;
        if (current->GetAttachedSurface(&caps, &next) != 0 || !next)
            break;
        RECT source{0, 0, LONG(w), LONG(h)};
        w = std::max<DWORD>(1, w / 2);
        h = std::max<DWORD>(1, h / 2);
        RECT dest{0, 0, LONG(w), LONG(h)};
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwROP = SRCCOPY;
        next->Blt(&dest, current, &source, DDBLT_WAIT | DDBLT_ROP, &fx);
        // A smaller level joins texels the one above kept apart: its clear texels are
        // coloured from their own neighbours again.
        DDSURFACEDESC2 level{};
        level.dwSize = sizeof level;
        if (transparent && next->Lock(nullptr, &level, DDLOCK_WAIT, nullptr) == 0) {
            bleedIntoClearTexels(level);
            next->Unlock(nullptr);
        }
        if (current != surface)
            current->Release();
        current = next;
    }
    if (current != surface)
        current->Release();
    return surface;
}

CDibBitmap* CopyRimBitmap(const RIMBITMAP& rim) {
    const std::uint32_t width = rim.biWidth > 0 ? std::uint32_t(rim.biWidth) : 0;
    const std::uint32_t height = std::uint32_t(rim.biHeight < 0 ? -std::int64_t(rim.biHeight) : rim.biHeight);
    if (!width || !height || width > kMaxImageSide || height > kMaxImageSide || rim.biBitCount != 24 ||
        !rim.pBits || rim.lPitch < LONG(width * 3))
        return nullptr;
    auto* bitmap = new CDibBitmap(width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(bitmap->Row(y), rim.pBits + std::size_t(y) * std::size_t(rim.lPitch), width * 3);
    return bitmap;
}
