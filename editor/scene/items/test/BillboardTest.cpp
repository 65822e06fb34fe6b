// Billboards: the quad, hit tests and selection modes, drawing on the recording device, and
// the icon-surface cache made from Hidebank's images.

#include "ItemsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <hidebank/Hidebank.h>
#include <memory>
#include <numbers>
#include <platform/GfxSupport.h>
#include <platform/ModuleLoader.h>
#include <scene/RenderContext.h>
#include <scene/items/Billboard.h>
#include <scene/items/BillboardBatch.h>
#include <scene/items/BillboardResources.h>
#include <scene/items/BillboardTextures.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/RenderFlags.h>
#include <string>
#include <vector>

using namespace itemtest;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Without a device the billboard still gets its quad and bounds. A size of 2000 by -2000 gives a
// radius of 1000.
std::unique_ptr<CBillboard> makeAt(float x, float y, float z, bool twoSided = true) {
    auto b = std::make_unique<CBillboard>();
    const float p[3] = {x, y, z};
    b->Create(nullptr, p, 1, "LightSource", 2000.0f, -2000.0f, twoSided, 0.0f, 0);
    return b;
}

// Loads the fourteen icon images from Hidebank into the cache table.
class IconImages {
public:
    IconImages() : m_module("Hidebank.dll") {
        // Both exports are looked up by name. If either is missing, the cache stays empty and
        // loaded() is false.
        auto size = m_module.function<PFN_GetTextureSize>("GetTextureSize");
        auto load = m_module.function<PFN_LoadTexture>("LoadTexture");
        if (!size || !load)
            return;
        for (int i = 0; i < kBillboardTextureCount; ++i) {
            const DWORD n = size(g_BillboardTypeNames[i]);
            m_images[i].resize(n);
            BYTE* p = m_images[i].data();
            if (n && load(g_BillboardTypeNames[i], &p, n)) {
                // The cache slot points into m_images, so this object must outlive any use of the
                // table; the destructor clears every slot.
                g_BillboardTextures[i].pImage = m_images[i].data();
                g_BillboardTextures[i].dwImageSize = n;
            }
        }
        // Loaded means both exports were found. A slot whose image fails to load is left empty.
        m_loaded = true;
    }
    ~IconImages() {
        ReleaseBillboardTextures();
        for (BILLBOARDTEXTURE& t : g_BillboardTextures)
            t = BILLBOARDTEXTURE{};
    }
    bool loaded() const { return m_loaded; }
    const Bytes& image(int slot) const { return m_images[slot]; }

private:
    platform::Module m_module;
    Bytes m_images[kBillboardTextureCount];
    bool m_loaded = false;
};

} // namespace

TEST(Billboard, NewBillboardDefaultsAndQuad) {
    CBillboard fresh;
    EXPECT_TRUE(fresh.IsVisible());
    EXPECT_FALSE(fresh.m_bSelected);
    EXPECT_EQ(fresh.m_dwFacingMode, 0u);
    EXPECT_EQ(fresh.m_fWidth, 1.0f);
    EXPECT_EQ(fresh.m_fHeight, 1.0f);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&fresh.m_matWorld));

    auto twoSided = makeAt(10, 20, 30);
    CBillboard& two = *twoSided;
    // Two-sided quads have six vertices and one-sided quads four. With radius 1000 the bounds
    // reach 10 + 1000 in x and 30 - 1000 in z.
    EXPECT_EQ(two.m_dwVertexCount, 6u);
    EXPECT_EQ(two.m_fRadius, 1000.0f);
    EXPECT_EQ(two.m_vMax[0], 1010.0f);
    EXPECT_EQ(two.m_vMin[2], -970.0f);
    const D3DVERTEX& v0 = two.m_pVertices[0];
    EXPECT_EQ(v0.x, -1000.0f);
    EXPECT_EQ(v0.y, 1000.0f); // a negative height mirrors the picture
    EXPECT_EQ(v0.nz, -1.0f);
    EXPECT_EQ(v0.tv, 1.0f);
    // Vertex 4 belongs to the back face, whose normal points the other way from vertex 0's.
    EXPECT_EQ(two.m_pVertices[4].nz, 1.0f);
    EXPECT_EQ(makeAt(0, 0, 0, false)->m_dwVertexCount, 4u);
}

