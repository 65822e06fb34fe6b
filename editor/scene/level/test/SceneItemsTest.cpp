// The scene's own operations on placed items: adding and deleting lights, spawn points and
// particle generators keeps every chain linked both ways, the spawn-point count equal to the
// chain, and the selection free of anything deleted.

#include <gtest/gtest.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <vector>

namespace {

// The chain from its head, checked to be linked back the same way.
template <class T> std::vector<T*> Chain(T* head) {
    std::vector<T*> items;
    T* previous = nullptr;
    for (T* item = head; item; item = item->m_pNext) {
        EXPECT_EQ(item->m_pPrev, previous);
        items.push_back(item);
        previous = item;
    }
    return items;
}

// Collects the item each selection node wraps, as void*, so lights, spawn points and generators
// can be compared in one vector.
std::vector<void*> Selected(const CZorScene2& scene) {
    std::vector<void*> items;
    for (CSelectionItem* node = scene.m_pSelection; node; node = node->m_pNext)
        items.push_back(node->GetItem());
    return items;
}

// An empty selection takes the node as its head; otherwise the node is handed to the current
// head's Append.
void Select(CZorScene2& scene, CSelectionItem* node) {
    if (scene.m_pSelection)
        scene.m_pSelection->Append(node);
    else
        scene.m_pSelection = node;
}

// Marks the spawn point selected and also gives it a selection node, so the tests can check both
// the flag and the node list.
CZorSpawnPoint2* SelectedSpawnPoint(CZorScene2& scene) {
    auto* spawnPoint = new CZorSpawnPoint2;
    scene.AddSpawnPoint(spawnPoint);
    spawnPoint->SetSelected(true);
    auto* node = new CSelectionItem;
    node->SetSpawnPoint(spawnPoint);
    Select(scene, node);
    return spawnPoint;
}

} // namespace

TEST(SceneItems, SpawnPointsKeepTheirChainCountAndSelection) {
    CZorScene2 scene(nullptr);
    CZorSpawnPoint2* a = SelectedSpawnPoint(scene);
    CZorSpawnPoint2* b = SelectedSpawnPoint(scene);
    CZorSpawnPoint2* c = SelectedSpawnPoint(scene);
    // Each AddSpawnPoint puts the new point at the head, so adding a, b, then c gives the order c,
    // b, a.
    EXPECT_EQ(Chain(scene.m_pSpawnPoints), (std::vector<CZorSpawnPoint2*>{c, b, a}));
    EXPECT_EQ(scene.m_nSpawnPoints, 3u);

    // The middle one, the head, then the last: every position in the chain.
    const struct {
        CZorSpawnPoint2* gone;
        std::vector<CZorSpawnPoint2*> left;
    } steps[] = {{b, {c, a}}, {c, {a}}, {a, {}}};
    for (const auto& step : steps) {
        scene.DeleteSpawnPoint(step.gone);
        EXPECT_EQ(Chain(scene.m_pSpawnPoints), step.left);
        EXPECT_EQ(scene.m_nSpawnPoints, step.left.size());
        // Each spawn point has exactly one selection node here, so the selection size must match
        // the number left.
        EXPECT_EQ(Selected(scene).size(), step.left.size()) << "the deleted one left the selection";
    }
    EXPECT_EQ(scene.m_pSelection, nullptr);
}

TEST(SceneItems, DeletingTheSelectedItemsOfOneTypeLeavesTheOthers) {
    CZorScene2 scene(nullptr);
    auto* light = new CZorLight2;
    scene.AddLight(light, nullptr);
    // If the first AddLight created no light set, the test stops here rather than reaching
    // GetFirstLight on a null set.
    ASSERT_NE(scene.m_pLightSet, nullptr) << "made for the first light";
    auto* kept = new CZorLight2;
    scene.AddLight(kept, nullptr);
    auto* lightNode = new CSelectionItem;
    lightNode->SetLight(light);
    Select(scene, lightNode);
    CZorSpawnPoint2* spawnPoint = SelectedSpawnPoint(scene);

    // The scene holds no particle generator at this point, so zero is the count returned for that
    // type.
    EXPECT_EQ(scene.DeleteSelectedItems(SELITEM_PARTICLEGENERATOR), 0u) << "not a deletable type";
    // Only the light with a selection node is deleted; the second light has none and stays in the
    // set.
    EXPECT_EQ(scene.DeleteSelectedItems(SELITEM_LIGHT), 1u);
    EXPECT_EQ(Chain(scene.m_pLightSet->GetFirstLight()), (std::vector<CZorLight2*>{kept}));
    EXPECT_EQ(Selected(scene), (std::vector<void*>{spawnPoint}));
    // No selected light remains, so a repeated call deletes nothing and returns zero.
    EXPECT_EQ(scene.DeleteSelectedItems(SELITEM_LIGHT), 0u);
    EXPECT_EQ(scene.DeleteSelectedItems(SELITEM_SPAWNPOINT), 1u);
    EXPECT_EQ(scene.m_pSpawnPoints, nullptr);
    EXPECT_EQ(scene.m_nSpawnPoints, 0u);
    EXPECT_EQ(scene.m_pSelection, nullptr);
}

TEST(SceneItems, ReplacingTheSelectionDeselectsTheOldOne) {
    CZorScene2 scene(nullptr);
    CZorSpawnPoint2* old = SelectedSpawnPoint(scene);
    ASSERT_TRUE(old->m_bSelected);
    auto* generator = new CZorParticleGenerator;
    scene.AddParticleGenerator(generator);
    auto* node = new CSelectionItem;
    node->SetParticleGenerator(generator);
    // The old spawn point's selected flag is cleared, and the new node becomes the whole
    // selection.
    scene.ReplaceSelection(node);
    EXPECT_FALSE(old->m_bSelected);
    EXPECT_EQ(Selected(scene), (std::vector<void*>{generator}));
    EXPECT_EQ(Chain(scene.m_pParticleGenerators), (std::vector<CZorParticleGenerator*>{generator}));
}

TEST(SceneItems, PointAheadFollowsTheViewDirection) {
    CZorScene2 scene(nullptr);
    // With the camera at (100, -200, 300) and the unit direction (0.6, 0, 0.8), a point 1000 ahead
    // is (100 + 600, -200, 300 + 800) = (700, -200, 1100).
    scene.m_vCameraPos[0] = 100;
    scene.m_vCameraPos[1] = -200;
    scene.m_vCameraPos[2] = 300;
    scene.m_vViewDir[0] = 0.6f;
    scene.m_vViewDir[1] = 0;
    scene.m_vViewDir[2] = 0.8f;
    float at[3];
    scene.PointAhead(1000, at);
    EXPECT_FLOAT_EQ(at[0], 700);
    EXPECT_FLOAT_EQ(at[1], -200);
    EXPECT_FLOAT_EQ(at[2], 1100);
}
