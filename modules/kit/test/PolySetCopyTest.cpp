/*
 * Tests CopyPolySet, FreePolySetCopy and FindPolySetImage on sets built by the fixture. SampleSet
 * gives two groups that mix images, flags and a polygon without an image. ExpectSameContent
 * compares two sets field by field, comparing image references as indices because each set's
 * pointers point into its own image table. The tests check that a copy owns its arrays and
 * strings, outlives its freed source, copies again unchanged, and handles null, empty and foreign
 * inputs.
 */
#include "PolySetFixture.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

OwnedSet SampleSet() {
    // Image 2 at depth 5, transparent, with bFlag1 set through the fixture's invisible field.
    PolygonDesc flagged = Quad(5, 2);
    flagged.transparent = 1;
    flagged.invisible = 1;
    // A depth of -3 and image -1, so its pImage is null.
    PolygonDesc bare = Triangle(-3, -1);
    bare.doubleSided = 1;
    return MakeSet({{64, 64}, {32, 16}, {128, 128}},
                   {{"Wall", {Quad(0, 0), flagged}}, {"Door", {bare, Triangle(1, 1)}}});
}

void ExpectSameContent(const POLYSET& a, const POLYSET& b) {
    // The count ASSERTs end the helper before any index could run past the shorter table.
    ASSERT_EQ(a.dwImageCount, b.dwImageCount);
    ASSERT_EQ(a.dwGroupCount, b.dwGroupCount);
    for (std::uint32_t i = 0; i < a.dwImageCount; ++i) {
        SCOPED_TRACE(i);
        // Bitmaps are compared by pointer and names by content.
        EXPECT_EQ(a.pImages[i].hBitmap, b.pImages[i].hBitmap);
        EXPECT_EQ(a.pImages[i].dwWidth, b.pImages[i].dwWidth);
        EXPECT_EQ(a.pImages[i].dwHeight, b.pImages[i].dwHeight);
        EXPECT_STREQ(a.pImages[i].pszName, b.pImages[i].pszName);
        EXPECT_STREQ(a.pImages[i].pszSecondName, b.pImages[i].pszSecondName);
    }
    for (std::uint32_t g = 0; g < a.dwGroupCount; ++g) {
        const POLYGROUP& ga = a.pGroups[g];
        const POLYGROUP& gb = b.pGroups[g];
        EXPECT_STREQ(ga.pszObjectName, gb.pszObjectName);
        ASSERT_EQ(ga.dwPolygonCount, gb.dwPolygonCount);
        for (std::uint32_t r = 0; r < ga.dwPolygonCount; ++r) {
            SCOPED_TRACE(testing::Message() << "group " << g << " polygon " << r);
            const POLYREC& ra = ga.pPolygons[r];
            const POLYREC& rb = gb.pPolygons[r];
            ASSERT_EQ(ra.dwVertexCount, rb.dwVertexCount);
            EXPECT_EQ(ra.bTransparent, rb.bTransparent);
            EXPECT_EQ(ra.bDoubleSided, rb.bDoubleSided);
            EXPECT_EQ(ra.bFlag1, rb.bFlag1);
            for (std::uint32_t k = 0; k < ra.dwVertexCount * 3; ++k) {
                EXPECT_EQ(ra.pPositions[k], rb.pPositions[k]);
                EXPECT_EQ(ra.pNormals[k], rb.pNormals[k]);
            }
            for (std::uint32_t k = 0; k < ra.dwVertexCount * 2; ++k)
                EXPECT_EQ(ra.pTexCoords[k], rb.pTexCoords[k]);
            // Image pointers differ between sets, so both sides are turned into table indices. A
            // polygon without an image gives -1 on both sides.
            EXPECT_EQ(modulekit::FindPolySetImage(&a, ra.pImage), modulekit::FindPolySetImage(&b, rb.pImage));
        }
    }
}

} // namespace

TEST(PolySetCopy, CopyHoldsEverythingInItsOwnMemory) {
    OwnedSet source = SampleSet();
    POLYSET* copy = modulekit::CopyPolySet(source.set);
    ASSERT_NE(copy, nullptr);
    ExpectSameContent(*source.set, *copy);
    // Nothing but the bitmaps is shared.
    EXPECT_NE(copy->pImages, source.set->pImages);
    EXPECT_NE(copy->pImages[0].pszName, source.set->pImages[0].pszName);
    EXPECT_NE(copy->pGroups[0].pPolygons, source.set->pGroups[0].pPolygons);
    EXPECT_NE(copy->pGroups[0].pPolygons[0].pTexCoords, source.set->pGroups[0].pPolygons[0].pTexCoords);
    // The polygon of image index 2 points at the copy's third record, not the source's.
    EXPECT_EQ(copy->pGroups[0].pPolygons[1].pImage, &copy->pImages[2]);
    EXPECT_EQ(copy->pGroups[1].pPolygons[0].pImage, nullptr);
    modulekit::FreePolySetCopy(copy);
}

TEST(PolySetCopy, CopyOutlivesTheSourceAndRoundTripsLosslessly) {
    OwnedSet source = SampleSet();
    POLYSET* copy = modulekit::CopyPolySet(source.set);
    OwnedSet reference = SampleSet();
    // The editor frees its set at once after handing it over.
    modulekit::FreePolySetCopy(source.set);
    // Nulled so that OwnedSet's destructor does not free the set a second time.
    source.set = nullptr;
    ASSERT_NE(copy, nullptr);
    // Bitmaps are shared by pointer: compare against an independent twin by everything else.
    for (std::uint32_t i = 0; i < copy->dwImageCount; ++i)
        copy->pImages[i].hBitmap = reference.set->pImages[i].hBitmap;
    ExpectSameContent(*reference.set, *copy);
    // Copying the copy checks that a copy is itself valid input to CopyPolySet.
    POLYSET* again = modulekit::CopyPolySet(copy);
    ExpectSameContent(*copy, *again);
    modulekit::FreePolySetCopy(again);
    modulekit::FreePolySetCopy(copy);
}

TEST(PolySetCopy, EmptyAndForeignInputs) {
    EXPECT_EQ(modulekit::CopyPolySet(nullptr), nullptr);
    OwnedSet empty = MakeSet({}, {});
    // An empty set still copies to a non-null set with zero counts.
    POLYSET* copy = modulekit::CopyPolySet(empty.set);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->dwImageCount, 0u);
    EXPECT_EQ(copy->dwGroupCount, 0u);
    POLYIMAGE stranger{};
    // No table, or a record of another table: never an index (and never images[-1]).
    EXPECT_EQ(modulekit::FindPolySetImage(copy, &stranger), -1);
    OwnedSet sample = SampleSet();
    EXPECT_EQ(modulekit::FindPolySetImage(sample.set, &stranger), -1);
    EXPECT_EQ(modulekit::FindPolySetImage(sample.set, nullptr), -1);
    // A record of the set's own table gives its position, here 1.
    EXPECT_EQ(modulekit::FindPolySetImage(sample.set, &sample.set->pImages[1]), 1);
    modulekit::FreePolySetCopy(copy);
}
