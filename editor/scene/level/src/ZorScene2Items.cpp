// The scene's placed items as the editing commands add and delete them. Each chain, its count
// and the selection are kept consistent here, so no command links or unlinks by hand.

#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <vector>

// Offsets the camera position along the view direction, scaled by distance: for example, camera
// (1,2,3), view (0,0,1) and distance 5 give (1,2,8).
void CZorScene2::PointAhead(float distance, float out[3]) const {
    for (int i = 0; i < 3; ++i)
        out[i] = m_vCameraPos[i] + distance * m_vViewDir[i];
}

void CZorScene2::ReplaceSelection(CSelectionItem* selection) {
    // The old chain is deleted before the new one is stored, so the given chain becomes the whole
    // selection.
    DeleteSelection();
    m_pSelection = selection;
}

void CZorScene2::RemoveFromSelection(const void* item) {
    CSelectionItem* node = m_pSelection;
    while (node) {
        // The next node is read first because RemoveSelectionNode may unlink the current one.
        // Every node holding the item is removed.
        CSelectionItem* next = node->m_pNext;
        if (node->GetItem() == item)
            RemoveSelectionNode(node);
        node = next;
    }
}

void CZorScene2::AddLight(CZorLight2* light, IDirect3DDevice7* device) {
    if (!light)
        return;
    // The light set is made on the first light with that device. Later devices are ignored.
    if (!m_pLightSet)
        m_pLightSet = new CLightSet(device);
    m_pLightSet->AddLight(light);
}

void CZorScene2::DeleteLight(CZorLight2* light) {
    if (!light || !m_pLightSet)
        return;
    // The selection is cleared of the light first, so no selection node still names it.
    RemoveFromSelection(light);
    m_pLightSet->RemoveLight(light);
}

void CZorScene2::AddSpawnPoint(CZorSpawnPoint2* spawnPoint) {
    if (!spawnPoint)
        return;
    // Pushes the point onto the head of the doubly linked chain.
    spawnPoint->m_pPrev = nullptr;
    spawnPoint->m_pNext = m_pSpawnPoints;
    if (m_pSpawnPoints)
        m_pSpawnPoints->m_pPrev = spawnPoint;
    m_pSpawnPoints = spawnPoint;
    ++m_nSpawnPoints;
}

void CZorScene2::DeleteSpawnPoint(CZorSpawnPoint2* spawnPoint) {
    if (!spawnPoint)
        return;
    RemoveFromSelection(spawnPoint);
    // With no previous node, the head moves only if it is this point.
    if (spawnPoint->m_pPrev)
        spawnPoint->m_pPrev->m_pNext = spawnPoint->m_pNext;
    else if (m_pSpawnPoints == spawnPoint)
        m_pSpawnPoints = spawnPoint->m_pNext;
    if (spawnPoint->m_pNext)
        spawnPoint->m_pNext->m_pPrev = spawnPoint->m_pPrev;
    // The count is guarded so it never wraps below zero.
    if (m_nSpawnPoints)
        --m_nSpawnPoints;
    spawnPoint->m_pNext = spawnPoint->m_pPrev = nullptr;
    // The point is freed here, so the caller's pointer is dead afterwards.
    delete spawnPoint;
}

void CZorScene2::AddParticleGenerator(CZorParticleGenerator* generator) {
    if (!generator)
        return;
    // Same head push as spawn points, but no count is kept.
    generator->m_pPrev = nullptr;
    generator->m_pNext = m_pParticleGenerators;
    if (m_pParticleGenerators)
        m_pParticleGenerators->m_pPrev = generator;
    m_pParticleGenerators = generator;
}

std::uint32_t CZorScene2::DeleteSelectedItems(std::uint32_t type) {
    // Only lights and spawn points are deleted. Every other type returns 0.
    if (type != SELITEM_LIGHT && type != SELITEM_SPAWNPOINT)
        return 0;
    // Gathered first: each deletion unlinks nodes from the chain being walked.
    std::vector<void*> items;
    for (CSelectionItem* node = m_pSelection; node; node = node->m_pNext)
        if (node->GetType() == type)
            items.push_back(node->GetItem());
    // Without a light set, no light is deleted and 0 is returned.
    if (type == SELITEM_LIGHT && !m_pLightSet)
        return 0;
    for (void* item : items) {
        if (type == SELITEM_LIGHT)
            DeleteLight(static_cast<CZorLight2*>(item));
        else
            DeleteSpawnPoint(static_cast<CZorSpawnPoint2*>(item));
    }
    // Counts the gathered items: two selected spawn points give 2.
    return std::uint32_t(items.size());
}
