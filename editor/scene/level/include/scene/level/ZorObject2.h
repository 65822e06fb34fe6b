#pragma once

// One placed instance of a shape. An object whose flags carry OBJFLAG_MODULE is a module: a
// section of the level with its visual and adjacent module lists. Each object keeps its
// polygons in two world-space vertex buffers (filled, and outlines) built from its shape.

#include <Treeloom.h>
#include <cstdint>
#include <platform/D3DX.h>
#include <scene/BoundedObject.h>
#include <scene/NamedListItem.h>
#include <vector>

struct IDirect3DDevice7;
struct IDirect3DVertexBuffer7;
struct IMPORTMESH;
class CSelectionItem;
class CZorPolygon2;
class CZorShape;
class CZorStrategy;
class CZorTextureList;
class CZorPlacedObjectLight2;

inline constexpr std::uint32_t OBJFLAG_BASE = 0x100;
inline constexpr std::uint32_t OBJFLAG_MODULE = 0x200;
inline constexpr std::uint32_t OBJFLAG_PLACED_OBJECT = 0x400;
inline constexpr std::uint32_t MODULE_FLAG_DRAW_SKY = 0x20000000u;
inline constexpr std::uint32_t MODULE_FLAG_AIRDUCT = 0x80000000u;

// The vertex colour of an object without vertex intensities.
inline constexpr std::uint32_t kDefaultVertexColour = 0xFF7F7F7Fu;

class CZorObject2;

// A module that can be seen from a module (16 bytes in memory).
struct VISUALMODULE {
    std::uint32_t dwId = 0;
    CZorObject2* pObject = nullptr; // resolved when the level is linked
    std::uint32_t dwWordA = 0;
    std::uint32_t dwWordB = 0;
};

// A neighbouring module with its entry point.
struct ADJACENTMODULE {
    std::uint32_t dwId = 0;
    CZorObject2* pObject = nullptr; // resolved when the level is linked
    std::uint32_t dwEntryWord = 0;
    float vEntryPoint[3] = {0, 0, 0};
};

class CZorObject2 : public CNamedListItem<CZorObject2>, public CBoundedObject {
public:
    explicit CZorObject2(IDirect3DDevice7* device);
    // The object of an imported mesh: its name, position and orientation (the four words behind
    // the position), the shape's identifier as object and shape identifier, version 1, and
    // flagged as a module or a placed object.
    CZorObject2(IDirect3DDevice7* device, CZorShape* shape, const IMPORTMESH* mesh, bool asModule);
    // Deletes what the object owns, then the rest of its chain.
    ~CZorObject2() override;
    // Objects come from one pool (see SlabPool): a level's objects lie together in memory, so
    // that the walks over every object (picking, drawing) do not stall at each one.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;

    virtual void Reserved() {}
    // The RBOBJECT folder; the argument is handed on to the strategy's writer. NULL on failure.
    virtual RIFITEM* WriteChunks(void* argument = nullptr);
    // Reads an RBOBJECT folder; false when it has no OBJHEAD1.
    virtual bool ReadChunks(RIFITEM* item);
    // Rebuilds both world-space vertex buffers from the shape and recomputes the box.
    virtual void BuildVertexBuffer();
    // The two halves of BuildVertexBuffer, for rebuilding many objects at once: the buffers are
    // made and the world matrix set on the device, one object after another (false when there is
    // nothing to fill), then filled, which touches nothing but this object's own buffers and
    // box, so that objects can be filled side by side on several threads.
    bool PrepareVertexBuffers();
    void FillVertexBuffers();

    void RecalcBounds() override;
    bool HitTestRay(const float start[3], const float end[3]) override;
    bool HitTestBox(const float upper[3], const float lower[3]) override;

    // Picking: a ray through the polygons (a chain of polygon nodes with SEL_POLYGONS, one
    // object node with SEL_OBJECTS) and a rubber band given by its four corners in order.
    CSelectionItem* PickRay(const float start[3], const float end[3], std::uint32_t flags);
    CSelectionItem* HitTestSelectionVolume(const float corners[4][3], const float* viewDirection,
                                           std::uint32_t flags);

    // Drawing (ZorObject2Draw.cpp). The camera and view direction do not change what is drawn.
    void Render(std::uint32_t flags, const float camera[3], const float viewDirection[3]);
    void RenderPolygon(CZorPolygon2* polygon, std::uint32_t flags, const float camera[3],
                       const float viewDirection[3]);
    // A game-mode frame: texture animation, drawing and the frame counters.
    void RenderGame(std::uint32_t flags, std::uint32_t elapsedMicroseconds);
    // The distance-sorted draw list, nearest first: SetSortDistance starts an entry,
    // InsertSorted (called on the head) links one in, RenderSorted draws from this entry on.
    void SetSortDistance(const float camera[3]);
    void InsertSorted(CZorObject2* object);
    void RenderSorted(const float camera[3], const float viewDirection[3], bool forward, std::uint32_t flags);

