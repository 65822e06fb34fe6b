// Objects and modules: the RBOBJECT family, the world-space vertex buffers, chains and modules.

#include "ItemsTestSupport.h"
#include "SelectionTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <platform/D3DTypes.h>
#include <platform/Direct3D.h>
#include <scene/RifAccess.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorStrategy.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>

using namespace itemtest;

namespace {

class ObjectTest : public testing::Test {
protected:
    // Every test in this fixture first asserts that BindTreeloom succeeds; a failed ASSERT in
    // SetUp ends the test before its body runs.
    void SetUp() override { ASSERT_TRUE(BindTreeloom()); }
};

// Builds an OBJHEAD1 payload: flags at 0, sixteen zero bytes, the three whole-number position
// words at 20, 24 and 28, four orientation floats, the id at 48, two more words, and then the name
// at offset 60, padded to a multiple of four.
Bytes Head(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t id,
           const std::string& name) {
    Writer w;
    w.u32(flags).zeros(16).i32(x).i32(y).i32(z).f32(0).f32(0.5f).f32(0).f32(0.75f).u32(id).u32(9).u32(77);
    w.text(name).align4();
    return w.bytes;
}

// Sixteen words in which every byte of word i holds i + 1, for example 0x03030303 for i = 2, so a
// shifted or swapped field changes the bytes the round trip compares.
Bytes PlacedLightPayload() {
    Writer w;
    for (std::uint32_t i = 0; i < 16; ++i)
        w.u32(0x01010101u * (i + 1));
    return w.bytes;
}

// An object with every optional part filled.
std::unique_ptr<CZorObject2> FullObject() {
    // Every optional part is filled, so WriteChunks has something to emit for each child chunk the
    // round trip test expects.
    auto o = std::make_unique<CZorObject2>(nullptr);
    o->SetName("Hall of Echoes");
    // The extra bit 0x800 beside OBJFLAG_MODULE checks that flag bits are carried through whole,
    // not only the known ones.
    o->m_dwFlags = OBJFLAG_MODULE | 0x800;
    o->m_dwObjectId = 42;
    o->m_dwShapeId = 7;
    o->m_dwVersion = 3;
    o->m_vPosition[0] = 100;
    o->m_vPosition[1] = -250;
    o->m_vPosition[2] = 0;
    // 0.70710677 is the square root of one half, so the quaternion with two such components has
    // unit length.
    o->m_qOrientation[1] = 0.70710677f;
    o->m_qOrientation[3] = 0.70710677f;
    const std::uint32_t colours[] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
    o->SetVertexIntensities(colours, 3);
    // The entries carry no object pointer; only the id and the two words are meant to reach the
    // file.
    const VISUALMODULE visual[] = {{5, nullptr, 11, 12}, {6, nullptr, 13, 14}};
    o->SetVisualModules(visual, 2);
    ADJACENTMODULE adjacent{};
    adjacent.dwId = 5;
    adjacent.dwEntryWord = 2;
    adjacent.vEntryPoint[0] = 10;
    adjacent.vEntryPoint[1] = -20;
    adjacent.vEntryPoint[2] = 30;
    o->SetAdjacentModules(&adjacent, 1);
    o->m_dwModuleFlags = MODULE_FLAG_AIRDUCT | 0x4;
    o->m_nAcousticA = 3;
    o->m_fAcousticB = 0.25f;
    Writer strat;
    strat.u32(1).u32(0).u32(63).zeros(8).u32(0xAABBCCDDu).u32(0x11223344u);
    auto* strategy = new CZorStrategy();
    // The payload must be accepted here, or the strategy written later would not match what the
    // reader rebuilds.
    EXPECT_TRUE(strategy->ReadPayload(strat.bytes.data(), strat.bytes.size()));
    o->SetStrategy(strategy);
    auto* light = new CZorPlacedObjectLight2(o.get());
    const Bytes lit = PlacedLightPayload();
    // The position passed to the light is the object's own position set above.
    EXPECT_TRUE(light->ReadPayload(lit.data(), lit.size(), 100, -250, 0));
    o->SetPlacedLight(light);
    return o;
}

} // namespace

