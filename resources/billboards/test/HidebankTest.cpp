/*
 * Loads the built Hidebank.dll once for the suite and calls its two exports as a host does:
 * GetTextureSize first, then LoadTexture into a buffer of that size. Each type name must serve its
 * own 128x128, eight-level icon in the fixed header layout, matching what IconPainter draws for
 * its resource id. Names match whole and ignore case. Unknown or null names and null or short
 * buffers are refused with nothing written, and unknown names are reported to the debugger.
 */
#include "IconPainter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <hidebank/DdsImage.h>
#include <hidebank/Hidebank.h>
#include <map>
#include <memory>
#include <platform/ByteReader.h>
#include <platform/DebugOutput.h>
#include <platform/ModuleLoader.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Every billboard type name and the resource that holds its picture.
struct TypeCase {
    const char* name;
    int resourceId;
};
// The ids are not in name order. Each pair is checked against the picture IconPainter draws for
// that id, so a swapped pair fails.
const TypeCase kTypes[] = {
    {"Vessid", 120},       {"Clasper", 116},
    {"Gorvant", 117},      {"TharokVessid", 118},
    {"Queen", 119},        {"Sentry", 115},
    {"Tharok", 121},       {"Marine", 123},
    {"Mechanoid", 128},    {"Multiplayer", 126},
    {"Singleplayer", 124}, {"LightSource", 129},
    {"SoundSource", 130},  {"ParticleGenerator", 131},
};

class HidebankTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_module = std::make_unique<platform::Module>("Hidebank.dll");
        ASSERT_TRUE(*s_module) << platform::lastModuleError();
        s_size = s_module->function<PFN_GetTextureSize>("GetTextureSize");
        s_load = s_module->function<PFN_LoadTexture>("LoadTexture");
        ASSERT_NE(s_size, nullptr);
        ASSERT_NE(s_load, nullptr);
    }
    static void TearDownTestSuite() { s_module.reset(); }

    // The whole image of a name, loaded as a host does it: size first, then the copy.
    static std::vector<std::uint8_t> load(const char* name) {
        // Size comes first: an unknown name gives 0 and never reaches LoadTexture. An empty result
        // therefore means nothing was served, whether the size was zero or the copy was refused.
        const DWORD size = s_size(name);
        std::vector<std::uint8_t> bytes(size);
        // LoadTexture copies into *buffer, so it receives the address of a pointer to the vector's
        // storage.
        BYTE* buffer = bytes.data();
        if (size == 0 || !s_load(name, &buffer, size))
            return {};
        return bytes;
    }

    static std::unique_ptr<platform::Module> s_module;
    static PFN_GetTextureSize s_size;
    static PFN_LoadTexture s_load;
};

std::unique_ptr<platform::Module> HidebankTest::s_module;
PFN_GetTextureSize HidebankTest::s_size = nullptr;
PFN_LoadTexture HidebankTest::s_load = nullptr;

// The top level of an icon as 0xAARRGGBB values, straight from the drawing.
std::vector<std::uint32_t> drawnPixels(int resourceId) {
    // Pixels are collected row by row from the top, each QImage::pixel value already in 0xAARRGGBB
    // form. This is the order the decoded levels are compared in.
    const QImage image = IconPainter::paint(resourceId);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y));
    return pixels;
}

} // namespace

