#include "SelectionTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/PolySetWriteBack.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

using leveltest::QuadAndTriangle;

namespace {

// A module "hall" and an object "crate", each on its own quad-and-triangle shape, textures 1
// and 2 in the list; the whole crate and the hall's quad are selected.
struct WriteBackRig {
    std::unique_ptr<CZorShape> hallShape = QuadAndTriangle();
    std::unique_ptr<CZorShape> crateShape = QuadAndTriangle();
    CZorScene2 scene{nullptr};
    CZorObject2* hall = new CZorObject2(nullptr);
    CZorObject2* crate = new CZorObject2(nullptr);
    WriteBackRig() {
        hall->SetName("hall");
        hall->m_pShape = hallShape.get();
        crate->SetName("crate");
        crate->m_pShape = crateShape.get();
        crate->m_bSelected = 1;
        hallShape->m_pPolygons->m_pNext->m_bSelected = 1;
        scene.m_pModules = hall;
        scene.m_pObjects = crate;
        scene.m_pTextures = new CZorTextureList();
        scene.m_pTextures->Add("walls\\brick.rim", 1);
        scene.m_pTextures->Add("walls\\concrete.rim", 2);
        CZorTexture* concrete = scene.m_pTextures->FindById(2);
        concrete->m_nWidth = 64;
        concrete->m_nHeight = 32;
    }
    std::vector<CZorPolygon2*> polygons() {
        return {crateShape->m_pPolygons, crateShape->m_pPolygons->m_pNext, hallShape->m_pPolygons->m_pNext};
    }
};

struct PolygonState {
    std::vector<float> uvs;
    std::uint32_t flags, texture;
    bool operator==(const PolygonState&) const = default;
};

std::vector<PolygonState> StatesOf(WriteBackRig& rig) {
    std::vector<PolygonState> states;
    for (CZorPolygon2* p : rig.polygons())
        states.push_back({std::vector<float>(p->m_TexCoords.begin(), p->m_TexCoords.end()), p->m_dwFlags,
                          p->m_nTextureId});
    return states;
}

} // namespace

TEST(PolySetWriteBack, AnUnchangedSetChangesNothing) {
    WriteBackRig rig;
    const std::vector<PolygonState> before = StatesOf(rig);
    POLYSET* set = rig.scene.CollectSelectedPolygons();
    ASSERT_NE(set, nullptr);
    const PolySetWriteBack result = ApplyPolySet(rig.scene, *set);
    EXPECT_TRUE(result.matched);
    EXPECT_EQ(result.polygonsChanged, 0u);
    EXPECT_EQ(result.texturesAdded, 0u);
    EXPECT_EQ(StatesOf(rig), before);
    FreePolySet(set);
}

