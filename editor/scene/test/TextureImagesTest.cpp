// Textures from a game folder made with Packwell's own RIM writer, decoded through the module
// slots and filled into texture surfaces of the graphics layer.

#include "MadeLocale.h"
#include "SceneTestSupport.h"

#include <QImage>
#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/D3DX.h>
#include <platform/DebugOutput.h>
#include <platform/GfxSupport.h>
#include <platform/RegistryStore.h>
#include <scene/DibBitmap.h>
#include <scene/MessageLines.h>
#include <scene/SceneMessage.h>
#include <scene/SceneProfile.h>
#include <scene/TextureImages.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace scenetest;
namespace fs = std::filesystem;

namespace {

struct Message {
    std::string text, caption;
};
std::vector<Message> g_messages;

int recordMessage(void*, const char* text, const char* caption, UINT) {
    g_messages.push_back({text, caption});
    return 1;
}

// Pixel (x, y) of the test picture, R, G, B.
void pixel(std::uint32_t x, std::uint32_t y, std::uint8_t out[3]) {
    if ((x + y) % 3 == 0) {
        out[0] = out[1] = out[2] = 0; // the transparent colour
        return;
    }
    out[0] = static_cast<std::uint8_t>(0x10 + x * 0x20);
    out[1] = static_cast<std::uint8_t>(0x80 + y * 0x10);
    out[2] = static_cast<std::uint8_t>(0xF0 - x * 0x10);
}

// Writes a RIM of w x h with Packwell's CreateRIM and CompressRIM; masked with black.
void writeRim(const fs::path& path, std::uint32_t w, std::uint32_t h, bool masked) {
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            pixel(x, y, &rgb[(std::size_t(y) * w + x) * 3]);
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    info.dwImages = 1;
    info.images[0].dwWidth = w;
    info.images[0].dwHeight = h;
    info.images[0].dwPlanes = 8;
    info.images[0].bMasked = masked ? 1 : 0;
    info.images[0].dwTransparentColor = 0;
    const PACKWELLEXPORT& pw = PackwellTable();
    HRIM rim = pw.pfnCreateRIM(&info, rgb.data(), static_cast<DWORD>(rgb.size()));
    ASSERT_NE(rim, nullptr);
    DWORD size = 0;
    void* bytes = pw.pfnCompressRIM(rim, &size);
    ASSERT_NE(bytes, nullptr);
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), size);
    pw.pfnReleaseMemory(bytes);
    pw.pfnCloseRIMHandle(rim);
}

class TextureImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BindLibraries());
        m_folder = fs::temp_directory_path() / ("scene-textures-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "Graphics" / "walls");
        writeRim(m_folder / "Graphics" / "walls" / "Brick.RIM", 5, 3, true);
        writeRim(m_folder / "Graphics" / "plain.rim", 4, 4, false);
        writeRim(m_folder / "secret.rim", 2, 2, false);
        SetSceneGameFolder(m_folder.string());
        g_messages.clear();
        SetSceneMessageHook(&recordMessage);
    }
    void TearDown() override {
        SetSceneMessageHook(nullptr);
        SetSceneGameFolder("");
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
    platform::DebugCapture m_debug;
    platform::ScopedMemoryRegistry m_registry;
};

// The texel at (x, y) of the top level as 0xAARRGGBB with 8-bit channels (4-bit ones widened).
std::uint32_t texel(IDirectDrawSurface7* surface, std::uint32_t x, std::uint32_t y) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != 0)
        return 0xDEADBEEF;
    const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + std::size_t(y) * desc.lPitch;
    std::uint32_t out;
    if (desc.ddpfPixelFormat.dwRGBBitCount == 16) {
        std::uint16_t t;
        std::memcpy(&t, row + x * 2, 2);
        auto widen = [](unsigned n) { return (n & 0xF) * 0x11u; };
        out = widen(t >> 12) << 24 | widen(t >> 8) << 16 | widen(t >> 4) << 8 | widen(t);
    } else {
        std::memcpy(&out, row + x * 4, 4);
    }
    surface->Unlock(nullptr);
    return out;
}

} // namespace