    // For this object and every following object of its chain.
    void SetDevice(IDirect3DDevice7* device);
    void MoveBy(float dx, float dy, float dz);
    CZorObject2* FindById(std::uint32_t id);
    std::uint32_t SelectAllPolygons(bool on);
    CZorObject2* FindModuleAt(const float point[3]);
    void GetVisualModulesBounds(float upper[3], float lower[3]) const;
    // The box game mode draws in while this module is current: its own box and its visual
    // modules' boxes. The detection never lists a module as visible from itself, so the
    // visual modules alone would leave out everything standing in the module.
    void GetDrawnRegionBounds(float upper[3], float lower[3]) const;
    // A sphere that holds the whole object as placed: centred on its box, reaching its corners.
    // Without a box (no vertices built) the position and the shape's radius.
    void GetBoundingSphere(float centre[3], float& radius) const;
    // Counts the changes of what any object's bounding sphere is made from: its box, rebuilt
    // with its buffers after a move, a turn, a shape or vertex edit or a new device. A scene
    // refreshes its culling spheres only when the count moved since it last did.
    static std::uint64_t PlacementChanges();
    // Called wherever a box or placement changes.
    static void NotePlacementChange();

    bool IsModule() const { return (m_dwFlags & OBJFLAG_MODULE) != 0; }
    // Replaces the vertex intensities (NULL or 0 clears them).
    void SetVertexIntensities(const std::uint32_t* colours, std::uint32_t count);
    void SetVisualModules(const VISUALMODULE* entries, std::uint32_t count);
    void SetAdjacentModules(const ADJACENTMODULE* entries, std::uint32_t count);
    // Takes ownership of the strategy (the old one is deleted).
    void SetStrategy(CZorStrategy* strategy);
    // Takes ownership of the placed light (the old one is unregistered and deleted).
    void SetPlacedLight(CZorPlacedObjectLight2* light);

    // Where polygon `index` (in chain order) starts in each buffer.
    static std::uint32_t OutlineStart(std::uint32_t vertexStart, std::uint32_t index) {
        return vertexStart + index;
    }

    CZorTextureList* m_pTextureList = nullptr;
    IDirect3DVertexBuffer7* m_pVertexBuffer = nullptr;
    IDirect3DVertexBuffer7* m_pOutlineBuffer = nullptr;
    // Per polygon (chain order), 1 when a later polygon's outline is the very same; empty when
    // none is. Built with the outline buffer.
    std::vector<std::uint8_t> m_OutlineRepeatedLater;
    std::uint32_t m_nVertexCount = 0;
    CZorPlacedObjectLight2* m_pPlacedLights = nullptr; // owned, at most one
    CZorShape* m_pShape = nullptr;
    std::uint32_t m_dwObjectId = 0;
    std::uint32_t m_dwFlags = 0;
    std::uint32_t m_dwShapeId = 0;
    std::uint32_t m_dwVersion = 0;
    float m_vPosition[3] = {0, 0, 0};
    float m_qOrientation[4] = {0, 0, 0, 1};
    std::uint32_t* m_pVertexIntensities = nullptr; // owned
    std::uint32_t m_dwModuleFlags = 0;
    D3DXMATRIX m_mWorld;
    CZorStrategy* m_pStrategy = nullptr; // owned
    float m_fDistance = 0;
    std::uint8_t m_bSortMark = 0;
    CZorObject2* m_pSortPrev = nullptr;
    CZorObject2* m_pSortNext = nullptr;
    // The game frame that last drew this module (CZorScene2::RenderGame), so that a module
    // listed more than once is drawn once a frame.
    std::uint64_t m_qwDrawnInFrame = 0;
    IDirect3DDevice7* m_pDevice = nullptr;
    std::uint32_t m_nIntensityCount = 0;
    std::int32_t m_nAcousticA = -1;
    float m_fAcousticB = -1.0f;
    std::uint8_t m_bSelected = 0;
    std::uint8_t m_bShown = 1;
    std::uint32_t m_nVisualCount = 0;
    VISUALMODULE* m_pVisualModules = nullptr; // owned
    std::uint32_t m_nAdjacentCount = 0;
    ADJACENTMODULE* m_pAdjacentModules = nullptr; // owned

private:
    void ReleaseBuffers();
    // Whether this drawing may leave out the outlines repeated later (see OutlineRepeats.h):
    // never while one of the polygons is selected, as it is drawn in another colour.
    bool SkipsRepeatedOutlines(std::uint32_t flags) const;
    void DeletePlacedLight();
};

// Links `object` behind the last object of the chain `member` belongs to.
void AppendObject(CZorObject2* member, CZorObject2* object);
