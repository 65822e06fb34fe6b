/*
 * Tests the RIM image interface end to end. Files are built in memory with the IFF builders in
 * scope, parsed with GetRIMFileInfo, decoded with DecompressRIM and written back with CreateRIM
 * and CompressRIM; CloseRIMHandle and ReleaseMemory free what those calls return. The
 * anonymous-namespace helpers make palettes and seeded pseudo-random pixel indices, and compute
 * the RGB bytes a correct decode must produce, so each test compares the decoder against an
 * independent expectation. Failures are checked through lastErrorCode right after the failing
 * call. The last two tests run in death-test children so that peak resident memory can be measured
 * under an address-space cap.
 */
#include "IffBuilder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <packwell/ErrorStore.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <packwell/RimImage.h>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

using namespace packwell;
using namespace packwell::testdata;

namespace {

// One palette entry in red, green, blue order: the three-byte layout that paletteBytes writes into
// a CMAP chunk.
struct Rgb {
    std::uint8_t r, g, b;
};

// A parsed RIM that closes itself.
struct Rim {
    // Null when nothing could be parsed. INVALID_HRIM is what a refused argument gives, so both
    // count as not open.
    HRIM handle = nullptr;
    // Filled by GetRIMFileInfo. dwSize must be set first: the test near the end of the
    // damaged-file test shows that a dwSize of 100 makes the call return INVALID_HRIM.
    RIMFILEINFO info{};
    explicit Rim(const Bytes& file) {
        info.dwSize = sizeof info;
        handle = GetRIMFileInfo(file.data(), DWORD(file.size()), &info);
    }
    // Closes only a handle that ok() accepts, so a failed parse never reaches CloseRIMHandle.
    ~Rim() {
        if (handle && handle != INVALID_HRIM)
            CloseRIMHandle(handle);
    }
    bool ok() const { return handle && handle != INVALID_HRIM; }
    // Two-call pattern: a null buffer first, to learn the byte count through size, then a buffer
    // of exactly that size. Either failure yields an empty Bytes, which never equals a non-empty
    // expectation. Image numbers start at 1.
    Bytes rgb(LONG image = 1) const {
        DWORD size = 0;
        if (!DecompressRIM(handle, image, RIM_GET_RGB, nullptr, &size))
            return {};
        Bytes out(size);
        if (!DecompressRIM(handle, image, RIM_GET_RGB, out.data(), &size))
            return {};
        return out;
    }
};

// Flattens the palette to r, g, b triples. The palette mode of DecompressRIM must return these
// same bytes unchanged.
Bytes paletteBytes(const std::vector<Rgb>& colours) {
    Bytes b;
    for (const Rgb& c : colours)
        b.insert(b.end(), {c.r, c.g, c.b});
    return b;
}

// Reference output: each index is looked up and written as three bytes, in the row-major order the
// indices are stored in. Every index must be below palette.size(), because palette[i] is not
// range-checked.
Bytes expectedRgb(const std::vector<std::uint32_t>& indices, const std::vector<Rgb>& palette) {
    Bytes b;
    for (std::uint32_t i : indices)
        b.insert(b.end(), {palette[i].r, palette[i].g, palette[i].b});
    return b;
}

// Red is 255 - i and green is i >> 8, so together they encode i and entries stay distinct below
// 65536. For example, i = 1 gives {254, 0, 10} and i = 257 gives {254, 1, 10}: same red and blue,
// different green.
std::vector<Rgb> somePalette(std::size_t n) {
    std::vector<Rgb> p;
    for (std::size_t i = 0; i < n; ++i)
        p.push_back({std::uint8_t(255 - i), std::uint8_t(i >> 8), std::uint8_t(i * 7 + 3)});
    return p;
}

// One index below colours per pixel, row-major. The fixed seed makes every run decode the same
// picture. colours must be nonzero, or the modulo divides by zero.
std::vector<std::uint32_t> someIndices(unsigned w, unsigned h, std::size_t colours, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> idx(std::size_t(w) * h);
    for (auto& i : idx)
        i = static_cast<std::uint32_t>(rng() % colours);
    return idx;
}

// A whole image through CreateRIM and CompressRIM: the file bytes.
Bytes createFile(unsigned w, unsigned h, const Bytes& rgb, bool masked = false, DWORD transparent = 0) {
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    // These reappear in the TRAN chunk of the written file as the bytes 11 22 33 44 00 00 00 07,
    // as CreatedFileLayout checks.
    info.dwTran1 = 0x11223344;
    info.dwTran2 = 7;
    info.images[0].dwWidth = w;
    info.images[0].dwHeight = h;
    // The stored plane count follows the number of distinct colours rather than this value: the
    // created-image test expects 1 plane for one colour and 9 for 257, while this helper always
    // passes 3.
    info.images[0].dwPlanes = 3;
    info.images[0].bMasked = masked;
    info.images[0].dwTransparentColor = transparent;
    // The pixels are three bytes each, so rgb.size() must be w * h * 3. The handle lives only
    // until CompressRIM has serialised it, so only the returned bytes outlive this helper.
    HRIM created = CreateRIM(&info, rgb.data(), DWORD(rgb.size()));
    EXPECT_NE(created, nullptr);
    DWORD size = 0;
    // size receives the byte count. The returned memory must be copied before ReleaseMemory frees
    // it.
    auto* data = static_cast<std::uint8_t*>(CompressRIM(created, &size));
    Bytes file(data, data + size);
    ReleaseMemory(data);
    // A successful close returns 1.
    EXPECT_EQ(CloseRIMHandle(created), 1u);
    return file;
}

} // namespace

