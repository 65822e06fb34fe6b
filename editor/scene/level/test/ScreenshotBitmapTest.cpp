// Screenshots written as 32-bit bitmaps: surfaces of 32, 24, 16 and 8 bits read back pixel for
// pixel, the refused formats, files that are either complete or absent, and a temporary
// that never writes through what already has its name.

#include "SceneTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/D3DTypes.h>
#include <platform/DirectDraw.h>
#include <scene/level/ScreenshotBitmap.h>
#include <unistd.h>

namespace {

struct Format {
    const char* name;
    std::uint32_t bits, r, g, b;
};

// Packs 8-bit channel values into a pixel by scaling each one to its mask's field width, rounding
// to nearest. The shift is the mask's lowest set bit and max is the field's full value. Example:
// mask 0xF800 gives shift 11 and max 31, so v = 120 becomes (120*31+127)/255 = 15, stored as 15 <<
// 11. A zero mask contributes nothing.
std::uint32_t Pack(const Format& f, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto put = [](std::uint32_t mask, std::uint8_t v) {
        if (!mask)
            return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const std::uint32_t max = mask >> shift;
        return ((v * max + 127) / 255) << shift;
    };
    return put(f.r, r) | put(f.g, g) | put(f.b, b);
}

// Gives the 8-bit value the encoder is expected to write for one channel: it extracts the field
// and stretches it to 0..255, truncating. Continuing the example, field 15 of 0xF800 gives
// 15*255/31 = 123, not the 120 that was packed. The tests therefore compare against this expansion
// rather than against the input, and a zero mask yields 0.
std::uint32_t Expected(std::uint32_t mask, std::uint32_t pixel) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return ((pixel & mask) >> shift) * 255 / (mask >> shift);
}

// Builds a surface description over caller-owned memory. Zeroing first leaves every unset field 0.
// The flags declare width, height, pitch and pixel format as present; the refusal cases strip or
// alter exactly these.
DDSURFACEDESC2 Describe(const Format& f, std::uint32_t w, std::uint32_t h, LONG pitch, void* bits) {
    DDSURFACEDESC2 d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    d.dwWidth = w;
    d.dwHeight = h;
    d.lPitch = pitch;
    d.lpSurface = bits;
    d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    d.ddpfPixelFormat.dwFlags = DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = f.bits;
    d.ddpfPixelFormat.dwRBitMask = f.r;
    d.ddpfPixelFormat.dwGBitMask = f.g;
    d.ddpfPixelFormat.dwBBitMask = f.b;
    return d;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened before the 24-bit shift so it does not land in the sign bit of an
    // int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// A plain off-screen surface of the rig's device, or null.
IDirectDrawSurface7* OffscreenSurface(scenetest::DeviceRig& rig, std::uint32_t width, std::uint32_t height) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface7* surface = nullptr;
    // The surface is returned only when CreateSurface returns 0; the caller must Release it.
    return rig.dd->CreateSurface(&desc, &surface, nullptr) == 0 ? surface : nullptr;
}

} // namespace

