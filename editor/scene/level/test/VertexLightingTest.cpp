// Vertex lighting: the Part's edge cases on small built scenes, the fast pass against the
// straightforward one on generated levels, and a cancel in the middle of a run.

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
        EXPECT_NEAR(0.8464f, 0.92f * 0.92f, 1e-6f);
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
