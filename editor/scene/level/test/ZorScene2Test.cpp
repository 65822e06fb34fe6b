// The scene container: box, materials, names, visual-module edits, devices, polygon sets.

#include "ItemsTestSupport.h"
#include "RenderTestSupport.h"
#include "SelectionTestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <scene/ZorTextureList.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/items/ZorStrategy.h>
#include <scene/level/PolySet.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <vector>

using leveltest::QuadAndTriangle;

namespace {

CZorObject2* Box(const char* name, std::uint32_t id, float lo, float hi, bool module) {
    auto* o = new CZorObject2(nullptr);
    o->SetName(name);
    o->m_dwObjectId = id;
    o->m_dwFlags = module ? OBJFLAG_MODULE : 0;
    for (int a = 0; a < 3; ++a) {
        o->m_vMin[a] = lo;
        o->m_vMax[a] = hi;
    }
    return o;
}

void Link(CZorObject2*& head, CZorObject2* o) {
    if (!head)
        head = o;
    else
        AppendObject(head, o);
}

} // namespace

TEST(Scene, BoundingBoxDefaultsAndNeverShrinks) {
    CZorScene2 scene(nullptr);
    EXPECT_GT(scene.m_vBoxMin[0], 1e30f);
    scene.ComputeBoundingBox();
    EXPECT_EQ(scene.m_vBoxMin[1], -100);
    EXPECT_EQ(scene.m_vBoxMax[2], 100);

    CZorScene2 level(nullptr);
    Link(level.m_pObjects, Box("crate", 1, -5000, 5000, false));
    level.ComputeBoundingBox();
    EXPECT_EQ(level.m_vBoxMin[0], -5000); // objects count when there are no modules
    Link(level.m_pModules, Box("a", 2, 0, 10, true));
    Link(level.m_pModules, Box("b", 3, 20, 30, true));
    CZorScene2 fresh(nullptr);
    fresh.m_pModules = level.m_pModules;
    fresh.m_pObjects = level.m_pObjects;
    fresh.ComputeBoundingBox();
    EXPECT_EQ(fresh.m_vBoxMin[0], 0); // modules win over objects
    EXPECT_EQ(fresh.m_vBoxMax[0], 30);
    fresh.m_pModules = fresh.m_pObjects = nullptr;
    // Moving everything to the origin leaves the box as it was.
    for (CZorObject2* o = level.m_pModules; o; o = o->m_pNext)
        for (int a = 0; a < 3; ++a)
            o->m_vMin[a] = o->m_vMax[a] = 0;
    level.ComputeBoundingBox();
    EXPECT_EQ(level.m_vBoxMin[0], -5000);
    EXPECT_EQ(level.m_vBoxMax[0], 5000);
}

// What cannot be drawn stays out of the box: a module whose vertices are no numbers keeps the
// inside-out box its bounds start from, one turned past the level's range a box beyond it.
// Once a module is left out, the placed objects and the items' icons widen the box too.
TEST(Scene, BoundingBoxLeavesOutWhatCannotBeDrawn) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> modules; // low, high on every axis
        std::vector<std::pair<float, float>> objects;
        float spawnAt; // a spawn point on every axis (NaN: none)
        float low, high;
    };
    const Case cases[] = {
        {"all finite: modules alone", {{0, 10}, {20, 30}}, {{-5000, 5000}}, -9000, 0, 30},
        {"every module without a finite vertex",
         {{1e7f, -1e7f}, {1e7f, -1e7f}},
         {{-50, 40}, {60, 70}},
         nan,
         -50,
         70},
        {"one module left out: objects and icons too", {{0, 10}, {1e7f, -1e7f}}, {{-50, 5}}, 900, -50, 900},
        {"a module turned past the range", {{-3e12f, 4e12f}, {20, 30}}, {{40, 45}}, nan, 20, 45},
        {"a module box of NaN", {{nan, nan}, {20, 30}}, {}, nan, 20, 30},
        {"a module box at infinity", {{-inf, inf}, {0, 1}}, {}, -inf, 0, 1},
        {"no modules, an object left out", {}, {{1e7f, -1e7f}, {5, 6}}, -40, -40, 6},
        {"nothing can be drawn", {{1e7f, -1e7f}}, {{nan, nan}}, nan, -100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZorScene2 scene(nullptr);
        std::uint32_t id = 1;
        for (const auto& [lo, hi] : c.modules)
            Link(scene.m_pModules, Box("m", id++, lo, hi, true));
        for (const auto& [lo, hi] : c.objects)
            Link(scene.m_pObjects, Box("o", id++, lo, hi, false));
        if (!std::isnan(c.spawnAt)) {
            scene.m_pSpawnPoints = new CZorSpawnPoint2;
            for (float& p : scene.m_pSpawnPoints->m_vPosition)
                p = c.spawnAt;
        }
        scene.ComputeBoundingBox();
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(scene.m_vBoxMin[a], c.low) << "axis " << a;
            EXPECT_EQ(scene.m_vBoxMax[a], c.high) << "axis " << a;
        }
    }
}

