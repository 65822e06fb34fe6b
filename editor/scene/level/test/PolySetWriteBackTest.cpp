#include "SelectionTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <platform/GamePaths.h>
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

namespace {

// One field of a polygon as the plain meaning of the write-back sees it.
struct Fields {
    std::vector<float> coords;
    bool translucent, doubleSided, invisible;
    std::string texture;
    bool operator==(const Fields&) const = default;
};

Fields FieldsOfRecord(const POLYREC& r) {
    return {std::vector<float>(r.pTexCoords, r.pTexCoords + r.dwVertexCount * 2), r.bTransparent != 0,
            r.bDoubleSided != 0, r.bFlag1 != 0, r.pImage ? TextureNameOfImage(r.pImage->pszName) : ""};
}

Fields FieldsOfPolygon(const CZorPolygon2& p, const CZorTextureList& textures) {
    const CZorTexture* texture = textures.FindById(p.m_nTextureId);
    return {std::vector<float>(p.m_TexCoords.begin(), p.m_TexCoords.end()), (p.m_dwFlags & 0x10) != 0,
            (p.m_dwFlags & 0x20) != 0, (p.m_dwFlags & 0x01) != 0, texture ? texture->m_strName : ""};
}

// The plain meaning: starting from the polygon as it was, every field that a copy holds
// differently from that takes the copy's value, copy after copy, so the last one wins.
Fields PlainWriteBack(const Fields& before, const std::vector<Fields>& copies) {
    Fields result = before;
    for (const Fields& copy : copies) {
        for (std::size_t k = 0; k < before.coords.size(); ++k)
            if (copy.coords[k] != before.coords[k])
                result.coords[k] = copy.coords[k];
        if (copy.translucent != before.translucent)
            result.translucent = copy.translucent;
        if (copy.doubleSided != before.doubleSided)
            result.doubleSided = copy.doubleSided;
        if (copy.invisible != before.invisible)
            result.invisible = copy.invisible;
        if (copy.texture != before.texture)
            result.texture = copy.texture;
    }
    return result;
}

// Texture names as the list compares them, with A-Z folded.
void ExpectSameFields(const Fields& actual, const Fields& expected) {
    EXPECT_EQ(actual.coords, expected.coords);
    EXPECT_EQ(actual.translucent, expected.translucent);
    EXPECT_EQ(actual.doubleSided, expected.doubleSided);
    EXPECT_EQ(actual.invisible, expected.invisible);
    EXPECT_TRUE(platform::equalIgnoringCase(actual.texture, expected.texture))
        << actual.texture << " / " << expected.texture;
}

} // namespace

// The write-back takes from each copy only what it changed. Against the plain meaning over
// many generated edits of the three copies of both shared polygons: any field, any number of
// copies, edits that collide on one field, and edits back to the value the polygon had.
TEST(PolySetWriteBack, EditsOfSharedCopiesArriveFieldByFieldAsThePlainMeaningSays) {
    const float pool[] = {0.0f, 0.25f, 0.5f, 1.0f, -3.75f, 1e30f};
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        std::uint32_t state = seed * 2654435761u;
        auto next = [&state](std::uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        SharedShapeRig rig;
        POLYSET* set = rig.scene.CollectSelectedPolygons();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->dwGroupCount, 3u);
        const std::uint32_t size[2] = {64, 64};
        ASSERT_NE(AddPolySetImage(set, nullptr, size, "GRAPHICS\\FLOORS\\PLANKS.RIM",
                                  "GRAPHICS\\FLOORS\\PLANKS.RIM"),
                  nullptr);
        const CZorPolygon2* polygons[2] = {rig.shape->m_pPolygons, rig.shape->m_pPolygons->m_pNext};
        Fields before[2];
        for (int r = 0; r < 2; ++r)
            before[r] = FieldsOfPolygon(*polygons[r], *rig.scene.m_pTextures);
        // Each copy edits each field of each polygon one time in three.
        std::vector<Fields> copies[2];
        for (std::uint32_t g = 0; g < 3; ++g)
            for (int r = 0; r < 2; ++r) {
                POLYREC& record = set->pGroups[g].pPolygons[r];
                ASSERT_EQ(record.dwVertexCount, polygons[r]->m_nVertexCount);
                for (std::uint32_t k = 0; k < record.dwVertexCount * 2; ++k)
                    if (next(3) == 0)
                        record.pTexCoords[k] = pool[next(std::size(pool))];
                for (std::uint8_t* flag : {&record.bTransparent, &record.bDoubleSided, &record.bFlag1})
                    if (next(3) == 0)
                        *flag = std::uint8_t(next(2));
                if (next(3) == 0)
                    record.pImage = &set->pImages[next(set->dwImageCount)];
                copies[r].push_back(FieldsOfRecord(record));
            }
        ApplyPolySet(rig.scene, *set);
        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE(r);
            const Fields expected = PlainWriteBack(before[r], copies[r]);
            const Fields actual = FieldsOfPolygon(*polygons[r], *rig.scene.m_pTextures);
            ExpectSameFields(actual, expected);
        }
        FreePolySet(set);
    }
}