TEST(PolySetWriteBack, EditsComeBackLosslessly) {
    WriteBackRig rig;
    POLYSET* set = rig.scene.CollectSelectedPolygons();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->dwGroupCount, 2u);
    POLYGROUP& crate = set->pGroups[0];
    ASSERT_STREQ(crate.pszObjectName, "crate");
    // The shape's chain holds the triangle first: the crate gives (triangle, quad), the hall its quad.
    // New coordinates, flags switched both ways, another image and one new to the level.
    crate.pPolygons[0].pTexCoords[3] = 0.123456789f;
    crate.pPolygons[0].bTransparent = 1;
    crate.pPolygons[1].bDoubleSided = 0;
    const std::uint32_t size[2] = {256, 256};
    POLYIMAGE* planks =
        AddPolySetImage(set, nullptr, size, "GRAPHICS\\FLOORS\\PLANKS.RIM", "GRAPHICS\\FLOORS\\PLANKS.RIM");
    ASSERT_NE(planks, nullptr);
    set->pGroups[0].pPolygons[1].pImage = planks;
    ASSERT_STREQ(set->pImages[0].pszName, "walls\\concrete.rim");
    set->pGroups[1].pPolygons[0].pImage = &set->pImages[0];
    set->pGroups[1].pPolygons[0].pTexCoords[5] = -2.5f;

    const PolySetWriteBack result = ApplyPolySet(rig.scene, *set);
    EXPECT_TRUE(result.matched);
    EXPECT_EQ(result.polygonsChanged, 3u);
    EXPECT_EQ(result.texturesAdded, 1u);
    const std::vector<CZorPolygon2*> polygons = rig.polygons();
    EXPECT_EQ(polygons[0]->m_TexCoords[3], 0.123456789f);
    EXPECT_EQ(polygons[0]->m_dwFlags, 0x10u);
    EXPECT_EQ(polygons[1]->m_dwFlags, 0x11u);
    EXPECT_EQ(polygons[1]->m_nTextureId, 3u);
    EXPECT_EQ(rig.scene.m_pTextures->FindById(3)->m_strName, "FLOORS\\PLANKS.RIM");
    EXPECT_EQ(polygons[2]->m_nTextureId, 2u);
    EXPECT_EQ(polygons[2]->m_TexCoords[5], -2.5f);
    // Saved in texels of the new texture, not of the one the polygon had.
    EXPECT_EQ(polygons[2]->m_nTexWidth, 64);
    EXPECT_EQ(polygons[2]->m_nTexHeight, 32);

    // Collected again, the scene gives back exactly what was written.
    POLYSET* again = rig.scene.CollectSelectedPolygons();
    ASSERT_NE(again, nullptr);
    for (std::uint32_t g = 0; g < set->dwGroupCount; ++g)
        for (std::uint32_t r = 0; r < set->pGroups[g].dwPolygonCount; ++r) {
            SCOPED_TRACE(testing::Message() << g << "/" << r);
            const POLYREC& a = set->pGroups[g].pPolygons[r];
            const POLYREC& b = again->pGroups[g].pPolygons[r];
            EXPECT_EQ(0, std::memcmp(a.pTexCoords, b.pTexCoords, a.dwVertexCount * 2 * sizeof(float)));
            EXPECT_EQ(a.bTransparent, b.bTransparent);
            EXPECT_EQ(a.bDoubleSided, b.bDoubleSided);
            EXPECT_EQ(a.bFlag1, b.bFlag1);
            EXPECT_EQ(TextureNameOfImage(a.pImage->pszName), TextureNameOfImage(b.pImage->pszName));
        }
    EXPECT_EQ(ApplyPolySet(rig.scene, *again).polygonsChanged, 0u);
    FreePolySet(again);
    FreePolySet(set);
}

TEST(PolySetWriteBack, ASetOfAnotherShapeChangesNothing) {
    WriteBackRig rig;
    const std::vector<PolygonState> before = StatesOf(rig);
    POLYSET* set = rig.scene.CollectSelectedPolygons();
    ASSERT_NE(set, nullptr);
    set->pGroups[0].pPolygons[0].pTexCoords[0] = 9;
    // The selection changed since the set was made: one polygon more than the set holds.
    rig.hallShape->m_pPolygons->m_bSelected = 1;
    EXPECT_FALSE(ApplyPolySet(rig.scene, *set).matched);
    rig.hallShape->m_pPolygons->m_bSelected = 0;
    // A record whose corner count differs from its polygon's.
    set->pGroups[1].pPolygons[0].dwVertexCount = 3;
    EXPECT_FALSE(ApplyPolySet(rig.scene, *set).matched);
    set->pGroups[1].pPolygons[0].dwVertexCount = 4;
    // A group the scene does not have.
    std::strcpy(set->pGroups[1].pszObjectName, "hxll");
    EXPECT_FALSE(ApplyPolySet(rig.scene, *set).matched);
    EXPECT_EQ(StatesOf(rig), before);
    FreePolySet(set);
}

