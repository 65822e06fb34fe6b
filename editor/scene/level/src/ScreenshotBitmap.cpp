/*
 * Turns a locked DirectDraw RGB surface into the bytes of an uncompressed 32-bit, bottom-up
 * Windows bitmap and writes them to disk. EncodeScreenshotBitmap reads only the surface
 * description and its pixel memory, so SaveSurfaceAsBitmap locks the surface, encodes it and
 * unlocks it before it touches any file. The bytes go to a fresh temporary name, which is renamed
 * onto the target only after every byte is written and the descriptor is closed, so a failed save
 * leaves no partial file at the target path. Failures report their text through the optional error
 * string.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <platform/D3DTypes.h>
#include <scene/level/ScreenshotBitmap.h>
#include <system_error>
#include <unistd.h>

namespace {

// The 14-byte file header plus the 40-byte information header; the pixel data starts right after
// them.
constexpr std::uint32_t kHeaderBytes = 54;
constexpr std::uint32_t kPixelsPerMetre = 18288;

// One colour channel: its mask, the shift down to bit 0 and its largest value. A mask of zero
// has no channel: it reads as 0 instead of shifting by a count of 32.
struct Channel {
    std::uint32_t mask = 0, shift = 0, maximum = 0;
    explicit Channel(std::uint32_t m) : mask(m) {
        if (!mask)
            return;
        while (!((mask >> shift) & 1))
            ++shift;
        maximum = mask >> shift;
    }
    std::uint32_t Read(std::uint32_t pixel) const {
        // Scales a channel of any width to 0..255. For a 5-bit red mask 0xF800, shift is 11 and
        // maximum is 31, so a raw 16 gives 16 * 255 / 31 = 131 and a raw 31 gives 255.
        return maximum ? ((pixel & mask) >> shift) * 255 / maximum : 0;
    }
};

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = std::uint8_t(v >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> EncodeScreenshotBitmap(const DDSURFACEDESC2& locked, std::string* error) {
    auto fail = [&](const char* text) {
        if (error)
            *error = text;
        return std::vector<std::uint8_t>();
    };
    if (!(locked.dwFlags & DDSD_PIXELFORMAT))
        return fail("Unable to determine color-depth of render surface !");
    const DDPIXELFORMAT& pf = locked.ddpfPixelFormat;
    if (pf.dwFlags & (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 |
                      DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXEDTO8))
        return fail("Palettized surfaces are not yet implemented !");
    if (!(pf.dwFlags & DDPF_RGB))
        return fail("Non-RGB surfaces are not supported !");
    const std::uint32_t bytesPerPixel = pf.dwRGBBitCount / 8;
    // Only whole-byte pixels of 1 to 4 bytes can be gathered into the 32-bit value the channel
    // masks read; a null pixel pointer is refused with the same text.
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || pf.dwRGBBitCount % 8 || !locked.lpSurface)
        return fail("Unable to determine color-depth of render surface !");

    const std::uint32_t width = locked.dwWidth, height = locked.dwHeight;
    const std::uint64_t pixelBytes = std::uint64_t(width) * height * 4;
    // The bitmap's size fields are 32 bits, so the header plus four bytes per pixel must fit in
    // them; a non-negative pitch shorter than one row of pixels would make the rows overlap.
    if (pixelBytes > 0xFFFFFFFFull - kHeaderBytes ||
        (locked.lPitch >= 0 && std::uint64_t(locked.lPitch) < std::uint64_t(width) * bytesPerPixel))
        return fail("Unable to determine color-depth of render surface !");
    // Zero filling leaves the compression field at offset 30 at 0, and also the fourth byte of
    // every pixel.
    std::vector<std::uint8_t> out(kHeaderBytes + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, std::uint32_t(kHeaderBytes + pixelBytes));
    Put32(out, 10, kHeaderBytes);
    Put32(out, 14, 40);
    Put32(out, 18, width);
    // A positive height tells readers that the rows are stored bottom row first, which the copy
    // below follows.
    Put32(out, 22, height);
    Put16(out, 26, 1);
    Put16(out, 28, 32);
    Put32(out, 34, std::uint32_t(pixelBytes));
    Put32(out, 38, kPixelsPerMetre);
    Put32(out, 42, kPixelsPerMetre);

    const Channel red(pf.dwRBitMask), green(pf.dwGBitMask), blue(pf.dwBBitMask);
    const auto* row = static_cast<const std::uint8_t*>(locked.lpSurface);
    for (std::uint32_t y = 0; y < height; ++y, row += locked.lPitch) {
        // Surface row y lands in bitmap row height - 1 - y: with a height of 480, the top surface
        // row becomes the last stored row.
        std::uint8_t* target = out.data() + kHeaderBytes + std::size_t(height - 1 - y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            // Bytes are assembled little-endian, with the lowest address in the low bits, to match
            // the masks of the pixel format.
            for (std::uint32_t b = 0; b < bytesPerPixel; ++b)
                pixel |= std::uint32_t(row[std::size_t(x) * bytesPerPixel + b]) << (8 * b);
            // Bitmap pixels are stored as blue, green, red, then the unused fourth byte.
            target[4 * x] = std::uint8_t(blue.Read(pixel));
            target[4 * x + 1] = std::uint8_t(green.Read(pixel));
            target[4 * x + 2] = std::uint8_t(red.Read(pixel));
        }
    }
    return out;
}

bool SaveSurfaceAsBitmap(IDirectDrawSurface7* surface, const std::string& path, std::string* error) {
    // A null surface or a failed lock returns false without setting the error text.
    if (!surface)
        return false;
    DDSURFACEDESC2 locked;
    std::memset(&locked, 0, sizeof locked);
    locked.dwSize = sizeof locked;
    if (surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != 0)
        return false;
    const std::vector<std::uint8_t> bytes = EncodeScreenshotBitmap(locked, error);
    // The surface is unlocked right after encoding, because the result no longer refers to surface
    // memory.
    surface->Unlock(nullptr);
    if (bytes.empty())
        return false;

    // The temporary is always a new file of our own: whatever already has its name (a file left by
    // another run, or a link planted to have us write elsewhere) is passed over for the next name.
    std::string temporary;
    int cause = 0;
    int fd = -1;
    // Up to 100 names are tried, such as path.part1234 and then path.part1234-1. Only EEXIST moves
    // on to the next name; any other failure ends the search.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary =
            path + ".part" + std::to_string(::getpid()) + (attempt ? "-" + std::to_string(attempt) : "");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        cause = errno;
    } else {
        std::size_t done = 0;
        // Short writes continue from where they stopped and EINTR retries; any other error stops
        // the loop with its errno.
        while (done < bytes.size() && !cause) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR)
                cause = errno;
            else if (n > 0)
                done += std::size_t(n);
        }
        if (::close(fd) != 0 && !cause)
            cause = errno;
        // The rename happens only after close succeeds, so the target name never refers to a file
        // whose write failed.
        if (!cause && ::rename(temporary.c_str(), path.c_str()) != 0)
            cause = errno;
        // Whatever step failed, the temporary is removed so that no .part file is left behind.
        if (cause)
            ::unlink(temporary.c_str());
    }
    if (cause) {
        // The designed text, then the system's reason.
        if (error)
            *error = std::string("Failed to write file !!!\n\n") + path + ": " + std::strerror(cause);
        return false;
    }
    return true;
}
