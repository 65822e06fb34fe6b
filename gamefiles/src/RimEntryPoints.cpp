// The C entry points of RIM images. A handle is the ROOT node of a tree this library made; it is
// looked up among the live handles before use, never dereferenced on trust.

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <packwell/ErrorStore.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <packwell/RimChunk.h>
#include <packwell/RimImage.h>
#include <platform/ByteWriter.h>
#include <unordered_map>

using namespace packwell;

namespace {

// Registry of the trees handed out, keyed by the same raw pointer that serves as the HRIM, so a
// handle is only ever compared, never followed, until it is found here; the map owns each tree and
// the mutex guards every access to it.
struct Handles {
    std::mutex mutex;
    std::unordered_map<const RIMChunk*, std::unique_ptr<RIMChunk>> live;
};
// A function-local static, built on first use, so the registry exists before any entry point
// touches it.
Handles& handles() {
    static Handles h;
    return h;
}

// Takes ownership of the tree and returns its root pointer as the handle; lookup and
// CloseRIMHandle later find it by this same key.
HRIM adopt(std::unique_ptr<RIMChunk> root) {
    Handles& h = handles();
    std::lock_guard lock(h.mutex);
    RIMChunk* raw = root.get();
    h.live.emplace(raw, std::move(root));
    return raw;
}

// The tree of a live handle, or NULL. The tree stays valid until CloseRIMHandle, which the caller
// does not run at the same time (one thread at a time uses the library).
const RIMChunk* lookup(HRIM handle) {
    Handles& h = handles();
    std::lock_guard lock(h.mutex);
    // The search compares pointer values only, so a handle never issued, or one already closed,
    // yields NULL without its memory being read.
    const auto it = h.live.find(handle);
    return it == h.live.end() ? nullptr : it->second.get();
}

// Leaves the record as it was, zeroed by GetRIMFileInfo, when the header cannot be read. Any
// nonzero masking counts as masked, while only masking with bit 0 set (value 1) has a mask plane.
// The transparent colour is filled only for masked images.
void fillImageInfo(const RIMChunk& form, RIMIMAGEINFO& record) {
    RimImage image;
    if (!image.load(form))
        return;
    const BitmapHeader& hd = image.header();
    record.dwWidth = hd.width;
    record.dwHeight = hd.height;
    record.dwPlanes = hd.planes;
    record.bMasked = hd.masking != 0;
    record.bHasMaskPlane = (hd.masking & 1) != 0;
    record.dwColors = image.colourCount();
    if (hd.masking != 0)
        record.dwTransparentColor = image.transparentColour();
}

HRIMBITMAP makeBitmap(const RimImage& image, DWORD& error) {
    const unsigned w = image.header().width, h = image.header().height;
    // Checked before the pixels are allocated: a hundred-byte file may claim 65535 x 65535.
    if (w == 0 || h == 0 || image.checkSizes() != 0) {
        error = kErrorInvalidRimItem;
        return nullptr;
    }
    // Each row holds three bytes per pixel, rounded up to a multiple of four: width 5 gives 15
    // bytes, so (15 + 3) & ~3 = 16.
    const std::size_t pitch = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
    // The header is rounded up to 16 bytes, so the pixels that follow it in the same block start
    // on a 16-byte boundary.
    const std::size_t headerBytes = (sizeof(RIMBITMAP) + 15) & ~std::size_t(15);
    // Header and pixels share one block, so releasing the block frees both; on every failure after
    // this point the block is released here.
    auto* block = static_cast<std::uint8_t*>(allocateBlock(headerBytes + pitch * h));
    if (!block) {
        error = kErrorInvalidRimItem;
        return nullptr;
    }
    // Placement new builds the header at the start of the block, value-initialised, before its
    // fields are set.
    auto* bitmap = new (block) RIMBITMAP{};
    bitmap->biSize = 40;
    bitmap->biWidth = static_cast<LONG>(w);
    // A negative height marks the rows as top-down, as in a Windows DIB header, whose size is the
    // 40 given in biSize; row 0 of the decode is the top row.
    bitmap->biHeight = -static_cast<LONG>(h);
    bitmap->biPlanes = 1;
    bitmap->biBitCount = 24;
    bitmap->biCompression = 0;
    bitmap->biClrUsed = bitmap->biClrImportant = image.colourCount();
    bitmap->lPitch = static_cast<LONG>(pitch);
    bitmap->pBits = block + headerBytes;
    // Row padding is zero, as a fresh DIB section's is.
    std::memset(bitmap->pBits, 0, pitch * h);
    // Decoding with bgr set writes blue first, the byte order of 24-bit DIB pixels.
    error = image.decode(bitmap->pBits, pitch, true);
    if (error) {
        releaseBlock(block);
        return nullptr;
    }
    return bitmap;
}

// Image numbers start at 1. The high word of mode picks the request. With a null output only the
// needed size is stored and 1 returned. With a buffer, the data is copied if capacity allows.
// Every failure returns 0 with the last error set and *size set to 0, except a buffer that is too
// small, where *size reports the bytes needed.
DWORD decompressImage(HRIM handle, LONG imageNumber, DWORD mode, void* output, DWORD* size) {
    const RIMChunk* root = handle ? lookup(handle) : nullptr;
    if (!root || !size) {
        setLastError(kErrorBadArgument);
        return 0;
    }
    const auto images = findRimImages(*root);
    // Image 1 is images[0]; zero, negative numbers and numbers past the count are all rejected.
    if (imageNumber < 1 || std::size_t(imageNumber) > images.size()) {
        setLastError(kErrorInvalidRimClass);
        *size = 0;
        return 0;
    }
    const RIMChunk& form = *images[std::size_t(imageNumber) - 1];
    const DWORD capacity = *size;
    auto fail = [&](DWORD code, DWORD reported) {
        setLastError(code);
        *size = reported;
        return DWORD(0);
    };
    RimImage image;
    if (!image.load(form))
        return fail(kErrorInvalidRimItem, 0);

    // Only the high 16 bits of mode are compared; the low word does not change the result here.
    switch (mode & 0xFFFF0000u) {
    case RIM_GET_PALETTE: {
        if (!image.hasPalette())
            return fail(kErrorInvalidRimItem, 0);
        const auto palette = image.palette();
        // The CMAP payload exactly as stored, three bytes per colour.
        const DWORD needed = static_cast<DWORD>(palette.size());
        if (!output) {
            *size = needed;
            return 1;
        }
        if (capacity < needed)
            return fail(kErrorBufferTooSmall, needed);
        std::memcpy(output, palette.data(), needed);
        *size = needed;
        return 1;
    }
    case RIM_GET_RGB: {
        // The size is only handed out for a picture the data can hold, so that no caller
        // allocates gigabytes for a header's word.
        if (image.rgbSize() > 0xFFFFFFFFu || image.checkSizes() != 0)
            return fail(kErrorInvalidRimItem, 0);
        const DWORD needed = static_cast<DWORD>(image.rgbSize());
        if (!output) {
            *size = needed;
            return 1;
        }
        if (capacity < needed)
            return fail(kErrorBufferTooSmall, needed);
        // The pitch is width × 3 with no padding, so RGB rows lie packed one after another, red
        // first (bgr is false).
        if (const DWORD error =
                image.decode(static_cast<std::uint8_t*>(output), image.header().width * 3u, false))
            return fail(error, 0);
        *size = needed;
        return 1;
    }
    case RIM_GET_BITMAP: {
        // This request writes the HRIMBITMAP pointer itself into output, not the pixels, so only
        // pointer-sized room is needed.
        const DWORD needed = sizeof(HRIMBITMAP);
        if (!output) {
            *size = needed;
            return 1;
        }
        if (capacity < needed)
            return fail(kErrorBufferTooSmall, needed);
        DWORD error = 0;
        HRIMBITMAP bitmap = makeBitmap(image, error);
        if (!bitmap)
            return fail(error, 0);
        std::memcpy(output, &bitmap, sizeof bitmap);
        *size = needed;
        return 1;
    }
    // This one mode value is reported as not implemented rather than as an invalid item.
    case 0x80000u:
        return fail(kErrorNotImplemented, 0);
    default:
        return fail(kErrorInvalidRimItem, 0);
    }
}

// Builds a LIST of type ILBM that holds a PROP with TRAN, and a FORM with BMHD, CMAP and an
// uncompressed BODY. These come from images[0] and from RGB bytes that CreateRIM has already
// checked to be exactly width × height × 3. It returns NULL when a palette index or a chunk size
// exceeds its limit.
std::unique_ptr<RIMChunk> createTree(const RIMFILEINFO& info, const std::uint8_t* rgb) {
    const RIMIMAGEINFO& first = info.images[0];
    const unsigned w = first.dwWidth, h = first.dwHeight;
    const std::size_t pixels = std::size_t(w) * h;

    // Palette of distinct colours in order of first occurrence, and each pixel's index.
    std::unordered_map<std::uint32_t, std::uint32_t> indexOf;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint32_t> indices(pixels);
    auto indexFor = [&](std::uint32_t colour) {
        // emplace inserts only when the colour is new, and then gives it the next index, equal to
        // the palette size; for a known colour it returns the stored index.
        const auto [it, added] = indexOf.emplace(colour, static_cast<std::uint32_t>(palette.size()));
        if (added)
            palette.push_back(colour);
        return it->second;
    };
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = rgb + 3 * i;
        // Packs the triplet as 0x00RRGGBB, the key used in indexFor.
        indices[i] = indexFor(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    }
    // The transparent colour keeps a palette entry of its own even when no pixel uses it, so that
    // it reads back.
    std::uint16_t transparentIndex = 0;
    if (first.bMasked) {
        const DWORD c = first.dwTransparentColor; // 0x00BBGGRR
        // Reorders to 0x00RRGGBB: 0x00332211 becomes 0x112233.
        const std::uint32_t colour = (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
        const std::uint32_t index = indexFor(colour);
        // The BMHD stores the transparent index in 16 bits.
        if (index > 0xFFFF)
            return nullptr;
        transparentIndex = static_cast<std::uint16_t>(index);
    }
    // The fewest planes, at least 1, for which 2^planes covers the palette: 5 colours give 3
    // planes (8 ≥ 5), 1 colour gives 1, and 256 give 8.
    unsigned planes = 1;
    while (planes < 32 && (std::uint64_t(1) << planes) < palette.size())
        ++planes;

    // Bytes per plane row, one bit per pixel: width 10 gives 2.
    const std::size_t rowBytes = (w + 7) / 8;
    const std::uint64_t bodyBytes = std::uint64_t(rowBytes) * planes * h;
    // Rejects a BODY or CMAP larger than 0xFFFF0000 bytes, so each chunk's size fits the 32-bit
    // size field that serialiseRim writes.
    if (bodyBytes > 0xFFFF0000u || palette.size() * 3 > 0xFFFF0000u)
        return nullptr;

    auto root = std::make_unique<RIMChunk>();
    root->id = kIdRoot;
    // A group's data begins with its 4-byte type, which groupType reads back.
    const std::vector<std::uint8_t> ilbm = {'I', 'L', 'B', 'M'};
    RIMChunk* list = root->addChild(kIdList, ilbm);
    RIMChunk* prop = list->addChild(kIdProp, ilbm);
    // TRAN carries the two words big-endian, 8 bytes, the minimum parseChildren demands of a TRAN.
    platform::ByteWriter tran(8);
    tran.u32be(info.dwTran1);
    tran.u32be(info.dwTran2);
    prop->addChild(kIdTran, tran.take());
    RIMChunk* form = list->addChild(kIdForm, ilbm);

    BitmapHeader hd;
    // Sides fit 16 bits because CreateRIM limits them to kMaxRimImageSide.
    hd.width = static_cast<std::uint16_t>(w);
    hd.height = static_cast<std::uint16_t>(h);
    hd.planes = static_cast<std::uint8_t>(planes);
    // Masking 2 ("transparent colour") marks the image masked without a mask plane.
    hd.masking = first.bMasked ? 2 : 0;
    hd.compression = 0;
    hd.transparentIndex = transparentIndex;
    hd.xAspect = hd.yAspect = 1;
    hd.pageWidth = static_cast<std::int16_t>(w);
    hd.pageHeight = static_cast<std::int16_t>(h);
    form->addChild(kIdBmhd, hd.bytes());

    std::vector<std::uint8_t> cmap;
    cmap.reserve(palette.size() * 3);
    for (std::uint32_t c : palette) {
        cmap.push_back(static_cast<std::uint8_t>(c >> 16));
        cmap.push_back(static_cast<std::uint8_t>(c >> 8));
        cmap.push_back(static_cast<std::uint8_t>(c));
    }
    form->addChild(kIdCmap, std::move(cmap));

    // Zero-filled because the pixel bits are only OR'ed in.
    std::vector<std::uint8_t> body(static_cast<std::size_t>(bodyBytes), 0);
    std::uint8_t* o = body.data();
    // Each picture row is written as planes rows in turn. Plane p holds bit p of every pixel's
    // index, with pixel x at bit 7 − x % 8 of byte x / 8: pixel 9 lands in byte 1, bit 6.
    for (unsigned y = 0; y < h; ++y) {
        const std::uint32_t* row = indices.data() + std::size_t(y) * w;
        for (unsigned p = 0; p < planes; ++p, o += rowBytes)
            for (unsigned x = 0; x < w; ++x)
                o[x / 8] |= static_cast<std::uint8_t>(((row[x] >> p) & 1) << (7 - x % 8));
    }
    form->addChild(kIdBody, std::move(body));
    return root;
}

} // namespace

// info is optional, but when given, its dwSize must match the struct. A handle comes back even for
// partly damaged data.
QM_EXPORT HRIM GetRIMFileInfo(const void* data, DWORD size, RIMFILEINFO* info) {
    if (!libraryReady())
        return INVALID_HRIM;
    clearLastError();
    if (!data || (info && info->dwSize != sizeof(RIMFILEINFO))) {
        setLastError(kErrorBadArgument);
        return INVALID_HRIM;
    }
    try {
        // Data damaged part of the way still gives what was read before the damage (a picture
        // followed by stray or cut bytes decodes), with error 1009 set; only data in which not
        // one chunk could be read gives no handle.
        bool complete = false;
        auto root = parseRim({static_cast<const std::uint8_t*>(data), size}, &complete);
        if (!complete)
            setLastError(kErrorCorruptIlbm);
        // Returns NULL here, not INVALID_HRIM, when not one chunk could be read.
        if (!root)
            return nullptr;
        if (info) {
            // dwDataSize records the input length as passed in.
            info->dwDataSize = size;
            std::memset(info->images, 0, sizeof info->images);
            const auto images = findRimImages(*root);
            info->dwImages = static_cast<DWORD>(images.size());
            // Every image is counted; the record has room for the first three.
            for (std::size_t i = 0; i < images.size() && i < 3; ++i)
                fillImageInfo(*images[i], info->images[i]);
        }
        return adopt(std::move(root));
    } catch (const std::bad_alloc&) {
        setLastError(kErrorCorruptIlbm);
        return nullptr;
    }
}

// Wraps decompressImage so that an allocation failure becomes error kErrorInvalidRimItem with
// *size set to 0.
QM_EXPORT DWORD DecompressRIM(HRIM handle, LONG image, DWORD mode, void* output, DWORD* size) {
    if (!libraryReady())
        return 0;
    clearLastError();
    try {
        return decompressImage(handle, image, mode, output, size);
    } catch (const std::bad_alloc&) {
        setLastError(kErrorInvalidRimItem);
        if (size)
            *size = 0;
        return 0;
    }
}

// Serialises the tree into a new block from allocateBlock. *size is zeroed before any work, so
// every failure after the argument check leaves it at 0.
QM_EXPORT void* CompressRIM(HRIM handle, DWORD* size) {
    if (!libraryReady())
        return nullptr;
    clearLastError();
    const RIMChunk* root = handle ? lookup(handle) : nullptr;
    if (!root || !size) {
        setLastError(kErrorBadArgument);
        return nullptr;
    }
    *size = 0;
    try {
        std::vector<std::uint8_t> bytes;
        // A tree with no chunks serialises to no bytes and is refused like an oversized one.
        if (!serialiseRim(*root, bytes) || bytes.empty()) {
            setLastError(kErrorBadArgument);
            return nullptr;
        }
        void* out = allocateBlock(bytes.size());
        if (!out)
            return nullptr;
        std::memcpy(out, bytes.data(), bytes.size());
        *size = static_cast<DWORD>(bytes.size());
        return out;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Only the width and height of images[0] are used; the tree is built and then registered like a
// parsed one.
QM_EXPORT HRIM CreateRIM(const RIMFILEINFO* info, const void* pixels, DWORD size) {
    if (!libraryReady())
        return nullptr;
    clearLastError();
    if (!info || !pixels) {
        setLastError(kErrorBadArgument);
        return nullptr;
    }
    // The pixels are R, G, B triplets, row after row: exactly width x height x 3 bytes.
    const std::uint64_t w = info->images[0].dwWidth, h = info->images[0].dwHeight;
    // Width and height are 64-bit and bounded by kMaxRimImageSide, so w × h × 3 is computed
    // without wrapping before it is compared with size.
    if (w == 0 || h == 0 || w > kMaxRimImageSide || h > kMaxRimImageSide || w * h * 3 != size) {
        setLastError(kErrorBadArgument);
        return nullptr;
    }
    try {
        auto root = createTree(*info, static_cast<const std::uint8_t*>(pixels));
        if (!root) {
            setLastError(kErrorBadArgument);
            return nullptr;
        }
        return adopt(std::move(root));
    } catch (const std::bad_alloc&) {
        setLastError(kErrorBadArgument);
        return nullptr;
    }
}

// A null handle succeeds with 1, and an unknown one returns 0. The tree is moved out under the
// lock and destroyed only when `tree` goes out of scope, after the lock has been released.
QM_EXPORT DWORD CloseRIMHandle(HRIM handle) {
    if (!libraryReady())
        return 0;
    clearLastError();
    if (!handle)
        return 1;
    std::unique_ptr<RIMChunk> tree;
    {
        Handles& h = handles();
        std::lock_guard lock(h.mutex);
        const auto it = h.live.find(handle);
        if (it == h.live.end())
            return 0;
        tree = std::move(it->second);
        h.live.erase(it);
    }
    return 1;
}