TEST_F(ObjectTest, WritesAndReadsEveryPart) {
    auto o = FullObject();
    Tree folder(o->WriteChunks());
    ASSERT_TRUE(folder);
    // The order of the children is part of what is checked, not only their presence.
    EXPECT_EQ(ChildNames(folder.get()), (std::vector<std::string>{"OBJHEAD1", "OBJPRJDT", "SHPVTINT",
                                                                  "OBINTDT", "MODULEDT", "PLOBJLIT"}));
    EXPECT_EQ(ChildNames(scene::FindChild(folder.get(), "MODULEDT")),
              (std::vector<std::string>{"MODACOUS", "MODFLAGS", "ADJMDLEP", "VMDARRAY"}));
    const Bytes head = Payload(scene::FindChild(folder.get(), "OBJHEAD1"));
    // Worked number: the name has 14 characters, so (14 + 64) & ~3 gives 76 bytes, the 60-byte
    // fixed part plus the name rounded up to four.
    EXPECT_EQ(head.size(), (std::strlen("Hall of Echoes") + 64) & ~std::size_t{3});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head.data() + 60)), "Hall of Echoes");
    // The 32-byte note is written although FullObject sets no note; building a std::string stops
    // at the first zero byte.
    const Bytes notes = Payload(scene::FindChild(scene::FindChild(folder.get(), "OBINTDT"), "OBJNOTES"));
    ASSERT_EQ(notes.size(), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(notes.data())), "Created by Halvorn V1.0        ");

    // A fresh object reads the tree back, so every value below comes from the chunks and not from
    // shared state.
    CZorObject2 back(nullptr);
    ASSERT_TRUE(back.ReadChunks(folder.get()));
    EXPECT_STREQ(back.GetName(), "Hall of Echoes");
    EXPECT_EQ(back.m_dwFlags, o->m_dwFlags);
    EXPECT_EQ(back.m_dwObjectId, 42u);
    EXPECT_EQ(back.m_dwShapeId, 7u);
    EXPECT_EQ(back.m_dwVersion, 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.m_vPosition[i], o->m_vPosition[i]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.m_qOrientation[i], o->m_qOrientation[i]);
    ASSERT_EQ(back.m_nIntensityCount, 3u);
    EXPECT_EQ(back.m_pVertexIntensities[2], 0xFF708090u);
    ASSERT_EQ(back.m_nVisualCount, 2u);
    EXPECT_EQ(back.m_pVisualModules[1].dwId, 6u);
    EXPECT_EQ(back.m_pVisualModules[1].dwWordA, 13u);
    EXPECT_EQ(back.m_pVisualModules[1].dwWordB, 14u);
    // The pointer is not stored: a read entry has only its id and two words, and its object is
    // null.
    EXPECT_EQ(back.m_pVisualModules[1].pObject, nullptr);
    ASSERT_EQ(back.m_nAdjacentCount, 1u);
    EXPECT_EQ(back.m_pAdjacentModules[0].dwEntryWord, 2u);
    EXPECT_EQ(back.m_pAdjacentModules[0].vEntryPoint[1], -20.0f);
    EXPECT_EQ(back.m_dwModuleFlags, MODULE_FLAG_AIRDUCT | 0x4);
    EXPECT_EQ(back.m_nAcousticA, 3);
    EXPECT_EQ(back.m_fAcousticB, 0.25f);
    ASSERT_NE(back.m_pStrategy, nullptr);
    // The strategy and the light are compared through their encoded forms, so every field they
    // write is covered at once.
    EXPECT_EQ(back.m_pStrategy->EncodeChunk(), o->m_pStrategy->EncodeChunk());
    ASSERT_NE(back.m_pPlacedLights, nullptr);
    std::uint8_t a[kPlacedLightBytes], b[kPlacedLightBytes];
    o->m_pPlacedLights->EncodeChunk(a);
    back.m_pPlacedLights->EncodeChunk(b);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a));

    // Written again, the tree is the same byte for byte.
    Tree again(back.WriteChunks());
    // A second write from the read object must give the same child order and the same bytes for
    // the chunks compared below.
    ASSERT_TRUE(again);
    EXPECT_EQ(ChildNames(again.get()), ChildNames(folder.get()));
    for (const char* name : {"OBJHEAD1", "SHPVTINT", "PLOBJLIT"})
        EXPECT_EQ(Payload(scene::FindChild(again.get(), name)), Payload(scene::FindChild(folder.get(), name)))
            << name;
    for (const char* name : {"MODACOUS", "MODFLAGS", "ADJMDLEP", "VMDARRAY"})
        EXPECT_EQ(Payload(scene::FindChild(scene::FindChild(again.get(), "MODULEDT"), name)),
                  Payload(scene::FindChild(scene::FindChild(folder.get(), "MODULEDT"), name)))
            << name;
}

