/*
 * Tests texture animation on a CZorPolygon2. record serialises an animation block, and
 * ReadTextureAnimation must consume all of it. AnimateTexture then takes a clock in microseconds
 * and writes u and v for each vertex into FakeVertexBuffer, a zeroed byte array of 36-byte records
 * whose Lock can be made to fail and whose Lock and Unlock calls are counted. The tests cover
 * frame timing from the rate, interpolation with wrap-around, the no-interpolation flag, harmless
 * failures, SetTexture's reach and byte-exact write-back through WriteFace.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <platform/ByteWriter.h>
#include <platform/Direct3D.h>
#include <scene/DataBuffer.h>
#include <scene/UvSetChain.h>
#include <scene/ZorPolygon2.h>
#include <vector>

namespace {

// A system-memory vertex buffer of 36-byte records, enough for the animation step.
class FakeVertexBuffer : public IDirect3DVertexBuffer7 {
public:
    // The buffer is zero-filled, so any record the animation does not write reads back as 0.0f.
    explicit FakeVertexBuffer(std::size_t records) : m_data(records * 36, 0) {}
    HRESULT QueryInterface(REFIID, void**) override { return -1; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Lock(DWORD, void** data, DWORD* size) override {
        // A failed Lock returns early without counting, so tests can check that Unlock is not
        // called after it.
        if (failLock)
            return -1;
        *data = m_data.data();
        if (size)
            *size = static_cast<DWORD>(m_data.size());
        ++locks;
        return 0;
    }
    HRESULT Unlock() override {
        ++unlocks;
        return 0;
    }
    HRESULT GetVertexBufferDesc(D3DVERTEXBUFFERDESC*) override { return -1; }
    HRESULT Optimize(IDirect3DDevice7*, DWORD) override { return -1; }

    float u(std::size_t record) const { return at(record, 28); }
    float v(std::size_t record) const { return at(record, 32); }

    bool failLock = false;
    int locks = 0, unlocks = 0;

private:
    // memcpy reads the float out of byte storage without an unaligned or type-punned load.
    float at(std::size_t record, std::size_t offset) const {
        float f;
        std::memcpy(&f, m_data.data() + record * 36 + offset, 4);
        return f;
    }
    std::vector<std::uint8_t> m_data;
};

struct Sequence {
    std::uint32_t rate, flags;
    std::vector<std::uint32_t> textures;
    std::vector<std::int32_t> texels; // per frame and vertex: u, v
};

// The layout is six little-endian u32 fields, of which only the sequence count and vertex count
// vary. Each sequence then gives its rate, flags, frame count and two zeros, then one texture id
// per frame, then the signed texels, u and v per vertex per frame.
platform::ByteWriter record(std::uint32_t vertices, const std::vector<Sequence>& sequences) {
    platform::ByteWriter w;
    w.u32le(0);
    w.u32le(11);
    w.u32le(static_cast<std::uint32_t>(sequences.size()));
    w.u32le(vertices);
    w.u32le(0);
    w.u32le(0);
    for (const auto& s : sequences) {
        w.u32le(s.rate);
        w.u32le(s.flags);
        w.u32le(static_cast<std::uint32_t>(s.textures.size()));
        w.u32le(0);
        w.u32le(0);
        for (auto t : s.textures)
            w.u32le(t);
        for (auto t : s.texels)
            w.i32le(t);
    }
    return w;
}

// A triangle read with the given sequences.
std::unique_ptr<CZorPolygon2> animated(const std::vector<Sequence>& sequences) {
    auto p = std::make_unique<CZorPolygon2>(nullptr, 0);
    p->m_nVertexCount = 3;
    p->m_Indices = {0, 1, 2};
    p->m_TexCoords.assign(6, 0.0f);
    const auto bytes = record(3, sequences);
    platform::ByteReader r(bytes.bytes().data(), bytes.size());
    // Reading must succeed and consume the whole record, so the layout here must match the reader
    // exactly.
    EXPECT_TRUE(p->ReadTextureAnimation(r));
    EXPECT_TRUE(r.atEnd());
    return p;
}

// Two frames of one sequence at 1 frame per second: u of vertex 0 goes 0 -> 128 texels.
std::unique_ptr<CZorPolygon2> twoFrames(std::uint32_t flags = 0) {
    // Frame 0 is all zero; in frame 1, vertex 0 has u 128 and v 64, which read as 1.0 and 0.5,
    // since 128 texels make 1.0 here.
    return animated({Sequence{0x10000, flags, {1, 2}, {0, 0, 0, 0, 0, 0, 128, 64, 0, 0, 0, 0}}});
}

} // namespace

TEST(TextureAnimationTest, FrameDurationsFollowTheRate) {
    struct Case {
        std::uint32_t rate;
        std::uint32_t duration;
    };
    // The rate is frames per second in 16.16 fixed point, and a frame lasts 65536000 / rate
    // milliseconds, truncated. For example, 0x18000 gives 666 and 1 gives 65536000, while a rate
    // of 0 gives a duration of 0.
    const Case cases[] = {{0x10000, 1000}, {0x18000, 666}, {0x20000, 500},
                          {0x8000, 2000},  {0, 0},         {1, 65536000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto p = animated({Sequence{c.rate, 0, {1, 2}, std::vector<std::int32_t>(12, 0)}});
        EXPECT_EQ(p->m_pSequences[0].pFrames[1].dwStartTime, c.duration);
        EXPECT_EQ(p->m_dwTotalTime, 2 * c.duration);
    }
}

TEST(TextureAnimationTest, InterpolatesBetweenFramesAndWrapsAround) {
    struct Case {
        std::uint32_t clockMs;
        float u;
        float v;
    };
    // t = 500: halfway from frame 0 to 1; t = 1500: from frame 1 back towards frame 0 with
    // a = 500, b = -1000 + 2000; t = 0: exactly frame 0.
    const Case cases[] = {{0, 0.0f, 0.0f},     {500, 0.5f, 0.25f}, {1000, 1.0f, 0.5f},
                          {1500, 0.5f, 0.25f}, {2000, 0.0f, 0.0f}, {2250, 0.25f, 0.125f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clockMs);
        auto p = twoFrames();
        FakeVertexBuffer vb(8);
        // Vertex 0 of the polygon is written to record 2 because firstVertex is 2. The clock wraps
        // at the total of 2000 ms, so 2250 ms acts as 250 ms, a quarter of the way to frame 1.
        p->AnimateTexture(&vb, 2, c.clockMs * 1000);
        EXPECT_FLOAT_EQ(vb.u(2), c.u);
        EXPECT_FLOAT_EQ(vb.v(2), c.v);
        EXPECT_EQ(vb.u(1), 0.0f); // records before firstVertex are untouched
        EXPECT_EQ(vb.locks, 1);
        EXPECT_EQ(vb.unlocks, 1);
    }
}

TEST(TextureAnimationTest, NoInterpolationJumpsFromFrameToFrame) {
    auto p = twoFrames(TEXANIM_NO_INTERPOLATION);
    FakeVertexBuffer vb(3);
    // At 500 ms, halfway, u is already frame 1's full 1.0 rather than 0.5. The current and
    // previous frame pointers show which pair was chosen.
    p->AnimateTexture(&vb, 0, 500000);
    EXPECT_EQ(vb.u(0), 1.0f);
    EXPECT_EQ(p->m_pCurrentFrame, &p->m_pSequences[0].pFrames[1]);
    EXPECT_EQ(p->m_pPrevFrame, &p->m_pSequences[0].pFrames[0]);
}

TEST(TextureAnimationTest, ZeroDurationAndFailedLocksAreHarmless) {
    auto still = animated({Sequence{0, 0, {1, 2}, {64, 64, 0, 0, 0, 0, 128, 128, 0, 0, 0, 0}}});
    FakeVertexBuffer vb(3);
    // With a zero duration any clock shows frame 0, whose u of 64 texels gives 0.5.
    still->AnimateTexture(&vb, 0, 123456789);
    EXPECT_EQ(vb.u(0), 0.5f);

    auto p = twoFrames();
    FakeVertexBuffer failing(3);
    failing.failLock = true;
    p->AnimateTexture(&failing, 0, 500000);
    EXPECT_EQ(failing.unlocks, 0);
    EXPECT_EQ(p->m_pCurrentFrame, &p->m_pSequences[0].pFrames[1]); // frames move on regardless

    // A buffer too small for the polygon's records is left alone.
    FakeVertexBuffer tiny(2);
    // Two records are fewer than the polygon's three vertices: the buffer is still locked and
    // unlocked, but nothing is written.
    p->AnimateTexture(&tiny, 0, 0);
    EXPECT_EQ(tiny.u(0), 0.0f);
    EXPECT_EQ(tiny.unlocks, 1);
}

TEST(TextureAnimationTest, SetTextureChangesOnlyTheFirstSequence) {
    auto p = animated({Sequence{0x10000, 0, {1, 2}, std::vector<std::int32_t>(12, 0)},
                       Sequence{0x10000, 0, {3}, std::vector<std::int32_t>(6, 0)}});
    // Texture 8 replaces the texture of every frame of the first sequence and sets the polygon's
    // own id, while the second sequence keeps 3.
    p->SetTexture(8, nullptr);
    EXPECT_EQ(p->m_nTextureId, 8u);
    EXPECT_EQ(p->m_pSequences[0].pFrames[0].dwTextureId, 8u);
    EXPECT_EQ(p->m_pSequences[0].pFrames[1].dwTextureId, 8u);
    EXPECT_EQ(p->m_pSequences[1].pFrames[0].dwTextureId, 3u);
}

TEST(TextureAnimationTest, FramesReadBeforeLinkingAreWrittenBackOverTheRealSize) {
    // The texels include negative, odd and large values such as 1000000, none of which survive a
    // round trip through a float scaled by a different size.
    const std::vector<Sequence> sequences = {
        Sequence{0x10000, 0, {1, 2}, {64, 32, 1, 2, 3, 4, -5, 6, 100, 127, 129, 1000000}}};
    auto p = animated(sequences);
    EXPECT_FLOAT_EQ(p->m_pSequences[0].pFrames[0].uv[0][0], 0.5f);
    EXPECT_FLOAT_EQ(p->m_pSequences[0].pFrames[0].uv[0][1], 0.25f);
    for (std::int32_t size : {256, 100, 3}) {
        SCOPED_TRACE(size);
        auto q = animated(sequences);
        // For a linked size of 256, 100 or 3, the bytes WriteFace appends must equal the record
        // that was read, byte for byte.
        q->LinkTextureSize(size, size);
        CUvSetChain sets;
        CDataBuffer buffer(100, 100, 4);
        std::uint8_t face[36];
        q->WriteFace(face, sets, &buffer);
        const auto expected = record(3, sequences);
        // m_nUsed counts the bytes appended to the buffer, so any extra or missing field shows up
        // here before the contents are compared.
        ASSERT_EQ(buffer.m_nUsed, expected.size());
        EXPECT_EQ(std::memcmp(buffer.m_pData, expected.bytes().data(), expected.size()), 0);
    }
}
