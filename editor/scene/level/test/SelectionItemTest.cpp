// The selection chain and the selected-polygon set.

#include "SelectionTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/PolySet.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>

using leveltest::QuadAndTriangle;

namespace {

// Lets PolySetPtr release a set through FreePolySet on every exit, including a failed ASSERT that
// returns early.
struct PolySetDeleter {
    void operator()(POLYSET* set) const { FreePolySet(set); }
};
using PolySetPtr = std::unique_ptr<POLYSET, PolySetDeleter>;

} // namespace

TEST(SelectionItem, CountsTypesAndDeselectsTheWholeChainFromItsHead) {
    CZorLight2 light1, light2;
    CZorObject2 object(nullptr);
    auto shape = QuadAndTriangle();
    object.m_pShape = shape.get();
    light1.SetSelected(true);
    light2.SetSelected(true);
    // Marks the object's polygons selected as well; deleting the chain later must clear them.
    object.SelectAllPolygons(true);

    auto* head = new CSelectionItem();
    head->SetLight(&light1);
    auto* middle = new CSelectionItem();
    middle->SetObject(&object);
    auto* last = new CSelectionItem();
    last->SetLight(&light2);
    // Appending through the head adds at the tail: last ends up after middle. Appending null
    // leaves the chain as it was.
    head->Append(middle);
    head->Append(last);
    head->Append(nullptr);
    EXPECT_EQ(last->m_pPrev, middle);
    // Counting starts at the node it is called on, so from middle only light2 is seen.
    EXPECT_EQ(head->CountOfType(SELITEM_LIGHT), 2u);
    EXPECT_EQ(middle->CountOfType(SELITEM_LIGHT), 1u);
    EXPECT_EQ(head->CountOfType(SELITEM_OBJECT), 1u);
    EXPECT_TRUE(head->Contains(&object));
    // Contains also looks only from the node onward, so light1 at the head is not found from
    // middle.
    EXPECT_FALSE(middle->Contains(&light1));
    EXPECT_EQ(head->GetItem(), &light1);

    // A light of the second light type is not counted as type 2.
    auto* alt = MakeSelectionItemForType(SELITEM_LIGHT_ALT, &light1);
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(alt->CountOfType(SELITEM_LIGHT), 0u);
    // Nulling the item keeps this delete from deselecting light1.
    alt->m_pItem = nullptr; // leave light1 selected
    delete alt;

    // Deleting the head deletes the whole chain, clearing selection on both lights, the object and
    // its polygons.
    delete head;
    EXPECT_FALSE(light1.m_bSelected);
    EXPECT_FALSE(light2.m_bSelected);
    EXPECT_EQ(object.m_bSelected, 0);
    EXPECT_EQ(shape->m_pPolygons->m_bSelected, 0);

    // A polygon node clears the polygon alone.
    shape->m_pPolygons->m_bSelected = 1;
    shape->m_pPolygons->m_pNext->m_bSelected = 1;
    auto* poly = new CSelectionItem();
    poly->SetPolygon(shape->m_pPolygons, &object);
    EXPECT_EQ(poly->GetOwner(), &object);
    delete poly;
    EXPECT_EQ(shape->m_pPolygons->m_bSelected, 0);
    EXPECT_EQ(shape->m_pPolygons->m_pNext->m_bSelected, 1);
}

TEST(SelectionItem, FactoryMakesNodesForPlacedItems) {
    // The factory must be installed before MakeSelectionItem is used; it is reset to null at the
    // end so later tests start without it.
    InstallSelectionItemFactory();
    CZorParticleGenerator generator;
    CZorSoundObject sound;
    CZorSpawnPoint2 spawn;
    CZorLight2 light;
    struct Case {
        std::uint32_t type;
        CBillboard* item;
    } cases[] = {{SELITEM_LIGHT, &light},
                 {SELITEM_PARTICLEGENERATOR, &generator},
                 {SELITEM_SOUNDOBJECT, &sound},
                 {SELITEM_SPAWNPOINT, &spawn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // GetItem is compared with the pointer to the concrete object, the same void* passed to
        // the factory.
        void* item = c.type == SELITEM_LIGHT               ? static_cast<void*>(&light)
                     : c.type == SELITEM_PARTICLEGENERATOR ? static_cast<void*>(&generator)
                     : c.type == SELITEM_SOUNDOBJECT       ? static_cast<void*>(&sound)
                                                           : static_cast<void*>(&spawn);
        CSelectionItem* node = MakeSelectionItem(c.type, item);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetType(), c.type);
        EXPECT_EQ(node->GetItem(), item);
        // Selected after the node is made, so the delete is what clears it.
        c.item->SetSelected(true);
        delete node;
        EXPECT_FALSE(c.item->m_bSelected);
    }
    // An unknown type and a null item both give no node.
    EXPECT_EQ(MakeSelectionItem(99, &light), nullptr);
    EXPECT_EQ(MakeSelectionItem(SELITEM_LIGHT, nullptr), nullptr);
    SetSelectionItemFactory(nullptr);
}