// Each case shows when MODULEDT is written: -1 in an acoustic word means unset. One visual entry
// gives VMDARRAY alone. A single acoustic word on its own writes nothing. With non-zero module
// flags, that word goes into MODACOUS beside MODFLAGS.
TEST_F(ObjectTest, WritesModuleDataOnlyWhenNeeded) {
    struct Case {
        const char* what;
        std::uint32_t visual;
        std::uint32_t moduleFlags;
        std::int32_t acousticA;
        float acousticB;
        std::vector<std::string> moduleChildren; // empty: no MODULEDT
    } cases[] = {
        {"one visual entry", 1, 0, -1, -1.0f, {"VMDARRAY"}},
        {"acoustic word A alone", 0, 0, 3, -1.0f, {}},
        {"acoustic word B alone", 0, 0, -1, 0.5f, {}},
        {"acoustic A with module flags", 0, 8, 3, -1.0f, {"MODACOUS", "MODFLAGS"}},
        {"both acoustic words", 0, 0, 3, 0.5f, {"MODACOUS"}},
        {"nothing", 0, 0, -1, -1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZorObject2 o(nullptr);
        const VISUALMODULE v{9, nullptr, 0, 0};
        // The same entry is passed every time; a count of zero leaves the object with no visual
        // list.
        o.SetVisualModules(&v, c.visual);
        o.m_dwModuleFlags = c.moduleFlags;
        o.m_nAcousticA = c.acousticA;
        o.m_fAcousticB = c.acousticB;
        Tree folder(o.WriteChunks());
        ASSERT_TRUE(folder);
        RIFITEM* module = scene::FindChild(folder.get(), "MODULEDT");
        if (c.moduleChildren.empty()) {
            // With no MODULEDT there is nothing module-specific to read back, so the case ends
            // here.
            EXPECT_EQ(module, nullptr);
            continue;
        }
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(ChildNames(module), c.moduleChildren);
        CZorObject2 back(nullptr);
        ASSERT_TRUE(back.ReadChunks(folder.get()));
        EXPECT_EQ(back.m_nAcousticA, c.acousticA);
        EXPECT_EQ(back.m_fAcousticB, c.acousticB);
    }
}

// Positions are written as whole numbers truncated toward zero: -1.9 gives -1 and -0.5 gives 0,
// not a floor. Values beyond the int32 range clamp to its ends.
TEST_F(ObjectTest, TruncatesPositionsTowardZero) {
    struct Case {
        float in;
        std::int32_t out;
    } cases[] = {{1.9f, 1}, {-1.9f, -1}, {0.0f, 0}, {-0.5f, 0}, {1e12f, 2147483647}, {-1e12f, INT32_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CZorObject2 o(nullptr);
        o.m_vPosition[0] = c.in;
        ADJACENTMODULE a{};
        a.vEntryPoint[2] = c.in;
        o.SetAdjacentModules(&a, 1);
        Tree folder(o.WriteChunks());
        ASSERT_TRUE(folder);
        const Bytes head = Payload(scene::FindChild(folder.get(), "OBJHEAD1"));
        // Offset 20 is the x word of the head, after the flags and the sixteen zero bytes.
        EXPECT_EQ(static_cast<std::int32_t>(U32At(head, 20)), c.out);
        const Bytes adj = Payload(scene::FindChild(scene::FindChild(folder.get(), "MODULEDT"), "ADJMDLEP"));
        // ADJMDLEP holds a count word first; the first entry's z entry-point word is 16 bytes into
        // that entry.
        EXPECT_EQ(static_cast<std::int32_t>(U32At(adj, 4 + 16)), c.out);
    }
}

TEST_F(ObjectTest, RejectsMalformedRecords) {
    // One valid head is shared by every case that needs one.
    const Bytes head = Head(OBJFLAG_MODULE, 1, 2, 3, 5, "Room");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> children;
        bool accepted;
    } cases[] = {
        {"no head", {{"SHPVTINT", Writer().zeros(12).u32(0).bytes}}, false},
        {"short head", {{"OBJHEAD1", Bytes(59, 0)}}, false},
        {"head only", {{"OBJHEAD1", head}}, true},
        {"intensity count past the end",
         {{"OBJHEAD1", head}, {"SHPVTINT", Writer().zeros(12).u32(3).u32(1).bytes}},
         false},
        {"intensities without count", {{"OBJHEAD1", head}, {"SHPVTINT", Writer().zeros(8).bytes}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree folder(Folder("RBOBJECT", c.children));
        ASSERT_TRUE(folder);
        CZorObject2 o(nullptr);
        EXPECT_EQ(o.ReadChunks(folder.get()), c.accepted);
    }
    CZorObject2 o(nullptr);
    // A null folder is refused rather than read.
    EXPECT_FALSE(o.ReadChunks(nullptr));

    // Module chunks holding a count of two and nothing else.
    struct ModuleCase {
        const char* name;
        bool accepted;
    } moduleCases[] = {{"VMDARRAY", false}, {"ADJMDLEP", false}, {"MODACOUS", false}, {"MODFLAGS", true}};
    for (const ModuleCase& c : moduleCases) {
        SCOPED_TRACE(c.name);
        Tree folder(Folder("RBOBJECT", {{"OBJHEAD1", head}}));
        // RIFITEM_LAST puts MODULEDT after OBJHEAD1 inside the object folder.
        ASSERT_TRUE(scene::InsertItem(Folder("MODULEDT", {{c.name, Writer().u32(2).bytes}}), folder.get(),
                                      RIFITEM_LAST));
        CZorObject2 bad(nullptr);
        EXPECT_EQ(bad.ReadChunks(folder.get()), c.accepted);
    }
}

TEST_F(ObjectTest, ReadsANameWithoutTerminator) {
    Writer w;
    // Sixty bytes of fixed fields, then four name bytes with no zero after them: the reader must
    // stop at the end of the payload.
    w.u32(0).zeros(16).i32(0).i32(0).i32(0).f32(0).f32(0).f32(0).f32(1).u32(1).u32(1).u32(1);
    w.bytes.insert(w.bytes.end(), {'A', 'B', 'C', 'D'});
    Tree folder(Folder("RBOBJECT", {{"OBJHEAD1", w.bytes}}));
    CZorObject2 o(nullptr);
    o.SetName("old");
    // Reading replaces the earlier name "old" entirely.
    ASSERT_TRUE(o.ReadChunks(folder.get()));
    EXPECT_STREQ(o.GetName(), "ABCD");
}

TEST_F(ObjectTest, PlacedLightWithoutLightSetAndWithOne) {
    // No light set exists yet; reading must still create the placed light.
    ASSERT_EQ(g_pCurrentLightSet, nullptr);
    Tree folder(
        Folder("RBOBJECT", {{"OBJHEAD1", Head(0, 4, 5, 6, 1, "Lamp")}, {"PLOBJLIT", PlacedLightPayload()}}));
    {
        CZorObject2 o(nullptr);
        ASSERT_TRUE(o.ReadChunks(folder.get()));
        EXPECT_NE(o.m_pPlacedLights, nullptr);
    }
    // Objects read while this set exists put their placed light in it, as the next block checks.
    CLightSet set(nullptr);
    {
        CZorObject2 o(nullptr);
        ASSERT_TRUE(o.ReadChunks(folder.get()));
        LIGHTPOSITION pos = set.GetFirstObjectLightPosition();
        EXPECT_EQ(set.GetNextObjectLight(pos), o.m_pPlacedLights);
    }
    // Deleting the object took its light out of the set.
    EXPECT_EQ(set.GetFirstObjectLightPosition(), nullptr);
}

using leveltest::QuadAndTriangle;

// Checks the world-space vertex and outline buffers built from the shape plus the object's
// position and orientation.
TEST_F(ObjectTest, BuildsWorldSpaceBuffers) {
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    auto shape = QuadAndTriangle();
    CZorObject2 o(rig.device);
    o.m_pShape = shape.get();
    o.m_vPosition[0] = 10;
    o.m_vPosition[1] = 20;
    o.m_vPosition[2] = 30;
    o.BuildVertexBuffer();
    ASSERT_NE(o.m_pVertexBuffer, nullptr);
    ASSERT_NE(o.m_pOutlineBuffer, nullptr);
    // Seven vertices: four from the quad and three from the triangle.
    EXPECT_EQ(o.m_nVertexCount, 7u);

    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(o.m_pVertexBuffer->Lock(DDLOCK_READONLY, &data, &size), 0);
    // Each lit vertex takes 36 bytes, so seven of them take 252.
    ASSERT_EQ(size, 7 * 36u);
    const auto* v = static_cast<const D3DLITVERTEX36*>(data);
    // With no intensities set, every vertex takes the default colour.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(v[i].color, kDefaultVertexColour) << i;
    // The chain order is the buffer order; the first polygon is whichever AddPolygon put first.
    const CZorPolygon2* first = shape->m_pPolygons;
    const std::uint32_t i0 = first->m_Indices[0];
    EXPECT_FLOAT_EQ(v[0].x, shape->m_Vertices[i0 * 3] + 10);
    EXPECT_FLOAT_EQ(v[0].y, shape->m_Vertices[i0 * 3 + 1] + 20);
    EXPECT_FLOAT_EQ(v[0].z, shape->m_Vertices[i0 * 3 + 2] + 30);
    // Texture coordinates are stored in pairs, so vertex 1's u is at index 2.
    EXPECT_FLOAT_EQ(v[1].tu, first->m_TexCoords[2]);
    o.m_pVertexBuffer->Unlock();

    ASSERT_EQ(o.m_pOutlineBuffer->Lock(DDLOCK_READONLY, &data, &size), 0);
    // The outline repeats each polygon's first vertex to close it: 4 + 1 + 3 + 1 gives 9 vertices
    // of 32 bytes. The two memcmp checks confirm that each polygon is closed.
    ASSERT_EQ(size, 9 * 32u);
    const auto* line = static_cast<const D3DVERTEX*>(data);
    const std::uint32_t n0 = first->m_nVertexCount;
    EXPECT_EQ(0, std::memcmp(&line[0], &line[n0], sizeof(D3DVERTEX)));
    EXPECT_EQ(0, std::memcmp(&line[n0 + 1], &line[8], sizeof(D3DVERTEX)));
    o.m_pOutlineBuffer->Unlock();

    // The bounds are in world space: x runs from 9 to 11 and z from 30 to 35, the shape's extent
    // shifted by the position (10, 20, 30).
    EXPECT_FLOAT_EQ(o.m_vMax[0], 11);
    EXPECT_FLOAT_EQ(o.m_vMin[0], 9);
    EXPECT_FLOAT_EQ(o.m_vMax[2], 35);
    EXPECT_FLOAT_EQ(o.m_vMin[2], 30);

    // MoveBy moves the bounds along with the object: 11 - 10 gives 1.
    o.MoveBy(-10, 0, 0);
    EXPECT_FLOAT_EQ(o.m_vMax[0], 1);

    // Intensities colour each vertex by its index; a half turn about y mirrors x and z about the centre.
    const std::uint32_t colours[] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u};
    // Colours are looked up by the shape's vertex index, so buffer vertex 0 takes colours[i0].
    o.SetVertexIntensities(colours, 5);
    o.m_qOrientation[1] = 1;
    o.m_qOrientation[3] = 0;
    // With the centre at zero in x and z, the half turn mirrors about the position, so z from 30
    // to 35 becomes 25 to 30.
    shape->m_vCentre[0] = 0;
    shape->m_vCentre[2] = 0;
    o.BuildVertexBuffer();
    ASSERT_EQ(o.m_pVertexBuffer->Lock(DDLOCK_READONLY, &data, &size), 0);
    v = static_cast<const D3DLITVERTEX36*>(data);
    EXPECT_EQ(v[0].color, colours[i0]);
    o.m_pVertexBuffer->Unlock();
    EXPECT_NEAR(o.m_vMin[2], 30 - 5, 1e-4);
    EXPECT_NEAR(o.m_vMax[2], 30, 1e-4);

    // Without a device the object keeps no buffers.
    o.SetDevice(nullptr);
    EXPECT_EQ(o.m_pVertexBuffer, nullptr);
    EXPECT_EQ(o.m_pOutlineBuffer, nullptr);
    o.SetDevice(rig.device);
    EXPECT_NE(o.m_pVertexBuffer, nullptr);
}

TEST_F(ObjectTest, ChainsModulesAndSelection) {
    auto shape = QuadAndTriangle();
    auto* head = new CZorObject2(nullptr);
    std::unique_ptr<CZorObject2> chain(head);
    CZorObject2* rooms[3];
    // Room i's box spans i*100 to i*100 + 50 on every axis, so a point at 75 falls in the gap
    // between rooms 0 and 1.
    for (int i = 0; i < 3; ++i) {
        rooms[i] = new CZorObject2(nullptr);
        rooms[i]->m_dwObjectId = 10 + i;
        rooms[i]->m_dwFlags = OBJFLAG_MODULE;
        for (int a = 0; a < 3; ++a) {
            rooms[i]->m_vMin[a] = i * 100.0f;
            rooms[i]->m_vMax[a] = i * 100.0f + 50;
        }
        AppendObject(head, rooms[i]);
    }
    // FindById walks the chain from the head; an unknown id gives null.
    EXPECT_EQ(head->FindById(12), rooms[2]);
    EXPECT_EQ(head->FindById(99), nullptr);
    EXPECT_EQ(rooms[2]->m_pPrev, rooms[1]);

    ADJACENTMODULE adj{};
    adj.dwId = 11;
    adj.pObject = rooms[1];
    // FindModuleAt searches the object itself, its adjacent entries and its visual entries that
    // have objects: room 1 is reached only through the adjacent entry, and room 2 only through the
    // visual entry.
    rooms[0]->SetAdjacentModules(&adj, 1);
    const VISUALMODULE vis[] = {{12, rooms[2], 0, 0}, {77, nullptr, 0, 0}};
    rooms[0]->SetVisualModules(vis, 2);
    const float inside0[3] = {25, 25, 25}, inside1[3] = {125, 125, 125}, inside2[3] = {225, 225, 225},
                nowhere[3] = {75, 75, 75};
    EXPECT_EQ(rooms[0]->FindModuleAt(inside0), rooms[0]);
    EXPECT_EQ(rooms[0]->FindModuleAt(inside1), rooms[1]);
    EXPECT_EQ(rooms[0]->FindModuleAt(inside2), rooms[2]);
    EXPECT_EQ(rooms[0]->FindModuleAt(nowhere), nullptr);
    // Once OBJFLAG_MODULE is cleared, the adjacent entry still points at room 1, but it is no
    // longer returned.
    rooms[1]->m_dwFlags = 0; // an adjacent entry that is no module is passed over
    EXPECT_EQ(rooms[0]->FindModuleAt(inside1), nullptr);

    float upper[3], lower[3];
    // Only visual entries with objects count: the entry for room 2 gives x from 200 to 250, and
    // the entry with no object adds nothing.
    rooms[0]->GetVisualModulesBounds(upper, lower);
    EXPECT_EQ(upper[0], 250);
    EXPECT_EQ(lower[0], 200);
    rooms[1]->GetVisualModulesBounds(upper, lower);
    // With no visual entries, the result is the inverted sentinel box: upper -1000000 and lower
    // 1000000.
    EXPECT_EQ(upper[0], -1000000);
    EXPECT_EQ(lower[0], 1000000);

    rooms[1]->m_pShape = shape.get();
    // Selecting returns the number of polygons selected, and it marks the object and each polygon
    // as well; deselecting returns 0.
    EXPECT_EQ(rooms[1]->SelectAllPolygons(true), 2u);
    EXPECT_EQ(rooms[1]->m_bSelected, 1);
    EXPECT_EQ(shape->m_pPolygons->m_pNext->m_bSelected, 1);
    EXPECT_EQ(rooms[1]->SelectAllPolygons(false), 0u);
    EXPECT_EQ(shape->m_pPolygons->m_bSelected, 0);
    // An object with no shape selects nothing.
    EXPECT_EQ(head->SelectAllPolygons(true), 0u); // no shape
}

namespace {

struct PickRig {
    DeviceRig rig;
    std::unique_ptr<CZorShape> shape = QuadAndTriangle();
    std::unique_ptr<CZorObject2> object;
    CZorPolygon2* quad = nullptr;
    CZorPolygon2* tri = nullptr;
    // The object is built with a device, so it has buffers; the quad and the triangle are told
    // apart by their vertex counts.
    PickRig() {
        object = std::make_unique<CZorObject2>(rig.device);
        object->m_pShape = shape.get();
        object->BuildVertexBuffer();
        for (CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext)
            (p->m_nVertexCount == 4 ? quad : tri) = p;
    }
};

// Counts the nodes of a chain and deletes it without deselecting anything.
std::uint32_t TakeChain(CSelectionItem* head) {
    std::uint32_t n = 0;
    for (CSelectionItem* s = head; s; s = s->m_pNext) {
        // Clearing m_pItem first keeps the deletes from deselecting anything, since deleting a
        // node with its item deselects it, as the object test below shows.
        s->m_pItem = nullptr;
        ++n;
    }
    delete head;
    return n;
}

} // namespace

TEST_F(ObjectTest, PicksQuadsThroughTheirDrawnTriangles) {
    PickRig r;
    ASSERT_NE(r.object->m_pVertexBuffer, nullptr);
    // (-0.6, 0.5) lies in the drawn triangle (0, 2, 3) of the quad and in no other triangle.
    const float start[3] = {-0.6f, 0.5f, -10}, end[3] = {-0.6f, 0.5f, 10};
    const float miss[2][3] = {{5, 5, -10}, {5, 5, 10}};
    // The ray runs along z through the buffer triangles, so a point off every triangle misses.
    EXPECT_TRUE(r.object->HitTestRay(start, end));
    EXPECT_FALSE(r.object->HitTestRay(miss[0], miss[1]));

    struct Case {
        const char* what;
        std::uint32_t mode;
        std::uint8_t quadBefore, triBefore, quadAfter, triAfter;
    } cases[] = {
        {"replace", 0, 0, 1, 1, 0},
        {"intersect keeps a hit", SEL_INTERSECT, 1, 1, 1, 0},
        {"intersect, unselected hit", SEL_INTERSECT, 0, 1, 0, 0},
        {"add", SEL_ADD, 0, 1, 1, 1},
        {"subtract removes a hit", SEL_SUBTRACT, 1, 1, 0, 1},
        {"subtract never selects", SEL_SUBTRACT, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.quad->m_bSelected = c.quadBefore;
        r.tri->m_bSelected = c.triBefore;
        // Replace clears the polygons not hit, intersect keeps a hit only if it was already
        // selected, add keeps the others, and subtract only deselects. The returned chain holds
        // one node for each polygon selected afterwards.
        const std::uint32_t nodes = TakeChain(r.object->PickRay(start, end, c.mode | SEL_POLYGONS));
        EXPECT_EQ(r.quad->m_bSelected, c.quadAfter);
        EXPECT_EQ(r.tri->m_bSelected, c.triAfter);
        EXPECT_EQ(nodes, std::uint32_t{c.quadAfter} + c.triAfter);
    }

    // Objects: the object's state goes to every polygon.
    r.object->SelectAllPolygons(true);
    // Subtracting in object mode returns no node and deselects the object and all its polygons.
    EXPECT_EQ(r.object->PickRay(start, end, SEL_SUBTRACT | SEL_OBJECTS), nullptr);
    EXPECT_EQ(r.object->m_bSelected, 0);
    EXPECT_EQ(r.tri->m_bSelected, 0);
    // An object pick returns a single object node and selects every polygon.
    CSelectionItem* node = r.object->PickRay(start, end, SEL_OBJECTS);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetType(), SELITEM_OBJECT);
    EXPECT_EQ(node->GetItem(), r.object.get());
    EXPECT_EQ(r.tri->m_bSelected, 1);
    delete node; // deselects the object
    EXPECT_EQ(r.object->m_bSelected, 0);
    EXPECT_EQ(r.object->PickRay(miss[0], miss[1], SEL_OBJECTS), nullptr);

    // Hidden: never picked, but its bounding ray test still tests the polygons.
    r.object->m_bShown = 0;
    EXPECT_EQ(r.object->PickRay(start, end, SEL_OBJECTS), nullptr);
    EXPECT_TRUE(r.object->HitTestRay(start, end));
    // Without buffers nothing is hit.
    r.object->SetDevice(nullptr);
    EXPECT_FALSE(r.object->HitTestRay(start, end));
}

TEST_F(ObjectTest, RubberBandMustHoldTheWholeBox) {
    PickRig r;
    ASSERT_NE(r.object->m_pVertexBuffer, nullptr);
    // This band encloses the whole object, so it is held in every mode.
    const float around[4][3] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    // A thin band along the diagonal: it holds the maximum and minimum corners of the box but
    // not the other two corners of the square.
    const float diagonal[4][3] = {
        {-1.29f, -1.71f, 0}, {1.71f, 1.29f, 0}, {1.29f, 1.71f, 0}, {-1.71f, -1.29f, 0}};
    struct Case {
        const char* what;
        const float (*band)[3];
        std::uint32_t mode;
        std::uint8_t before;
        std::uint8_t after;
    } cases[] = {
        {"inside, replace", around, 0, 0, 1},
        {"inside, add", around, SEL_ADD, 0, 1},
        {"inside, intersect", around, SEL_INTERSECT, 0, 0},
        {"inside, subtract", around, SEL_SUBTRACT, 1, 0},
        {"diagonal, replace", diagonal, 0, 1, 0},
        {"diagonal, add keeps", diagonal, SEL_ADD, 1, 1},
    };
    // Only an object whose whole box lies in the band is taken: intersect with an unselected
    // object leaves it off, and add keeps an object that is already selected even when the band
    // misses it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.object->SelectAllPolygons(c.before != 0);
        CSelectionItem* node = r.object->HitTestSelectionVolume(c.band, nullptr, c.mode | SEL_OBJECTS);
        EXPECT_EQ(r.object->m_bSelected, c.after);
        EXPECT_EQ(r.quad->m_bSelected, c.after);
        EXPECT_EQ(node != nullptr, c.after != 0);
        TakeChain(node);
    }
    // In polygon mode this call returns no node.
    EXPECT_EQ(r.object->HitTestSelectionVolume(around, nullptr, SEL_POLYGONS), nullptr);

    const float upper[3] = {1, 1, 1}, lower[3] = {-1, -1, -1};
    // The object's box must meet the given box. Its lowest z sits at its position, as the bounds
    // from 30 to 35 at position 30 showed, so z = 1 touches the upper face and counts, while 1.001
    // does not.
    EXPECT_TRUE(r.object->HitTestBox(upper, lower));
    r.object->m_vPosition[2] = 1; // on the face, as an object standing on a floor
    EXPECT_TRUE(r.object->HitTestBox(upper, lower));
    r.object->m_vPosition[2] = 1.001f;
    EXPECT_FALSE(r.object->HitTestBox(upper, lower));
}