TEST_F(HidebankTest, EveryTypeNameServesItsOwnIconInTheIconLayout) {
    std::set<std::vector<std::uint8_t>> seen;
    for (const TypeCase& type : kTypes) {
        SCOPED_TRACE(type.name);
        // 87508 = 128 header bytes + 21845 pixels of the 128-to-1 chain at four bytes each.
        EXPECT_EQ(s_size(type.name), 87508u);
        const std::vector<std::uint8_t> bytes = load(type.name);
        ASSERT_EQ(bytes.size(), 87508u);

        // Every field of the surface description, by its offset in the file.
        platform::ByteReader in(bytes);
        EXPECT_EQ(in.string(4), "DDS ");
        // Height and width are 128, pitch is 512 (128 x 4), and there are eight levels. Offsets
        // absent from this map must read zero.
        const std::map<std::size_t, std::uint32_t> fields = {
            {4, 124},         {8, 0x2100F},      {12, 128},         {16, 128},
            {20, 512},        {24, 0},           {28, 8},           {76, 32},
            {80, 0x41},       {84, 0},           {88, 32},          {92, 0x00FF0000},
            {96, 0x0000FF00}, {100, 0x000000FF}, {104, 0xFF000000}, {108, 0x401008},
        };
        // Steps over every 32-bit field from 4 up to 124, so a stray nonzero value in an unlisted
        // field is caught too.
        for (std::size_t offset = 4; offset < 128; offset += 4) {
            const auto field = fields.find(offset);
            EXPECT_EQ(platform::loadU32le(bytes.data() + offset), field == fields.end() ? 0u : field->second)
                << "at offset " << offset;
        }

        // The picture is the one drawn for this type's resource, not a neighbour's.
        const hidebank::DdsImage image = hidebank::DdsImage::decode(bytes);
        EXPECT_EQ(image.levels().front().pixels, drawnPixels(type.resourceId));
        // The set holds whole files; insert fails when an identical file was already served for
        // another name.
        EXPECT_TRUE(seen.insert(bytes).second) << "two types share one picture";
    }
}

TEST_F(HidebankTest, MipLevelsHalveDownToOnePixelAndKeepTheCoverage) {
    for (const TypeCase& type : kTypes) {
        SCOPED_TRACE(type.name);
        const hidebank::DdsImage image = hidebank::DdsImage::decode(load(type.name));
        ASSERT_EQ(image.levels().size(), 8u);
        double topAlpha = 0;
        for (std::size_t i = 0; i < image.levels().size(); ++i) {
            const hidebank::DdsLevel& level = image.levels()[i];
            EXPECT_EQ(level.width, 128u >> i);
            EXPECT_EQ(level.height, 128u >> i);
            // Each level is the one above shrunk, so the mean coverage barely moves; a level
            // out of order or left empty would change it.
            double alpha = 0;
            for (std::uint32_t pixel : level.pixels)
                alpha += pixel >> 24;
            // This is the mean alpha on the 0..255 scale; for example, a quarter of the pixels at
            // 255 and the rest clear gives about 64.
            alpha /= level.pixels.size();
            if (i == 0) {
                topAlpha = alpha;
                EXPECT_GT(alpha, 40.0) << "an icon should cover a good part of its square";
                EXPECT_LT(alpha, 250.0) << "an icon should have a transparent surround";
            } else {
                EXPECT_NEAR(alpha, topAlpha, 1.5) << "level " << i;
            }
        }
    }
}