// A box that was good stays when everything that made it can no longer be drawn.
TEST(Scene, BoundingBoxKeptWhenNothingCanBeDrawnAnyMore) {
    CZorScene2 scene(nullptr);
    Link(scene.m_pModules, Box("hall", 1, -300, 200, true));
    scene.ComputeBoundingBox();
    for (int a = 0; a < 3; ++a) {
        scene.m_pModules->m_vMin[a] = 1e7f;
        scene.m_pModules->m_vMax[a] = -1e7f;
    }
    scene.ComputeBoundingBox();
    EXPECT_EQ(scene.m_vBoxMin[0], -300);
    EXPECT_EQ(scene.m_vBoxMax[2], 200);
}

TEST(Scene, MaterialsFromDefaults) {
    CZorScene2 scene(nullptr);
    EXPECT_FLOAT_EQ(scene.m_mtrlNormal.diffuse.r, 0.1953125f);
    EXPECT_FLOAT_EQ(scene.m_mtrlNormal.ambient.b, 0.1953125f);
    EXPECT_FLOAT_EQ(scene.m_mtrlNormal.specular.g, 0.09765625f);
    EXPECT_FLOAT_EQ(scene.m_mtrlNormal.power, 100);
    EXPECT_FLOAT_EQ(scene.m_mtrlNormal.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(scene.m_mtrlSelected.emissive.g, 0.75f);
    EXPECT_FLOAT_EQ(scene.m_mtrlSelected.diffuse.r, 0.1953125f);
    scene.ReloadMaterial();
    EXPECT_FLOAT_EQ(scene.m_mtrlNormal.diffuse.r, 0);
    EXPECT_FLOAT_EQ(scene.m_mtrlNormal.diffuse.a, 0);
    EXPECT_FLOAT_EQ(scene.m_mtrlNormal.power, 100);
    EXPECT_FLOAT_EQ(scene.m_mtrlSelected.emissive.r, 0.75f);
}

TEST(Scene, NamesAndVisualModuleEdits) {
    CZorScene2 scene(nullptr);
    CZorObject2* a = Box("a", 1, 0, 1, true);
    CZorObject2* b = Box("b", 2, 0, 1, true);
    Link(scene.m_pModules, a);
    Link(scene.m_pModules, b);
    Link(scene.m_pObjects, Box("c", 3, 0, 1, false));
    std::vector<std::string> names{"stale"};
    EXPECT_TRUE(scene.GetObjectNames(names));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    scene.SetRIFName("castle.rif");
    EXPECT_EQ(scene.GetModuleName(), "castle.rif");

    scene.AddVisualModule(b); // no current module: nothing
    EXPECT_EQ(a->m_nVisualCount, 0u);
    scene.m_pCurrentModule = a;
    scene.AddVisualModule(b);
    scene.AddVisualModule(b);
    ASSERT_EQ(a->m_nVisualCount, 1u);
    EXPECT_EQ(a->m_pVisualModules[0].pObject, b);
    EXPECT_EQ(a->m_pVisualModules[0].dwId, 2u);
    ASSERT_EQ(b->m_nVisualCount, 1u);
    EXPECT_EQ(b->m_pVisualModules[0].pObject, a);
    scene.RemoveVisualModule(b);
    EXPECT_EQ(a->m_nVisualCount, 0u);
    EXPECT_EQ(a->m_pVisualModules, nullptr);
    EXPECT_EQ(b->m_nVisualCount, 1u); // the back link stays
    scene.RemoveVisualModule(b);
    EXPECT_EQ(b->m_nVisualCount, 1u);
}

// A list read from a level may name a module more than once (the yard's 2 2 2 5 6 7): removing
// the module takes every entry naming it, so that it is no longer a visual module, and leaves
// the rest as read, in order and with their words.
TEST(Scene, RemovingAVisualModuleTakesEveryEntryNamingIt) {
    CZorScene2 scene(nullptr);
    CZorObject2* yard = Box("yard", 1, 0, 1, true);
    Link(scene.m_pModules, yard);
    CZorObject2* modules[8] = {};
    for (std::uint32_t id : {2u, 5u, 6u, 7u}) {
        modules[id] = Box("room", id, 0, 1, true);
        Link(scene.m_pModules, modules[id]);
    }
    const std::uint32_t ids[] = {2, 2, 2, 5, 6, 7};
    std::vector<VISUALMODULE> read;
    for (std::uint32_t i = 0; i < 6; ++i)
        read.push_back(VISUALMODULE{ids[i], modules[ids[i]], 10 + i, 20 + i});
    yard->SetVisualModules(read.data(), 6);
    scene.m_pCurrentModule = yard;
    scene.RemoveVisualModule(modules[2]);
    ASSERT_EQ(yard->m_nVisualCount, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const VISUALMODULE& kept = yard->m_pVisualModules[i];
        EXPECT_EQ(kept.dwId, read[3 + i].dwId);
        EXPECT_EQ(kept.pObject, read[3 + i].pObject);
        EXPECT_EQ(kept.dwWordA, read[3 + i].dwWordA);
        EXPECT_EQ(kept.dwWordB, read[3 + i].dwWordB);
    }
    // No longer named, the module can be added again: once.
    scene.AddVisualModule(modules[2]);
    ASSERT_EQ(yard->m_nVisualCount, 4u);
    EXPECT_EQ(yard->m_pVisualModules[3].pObject, modules[2]);
}

// Placed objects first, then modules, each in chain order; objects without a strategy take no
// number and spawn points keep theirs.
TEST(Scene, NumbersStrategiesAlongTheChains) {
    CZorScene2 scene(nullptr);
    auto withStrategy = [](CZorObject2* o, std::uint32_t number) {
        o->m_pStrategy = new CZorStrategy();
        o->m_pStrategy->m_dwNumber = number;
        return o;
    };
    CZorObject2* plain = Box("plain", 1, 0, 1, false);
    CZorObject2* barrel = withStrategy(Box("barrel", 2, 0, 1, false), 9);
    CZorObject2* crate = withStrategy(Box("crate", 3, 0, 1, false), 9);
    CZorObject2* hall = withStrategy(Box("hall", 4, 0, 1, true), 0);
    CZorObject2* cellar = withStrategy(Box("cellar", 5, 0, 1, true), 0);
    Link(scene.m_pModules, hall);
    Link(scene.m_pModules, Box("bare", 6, 0, 1, true));
    Link(scene.m_pModules, cellar);
    Link(scene.m_pObjects, plain);
    Link(scene.m_pObjects, barrel);
    Link(scene.m_pObjects, crate);
    auto* spawn = new CZorSpawnPoint2();
    spawn->m_pStrategy = std::make_unique<CZorStrategy>();
    spawn->m_pStrategy->m_dwNumber = 7;
    scene.m_pSpawnPoints = spawn;

    scene.NumberStrategies();
    EXPECT_EQ(plain->m_pStrategy, nullptr);
    EXPECT_EQ(barrel->m_pStrategy->m_dwNumber, 0u);
    EXPECT_EQ(crate->m_pStrategy->m_dwNumber, 1u);
    EXPECT_EQ(hall->m_pStrategy->m_dwNumber, 2u);
    EXPECT_EQ(cellar->m_pStrategy->m_dwNumber, 3u);
    EXPECT_EQ(spawn->m_pStrategy->m_dwNumber, 7u);

    // The numbers follow the chains as they stand: reversed objects, reversed numbers.
    scene.m_pObjects = crate;
    crate->m_pPrev = nullptr;
    crate->m_pNext = barrel;
    barrel->m_pPrev = crate;
    barrel->m_pNext = plain;
    plain->m_pPrev = barrel;
    plain->m_pNext = nullptr;
    scene.NumberStrategies();
    EXPECT_EQ(crate->m_pStrategy->m_dwNumber, 0u);
    EXPECT_EQ(barrel->m_pStrategy->m_dwNumber, 1u);
    EXPECT_EQ(hall->m_pStrategy->m_dwNumber, 2u);
}

TEST(Scene, DeviceChangesReleaseAndRebuildBuffers) {
    ASSERT_TRUE(itemtest::BindTreeloom());
    itemtest::DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    auto shape = QuadAndTriangle();
    CZorScene2 scene(rig.device);
    CZorObject2* room = new CZorObject2(rig.device);
    room->m_dwFlags = OBJFLAG_MODULE;
    room->m_pShape = shape.get();
    room->m_vPosition[0] = 50;
    scene.m_pModules = room;
    scene.m_nModules = 1;
    CZorObject2* loose = new CZorObject2(rig.device);
    scene.m_pObjects = loose; // no shape
    scene.RebuildVisibilitySpheres();
    ASSERT_EQ(scene.m_nSpheres, 2u);
    // The sphere holds the room's box as placed; the object without a shape has none.
    float reach = 0;
    for (int a = 0; a < 3; ++a) {
        EXPECT_FLOAT_EQ(scene.m_pSphereCentres[a], (room->m_vMin[a] + room->m_vMax[a]) / 2) << a;
        reach += (room->m_vMax[a] - room->m_vMin[a]) * (room->m_vMax[a] - room->m_vMin[a]) / 4;
    }
    EXPECT_GE(scene.m_pSphereRadii[0], std::sqrt(reach));
    EXPECT_LT(scene.m_pSphereRadii[0], std::sqrt(reach) + 0.1f);
    EXPECT_EQ(scene.m_pSphereRadii[1], 0);
    EXPECT_EQ(scene.m_vBoxMax[0], 51);
    EXPECT_NE(room->m_pVertexBuffer, nullptr);
    EXPECT_EQ(scene.m_bBusy, 0);

    scene.SetDevice(nullptr);
    EXPECT_EQ(room->m_pVertexBuffer, nullptr);
    EXPECT_EQ(room->m_pOutlineBuffer, nullptr);
    EXPECT_EQ(scene.m_pDevice, nullptr);
    scene.SetDevice(rig.device);
    EXPECT_NE(room->m_pVertexBuffer, nullptr);
    EXPECT_EQ(scene.m_pDevice, rig.device);
    scene.m_pModules = nullptr; // the shape is the test's
    delete room;
}

TEST(Scene, CollectsSelectedPolygonsOrNothing) {
    auto shape = QuadAndTriangle();
    CZorScene2 scene(nullptr);
    CZorObject2* module = Box("hall", 1, 0, 1, true);
    module->m_pShape = shape.get();
    scene.m_pModules = module;
    CZorObject2* merged = Box("merged", 2, 0, 1, false); // no shape
    merged->m_bSelected = 1;
    scene.m_pObjects = merged;
    scene.m_pTextures = new CZorTextureList();
    EXPECT_EQ(scene.CollectSelectedPolygons(), nullptr);
    shape->m_pPolygons->m_pNext->m_bSelected = 1;
    POLYSET* set = scene.CollectSelectedPolygons();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->dwGroupCount, 1u);
    EXPECT_STREQ(set->pGroups[0].pszObjectName, "hall");
    EXPECT_EQ(set->pGroups[0].dwPolygonCount, 1u);
    FreePolySet(set);
}

