/*
 * Keeps the editor's selection as a chain of CSelectionItem nodes, each holding one untyped scene
 * item and a type code that says how to cast it. MarkSelectionItem turns the code into a change of
 * the item's own selection state. A node clears that state when it is destroyed and also deletes
 * every node after it. The chain queries walk forward from the node they are called on.
 * MakeSelectionItemForType is the factory that InstallSelectionItemFactory registers for building
 * nodes from a type and an item.
 */
#include <scene/ZorPolygon2.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSoundObject.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>

namespace {

// The billboard of a node of types 2 to 6, else NULL.
CBillboard* BillboardOf(std::uint32_t type, void* item) {
    if (!item)
        return nullptr;
    switch (type) {
    case SELITEM_LIGHT:
    case SELITEM_LIGHT_ALT:
        return static_cast<CZorLight2*>(item);
    case SELITEM_PARTICLEGENERATOR:
        return static_cast<CZorParticleGenerator*>(item);
    case SELITEM_SOUNDOBJECT:
        return static_cast<CZorSoundObject*>(item);
    case SELITEM_SPAWNPOINT:
        return static_cast<CZorSpawnPoint2*>(item);
    default:
        return nullptr;
    }
}

} // namespace

// A polygon keeps a plain flag, an object marks all of its polygons, and the billboard kinds use
// their own SetSelected; other type codes do nothing.
void MarkSelectionItem(std::uint32_t type, void* item, bool selected) {
    if (!item)
        return;
    if (type == SELITEM_POLYGON)
        static_cast<CZorPolygon2*>(item)->m_bSelected = selected ? 1 : 0;
    else if (type == SELITEM_OBJECT)
        static_cast<CZorObject2*>(item)->SelectAllPolygons(selected);
    else if (CBillboard* billboard = BillboardOf(type, item))
        billboard->SetSelected(selected);
}

CSelectionItem::~CSelectionItem() {
    MarkSelectionItem(m_dwType, m_pItem, false);
    // The rest of the chain, one node at a time so that a long selection cannot exhaust the stack.
    CSelectionItem* next = m_pNext;
    m_pNext = nullptr;
    // Each node's link is cut before the delete, so its destructor clears only its own item and
    // returns instead of walking the chain again.
    while (next) {
        CSelectionItem* after = next->m_pNext;
        next->m_pNext = nullptr;
        delete next;
        next = after;
    }
}

void CSelectionItem::SetPolygon(CZorPolygon2* polygon, CZorObject2* owner) {
    m_pItem = polygon;
    m_pOwner = owner;
    m_dwType = SELITEM_POLYGON;
}
void CSelectionItem::SetObject(CZorObject2* object) {
    m_pItem = object;
    m_dwType = SELITEM_OBJECT;
}
void CSelectionItem::SetLight(CZorLight2* light) {
    m_pItem = light;
    m_dwType = SELITEM_LIGHT;
}
void CSelectionItem::SetParticleGenerator(CZorParticleGenerator* generator) {
    m_pItem = generator;
    m_dwType = SELITEM_PARTICLEGENERATOR;
}
void CSelectionItem::SetSoundObject(CZorSoundObject* soundObject) {
    m_pItem = soundObject;
    m_dwType = SELITEM_SOUNDOBJECT;
}
void CSelectionItem::SetSpawnPoint(CZorSpawnPoint2* spawnPoint) {
    m_pItem = spawnPoint;
    m_dwType = SELITEM_SPAWNPOINT;
}

void* CSelectionItem::GetItem() const {
    // Type codes numbered above SELITEM_SPAWNPOINT give null, whatever the node holds.
    return m_dwType <= SELITEM_SPAWNPOINT ? m_pItem : nullptr;
}

std::uint32_t CSelectionItem::CountOfType(std::uint32_t type) const {
    std::uint32_t count = 0;
    // Counting starts at this node and goes forward; nodes before it are not visited.
    for (const CSelectionItem* n = this; n; n = n->m_pNext)
        if (n->m_dwType == type)
            ++count;
    return count;
}

void CSelectionItem::Append(CSelectionItem* node) {
    // Refusing the node itself keeps the tail from linking back to the head.
    if (!node || node == this)
        return;
    CSelectionItem* last = this;
    while (last->m_pNext)
        last = last->m_pNext;
    last->m_pNext = node;
    node->m_pPrev = last;
}

bool CSelectionItem::Contains(const void* item) const {
    for (const CSelectionItem* n = this; n; n = n->m_pNext)
        if (n->m_pItem == item)
            return true;
    return false;
}

bool CSelectionItem::HitTestRay(const float start[3], const float end[3]) const {
    for (const CSelectionItem* n = this; n; n = n->m_pNext) {
        // Polygon nodes and nodes without an item are passed over. The first remaining node
        // decides the answer, and the nodes after it are not tested.
        if (n->m_dwType == SELITEM_POLYGON || n->m_dwType > SELITEM_SPAWNPOINT || !n->m_pItem)
            continue;
        if (n->m_dwType == SELITEM_OBJECT)
            return static_cast<CZorObject2*>(n->m_pItem)->HitTestRay(start, end);
        return BillboardOf(n->m_dwType, n->m_pItem)->HitTestRay(start, end);
    }
    return false;
}

CSelectionItem* MakeSelectionItemForType(std::uint32_t type, void* item) {
    if (!item)
        return nullptr;
    auto* node = new CSelectionItem();
    switch (type) {
    case SELITEM_OBJECT:
        node->SetObject(static_cast<CZorObject2*>(item));
        break;
    case SELITEM_LIGHT:
    case SELITEM_LIGHT_ALT:
        node->SetLight(static_cast<CZorLight2*>(item));
        // SetLight stores SELITEM_LIGHT, so the given code is written back to keep
        // SELITEM_LIGHT_ALT.
        node->m_dwType = type;
        break;
    case SELITEM_PARTICLEGENERATOR:
        node->SetParticleGenerator(static_cast<CZorParticleGenerator*>(item));
        break;
    case SELITEM_SOUNDOBJECT:
        node->SetSoundObject(static_cast<CZorSoundObject*>(item));
        break;
    case SELITEM_SPAWNPOINT:
        node->SetSpawnPoint(static_cast<CZorSpawnPoint2*>(item));
        break;
    default:
        // A polygon code lands here as well as unknown codes: the node is freed and null is
        // returned.
        delete node;
        return nullptr;
    }
    return node;
}

void InstallSelectionItemFactory() {
    SetSelectionItemFactory(&MakeSelectionItemForType);
}
