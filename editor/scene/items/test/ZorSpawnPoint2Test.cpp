// Spawn points and strategies: ZORGENER, ZORGENEX with ZORGENNM, ZORSTRAT and GENEXSET.

#include "ItemsTestSupport.h"

#include <gtest/gtest.h>
#include <scene/RifAccess.h>
#include <scene/items/ZorSpawnPoint2.h>

using namespace itemtest;

namespace {

// Builds a ZORGENER payload: a fixed part of 28 bytes, then the name with its terminating zero,
// padded to a multiple of 4. For example "abc" takes 4 bytes, giving 32 in all, and "abcd" takes
// 5, giving 33, padded to 36. The `kept` word must come back unchanged from EncodeChunk.
Bytes zorgener(std::int32_t x, std::uint32_t npc, std::uint32_t flags, const std::string& name,
               std::uint32_t kept = 0x12345678) {
    Writer w;
    w.i32(x)
        .i32(-7)
        .i32(0)
        .u32(kept)
        .u32(npc)
        .u32(flags)
        .u8(1)
        .u8(0x2A)
        .u8(0x03)
        .u8(0xE8)
        .text(name)
        .align4();
    return w.bytes;
}

Bytes genexset() {
    Writer w;
    w.u32(5).u32(1).u32(30);
    for (int i = 0; i < 11; ++i)
        w.u8(static_cast<std::uint8_t>(0xA0 + i));
    w.u32(64);
    for (int i = 0; i < 15; ++i)
        w.u32(i * 3);
    return w.bytes;
}

class SpawnPointTest : public ::testing::Test {
protected:
    // Every test reads or writes chunks through the bound library, so a failed bind stops the test
    // before its body runs.
    void SetUp() override { ASSERT_TRUE(BindTreeloom()); }
};

} // namespace

TEST_F(SpawnPointTest, ZorGenerRoundTripsAcrossNpcTypesAndNameLengths) {
    struct Case {
        std::uint32_t npc;
        std::string name;
        std::size_t size;
        const char* icon;
        float spin;
    } cases[] = {
        {0, "abc", 32, "Multiplayer", 2e-6f},  {1, "abcd", 36, "Vessid", 1.5e-6f},
        {5, "", 32, "TharokVessid", 0.75e-6f}, {6, "queen1", 36, "Queen", 2.5e-6f},
        {9, "gun", 32, "Sentry", 2e-6f},
    };
    // The expected size follows only from the name length, while the icon and spin speed follow
    // from the NPC type.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.npc);
        const Bytes in = zorgener(1000, c.npc, 0x40000000, c.name);
        ASSERT_EQ(in.size(), c.size);
        CZorSpawnPoint2 point;
        ASSERT_TRUE(point.ReadChunk(nullptr, in.data(), in.size()));
        EXPECT_STREQ(point.m_pszTypeName, c.icon);
        EXPECT_FLOAT_EQ(point.m_fSpinSpeed, c.spin);
        EXPECT_EQ(point.m_dwFacingMode, 2u);
        EXPECT_EQ(point.m_fHeight, -2000.0f);
        EXPECT_EQ(point.EncodeChunk(), in);
        // The pointer is set non-null so that the check below shows WriteChunk itself writes
        // nullptr, rather than leaving the value alone.
        RIFITEM* folder = reinterpret_cast<RIFITEM*>(1);
        Tree leaf(point.WriteChunk(&folder));
        EXPECT_EQ(folder, nullptr); // no strategy and no extension: no ZORGENEX
        EXPECT_EQ(Payload(leaf.get()), in);
    }
}

// The reader checks the three flag bits in a fixed order: 0x1000 wins over both others, and 0x2000
// wins over 0x800.
TEST_F(SpawnPointTest, PositionIsTruncatedAndPlayerKindFollowsTheLastFlag) {
    CZorSpawnPoint2 point;
    // The coordinates are truncated toward zero, so -3.2 gives -3, not -4.
    point.SetPosition(10.7f, -3.2f, 0.0f);
    const Bytes out = point.EncodeChunk();
    EXPECT_EQ(U32At(out, 0), 10u);
    EXPECT_EQ(static_cast<std::int32_t>(U32At(out, 4)), -3);

    const struct {
        std::uint32_t flags, kind;
    } kinds[] = {{0x800, 0},          {0x2000, 2},          {0x1000, 1},
                 {0x800 | 0x1000, 1}, {0x2000 | 0x1000, 1}, {0x800 | 0x2000, 2}};
    for (const auto& k : kinds) {
        const Bytes in = zorgener(0, 0, k.flags, "p");
        CZorSpawnPoint2 p;
        // The value 99 is not in the table, so a reader that leaves the field untouched fails the
        // check.
        p.m_dwPlayerKind = 99;
        ASSERT_TRUE(p.ReadChunk(nullptr, in.data(), in.size()));
        EXPECT_EQ(p.m_dwPlayerKind, k.kind) << std::hex << k.flags;
    }
}

