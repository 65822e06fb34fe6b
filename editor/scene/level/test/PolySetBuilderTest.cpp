// Collecting the selected-polygon set through the builder (groups found through a table, arrays
// grown ahead) against the plain way: AddPolygonToPolySet for each selected polygon in turn,
// each group found by a walk over the groups.

#include "SelectionTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <scene/level/PolySet.h>
#include <scene/level/ZorScene2.h>

namespace {

POLYSET* PlainCollection(CZorScene2& scene) {
    POLYSET* set = NewPolySet();
    for (CZorObject2* first : {scene.m_pObjects, scene.m_pModules})
        for (CZorObject2* object = first; object; object = object->m_pNext) {
            if (!object->m_pShape)
                continue;
            for (CZorPolygon2* p = object->m_pShape->m_pPolygons; p; p = p->m_pNext) {
                if (object->m_bSelected || p->m_bSelected) {
                    EXPECT_TRUE(AddPolygonToPolySet(set, object, p, scene.m_pTextures));
                }
            }
        }
    return set;
}

std::ptrdiff_t ImageIndex(const POLYSET& set, const POLYREC& record) {
    return record.pImage ? record.pImage - set.pImages : -1;
}

bool SameFloats(const float* a, const float* b, std::size_t count) {
    return std::memcmp(a, b, count * sizeof(float)) == 0;
}

void ExpectSameSet(const POLYSET& actual, const POLYSET& expected) {
    ASSERT_EQ(actual.dwImageCount, expected.dwImageCount);
    for (std::uint32_t i = 0; i < expected.dwImageCount; ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i);
        const POLYIMAGE& a = actual.pImages[i];
        const POLYIMAGE& e = expected.pImages[i];
        EXPECT_EQ(a.hBitmap, e.hBitmap);
        EXPECT_EQ(a.dwWidth, e.dwWidth);
        EXPECT_EQ(a.dwHeight, e.dwHeight);
        EXPECT_STREQ(a.pszName, e.pszName);
        EXPECT_STREQ(a.pszSecondName, e.pszSecondName);
    }
    ASSERT_EQ(actual.dwGroupCount, expected.dwGroupCount);
    for (std::uint32_t g = 0; g < expected.dwGroupCount; ++g) {
        SCOPED_TRACE(testing::Message() << "group " << g);
        const POLYGROUP& a = actual.pGroups[g];
        const POLYGROUP& e = expected.pGroups[g];
        EXPECT_STREQ(a.pszObjectName, e.pszObjectName);
        ASSERT_EQ(a.dwPolygonCount, e.dwPolygonCount);
        for (std::uint32_t r = 0; r < e.dwPolygonCount; ++r) {
            SCOPED_TRACE(testing::Message() << "record " << r);
            const POLYREC& ar = a.pPolygons[r];
            const POLYREC& er = e.pPolygons[r];
            ASSERT_EQ(ar.dwVertexCount, er.dwVertexCount);
            EXPECT_EQ(ar.bTransparent, er.bTransparent);
            EXPECT_EQ(ar.bDoubleSided, er.bDoubleSided);
            EXPECT_EQ(ar.bFlag1, er.bFlag1);
            EXPECT_EQ(ar.bZero, er.bZero);
            EXPECT_EQ(ar.dwZero, er.dwZero);
            EXPECT_TRUE(SameFloats(ar.vNormal, er.vNormal, 3));
            EXPECT_TRUE(SameFloats(ar.pPositions, er.pPositions, er.dwVertexCount * 3));
            EXPECT_TRUE(SameFloats(ar.pNormals, er.pNormals, er.dwVertexCount * 3));
            EXPECT_TRUE(SameFloats(ar.pTexCoords, er.pTexCoords, er.dwVertexCount * 2));
            EXPECT_EQ(ImageIndex(actual, ar), ImageIndex(expected, er));
        }
    }
}

} // namespace

// Over generated scenes: copies of shared shapes in objects and modules, names shared by several
// objects (and across the two chains), objects without a shape or a name, polygons selected in
// the shape and whole objects selected.
TEST(PolySetBuilder, CollectsExactlyWhatThePlainWayCollects) {
    int nonEmpty = 0, sharedGroups = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        leveltest::CopiesScene rig(seed);
        POLYSET* collected = rig.scene.CollectSelectedPolygons();
        POLYSET* plain = PlainCollection(rig.scene);
        if (!plain->dwGroupCount && !plain->dwImageCount) {
            EXPECT_EQ(collected, nullptr);
        } else {
            ASSERT_NE(collected, nullptr);
            ExpectSameSet(*collected, *plain);
            ++nonEmpty;
            std::uint32_t records = 0;
            for (std::uint32_t g = 0; g < plain->dwGroupCount; ++g)
                records += plain->pGroups[g].dwPolygonCount;
            sharedGroups += records > plain->dwGroupCount * 2;
        }
        FreePolySet(collected);
        FreePolySet(plain);
    }
    // The cases reach what they are for: sets, and groups holding the polygons of several objects.
    EXPECT_GT(nonEmpty, 200);
    EXPECT_GT(sharedGroups, 50);
}

// A set that the builder grew ahead is still one that the plain steps continue: more images
// (the image array moves) and more polygons keep every record on its own image.
TEST(PolySetBuilder, ASetItBuiltTakesMorePolygonsAndImagesTheSameWay) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        leveltest::CopiesScene rig(seed);
        POLYSET* collected = rig.scene.CollectSelectedPolygons();
        POLYSET* plain = PlainCollection(rig.scene);
        if (!collected) {
            FreePolySet(plain);
            continue;
        }
        const std::uint32_t size[2] = {8, 8};
        for (int i = 0; i < 50; ++i) {
            const std::string name = "extra" + std::to_string(i);
            for (POLYSET* set : {collected, plain})
                ASSERT_NE(AddPolySetImage(set, nullptr, size, name.c_str(), name.c_str()), nullptr);
        }
        // The builder picks up where a set stands: the scene's selection once more, onto both.
        AddSelectedPolygonsOfChain(collected, rig.scene.m_pObjects, rig.scene.m_pTextures);
        for (CZorObject2* object = rig.scene.m_pObjects; object; object = object->m_pNext)
            for (CZorPolygon2* p = object->m_pShape ? object->m_pShape->m_pPolygons : nullptr; p;
                 p = p->m_pNext) {
                if (object->m_bSelected || p->m_bSelected) {
                    ASSERT_TRUE(AddPolygonToPolySet(plain, object, p, rig.scene.m_pTextures));
                }
            }
        ExpectSameSet(*collected, *plain);
        FreePolySet(collected);
        FreePolySet(plain);
    }
}