TEST(Billboard, RayHitsTheSphereAlongTheWholeLine) {
    auto owned = makeAt(0, 0, 0);
    CBillboard& b = *owned;
    const struct {
        float start[3], end[3];
        bool hit;
    } cases[] = {
        {{-5000, 1000, 0}, {5000, 1000, 0}, true}, // exactly at the radius
        {{-5000, 1000.5f, 0}, {5000, 1000.5f, 0}, false},
        {{0, 0, 5000}, {0, 0, 6000}, true}, // the sphere lies behind the start
        {{7, 7, 7}, {7, 7, 7}, false},      // zero length: no direction, no hit
        {{0, 0, 0}, {0, 0, 0}, false},
    };
    // A line at y = 1000 touches the sphere of radius 1000, and one half a unit higher misses.
    for (const auto& c : cases)
        EXPECT_EQ(b.HitTestRay(c.start, c.end), c.hit) << c.start[1] << " " << c.end[2];
}

TEST(Billboard, SelectionModesOnHitAndMiss) {
    // The hit ray starts 5000 in front and points at the origin. The miss ray starts 5000 to the
    // side and points along y.
    const float origin[3] = {0, 0, -5000}, toward[3] = {0, 0, 1}, away[3] = {0, 1, 0};
    const float missOrigin[3] = {5000, 0, -5000};
    const struct {
        bool before;
        bool hit;
        std::uint32_t mode;
        bool after;
    } cases[] = {
        {false, true, 0, true},
        {true, false, 0, false},
        {true, false, SEL_ADD, true},
        {false, true, SEL_ADD, true},
        {true, false, SEL_INTERSECT, false},
        {true, true, SEL_INTERSECT, true},
        {true, true, SEL_SUBTRACT, false},
        {true, false, SEL_SUBTRACT, true},
        {false, true, 0xE0, true},
    };
    // Each case starts from a fresh billboard. Plain mode takes the hit, SEL_ADD keeps a selection
    // or adds a hit, SEL_INTERSECT needs both, and SEL_SUBTRACT drops the selection on a hit;
    // SEL_LIGHTS is added to every mode.
    for (const auto& c : cases) {
        auto owned = makeAt(0, 0, 0);
        CBillboard& b = *owned;
        b.SetSelected(c.before);
        EXPECT_EQ(b.Select(c.hit ? origin : missOrigin, c.hit ? toward : away, c.mode | SEL_LIGHTS), c.after)
            << c.before << c.hit << std::hex << c.mode;
    }
}

TEST(Billboard, RubberBandUsesTheFourPlanes) {
    // A band round the origin looking along z: corners in order round the rectangle.
    const float around[4][3] = {{-5000, -5000, 0}, {5000, -5000, 0}, {5000, 5000, 0}, {-5000, 5000, 0}};
    const float view[3] = {0, 0, 1};
    auto insideOwned = makeAt(0, 0, 100);
    // At x = 4500 the radius of 1000 reaches 5500, past the band's edge at 5000, so this billboard
    // is not inside.
    auto straddlingOwned = makeAt(4500, 0, 0);
    CBillboard& inside = *insideOwned;
    CBillboard& straddling = *straddlingOwned;
    EXPECT_TRUE(inside.HitTestSelectionVolume(around, view, 0));
    EXPECT_FALSE(straddling.HitTestSelectionVolume(around, view, 0));
    straddling.SetSelected(true);
    // A selected billboard stays selected under SEL_ADD even when outside, and SEL_SUBTRACT drops
    // one that is inside.
    EXPECT_TRUE(straddling.HitTestSelectionVolume(around, view, SEL_ADD));
    EXPECT_FALSE(inside.HitTestSelectionVolume(around, view, SEL_SUBTRACT));
}

