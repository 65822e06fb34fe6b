// Vertex lighting: the corner cases of the lighting rules on small built scenes, the fast pass
// against the straightforward one on generated levels, and a cancel in the middle of a run.

#include "GeneratedLevel.h"

#include <gtest/gtest.h>
#include <scene/ZorShape.h>
#include <scene/level/HeavyPass.h>
#include <scene/level/VertexLighting.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

using namespace leveltest;

namespace {

// A floor quad of 2000 x 2000 at y = 0 facing up, as module 1.
CZorObject2* Floor(CZorScene2& scene) {
    CZorShape* shape = NewShape();
    const float c[4][3] = {{-1000, 0, -1000}, {-1000, 0, 1000}, {1000, 0, 1000}, {1000, 0, -1000}};
    const float up[3] = {0, 1, 0};
    AddPolygon(shape, c, 4, up);
    const float at[3] = {0, 0, 0};
    return AddModule(scene, shape, "Floor", 1, at);
}

// A large horizontal sheet at height y as its own module, with the polygon flags given.
void Sheet(CZorScene2& scene, float y, std::uint32_t flags, std::uint32_t id) {
    CZorShape* shape = NewShape();
    const float c[4][3] = {{-5000, 0, -5000}, {-5000, 0, 5000}, {5000, 0, 5000}, {5000, 0, -5000}};
    const float down[3] = {0, -1, 0};
    AddPolygon(shape, c, 4, down, flags);
    const float at[3] = {0, y, 0};
    AddModule(scene, shape, "Sheet", id, at);
}

std::uint32_t Grey(float level) {
    const auto c = static_cast<std::uint32_t>((level > 1.0f ? 1.0f : level) * 255.0f);
    return 0xFF000000u | c << 16 | c << 8 | c;
}

struct Case {
    const char* name;
    int sheets; // horizontal sheets between the light (y 1000) and the floor
    std::uint32_t sheetFlags;
    float expected; // light share reaching the floor, colour 0.5
};

TEST(VertexLighting, BlockersBetweenLightAndFloor) {
    const Case cases[] = {
        {"nothing in the way", 0, 0, 1.0f},
        {"one transparent sheet", 1, 0x10, 0.92f},
        {"two transparent sheets", 2, 0x10, 0.92f * 0.92f},
        {"an opaque sheet", 1, 0, 0.0f},
        {"a sheet that casts no shadow", 1, 0x01, 1.0f},
        {"an opaque sheet that casts no shadow", 2, 0x01, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZorScene2 scene(nullptr);
        Floor(scene);
        for (int s = 0; s < c.sheets; ++s)
            Sheet(scene, 400.0f + 200.0f * s, c.sheetFlags, 10 + s);
        const float light[3] = {0, 1000, 0};
        AddLight(scene, light, 100000, 0.5f, 0.5f, 0.5f);
        const LightingOptions options{0, false, false};
        const ModuleColours reference = ReferenceRaytraceLighting(scene, options);
        const std::uint32_t expected = Grey(c.expected * 0.5f);
        for (std::uint32_t colour : reference[0])
            EXPECT_EQ(colour, expected);
        VertexLighting fast(scene, options);
        HeavyPass pass(2);
        ASSERT_TRUE(fast.RunRaytrace(pass));
        EXPECT_EQ(fast.Colours(0), reference[0]);
    }
}

TEST(VertexLighting, AttenuationModelTwoReachesBeyondRangeOnlyInTheQuickMethod) {
    CZorScene2 scene(nullptr);
    Floor(scene);
    const float light[3] = {0, 3000, 0}; // farther than the range from every corner
    AddLight(scene, light, 2000, 1, 1, 1);
    const LightingOptions options{2, false, false};
    const ModuleColours quick = ReferenceQuickLighting(scene, options);
    const ModuleColours traced = ReferenceRaytraceLighting(scene, options);
    for (std::uint32_t c : traced[0])
        EXPECT_EQ(c, 0xFF000000u);
    for (std::uint32_t c : quick[0])
        EXPECT_GT(c & 0xFF, 0u);
    // The quick method's distance pre-check still holds: the module is within reach.
    const LightingOptions linear{1, false, false};
    const ModuleColours outOfReach = ReferenceQuickLighting(scene, linear);
    for (std::uint32_t c : outOfReach[0])
        EXPECT_EQ(c, 0xFF000000u);
}

TEST(VertexLighting, ChannelsAreLimitedAndAlphaIsOpaque) {
    CZorScene2 scene(nullptr);
    Floor(scene);
    const float a[3] = {0, 500, 0}, b[3] = {100, 500, 0};
    AddLight(scene, a, 100000, 0.8f, 0.1f, 0.6f);
    AddLight(scene, b, 100000, 0.8f, 0.1f, 0.6f);
    for (bool raytrace : {false, true}) {
        const ModuleColours colours = raytrace ? ReferenceRaytraceLighting(scene, {0, false, false})
                                               : ReferenceQuickLighting(scene, {0, false, false});
        for (std::uint32_t c : colours[0])
            EXPECT_EQ(c, 0xFFFF33FFu) << std::hex << c;
    }
    const float over[4] = {2.0f, -1.0f, 0.5f, 7.0f};
    EXPECT_EQ(lighting::PackColour(over), 0xFFFF007Fu);
}

TEST(VertexLighting, LightsNotForPrelightingNeedTheUseAllSwitch) {
    CZorScene2 scene(nullptr);
    Floor(scene);
    SetAmbient(scene, 0x4000); // 0.25
    const float light[3] = {0, 1000, 0};
    AddLight(scene, light, 100000, 1, 1, 1, false);
    for (bool raytrace : {false, true}) {
        SCOPED_TRACE(raytrace ? "ray traced" : "quick");
        auto run = [&](bool all) {
            return raytrace ? ReferenceRaytraceLighting(scene, {0, all, false})
                            : ReferenceQuickLighting(scene, {0, all, false});
        };
        const ModuleColours marked = run(false), all = run(true);
        for (std::uint32_t c : marked[0])
            EXPECT_EQ(c, Grey(0.25f));
        for (std::uint32_t c : all[0])
            EXPECT_EQ(c, 0xFFFFFFFFu);
    }
}

TEST(VertexLighting, NoLightSetOrNoLightsDoesNothing) {
    CZorScene2 scene(nullptr);
    Floor(scene);
    EXPECT_FALSE(VertexLighting(scene, {}).HasLights());
    EXPECT_TRUE(ReferenceRaytraceLighting(scene, {}).empty());
    SetAmbient(scene, 0x10000);
    EXPECT_FALSE(VertexLighting(scene, {}).HasLights());
    HeavyPass pass(1);
    VertexLighting lighting(scene, {});
    EXPECT_FALSE(lighting.RunRaytrace(pass));
}

// A floor of many quads, each with corners of its own at its neighbours' corners, lit from a
// low angle: rays ending on a vertex meet its own and its neighbours' polygons there, and must
// not black it out.
TEST(VertexLighting, VerticesDoNotShadowThemselves) {
    CZorScene2 scene(nullptr);
    CZorShape* shape = NewShape();
    const float up[3] = {0, 1, 0};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const float x0 = i * 500.0f - 2000, z0 = j * 500.0f - 2000;
            const float c[4][3] = {
                {x0, 0, z0}, {x0, 0, z0 + 500}, {x0 + 500, 0, z0 + 500}, {x0 + 500, 0, z0}};
            AddPolygon(shape, c, 4, up);
        }
    const float at[3] = {0, 0, 0};
    AddModule(scene, shape, "Tiles", 1, at);
    const float light[3] = {-9000, 700, 300};
    AddLight(scene, light, 100000, 1, 1, 1);
    const ModuleColours colours = ReferenceRaytraceLighting(scene, {0, false, true});
    for (std::uint32_t c : colours[0])
        EXPECT_NE(c, 0xFF000000u);
}

TEST(VertexLighting, ALightOnAVertexGivesItsFullColour) {
    CZorScene2 scene(nullptr);
    Floor(scene);
    const float light[3] = {-1000, 0, -1000};
    AddLight(scene, light, 100000, 0.5f, 0.5f, 0.5f);
    for (int model : {0, 1, 2})
        for (bool diffuse : {false, true}) {
            const LightingOptions options{model, false, diffuse};
            EXPECT_EQ(ReferenceRaytraceLighting(scene, options)[0][0], Grey(0.5f));
            EXPECT_EQ(ReferenceQuickLighting(scene, options)[0][0], Grey(0.5f));
        }
}

// Colours worked out by hand, so that a fault shared by the fast pass and the straightforward one
// still shows. The floor is one upward triangle with its corners A (0, 0, 0), B (400, 0, 0) and
// C (0, 0, -720); the main light hangs at (0, 300, 0) with range 1000 and colour (0.71, 0.45, 0.3),
// 300 from A, 500 from B and 780 from C. Facing: the normal's share of the direction to the light
// is 1 at A, 300 / 500 = 0.6 at B and 300 / 780 = 0.3846 at C. The ambient level is 0x2000, that
// is 0.125, unless a case says otherwise. A channel is truncated after scaling by 255, so
// 0.125 + 0.71 = 0.835 gives 212.9, that is 0xD4.
struct HandLight {
    float position[3];
    float range;
    float colour[3];
    bool prelight;
};

struct HandCase {
    const char* name;
    int model;
    bool diffuse;
    bool useAllLights;
    std::uint32_t ambience;
    std::vector<HandLight> lights;
    std::vector<std::uint32_t> sheets; // flags of sheets between the light and the floor
    std::uint32_t quick[3];            // the colours of A, B and C by the quick method
    std::uint32_t traced[3];           // and by the ray-traced one
};

const HandLight kMain{{0, 300, 0}, 1000, {0.71f, 0.45f, 0.3f}, true};
constexpr std::uint32_t kAmbient = 0xFF1F1F1Fu; // 0.125 x 255 = 31.9

// A wide triangle at height y facing down, far larger than the floor under it.
void HandSheet(CZorScene2& scene, float y, std::uint32_t flags, std::uint32_t id) {
    CZorShape* shape = NewShape();
    const float c[3][3] = {{-5000, 0, -5000}, {9000, 0, -5000}, {-5000, 0, 9000}};
    const float down[3] = {0, -1, 0};
    AddPolygon(shape, c, 3, down, flags);
    const float at[3] = {0, y, 0};
    AddModule(scene, shape, "Sheet", id, at);
}

std::unique_ptr<CZorScene2> HandScene(const HandCase& c) {
    auto scene = std::make_unique<CZorScene2>(nullptr);
    CZorShape* shape = NewShape();
    const float corners[3][3] = {{0, 0, 0}, {400, 0, 0}, {0, 0, -720}};
    const float up[3] = {0, 1, 0};
    AddPolygon(shape, corners, 3, up);
    const float at[3] = {0, 0, 0};
    AddModule(*scene, shape, "Floor", 1, at);
    for (std::size_t s = 0; s < c.sheets.size(); ++s)
        HandSheet(*scene, 150.0f + 50.0f * static_cast<float>(s), c.sheets[s],
                  10 + static_cast<std::uint32_t>(s));
    SetAmbient(*scene, c.ambience);
    for (const HandLight& l : c.lights)
        AddLight(*scene, l.position, l.range, l.colour[0], l.colour[1], l.colour[2], l.prelight);
    return scene;
}

std::vector<std::uint32_t> FloorColours(const CZorScene2& scene) {
    const CZorObject2* floor = scene.m_pModules;
    return {floor->m_pVertexIntensities, floor->m_pVertexIntensities + floor->m_nIntensityCount};
}

TEST(VertexLighting, ColoursWorkedOutByHand) {
    const HandLight dim{{0, 300, 0}, 1000, {0.71f, 0.45f, 0.3f}, false};
    const HandLight second{{0, 300, -400}, 1000, {0.6f, 0.3f, 0.1f}, true};
    const HandLight shortRange{{0, 300, 0}, 450, {0.71f, 0.45f, 0.3f}, true};
    const HandLight below{{0, -300, 0}, 1000, {0.71f, 0.45f, 0.3f}, true};
    const std::uint32_t full = 0xFFD4926Cu; // 0.835, 0.575, 0.425: 212.9, 146.6, 108.4
    const HandCase cases[] = {
        // 0x6000 is 0.375: 95.6 in every channel; the light is not marked for prelighting.
        {"the ambient term alone",
         0,
         false,
         false,
         0x6000,
         {dim},
         {},
         {0xFF5F5F5Fu, 0xFF5F5F5Fu, 0xFF5F5F5Fu},
         {0xFF5F5F5Fu, 0xFF5F5F5Fu, 0xFF5F5F5Fu}},
        // 0.375 + 0.71 = 1.085 is limited to 1.0; 0.825 -> 210.4, 0.675 -> 172.1.
        {"a light not for prelighting with the use-all switch",
         0,
         false,
         true,
         0x6000,
         {dim},
         {},
         {0xFFFFD2ACu, 0xFFFFD2ACu, 0xFFFFD2ACu},
         {0xFFFFD2ACu, 0xFFFFD2ACu, 0xFFFFD2ACu}},
        {"no attenuation", 0, false, false, 0x2000, {kMain}, {}, {full, full, full}, {full, full, full}},
        // Diffuse: B 0.125 + 0.6 x 0.71 = 0.551 -> 140.5; C 0.125 + 0.3846 x 0.71 = 0.398 -> 101.5.
        {"no attenuation, diffuse",
         0,
         true,
         false,
         0x2000,
         {kMain},
         {},
         {full, 0xFF8C644Du, 0xFF654C3Du},
         {full, 0xFF8C644Du, 0xFF654C3Du}},
        // 1 - d / R: 0.7 at A (0.125 + 0.497 = 0.622 -> 158.6), 0.5 at B, 0.22 at C.
        {"linear",
         1,
         false,
         false,
         0x2000,
         {kMain},
         {},
         {0xFF9E7055u, 0xFF7A5946u, 0xFF473930u},
         {0xFF9E7055u, 0xFF7A5946u, 0xFF473930u}},
        // B: 0.5 x 0.6 = 0.3; C: 0.22 x 0.3846 = 0.0846.
        {"linear, diffuse",
         1,
         true,
         false,
         0x2000,
         {kMain},
         {},
         {0xFF9E7055u, 0xFF564236u, 0xFF2F2926u},
         {0xFF9E7055u, 0xFF564236u, 0xFF2F2926u}},
        // 1 / (9 d / R + 1): 1 / 3.7 at A, 1 / 5.5 at B, 1 / 8.02 at C.
        {"inverse",
         2,
         false,
         false,
         0x2000,
         {kMain},
         {},
         {0xFF503E34u, 0xFF40342Du, 0xFF362E29u},
         {0xFF503E34u, 0xFF40342Du, 0xFF362E29u}},
        {"inverse, diffuse",
         2,
         true,
         false,
         0x2000,
         {kMain},
         {},
         {0xFF503E34u, 0xFF332C28u, 0xFF282523u},
         {0xFF503E34u, 0xFF332C28u, 0xFF282523u}},
        // A light under the floor: without the diffuse switch it lights the floor as from above.
        {"a light behind the floor",
         0,
         false,
         false,
         0x2000,
         {below},
         {},
         {full, full, full},
         {full, full, full}},
        {"a light behind the floor, diffuse",
         0,
         true,
         false,
         0x2000,
         {below},
         {},
         {kAmbient, kAmbient, kAmbient},
         {kAmbient, kAmbient, kAmbient}},
        // Two lights: red 0.125 + 0.71 + 0.6 is limited to 1.0, green 0.875 -> 223.1, blue 0.525 -> 133.9.
        {"two lights add up and are limited",
         0,
         false,
         false,
         0x2000,
         {kMain, second},
         {},
         {0xFFFFDF85u, 0xFFFFDF85u, 0xFFFFDF85u},
         {0xFFFFDF85u, 0xFFFFDF85u, 0xFFFFDF85u}},
        // Range 450 reaches A only (1 - 300 / 450 = 0.333 when linear).
        {"out of range",
         0,
         false,
         false,
         0x2000,
         {shortRange},
         {},
         {full, kAmbient, kAmbient},
         {full, kAmbient, kAmbient}},
        {"out of range, linear",
         1,
         false,
         false,
         0x2000,
         {shortRange},
         {},
         {0xFF5C4639u, kAmbient, kAmbient},
         {0xFF5C4639u, kAmbient, kAmbient}},
        // The quick method lights beyond the range when inverse: 1 / 11 at B, 1 / 16.6 at C.
        {"out of range, inverse",
         2,
         false,
         false,
         0x2000,
         {shortRange},
         {},
         {0xFF39302Au, 0xFF302A26u, 0xFF2A2624u},
         {0xFF39302Au, kAmbient, kAmbient}},
        // Shadows count in the ray-traced method only. Glass lets 0.92 through: 0.125 + 0.92 x 0.71.
        {"a glass sheet",
         0,
         false,
         false,
         0x2000,
         {kMain},
         {0x10},
         {full, full, full},
         {0xFFC68966u, 0xFFC68966u, 0xFFC68966u}},
        // 0.92 x 0.7 x 0.71 = 0.457 at A; 0.92 x 0.5 x 0.6 = 0.276 at B.
        {"a glass sheet, linear and diffuse",
         1,
         true,
         false,
         0x2000,
         {kMain},
         {0x10},
         {0xFF9E7055u, 0xFF564236u, 0xFF2F2926u},
         {0xFF946951u, 0xFF513F34u, 0xFF2D2825u}},
        // 0.8464 x 0.7 x 0.71 = 0.421 at A.
        {"two glass sheets, linear and diffuse",
         1,
         true,
         false,
         0x2000,
         {kMain},
         {0x10, 0x10},
         {0xFF9E7055u, 0xFF564236u, 0xFF2F2926u},
         {0xFF8B634Du, 0xFF4D3D33u, 0xFF2C2825u}},
        {"an opaque sheet",
         0,
         false,
         false,
         0x2000,
         {kMain},
         {0},
         {full, full, full},
         {kAmbient, kAmbient, kAmbient}},
        {"an opaque sheet that casts no shadow",
         0,
         false,
         false,
         0x2000,
         {kMain},
         {0x01},
         {full, full, full},
         {full, full, full}},
        {"glass over an opaque sheet",
         0,
         false,
         false,
         0x2000,
         {kMain},
         {0, 0x10},
         {full, full, full},
         {kAmbient, kAmbient, kAmbient}},
    };
    auto expected = [](const std::uint32_t(&colours)[3]) {
        return std::vector<std::uint32_t>(std::begin(colours), std::end(colours));
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LightingOptions options{c.model, c.useAllLights, c.diffuse};
        {
            std::unique_ptr<CZorScene2> scene = HandScene(c);
            EXPECT_EQ(ReferenceQuickLighting(*scene, options)[0], expected(c.quick))
                << "straightforward quick";
            EXPECT_EQ(ReferenceRaytraceLighting(*scene, options)[0], expected(c.traced))
                << "straightforward ray traced";
        }
        for (bool raytrace : {false, true}) {
            std::unique_ptr<CZorScene2> scene = HandScene(c);
            const bool done = raytrace ? scene->RaytraceLighting(c.model, c.useAllLights, c.diffuse)
                                       : scene->QuickLighting(c.model, c.useAllLights, c.diffuse);
            ASSERT_TRUE(done);
            EXPECT_EQ(FloorColours(*scene), expected(raytrace ? c.traced : c.quick))
                << (raytrace ? "ray traced" : "quick");
        }
    }
}

// Every option on a small level with exactly flat walls; two options on a larger jittered one
// with turned rooms.
TEST(VertexLighting, FastPassEqualsTheStraightforwardOneOnGeneratedLevels) {
    struct Level {
        LevelSpec spec;
        std::vector<LightingOptions> options;
    };
    std::vector<LightingOptions> every;
    for (int model : {0, 1, 2})
        for (bool diffuse : {false, true})
            for (bool all : {false, true})
                every.push_back({model, all, diffuse});
    LevelSpec flat;
    flat.columns = 2;
    flat.rows = 2;
    flat.wallCells = 2;
    flat.lights = 4;
    flat.seed = 3;
    flat.jitter = 0.0f;
    LevelSpec jittered;
    jittered.columns = 3;
    jittered.rows = 2;
    jittered.wallCells = 3;
    jittered.lights = 5;
    jittered.seed = 1;
    const Level levels[] = {{flat, every}, {jittered, {{1, false, true}, {2, true, false}}}};
    for (const Level& level : levels) {
        std::unique_ptr<CZorScene2> scene = GenerateLevel(level.spec);
        for (const LightingOptions& options : level.options) {
            SCOPED_TRACE(testing::Message()
                         << "seed " << level.spec.seed << " model " << options.attenuation << " diffuse "
                         << options.diffuse << " all " << options.useAllLights);
            const ModuleColours traced = ReferenceRaytraceLighting(*scene, options);
            const ModuleColours quick = ReferenceQuickLighting(*scene, options);
            HeavyPass pass(4);
            VertexLighting fast(*scene, options);
            ASSERT_TRUE(fast.RunRaytrace(pass));
            VertexLighting fastQuick(*scene, options);
            ASSERT_TRUE(fastQuick.RunQuick(pass));
            for (std::size_t m = 0; m < traced.size(); ++m) {
                EXPECT_EQ(fast.Colours(m), traced[m]) << "module " << m;
                EXPECT_EQ(fastQuick.Colours(m), quick[m]) << "module " << m;
            }
        }
    }
}

// The copy of the scene is made by the workers, and a module's vertices are shared among them in
// runs: whatever the number of workers, every module gets the same colours, the first checked
// against the straightforward method, and each module is counted finished once.
TEST(VertexLighting, TheSameColoursOnAnyNumberOfWorkers) {
    LevelSpec spec;
    spec.columns = 2;
    spec.rows = 2;
    spec.wallCells = 6;
    spec.lights = 2;
    std::unique_ptr<CZorScene2> scene = GenerateLevel(spec);
    const LightingOptions options{1, false, true};
    const std::vector<bool> checked = {true, false, false, false};
    const ModuleColours traced = ReferenceRaytraceLighting(*scene, options, &checked);
    const ModuleColours quick = ReferenceQuickLighting(*scene, options);
    // Modules of several runs of vertices each, and one run not full.
    ASSERT_GT(quick[0].size(), 2 * VertexLighting::kVerticesPerUnit);
    ASSERT_NE(quick[0].size() % VertexLighting::kVerticesPerUnit, 0u);
    ModuleColours one;
    for (unsigned workers : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << "workers " << workers);
        HeavyPass pass(workers);
        VertexLighting lighting(*scene, options, pass);
        ASSERT_TRUE(lighting.RunRaytrace(pass));
        EXPECT_EQ(lighting.ModulesFinished(), lighting.ModuleCount());
        for (std::size_t m = 0; m < lighting.ModuleCount(); ++m) {
            if (workers == 1)
                one.push_back(lighting.Colours(m));
            EXPECT_EQ(lighting.Colours(m), one[m]) << "module " << m;
            if (checked[m]) {
                EXPECT_EQ(lighting.Colours(m), traced[m]) << "module " << m;
            }
        }
        ASSERT_TRUE(lighting.RunQuick(pass));
        EXPECT_EQ(lighting.ModulesFinished(), lighting.ModuleCount());
        for (std::size_t m = 0; m < quick.size(); ++m)
            EXPECT_EQ(lighting.Colours(m), quick[m]) << "module " << m;
    }
}

