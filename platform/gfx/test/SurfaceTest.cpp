// DirectDraw surfaces: pitch, Lock/Unlock, Blt with clipping and conversion, mip chains,
// GetDC drawing, gamma control, loss and restore, and the D3DX texture helpers. Everything
// here is CPU work, so the recording backend serves.

#include "GfxTestSupport.h"

#include <QPainter>
#include <cstring>
#include <functional>
#include <platform/GdiDC.h>

using platform::gfx::BackendKind;

namespace {

// Fixture giving each test a fresh rig on the recording backend, with make to build RGB surfaces
// and put to write single 32-bit pixels.
class SurfaceTest : public ::testing::Test {
protected:
    // ASSERT inside SetUp stops the test when the rig cannot be built, so no test body runs
    // against a half-made rig.
    void SetUp() override { ASSERT_TRUE(rig.create(BackendKind::Recording, 32, 32, true, nullptr)); }

    // make fills a DDSURFACEDESC2 from its arguments; the defaults describe A8R8G8B8 at 32 bits.
    // The HRESULT goes to result when one is given, and the return value is whatever CreateSurface
    // left in the out pointer.
    IDirectDrawSurface7* make(DWORD w, DWORD h, DWORD caps, DWORD bits = 32, DWORD r = 0xFF0000,
                              DWORD g = 0xFF00, DWORD b = 0xFF, DWORD a = 0xFF000000,
                              HRESULT* result = nullptr, DWORD mips = 0) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        // DDSD_MIPMAPCOUNT is set only when mips is nonzero, so mips = 0 leaves the number of
        // levels to the surface.
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | (mips ? DDSD_MIPMAPCOUNT : 0);
        d.dwWidth = w;
        d.dwHeight = h;
        d.dwMipMapCount = mips;
        d.ddsCaps.dwCaps = caps;
        d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
        // Passing a = 0 gives an X format with no DDPF_ALPHAPIXELS, such as X8R8G8B8.
        d.ddpfPixelFormat.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
        d.ddpfPixelFormat.dwRGBBitCount = bits;
        d.ddpfPixelFormat.dwRBitMask = r;
        d.ddpfPixelFormat.dwGBitMask = g;
        d.ddpfPixelFormat.dwBBitMask = b;
        d.ddpfPixelFormat.dwRGBAlphaBitMask = a;
        // Seeded non-null so a caller that gets nullptr back knows CreateSurface itself cleared
        // the pointer on failure.
        IDirectDrawSurface7* s = reinterpret_cast<IDirectDrawSurface7*>(0x1);
        const HRESULT hr = rig.dd->CreateSurface(&d, &s, nullptr);
        if (result)
            *result = hr;
        return s;
    }

    // put locks the whole surface and steps rows by lPitch, not by width x 4. It fits only 4-byte
    // formats. argb is stored as a native uint32, the same way the 32-bit masks read it back.
    static void put(IDirectDrawSurface7* s, int x, int y, std::uint32_t argb) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        // An ASSERT in a void helper returns only from put; the calling test keeps running.
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        auto* p = static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * 4;
        std::memcpy(p, &argb, 4);
        // Every successful Lock needs this Unlock; a second Lock on a locked surface returns
        // DDERR_SURFACEBUSY.
        s->Unlock(nullptr);
    }

    gfxtest::Rig rig;
};

} // namespace