TEST(RimImageTest, DecodesPlanesOfEveryRowWidth) {
    // Widths around the byte boundaries of plane rows, and both the byte-wide and wide decoders.
    struct Case {
        unsigned w, h, planes;
        bool maskRow;
    };
    // Widths fall on either side of byte boundaries. Width 17 takes three bytes per plane row,
    // with 7 bits unused in the last byte. The plane counts 9 and 12 go past the 8 that fit in one
    // byte.
    const Case cases[] = {{1, 1, 1, false},  {8, 3, 2, false}, {10, 4, 3, false}, {17, 5, 4, true},
                          {33, 7, 8, false}, {64, 2, 8, true}, {13, 3, 9, false}, {9, 2, 12, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " planes " << c.planes);
        // Exactly 2^planes entries, so every index the planes can form has a colour. With 12
        // planes that is 4096 entries.
        const auto palette = somePalette(std::size_t(1) << c.planes);
        const auto idx = someIndices(c.w, c.h, palette.size());
        const Bytes body = planarBody(idx, c.w, c.h, c.planes, c.maskRow);
        // Each plane row, and the mask row when there is one, takes (w + 7) / 8 bytes. For 17x5
        // with 4 planes and a mask that is 3 * 5 * 5 = 75 bytes.
        EXPECT_EQ(body.size(), ((c.w + 7) / 8) * (c.planes + c.maskRow) * c.h)
            << "rows are not padded to even";
        // The fourth bmhd argument is the masking mode. Mode 1 goes with a body that carries a
        // mask row after each row's planes, which must be skipped rather than read as a colour
        // bit.
        const Rim rim(ilbmForm(bmhd(c.w, c.h, c.planes, c.maskRow ? 1 : 0), paletteBytes(palette), body));
        ASSERT_TRUE(rim.ok());
        EXPECT_EQ(rim.info.dwImages, 1u);
        EXPECT_EQ(rim.info.images[0].dwWidth, c.w);
        EXPECT_EQ(rim.info.images[0].dwPlanes, c.planes);
        // The mask row is reported through bHasMaskPlane and is not counted in dwPlanes.
        EXPECT_EQ(rim.info.images[0].bHasMaskPlane, c.maskRow);
        EXPECT_EQ(rim.info.images[0].dwColors, palette.size());
        EXPECT_TRUE(rim.rgb() == expectedRgb(idx, palette));
    }
}