TEST(PolySetWriteBack, TextureNamesLoseTheirGraphicsFolder) {
    EXPECT_EQ(TextureNameOfImage("GRAPHICS\\WALLS\\A.RIM"), "WALLS\\A.RIM");
    EXPECT_EQ(TextureNameOfImage("graphics\\a.rim"), "a.rim");
    EXPECT_EQ(TextureNameOfImage("walls\\a.rim"), "walls\\a.rim");
    EXPECT_EQ(TextureNameOfImage("graphics\\"), "graphics\\");
    EXPECT_EQ(TextureNameOfImage(nullptr), "");
}

namespace {

// Three crates placing one shape, the second selected: its selection marks the shape's
// polygons, so every crate hands them over and the set holds each polygon three times.
struct SharedShapeRig {
    std::unique_ptr<CZorShape> shape = QuadAndTriangle();
    CZorScene2 scene{nullptr};
    SharedShapeRig() {
        scene.m_pTextures = new CZorTextureList();
        scene.m_pTextures->Add("walls\\brick.rim", 1);
        scene.m_pTextures->Add("walls\\concrete.rim", 2);
        CZorObject2** link = &scene.m_pObjects;
        for (const char* name : {"Crate 1", "Crate 2", "Crate 3"}) {
            auto* crate = new CZorObject2(nullptr);
            crate->SetName(name);
            crate->m_pShape = shape.get();
            *link = crate;
            link = &crate->m_pNext;
        }
        scene.m_pObjects->m_pNext->SelectAllPolygons(true);
    }
    CZorPolygon2& quad() { return *shape->m_pPolygons->m_pNext; }
};

} // namespace

TEST(PolySetWriteBack, AnEditOfAnyCopyOfASharedPolygonReachesTheShape) {
    // The studio edits the copy of one crate; -1: none (OK with nothing changed).
    for (const int edited : {0, 1, 2, -1}) {
        SCOPED_TRACE(edited);
        SharedShapeRig rig;
        const float u = rig.quad().m_TexCoords[2];
        const std::uint32_t flags = rig.quad().m_dwFlags;
        POLYSET* set = rig.scene.CollectSelectedPolygons();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->dwGroupCount, 3u);
        if (edited >= 0) {
            POLYGROUP& group = set->pGroups[edited];
            ASSERT_EQ(group.dwPolygonCount, 2u);
            POLYREC& quad = group.pPolygons[1];
            quad.pTexCoords[2] = 0.375f;
            quad.bDoubleSided = 0;
            quad.pImage = &set->pImages[0]; // the triangle's, met first
            ASSERT_STREQ(quad.pImage->pszName, "walls\\concrete.rim");
        }
        const PolySetWriteBack result = ApplyPolySet(rig.scene, *set);
        EXPECT_TRUE(result.matched);
        EXPECT_EQ(result.polygonsChanged, edited >= 0 ? 1u : 0u);
        EXPECT_EQ(rig.quad().m_TexCoords[2], edited >= 0 ? 0.375f : u);
        EXPECT_EQ(rig.quad().m_dwFlags, edited >= 0 ? flags & ~0x20u : flags);
        EXPECT_EQ(rig.quad().m_nTextureId, edited >= 0 ? 2u : 1u);
        EXPECT_EQ(rig.shape->m_pPolygons->m_nTextureId, 2u) << "the triangle was not edited";
        FreePolySet(set);
    }
}

TEST(PolySetWriteBack, EditsOfTwoCopiesOfASharedPolygonBothArrive) {
    // One crate's copy given new coordinates, another's a flag: the polygon takes both.
    SharedShapeRig rig;
    POLYSET* set = rig.scene.CollectSelectedPolygons();
    ASSERT_NE(set, nullptr);
    set->pGroups[0].pPolygons[1].pTexCoords[0] = 0.5f;
    set->pGroups[2].pPolygons[1].bFlag1 = 0;
    EXPECT_EQ(ApplyPolySet(rig.scene, *set).polygonsChanged, 1u);
    EXPECT_EQ(rig.quad().m_TexCoords[0], 0.5f);
    EXPECT_EQ(rig.quad().m_dwFlags, 0x30u);
    FreePolySet(set);
}