// A cancel stops the workers at their next unit: the modules finished keep their new colours
// once applied, the others keep the colours they had.
TEST(VertexLighting, CancelKeepsFinishedModulesOnly) {
    LevelSpec spec;
    spec.columns = 6;
    spec.rows = 4;
    spec.wallCells = 3;
    spec.lights = 6;
    std::unique_ptr<CZorScene2> scene = GenerateLevel(spec);
    const std::uint32_t marker = 0xFF123456u;
    for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext) {
        const std::vector<std::uint32_t> old(m->m_pShape->m_nVertexCount, marker);
        m->SetVertexIntensities(old.data(), static_cast<std::uint32_t>(old.size()));
    }
    const ModuleColours reference = ReferenceRaytraceLighting(*scene, {1, false, true});
    VertexLighting lighting(*scene, {1, false, true});
    HeavyPass pass(2);
    pass.Start(lighting.ModuleCount(), [&](std::size_t unit, unsigned) {
        lighting.LightModuleRaytrace(unit, &pass.CancelFlag());
        if (unit == 3)
            pass.Cancel();
    });
    EXPECT_FALSE(pass.Wait());
    lighting.Apply(*scene);
    std::size_t index = 0, finished = 0, kept = 0;
    for (CZorObject2* m = scene->m_pModules; m; m = m->m_pNext, ++index) {
        const std::vector<std::uint32_t> now(m->m_pVertexIntensities,
                                             m->m_pVertexIntensities + m->m_nIntensityCount);
        if (lighting.Finished(index)) {
            ++finished;
            EXPECT_EQ(now, reference[index]);
        } else {
            ++kept;
            EXPECT_EQ(now, std::vector<std::uint32_t>(now.size(), marker));
        }
    }
    // The unit that cancelled had finished; the other worker may have been stopped half-way
    // through its unit, which then keeps its old colours like every unit never started.
    EXPECT_TRUE(lighting.Finished(3));
    EXPECT_GE(finished, 1u);
    EXPECT_GT(kept, 0u);
}

} // namespace
