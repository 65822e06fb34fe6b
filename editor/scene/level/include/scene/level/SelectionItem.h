#pragma once

// One node of the scene's selection chain: a polygon (with the object it belongs to), an
// object or module, a light, a particle generator, a sound object or a spawn point.
// Deleting a node deselects its item and deletes the rest of the chain after it.

#include <cstdint>

class CZorPolygon2;
class CZorObject2;
class CZorLight2;
class CZorParticleGenerator;
class CZorSoundObject;
class CZorSpawnPoint2;

inline constexpr std::uint32_t SELITEM_POLYGON = 0;
inline constexpr std::uint32_t SELITEM_OBJECT = 1;
// A second light type: treated as a light everywhere, made by nothing.
inline constexpr std::uint32_t SELITEM_LIGHT_ALT = 3;
inline constexpr std::uint32_t SELITEM_NONE = 0xFFFFFFFFu;

class CSelectionItem {
public:
    CSelectionItem() = default;
    virtual ~CSelectionItem();
    CSelectionItem(const CSelectionItem&) = delete;
    CSelectionItem& operator=(const CSelectionItem&) = delete;

    void SetPolygon(CZorPolygon2* polygon, CZorObject2* owner);
    void SetObject(CZorObject2* object);
    void SetLight(CZorLight2* light);
    void SetParticleGenerator(CZorParticleGenerator* generator);
    void SetSoundObject(CZorSoundObject* soundObject);
    void SetSpawnPoint(CZorSpawnPoint2* spawnPoint);

    // The item for types 0 to 6, else NULL.
    void* GetItem() const;
    std::uint32_t GetType() const { return m_dwType; }
    CZorObject2* GetOwner() const { return m_pOwner; }
    // The number of nodes of `type` from this node to the end of the chain.
    std::uint32_t CountOfType(std::uint32_t type) const;
    // Links `node` behind the last node of the chain (NULL is ignored).
    void Append(CSelectionItem* node);
    bool Contains(const void* item) const;
    // The ray test of the first node that is not a polygon; false for a chain of polygons.
    bool HitTestRay(const float start[3], const float end[3]) const;

    void* m_pItem = nullptr;
    CZorObject2* m_pOwner = nullptr;
    CSelectionItem* m_pNext = nullptr;
    CSelectionItem* m_pPrev = nullptr;
    std::uint32_t m_dwType = SELITEM_NONE;
};

// Marks an item of a node's type as selected or not: a polygon, all polygons of an object, or a
// placed item's billboard. Other types are ignored.
void MarkSelectionItem(std::uint32_t type, void* item, bool selected);
// Makes a node for a picked placed item (the items' selection hook); NULL for an unknown type.
CSelectionItem* MakeSelectionItemForType(std::uint32_t type, void* item);
// Installs MakeSelectionItemForType as the placed items' selection hook.
void InstallSelectionItemFactory();