TEST_F(HidebankTest, NamesMatchWholeAndWithoutRegardToCase) {
    struct Case {
        const char* query;
        const char* same; // the name whose picture it must give; NULL: unknown
    };
    // Mixed case still finds a name, but any extra, missing or surrounding character, a blank
    // included, makes the name unknown.
    const Case cases[] = {
        {"tharok", "Tharok"},
        {"THAROK", "Tharok"},
        {"tHaRoKvEsSiD", "TharokVessid"},
        {"SinglePlayer", "Singleplayer"}, // as the editor spells it
        {"MULTIPLAYER", "Multiplayer"},
        {"lightsource", "LightSource"},
        {"Thar", nullptr},
        {"TharokVessidX", nullptr},
        {"Tharok ", nullptr},
        {" Vessid", nullptr},
        {"Vessid-Queen", nullptr},
        {"Sentry Gun", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        if (c.same) {
            EXPECT_EQ(s_size(c.query), 87508u);
            EXPECT_EQ(load(c.query), load(c.same));
            EXPECT_NE(load(c.query), std::vector<std::uint8_t>());
        } else {
            platform::DebugCapture capture;
            EXPECT_EQ(s_size(c.query), 0u);
            // Expects exactly one message, with the query as typed; for the empty query nothing
            // stands between the colon's blank and the line break.
            EXPECT_EQ(capture.text(), std::string("Unknown Billboard type : ") + c.query + "\n");
        }
    }
}

TEST_F(HidebankTest, UnknownNamesCopyNothingAndTellTheDebugger) {
    std::vector<std::uint8_t> block(87508, 0xCD);
    BYTE* buffer = block.data();
    platform::DebugCapture capture;
    EXPECT_FALSE(s_load("Facehugger", &buffer, 87508));
    EXPECT_EQ(capture.text(), "Unknown Billboard type : Facehugger\n");
    EXPECT_EQ(block, std::vector<std::uint8_t>(87508, 0xCD));

    capture.clear();
    EXPECT_EQ(s_size(nullptr), 0u);
    EXPECT_FALSE(s_load(nullptr, &buffer, 87508));
    // Both calls reach the name lookup, which prints (null) for a missing name, so two lines
    // appear.
    EXPECT_EQ(capture.text(), "Unknown Billboard type : (null)\nUnknown Billboard type : (null)\n");
    EXPECT_EQ(block, std::vector<std::uint8_t>(87508, 0xCD));
}

TEST_F(HidebankTest, NullBuffersAreRefused) {
    BYTE* none = nullptr;
    // Either null level of the BYTE** is refused before the name is looked up, and the caller's
    // null pointer is left null.
    EXPECT_FALSE(s_load("Vessid", nullptr, 87508));
    EXPECT_FALSE(s_load("Vessid", &none, 87508));
    EXPECT_EQ(none, nullptr);
}

TEST_F(HidebankTest, ShortBuffersAreRefusedWithoutAWrite) {
    const DWORD size = s_size("Queen");
    ASSERT_EQ(size, 87508u);
    // Sizes run from nothing to one byte short of the image. Each must fail with the name in the
    // debug text and the block untouched.
    for (DWORD given : {DWORD(0), DWORD(1), DWORD(128), size - 1}) {
        SCOPED_TRACE(given);
        // Exactly as large as claimed, so a sanitizer build also sees any write past it.
        auto block = std::make_unique<BYTE[]>(given ? given : 1);
        std::memset(block.get(), 0xCD, given ? given : 1);
        BYTE* buffer = block.get();
        platform::DebugCapture capture;
        EXPECT_FALSE(s_load("Queen", &buffer, given));
        EXPECT_NE(capture.text().find("Queen"), std::string::npos);
        for (DWORD i = 0; i < given; ++i)
            ASSERT_EQ(block[i], 0xCD) << "byte " << i << " was written";
    }

    // Exactly the size, or more, is enough; bytes past the image stay as they were.
    std::vector<std::uint8_t> roomy(size + 16, 0xCD);
    // Leaves 16 spare bytes: the first 87508 must equal a normal load, and the tail must keep its
    // 0xCD filler.
    BYTE* buffer = roomy.data();
    EXPECT_TRUE(s_load("Queen", &buffer, size + 16));
    EXPECT_EQ(std::vector<std::uint8_t>(roomy.begin(), roomy.begin() + size), load("Queen"));
    EXPECT_EQ(std::vector<std::uint8_t>(roomy.begin() + size, roomy.end()),
              std::vector<std::uint8_t>(16, 0xCD));
}

TEST_F(HidebankTest, ExportsOnlyItsEntryPoints) {
    // The mangled names of two library internals must not resolve from outside; only the entry
    // points are looked up.
    EXPECT_EQ(s_module->function<void (*)()>("_ZN8hidebank18BillboardTypeTable10resourceIdEPKc"), nullptr);
    EXPECT_EQ(s_module->function<void (*)()>("_ZN8hidebank18kEmbeddedResourcesE"), nullptr);
}