TEST(ScreenshotBitmap, EveryDepthReadsBackPixelForPixel) {
    const Format formats[] = {
        {"32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF},
        {"24", 24, 0xFF0000, 0x00FF00, 0x0000FF},
        {"16", 16, 0xF800, 0x07E0, 0x001F},
        {"8", 8, 0xE0, 0x1C, 0x03},
        {"no blue", 16, 0xF800, 0x07FF, 0},
    };
    // The "no blue" format has a zero blue mask, so every blue output byte must be 0, which is the
    // value Expected returns.
    const std::uint32_t w = 5, h = 3;
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const std::uint32_t bpp = f.bits / 8;
        // Rows are padded 3 bytes past their pixels, and the buffer is filled with 0xEE. For 32
        // bits that is 5*4+3 = 23 bytes a row, so an encoder stepping by width would read padding
        // into later rows.
        const LONG pitch = LONG(w * bpp + 3); // padded rows: the pitch, not the width, steps
        std::vector<std::uint8_t> surface(std::size_t(pitch) * h, 0xEE);
        std::vector<std::uint32_t> pixels;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                // The channels vary independently across the grid (red 0..240 by x, green 0..240
                // by y, blue 255 down to 55), so a swapped channel or misplaced pixel shows up.
                const std::uint32_t p =
                    Pack(f, std::uint8_t(x * 60), std::uint8_t(y * 120), std::uint8_t(255 - x * 50));
                pixels.push_back(p);
                // Each pixel is stored low byte first, in bpp bytes, as the surface memory holds
                // it.
                for (std::uint32_t b = 0; b < bpp; ++b)
                    surface[y * pitch + x * bpp + b] = std::uint8_t(p >> (8 * b));
            }
        std::string error;
        const auto bmp = EncodeScreenshotBitmap(Describe(f, w, h, pitch, surface.data()), &error);
        // Whatever the source depth, the output is a 54-byte header plus 4 bytes a pixel: 54 +
        // 15*4 = 114 here.
        ASSERT_EQ(bmp.size(), 54u + w * h * 4) << error;
        // Header offsets: 2 holds the file size, 18 the width, 22 the height, 28 the bit count.
        EXPECT_EQ(Le32(bmp, 2), bmp.size());
        EXPECT_EQ(Le32(bmp, 18), w);
        EXPECT_EQ(Le32(bmp, 22), h);
        EXPECT_EQ(bmp[28], 32);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint32_t p = pixels[y * w + x];
                const std::uint8_t* out = &bmp[54 + ((h - 1 - y) * w + x) * 4]; // bottom row first
                EXPECT_EQ(out[0], Expected(f.b, p)) << x << "," << y;
                EXPECT_EQ(out[1], Expected(f.g, p)) << x << "," << y;
                EXPECT_EQ(out[2], Expected(f.r, p)) << x << "," << y;
                EXPECT_EQ(out[3], 0);
            }
    }
    // Full red on 5-6-5 writes 255.
    std::uint16_t red = 0xF800;
    // A 1x1 surface with pitch 2. The red field of 0xF800 is 31, and 31*255/31 = 255; byte 56 is
    // red and byte 55 is green in the B, G, R, 0 order.
    const auto one = EncodeScreenshotBitmap(Describe(formats[2], 1, 1, 2, &red), nullptr);
    ASSERT_EQ(one.size(), 58u);
    EXPECT_EQ(one[56], 255);
    EXPECT_EQ(one[55], 0);
}