TEST(Billboard, FacingAndSpin) {
    auto owned = makeAt(100, 0, 0);
    CBillboard& b = *owned;
    const float eye[3] = {100, 0, -500}; // straight in front along -z
    // Looking straight along -z needs no turn: _11 stays 1, _13 stays 0, and the translation keeps
    // x = 100.
    b.FaceTowards(eye);
    EXPECT_NEAR(b.m_matWorld._11, 1.0f, 1e-6f);
    EXPECT_NEAR(b.m_matWorld._13, 0.0f, 1e-6f);
    EXPECT_EQ(b.m_matWorld._41, 100.0f);

    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    CBillboard spinner;
    const float p[3] = {0, 0, 0};
    spinner.Create(rig.device, p, 2, "SinglePlayer", 2000, -2000, true, 1.0f, 0);
    spinner.LoadTexture();
    float regionMax[3] = {10, 10, 10}, regionMin[3] = {-10, -10, -10};
    // The visible region comes from the render context; the test points it at local bounds and
    // resets the context at the end.
    g_RenderContext.pRegionMax = regionMax;
    g_RenderContext.pRegionMin = regionMin;
    // 1e-6 per unit times pi: two million units reach exactly 2 pi, which stays.
    spinner.m_fSpinAngle = 0;
    spinner.Animate(eye, 0, 2000000);
    EXPECT_FLOAT_EQ(spinner.m_fSpinAngle, 2 * kPi);
    // Another half million units adds half pi, and the angle wraps past 2 pi back to half pi.
    spinner.Animate(eye, 0, 500000);
    EXPECT_NEAR(spinner.m_fSpinAngle, 0.5f * kPi, 1e-5f);

    // On a face of the visible region (standing on a module's floor): drawn in game mode; just
    // outside it: not drawn.
    for (const auto& [at, drawn] : {std::pair{0.0f, true}, std::pair{0.001f, false}}) {
        SCOPED_TRACE(at);
        platform::gfx::clearRecording();
        regionMin[0] = at;
        spinner.Animate(eye, 0, 1);
        const std::vector<std::string> calls = platform::gfx::recordedCalls();
        EXPECT_EQ(
            std::any_of(calls.begin(), calls.end(),
                        [](const std::string& c) { return c.find("DrawPrimitiveVB") != std::string::npos; }),
            drawn);
    }
    g_RenderContext = RENDERCONTEXT{};
}

TEST(Billboard, RenderDrawsTheFanWithHighlightWhenSelected) {
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    CBillboard b;
    const float p[3] = {0, 0, 0};
    b.Create(rig.device, p, 1, "LightSource", 2000, -2000, true, 0, 0);
    b.LoadTexture();
    ASSERT_NE(b.m_pVertexBuffer, nullptr);
    D3DMATERIAL7 highlight{};
    highlight.emissive = {1, 0, 0, 1};
    // With a highlight material set, a selected billboard switches to it and back, hence two
    // SetMaterial calls.
    SetHighlightMaterial(&highlight);
    b.SetSelected(true);
    platform::gfx::clearRecording();
    const float eye[3] = {0, 0, -100};
    b.Render(eye, RF_VIEW_TOP);
    const auto calls = platform::gfx::recordedCalls();
    auto count = [&](const std::string& what) {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& c) { return c.find(what) == 0; });
    };
    EXPECT_EQ(count("DrawPrimitiveVB(TRIANGLEFAN, 0, 6"), 1);
    EXPECT_EQ(count("SetMaterial"), 2);         // highlight, then restored
    EXPECT_NEAR(b.m_matWorld._22, 0.0f, 1e-6f); // laid flat for the top pane
    // An invisible billboard records no device call at all.
    b.SetVisible(false);
    platform::gfx::clearRecording();
    b.Render(eye, 0);
    EXPECT_EQ(platform::gfx::recordedCalls().size(), 0u);
    SetHighlightMaterial(nullptr);
    g_RenderContext = RENDERCONTEXT{};
}

TEST(BillboardTextures, LookupByNameAnyCase) {
    IDirectDrawSurface7* fake[kBillboardTextureCount];
    for (int i = 0; i < kBillboardTextureCount; ++i) {
        // The pointers are distinct markers and are never dereferenced. They are cleared at the
        // end so no later test sees them.
        fake[i] = reinterpret_cast<IDirectDrawSurface7*>(std::uintptr_t(0x1000 + i * 16));
        g_BillboardTextures[i].pSurface = fake[i];
    }
    EXPECT_EQ(GetBillboardTexture("lightsource"), fake[11]);
    EXPECT_EQ(GetBillboardTexture("TharokVessid"), fake[8]);
    // Names match whole: "Tharok" does not find "TharokVessid", and "Light" finds nothing.
    EXPECT_EQ(GetBillboardTexture("Tharok"), fake[4]);
    EXPECT_EQ(GetBillboardTexture("Light"), nullptr);
    EXPECT_EQ(GetBillboardTexture(nullptr), nullptr);
    for (BILLBOARDTEXTURE& t : g_BillboardTextures)
        t.pSurface = nullptr;
}