namespace {

// The plain pairing: the scene walked as the set was built, each polygon's group found by a walk
// over the groups from the first, its record the group's next. Every polygon's copies in the
// order met; false when the set and the selection differ.
bool PlainPairing(const POLYSET& set, CZorScene2& scene,
                  std::map<const CZorPolygon2*, std::vector<Fields>>& copies) {
    std::vector<std::uint32_t> used(set.dwGroupCount, 0);
    for (CZorObject2* first : {scene.m_pObjects, scene.m_pModules})
        for (CZorObject2* object = first; object; object = object->m_pNext)
            for (CZorPolygon2* p = object->m_pShape ? object->m_pShape->m_pPolygons : nullptr; p;
                 p = p->m_pNext) {
                if (!object->m_bSelected && !p->m_bSelected)
                    continue;
                const char* name = object->GetName() ? object->GetName() : "";
                std::uint32_t g = 0;
                while (g < set.dwGroupCount && std::strcmp(set.pGroups[g].pszObjectName, name) != 0)
                    ++g;
                if (g == set.dwGroupCount || used[g] == set.pGroups[g].dwPolygonCount)
                    return false;
                const POLYREC& record = set.pGroups[g].pPolygons[used[g]++];
                if (record.dwVertexCount != p->m_nVertexCount)
                    return false;
                copies[p].push_back(FieldsOfRecord(record));
            }
    for (std::uint32_t g = 0; g < set.dwGroupCount; ++g)
        if (used[g] != set.pGroups[g].dwPolygonCount)
            return false;
    return true;
}

} // namespace

// Over generated scenes of many copies (shared shapes, names shared by several objects, both
// chains) and sets edited as the studio may hand them back, some with a group renamed to another
// group's name or to none of the scene's: the write-back pairs records with polygons as the
// plain walk does, refuses what it refuses, and writes what the plain meaning says.
TEST(PolySetWriteBack, ManyCopiesArePairedAsThePlainWalkPairsThem) {
    const float pool[] = {0.0f, 0.25f, 0.5f, 1.0f, -3.75f};
    int applied = 0, refused = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        leveltest::CopiesScene rig(seed);
        POLYSET* set = rig.scene.CollectSelectedPolygons();
        if (!set)
            continue;
        const std::uint32_t size[2] = {64, 64};
        ASSERT_NE(AddPolySetImage(set, nullptr, size, "GRAPHICS\\FLOORS\\PLANKS.RIM",
                                  "GRAPHICS\\FLOORS\\PLANKS.RIM"),
                  nullptr);
        for (std::uint32_t g = 0; g < set->dwGroupCount; ++g)
            for (std::uint32_t r = 0; r < set->pGroups[g].dwPolygonCount; ++r) {
                POLYREC& record = set->pGroups[g].pPolygons[r];
                for (std::uint32_t k = 0; k < record.dwVertexCount * 2; ++k)
                    if (rig.next(4) == 0)
                        record.pTexCoords[k] = pool[rig.next(std::size(pool))];
                for (std::uint8_t* flag : {&record.bTransparent, &record.bDoubleSided, &record.bFlag1})
                    if (rig.next(4) == 0)
                        *flag = std::uint8_t(rig.next(2));
                if (rig.next(4) == 0)
                    record.pImage = &set->pImages[rig.next(set->dwImageCount)];
            }
        if (set->dwGroupCount > 1 && rig.next(5) == 0) {
            // A later group takes an earlier one's name (the earlier is the one found), or a name
            // that no object has.
            POLYGROUP& renamed = set->pGroups[1 + rig.next(set->dwGroupCount - 1)];
            const char* name = rig.next(2) ? set->pGroups[0].pszObjectName : "Nobody";
            std::free(renamed.pszObjectName);
            renamed.pszObjectName = CopyPolySetText(name);
        }
        std::map<const CZorPolygon2*, Fields> before;
        for (const auto& shape : rig.shapes)
            for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
                before[p] = FieldsOfPolygon(*p, *rig.scene.m_pTextures);
        std::map<const CZorPolygon2*, std::vector<Fields>> copies;
        const bool pairs = PlainPairing(*set, rig.scene, copies);
        const PolySetWriteBack result = ApplyPolySet(rig.scene, *set);
        EXPECT_EQ(result.matched, pairs);
        (pairs ? applied : refused) += 1;
        for (const auto& [polygon, was] : before) {
            const Fields expected =
                pairs && copies.count(polygon) ? PlainWriteBack(was, copies[polygon]) : was;
            const Fields actual = FieldsOfPolygon(*polygon, *rig.scene.m_pTextures);
            ExpectSameFields(actual, expected);
        }
        FreePolySet(set);
    }
    // Both ways are taken many times.
    EXPECT_GT(applied, 150);
    EXPECT_GT(refused, 20);
}