// Each case alters one field of a valid 32-bit description. The encoder must return nothing and
// the exact text; a missing pixel-format flag and a 12-bit count share one message.
TEST(ScreenshotBitmap, RefusedFormatsSayWhy) {
    std::uint32_t pixel = 0;
    const Format rgb{"32", 32, 0xFF0000, 0xFF00, 0xFF};
    struct Case {
        const char* text;
        void (*change)(DDSURFACEDESC2&);
    };
    const Case cases[] = {
        {"Unable to determine color-depth of render surface !",
         [](DDSURFACEDESC2& d) { d.dwFlags &= ~DDSD_PIXELFORMAT; }},
        {"Palettized surfaces are not yet implemented !",
         [](DDSURFACEDESC2& d) { d.ddpfPixelFormat.dwFlags |= DDPF_PALETTEINDEXED8; }},
        {"Non-RGB surfaces are not supported !",
         [](DDSURFACEDESC2& d) { d.ddpfPixelFormat.dwFlags = DDPF_FOURCC; }},
        {"Unable to determine color-depth of render surface !",
         [](DDSURFACEDESC2& d) { d.ddpfPixelFormat.dwRGBBitCount = 12; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DDSURFACEDESC2 d = Describe(rgb, 1, 1, 4, &pixel);
        c.change(d);
        std::string error;
        EXPECT_TRUE(EncodeScreenshotBitmap(d, &error).empty());
        EXPECT_EQ(error, c.text);
    }
}

TEST(ScreenshotBitmap, SavedFromARealSurfaceOrNotAtAll) {
    scenetest::DeviceRig rig;
    ASSERT_TRUE(rig.dd);
    IDirectDrawSurface7* surface = OffscreenSurface(rig, 640, 480);
    ASSERT_TRUE(surface);
    DDSURFACEDESC2 locked;
    std::memset(&locked, 0, sizeof locked);
    locked.dwSize = sizeof locked;
    ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), 0);
    // The 32-bit check makes top[0] exactly the top-left pixel.
    ASSERT_EQ(locked.ddpfPixelFormat.dwRGBBitCount, 32u);
    auto* top = static_cast<std::uint32_t*>(locked.lpSurface);
    // 0x00123456 must come out as bytes 0x56, 0x34, 0x12 because the file stores B, G, R.
    top[0] = 0x00123456;
    surface->Unlock(nullptr);

    // The process id in the folder name keeps concurrent runs from sharing files.
    const auto dir = std::filesystem::temp_directory_path() / ("shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.bmp").string();
    std::string error;
    ASSERT_TRUE(SaveSurfaceAsBitmap(surface, path, &error)) << error;
    // 640 * 480 * 4 = 1228800 pixel bytes after the 54-byte header.
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 1228800u);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is bottom-up, so the top row is row 479 of the stored data.
    const std::size_t topLeft = 54 + std::size_t(479) * 640 * 4; // the top row is stored last
    EXPECT_EQ(bytes[topLeft], 0x56);
    EXPECT_EQ(bytes[topLeft + 1], 0x34);
    EXPECT_EQ(bytes[topLeft + 2], 0x12);

    // A folder that does not exist: reported, and nothing left behind.
    const std::string bad = (dir / "missing" / "shot.bmp").string();
    // Saving into a folder that does not exist must fail.
    EXPECT_FALSE(SaveSurfaceAsBitmap(surface, bad, &error));
    // The designed text, then the system's reason.
    EXPECT_EQ(error, "Failed to write file !!!\n\n" + bad + ": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(bad));
    // Only shot.bmp from the first save may remain; a temporary left by the failed save would
    // raise the count.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1u);
    surface->Release();
    std::filesystem::remove_all(dir);
}

// Whatever stands at the temporary file's name is left alone, a link to a file elsewhere above all:
// the picture still reaches the chosen path, the linked file keeps its bytes.
TEST(ScreenshotBitmap, NeverWritesThroughWhatAlreadyHasTheTemporaryName) {
    scenetest::DeviceRig rig;
    ASSERT_TRUE(rig.dd);
    IDirectDrawSurface7* surface = OffscreenSurface(rig, 8, 4);
    ASSERT_TRUE(surface);

    const auto dir = std::filesystem::temp_directory_path() / ("shot-link-" + std::to_string(::getpid()));
    // Clears leftovers of an earlier run that had the same process id.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "elsewhere");
    const auto victim = dir / "elsewhere" / "precious.txt";
    std::ofstream(victim) << "keep me";
    const std::string path = (dir / "shot.bmp").string();
    // This is the temporary name the save is expected to try first, path plus ".part" plus the
    // process id. A symlink to the victim is placed there.
    const std::string first = path + ".part" + std::to_string(::getpid());
    std::filesystem::create_symlink(victim, first);
    // The next candidate name already holds a regular file of 19 bytes, which must also survive.
    std::ofstream(first + "-1") << "left by another run";

    std::string error;
    ASSERT_TRUE(SaveSurfaceAsBitmap(surface, path, &error)) << error;
    // 8 * 4 pixels * 4 bytes = 128 after the header, so the save still reached the chosen path.
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 8u * 4u * 4u);
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
    // The link, the other run's file and the absence of a "-2" name are all checked after the
    // save.
    EXPECT_TRUE(std::filesystem::is_symlink(first));
    EXPECT_EQ(std::filesystem::file_size(first + "-1"), 19u);
    EXPECT_FALSE(std::filesystem::exists(first + "-2"));
    surface->Release();
    std::filesystem::remove_all(dir);
}