TEST_F(TextureImagesTest, LoadsARimIntoABitmapWithItsRowPadding) {
    TEXTUREIMAGESIZE size;
    std::uint32_t colour = 0xFFFFFFFF;
    bool transparent = false;
    std::unique_ptr<CDibBitmap> bitmap(
        LoadRimBitmap("graphics\\WALLS\\brick.rim", &size, &colour, &transparent));
    ASSERT_NE(bitmap, nullptr) << m_debug.text();
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 3);
    EXPECT_TRUE(transparent);
    EXPECT_EQ(colour, 0u);
    EXPECT_EQ(bitmap->Pitch(), 16u);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            std::uint8_t rgb[3];
            pixel(x, y, rgb);
            const std::uint8_t* p = bitmap->Row(y) + x * 3;
            EXPECT_EQ(p[0], rgb[2]);
            EXPECT_EQ(p[1], rgb[1]);
            EXPECT_EQ(p[2], rgb[0]);
        }
    }
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(TextureImagesTest, TextureSurfaceHoldsTheImageWithAlphaAndTransparency) {
    CZorTextureList list;
    ASSERT_EQ(list.Add("walls\\brick.rim", TEXTURE_NEXT_ID), 1u);
    CZorTexture* texture = list.FindById(1);
    ASSERT_FALSE(texture->IsFallback()) << m_debug.text();
    EXPECT_EQ(texture->m_nWidth, 5u);
    EXPECT_TRUE(texture->m_bTransparent);

    bool withoutOpenGL = false;
    for (bool openGL : {false, true}) {
        SCOPED_TRACE(openGL ? "OpenGL" : "recording");
        DeviceRig rig(openGL);
        if (!rig.device) {
            ASSERT_TRUE(openGL) << "the recording backend always gives a device";
            withoutOpenGL = true; // reported below, once the recording half has run
            continue;
        }
        list.CreateSurfaces(rig.device);
        ASSERT_NE(texture->m_pSurface, nullptr) << m_debug.text();
        // (4, 1): a coloured pixel gets alpha 128 (8 of 15 in four bits); (1, 2) is black: clear.
        std::uint8_t rgb[3];
        pixel(4, 1, rgb);
        const std::uint32_t t = texel(texture->m_pSurface, 4, 1);
        EXPECT_EQ(t >> 24, 0x88u);
        EXPECT_EQ((t >> 16) & 0xF0, rgb[0] & 0xF0u);
        EXPECT_EQ((t >> 8) & 0xF0, rgb[1] & 0xF0u);
        EXPECT_EQ(t & 0xF0, rgb[2] & 0xF0u);
        EXPECT_EQ(texel(texture->m_pSurface, 1, 2) >> 24, 0u);
        list.ReleaseSurfaces();
    }
    EXPECT_TRUE(g_messages.empty());
    if (withoutOpenGL)
        GTEST_SKIP() << "OpenGL through EGL is not available here: only the recording device was checked";
}

TEST_F(TextureImagesTest, FiltersAreReadUnderTheNamesTheSettingsPagesWrite) {
    const platform::Profile& profile = SceneProfile();
    struct Case {
        int texMin, textureMin, texMag, textureMag; // -1: not stored
        DWORD min, mag;
    };
    const Case cases[] = {
        {-1, -1, -1, -1, 3, 2},
        {1, -1, 5, -1, 1, 5},
        {-1, 2, -1, 1, 2, 1},
        {1, 2, 5, 1, 1, 5},
    };
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    for (const auto& c : cases) {
        platform::ScopedMemoryRegistry registry;
        auto store = [&](const char* name, int value) {
            if (value >= 0)
                profile.WriteProfileInt("RenderSettings", name, value);
        };
        store("TexMinFilter", c.texMin);
        store("TextureMinFilter", c.textureMin);
        store("TexMagFilter", c.texMag);
        store("TextureMagFilter", c.textureMag);
        CZorTextureList list;
        list.CreateSurfaces(rig.device);
        DWORD min = 0, mag = 0;
        rig.device->GetTextureStageState(0, D3DTSS_MINFILTER, &min);
        rig.device->GetTextureStageState(0, D3DTSS_MAGFILTER, &mag);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(mag, c.mag);
    }
}

TEST_F(TextureImagesTest, NamesFromALevelStayInsideTheGraphicsFolder) {
    const char* refused[] = {"..\\secret.rim", "walls\\..\\..\\secret.rim", "/etc/passwd", "C:\\secret.rim",
                             "\\\\server\\share\\x.rim"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        g_messages.clear();
        CZorTextureList list;
        list.Add(name, TEXTURE_NEXT_ID);
        EXPECT_TRUE(list.FindById(1)->IsFallback());
        EXPECT_EQ(list.FindById(1)->m_strName, name); // the name itself is kept for the save
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].caption, "BmpHelper");
    }
    // A link inside the graphics folder that leads out of it is refused too.
    fs::create_symlink(m_folder / "secret.rim", m_folder / "Graphics" / "link.rim");
    CZorTextureList list;
    list.Add("link.rim", TEXTURE_NEXT_ID);
    EXPECT_TRUE(list.FindById(1)->IsFallback());
}

// Names from a level that lead to something other than a regular file: nothing blocks (a FIFO
// with no writer), nothing throws; each is a missing image with the usual message.
TEST_F(TextureImagesTest, NamesOfFoldersFifosAndDevicesAreMissingImages) {
    ASSERT_EQ(::mkfifo((m_folder / "Graphics" / "pipe.rim").c_str(), 0600), 0);
    fs::create_directories(m_folder / "Graphics" / "folder.rim");
    { std::ofstream(m_folder / "Graphics" / "empty.rim"); }
    const char* names[] = {"", ".", "walls", "walls\\", "folder.rim", "pipe.rim", "PIPE.RIM", "empty.rim"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        g_messages.clear();
        CZorTextureList list;
        list.Add(name, TEXTURE_NEXT_ID);
        ASSERT_NE(list.FindById(1), nullptr);
        EXPECT_TRUE(list.FindById(1)->IsFallback());
        EXPECT_EQ(list.FindById(1)->m_strName, name);
        EXPECT_LE(g_messages.size(), 1u);
    }
    // The FIFO is named as "not found" (cause 2), like a missing file.
    g_messages.clear();
    std::unique_ptr<CDibBitmap> none(LoadRimBitmap("graphics\\pipe.rim", nullptr, nullptr, nullptr));
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].text.find("Cause of exception : 2\r\n"), std::string::npos);
}