TEST(BillboardTextures, SurfacesFromHidebankLeaveTheImagesUntouched) {
    IconImages icons;
    ASSERT_TRUE(icons.loaded());
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    g_pDirectDraw = rig.dd;
    g_pD3DDevice = rig.device;
    const Bytes before = icons.image(11);
    for (std::uint8_t mipMaps : {0, 1}) {
        // Runs both with and without mip maps; only with them does the surface have an attached
        // level.
        g_bBillboardMipMaps = mipMaps;
        RecreateBillboardTextures();
        IDirectDrawSurface7* surface = GetBillboardTexture("LightSource");
        ASSERT_NE(surface, nullptr);
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        surface->GetSurfaceDesc(&desc);
        EXPECT_EQ(desc.dwWidth, 128u);
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 0, 0, 0};
        IDirectDrawSurface7* level = nullptr;
        const bool hasLevel = SUCCEEDED(surface->GetAttachedSurface(&caps, &level)) && level;
        EXPECT_EQ(hasLevel, mipMaps != 0);
        if (level)
            level->Release();
        EXPECT_EQ(icons.image(11), before); // shared bytes are never edited
    }
    // A billboard copies its type's icon into its own texture.
    CBillboard b;
    const float p[3] = {0, 0, 0};
    b.Create(rig.device, p, 1, "LightSource", 2000, -2000, true, 0, 5);
    b.LoadTexture();
    ASSERT_NE(b.m_pTexture, nullptr);
    const QImage own = platform::gfx::surfaceImage(b.m_pTexture);
    const QImage icon = platform::gfx::surfaceImage(GetBillboardTexture("LightSource"));
    EXPECT_EQ(own.width(), 128);
    int alike = 0;
    // Takes 64 samples on a 16-pixel grid, and more than 56 must lie within 17 of the icon's red
    // value.
    for (int y = 0; y < 128; y += 16)
        for (int x = 0; x < 128; x += 16)
            alike += std::abs(qRed(own.pixel(x, y)) - qRed(icon.pixel(x, y))) <= 17;
    EXPECT_GT(alike, 56);

    ReleaseBillboardTextures();
    g_pD3DDevice = nullptr;
    RecreateBillboardTextures(); // no device: nothing is made
    EXPECT_EQ(GetBillboardTexture("LightSource"), nullptr);
    g_pDirectDraw = nullptr;
}

TEST(BillboardTextures, MalformedImagesMakeNoSurface) {
    DeviceRig rig;
    g_pDirectDraw = rig.dd;
    IconImages icons;
    ASSERT_TRUE(icons.loaded());
    const Bytes good = icons.image(0);
    Bytes badMagic = good;
    badMagic[0] = 'X';
    // The image is cut to 200 and to 100 bytes, so the pixel data and then the header are
    // incomplete.
    Bytes truncated(good.begin(), good.begin() + 200);
    Bytes header(good.begin(), good.begin() + 100);
    Bytes huge = good;
    huge[12] = 0xFF; // height far beyond any icon
    huge[13] = 0xFF;
    for (const Bytes* image : {&badMagic, &truncated, &header, &huge}) {
        // The output is preset to a non-null value to show that a failure clears it.
        IDirectDrawSurface7* out = reinterpret_cast<IDirectDrawSurface7*>(1);
        EXPECT_FALSE(CreateSurfaceFromDDS(&out, image->data(), image->size()));
        EXPECT_EQ(out, nullptr);
    }
    IDirectDrawSurface7* out = nullptr;
    EXPECT_FALSE(CreateSurfaceFromDDS(&out, nullptr, 0));
    // The good image must still make a surface with mip maps on.
    g_bBillboardMipMaps = 1;
    ASSERT_TRUE(CreateSurfaceFromDDS(&out, good.data(), good.size()));
    out->Release();
    g_pDirectDraw = nullptr;
}