TEST_F(SurfaceTest, LockHonoursTheRealPitchAndRejectsBadUse) {
    // Six pixels at 4 bytes make 24 bytes of data per row, which is what the pitch check below
    // compares against.
    IDirectDrawSurface7* s = make(6, 4, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(d.dwWidth, 6u);
    EXPECT_GT(d.lPitch, 24); // rows are padded: a caller that assumes width x 4 goes wrong
    EXPECT_NE(d.dwFlags & DDSD_PIXELFORMAT, 0u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
    DDSURFACEDESC2 again{};
    // While the first lock is held, both a second lock and a DC are refused with the same busy
    // code.
    EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    HDC dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
    // Row 2, pixel 5 through the pitch.
    auto* row2 = static_cast<std::uint8_t*>(d.lpSurface) + 2 * d.lPitch;
    // The red pixel goes to lpSurface + 2 x lPitch + 20 bytes, not 2 x 24 + 20.
    const std::uint32_t red = 0xFFFF0000;
    std::memcpy(row2 + 5 * 4, &red, 4);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    // Unlocking twice is an error: the second call reports DDERR_NOTLOCKED.
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    EXPECT_EQ(platform::gfx::surfaceImage(s).pixel(5, 2), 0xFFFF0000u);

    // The right edge 8 is past width 6, so the lock is refused outright rather than clipped.
    RECT outside{4, 0, 8, 2};
    EXPECT_EQ(s->Lock(&outside, &d, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
    RECT inside{5, 2, 6, 3};
    // Locking a sub-rectangle makes lpSurface point at its top-left corner (5, 2), so the first 4
    // bytes are the red pixel written above.
    ASSERT_EQ(s->Lock(&inside, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    std::uint32_t got = 0;
    std::memcpy(&got, d.lpSurface, 4);
    EXPECT_EQ(got, red);
    s->Unlock(nullptr);
    s->Release();
}

TEST_F(SurfaceTest, CreationFailuresLeaveNullAndSayWhy) {
    HRESULT hr = DD_OK;
    // A zero width fails as a parameter error.
    EXPECT_EQ(make(0, 4, DDSCAPS_TEXTURE, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, &hr), nullptr);
    EXPECT_EQ(hr, DDERR_INVALIDPARAMS);
    // A 24-bit RGB format without alpha is refused with DDERR_INVALIDPIXELFORMAT rather than
    // INVALIDPARAMS.
    EXPECT_EQ(make(8, 8, DDSCAPS_TEXTURE, 24, 0xFF0000, 0xFF00, 0xFF, 0, &hr), nullptr);
    EXPECT_EQ(hr, DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(make(100000, 8, DDSCAPS_TEXTURE, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, &hr), nullptr);
    EXPECT_EQ(hr, DDERR_INVALIDPARAMS);
    IDirectDrawSurface7* s = reinterpret_cast<IDirectDrawSurface7*>(0x1);
    // Even with a null descriptor, the out pointer seeded with 0x1 must come back null.
    EXPECT_EQ(rig.dd->CreateSurface(nullptr, &s, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s, nullptr);
}

TEST_F(SurfaceTest, BltConvertsFormatsClipsAndStretches) {
    IDirectDrawSurface7* src = make(4, 4, DDSCAPS_OFFSCREENPLAIN);
    // A4R4G4B4 destination, 8 x 8.
    IDirectDrawSurface7* dst = make(8, 8, DDSCAPS_TEXTURE, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    // The A8R8G8B8 source is filled with alpha FF, red 20, green A0, blue F0.
    fx.dwFillColor = 0xFF20A0F0;
    ASSERT_EQ(src->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    // Only the bottom-right source pixel differs: half-transparent red.
    put(src, 3, 3, 0x80FF0000);
    // Stretch 4x4 to the whole 8x8: each source pixel becomes 2x2.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Each channel keeps its top nibble and is widened by repeating it: 20 becomes 2 then 22, A0
    // becomes AA, F0 stays FF. The fill therefore reads 0xFF22AAFF.
    QImage img = platform::gfx::surfaceImage(dst);
    EXPECT_EQ(img.pixel(0, 0), 0xFF22AAFFu); // 4 bits per channel, widened back
    // Alpha 80 becomes 88. Source (3,3) covers destination (6..7, 6..7), while (5,5) comes from
    // source (2,2) and shows the fill.
    EXPECT_EQ(img.pixel(7, 7), 0x88FF0000u);
    EXPECT_EQ(img.pixel(6, 6), 0x88FF0000u);
    EXPECT_EQ(img.pixel(5, 5), 0xFF22AAFFu);

    // A destination rectangle hanging over the edge is clipped, the scale kept.
    fx.dwFillColor = 0;
    // Clearing to 0 makes untouched destination pixels read back as 0x00000000.
    dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // This 4x4 rectangle matches the source size, so the scale stays 1:1. Clipping to 6..7 lands
    // only source (0..1, 0..1), which is all fill colour.
    RECT over{6, 6, 10, 10};
    ASSERT_EQ(dst->Blt(&over, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    img = platform::gfx::surfaceImage(dst);
    EXPECT_EQ(img.pixel(5, 5), 0u);
    EXPECT_EQ(img.pixel(6, 6), 0xFF22AAFFu);
    EXPECT_EQ(img.pixel(7, 7), 0xFF22AAFFu);

    // Source rectangles outside the source are clipped too; nothing outside is read.
    RECT srcOver{2, 2, 6, 6};
    // The source rectangle is clipped to (2..3, 2..3) at 1:1 scale, so destination (1,1) takes
    // source (3,3), the red pixel.
    RECT whole{0, 0, 4, 4};
    ASSERT_EQ(dst->Blt(&whole, src, &srcOver, DDBLT_WAIT, nullptr), DD_OK);
    img = platform::gfx::surfaceImage(dst);
    EXPECT_EQ(img.pixel(1, 1), 0x88FF0000u);
    // Left equals right, so the rectangle has zero width and is refused.
    RECT empty{3, 3, 3, 5};
    EXPECT_EQ(dst->Blt(&empty, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    src->Release();
    dst->Release();
}

// A copy between surfaces of one format and size moves whole rows; the pixels must come out as
// the conversion through 0xAARRGGBB gives them: colour bits kept, the unused bits set.
TEST_F(SurfaceTest, SameFormatBltKeepsColoursAndSetsUnusedBits) {
    // One case per format. X formats come out with their unused bits set: X1R5G5B5 0x25C3 gives
    // 0xA5C3, and X8R8G8B8 0x12345678 gives 0xFF345678. Alpha formats and R5G6B5, which has no
    // spare bits, copy unchanged.
    struct Case {
        const char* name;
        DWORD bits, r, g, b, a;
        std::uint32_t raw;      // a source pixel, unused bits deliberately clear or odd
        std::uint32_t expected; // the copied pixel
    } cases[] = {
        {"X8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0, 0x12345678u, 0xFF345678u},
        {"A8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x12345678u, 0x12345678u},
        {"R5G6B5", 16, 0xF800, 0x07E0, 0x001F, 0, 0xA5C3u, 0xA5C3u},
        {"X1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0, 0x25C3u, 0xA5C3u},
        {"A1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0x8000, 0x25C3u, 0x25C3u},
        {"X4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0, 0x0ABCu, 0xFABCu},
        {"A4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 0x3ABCu, 0x3ABCu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirectDrawSurface7* src = make(9, 5, DDSCAPS_OFFSCREENPLAIN, c.bits, c.r, c.g, c.b, c.a);
        IDirectDrawSurface7* dst = make(9, 5, DDSCAPS_OFFSCREENPLAIN, c.bits, c.r, c.g, c.b, c.a);
        ASSERT_NE(src, nullptr);
        ASSERT_NE(dst, nullptr);
        // bpp is 4 or 2. Copying the first bpp bytes of a uint32 takes its low-order bytes on a
        // little-endian host.
        const unsigned bpp = c.bits / 8;
        // fillRaw writes pixel(x, y) into all 9 x 5 pixels through the pitch; an ASSERT here
        // returns only from the lambda.
        auto fillRaw = [&](IDirectDrawSurface7* s, auto pixel) {
            DDSURFACEDESC2 d{};
            d.dwSize = sizeof d;
            ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 9; ++x) {
                    const std::uint32_t v = pixel(x, y);
                    std::memcpy(static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * bpp, &v, bpp);
                }
            s->Unlock(nullptr);
        };
        // readRaw returns the 45 raw values row by row, indexed y x 9 + x. It uses EXPECT because
        // an ASSERT cannot sit in a lambda that returns a value.
        auto readRaw = [&](IDirectDrawSurface7* s) {
            std::vector<std::uint32_t> out;
            DDSURFACEDESC2 d{};
            d.dwSize = sizeof d;
            EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 9; ++x) {
                    std::uint32_t v = 0;
                    std::memcpy(&v, static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch + x * bpp, bpp);
                    out.push_back(v);
                }
            s->Unlock(nullptr);
            return out;
        };
        // The source pixel at column x is the case's pixel with x in its lowest bits.
        fillRaw(src, [&](int x, int) { return (c.raw & ~0x7u) | std::uint32_t(x); });
        // The destination is zeroed so that every pixel outside the target rectangle must still
        // read 0.
        fillRaw(dst, [&](int, int) { return 0u; });
        // Source columns 1..6, rows 0..2 to destination columns 2..7, rows 1..3.
        RECT from{1, 0, 7, 3}, to{2, 1, 8, 4};
        // Both rectangles are 6x3, so there is no stretch: destination column x takes source
        // column x - 1.
        ASSERT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
        const std::vector<std::uint32_t> got = readRaw(dst);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool inside = x >= 2 && x < 8 && y >= 1 && y < 4;
                // For X1R5G5B5 at x = 3, the source held 0x25C0 | 2 = 0x25C2 and the copy must
                // hold 0xA5C0 | 2 = 0xA5C2. The low three bits lie in the blue field of every
                // case, so the column marker survives conversion.
                const std::uint32_t want = inside ? (c.expected & ~0x7u) | std::uint32_t(x - 1) : 0u;
                EXPECT_EQ(got[std::size_t(y * 9 + x)], want) << "at " << x << "," << y;
            }
        // A surface copied onto itself, overlapping, reads every pixel before writing.
        fillRaw(src, [&](int x, int) { return (c.expected & ~0x7u) | std::uint32_t(x); });
        // The source is refilled with already-converted values, then copied one column to the
        // right within itself.
        RECT left{0, 0, 8, 5}, right{1, 0, 9, 5};
        ASSERT_EQ(src->Blt(&right, src, &left, DDBLT_WAIT, nullptr), DD_OK);
        const std::vector<std::uint32_t> shifted = readRaw(src);
        // Column x must hold the old column x - 1. A copy that wrote before reading would smear
        // column 0 along the row. Only row 2 is checked.
        for (int x = 1; x < 9; ++x)
            EXPECT_EQ(shifted[std::size_t(2 * 9 + x)], (c.expected & ~0x7u) | std::uint32_t(x - 1)) << x;
        src->Release();
        dst->Release();
    }
}

// A 32-bit surface is read out as rows; the unused byte of X8R8G8B8 reads as opaque.
TEST_F(SurfaceTest, ImagesOfThirtyTwoBitSurfacesKeepOrFillAlpha) {
    // An alpha mask of 0 makes this surface X8R8G8B8.
    IDirectDrawSurface7* opaque = make(3, 2, DDSCAPS_OFFSCREENPLAIN, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    IDirectDrawSurface7* alpha = make(3, 2, DDSCAPS_OFFSCREENPLAIN);
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(alpha, nullptr);
    // The unused byte is written as 00.
    put(opaque, 2, 1, 0x00123456);
    put(alpha, 2, 1, 0x40123456);
    // It still reads as alpha FF, whatever the stored byte holds.
    EXPECT_EQ(platform::gfx::surfaceImage(opaque).pixel(2, 1), 0xFF123456u);
    EXPECT_EQ(platform::gfx::surfaceImage(alpha).pixel(2, 1), 0x40123456u);
    // An untouched pixel of a new surface is expected to read as all zero.
    EXPECT_EQ(platform::gfx::surfaceImage(alpha).pixel(0, 0), 0x00000000u);
    opaque->Release();
    alpha->Release();
}

TEST_F(SurfaceTest, MipChainsHangOffTheTopLevel) {
    // No level count is given, so the chain runs down to 1x1, set by the larger side 16: log2(16)
    // + 1 = 5 levels.
    IDirectDrawSurface7* tex =
        make(16, 4, DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    ASSERT_NE(tex, nullptr);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    tex->GetSurfaceDesc(&d);
    EXPECT_EQ(d.dwMipMapCount, 5u); // 16x4, 8x2, 4x1, 2x1, 1x1
    DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
    IDirectDrawSurface7* level = tex;
    // This AddRef balances the Release the loop applies to every level, including the top one.
    level->AddRef();
    std::vector<std::pair<DWORD, DWORD>> sizes;
    while (level) {
        level->GetSurfaceDesc(&d);
        sizes.emplace_back(d.dwWidth, d.dwHeight);
        IDirectDrawSurface7* next = nullptr;
        // The current level is released right after asking for the next, so the loop holds one
        // level at a time.
        const HRESULT hr = level->GetAttachedSurface(&caps, &next);
        level->Release();
        // The 1x1 level has nothing attached: DDERR_NOTFOUND with next set to null ends the loop.
        if (FAILED(hr)) {
            EXPECT_EQ(hr, DDERR_NOTFOUND);
            EXPECT_EQ(next, nullptr);
        }
        level = next;
    }
    const std::vector<std::pair<DWORD, DWORD>> expected = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    EXPECT_EQ(sizes, expected);
    // A count of 0 shows the walk left no extra reference on the chain.
    EXPECT_EQ(tex->Release(), 0u);

    // mips = 2 caps the chain at two of the five levels a 16x16 texture could hold.
    IDirectDrawSurface7* limited = make(16, 16, DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 32,
                                        0xFF0000, 0xFF00, 0xFF, 0xFF000000, nullptr, 2);
    limited->GetSurfaceDesc(&d);
    EXPECT_EQ(d.dwMipMapCount, 2u);
    limited->Release();
}

TEST_F(SurfaceTest, AMipChainOfAFormatThatCannotChainFailsWhole) {
    // A depth format cannot have smaller levels attached: the request fails and nothing of the
    // half-built chain is left behind (a sanitizer build catches a level used after its release).
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = 64;
    d.dwHeight = 32;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
    d.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    d.ddpfPixelFormat.dwZBufferBitDepth = 24;
    d.ddpfPixelFormat.dwZBitMask = 0x00FFFFFF;
    IDirectDrawSurface7* s = reinterpret_cast<IDirectDrawSurface7*>(0x1);
    EXPECT_NE(rig.dd->CreateSurface(&d, &s, nullptr), DD_OK);
}

TEST_F(SurfaceTest, GetDCDrawsTextXorLinesAndEdgesOnTheBackBuffer) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    // A black fill lets every drawn pixel stand out from the background.
    fx.dwFillColor = 0xFF000000;
    rig.target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    HDC dc = nullptr;
    ASSERT_EQ(rig.target->GetDC(&dc), DD_OK);
    HDC second = nullptr;
    // While one DC is out for this surface, a second GetDC is refused.
    EXPECT_EQ(rig.target->GetDC(&second), DDERR_DCALREADYCREATED);
    // fromHandle finds the GdiDC behind the HDC; after ReleaseDC it returns nullptr, as checked
    // below.
    auto* gdi = platform::gfx::GdiDC::fromHandle(dc);
    ASSERT_NE(gdi, nullptr);
    // Edges are drawn light on the top and left, dark on the bottom and right. The check at
    // (11,11) shows the right and bottom bounds are exclusive.
    gdi->Draw3dRect({2, 2, 12, 12}, RGB(0xC0, 0xC0, 0xC0), RGB(0x60, 0x60, 0x60));
    gdi->SelectPen(PS_SOLID, 1, RGB(255, 255, 255));
    // White XORed over black gives white, and drawing the same line again restores black.
    gdi->SetROP2(R2_XORPEN);
    gdi->MoveTo(20, 5);
    gdi->LineTo(20, 25);
    ASSERT_EQ(rig.target->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(platform::gfx::GdiDC::fromHandle(dc), nullptr);
    QImage img = rig.image();
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0xC0C0C0u);   // light top-left
    EXPECT_EQ(img.pixel(11, 11) & 0xFFFFFF, 0x606060u); // dark bottom-right
    EXPECT_EQ(img.pixel(6, 6) & 0xFFFFFF, 0u);          // inside untouched
    EXPECT_EQ(img.pixel(20, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(20, 25) & 0xFFFFFF, 0u); // GDI leaves the end point out

    // The same XOR line again erases it exactly.
    ASSERT_EQ(rig.target->GetDC(&dc), DD_OK);
    // Each GetDC gives a fresh handle, so the GdiDC has to be looked up again.
    gdi = platform::gfx::GdiDC::fromHandle(dc);
    gdi->SelectPen(PS_SOLID, 1, RGB(255, 255, 255));
    gdi->SetROP2(R2_XORPEN);
    gdi->MoveTo(20, 5);
    gdi->LineTo(20, 25);
    // A transparent background means only glyph pixels change.
    gdi->SetBkMode(TRANSPARENT);
    gdi->SetTextColor(RGB(0, 0, 0xC0));
    gdi->TextOut(1, 14, "Top");
    rig.target->ReleaseDC(dc);
    img = rig.image();
    EXPECT_EQ(img.pixel(20, 10) & 0xFFFFFF, 0u);
    int textPixels = 0;
    // Counts pixels from row 14 down with blue above 0x60 and no red. More than five shows text
    // was drawn, without depending on the font's shape.
    for (int y = 14; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            textPixels += qBlue(img.pixel(x, y)) > 0x60 && qRed(img.pixel(x, y)) == 0;
    EXPECT_GT(textPixels, 5);
    // dc was already released above, so releasing it again gives DDERR_NODC.
    EXPECT_EQ(rig.target->ReleaseDC(dc), DDERR_NODC);
}

// TextOut takes 8-bit text in the code page the system was made for, Windows-1252, as the names
// a level holds are: 0x80 is the euro sign (a control character in Latin-1), 0xFC u with two dots.
TEST_F(SurfaceTest, TextOutWritesWindows1252) {
    // draw clears the target to black, runs paint with white text on a transparent background, and
    // returns the image. If fromHandle fails, painting is skipped and the comparisons fail rather
    // than crash.
    auto draw = [&](const std::function<void(platform::gfx::GdiDC&)>& paint) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = 0xFF000000;
        rig.target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
        HDC dc = nullptr;
        EXPECT_EQ(rig.target->GetDC(&dc), DD_OK);
        auto* gdi = platform::gfx::GdiDC::fromHandle(dc);
        if (gdi) {
            gdi->SetBkMode(TRANSPARENT);
            gdi->SetTextColor(RGB(255, 255, 255));
            paint(*gdi);
        }
        rig.target->ReleaseDC(dc);
        return rig.image();
    };
    // qtText draws the string with QPainter, with its baseline one ascent below y = 1. That lines
    // it up with TextOut at (1,1), which the comparison expects to place text by its top.
    auto qtText = [&](const QString& text) {
        return draw([&](platform::gfx::GdiDC& gdi) {
            QPainter& p = gdi.painter();
            p.setPen(Qt::white);
            p.drawText(1, 1 + QFontMetrics(p.font()).ascent(), text);
        });
    };
    const QImage written = draw([](platform::gfx::GdiDC& gdi) { gdi.TextOut(1, 1, "\x80\xfc"); });
    // A match with the euro sign and u-umlaut shows the bytes were decoded as Windows-1252.
    EXPECT_EQ(written, qtText(QString::fromUtf8("\u20ac\u00fc")));
    // A mismatch here shows 0x80 was not read as the Latin-1 control character.
    EXPECT_NE(written, qtText(QString::fromLatin1("\x80\xfc")));
}

TEST_F(SurfaceTest, LostSurfacesRefuseWorkUntilRestored) {
    // loseSurfaces puts the rig's surfaces into the lost state.
    platform::gfx::loseSurfaces(rig.dd);
    EXPECT_EQ(rig.target->IsLost(), DDERR_SURFACELOST);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(rig.target->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    // BeginScene is also refused while its render target is lost.
    EXPECT_EQ(rig.device->BeginScene(), DDERR_SURFACELOST);
    // One RestoreAllSurfaces on the DirectDraw object clears the lost state; no per-surface
    // Restore is called.
    EXPECT_EQ(rig.dd->RestoreAllSurfaces(), DD_OK);
    EXPECT_EQ(rig.target->IsLost(), DD_OK);
    EXPECT_EQ(rig.device->BeginScene(), D3D_OK);
    // This EndScene pairs with the BeginScene that succeeded.
    rig.device->EndScene();
}

TEST_F(SurfaceTest, OnlyThePrimaryHasAGammaControl) {
    // Seeded non-null so the test can see that the failing QueryInterface sets it to null.
    IDirectDrawGammaControl* gamma = reinterpret_cast<IDirectDrawGammaControl*>(0x1);
    EXPECT_EQ(rig.target->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)),
              E_NOINTERFACE);
    EXPECT_EQ(gamma, nullptr);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    // Only the caps are given: no size and no pixel format.
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(rig.dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)), S_OK);
    DDGAMMARAMP ramp;
    gamma->GetGammaRamp(0, &ramp);
    // An identity ramp maps entry 255 to the top of the 16-bit range.
    EXPECT_EQ(ramp.red[255], 0xFFFF); // identity before anything is set
    ramp.green[10] = 1234;
    // The whole ramp is written back with one entry changed, and reading it again must return that
    // change.
    gamma->SetGammaRamp(0, &ramp);
    DDGAMMARAMP back;
    gamma->GetGammaRamp(0, &back);
    EXPECT_EQ(back.green[10], 1234);
    gamma->Release();
    // With the gamma interface released first, the primary's own Release must reach 0, leaving no
    // stray reference.
    EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(SurfaceTest, D3DXCreatesTexturesAndLoadsEveryLevel) {
    // flags, w, h, format and levels are in/out arguments that the call may rewrite, so the values
    // after each call are the ones checked.
    DWORD flags = D3DX_TEXTURE_NOMIPMAP, w = 128, h = 128, levels = 0;
    D3DX_SURFACEFORMAT format = D3DX_SF_A4R4G4B4;
    IDirectDrawSurface7* plain = nullptr;
    // D3DX_TEXTURE_NOMIPMAP limits the texture to a single level.
    ASSERT_EQ(D3DXCreateTexture(rig.device, &flags, &w, &h, &format, nullptr, &plain, &levels), S_OK);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(format, D3DX_SF_A4R4G4B4);
    DDPIXELFORMAT pf;
    plain->GetPixelFormat(&pf);
    // An alpha mask of 0xF000 confirms the A4R4G4B4 layout.
    EXPECT_EQ(pf.dwRGBAlphaBitMask, 0xF000u);
    plain->Release();

    // Asks for three levels; w and h carry whatever the first call left in them.
    flags = 0, levels = 3, format = D3DX_SF_A8R8G8B8;
    IDirectDrawSurface7* tex = nullptr;
    ASSERT_EQ(D3DXCreateTexture(rig.device, &flags, &w, &h, &format, nullptr, &tex, &levels), S_OK);
    EXPECT_EQ(levels, 3u);
    IDirectDrawSurface7* src = make(4, 4, DDSCAPS_OFFSCREENPLAIN);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0xFF336699;
    src->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // D3DX_DEFAULT loads every level from the 4x4 source. The fill is uniform, so linear filtering
    // cannot change the colour of any level.
    ASSERT_EQ(
        D3DXLoadTextureFromSurface(rig.device, tex, D3DX_DEFAULT, src, nullptr, nullptr, D3DX_FT_LINEAR),
        S_OK);
    DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
    IDirectDrawSurface7* level = tex;
    level->AddRef();
    int count = 0;
    while (level) {
        const QImage img = platform::gfx::surfaceImage(level);
        // The bottom-right pixel is the one farthest from the origin, so a level only partly
        // written fails here.
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), 0xFF336699u) << "level " << count;
        IDirectDrawSurface7* next = nullptr;
        level->GetAttachedSurface(&caps, &next);
        level->Release();
        level = next;
        ++count;
    }
    EXPECT_EQ(count, 3);
    // A null source surface is refused with E_INVALIDARG.
    EXPECT_EQ(D3DXLoadTextureFromSurface(rig.device, tex, 0, nullptr, nullptr, nullptr, D3DX_FT_LINEAR),
              E_INVALIDARG);
    src->Release();
    tex->Release();

    IDirectDrawSurface7* none = reinterpret_cast<IDirectDrawSurface7*>(0x1);
    // With a null device and null flags, format and levels, the call fails and still clears the
    // pointer seeded with 0x1.
    EXPECT_EQ(D3DXCreateTexture(nullptr, nullptr, &w, &h, nullptr, nullptr, &none, nullptr), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}
