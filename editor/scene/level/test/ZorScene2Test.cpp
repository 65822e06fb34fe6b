// The scene container: box, materials, names, visual-module edits, devices, polygon sets.

#include "ItemsTestSupport.h"
#include "SelectionTestSupport.h"

#include <gtest/gtest.h>
#include <scene/ZorTextureList.h>
#include <scene/level/PolySet.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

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
    EXPECT_EQ(scene.m_pSphereCentres[0], 50);
    EXPECT_EQ(scene.m_pSphereRadii[0], shape->m_fRadius);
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
