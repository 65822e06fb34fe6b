/*
 * Exercises DdsImage both ways. withMipChain builds the smaller levels from a top level, or
 * refuses sizes that form no chain. encode writes a 128-byte header and then every level's pixels.
 * decode reads that back or throws DdsFormatError. header() builds a well-formed file that the
 * decode tests break one field at a time.
 */
#include <gtest/gtest.h>
#include <hidebank/DdsImage.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>

using hidebank::DdsFormatError;
using hidebank::DdsImage;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0x00000000;

// A header of the icon layout for a w x h surface with `mips` levels, followed by `pixelBytes` bytes.
std::vector<std::uint8_t> header(std::uint32_t w, std::uint32_t h, std::uint32_t mips,
                                 std::size_t pixelBytes) {
    // Fields in file order: magic, description size, flags, height before width, pitch at four
    // bytes per pixel, depth, level count, 44 zero bytes, then the pixel format and caps. The
    // header ends at byte 128.
    platform::ByteWriter out;
    out.string("DDS ");
    out.u32le(124);
    out.u32le(0x2100F);
    out.u32le(h);
    out.u32le(w);
    out.u32le(w * 4);
    out.u32le(0);
    out.u32le(mips);
    out.zeros(44);
    for (std::uint32_t v :
         {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x401008u})
        out.u32le(v);
    out.zeros(16);
    out.zeros(pixelBytes);
    return out.take();
}

} // namespace

// A 4x2 top halves to 2x1 and then 1x1, with the height staying at one. So three levels of 8, 2
// and 1 pixels follow the 128-byte header: 172 bytes.
TEST(DdsImageTest, MipChainGoesDownToOnePixelAndRoundTrips) {
    std::vector<std::uint32_t> top(8);
    for (std::uint32_t i = 0; i < top.size(); ++i)
        top[i] = 0xFF000000 | i * 0x101010;
    const DdsImage image = DdsImage::withMipChain(4, 2, top);
    ASSERT_EQ(image.levels().size(), 3u);
    EXPECT_EQ(image.levels()[1].width, 2u);
    EXPECT_EQ(image.levels()[1].height, 1u);
    EXPECT_EQ(image.levels()[2].width, 1u);
    EXPECT_EQ(image.levels()[2].height, 1u);

    const std::vector<std::uint8_t> bytes = image.encode();
    EXPECT_EQ(bytes.size(), 128u + (8 + 2 + 1) * 4);
    platform::ByteReader in(bytes);
    in.seek(4 + 16);
    EXPECT_EQ(in.u32le(), 16u) << "pitch of the top level";
    in.seek(128);
    // top[0] is 0xFF000000. In little-endian order its blue byte 0x00 is stored first, where an
    // alpha-first order would put 0xFF.
    EXPECT_EQ(in.u8(), 0x00) << "blue byte comes first";
    in.seek(128 + 4);
    EXPECT_EQ(in.u32le(), 0xFF101010u);

    const DdsImage back = DdsImage::decode(bytes);
    ASSERT_EQ(back.levels().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back.levels()[i].pixels, image.levels()[i].pixels) << "level " << i;
}

TEST(DdsImageTest, SmallerLevelsWeighColoursByAlpha) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> block;
        std::uint32_t expected;
    };
    // Worked example: kRed has alpha 255 and the faint blue has 64, so the mean alpha is 319/4 =
    // 79.75, rounded to 0x50. Red is 255*255/319 ≈ 204 (0xCC) and blue is 255*64/319 ≈ 51 (0x33).
    // One opaque pixel gives alpha 255/4 ≈ 64 (0x40) at full red.
    const Case cases[] = {
        // Transparent neighbours must not pull an edge towards black.
        {"one opaque pixel", {kRed, kClear, kClear, kClear}, 0x40FF0000},
        {"all transparent", {kClear, kClear, kClear, kClear}, 0x00000000},
        {"half and half", {kRed, kBlue, kRed, kBlue}, 0xFF800080},
        {"opaque and faint", {kRed, 0x400000FF, kClear, kClear}, 0x50CC0033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DdsImage image = DdsImage::withMipChain(2, 2, c.block);
        ASSERT_EQ(image.levels().size(), 2u);
        EXPECT_EQ(image.levels()[1].pixels.at(0), c.expected);
    }
}

TEST(DdsImageTest, RefusesSizesWithoutAChain) {
    // 3 cannot be halved evenly, 15 pixels do not fill 4x4, and an empty image has no level to
    // encode.
    EXPECT_THROW(DdsImage::withMipChain(3, 4, std::vector<std::uint32_t>(12)), DdsFormatError);
    EXPECT_THROW(DdsImage::withMipChain(4, 4, std::vector<std::uint32_t>(15)), DdsFormatError);
    EXPECT_THROW(DdsImage().encode(), DdsFormatError);
}

TEST(DdsImageTest, DecodeRejectsMalformedFiles) {
    // 128x128 down to 1x1 is 16384 + 4096 + ... + 1 = 21845 pixels, which is 87380 bytes at four
    // per pixel.
    const std::size_t fullChain128 = 87380;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"magic only", {'D', 'D', 'S', ' '}},
        {"header cut short", header(128, 128, 8, 0)},
        {"pixels cut by one byte", header(128, 128, 8, fullChain128 - 1)},
        {"zero width", header(0, 128, 8, fullChain128)},
        {"huge surface", header(65536, 65536, 1, 64)},
        {"more levels than the surface has", header(128, 128, 9, fullChain128 + 4)},
    };
    auto patched = [&](const char* what, std::size_t offset, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = header(128, 128, 8, fullChain128);
        platform::storeU32le(bytes.data() + offset, value);
        cases.push_back({what, bytes});
    };
    // 0x20534444 is "DDS " read little-endian; flipping 0x20 turns the first 'D' into 'd'.
    patched("wrong magic", 0, 0x20534444 ^ 0x20);
    patched("wrong description size", 4, 100);
    patched("no alpha channel", 4 + 76, 0x40);
    patched("24 bits per pixel", 4 + 84, 24);
    patched("red and blue swapped", 4 + 88, 0x000000FF);
    patched("no alpha mask", 4 + 100, 0);
    patched("wrong pixel format size", 4 + 72, 24);

    // The unpatched fixture itself is well formed, so each case fails for its own reason.
    ASSERT_NO_THROW(DdsImage::decode(header(128, 128, 8, fullChain128)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(DdsImage::decode(c.bytes), DdsFormatError);
    }
}
