#pragma once

#include <cstdint>
#include <memory>
#include <platform/ByteReader.h>
#include <scene/InlineVector.h>
#include <scene/NamedListItem.h>
#include <vector>

struct IDirect3DDevice7;
struct IDirect3DVertexBuffer7;
struct IMPORTMESH;
class CZorShape;
class CZorTexture;
class CZorTextureList;
class CDataBuffer;
class CUvSetChain;

struct TEXANIMSEQUENCE;

// One frame of a texture animation: start time (cumulative over every frame of every
// sequence of the polygon), texture, and a normalised (u, v) pair per polygon vertex.
struct TEXANIMFRAME {
    TEXANIMSEQUENCE* pSequence = nullptr;
    std::uint32_t dwStartTime = 0;
    std::uint32_t dwTextureId = 0;
    float uv[6][2] = {};
};

// One sequence: rate (frames per second, 16.16), flags (0x80000000: no interpolation), frames.
struct TEXANIMSEQUENCE {
    std::unique_ptr<TEXANIMFRAME[]> pFrames;
    std::uint32_t dwRate = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwFrameCount = 0;
    std::uint32_t dwReserved[2] = {};
};

inline constexpr std::uint32_t POLYFLAG_INVISIBLE = 0x01;
inline constexpr std::uint32_t POLYFLAG_NOLIGHTING = 0x02;
inline constexpr std::uint32_t POLYFLAG_TRANSLUCENT = 0x10;
inline constexpr std::uint32_t POLYFLAG_DOUBLESIDED = 0x20;
inline constexpr std::uint32_t TEXANIM_NO_INTERPOLATION = 0x80000000u;

// A polygon of a shape: three or four vertices (indices into the shape's vertex array, held
// at full width) with their texture coordinates, a normal, and an optional texture animation.
class CZorPolygon2 : public CNamedListItem<CZorPolygon2> {
public:
    CZorPolygon2(IDirect3DDevice7* device, std::uint32_t index);
    ~CZorPolygon2() override;
    // Polygons come from one pool (see SlabPool): a shape's polygons lie together in memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* polygon, std::size_t size) noexcept;

    virtual void Reserved() {}
    // Advances the animation clock and writes the interpolated coordinates into the polygon's
    // records (36 bytes each, u at 28 and v at 32) of the vertex buffer from firstVertex on.
    virtual void AnimateTexture(IDirect3DVertexBuffer7* buffer, std::uint32_t firstVertex,
                                std::uint32_t elapsedMicroseconds);
    // This polygon or the first following one with that index; NULL at the end.
    virtual CZorPolygon2* FindByIndex(std::uint32_t index);

    // Fills the polygon from one 36-byte face record of SHPPOLYS. The indices are checked
    // against the shape's vertex count and the normal number against `normalCount`; a bad
    // one makes the result false. Coordinates are kept in texels as read.
    bool InitFromFace(CZorShape* shape, const std::uint8_t* face, const float* polygonNormals,
                      std::uint32_t normalCount, const std::vector<std::vector<float>>& uvSets);
    // Fills the polygon from face `faceNumber` of an imported mesh (see CZorShape::CreateFromMesh).
    bool InitFromShapePolygon(CZorShape* shape, std::uint32_t faceNumber, const IMPORTMESH* mesh);
    // Reads one TEXTANIM record at the cursor (which stands at the polygon number) and moves
    // the cursor past it. False, with no animation kept, when the record is short.
    bool ReadTextureAnimation(platform::ByteReader& cursor);
    // Writes the 36-byte face record (normal number left to the caller), adds the texture
    // coordinate set to `sets`, and appends the TEXTANIM record when animated.
    void WriteFace(std::uint8_t out[36], CUvSetChain& sets, CDataBuffer* animation) const;
    // Adds the texture coordinate set the writer gives this polygon (its pairs in texels, as
    // WriteFace writes them) to `sets` and returns its number: how a shape's sets are counted.
    std::uint32_t AddCoordinateSet(CUvSetChain& sets) const;
    // Merges the triangle `other` (which shares an edge with this triangle) into this one.
    bool MergeCoplanar(CZorPolygon2* other);
    void FlipNormal();
    // Gives the polygon (and the frames of its first animation sequence) the texture `id` of
    // the list. The coordinates stay what they are on the picture; the size they are written
    // with becomes the new texture's, so a save and a reload give the same coordinates back.
    void SetTexture(std::uint32_t id, const CZorTextureList* textures);
    // Takes the size of `texture`, the one the polygon's identifier names now (NULL when the
    // list has none: 128 x 128). Normalised coordinates stay as they are. Coordinates still in
    // the texels of the file are normalised as a load does it (a known texture, type 7 or
    // above) and otherwise kept with the size they were read with, to be written back as read:
    // below type 7 they are the polygon's coordinates for good, since no load scales them.
    void FollowTextureSize(const CZorTexture* texture);
    // Links the polygon to a texture of that size: coordinates (and animation frames) still
    // held in texels become normalised to it. Coordinates already normalised stay as they are.
    void LinkTextureSize(std::int32_t width, std::int32_t height);