// A large level's buffers are filled on several threads; each object's must be the bytes it
// builds alone, whatever thread filled it and in whatever order.
TEST(Scene, BuffersFilledSideBySideAreThoseEachObjectBuildsAlone) {
    ASSERT_TRUE(itemtest::BindTreeloom());
    itemtest::DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    std::vector<std::unique_ptr<CZorShape>> shapes; // outlive the scene's objects
    CZorScene2 scene(rig.device);
    constexpr int kObjects = 24;
    for (int m = 0; m < kObjects; ++m) {
        // Objects of different sizes (so threads finish them out of order), turned and placed
        // each its own way, some with vertex colours of their own: 24 x 1000 x 4 vertices and
        // more, enough to be filled on threads.
        std::vector<rendertest::PolygonSpec> polygons(std::size_t(800 + 40 * m));
        for (std::size_t k = 0; k < polygons.size(); ++k)
            polygons[k] = {k % 3 ? 4u : 3u, 7, 0, 1, float(k % 17) * 3.0f};
        shapes.emplace_back(rendertest::FlatShape(polygons, 10.0f + float(m)));
        auto* o = new CZorObject2(rig.device);
        o->m_dwFlags = m % 2 ? OBJFLAG_MODULE : OBJFLAG_PLACED_OBJECT;
        o->m_pShape = shapes.back().get();
        o->m_vPosition[0] = 1000.0f * float(m);
        o->m_vPosition[1] = -37.5f * float(m);
        const float angle = 0.1f * float(m);
        o->m_qOrientation[1] = std::sin(angle);
        o->m_qOrientation[3] = std::cos(angle);
        if (m % 3 == 0) {
            o->m_nIntensityCount = shapes.back()->m_nVertexCount;
            o->m_pVertexIntensities = new std::uint32_t[o->m_nIntensityCount];
            for (std::uint32_t v = 0; v < o->m_nIntensityCount; ++v)
                o->m_pVertexIntensities[v] = 0xFF000000u | (v * 2654435761u >> 8);
        }
        Link(o->IsModule() ? scene.m_pModules : scene.m_pObjects, o);
    }
    scene.RebuildVisibilitySpheres();
    ASSERT_EQ(scene.m_nSpheres, std::uint32_t(kObjects));

    auto bytesOf = [](IDirect3DVertexBuffer7* buffer) {
        void* data = nullptr;
        DWORD size = 0;
        std::vector<std::uint8_t> bytes;
        if (buffer && buffer->Lock(DDLOCK_READONLY, &data, &size) == 0) {
            bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
            buffer->Unlock();
        }
        return bytes;
    };
    for (CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext) {
            SCOPED_TRACE(o->m_vPosition[0]);
            const std::vector<std::uint8_t> fill = bytesOf(o->m_pVertexBuffer);
            const std::vector<std::uint8_t> outline = bytesOf(o->m_pOutlineBuffer);
            const std::vector<std::uint8_t> repeats = o->m_OutlineRepeatedLater;
            float box[6];
            std::memcpy(box, o->m_vMin, sizeof(float) * 3);
            std::memcpy(box + 3, o->m_vMax, sizeof(float) * 3);
            ASSERT_FALSE(fill.empty());
            o->BuildVertexBuffer();
            EXPECT_TRUE(bytesOf(o->m_pVertexBuffer) == fill);
            EXPECT_TRUE(bytesOf(o->m_pOutlineBuffer) == outline);
            EXPECT_EQ(o->m_OutlineRepeatedLater, repeats);
            EXPECT_EQ(std::memcmp(box, o->m_vMin, sizeof(float) * 3), 0);
            EXPECT_EQ(std::memcmp(box + 3, o->m_vMax, sizeof(float) * 3), 0);
        }
}