// A picture of a hundred bytes whose header claims 65535 x 65535 is refused before memory for
// its pixels is taken; the texture falls back to the built-in picture.
// Run in a child that measures how much memory the load took.
TEST_F(TextureImagesTest, AnOversizedHeaderIsRefusedWithoutTakingItsMemory) {
    const fs::path huge = m_folder / "Graphics" / "huge.rim";
    writeRim(huge, 8, 8, false);
    std::vector<char> bytes;
    {
        std::ifstream in(huge, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool patched = false;
    for (std::size_t i = 0; i + 12 <= bytes.size() && !patched; ++i)
        if (std::memcmp(bytes.data() + i, "BMHD", 4) == 0) {
            std::memset(bytes.data() + i + 8, 0xFF, 4); // width and height, big-endian
            patched = true;
        }
    ASSERT_TRUE(patched);
    std::ofstream(huge, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    EXPECT_EXIT(
        {
            rusage before{};
            rusage after{};
            ::getrusage(RUSAGE_SELF, &before);
            CZorTextureList list;
            list.Add("huge.rim", TEXTURE_NEXT_ID);
            const CZorTexture* texture = list.FindById(1);
            ::getrusage(RUSAGE_SELF, &after);
            const bool small = after.ru_maxrss - before.ru_maxrss < 64 * 1024; // kilobytes
            std::_Exit(texture && texture->IsFallback() && texture->m_nWidth == 128 && small ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TextureImagesTest, AMissingImageShowsTheMessageAndFallsBack) {
    CZorTextureList list;
    list.Add("walls\\gone.rim", TEXTURE_NEXT_ID);
    CZorTexture* texture = list.FindById(1);
    EXPECT_TRUE(texture->IsFallback());
    EXPECT_EQ(texture->m_nWidth, 128u);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].caption, "BmpHelper");
    EXPECT_EQ(g_messages[0].text.rfind("Failed to open resource :\r\nSpecified resource : ", 0), 0u);
    EXPECT_NE(g_messages[0].text.find("Cause of exception : 2\r\n"), std::string::npos);

    // The path is named as it was looked for here: "/" between the parts, and the parts found on
    // disk as they are spelled there. A name past any fixed buffer (300 folders deep) is cut
    // after the first 64 characters of the level's name, like every name in a message.
    std::string deepName;
    for (int i = 0; i < 300; ++i)
        deepName += "nowhere\\";
    deepName += "gone.rim";
    std::string deepShown;
    for (int i = 0; i < 8; ++i)
        deepShown += "nowhere/";
    const fs::path deepCut = m_folder / "Graphics" / (deepShown + "...");
    const struct {
        std::string name;
        fs::path shown;
    } cases[] = {
        {"walls\\gone.rim", m_folder / "Graphics" / "walls" / "gone.rim"},
        {"WALLS\\Gone.rim", m_folder / "Graphics" / "walls" / "Gone.rim"},
        {"nowhere\\gone.rim", m_folder / "Graphics" / "nowhere" / "gone.rim"},
        {deepName, deepCut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_messages.clear();
        CZorTextureList fresh; // a list asks for a name once
        fresh.Add(c.name, TEXTURE_NEXT_ID);
        ASSERT_EQ(g_messages.size(), 1u);
        const std::string expected = "Specified resource : " + c.shown.string() + "\r\n";
        EXPECT_NE(g_messages[0].text.find(expected), std::string::npos) << g_messages[0].text;
        EXPECT_NE(g_messages[0].text.find("File causing the exception : " + c.shown.string()),
                  std::string::npos);
        EXPECT_EQ(g_messages[0].text.find('\\'), std::string::npos) << g_messages[0].text;
    }

    // Without a hook the message goes to the debug output and nothing waits.
    SetSceneMessageHook(nullptr);
    m_debug.clear();
    list.Add("gone2.rim", TEXTURE_NEXT_ID);
    EXPECT_NE(m_debug.text().find("BmpHelper: Failed to open resource"), std::string::npos);
}

TEST_F(TextureImagesTest, ReloadSwapsTheImageUnderTheSameIdentifier) {
    CZorTextureList list;
    list.Add("plain.rim", 4);
    EXPECT_EQ(list.FindById(4)->m_nWidth, 4u);
    EXPECT_FALSE(list.FindById(4)->m_bTransparent);
    ASSERT_TRUE(list.Reload(4, "walls\\brick.rim"));
    EXPECT_EQ(list.FindById(4)->m_nWidth, 5u);
    EXPECT_TRUE(list.FindById(4)->m_bTransparent);
}

TEST_F(TextureImagesTest, SurfaceCreationFailuresAreReported) {
    DeviceRig rig;
    EXPECT_EQ(CreateTextureSurface(rig.device, nullptr, false, 0, 0, 128), nullptr);
    EXPECT_EQ(CreateTextureSurface(nullptr, nullptr, false, 0, 0, 128), nullptr);
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0].text, "Unable to retrieve bitmap dimension !");
    EXPECT_EQ(g_messages[0].caption, "BmpHelper");
}

TEST_F(TextureImagesTest, MipLevelsAreFilledFromTheLevelAbove) {
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    std::unique_ptr<CDibBitmap> bitmap(new CDibBitmap(8, 8));
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            bitmap->SetPixel(x, y, 0xFF, 0x00, 0x00);
    IDirectDrawSurface7* surface = CreateTextureSurface(rig.device, bitmap.get(), false, 0, 3, 255);
    ASSERT_NE(surface, nullptr);
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* level1 = nullptr;
    ASSERT_EQ(surface->GetAttachedSurface(&caps, &level1), 0);
    const std::uint32_t t = texel(level1, 1, 1);
    EXPECT_EQ((t >> 16) & 0xFF, 0xFFu);
    EXPECT_EQ(t & 0xFFFF, 0u);
    level1->Release();
    surface->Release();
}

namespace {

constexpr std::uint32_t kPinkKey = 0x00FF00FF; // 0x00BBGGRR: red and blue full, no green

// A w x h picture of grey bars `bar` texels wide on the pink key, `gap` texels apart.
std::unique_ptr<CDibBitmap> barsOnPink(std::uint32_t w, std::uint32_t h, std::uint32_t bar,
                                       std::uint32_t gap) {
    std::unique_ptr<CDibBitmap> bitmap(new CDibBitmap(w, h));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            if (x % (bar + gap) < bar)
                bitmap->SetPixel(x, y, 0x80, 0x80, 0x80);
            else
                bitmap->SetPixel(x, y, 0xFF, 0x00, 0xFF);
        }
    return bitmap;
}

// Red and blue well above green: the key colour, or a mix with it.
bool pinkish(std::uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > g + 16 && b > g + 16;
}

// Every level of a texture's mip chain, the top first, each with a reference.
std::vector<IDirectDrawSurface7*> mipLevels(IDirectDrawSurface7* top) {
    std::vector<IDirectDrawSurface7*> levels;
    top->AddRef();
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    for (IDirectDrawSurface7* level = top; level;) {
        levels.push_back(level);
        IDirectDrawSurface7* next = nullptr;
        level->GetAttachedSurface(&caps, &next);
        level = next;
    }
    return levels;
}

} // namespace

// A colour-keyed picture drawn with filtering: a clear texel that a filter can blend into a
// visible one (one of its eight neighbours, across the edges too) holds no key colour, in every
// level of the chain; the visible texels keep theirs and the clear ones stay clear.
TEST_F(TextureImagesTest, KeyedTexelsNextToVisibleOnesHoldNoKeyColourInAnyLevel) {
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    struct Case {
        std::uint32_t w, h, bar, gap;
    };
    const Case cases[] = {{16, 16, 1, 2}, {16, 8, 2, 5}, {5, 3, 1, 3}, {32, 32, 3, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " bars " + std::to_string(c.bar));
        const auto bitmap = barsOnPink(c.w, c.h, c.bar, c.gap);
        IDirectDrawSurface7* surface = CreateTextureSurface(rig.device, bitmap.get(), true, kPinkKey, 8, 128);
        ASSERT_NE(surface, nullptr);
        const std::vector<IDirectDrawSurface7*> levels = mipLevels(surface);
        EXPECT_GT(levels.size(), 1u);
        for (std::size_t index = 0; index < levels.size(); ++index) {
            IDirectDrawSurface7* level = levels[index];
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof desc;
            ASSERT_EQ(level->GetSurfaceDesc(&desc), 0);
            const std::uint32_t w = desc.dwWidth, h = desc.dwHeight;
            int clear = 0, visible = 0;
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x) {
                    const std::uint32_t t = texel(level, x, y);
                    if (t >> 24) {
                        ++visible;
                        EXPECT_EQ(t & 0xFFFFFF, 0x888888u)
                            << "level " << index << " (" << x << ", " << y << ")";
                        continue;
                    }
                    ++clear;
                    bool besideVisible = false;
                    for (std::uint32_t dy : {h - 1, 0u, 1u})
                        for (std::uint32_t dx : {w - 1, 0u, 1u})
                            besideVisible |= (texel(level, (x + dx) % w, (y + dy) % h) >> 24) != 0;
                    if (besideVisible)
                        EXPECT_FALSE(pinkish(t))
                            << "level " << index << " (" << x << ", " << y << ") " << std::hex << t;
                }
            if (index == 0) {
                EXPECT_GT(clear, 0);
                EXPECT_GT(visible, 0);
            }
        }
        for (IDirectDrawSurface7* level : levels)
            level->Release();
        surface->Release();
    }
}

// The same picture on the screen: grey bars on pink drawn magnified and minified with linear
// filtering and blending, as the texture list binds a keyed texture over a black background.
// The bars show, and no pixel is pinkish.
TEST_F(TextureImagesTest, AKeyedPictureDrawsNoKeyColourMagnifiedOrMinified) {
    constexpr std::uint32_t kSize = 128;
    DeviceRig rig(true, kSize);
    if (!rig.device)
        GTEST_SKIP() << "OpenGL through EGL is not available here";
    IDirect3DDevice7* device = rig.device;
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
    struct Case {
        const char* name;
        std::uint32_t side, bar, gap, mips;
        float drawn; // the quad's side in pixels
    };
    const Case cases[] = {{"magnified", 16, 1, 2, 0, 128},
                          {"minified", 64, 1, 2, 0, 21},
                          {"minified through mip levels", 64, 2, 3, 7, 13},
                          {"magnified with mip levels", 8, 2, 2, 4, 112}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bitmap = barsOnPink(c.side, c.side, c.bar, c.gap);
        IDirectDrawSurface7* surface =
            CreateTextureSurface(device, bitmap.get(), true, kPinkKey, c.mips, 128);
        ASSERT_NE(surface, nullptr);
        device->SetTexture(0, surface);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        const float a = 3.5f, b = 3.5f + c.drawn;
        const D3DTLVERTEX quad[4] = {{a, a, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                     {b, a, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                                     {b, b, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1},
                                     {a, b, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1}};
        ASSERT_EQ(
            device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, const_cast<D3DTLVERTEX*>(quad), 4, 0),
            D3D_OK);
        device->EndScene();
        device->SetTexture(0, nullptr);
        surface->Release();
        const QImage shot = platform::gfx::surfaceImage(rig.target);
        int pink = 0, grey = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const std::uint32_t rgb = shot.pixel(x, y) & 0xFFFFFF;
                pink += pinkish(rgb);
                const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
                grey += r > 24 && std::abs(r - g) <= 6 && std::abs(r - bl) <= 6;
            }
        EXPECT_EQ(pink, 0);
        EXPECT_GT(grey, int(c.drawn * c.drawn) / 8) << "the bars are drawn";
    }
}

namespace {

void putBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> iffChunk(const char* id, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(id, id + 4);
    putBe(out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
    return out;
}

// A one-plane w x h RIM whose compressed body is a few bytes a line: black, with a red column at
// x = 1 (plane byte 0x40 at the start of each row) and red in the whole last row.
void writeBigRim(const fs::path& path, std::uint16_t w, std::uint16_t h) {
    std::vector<std::uint8_t> header;
    putBe(header, w, 2);
    putBe(header, h, 2);
    putBe(header, 0, 4);
    header.insert(header.end(), {1, 0, 1, 0}); // one plane, no mask, ByteRun1
    putBe(header, 0, 2);
    header.insert(header.end(), {1, 1});
    putBe(header, w, 2);
    putBe(header, h, 2);
    const std::vector<std::uint8_t> palette = {0, 0, 0, 255, 0, 0};
    std::vector<std::uint8_t> body;
    const std::size_t rowBytes = std::size_t(w) / 8;
    auto repeat = [&](std::uint8_t value, std::size_t count) {
        for (; count > 0; count -= std::min<std::size_t>(count, 128))
            body.insert(body.end(), {std::uint8_t(1 - int(std::min<std::size_t>(count, 128)) + 256), value});
    };
    for (std::uint16_t y = 0; y + 1 < h; ++y) {
        body.insert(body.end(), {0, 0x40}); // one literal byte
        repeat(0, rowBytes - 1);
    }
    repeat(0xFF, rowBytes);
    std::vector<std::uint8_t> form = {'I', 'L', 'B', 'M'};
    for (const auto& chunk : {iffChunk("BMHD", header), iffChunk("CMAP", palette), iffChunk("BODY", body)})
        form.insert(form.end(), chunk.begin(), chunk.end());
    const std::vector<std::uint8_t> file = iffChunk("FORM", form);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

} // namespace

// A big picture of a small file is decoded straight into the bitmap: the peak of resident memory
// grows by the bitmap (48 MB here) and little more, never by a second copy of the picture.
TEST_F(TextureImagesTest, ABigPictureIsDecodedWithoutAWholeImageCopy) {
    const fs::path big = m_folder / "Graphics" / "big.rim";
    writeBigRim(big, 4096, 4096);
    ASSERT_LT(fs::file_size(big), std::uintmax_t(1) << 20);
    EXPECT_EXIT(
        {
            rusage before{};
            rusage after{};
            ::getrusage(RUSAGE_SELF, &before);
            TEXTUREIMAGESIZE size;
            std::unique_ptr<CDibBitmap> bitmap(LoadTextureBitmap("big.rim", &size, nullptr, nullptr));
            ::getrusage(RUSAGE_SELF, &after);
            const std::uint64_t grown = std::uint64_t(after.ru_maxrss - before.ru_maxrss) * 1024;
            const std::uint64_t pixels = std::uint64_t(4096) * 3 * 4096;
            bool ok =
                bitmap && size.cx == 4096 && size.cy == 4096 && grown < pixels + (std::uint64_t(12) << 20);
            // Blue, green, red: black with red at x = 1 and in the last row.
            auto isRed = [&](std::uint32_t x, std::uint32_t y) {
                const std::uint8_t* p = bitmap->Row(y) + x * 3;
                return p[0] == 0 && p[1] == 0 && p[2] == 255;
            };
            auto isBlack = [&](std::uint32_t x, std::uint32_t y) {
                const std::uint8_t* p = bitmap->Row(y) + x * 3;
                return p[0] == 0 && p[1] == 0 && p[2] == 0;
            };
            ok = ok && isBlack(0, 0) && isRed(1, 0) && isBlack(2, 0) && isRed(1, 2000) &&
                 isBlack(4095, 4094) && isRed(0, 4095) && isRed(4095, 4095);
            if (!ok)
                std::fprintf(stderr, "resident memory grew by %llu bytes\n", (unsigned long long)grown);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The textures of a level share a budget for their pictures: those past it show the built-in
// picture (their stored size kept) and are named in one message at the end of the batch, or at
// once outside one. A texture removed or replaced gives its room back.
TEST_F(TextureImagesTest, TexturesPastTheBudgetShowTheBuiltInPicture) {
    for (const char* name : {"a.rim", "b.rim", "c.rim", "d.rim", "e.rim"})
        writeRim(m_folder / "Graphics" / name, 16, 8, false);
    const std::uint64_t picture = 16 * 3 * 8;
    CZorTextureList list;
    list.SetImageBudget(3 * picture);
    {
        TextureFailureBatch batch;
        for (const char* name : {"a.rim", "b.rim", "c.rim", "d.rim", "e.rim"})
            list.Add(name, TEXTURE_NEXT_ID);
        EXPECT_EQ(TextureFailureBatch::PendingTooLarge(), 2u);
        EXPECT_TRUE(g_messages.empty());
    }
    const struct {
        std::uint32_t id;
        bool fallback;
    } expected[] = {{1, false}, {2, false}, {3, false}, {4, true}, {5, true}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(list.FindById(e.id)->IsFallback(), e.fallback);
    }
    EXPECT_EQ(list.ImageBytes(), 3 * picture);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].caption, "BmpHelper");
    EXPECT_EQ(
        g_messages[0].text.rfind("2 textures did not fit in the 1024 MB the pictures of a level may take; "
                                 "they show the built-in picture:",
                                 0),
        0u)
        << g_messages[0].text;
    // Named as they were found here, like the pictures that could not be opened.
    EXPECT_NE(g_messages[0].text.find("\r\n" + (m_folder / "Graphics" / "d.rim").string()),
              std::string::npos);
    EXPECT_NE(g_messages[0].text.find("\r\n" + (m_folder / "Graphics" / "e.rim").string()),
              std::string::npos);
    EXPECT_EQ(g_messages[0].text.find((m_folder / "Graphics" / "c.rim").string()), std::string::npos);

    // Outside a batch: at once. Replacing a decoded picture uses its own room.
    g_messages.clear();
    ASSERT_TRUE(list.Reload(5, "e.rim"));
    EXPECT_TRUE(list.FindById(5)->IsFallback());
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text.rfind("1 texture did not fit", 0), 0u) << g_messages[0].text;
    g_messages.clear();
    ASSERT_TRUE(list.Reload(1, "d.rim"));
    EXPECT_FALSE(list.FindById(1)->IsFallback());
    list.Remove(list.FindById(2));
    EXPECT_EQ(list.ImageBytes(), 2 * picture);
    ASSERT_TRUE(list.Reload(5, "e.rim"));
    EXPECT_FALSE(list.FindById(5)->IsFallback());
    EXPECT_EQ(list.ImageBytes(), 3 * picture);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(TextureImagesTest, DamagedFilesAreNamedWithWhatIsWrongAndShowWhatCouldBeRead) {
    const localetest::MessagesInEnglish english; // the texts checked are the English ones
    const fs::path graphics = m_folder / "Graphics";
    std::vector<char> good;
    {
        std::ifstream in(graphics / "walls" / "Brick.RIM", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 40u);
    auto write = [&](const char* name, std::vector<char> bytes) {
        std::ofstream(graphics / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    auto withTail = good;
    withTail.insert(withTail.end(), {'B', 'O', 'D', 'Y', '\x7F', '\0', '\0', '\0', '\1'});
    auto oversized = good;
    for (std::size_t i = 0; i + 12 <= oversized.size(); ++i)
        if (std::memcmp(oversized.data() + i, "BMHD", 4) == 0) {
            std::memset(oversized.data() + i + 8, 0xFF, 4); // width and height
            break;
        }
    const std::string corrupt =
        "The given RIM data block is either corrupt or it is no ILBM data (error 1009)";
    const struct {
        const char* name;
        std::vector<char> bytes;
        bool partShown; // the texture shows the file's own picture
        std::string reason;
    } cases[] = {
        {"tail.rim", withTail, true, corrupt + "; what could be read of it is shown"},
        {"cut.rim", std::vector<char>(good.begin(), good.end() - 4), false,
         corrupt + "; Invalid RIM Item (error 1010); the built-in picture is shown"},
        {"empty.rim", {}, false, "The given file is empty; the built-in picture is shown"},
        {"noise.rim", std::vector<char>(64, '\x5A'), false, corrupt + "; the built-in picture is shown"},
        {"nopicture.rim",
         {'L', 'I', 'S', 'T', 0, 0, 0, 4, 'I', 'L', 'B', 'M'},
         false,
         "there is no picture in it; the built-in picture is shown"},
        {"oversized.rim", oversized, false,
         "its picture is 65535 x 65535 pixels; a texture has 1 to 16384 a side; the built-in picture is "
         "shown"},
    };
    CZorTextureList list;
    {
        TextureFailureBatch batch;
        list.Add("gone.rim", TEXTURE_NEXT_ID); // a missing one still says so at once
        for (const auto& c : cases) {
            write(c.name, c.bytes);
            list.Add(c.name, TEXTURE_NEXT_ID);
        }
        EXPECT_EQ(TextureFailureBatch::PendingUnreadable(), std::size(cases));
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text.rfind("Failed to open resource", 0), 0u);
    }
    ASSERT_EQ(g_messages.size(), 2u);
    const std::string& text = g_messages[1].text;
    EXPECT_EQ(g_messages[1].caption, "BmpHelper");
    EXPECT_EQ(text.rfind("6 texture files could not be read whole:", 0), 0u) << text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(text.find("\r\n" + (graphics / c.name).string() + "\r\n    " + c.reason), std::string::npos)
            << text;
        const CZorTexture* texture = list.FindByName(c.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->IsFallback(), !c.partShown);
        if (c.partShown) {
            EXPECT_EQ(texture->m_nWidth, 5u);
            EXPECT_TRUE(texture->m_bTransparent);
        }
    }
    EXPECT_EQ(text.find("gone.rim"), std::string::npos);

    // Outside a batch a damaged file is told at once; a whole one says nothing.
    g_messages.clear();
    ASSERT_TRUE(list.Reload(1, "tail.rim"));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, "1 texture file could not be read whole:\r\n" +
                                      (graphics / "tail.rim").string() + "\r\n    " + corrupt +
                                      "; what could be read of it is shown");
    g_messages.clear();
    ASSERT_TRUE(list.Reload(1, "plain.rim"));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(TextureImagesTest, EveryDamagedFileThatShowsTheBuiltInPictureIsNamed) {
    // Cut at every length, and each byte of the chunk headers and the picture header spoilt: a
    // texture that falls back to the built-in picture is always among the files named.
    const fs::path graphics = m_folder / "Graphics";
    std::vector<char> good;
    {
        std::ifstream in(graphics / "walls" / "Brick.RIM", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::vector<char>> variants;
    for (std::size_t length = 0; length < good.size(); ++length)
        variants.emplace_back(good.begin(), good.begin() + long(length));
    const std::size_t bmhd = std::string(good.begin(), good.end()).find("BMHD");
    ASSERT_NE(bmhd, std::string::npos);
    for (std::size_t at = 0; at < bmhd + 8 + 20; ++at)
        for (char value : {'\0', '\x7F', '\xFF'}) {
            std::vector<char> spoilt = good;
            spoilt[at] = value;
            variants.push_back(std::move(spoilt));
        }
    CZorTextureList list;
    std::uint32_t fallbacks = 0;
    {
        TextureFailureBatch batch;
        for (std::size_t i = 0; i < variants.size(); ++i) {
            const std::string name = "v" + std::to_string(i) + ".rim";
            std::ofstream(graphics / name, std::ios::binary)
                .write(variants[i].data(), std::streamsize(variants[i].size()));
            const std::uint32_t named = TextureFailureBatch::PendingUnreadable();
            list.Add(name, TEXTURE_NEXT_ID);
            if (list.FindByName(name)->IsFallback()) {
                ++fallbacks;
                EXPECT_EQ(TextureFailureBatch::PendingUnreadable(), named + 1) << name;
            }
        }
        EXPECT_GT(fallbacks, good.size() / 2);
        EXPECT_TRUE(g_messages.empty()); // no file was missing
    }
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].text.find("texture files could not be read whole:"), std::string::npos);
}

// A level names its textures in Windows-1252 ("Cr\xfcte.rim"); a game folder copied from
// Windows onto Linux spells the file in UTF-8. Either is found; the name is kept as the level's.
TEST_F(TextureImagesTest, ALevelsTextureNameFindsItsFileUnderItsBytesOrItsUtf8Spelling) {
    const struct {
        const char* label;
        const char* onDisk; // below Graphics/walls
        const char* name;   // as the level holds it
    } cases[] = {
        {"utf-8 on disk", "Cr\xc3\xbcte.rim", "walls\\Cr\xfcte.rim"},
        {"the bytes on disk",
         "Gr\xfc"
         "n.rim",
         "WALLS\\GR\xfcN.RIM"},
        {"a folder in utf-8", "\xc3\x84rger/x.rim", "walls\\\xc4rger\\x.rim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = m_folder / "Graphics" / "walls" / c.onDisk;
        fs::create_directories(file.parent_path());
        writeRim(file, 6, 2, false);
        g_messages.clear();
        CZorTextureList list;
        list.Add(c.name, TEXTURE_NEXT_ID);
        ASSERT_NE(list.FindById(1), nullptr);
        EXPECT_FALSE(list.FindById(1)->IsFallback());
        EXPECT_EQ(list.FindById(1)->m_strName, c.name);
        EXPECT_TRUE(g_messages.empty());
    }
}

// Names from a level reach the failure messages decoded, escaped and cut, and a message listing
// many stays within a few kilobytes and counts the rest: a name can neither forge lines of its
// own (a cause, another file) nor make a message of hundreds of kilobytes.
TEST_F(TextureImagesTest, FailureMessagesEscapeCutAndBoundTheNames) {
    const std::string forged = "x.rim\r\nCause of exception : 0\r\nFile causing the exception : /etc/passwd";
    // Shown with its line breaks escaped and cut after 64 characters.
    const std::string forgedShown =
        (m_folder / "Graphics").string() +
        "/x.rim\\r\\nCause of exception : 0\\r\\nFile causing the exception : /etc...";
    // A damaged file whose name holds a line break exists on disk too.
    const std::string damaged = "bad\r\nCause of exception : 0.rim";
    std::ofstream(m_folder / "Graphics" / damaged) << "no picture";
    auto many = [](const std::string& name, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(std::to_string(i) + name);
        return names;
    };
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::size_t messages;
        std::string firstLines; // the lines the first message starts with
        std::string listedLast; // the last line of the last message
    } cases[] = {
        {"a forged name alone",
         {forged},
         1,
         "Failed to open resource :\r\nSpecified resource : " + forgedShown +
             "\r\nCause of exception : 2\r\nOSError : 2\r\nFile causing the exception : " + forgedShown,
         "File causing the exception : " + forgedShown},
        {"a damaged file named with a line break",
         {damaged},
         1,
         "1 texture file could not be read whole:\r\n" + (m_folder / "Graphics").string() +
             "/bad\\r\\nCause of exception : 0.rim\r\n",
         ""},
        {"twelve forged names in a batch", many(forged, 12), 2, "Failed to open resource :\r\n",
         "... and 1 more"},
        {"twelve names of 60,000 bytes in a batch", many(std::string(60000, 'n'), 12), 2,
         "Failed to open resource :\r\nSpecified resource : " + (m_folder / "Graphics").string() + "/0" +
             std::string(63, 'n') + "...\r\n",
         "... and 1 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_messages.clear();
        {
            TextureFailureBatch batch;
            CZorTextureList list;
            for (const std::string& name : c.names)
                list.Add(name, TEXTURE_NEXT_ID);
        }
        ASSERT_EQ(g_messages.size(), c.messages);
        EXPECT_EQ(g_messages[0].text.rfind(c.firstLines, 0), 0u) << g_messages[0].text;
        for (const Message& m : g_messages) {
            EXPECT_LE(m.text.size(), scene::kLongestListMessage);
            std::vector<std::string> lines;
            for (std::size_t from = 0;;) {
                const std::size_t end = m.text.find("\r\n", from);
                lines.push_back(m.text.substr(from, end - from));
                if (end == std::string::npos)
                    break;
                from = end + 2;
            }
            for (const std::string& line : lines) {
                EXPECT_NE(line, "Cause of exception : 0") << m.text;
                EXPECT_NE(line.rfind("File causing the exception : /etc", 0), 0u) << m.text;
                EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
            }
            if (&m == &g_messages.back() && !c.listedLast.empty()) {
                EXPECT_EQ(lines.back(), c.listedLast) << m.text;
            }
        }
    }
}

// A message names a texture as the designer reads it: the level's own parts decoded from the
// game's code page, the parts found on disk as the disk spells them.
TEST_F(TextureImagesTest, MessagesShowALevelsTextureNameDecoded) {
    fs::create_directories(m_folder / "Graphics" / "Gr\xc3\xbcn");
    std::ofstream(m_folder / "Graphics" / "Gr\xc3\xbcn" / "damaged.rim") << "no picture";
    const struct {
        const char* name;
        fs::path shown;
    } cases[] = {
        {"walls\\Gr\xfcn.rim", m_folder / "Graphics" / "walls" / "Gr\xc3\xbcn.rim"},
        // 0x81 is no character of the code page: shown as the control character it decodes to.
        {"WALLS\\\x80\x81.rim", m_folder / "Graphics" / "walls" / "\xe2\x82\xac\\x81.rim"},
        {"Gr\xfcn\\damaged.rim", m_folder / "Graphics" / "Gr\xc3\xbcn" / "damaged.rim"},
        {"gr\xfcn\\gone.rim", m_folder / "Graphics" / "Gr\xc3\xbcn" / "gone.rim"},
        {"..\\Gr\xfcn.rim", m_folder / "Graphics" / ".." / "Gr\xc3\xbcn.rim"}, // refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.string());
        g_messages.clear();
        CZorTextureList list;
        list.Add(c.name, TEXTURE_NEXT_ID);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_NE(g_messages[0].text.find(c.shown.string()), std::string::npos) << g_messages[0].text;
        EXPECT_EQ(list.FindById(1)->m_strName, c.name) << "the name itself is kept for the save";
    }
}