    bool IsAnimated() const { return m_pSequences != nullptr; }
    bool HasTexelCoordinates() const { return m_bTexelCoords; }
    void ClearAnimation();

    std::int32_t m_nTexWidth = 128;
    std::int32_t m_nTexHeight = 128;
    std::uint32_t m_nIndex = 0;
    std::uint32_t m_nTextureId = 0;
    std::uint32_t m_dwFlags = 0;
    std::uint32_t m_dwType = 0;
    InlineVector<std::uint32_t, 4> m_Indices; // one per vertex
    CZorShape* m_pShape = nullptr;
    InlineVector<float, 8> m_TexCoords; // u, v per vertex
    float m_vNormal[3] = {0, 0, 0};
    std::uint32_t m_nVertexCount = 0;

    // Texture animation.
    std::unique_ptr<TEXANIMSEQUENCE[]> m_pSequences;
    std::uint32_t m_dwAnimId = 0;
    std::uint32_t m_dwSequenceCount = 0;
    std::uint32_t m_dwAnimFlags = 0;
    std::uint32_t m_dwAnimId2 = 0;
    std::uint32_t m_dwTotalTime = 0;
    TEXANIMFRAME* m_pPrevFrame = nullptr;
    TEXANIMFRAME* m_pCurrentFrame = nullptr;

    std::uint8_t m_bSelected = 0;
    std::uint32_t m_dwAnimClock = 0;

    // What a texturing edit may change in the polygon (see TexturingState below): taken before
    // an edit, given back when the edit is refused, so that nothing of it remains.
    struct TexturingState;
    TexturingState SaveTexturing() const;
    void RestoreTexturing(const TexturingState& state);

private:
    // True while the coordinates are the texels of the file, not yet normalised to a texture:
    // they are then written back exactly as read.
    bool m_bTexelCoords = false;
    // True from reading the animation until the polygon is linked to its texture: the frames
    // are then normalised to the size the polygon had while it was read.
    bool m_bFramesAtReadSize = false;
    // The texture size the animation frames were normalised with when read.
    std::int32_t m_nFrameWidth = 128;
    std::int32_t m_nFrameHeight = 128;
    // Texels of the file that the normalised coordinates cannot give back (a denormal that the
    // division flushes to 0, a value whose quotient rounds away from it), with the size and the
    // normalised values they were linked with: a coordinate still holding that value at that size
    // was not edited, and is written as the file held it. Made only for such polygons.
    struct ReadTexels {
        std::int32_t width = 0;
        std::int32_t height = 0;
        InlineVector<float, 8> texels;
        InlineVector<float, 8> normalised;
    };
    std::unique_ptr<ReadTexels> m_pReadTexels;
    // The five vertex words of a face record that had neither terminator (no vertices): they
    // are carried back unchanged.
    std::uint32_t m_dwRawFaceWords[5] = {0, 0, 0, 0, 0};

public:
    // The texture, the size it is written with, the coordinates in whatever form they are held
    // (texels of the file or normalised), the flags, and the texture and pairs of every frame.
    struct TexturingState {
        std::int32_t texWidth = 128;
        std::int32_t texHeight = 128;
        std::uint32_t textureId = 0;
        std::uint32_t flags = 0;
        InlineVector<float, 8> texCoords;
        bool texelCoords = false;
        bool framesAtReadSize = false;
        std::int32_t frameWidth = 128;
        std::int32_t frameHeight = 128;
        std::unique_ptr<ReadTexels> readTexels;
        std::vector<std::uint32_t> frameTextures; // every frame of every sequence, in order
        std::vector<float> frameCoords;           // their pairs, 12 floats a frame
    };
};