TEST(RimImageTest, ByteRun1) {
    struct Case {
        const char* name;
        Bytes in;
        std::size_t outSize;
        bool ok;
        Bytes out;
    };
    // A control byte n from 0 to 127 copies n + 1 literal bytes. From 129 to 255, read as -127 to
    // -1, it repeats the next byte 1 - n times, so 0xFD repeats four times and 0x81 128 times.
    // 0x80 does nothing. Output beyond outSize is dropped without failing, but input that ends
    // before the output is full fails.
    const Case cases[] = {
        {"literal run", {2, 'a', 'b', 'c'}, 3, true, {'a', 'b', 'c'}},
        {"repeat run", {0xFD, 'x'}, 4, true, {'x', 'x', 'x', 'x'}},
        {"-128 is a no-op", {0x80, 0x00, 'q'}, 1, true, {'q'}},
        {"mixed", {0xFF, 1, 1, 2, 3}, 4, true, {1, 1, 2, 3}},
        {"run passing the end is cut", {0x81, 'z'}, 5, true, {'z', 'z', 'z', 'z', 'z'}},
        {"literal passing the end is cut", {5, 1, 2, 3, 4, 5, 6}, 2, true, {1, 2}},
        {"input ends inside a literal", {5, 1, 2}, 6, false, {}},
        {"input ends before the repeated byte", {0xFE}, 3, false, {}},
        {"input ends early", {0, 9}, 2, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pre-filled with 0xEE, so any byte the decoder failed to write would show in the
        // comparison.
        Bytes out(c.outSize, 0xEE);
        EXPECT_EQ(unpackByteRun1(c.in, out), c.ok);
        // Only successful cases compare content; what a failed unpack leaves in out is not
        // checked.
        if (c.ok) {
            EXPECT_TRUE(out == c.out);
        }
    }

    // A compressed picture decodes like the plain one.
    const auto palette = somePalette(4);
    const std::vector<std::uint32_t> idx = {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 0, 0, 1, 1, 2, 2, 1, 1, 1, 1};
    // 10 pixels by 2 rows with 2 planes: each plane row is 2 bytes, so plain holds 8 bytes.
    const Bytes plain = planarBody(idx, 10, 2, 2);
    // Each byte as a one-byte literal behind a no-op; runs may cross plane and picture rows.
    Bytes literals;
    for (std::uint8_t b : plain)
        literals.insert(literals.end(), {0x80, 0, b});
    // Control byte 7 copies the next 8 bytes: the whole body as one literal run that crosses every
    // plane and picture row.
    const Bytes oneRun = {std::uint8_t(plain.size() - 1)};
    Bytes whole = oneRun;
    whole.insert(whole.end(), plain.begin(), plain.end());
    for (const Bytes& body : {literals, whole}) {
        // The fifth bmhd argument 1 selects ByteRun1, so both bodies must decode to the same
        // pixels as the plain one.
        const Rim rim(ilbmForm(bmhd(10, 2, 2, 0, 1), paletteBytes(palette), body));
        ASSERT_TRUE(rim.ok());
        EXPECT_TRUE(rim.rgb() == expectedRgb(idx, palette));
    }
}

TEST(RimImageTest, CreatedImagesReadBackWithTheirPixelsAndTransparentColour) {
    struct Case {
        unsigned w, h;
        std::size_t colours;
        unsigned planes;
    };
    // Each colour count is paired with the plane count the created file should use: the smallest p
    // with 2^p at least the colours, but never below 1. So 1 colour gives 1 plane, 5 give 3 and
    // 257 give 9.
    const Case cases[] = {{8, 8, 1, 1},  {8, 4, 2, 1},     {16, 4, 3, 2},    {16, 4, 4, 2}, {8, 8, 5, 3},
                          {10, 3, 7, 3}, {32, 32, 256, 8}, {32, 32, 257, 9}, {5, 1, 5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << ", " << c.colours << " colours");
        const auto palette = somePalette(c.colours);
        auto idx = someIndices(c.w, c.h, c.colours);
        // Requires w * h to be at least colours, which holds in every case; 5x1 with 5 colours is
        // exact.
        for (std::size_t i = 0; i < c.colours; ++i)
            idx[i] = static_cast<std::uint32_t>(i); // every colour occurs
        const Bytes rgb = expectedRgb(idx, palette);
        const Rgb t = palette[c.colours - 1];
        // Red goes in the low byte, green in the next and blue in bits 16 to 23. For the 1-colour
        // case the entry is {255, 0, 3}, giving 0x000300FF.
        const DWORD transparent = DWORD(t.r) | DWORD(t.g) << 8 | DWORD(t.b) << 16;
        const Bytes file = createFile(c.w, c.h, rgb, true, transparent);
        const Rim rim(file);
        ASSERT_TRUE(rim.ok());
        EXPECT_EQ(rim.info.dwImages, 1u);
        // dwDataSize is the length of the whole file that was parsed.
        EXPECT_EQ(rim.info.dwDataSize, file.size());
        EXPECT_EQ(rim.info.images[0].dwPlanes, c.planes);
        EXPECT_EQ(rim.info.images[0].dwColors, c.colours);
        EXPECT_EQ(rim.info.images[0].bMasked, 1);
        // A transparent colour given to CreateRIM is kept as a colour, not as a mask plane in the
        // body.
        EXPECT_EQ(rim.info.images[0].bHasMaskPlane, 0);
        EXPECT_EQ(rim.info.images[0].dwTransparentColor, transparent);
        EXPECT_TRUE(rim.rgb() == rgb);
    }
}

TEST(RimImageTest, CreatedFileLayout) {
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
    // Two colours need one plane. The palette holds (1,2,3) then (4,5,6), the pixels alternate
    // indices 0 and 1, and the single row packs to 0b01010101 = 0x55, with the first pixel in the
    // top bit and the body left uncompressed.
    const Bytes file = createFile(8, 1, rgb);
    // LIST ILBM { PROP ILBM { TRAN }, FORM ILBM { BMHD, CMAP, BODY } }
    const Bytes expected =
        iffGroup("LIST", "ILBM",
                 {iffGroup("PROP", "ILBM", {iffChunk("TRAN", {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 7})}),
                  iffGroup("FORM", "ILBM",
                           {iffChunk("BMHD", bmhd(8, 1, 1)), iffChunk("CMAP", {1, 2, 3, 4, 5, 6}),
                            iffChunk("BODY", {0x55})})});
    EXPECT_TRUE(file == expected);

    // A transparent colour no pixel uses gets its own palette entry.
    const Bytes withTransparent = createFile(8, 1, rgb, true, 0x00CCBBAA);
    const Rim rim(withTransparent);
    ASSERT_TRUE(rim.ok());
    // The two pixel colours plus the transparent colour, which no pixel uses, make three entries.
    EXPECT_EQ(rim.info.images[0].dwColors, 3u);
    // In the packing used above, 0x00CCBBAA is red 0xAA, green 0xBB and blue 0xCC.
    EXPECT_EQ(rim.info.images[0].dwTransparentColor, 0x00CCBBAAu);
    EXPECT_TRUE(rim.rgb() == rgb);
}

TEST(RimImageTest, ParsedTreesSerialiseBackToTheSameFile) {
    const auto palette = somePalette(4);
    const auto idx = someIndices(7, 3, 4);
    // Besides the image, the LIST holds a PROP with a TRAN chunk and a trailing ANNO chunk that
    // carries no image data. All three must come back byte for byte.
    const Bytes file = iffGroup("LIST", "ILBM",
                                {iffGroup("PROP", "ILBM", {iffChunk("TRAN", {0, 0, 0, 1, 0, 0, 0, 2})}),
                                 ilbmForm(bmhd(7, 3, 2), paletteBytes(palette), planarBody(idx, 7, 3, 2)),
                                 iffChunk("ANNO", {'o', 'd', 'd'})});
    const Rim rim(file);
    ASSERT_TRUE(rim.ok());
    DWORD size = 0;
    // CompressRIM is applied to a parsed handle. The test expects the output to equal the input,
    // so chunks that carry no picture are kept.
    auto* out = static_cast<std::uint8_t*>(CompressRIM(rim.handle, &size));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(Bytes(out, out + size) == file);
    ReleaseMemory(out);
}

TEST(RimImageTest, ImagesAreNumberedAlikeByInfoAndDecoder) {
    const auto palette = somePalette(2);
    auto form = [&](unsigned w) {
        // A one-row, one-plane form with an all-zero body. Image w decodes to w pixels, which is 3
        // * w RGB bytes.
        return ilbmForm(bmhd(w, 1, 1), paletteBytes(palette), Bytes((w + 7) / 8, 0));
    };
    // A form without a BMHD is no image; nested groups are searched depth first.
    const Bytes noHeader = iffGroup("FORM", "ILBM", {iffChunk("CMAP", paletteBytes(palette))});
    // In depth-first order the widths are 1, then the form with no image, then 2 and 3 inside the
    // nested LIST, then 4 and 5. So each image number equals its width.
    const Bytes file = iffGroup(
        "LIST", "ILBM", {form(1), noHeader, iffGroup("LIST", "ILBM", {form(2), form(3)}), form(4), form(5)});
    // Guard bytes follow the record and are set to 0xA5. With dwSize exact, GetRIMFileInfo may
    // write only inside the record, however many images it counts.
    struct Guarded {
        RIMFILEINFO info;
        std::uint8_t canary[32];
    } g;
    std::memset(&g, 0xA5, sizeof g);
    g.info.dwSize = sizeof g.info;
    HRIM h = GetRIMFileInfo(file.data(), DWORD(file.size()), &g.info);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(g.info.dwImages, 5u) << "every image is counted";
    // Only the first three widths are read back here; all five images are checked through
    // DecompressRIM below.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.info.images[i].dwWidth, DWORD(i + 1));
    for (std::uint8_t b : g.canary)
        ASSERT_EQ(b, 0xA5) << "the record is never overrun";
    for (LONG n = 1; n <= 5; ++n) {
        DWORD size = 0;
        EXPECT_EQ(DecompressRIM(h, n, RIM_GET_RGB, nullptr, &size), 1u);
        EXPECT_EQ(size, DWORD(n) * 3) << "image " << n;
    }
    // Valid numbers run from 1 to dwImages. 0, -1 and 6 are refused, and the size, preset to 99,
    // is zeroed.
    for (LONG n : {0, -1, 6}) {
        DWORD size = 99;
        EXPECT_EQ(DecompressRIM(h, n, RIM_GET_RGB, nullptr, &size), 0u);
        EXPECT_EQ(lastErrorCode(), kErrorInvalidRimClass);
        EXPECT_EQ(size, 0u);
    }
    CloseRIMHandle(h);
}

TEST(RimImageTest, OutputModesAndSizes) {
    const std::vector<Rgb> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Three colours in 2 planes, so index 3 is never used and every pixel has a colour.
    const std::vector<std::uint32_t> idx = {0, 1, 2, 1, 0, 2, 2, 2, 1, 0};
    const Rim rim(ilbmForm(bmhd(5, 2, 2), paletteBytes(palette), planarBody(idx, 5, 2, 2)));
    ASSERT_TRUE(rim.ok());

    // RGB: size query, a buffer one byte short, the right buffer; the low 16 mode bits are ignored.
    DWORD size = 0;
    EXPECT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_RGB | 0x1234, nullptr, &size), 1u);
    // 5 * 2 pixels * 3 bytes = 30.
    EXPECT_EQ(size, 30u);
    Bytes out(30);
    size = 29;
    EXPECT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_RGB, out.data(), &size), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBufferTooSmall);
    // A short buffer is refused but the needed size is written back, so the next call can retry
    // with size already 30.
    EXPECT_EQ(size, 30u);
    EXPECT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_RGB, out.data(), &size), 1u);
    EXPECT_TRUE(out == expectedRgb(idx, palette));

    // Palette: the CMAP bytes as stored.
    size = 0;
    EXPECT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_PALETTE, nullptr, &size), 1u);
    // 3 entries * 3 bytes.
    EXPECT_EQ(size, 9u);
    Bytes pal(9);
    size = 8;
    EXPECT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_PALETTE, pal.data(), &size), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBufferTooSmall);
    size = 9;
    EXPECT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_PALETTE, pal.data(), &size), 1u);
    EXPECT_TRUE(pal == paletteBytes(palette));

    // Bitmap: width 5 has rows of 16 bytes (15 of B, G, R pixels, one of padding), top row first.
    size = 0;
    EXPECT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_BITMAP, nullptr, &size), 1u);
    // This mode hands back a pointer. The needed size is that of an HRIMBITMAP, and the buffer
    // receives the handle itself.
    EXPECT_EQ(size, sizeof(HRIMBITMAP));
    HRIMBITMAP bitmap = nullptr;
    size = sizeof bitmap - 1;
    EXPECT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_BITMAP, &bitmap, &size), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBufferTooSmall);
    size = sizeof bitmap;
    ASSERT_EQ(DecompressRIM(rim.handle, 1, RIM_GET_BITMAP, &bitmap, &size), 1u);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->biSize, 40u);
    EXPECT_EQ(bitmap->biWidth, 5);
    // A negative height marks the top-down row order. The pitch of 16 is 5 * 3 = 15 rounded up to
    // a multiple of 4.
    EXPECT_EQ(bitmap->biHeight, -2);
    EXPECT_EQ(bitmap->biBitCount, 24);
    EXPECT_EQ(bitmap->lPitch, 16);
    EXPECT_EQ(bitmap->biClrUsed, 3u);
    for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < 5; ++x) {
            const std::uint8_t* p = bitmap->pBits + y * 16 + x * 3;
            const Rgb& c = palette[idx[y * 5 + x]];
            EXPECT_EQ(p[0], c.b);
            EXPECT_EQ(p[1], c.g);
            EXPECT_EQ(p[2], c.r);
        }
        EXPECT_EQ(bitmap->pBits[y * 16 + 15], 0);
    }
    // The bitmap is freed with ReleaseMemory, like the memory CompressRIM returns.
    ReleaseMemory(bitmap);

    struct ModeCase {
        DWORD mode;
        DWORD code;
    };
    // 0x80000 is a recognised mode that is not implemented. 0, 0x30000 and 0x100000 are refused as
    // invalid items. Every refusal zeroes the size, which is preset to 100.
    for (const ModeCase& m :
         {ModeCase{0x80000, kErrorNotImplemented}, ModeCase{0x100000, kErrorInvalidRimItem},
          ModeCase{0, kErrorInvalidRimItem}, ModeCase{0x30000, kErrorInvalidRimItem}}) {
        SCOPED_TRACE(m.mode);
        size = 100;
        EXPECT_EQ(DecompressRIM(rim.handle, 1, m.mode, out.data(), &size), 0u);
        EXPECT_EQ(lastErrorCode(), m.code);
        EXPECT_EQ(size, 0u);
    }
}

