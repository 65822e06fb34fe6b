#pragma once

#include <Treeloom.h>
#include <cstdint>
#include <memory>
#include <scene/BoundedObject.h>
#include <scene/NamedListItem.h>
#include <string>
#include <vector>

struct IDirect3DDevice7;
struct IMPORTMESH;
class CZorPolygon2;
class CZorTextureList;

// The morph data of FRMMORPH: two words carried unchanged and the pairs.
struct SHAPEMORPHDATA {
    std::uint32_t dwWordA = 0;
    std::uint32_t dwWordB = 0;
    std::vector<std::uint32_t> pairs; // two words per pair
};

// A mesh that objects and modules reference by identifier: vertices with normals, a chain of
// polygons grouped by texture, optional morph sub-shapes and the texture names it brings.
// Reads and writes the REBSHAPE (or SUBSHAPE) folder; the device is only kept for the
// device resources of others, so a shape reads and writes without one.
class CZorShape : public CNamedListItem<CZorShape>, public CBoundedObject {
public:
    // Sub-shapes nest inside sub-shapes only as deep as this: a level that nests deeper is
    // hostile or broken, and reading it would otherwise recurse without bound. Such a shape is
    // refused as a whole, with a message on the debug output.
    static constexpr unsigned kMaxSubShapeDepth = 32;

    explicit CZorShape(IDirect3DDevice7* device);
    // Deletes the rest of the chain first, then everything the shape owns.
    ~CZorShape() override;

    virtual void ComputeRadius();
    virtual void ComputeCentre();
    virtual RIFITEM* Write(bool isSubShape);
    // The folder Write makes, with the same chunks in the same places but every leaf empty:
    // what a save would keep of the shape, at a fraction of the cost.
    RIFITEM* WriteChunkNames(bool isSubShape);
    virtual bool Read(RIFITEM* item, bool isSubShape);
    virtual CZorShape* FindById(std::uint32_t id);
    virtual bool AddPolygon(CZorPolygon2* polygon);

    void RecalcBounds() override { ComputeBounds(); }
    bool HitTestRay(const float*, const float*) override { return false; }
    bool HitTestBox(const float*, const float*) override { return false; }

    // The box over all vertices; (0, 0, 0) for both corners when there are none.
    void ComputeBounds();
    void RemapTextureIds();
    // Brings each texture's polygons together in the chain, the runs in the order of their first
    // polygon and each run in chain order, here and in the sub-shapes. The chain is linked that
    // way as it is read; identifiers changed after (a shape's own list mapped onto the level's,
    // a picture named twice folded) can split a run, and a save would then read back reordered.
    void GroupPolygonsByTexture();
    void SetDevice(IDirect3DDevice7* device);
    bool CreateFromMesh(IMPORTMESH* mesh, std::uint32_t id);
    // Every polygon takes the size of the texture the list holds under its identifier
    // (CZorPolygon2::FollowTextureSize): after a load or a merge, the texels read become
    // normalised for polygons of type 7 or above whose texture the list knows, the others stay
    // as read at 128 x 128; after the list changed, the sizes follow its pictures.
    void LinkTextures(const CZorTextureList* textures);

    bool HasBmpList() const { return !m_BmpList.empty(); }
    const std::vector<std::uint8_t>& BmpList() const { return m_BmpList; }
    std::uint32_t CountPolygons() const;
    // The texture coordinate sets Write gives this shape (its own polygons, not its
    // sub-shapes'): equal sets counted once, as the writer shares them. Write refuses a shape
    // holding more than CUvSetChain::kMaxSets.
    std::uint32_t CountCoordinateSets() const;

    IDirect3DDevice7* m_pDevice = nullptr;
    std::uint32_t m_dwShapeId = 0;
    std::uint32_t m_dwHeader = 0;
    std::uint32_t m_nVertexCount = 0;
    std::uint32_t m_nPolygonCount = 0;
    float m_fRadius = 1.0f;
    float m_vCentre[3] = {0, 0, 0};
    std::uint32_t m_dwMarker = 0;
    std::vector<std::string> m_TextureNames;
    std::vector<float> m_Vertices; // x, y, z per vertex
    std::vector<float> m_Normals;  // x, y, z per vertex
    std::unique_ptr<SHAPEMORPHDATA> m_pMorph;
    std::vector<CZorShape*> m_SubShapes; // owned
    CZorPolygon2* m_pPolygons = nullptr;
    std::vector<std::uint32_t> m_RemapTable; // old id << 16 | new id, one per BMPLSTST entry
    std::vector<std::uint8_t> m_BmpList;     // copy of the BMPLSTST payload

    // Whether the marker word came from a SHPHEAD1 (it is then written back as read).
    bool m_bMarkerFromFile = false;

private:
    struct TooDeep {};
    bool ReadChunks(RIFITEM* item, bool isSubShape);
    RIFITEM* WriteTree(bool isSubShape, bool payloads);

    unsigned m_nSubShapeDepth = 0; // 0 for a shape of the level, 1 for its sub-shapes, ...
};