TEST(RenderFlags, EyeForEachPaneAxisLaterFlagWins) {
    const float position[3] = {10, 20, 30}, camera[3] = {-1, -2, -3};
    const struct {
        std::uint32_t flags;
        float eye[3];
    } cases[] = {
        {RF_VIEW_TOP, {10, 19, 30}},
        {RF_VIEW_BOTTOM, {10, 21, 30}},
        {RF_VIEW_LEFT, {9, 20, 30}},
        {RF_VIEW_RIGHT, {11, 20, 30}},
        {RF_VIEW_FRONT, {10, 20, 29}},
        {RF_VIEW_REAR, {10, 20, 31}},
        {RF_VIEW_TOP | RF_VIEW_REAR, {10, 20, 31}},
        {RF_PERSPECTIVE, {-1, -2, -3}}, // no axis: the camera is kept
    };
    // An axis pane puts the eye one unit from the position along that axis. With two axis flags
    // only the later one applies, so top with rear keeps y at 20.
    for (const auto& c : cases) {
        float eye[3];
        EyeForView(position, c.flags, camera, eye);
        EXPECT_EQ(eye[0], c.eye[0]) << std::hex << c.flags;
        EXPECT_EQ(eye[1], c.eye[1]) << std::hex << c.flags;
        EXPECT_EQ(eye[2], c.eye[2]) << std::hex << c.flags;
    }
}

// Billboards of one kind share one texture and one quad per device: 4,096 lights made 4,096 of
// each (951 MB to open a 131 KB level), now they make one, and the last billboard to go frees it.
TEST(Billboard, BillboardsOfOneKindShareOneTextureAndOneQuad) {
    IconImages icons;
    ASSERT_TRUE(icons.loaded());
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    g_pDirectDraw = rig.dd;
    g_pD3DDevice = rig.device;
    RecreateBillboardTextures(); // the icons the kinds are copied from
    ASSERT_EQ(SharedBillboardTextureCount(), 0u);
    ASSERT_EQ(SharedBillboardQuadCount(), 0u);
    {
        std::vector<std::unique_ptr<CBillboard>> lights;
        // All 4096 lights share one kind and size, so they use one quad and one texture. The sound
        // adds a second texture but no quad.
        for (int i = 0; i < 4096; ++i) {
            auto b = std::make_unique<CBillboard>();
            const float p[3] = {float(i), 0, 0};
            b->Create(rig.device, p, 1, "LightSource", 2000, -2000, true, 0, 0);
            b->LoadTexture();
            lights.push_back(std::move(b));
        }
        CBillboard sound;
        const float origin[3] = {0, 0, 0};
        sound.Create(rig.device, origin, 1, "SoundSource", 2000, -2000, true, 0, 0);
        sound.LoadTexture();
        EXPECT_EQ(SharedBillboardTextureCount(), 2u);
        EXPECT_EQ(SharedBillboardQuadCount(), 1u);
        for (const auto& b : lights) {
            EXPECT_EQ(b->m_pTexture, lights.front()->m_pTexture);
            EXPECT_EQ(b->m_pVertexBuffer, lights.front()->m_pVertexBuffer);
        }
        EXPECT_NE(sound.m_pTexture, lights.front()->m_pTexture);
        // Each still draws its own quad at its own place, whatever the device has bound.
        platform::gfx::clearRecording();
        const float eye[3] = {0, 0, -100};
        for (const auto& b : lights)
            b->Render(eye, 0);
        const auto calls = platform::gfx::recordedCalls();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& c) { return c.find("DrawPrimitiveVB") == 0; }),
                  4096);
        // Another size has a quad of its own; a new device gets objects of its own.
        lights.back()->Create(rig.device, origin, 1, "LightSource", 500, -500, false, 0, 0);
        lights.back()->LoadTexture();
        EXPECT_EQ(SharedBillboardQuadCount(), 2u);
        // Leaving the device drops that billboard's texture.
        lights.front()->SetDevice(nullptr);
        EXPECT_EQ(lights.front()->m_pTexture, nullptr);
        // This destroys all lights but the first, whose texture was already dropped, leaving only
        // the sound's texture in use.
        lights.resize(1);
        EXPECT_EQ(SharedBillboardTextureCount(), 1u); // the sound's
        g_RenderContext = RENDERCONTEXT{};
    }
    // Leaving the scope destroys the sound, and with it the last shared objects.
    EXPECT_EQ(SharedBillboardTextureCount(), 0u);
    EXPECT_EQ(SharedBillboardQuadCount(), 0u);
    ReleaseBillboardTextures();
    g_pD3DDevice = nullptr;
    g_pDirectDraw = nullptr;
}