TEST(SelectionItem, RayTestUsesTheFirstNodeThatIsNoPolygon) {
    auto shape = QuadAndTriangle();
    CZorObject2 owner(nullptr);
    CZorSpawnPoint2 spawn;
    // The spawn point sits at x = 100 with radius 5; RecalcBounds brings its bounds to that
    // position before the ray tests.
    spawn.m_vPosition[0] = 100;
    spawn.m_fRadius = 5;
    spawn.RecalcBounds();
    auto* head = new CSelectionItem();
    head->SetPolygon(shape->m_pPolygons, &owner);
    const float start[3] = {100, 0, -50}, end[3] = {100, 0, 50};
    const float missStart[3] = {0, 0, -50}, missEnd[3] = {0, 0, 50};
    // The ray at x = 100 misses the quad, and a chain of polygon nodes alone reports no hit.
    EXPECT_FALSE(head->HitTestRay(start, end)); // polygons only
    auto* node = new CSelectionItem();
    node->SetSpawnPoint(&spawn);
    head->Append(node);
    EXPECT_TRUE(head->HitTestRay(start, end));
    // This ray passes the quad's corner at the origin yet reports no hit, so polygon nodes are
    // skipped even after a later node is tested.
    EXPECT_FALSE(head->HitTestRay(missStart, missEnd));
    delete head;
}

TEST(PolySet, GroupsByObjectNameAndSharesImages) {
    auto shapeA = QuadAndTriangle();
    auto shapeB = QuadAndTriangle();
    // The head of a chain deletes the rest of it.
    CZorObject2 a(nullptr);
    CZorObject2& b = *new CZorObject2(nullptr);
    CZorObject2& c = *new CZorObject2(nullptr);
    a.SetName("Crate");
    b.SetName("Crate");
    c.SetName("Door");
    a.m_pShape = shapeA.get();
    b.m_pShape = shapeB.get();
    c.m_pShape = nullptr; // a merged object without a shape
    AppendObject(&a, &b);
    AppendObject(&a, &c);

    CZorTextureList textures;
    textures.Add("walls/brick.rim", 1);
    textures.Add("walls/stone.rim", 2);
    textures.FindById(1)->m_nWidth = 64;
    textures.FindById(1)->m_nHeight = 32;
    textures.FindById(2)->m_nWidth = 128;
    textures.FindById(2)->m_nHeight = 128;

    // With nothing selected, no group is made.
    PolySetPtr none(NewPolySet());
    AddSelectedPolygonsOfChain(none.get(), &a, &textures);
    EXPECT_EQ(none->dwGroupCount, 0u);

    // The quad of a, everything of b (the object is selected), nothing of c.
    CZorPolygon2* quadA =
        shapeA->m_pPolygons->m_nVertexCount == 4 ? shapeA->m_pPolygons : shapeA->m_pPolygons->m_pNext;
    quadA->m_bSelected = 1;
    // b selected as an object adds both its polygons; with a's quad that makes 3, and one group
    // because both objects are named "Crate". c is selected but has no shape, so it adds nothing.
    b.m_bSelected = 1;
    c.m_bSelected = 1;
    PolySetPtr set(NewPolySet());
    AddSelectedPolygonsOfChain(set.get(), &a, &textures);
    ASSERT_EQ(set->dwGroupCount, 1u);
    EXPECT_STREQ(set->pGroups[0].pszObjectName, "Crate");
    ASSERT_EQ(set->pGroups[0].dwPolygonCount, 3u);
    // The two quads share the brick image and the triangles use the stone one, so only two images
    // exist.
    EXPECT_EQ(set->dwImageCount, 2u);
    const POLYREC& quad = set->pGroups[0].pPolygons[0];
    EXPECT_EQ(quad.dwVertexCount, 4u);
    EXPECT_EQ(quad.bTransparent, 1);
    EXPECT_EQ(quad.bDoubleSided, 1);
    EXPECT_EQ(quad.bFlag1, 1);
    // Positions hold 3 floats a vertex, so indices 6 and 7 are x and y of vertex 2; texture
    // coordinates hold 2, so index 5 is its v.
    EXPECT_EQ(quad.pPositions[6], 1.0f); // vertex 2 = (1, 1, 0)
    EXPECT_EQ(quad.pPositions[7], 1.0f);
    EXPECT_EQ(quad.pTexCoords[5], 1.0f);
    EXPECT_EQ(quad.vNormal[2], 1.0f);
    ASSERT_NE(quad.pImage, nullptr);
    EXPECT_STREQ(quad.pImage->pszName, "walls/brick.rim");
    EXPECT_EQ(quad.pImage->dwWidth, 64u);
    // Every record's image points inside the set's own image array.
    for (std::uint32_t r = 0; r < 3; ++r) {
        const POLYREC& rec = set->pGroups[0].pPolygons[r];
        ASSERT_NE(rec.pImage, nullptr);
        EXPECT_GE(rec.pImage, set->pImages);
        EXPECT_LT(rec.pImage, set->pImages + set->dwImageCount);
    }

    // A selected object without a shape contributes nothing and does not crash; a polygon of
    // it added directly reads zeros.
    CZorPolygon2 stray(nullptr, 0);
    stray.m_Indices = {0, 1, 2};
    stray.m_nVertexCount = 3;
    // A different object name starts a second group. With no shape, the positions read 0, and with
    // no texture list there is no image.
    EXPECT_TRUE(AddPolygonToPolySet(set.get(), &c, &stray, nullptr));
    ASSERT_EQ(set->dwGroupCount, 2u);
    EXPECT_STREQ(set->pGroups[1].pszObjectName, "Door");
    EXPECT_EQ(set->pGroups[1].pPolygons[0].pImage, nullptr);
    EXPECT_EQ(set->pGroups[1].pPolygons[0].pPositions[0], 0.0f);
}