// A coordinate whose texels the save could not write as a finite number does not reach the
// polygon; the copy's other edits do.
TEST(PolySetWriteBack, ACoordinateWhoseTexelsAreNotFiniteIsNotWritten) {
    SharedShapeRig rig;
    POLYSET* set = rig.scene.CollectSelectedPolygons();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(rig.quad().m_nTexWidth, 128);
    POLYREC& quad = set->pGroups[1].pPolygons[1];
    quad.pTexCoords[2] = 3e36f; // 3.84e38 texels
    quad.pTexCoords[3] = 1e36f; // 1.28e38 texels: a float holds it
    quad.bTransparent = 0;
    ApplyPolySet(rig.scene, *set);
    EXPECT_EQ(rig.quad().m_TexCoords[2], 1.0f);
    EXPECT_EQ(rig.quad().m_TexCoords[3], 1e36f);
    EXPECT_EQ(rig.quad().m_dwFlags & 0x10u, 0u);
    FreePolySet(set);
}

// A texture whose size would carry a coordinate that fits now past the largest float in texels
// is not given to the polygon (1e36 of 512 texels is 5.12e38); the copy's other edits arrive.
// Of 256 texels (2.56e38) it is given.
TEST(PolySetWriteBack, ATextureThatWouldMakeTexelsOverflowIsNotGiven) {
    for (const std::uint32_t width : {512u, 256u}) {
        SCOPED_TRACE(width);
        SharedShapeRig rig;
        rig.quad().m_TexCoords[2] = 1e36f;
        CZorTexture* concrete = rig.scene.m_pTextures->FindById(2);
        concrete->m_nWidth = width;
        concrete->m_nHeight = 64;
        POLYSET* set = rig.scene.CollectSelectedPolygons();
        ASSERT_NE(set, nullptr);
        POLYREC& quad = set->pGroups[0].pPolygons[1];
        quad.pImage = &set->pImages[0];
        ASSERT_STREQ(quad.pImage->pszName, "walls\\concrete.rim");
        quad.bTransparent = 0;
        const PolySetWriteBack result = ApplyPolySet(rig.scene, *set);
        EXPECT_EQ(result.texturesAdded, 0u);
        EXPECT_EQ(rig.scene.m_pTextures->Count(), 2u);
        EXPECT_EQ(rig.quad().m_nTextureId, width == 512 ? 1u : 2u);
        EXPECT_EQ(rig.quad().m_nTexWidth, width == 512 ? 128 : 256);
        EXPECT_EQ(rig.quad().m_TexCoords[2], 1e36f);
        EXPECT_EQ(rig.quad().m_dwFlags & 0x10u, 0u);
        FreePolySet(set);
    }
}
