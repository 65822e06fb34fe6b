/*
 * Holds one polygon of a shape: it is built either from a 36-byte face record (with its
 * coordinates in texels) or from an imported mesh triangle (with coordinates already in the 0 to 1
 * range). It writes itself back as a face record, and shares its coordinate set through a
 * CUvSetChain. It also reads and writes the texture animation record, and moves animated
 * coordinates into a locked vertex buffer. m_bTexelCoords tells which form m_TexCoords holds.
 * LinkTextureSize turns texels into normalised values once a texture size is known. It keeps the
 * read texels in m_pReadTexels whenever a round trip would not give them back, so AddCoordinateSet
 * can write them unchanged. Animation frames are normalised with the size current while they are
 * read; LinkTextureSize rescales them once, using m_nFrameWidth and m_nFrameHeight.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <meshport/ImportRecords.h>
#include <platform/ByteWriter.h>
#include <platform/DebugOutput.h>
#include <platform/Direct3D.h>
#include <scene/DataBuffer.h>
#include <scene/SlabPool.h>
#include <scene/TextureFit.h>
#include <scene/UvSetChain.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>

namespace {

// Marks an unused slot among the five vertex words of a face record; the first marked slot, at
// position 3 or 4, gives the vertex count.
constexpr std::uint32_t kNoVertex = 0xFFFFFFFFu;
// A cosine passes nearOne within 5e-5 of 1: 0.99996 passes, 0.9999 does not.
constexpr float kCosineTolerance = 5e-5f;

// Whole texels back from a normalised value: a product that lies within float rounding of a
// whole number is that number (so a value read from a file comes back as it was); anything
// else is truncated toward zero, as the format has always been written.
std::int32_t toTexel(double value) {
    // A non-finite value gives 0, since casting NaN or infinity to an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    // Examples: 12.0000001 gives 12 by rounding, 12.7 gives 12 and -3.4 gives -3 by truncation;
    // the tolerance grows with the magnitude, so near 1e6 it is about 1.
    const double rounded = std::nearbyint(value);
    double whole =
        std::fabs(value - rounded) <= 1e-6 * std::max(1.0, std::fabs(rounded)) ? rounded : std::trunc(value);
    // Clamping keeps the cast defined: 3e9 becomes 2147483647.
    whole = std::clamp(whole, double(std::numeric_limits<std::int32_t>::min()),
                       double(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(whole);
}

// A coordinate between texels and the 0 to 1 of its texture. One that is no finite number is
// kept bit for bit (an arithmetic NaN could come back as another NaN), so a level that holds
// one writes it back as it was read.
float fromTexels(float texels, std::int32_t size) {
    // Example: 64 texels over a size of 128 gives 0.5; the division is done in double before
    // narrowing.
    return std::isfinite(texels) ? static_cast<float>(double(texels) / size) : texels;
}

// Inverse of fromTexels: 0.5 at size 128 gives 64.
float toTexels(float normalised, std::int32_t size) {
    return std::isfinite(normalised) ? static_cast<float>(double(normalised) * size) : normalised;
}

// Compares representations, so -0.0 and 0.0 differ while two NaNs with equal bits match, unlike
// ==.
bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Cosine of the angle between two vectors; two zero vectors count as parallel, one zero
// vector against a non-zero one as not (no NaN ever reaches a comparison).
float cosine(const float* a, const float* b) {
    // Plain lengths of the two 3-vectors; used both for positions and for normals.
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la == 0.0f || lb == 0.0f)
        return (la == 0.0f && lb == 0.0f) ? 1.0f : 0.0f;
    return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
}

// A NaN fails both comparisons, so it never counts as near one.
bool nearOne(float c) {
    const float d = c - 1.0f;
    return d >= -kCosineTolerance && d <= kCosineTolerance;
}

// Example: 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF instead of wrapping to 0x10, so start times never
// run backwards.
std::uint32_t saturatingAdd(std::uint32_t a, std::uint32_t b) {
    return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max()
                                                             : a + b;
}

} // namespace

// Polygons come from the class slab pool; the delete in MergeCoplanar returns them through the
// matching operator delete.
void* CZorPolygon2::operator new(std::size_t size) {
    return SlabPool::AllocateFor<CZorPolygon2>(size);
}

void CZorPolygon2::operator delete(void* polygon, std::size_t size) noexcept {
    SlabPool::ReleaseFor<CZorPolygon2>(polygon, size);
}

// The device argument is not used; index is the number written at offset 4 of each face record and
// searched by FindByIndex.
CZorPolygon2::CZorPolygon2(IDirect3DDevice7*, std::uint32_t index) : m_nIndex(index) {}

CZorPolygon2::~CZorPolygon2() {
    ClearAnimation();
}

// Leaves m_dwAnimClock and the animation ids as they were; only the sequences, the timing and the
// frame pointers are reset.
void CZorPolygon2::ClearAnimation() {
    m_pSequences.reset();
    m_dwSequenceCount = 0;
    m_dwTotalTime = 0;
    m_pPrevFrame = nullptr;
    m_pCurrentFrame = nullptr;
    m_bFramesAtReadSize = false;
}

// Searches only from this polygon forward along m_pNext and returns the first match, or null if
// none is found.
CZorPolygon2* CZorPolygon2::FindByIndex(std::uint32_t index) {
    // A walk rather than the call on the next polygon: a long chain must not exhaust the stack.
    for (CZorPolygon2* p = this; p; p = p->m_pNext) {
        if (p->m_nIndex == index)
            return p;
    }
    return nullptr;
}

// Record layout: type, polygon normal number, flags, 16-bit texture id, 16-bit coordinate set
// number, then five vertex words.
bool CZorPolygon2::InitFromFace(CZorShape* shape, const std::uint8_t* face, const float* polygonNormals,
                                std::uint32_t normalCount, const std::vector<std::vector<float>>& uvSets) {
    platform::ByteReader r(face, 36);
    m_pShape = shape;
    m_dwType = r.u32le();
    const std::uint32_t normalNumber = r.u32le();
    m_dwFlags = r.u32le();
    m_nTextureId = r.u16le();
    const std::uint16_t setNumber = r.u16le();
    std::uint32_t words[5];
    for (auto& w : words)
        w = r.u32le();
    // Example: words {5,6,7,kNoVertex,kNoVertex} give 3 vertices; if neither slot 3 nor slot 4 is
    // marked, the count stays 0 and no index is checked or kept.
    std::uint32_t count = 0;
    if (words[3] == kNoVertex)
        count = 3;
    else if (words[4] == kNoVertex)
        count = 4;

    // polygonNormals holds normalCount triples, so the index is checked before the copy.
    if (normalNumber >= normalCount) {
        OutputDebugStringA("Shape: a face record names a polygon normal that does not exist.\n");
        return false;
    }
    std::memcpy(m_vNormal, polygonNormals + std::size_t(normalNumber) * 3, sizeof m_vNormal);

    // Without a shape every 3- or 4-vertex face is rejected, because the vertex count taken is 0.
    const std::uint32_t vertexCount = shape ? shape->m_nVertexCount : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (words[i] >= vertexCount) {
            OutputDebugStringA("Shape: a face record names a vertex that does not exist.\n");
            return false;
        }
    }
    // The raw words are kept so that WriteFace can write a face of count 0 back exactly as it was
    // read.
    std::memcpy(m_dwRawFaceWords, words, sizeof words);
    m_nVertexCount = count;
    m_Indices.assign(words, words + count);
    // Zero-filled first: a set that is too short leaves trailing zeros, a longer one is cut, and a
    // set number out of range leaves every coordinate 0.
    m_TexCoords.assign(std::size_t(count) * 2, 0.0f);
    if (setNumber < uvSets.size()) {
        const auto& set = uvSets[setNumber];
        for (std::size_t i = 0; i < m_TexCoords.size() && i < set.size(); ++i)
            m_TexCoords[i] = set[i];
    }
    // These coordinates are texels until LinkTextureSize normalises them.
    m_bTexelCoords = true;
    return true;
}

// An imported face is always a triangle; a texture index outside texVertexCount leaves that pair
// at 0, and the coordinates count as already normalised.
bool CZorPolygon2::InitFromShapePolygon(CZorShape* shape, std::uint32_t faceNumber, const IMPORTMESH* mesh) {
    const IMPORTFACE& face = mesh->faces[faceNumber];
    m_pShape = shape;
    m_nVertexCount = 3;
    m_Indices.assign(face.vertex, face.vertex + 3);
    m_TexCoords.assign(6, 0.0f);
    if (mesh->texVertices) {
        for (int c = 0; c < 3; ++c) {
            const DWORD t = face.texIndex[c];
            if (t < mesh->texVertexCount) {
                m_TexCoords[c * 2] = mesh->texVertices[std::size_t(t) * 2];
                m_TexCoords[c * 2 + 1] = mesh->texVertices[std::size_t(t) * 2 + 1];
            }
        }
    }
    std::memcpy(m_vNormal, face.normal, sizeof m_vNormal);
    m_nTextureId = 0;
    m_dwType = 7;
    m_dwFlags = 0x00C00000u;
    // Bits 0x40 and 0x20 of the import flags become the double-sided and translucent polygon
    // flags.
    if (face.flags & 0x40)
        m_dwFlags |= POLYFLAG_DOUBLESIDED;
    if (face.flags & 0x20)
        m_dwFlags |= POLYFLAG_TRANSLUCENT;
    m_bTexelCoords = false;
    return true;
}

// Builds the pairs in texels, multiplying normalised coordinates by the current texture size, and
// returns the set's index in the chain, where an equal set is reused.
std::uint32_t CZorPolygon2::AddCoordinateSet(CUvSetChain& sets) const {
    InlineVector<float, 8> pairs(std::size_t(m_nVertexCount) * 2);
    for (std::uint32_t i = 0; i < m_nVertexCount; ++i) {
        if (m_bTexelCoords) {
            pairs[i * 2] = m_TexCoords[i * 2];
            pairs[i * 2 + 1] = m_TexCoords[i * 2 + 1];
        } else {
            pairs[i * 2] = toTexels(m_TexCoords[i * 2], m_nTexWidth);
            pairs[i * 2 + 1] = toTexels(m_TexCoords[i * 2 + 1], m_nTexHeight);
        }
    }
    // When the size still matches the one the texels were read at, each coordinate that keeps the
    // exact bits it got from normalisation takes back its read texel. An edited coordinate keeps
    // the product instead.
    if (const ReadTexels* read = m_pReadTexels.get();
        !m_bTexelCoords && read && read->width == m_nTexWidth && read->height == m_nTexHeight) {
        for (std::size_t i = 0; i < pairs.size() && i < read->texels.size(); ++i)
            if (sameBits(m_TexCoords[i], read->normalised[i]))
                pairs[i] = read->texels[i];
    }
    return sets.Add(pairs.data(), pairs.size());
}

// Writes the 36-byte record in the layout InitFromFace reads, with m_nIndex at offset 4, and
// appends an animation record when the polygon is animated and a buffer is given.
void CZorPolygon2::WriteFace(std::uint8_t out[36], CUvSetChain& sets, CDataBuffer* animation) const {
    std::uint32_t words[5] = {kNoVertex, kNoVertex, kNoVertex, kNoVertex, kNoVertex};
    if (m_nVertexCount == 0)
        std::memcpy(words, m_dwRawFaceWords, sizeof words);
    for (std::uint32_t i = 0; i < m_nVertexCount && i < 5; ++i)
        words[i] = m_Indices[i];
    // The shape's writer refuses a shape whose sets pass what these 16 bits number.
    const std::uint32_t set = AddCoordinateSet(sets);

    platform::storeU32le(out, m_dwType);
    platform::storeU32le(out + 4, m_nIndex);
    platform::storeU32le(out + 8, m_dwFlags);
    // Texture id and set number go out as little-endian 16-bit halves.
    out[12] = static_cast<std::uint8_t>(m_nTextureId);
    out[13] = static_cast<std::uint8_t>(m_nTextureId >> 8);
    out[14] = static_cast<std::uint8_t>(set);
    out[15] = static_cast<std::uint8_t>(set >> 8);
    for (int i = 0; i < 5; ++i)
        platform::storeU32le(out + 16 + 4 * i, words[i]);

    // The animation record mirrors ReadTextureAnimation: six header words, then for each sequence
    // rate, flags, frame count and two zero words, then the frame texture ids, then the pairs.
    if (!IsAnimated() || !animation)
        return;
    platform::ByteWriter a;
    a.u32le(m_nIndex);
    a.u32le(m_dwAnimId);
    a.u32le(m_dwSequenceCount);
    a.u32le(m_nVertexCount);
    a.u32le(m_dwAnimFlags);
    a.u32le(m_dwAnimId2);
    // A frame holds six pairs (RestoreTexturing moves 12 floats per frame), so a polygon with more
    // vertices writes only six.
    const std::uint32_t pairsPerFrame = std::min<std::uint32_t>(m_nVertexCount, 6);
    for (std::uint32_t s = 0; s < m_dwSequenceCount; ++s) {
        const TEXANIMSEQUENCE& seq = m_pSequences[s];
        a.u32le(seq.dwRate);
        a.u32le(seq.dwFlags);
        a.u32le(seq.dwFrameCount);
        a.u32le(0);
        a.u32le(0);
        for (std::uint32_t f = 0; f < seq.dwFrameCount; ++f)
            a.u32le(seq.pFrames[f].dwTextureId);
        for (std::uint32_t f = 0; f < seq.dwFrameCount; ++f) {
            for (std::uint32_t v = 0; v < pairsPerFrame; ++v) {
                // LinkTextureSize has rescaled the frames to the current size, so this product
                // gives back the integers that were read.
                a.i32le(toTexel(double(seq.pFrames[f].uv[v][0]) * m_nTexWidth));
                a.i32le(toTexel(double(seq.pFrames[f].uv[v][1]) * m_nTexHeight));
            }
        }
    }
    animation->Append(a.bytes().data(), static_cast<std::uint32_t>(a.size()));
}

// Parses into locals and sets members only on success, so a failed read leaves the polygon with no
// animation.
bool CZorPolygon2::ReadTextureAnimation(platform::ByteReader& cursor) {
    ClearAnimation();
    try {
        cursor.u32le(); // the polygon number, already matched by the caller
        const std::uint32_t animId = cursor.u32le();
        const std::uint32_t sequenceCount = cursor.u32le();
        cursor.u32le(); // the writer's vertex count; the polygon's own is used
        const std::uint32_t animFlags = cursor.u32le();
        const std::uint32_t animId2 = cursor.u32le();
        // Every sequence takes at least its five header words.
        if (sequenceCount > cursor.remaining() / 20) {
            OutputDebugStringA("TEXTANIM: more sequences than the record holds.\n");
            return false;
        }
        // Uses the polygon's own vertex count, so the face must be set up before its animation is
        // read.
        const std::uint32_t pairsPerFrame = std::min<std::uint32_t>(m_nVertexCount, 6);
        auto sequences = std::make_unique<TEXANIMSEQUENCE[]>(sequenceCount);
        std::uint32_t total = 0;
        for (std::uint32_t s = 0; s < sequenceCount; ++s) {
            TEXANIMSEQUENCE& seq = sequences[s];
            seq.dwRate = cursor.u32le();
            seq.dwFlags = cursor.u32le();
            const std::uint32_t frames = cursor.u32le();
            // Skips the two words that WriteFace writes as zero.
            cursor.skip(8);
            // Each frame takes a texture id plus eight bytes per pair: 28 bytes for a triangle.
            const std::uint64_t frameBytes = 4 + std::uint64_t(pairsPerFrame) * 8;
            if (frames > cursor.remaining() / frameBytes) {
                OutputDebugStringA("TEXTANIM: more frames than the record holds.\n");
                return false;
            }
            seq.dwFrameCount = frames;
            seq.pFrames = std::make_unique<TEXANIMFRAME[]>(frames);
            // 1000 / (rate / 65536) ms per frame; a rate of 0 gives frames of no duration
            // rather than a division by zero.
            std::uint32_t duration = 0;
            if (seq.dwRate) {
                // The rate is 16.16 frames per second: 0xA0000 (10.0) gives 100 ms, while a rate
                // of 1 gives about 65.5 million ms; anything beyond 32 bits saturates.
                const double ms = 1000.0 / (double(seq.dwRate) / 65536.0);
                duration = ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
            }
            for (std::uint32_t f = 0; f < frames; ++f)
                seq.pFrames[f].dwTextureId = cursor.u32le();
            for (std::uint32_t f = 0; f < frames; ++f) {
                TEXANIMFRAME& frame = seq.pFrames[f];
                frame.pSequence = &seq;
                // Start times run on across all sequences, so the frames form one timeline that
                // ends at m_dwTotalTime.
                frame.dwStartTime = total;
                for (std::uint32_t v = 0; v < pairsPerFrame; ++v) {
                    // Normalised by the size current now; m_nFrameWidth and m_nFrameHeight
                    // remember that size so LinkTextureSize can rescale later.
                    frame.uv[v][0] = static_cast<float>(double(cursor.i32le()) / m_nTexWidth);
                    frame.uv[v][1] = static_cast<float>(double(cursor.i32le()) / m_nTexHeight);
                }
                total = saturatingAdd(total, duration);
            }
        }
        m_pSequences = std::move(sequences);
        m_dwAnimId = animId;
        m_dwSequenceCount = sequenceCount;
        m_dwAnimFlags = animFlags;
        m_dwAnimId2 = animId2;
        m_dwTotalTime = total;
        m_nFrameWidth = m_nTexWidth;
        m_nFrameHeight = m_nTexHeight;
        m_bFramesAtReadSize = true;
        // Playback starts at the first frame of the first sequence if it has one.
        m_pCurrentFrame =
            (sequenceCount && m_pSequences[0].dwFrameCount) ? &m_pSequences[0].pFrames[0] : nullptr;
        m_pPrevFrame = nullptr;
        return true;
    } catch (const platform::ReadError&) {
        OutputDebugStringA("TEXTANIM: the record ends early.\n");
        ClearAnimation();
        return false;
    }
}

// Only whole milliseconds of each elapsed interval reach the clock; time wraps modulo the total
// length.
void CZorPolygon2::AnimateTexture(IDirect3DVertexBuffer7* buffer, std::uint32_t firstVertex,
                                  std::uint32_t elapsedMicroseconds) {
    if (!IsAnimated())
        return;
    m_dwAnimClock += elapsedMicroseconds / 1000;
    // An animation without duration stays on its first frame.
    const std::uint32_t t = m_dwTotalTime ? m_dwAnimClock % m_dwTotalTime : 0;

    // The first and last frames of the whole timeline, skipping empty sequences, serve for the
    // wrap-around.
    TEXANIMFRAME* first = nullptr;
    TEXANIMFRAME* last = nullptr;
    for (std::uint32_t s = 0; s < m_dwSequenceCount; ++s) {
        const TEXANIMSEQUENCE& seq = m_pSequences[s];
        if (!seq.dwFrameCount)
            continue;
        if (!first)
            first = &seq.pFrames[0];
        last = &seq.pFrames[seq.dwFrameCount - 1];
    }
    if (!first)
        return;
    // Next is the first frame starting at or after t, and previous is the frame before it, or the
    // timeline's last frame when next is the first. Frames at 0, 100 and 200 with a total of 300:
    // t=150 gives previous 100 and next 200.
    TEXANIMFRAME* previous = last;
    TEXANIMFRAME* next = nullptr;
    for (std::uint32_t s = 0; s < m_dwSequenceCount && !next; ++s) {
        const TEXANIMSEQUENCE& seq = m_pSequences[s];
        for (std::uint32_t f = 0; f < seq.dwFrameCount; ++f) {
            TEXANIMFRAME* frame = &seq.pFrames[f];
            if (frame->dwStartTime >= t) {
                next = frame;
                break;
            }
            previous = frame;
        }
    }
    // No frame starts at or after t (t=250 above): the timeline wraps from its last frame to its
    // first.
    if (!next) {
        next = first;
        previous = last;
    }
    m_pPrevFrame = previous;
    m_pCurrentFrame = next;

    // The frame pointers are updated even when there is no buffer to write.
    if (!buffer)
        return;
    void* data = nullptr;
    DWORD size = 0;
    // Lock returns 0 on success; on failure nothing is written and no Unlock is needed.
    if (buffer->Lock(0, &data, &size) != 0 || !data)
        return;
    const std::uint32_t pairs = std::min<std::uint32_t>(m_nVertexCount, 6);
    // Vertex records are 36 bytes long with the pair at offset 28; the end is computed in 64 bits
    // so a large firstVertex cannot wrap.
    const std::uint64_t end = (std::uint64_t(firstVertex) + pairs) * 36;
    if (end <= size) {
        auto* records = static_cast<std::uint8_t*>(data);
        // A sequence whose flags equal TEXANIM_NO_INTERPOLATION jumps to the next frame's pairs.
        const bool jump = previous->pSequence && previous->pSequence->dwFlags == TEXANIM_NO_INTERPOLATION;
        float a = float(t) - float(previous->dwStartTime);
        float b = float(next->dwStartTime) - float(previous->dwStartTime);
        // A negative gap crosses the wrap: t=250 after frame 200 toward frame 0 gives a=50 and
        // b=-200+300=100, which is halfway.
        if (a < 0)
            a += float(m_dwTotalTime);
        if (b < 0)
            b += float(m_dwTotalTime);
        for (std::uint32_t v = 0; v < pairs; ++v) {
            float uv[2];
            for (int k = 0; k < 2; ++k) {
                // A gap of zero, as when all frames start at 0, takes the next frame rather than
                // dividing by zero.
                if (jump || b == 0.0f)
                    uv[k] = next->uv[v][k];
                else
                    uv[k] = previous->uv[v][k] + (next->uv[v][k] - previous->uv[v][k]) * a / b;
            }
            std::memcpy(records + (std::size_t(firstVertex) + v) * 36 + 28, uv, sizeof uv);
        }
    }
    // Unlocks even when the range did not fit the buffer.
    buffer->Unlock();
}

// Merges two triangles of the same shape that lie in one plane and share two vertices into one
// quad on this polygon, then unlinks and deletes other; after true the caller's pointer to other
// dangles.
bool CZorPolygon2::MergeCoplanar(CZorPolygon2* other) {
    if (!other || other == this || !m_pShape || other->m_pShape != m_pShape)
        return false;
    const float* n1 = m_vNormal;
    const float* n2 = other->m_vNormal;
    // Exactly equal or exactly opposite normals skip the cosine; otherwise the absolute cosine
    // must be near one, so facing either way is allowed.
    const bool equal = n1[0] == n2[0] && n1[1] == n2[1] && n1[2] == n2[2];
    const bool opposite = n1[0] == -n2[0] && n1[1] == -n2[1] && n1[2] == -n2[2];
    if (!equal && !opposite) {
        const float l = std::sqrt(n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2]) *
                        std::sqrt(n2[0] * n2[0] + n2[1] * n2[1] + n2[2] * n2[2]);
        const float c = std::fabs(n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2]) / l;
        if (!nearOne(c)) // also false for NaN
            return false;
    }
    if (m_dwType != other->m_dwType || m_dwFlags != other->m_dwFlags || m_nTextureId != other->m_nTextureId ||
        m_nVertexCount != 3 || other->m_nVertexCount != 3 || m_bTexelCoords != other->m_bTexelCoords)
        return false;

    const float* vertices = m_pShape->m_Vertices.data();
    const float* normals = m_pShape->m_Normals.data();
    bool matchedHere[3] = {false, false, false};
    int unmatchedOther = -1;
    int unmatchedCount = 0;
    // A vertex matches when both its position vector and its normal point the same way as one of
    // this triangle's (cosine near one), not by index or by distance.
    for (int j = 0; j < 3; ++j) {
        const std::uint32_t oj = other->m_Indices[j];
        bool found = false;
        for (int k = 0; k < 3 && !found; ++k) {
            const std::uint32_t tk = m_Indices[k];
            if (nearOne(cosine(vertices + std::size_t(oj) * 3, vertices + std::size_t(tk) * 3)) &&
                nearOne(cosine(normals + std::size_t(oj) * 3, normals + std::size_t(tk) * 3))) {
                matchedHere[k] = true;
                found = true;
            }
        }
        if (!found) {
            unmatchedOther = j;
            ++unmatchedCount;
        }
    }
    // Exactly one vertex of other must be left over to become the fourth corner.
    if (unmatchedCount != 1)
        return false;

    // Rotates this triangle so the two shared vertices come first and last, with the new vertex
    // after them: matchedHere {true,true,false} gives order {1,2,0} and the quad v1,v2,v0,x.
    int order[3] = {0, 1, 2};
    if (!matchedHere[2]) {
        order[0] = 1, order[1] = 2, order[2] = 0;
    } else if (!matchedHere[0]) {
        order[0] = 2, order[1] = 0, order[2] = 1;
    }
    std::uint32_t indices[4];
    float coords[8];
    for (int i = 0; i < 3; ++i) {
        indices[i] = m_Indices[order[i]];
        coords[i * 2] = m_TexCoords[order[i] * 2];
        coords[i * 2 + 1] = m_TexCoords[order[i] * 2 + 1];
    }
    indices[3] = other->m_Indices[unmatchedOther];
    coords[6] = other->m_TexCoords[unmatchedOther * 2];
    coords[7] = other->m_TexCoords[unmatchedOther * 2 + 1];
    m_Indices.assign(indices, indices + 4);
    m_TexCoords.assign(coords, coords + 8);
    m_nVertexCount = 4;

    // Unlinks other from the doubly linked list and from the shape's head before deleting it.
    if (other->m_pPrev)
        other->m_pPrev->m_pNext = other->m_pNext;
    if (other->m_pNext)
        other->m_pNext->m_pPrev = other->m_pPrev;
    if (m_pShape->m_pPolygons == other)
        m_pShape->m_pPolygons = other->m_pNext;
    other->m_pNext = other->m_pPrev = nullptr;
    delete other;
    return true;
}

// Negates the face normal, then negates each of its vertex normals that now points against it;
// these normals live in the shape, so other polygons that use them see the change.
void CZorPolygon2::FlipNormal() {
    for (float& n : m_vNormal)
        n = -n;
    if (m_pShape) {
        float* normals = m_pShape->m_Normals.data();
        const std::size_t available = m_pShape->m_Normals.size() / 3;
        for (std::uint32_t i = 0; i < m_nVertexCount; ++i) {
            // An index beyond the shape's normals is skipped rather than read.
            if (m_Indices[i] >= available)
                continue;
            float* vn = normals + std::size_t(m_Indices[i]) * 3;
            if (vn[0] * m_vNormal[0] + vn[1] * m_vNormal[1] + vn[2] * m_vNormal[2] < 0) {
                vn[0] = -vn[0];
                vn[1] = -vn[1];
                vn[2] = -vn[2];
            }
        }
    }
    // Swapping the first and third index reverses the winding: 0,1,2 becomes 2,1,0, and 0,1,2,3
    // becomes 2,1,0,3.
    if (m_nVertexCount >= 3)
        std::swap(m_Indices[0], m_Indices[2]);
}

// Takes a deep copy of the read texels, and flattens the frames in timeline order into one texture
// id and 12 floats each.
CZorPolygon2::TexturingState CZorPolygon2::SaveTexturing() const {
    TexturingState state;
    state.texWidth = m_nTexWidth;
    state.texHeight = m_nTexHeight;
    state.textureId = m_nTextureId;
    state.flags = m_dwFlags;
    state.texCoords = m_TexCoords;
    state.texelCoords = m_bTexelCoords;
    state.framesAtReadSize = m_bFramesAtReadSize;
    state.frameWidth = m_nFrameWidth;
    state.frameHeight = m_nFrameHeight;
    if (m_pReadTexels)
        state.readTexels = std::make_unique<ReadTexels>(*m_pReadTexels);
    for (std::uint32_t s = 0; IsAnimated() && s < m_dwSequenceCount; ++s)
        for (std::uint32_t f = 0; f < m_pSequences[s].dwFrameCount; ++f) {
            const TEXANIMFRAME& frame = m_pSequences[s].pFrames[f];
            state.frameTextures.push_back(frame.dwTextureId);
            for (const auto& pair : frame.uv)
                state.frameCoords.insert(state.frameCoords.end(), pair, pair + 2);
        }
    return state;
}

// Frames are matched by position, stopping at whichever runs out first, the polygon's frames or
// the saved ones.
void CZorPolygon2::RestoreTexturing(const TexturingState& state) {
    m_nTexWidth = state.texWidth;
    m_nTexHeight = state.texHeight;
    m_nTextureId = state.textureId;
    m_dwFlags = state.flags;
    m_TexCoords = state.texCoords;
    m_bTexelCoords = state.texelCoords;
    m_bFramesAtReadSize = state.framesAtReadSize;
    m_nFrameWidth = state.frameWidth;
    m_nFrameHeight = state.frameHeight;
    m_pReadTexels.reset(state.readTexels ? new ReadTexels(*state.readTexels) : nullptr);
    // An edit changes the frames' textures and pairs, never how many there are.
    std::size_t k = 0;
    for (std::uint32_t s = 0; IsAnimated() && s < m_dwSequenceCount; ++s)
        for (std::uint32_t f = 0; f < m_pSequences[s].dwFrameCount && k < state.frameTextures.size();
             ++f, ++k) {
            TEXANIMFRAME& frame = m_pSequences[s].pFrames[f];
            frame.dwTextureId = state.frameTextures[k];
            std::memcpy(frame.uv, state.frameCoords.data() + k * 12, sizeof frame.uv);
        }
}

// Only the frames of the first sequence take the new id.
void CZorPolygon2::SetTexture(std::uint32_t id, const CZorTextureList* textures) {
    // Texels of the file belong to the size the polygon has now: they are normalised to it
    // before that size changes. A polygon below type 7 is never scaled by a load: its
    // coordinates stay as the file holds them, and so does the size its frames are read with.
    if (m_bTexelCoords && m_dwType >= 7)
        LinkTextureSize(m_nTexWidth, m_nTexHeight);
    m_nTextureId = id;
    if (IsAnimated() && m_dwSequenceCount) {
        TEXANIMSEQUENCE& seq = m_pSequences[0];
        for (std::uint32_t f = 0; f < seq.dwFrameCount; ++f)
            seq.pFrames[f].dwTextureId = id;
    }
    FollowTextureSize(textures ? textures->FindById(id) : nullptr);
}

// The texture's size becomes the polygon's size. Texel coordinates are normalised to it only for a
// listed texture on type 7 or above. Normalised coordinates keep their values and are simply
// multiplied by the new size when written.
void CZorPolygon2::FollowTextureSize(const CZorTexture* texture) {
    if (texture && !platform::isUsablePictureSize(texture->m_nWidth, texture->m_nHeight))
        texture = nullptr; // no size to write texels with: as a texture the level does not list
    const platform::TexelSize size = scene::TexelSizeOf(texture);
    if (m_bTexelCoords) {
        if (texture && m_dwType >= 7)
            LinkTextureSize(size.width, size.height);
        return;
    }
    LinkTextureSize(size.width, size.height);
}

// Ignores a size that is not positive; the frames are rescaled once, since m_bFramesAtReadSize is
// cleared afterwards.
void CZorPolygon2::LinkTextureSize(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0)
        return;
    if (m_bTexelCoords) {
        // Copied first because the loop overwrites m_TexCoords in place.
        const InlineVector<float, 8> texels = m_TexCoords;
        bool lossless = true;
        for (std::size_t i = 0; i < m_TexCoords.size(); ++i) {
            const std::int32_t size = i % 2 ? height : width;
            m_TexCoords[i] = fromTexels(texels[i], size);
            // Lossless when every normalised value multiplies back to the exact read bits;
            // otherwise the read texels and their normalised values are kept for AddCoordinateSet.
            lossless = lossless && sameBits(toTexels(m_TexCoords[i], size), texels[i]);
        }
        m_pReadTexels.reset();
        if (!lossless)
            m_pReadTexels.reset(new ReadTexels{width, height, texels, m_TexCoords});
        m_bTexelCoords = false;
    }
    // The frames were normalised to the size the polygon had while it was read; give them the
    // texels they came from over the real size.
    if (m_bFramesAtReadSize && IsAnimated() && (m_nFrameWidth != width || m_nFrameHeight != height)) {
        for (std::uint32_t s = 0; s < m_dwSequenceCount; ++s) {
            TEXANIMSEQUENCE& seq = m_pSequences[s];
            for (std::uint32_t f = 0; f < seq.dwFrameCount; ++f) {
                for (auto& pair : seq.pFrames[f].uv) {
                    // Example: a frame read at width 64 holding 0.5 (32 texels) becomes 0.25 at
                    // width 128, which again writes as 32 texels.
                    pair[0] = static_cast<float>(double(pair[0]) * m_nFrameWidth / width);
                    pair[1] = static_cast<float>(double(pair[1]) * m_nFrameHeight / height);
                }
            }
        }
    }
    m_bFramesAtReadSize = false;
    m_nFrameWidth = width;
    m_nFrameHeight = height;
    m_nTexWidth = width;
    m_nTexHeight = height;
}