TEST(RimImageTest, DamagedFilesKeepWhatWasReadBeforeTheDamage) {
    const auto palette = somePalette(2);
    const Bytes paletteData = paletteBytes(palette);
    const std::vector<std::uint32_t> idx = {0, 0, 0, 0, 1, 1, 1, 1};
    const Bytes good = ilbmForm(bmhd(8, 1, 1), paletteData, planarBody(idx, 8, 1, 1));
    const Bytes picture = expectedRgb(idx, palette);
    auto followedBy = [&](const Bytes& tail) {
        Bytes b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    Bytes sizeTooBig = good;
    // Byte 7 is the low byte of the big-endian FORM size, which follows the four-byte id.
    sizeTooBig[7] += 1; // the FORM claims one byte more than there is
    Bytes innerTooBig = good;
    innerTooBig[19] = 0x40; // BMHD's size reaches past the FORM
    // 200 LIST groups nested around an empty BODY, deeper than the parser accepts.
    Bytes deep = iffChunk("BODY", {});
    for (int i = 0; i < 200; ++i)
        deep = iffGroup("LIST", "ILBM", {deep});
    const Bytes second = ilbmForm(bmhd(8, 2, 1), paletteData,
                                  planarBody({0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0}, 8, 2, 1));
    const Bytes two = iffGroup("LIST", "ILBM", {good, second});
    // Drops the last byte, which belongs to the second picture.
    const Bytes twoSecondCut(two.begin(), two.end() - 1);
    const Bytes bodyCut(good.begin(), good.end() - 2); // the pad byte and the one body byte

    struct Case {
        const char* name;
        Bytes data;
        bool handle;  // something could be read
        DWORD images; // pictures found
        bool decodes; // the first picture decodes to `picture`
    };
    // Parsing keeps every picture completed before the damage. A picture whose bytes all arrived
    // still decodes, and a cut picture is counted but refused at decode time. Damage before any
    // group has been entered gives no handle at all.
    const Case cases[] = {
        {"empty", {}, false, 0, false},
        {"unknown first chunk", iffChunk("ABCD", {1, 2}), false, 0, false},
        {"header cut short", Bytes(good.begin(), good.begin() + 6), false, 0, false},
        {"unknown first chunk in a group", iffGroup("FORM", "ILBM", {iffChunk("XXXX", {})}), true, 0, false},
        {"group without a type", iffChunk("FORM", {'I', 'L'}), true, 0, false},
        {"nesting too deep", deep, true, 0, false},
        {"short BMHD", iffGroup("FORM", "ILBM", {iffChunk("BMHD", {0, 8, 0, 1})}), true, 1, false},
        {"child beyond its group", innerTooBig, true, 1, false},
        {"body cut", bodyCut, true, 1, false},
        {"size beyond the data", sizeTooBig, true, 1, true},
        {"stray bytes after the picture", followedBy({0x17, 0x2A, 0x00}), true, 1, true},
        {"cut chunk header after the picture", followedBy({'C', 'M', 'A', 'P', 0x00, 0x00}), true, 1, true},
        {"chunk past the end after the picture", followedBy({'B', 'O', 'D', 'Y', 0xFF, 0xFF, 0xFF, 0xFF, 1}),
         true, 1, true},
        {"second picture cut", twoSecondCut, true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RIMFILEINFO info{};
        info.dwSize = sizeof info;
        // A copy of exactly the data's length, so that any read past it is caught.
        const Bytes copy = c.data;
        // For empty data a non-null pointer is passed: a null pointer is refused as a bad
        // argument, as checked at the end, rather than read as zero bytes.
        HRIM h = GetRIMFileInfo(copy.empty() ? "" : static_cast<const void*>(copy.data()), DWORD(copy.size()),
                                &info);
        // Every case sets kErrorCorruptIlbm, including those that still yield a decodable picture.
        EXPECT_EQ(lastErrorCode(), kErrorCorruptIlbm);
        if (!c.handle) {
            EXPECT_EQ(h, nullptr);
            continue;
        }
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h, INVALID_HRIM);
        EXPECT_EQ(info.dwImages, c.images);
        DWORD size = 0;
        if (c.decodes) {
            EXPECT_EQ(info.images[0].dwWidth, 8u);
            EXPECT_EQ(info.images[0].dwColors, 2u);
            Bytes out(picture.size());
            size = DWORD(out.size());
            EXPECT_EQ(DecompressRIM(h, 1, RIM_GET_RGB, out.data(), &size), 1u);
            EXPECT_TRUE(out == picture);
        } else if (c.images) {
            Bytes out(64);
            size = DWORD(out.size());
            EXPECT_EQ(DecompressRIM(h, 1, RIM_GET_RGB, out.data(), &size), 0u);
            EXPECT_EQ(lastErrorCode(), kErrorInvalidRimItem);
        }
        if (c.images == 2) {
            // The cut picture is found but does not decode; the whole one before it does.
            Bytes out(48);
            size = DWORD(out.size());
            EXPECT_EQ(DecompressRIM(h, 2, RIM_GET_RGB, out.data(), &size), 0u);
            EXPECT_EQ(lastErrorCode(), kErrorInvalidRimItem);
        }
        EXPECT_EQ(CloseRIMHandle(h), 1u);
    }
    // Whole files set no error, two pictures included.
    for (const Bytes* whole : {&good, &two}) {
        // A null info pointer is accepted when only the handle is wanted.
        HRIM h = GetRIMFileInfo(whole->data(), DWORD(whole->size()), nullptr);
        EXPECT_NE(h, nullptr);
        // A clean parse leaves kErrorNone, so no error code carries over from the damaged cases
        // above.
        EXPECT_EQ(lastErrorCode(), kErrorNone);
        EXPECT_EQ(CloseRIMHandle(h), 1u);
    }
    RIMFILEINFO info{};
    // With a dwSize of 100 the call returns INVALID_HRIM rather than null, and the error is
    // kErrorBadArgument.
    info.dwSize = 100;
    EXPECT_EQ(GetRIMFileInfo(good.data(), DWORD(good.size()), &info), INVALID_HRIM);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    // Null data is refused even with a nonzero length.
    EXPECT_EQ(GetRIMFileInfo(nullptr, 10, nullptr), INVALID_HRIM);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
}

TEST(RimImageTest, PicturesThatCannotBeDecodedAreRefused) {
    const auto palette = paletteBytes(somePalette(3));
    // Index 3 needs two planes, but the palette has only three entries, so pixels 3 and 7 fall
    // outside it.
    const std::vector<std::uint32_t> idx = {0, 1, 2, 3, 0, 1, 2, 3};
    struct Case {
        const char* name;
        Bytes file;
        DWORD mode;
    };
    // Each file parses, so there is a handle, but decoding must fail without output. For "packed
    // body too short", 64x64 in one plane needs 512 bytes while {0x81, 0} gives 128.
    const Case cases[] = {
        {"index beyond the palette", ilbmForm(bmhd(8, 1, 2), palette, planarBody(idx, 8, 1, 2)), RIM_GET_RGB},
        {"index beyond the palette, bitmap", ilbmForm(bmhd(8, 1, 2), palette, planarBody(idx, 8, 1, 2)),
         RIM_GET_BITMAP},
        {"body shorter than the picture", ilbmForm(bmhd(8, 4, 1), palette, {0, 0, 0}), RIM_GET_RGB},
        {"mask rows missing", ilbmForm(bmhd(8, 2, 1, 1), palette, {0, 0, 0}), RIM_GET_RGB},
        {"packed body too short", ilbmForm(bmhd(64, 64, 1, 0, 1), palette, {0x81, 0}), RIM_GET_RGB},
        {"packed body ends early", ilbmForm(bmhd(8, 8, 1, 0, 1), palette, {0x02, 0, 5}), RIM_GET_BITMAP},
        {"no palette", iffGroup("FORM", "ILBM", {iffChunk("BMHD", bmhd(8, 1, 1)), iffChunk("BODY", {0})}),
         RIM_GET_RGB},
        {"no palette, palette mode",
         iffGroup("FORM", "ILBM", {iffChunk("BMHD", bmhd(8, 1, 1)), iffChunk("BODY", {0})}), RIM_GET_PALETTE},
        {"no body", iffGroup("FORM", "ILBM", {iffChunk("BMHD", bmhd(8, 1, 1)), iffChunk("CMAP", palette)}),
         RIM_GET_BITMAP},
        {"too many planes", ilbmForm(bmhd(8, 1, 40), palette, Bytes(40, 0)), RIM_GET_RGB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rim rim(c.file);
        ASSERT_TRUE(rim.ok());
        // A 64 KiB buffer, so a short buffer is never the reason for a refusal.
        Bytes out(1 << 16);
        HRIMBITMAP bitmap = nullptr;
        // The bitmap mode writes a pointer, so its capacity is that of an HRIMBITMAP and the
        // target is the pointer variable.
        DWORD size = c.mode == RIM_GET_BITMAP ? DWORD(sizeof bitmap) : DWORD(out.size());
        void* target = c.mode == RIM_GET_BITMAP ? static_cast<void*>(&bitmap) : out.data();
        EXPECT_EQ(DecompressRIM(rim.handle, 1, c.mode, target, &size), 0u);
        EXPECT_EQ(lastErrorCode(), kErrorInvalidRimItem);
        EXPECT_EQ(size, 0u);
        // A failed bitmap decode leaves the caller's pointer null, so there is nothing to release.
        EXPECT_EQ(bitmap, nullptr);
    }

    // A transparent index beyond the palette gives no colour rather than a read past it.
    const Rim rim(ilbmForm(bmhd(8, 1, 1, 2, 0, 900), palette, {0}));
    ASSERT_TRUE(rim.ok());
    EXPECT_EQ(rim.info.images[0].bMasked, 1);
    EXPECT_EQ(rim.info.images[0].dwTransparentColor, 0u);
}

TEST(RimImageTest, HandlesAndCreateArguments) {
    // Closing a null handle succeeds and does nothing.
    EXPECT_EQ(CloseRIMHandle(nullptr), 1u);
    int notATree = 0;
    // A pointer that no RIM call returned is refused by close, decode and compress alike.
    EXPECT_EQ(CloseRIMHandle(reinterpret_cast<HRIM>(&notATree)), 0u);
    DWORD size = 0;
    EXPECT_EQ(DecompressRIM(reinterpret_cast<HRIM>(&notATree), 1, RIM_GET_RGB, nullptr, &size), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    EXPECT_EQ(CompressRIM(reinterpret_cast<HRIM>(&notATree), &size), nullptr);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);

    const Bytes file = createFile(8, 1, Bytes(24, 9));
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    HRIM h = GetRIMFileInfo(file.data(), DWORD(file.size()), &info);
    // A null size pointer is refused even in a size query.
    EXPECT_EQ(DecompressRIM(h, 1, RIM_GET_RGB, nullptr, nullptr), 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    EXPECT_EQ(CloseRIMHandle(h), 1u);
    EXPECT_EQ(CloseRIMHandle(h), 0u) << "a closed handle is not live any more";
    // Decoding through a handle that has been closed fails.
    EXPECT_EQ(DecompressRIM(h, 1, RIM_GET_RGB, nullptr, &size), 0u);

    RIMFILEINFO create{};
    create.dwSize = sizeof create;
    create.images[0].dwWidth = 10;
    create.images[0].dwHeight = 2;
    const Bytes rgb(60, 1);
    // CreateRIM checks its arguments first. Here 10 * 2 pixels * 3 bytes = 60, so 60 is accepted
    // and 59 refused.
    EXPECT_EQ(CreateRIM(nullptr, rgb.data(), 60), nullptr);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    EXPECT_EQ(CreateRIM(&create, nullptr, 60), nullptr);
    EXPECT_EQ(CreateRIM(&create, rgb.data(), 59), nullptr);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    // A width that is no multiple of 8 works: the size is that of the RGB pixels.
    HRIM created = CreateRIM(&create, rgb.data(), 60);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(CloseRIMHandle(created), 1u);
    // A zero width is refused even when the byte count agrees, since 0 * 2 * 3 = 0.
    create.images[0].dwWidth = 0;
    EXPECT_EQ(CreateRIM(&create, rgb.data(), 0), nullptr);
}

TEST(RimImageTest, NothingWorksBeforeStartUp) {
    const Bytes file = createFile(8, 1, Bytes(24, 9));
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    HRIM h = GetRIMFileInfo(file.data(), DWORD(file.size()), &info);
    // While the application is marked not ready, every entry point fails, closing a live handle
    // included. The handle stays open and closes once readiness is restored.
    PackwellApp::instance().setReady(false);
    DWORD size = 0;
    EXPECT_EQ(GetRIMFileInfo(file.data(), DWORD(file.size()), &info), INVALID_HRIM);
    EXPECT_EQ(DecompressRIM(h, 1, RIM_GET_RGB, nullptr, &size), 0u);
    EXPECT_EQ(CompressRIM(h, &size), nullptr);
    EXPECT_EQ(CreateRIM(&info, file.data(), 24), nullptr);
    EXPECT_EQ(CloseRIMHandle(h), 0u);
    PackwellApp::instance().setReady(true);
    EXPECT_EQ(CloseRIMHandle(h), 1u);
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
// True in AddressSanitizer builds, detected through the GCC macro or Clang's __has_feature.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Peak resident set size of this process. ru_maxrss is taken as kilobytes, as on Linux, hence the
// * 1024. The peak never falls, so the difference of two readings is how far it grew in between.
std::uint64_t peakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::uint64_t(usage.ru_maxrss) * 1024;
}

// In the child of a death test: gigabyte requests fail instead of swapping the machine (an
// address-sanitizer build reserves terabytes up front, so it keeps its address space).
void limitAddressSpace() {
    if (kSanitized)
        return;
    // 3 << 30 is 3 GiB, used as both the soft and the hard limit.
    const rlimit limit{std::uint64_t(3) << 30, std::uint64_t(3) << 30};
    ::setrlimit(RLIMIT_AS, &limit);
}

} // namespace

// A file of a few hundred bytes whose header claims a huge picture: the claim is checked against
// what the body can hold (and the documented largest side) before any pixel memory is taken, so
// neither the size query nor the bitmap asks for gigabytes. Run in a child under a memory cap,
// which also measures how much memory the attempt took.
TEST(RimImageTest, OversizedHeadersAreRefusedBeforeAnythingIsAllocated) {
    const std::vector<Rgb> palette(256, Rgb{1, 2, 3});
    const unsigned side = kMaxRimImageSide;
    const Bytes smallBody(100, 0x55);
    const Bytes packedBody = {0x81, 0x00, 0x81, 0x00}; // two runs of 128 zero bytes
    // At 8 planes, 65535 x 65535 would need about 12.9 GB of RGB output while the body holds 100
    // bytes. The widest-row case sits exactly at kMaxRimImageSide and must decode, while 8 more
    // must not. A 16x16 picture in 8 planes needs 2 * 8 * 16 = 256 bytes, which is exactly the two
    // packed runs.
    const struct {
        const char* name;
        Bytes header, body;
        bool decodable;
    } cases[] = {
        {"65535 square, 100 bytes", bmhd(65535, 65535, 8), smallBody, false},
        {"65535 square, ByteRun1", bmhd(65535, 65535, 8, 0, 1), packedBody, false},
        {"16000 square, 100 bytes", bmhd(16000, 16000, 8), smallBody, false},
        {"16000 square, ByteRun1", bmhd(16000, 16000, 24, 0, 1), packedBody, false},
        {"one row beyond the widest", bmhd(std::uint16_t(side + 8), 1, 1), Bytes((side + 8) / 8, 0), false},
        {"the widest row", bmhd(std::uint16_t(side), 1, 1), Bytes(side / 8, 0), true},
        {"16 x 16 from four packed bytes", bmhd(16, 16, 8, 0, 1), packedBody, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = ilbmForm(c.header, paletteBytes(palette), c.body);
        // The file stays small, so any large growth in memory must come from the decoder's own
        // allocations.
        ASSERT_LT(file.size(), 20000u);
        // The block runs in a child process. std::_Exit reports the verdict as the exit code
        // without running destructors or test teardown.
        EXPECT_EXIT(
            {
                limitAddressSpace();
                const std::uint64_t before = peakResidentBytes();
                const Rim rim(file);
                DWORD size = 0;
                const bool sized = rim.ok() && DecompressRIM(rim.handle, 1, RIM_GET_RGB, nullptr, &size);
                HRIMBITMAP bitmap = nullptr;
                DWORD capacity = sizeof bitmap;
                const bool decoded =
                    rim.ok() && DecompressRIM(rim.handle, 1, RIM_GET_BITMAP, &bitmap, &capacity) && bitmap;
                if (bitmap)
                    ReleaseMemory(bitmap);
                const std::uint64_t grown = peakResidentBytes() - before;
                // A refused picture costs no more than the small file; a decoded one its pixels.
                const bool small = grown < (std::uint64_t(64) << 20);
                std::_Exit(sized == c.decodable && decoded == c.decodable && small ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A big honest picture: its compressed body is unpacked a line at a time, never whole. Decoding
// into the caller's buffer (already in memory) grows the peak of resident memory by no more than
// a few lines; unpacking the body whole first would take as much again as the body holds (8 MB
// for the one-plane picture, 48 MB for the 24-plane one). Runs cross line ends.
TEST(RimImageTest, ACompressedPictureIsDecodedWithoutUnpackingItsBodyWhole) {
    const struct { unsigned side, planes; } cases[] = {{8192, 1}, {4096, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " square, " << c.planes << " planes");
        // One plane at 8192 gives 1024 bytes per line and 8 MiB of body; 24 planes at 4096 give
        // 12288 bytes per line and 48 MiB.
        const std::size_t lineBytes = std::size_t(c.side) / 8 * c.planes;
        const std::size_t bodyBytes = lineBytes * c.side;
        // Runs of 127 bytes (so that they cross line ends): for one plane 0x55 in the first half
        // of the body (every other pixel index 1) and 0 after it; for 24 planes 0 throughout.
        const std::uint8_t firstHalf = c.planes == 1 ? 0x55 : 0;
        Bytes body;
        // Control byte 0x82 repeats the next byte 127 times. The last run may reach past the
        // body's end, and the decoder cuts it there.
        for (std::size_t at = 0; at < bodyBytes; at += 127)
            body.insert(body.end(), {0x82, at < bodyBytes / 2 ? firstHalf : std::uint8_t(0)});
        // With 24 planes every index is 0, so the single entry is enough; one plane also uses
        // index 1.
        std::vector<Rgb> palette{{10, 20, 30}};
        if (c.planes == 1)
            palette.push_back({200, 100, 50});
        const Bytes file =
            ilbmForm(bmhd(std::uint16_t(c.side), std::uint16_t(c.side), std::uint8_t(c.planes), 0, 1),
                     paletteBytes(palette), body);
        EXPECT_EXIT(
            {
                const std::size_t outBytes = std::size_t(c.side) * c.side * 3;
                std::vector<std::uint8_t> out(outBytes, 0xEE); // touched: resident before the decode
                const Rim rim(file);
                const std::uint64_t before = peakResidentBytes();
                DWORD size = DWORD(outBytes);
                const bool decoded = rim.ok() && DecompressRIM(rim.handle, 1, RIM_GET_RGB, out.data(), &size);
                const std::uint64_t grown = peakResidentBytes() - before;
                // Pixel 0 of row 0 has index 0 (bit 7 of 0x55 is clear), pixel 1 index 1; the last
                // row lies in the zero half.
                const std::uint8_t* first = out.data();
                const std::uint8_t* last = out.data() + outBytes - 3;
                bool pixels = first[0] == 10 && first[2] == 30 && last[0] == 10 && last[1] == 20;
                if (c.planes == 1)
                    pixels = pixels && first[3] == 200 && first[4] == 100 && first[5] == 50;
                const bool small = grown < 4 * lineBytes + (std::uint64_t(1) << 20);
                if (!small)
                    std::fprintf(stderr, "resident memory grew by %llu bytes\n", (unsigned long long)grown);
                std::_Exit(decoded && size == outBytes && pixels && small ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