// While a batch gathers, the icons of one kind in a row go to the device in one draw: the quad
// with their world matrices where the device draws copies, else one triangle list in world
// space. A highlighted icon is drawn on its own after the ones before it, and a change of kind
// starts a new draw.
TEST(BillboardBatch, IconsOfOneKindInARowAreOneDrawInTheirOrder) {
    IconImages images;
    ASSERT_TRUE(images.loaded());
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    g_pDirectDraw = rig.dd;
    g_pD3DDevice = rig.device;
    RecreateBillboardTextures(); // each kind its own texture
    D3DMATERIAL7 highlight{};
    highlight.emissive = {1, 0, 0, 1};
    SetHighlightMaterial(&highlight);
    std::vector<std::unique_ptr<CBillboard>> icons;
    // Every icon sits at y 100, z -50, and the lights are 3000 units apart in x. The size is both
    // the width and the negated height.
    auto add = [&](float x, const char* type, float size = 2000) {
        auto b = std::make_unique<CBillboard>();
        const float p[3] = {x, 100, -50};
        b->Create(rig.device, p, 1, type, size, -size, true, 0, 0);
        b->LoadTexture();
        icons.push_back(std::move(b));
    };
    // Three lights, a selected light, two lights, a sound, a light, a smaller light (its own
    // quad), a light.
    for (float x : {0.0f, 3000.0f, 6000.0f, 9000.0f, 12000.0f, 15000.0f})
        add(x, "LightSource");
    add(18000, "SoundSource");
    add(21000, "LightSource");
    add(24000, "LightSource", 500);
    add(27000, "LightSource");
    // Selecting the fourth light splits the first six into three, one and two.
    icons[3]->SetSelected(true);
    const float eye[3] = {5000, 0, -20000};

    struct Way {
        bool instancing;
        std::vector<std::string> draws;
    };
    // In list mode each icon adds 12 to the count: 36 for three, 24 for two, 12 for one. The
    // sound, the lone light, the smaller light and the last light each get one draw.
    const Way ways[] = {
        {true,
         {"DrawPrimitiveInstanced(TRIANGLEFAN, 6, 3)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 6)",
          "DrawPrimitiveInstanced(TRIANGLEFAN, 6, 2)", "DrawPrimitiveInstanced(TRIANGLEFAN, 6, 1)",
          "DrawPrimitiveInstanced(TRIANGLEFAN, 6, 1)", "DrawPrimitiveInstanced(TRIANGLEFAN, 6, 1)",
          "DrawPrimitiveInstanced(TRIANGLEFAN, 6, 1)"}},
        // 3 lights (12 triangles), the selected one from its buffer, 2 lights, the sound, ...
        {false,
         {"DrawPrimitive(TRIANGLELIST, 36)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 6)",
          "DrawPrimitive(TRIANGLELIST, 24)", "DrawPrimitive(TRIANGLELIST, 12)",
          "DrawPrimitive(TRIANGLELIST, 12)", "DrawPrimitive(TRIANGLELIST, 12)",
          "DrawPrimitive(TRIANGLELIST, 12)"}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.instancing ? "instanced" : "list");
        CBillboardBatch::SetMode(way.instancing ? CBillboardBatch::Mode::Instanced
                                                : CBillboardBatch::Mode::List);
        // Both passes start with no texture bound, so they begin from the same state.
        g_RenderContext.pBoundTexture = nullptr;
        platform::gfx::clearRecording();
        std::uint32_t draws = 0;
        {
            CBillboardBatch batch(rig.device);
            ASSERT_EQ(CBillboardBatch::Active(rig.device), &batch);
            EXPECT_EQ(batch.Instanced(), way.instancing);
            for (const auto& b : icons)
                b->Render(eye, 0);
            batch.Flush();
            // The batch reports six draws while the recording holds seven, because the selected
            // icon's fan is drawn on its own.
            draws = batch.DrawCalls();
        }
        // Once destroyed, the batch is no longer active for the device.
        EXPECT_EQ(CBillboardBatch::Active(rig.device), nullptr);
        std::vector<std::string> drawn;
        for (const std::string& c : platform::gfx::recordedCalls())
            if (c.find("Draw") == 0)
                drawn.push_back(c);
        EXPECT_EQ(drawn, way.draws);
        EXPECT_EQ(draws, 6u);
    }
    // The mode is set back to instanced for later tests.
    CBillboardBatch::SetMode(CBillboardBatch::Mode::Instanced);
    SetHighlightMaterial(nullptr);
    g_RenderContext = RENDERCONTEXT{};
    icons.clear();
    ReleaseBillboardTextures();
    g_pD3DDevice = nullptr;
    g_pDirectDraw = nullptr;
}