TEST_F(SpawnPointTest, ShortOrUnknownRecordsAreSafe) {
    Bytes in = zorgener(0, 1, 0, "");
    // Cutting the record to 28 bytes drops the whole name, zero included, so the read fails and
    // the name stays null.
    in.resize(28);
    CZorSpawnPoint2 point;
    EXPECT_FALSE(point.ReadChunk(nullptr, in.data(), in.size()));
    EXPECT_EQ(point.GetName(), nullptr);

    // A name without its zero ends at the payload's end.
    Bytes unterminated = zorgener(0, 1, 0, "");
    unterminated.resize(28);
    // Two name bytes with no zero after them.
    unterminated.insert(unterminated.end(), {'x', 'y'});
    ASSERT_TRUE(point.ReadChunk(nullptr, unterminated.data(), unterminated.size()));
    EXPECT_STREQ(point.GetName(), "xy");

    // NPC type 12: no billboard, kept and written back; drawing and picking do nothing.
    const Bytes odd = zorgener(500, 12, 0, "odd");
    CZorSpawnPoint2 strange;
    ASSERT_TRUE(strange.ReadChunk(nullptr, odd.data(), odd.size()));
    EXPECT_EQ(strange.m_pszTypeName, nullptr);
    EXPECT_FALSE(strange.CreateBillboard(nullptr));
    DeviceRig rig;
    strange.SetDevice(rig.device);
    EXPECT_EQ(strange.m_pVertexBuffer, nullptr);
    const float eye[3] = {0, 0, -10};
    // With no billboard or vertex buffer, this call only has to return.
    strange.Render(eye, 0);
    EXPECT_EQ(strange.EncodeChunk(), odd);
}

TEST_F(SpawnPointTest, ExtensionFolderHoldsNameStrategyAndSettings) {
    // The two flags set here make the point take an extension folder when it is written.
    const Bytes in = zorgener(0, 2, 0x8000000 | 0x4000000, "Gen1");
    CZorSpawnPoint2 point;
    ASSERT_TRUE(point.ReadChunk(nullptr, in.data(), in.size()));
    Tree strat(scene::CreateLeaf("ZORSTRAT", StrategyRecord(3, 77, 36)));
    const Bytes settings = genexset();
    ASSERT_EQ(settings.size(), kGenExSetBytes);
    point.ReadExtension(settings.data(), settings.size(), strat.get());
    ASSERT_TRUE(point.m_bHasExtension);
    ASSERT_TRUE(point.m_pStrategy);

    RIFITEM* folder = nullptr;
    Tree leaf(point.WriteChunk(&folder));
    Tree extension(folder);
    ASSERT_TRUE(extension);
    // The children must appear in this order: name, then strategy, then settings.
    EXPECT_EQ(ChildNames(extension.get()), (std::vector<std::string>{"ZORGENNM", "ZORSTRAT", "GENEXSET"}));
    EXPECT_EQ(Payload(scene::FindChild(extension.get(), "ZORGENNM")), Writer().text("Gen1").align4().bytes);
    EXPECT_EQ(Payload(scene::FindChild(extension.get(), "ZORSTRAT")), StrategyRecord(3, 77, 36));
    EXPECT_EQ(Payload(scene::FindChild(extension.get(), "GENEXSET")), settings);

    // A short GENEXSET is ignored; an empty ZORSTRAT leaves an empty strategy.
    CZorSpawnPoint2 other;
    Tree empty(scene::CreateLeaf("ZORSTRAT", nullptr, 0));
    // 86 bytes is one less than the full 87, so the settings are dropped and m_bHasExtension stays
    // false.
    other.ReadExtension(settings.data(), 86, empty.get());
    EXPECT_FALSE(other.m_bHasExtension);
    ASSERT_TRUE(other.m_pStrategy);
    EXPECT_EQ(other.m_pStrategy->m_dwDataSize, 0u);
}

TEST_F(SpawnPointTest, DeletingTheFirstOfAChainDeletesAll) {
    // It is static because a local class can use a static local but not an automatic one.
    static int alive = 0;
    struct Counted : CZorSpawnPoint2 {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
    };
    auto* a = new Counted;
    auto* b = new Counted;
    auto* c = new Counted;
    a->m_pNext = b;
    b->m_pPrev = a;
    b->m_pNext = c;
    c->m_pPrev = b;
    EXPECT_EQ(alive, 3);
    // Only the head is deleted here; the count reaching 0 shows the destructor walks m_pNext.
    delete a;
    EXPECT_EQ(alive, 0);
}

TEST_F(SpawnPointTest, DeviceGoesDownTheWholeChain) {
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    CZorSpawnPoint2* head = nullptr;
    // Each new point is put at the front, so the chain runs 7, 3, 1 from the head.
    for (std::uint32_t npc : {1u, 3u, 7u}) {
        const Bytes in = zorgener(0, npc, 0, "g");
        auto* point = new CZorSpawnPoint2();
        ASSERT_TRUE(point->ReadChunk(nullptr, in.data(), in.size()));
        point->m_pNext = head;
        if (head)
            head->m_pPrev = point;
        head = point;
    }
    head->SetDevice(rig.device);
    for (CZorSpawnPoint2* p = head; p; p = p->m_pNext) {
        EXPECT_EQ(p->m_pDevice, rig.device);
        EXPECT_NE(p->m_pVertexBuffer, nullptr);
    }
    // Setting a null device on the head releases the vertex buffer of every point in the chain.
    head->SetDevice(nullptr);
    for (CZorSpawnPoint2* p = head; p; p = p->m_pNext)
        EXPECT_EQ(p->m_pVertexBuffer, nullptr);
    // Deleting the head frees the whole chain, as the earlier test shows.
    delete head;
}