TEST(PolySet, ImagesArePointedIntoTheCurrentArray) {
    PolySetPtr set(NewPolySet());
    auto shape = QuadAndTriangle();
    CZorObject2 object(nullptr);
    object.m_pShape = shape.get();
    CZorTextureList textures;
    textures.Add("a.rim", 1);
    textures.FindById(1)->m_nWidth = 16;
    textures.FindById(1)->m_nHeight = 16;
    // Textured, untextured (texture 2 is unknown), textured again.
    CZorPolygon2* quad =
        shape->m_pPolygons->m_nTextureId == 1 ? shape->m_pPolygons : shape->m_pPolygons->m_pNext;
    CZorPolygon2* tri = quad == shape->m_pPolygons ? shape->m_pPolygons->m_pNext : shape->m_pPolygons;
    // Quad, triangle, quad: the triangle's texture 2 is not in the list and the second quad reuses
    // the first image, so one image results.
    ASSERT_TRUE(AddPolygonToPolySet(set.get(), &object, quad, &textures));
    ASSERT_TRUE(AddPolygonToPolySet(set.get(), &object, tri, &textures));
    ASSERT_TRUE(AddPolygonToPolySet(set.get(), &object, quad, &textures));
    EXPECT_EQ(set->dwImageCount, 1u);
    // Many more images: the array moves; every record still names its own texture.
    const std::uint32_t size[2] = {8, 8};
    // 200 additions make the image array move; the records added earlier are checked after this.
    for (int i = 0; i < 200; ++i) {
        const std::string name = "extra" + std::to_string(i);
        ASSERT_NE(AddPolySetImage(set.get(), nullptr, size, name.c_str(), name.c_str()), nullptr);
    }
    // Names compare without regard to case; a different size is a different image.
    EXPECT_EQ(AddPolySetImage(set.get(), nullptr, size, "EXTRA7", "extra7"), &set->pImages[8]);
    const std::uint32_t other[2] = {8, 16};
    EXPECT_NE(AddPolySetImage(set.get(), nullptr, other, "extra7", "extra7"), &set->pImages[8]);
    const POLYGROUP& group = set->pGroups[0];
    ASSERT_EQ(group.dwPolygonCount, 3u);
    // After the array moved, the records point into the current array, not the old one.
    EXPECT_EQ(group.pPolygons[0].pImage, &set->pImages[0]);
    EXPECT_EQ(group.pPolygons[1].pImage, nullptr);
    EXPECT_EQ(group.pPolygons[2].pImage, &set->pImages[0]);
    EXPECT_STREQ(group.pPolygons[2].pImage->pszName, "a.rim");
    // Freeing a null set is accepted.
    FreePolySet(nullptr);
}
