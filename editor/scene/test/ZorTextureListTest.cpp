#include "SceneTestSupport.h"

#include <bindings/ModuleSlots.h>
#include <gtest/gtest.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>
#include <platform/DebugOutput.h>
#include <platform/Direct3D.h>
#include <platform/GamePaths.h>
#include <scene/LookupSteps.h>
#include <scene/RenderContext.h>
#include <scene/SceneMessage.h>
#include <scene/TextureImages.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <string>
#include <sys/resource.h>
#include <unordered_set>

using namespace scenetest;

namespace {

class ZorTextureListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BindLibraries());
        SetSceneGameFolder(""); // no game folder: every image falls back to the built-in picture
    }

    static Bytes bmpnames(const CZorTextureList& list) {
        Tree item(list.WriteBmpNames());
        uint32_t size = 0;
        auto* data = static_cast<std::uint8_t*>(g_pfnGetRifItemData(item.get(), &size));
        return data ? Bytes(data, data + size) : Bytes{};
    }

    static Tree leaf(const char* name, const Bytes& payload) {
        return Tree(g_pfnCreateRifItem(name, 0, payload.data(), static_cast<uint32_t>(payload.size())));
    }

    platform::DebugCapture m_debug;
};

CZorPolygon2* polygon(CZorShape& shape, std::uint32_t texture) {
    auto* p = new CZorPolygon2(nullptr, 0);
    p->m_nTextureId = texture;
    shape.AddPolygon(p);
    return p;
}

} // namespace

TEST_F(ZorTextureListTest, AddFindsNamesWithoutRegardToCaseAndNumbersAfterTheLast) {
    CZorTextureList list;
    EXPECT_EQ(list.Add("walls\\Brick.rim", TEXTURE_NEXT_ID), 1u);
    EXPECT_EQ(list.Add("floor.rim", 7), 7u);
    EXPECT_EQ(list.Add("WALLS\\BRICK.RIM", 3), 1u);
    EXPECT_EQ(list.Add("sky.rim", TEXTURE_NEXT_ID), 8u);
    EXPECT_EQ(list.Count(), 3u);
    ASSERT_NE(list.FindById(8), nullptr);
    EXPECT_EQ(list.FindById(8)->m_strName, "sky.rim");
    // A missing image is replaced by the built-in 128 x 128 picture.
    EXPECT_TRUE(list.FindById(8)->IsFallback());
    EXPECT_EQ(list.FindById(8)->m_nWidth, 128u);
    EXPECT_EQ(list.FindById(2), nullptr);
}

// A new identifier is the last plus one while that is free and fits a polygon's 16 bits, else
// the lowest free one; a list holding as many textures as the file can count takes no more.
TEST_F(ZorTextureListTest, NewIdentifiersAreFreeAndFitSixteenBits) {
    auto ids = [](std::uint32_t from, std::uint32_t to) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t id = from; id <= to; ++id)
            out.push_back(id);
        return out;
    };
    std::vector<std::uint32_t> outOfOrder{11};
    for (std::uint32_t id : ids(1, 10))
        outOfOrder.push_back(id);
    const struct {
        const char* name;
        std::vector<std::uint32_t> held; // in list order
        std::uint32_t expected;          // TEXTURE_NEXT_ID: refused
    } cases[] = {
        {"empty", {}, 1},
        {"ascending", ids(1, 7), 8},
        {"a gap below stays free", {7}, 8},
        {"out of order", outOfOrder, 12},
        {"after the largest", {65535}, 1},
        {"after the largest with low ones held", {1, 2, 65535}, 3},
        {"the last plus one held", {4, 1, 2, 3}, 5},
        {"every identifier held", ids(1, 65535), TEXTURE_NEXT_ID},
        {"as many as the count holds", ids(70001, 70000 + 65535), TEXTURE_NEXT_ID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZorTextureList list;
        list.SetLoadsPictures(false);
        for (std::size_t i = 0; i < c.held.size(); ++i)
            ASSERT_EQ(list.Add("t" + std::to_string(i) + ".rim", c.held[i]), c.held[i]);
        EXPECT_EQ(list.Add("new.rim", TEXTURE_NEXT_ID), c.expected);
        const bool refused = c.expected == TEXTURE_NEXT_ID;
        EXPECT_EQ(list.IsFull(), refused);
        EXPECT_EQ(list.Count(), c.held.size() + (refused ? 0 : 1));
        EXPECT_EQ(list.FindByName("new.rim") == nullptr, refused);
        if (!refused) {
            EXPECT_EQ(list.FindById(c.expected), list.FindByName("new.rim")) << "held by no other";
            EXPECT_EQ(list.Add("NEW.RIM", TEXTURE_NEXT_ID), c.expected) << "a listed name stays as it is";
            continue;
        }
        // Nor is one added with an identifier of its own, or by a shape's list: its polygons
        // are given no texture.
        EXPECT_EQ(list.Add("given.rim", 3), TEXTURE_NEXT_ID);
        const Bytes entries = TextureListPayload({{5, 64, 64, "t0.rim"}, {6, 8, 8, "other.rim"}});
        std::uint32_t remap[2] = {};
        EXPECT_EQ(list.RegisterShapeTextures(entries.data(), entries.size(), remap, 2), 1u);
        EXPECT_EQ(remap[0], (5u << 16) | (c.held[0] & 0xFFFF));
        EXPECT_EQ(remap[1], 6u << 16);
        EXPECT_EQ(list.Count(), c.held.size());
        const Bytes written = bmpnames(list);
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(written[0] | std::uint32_t(written[1]) << 8, list.Count()) << "the count written is the count";
    }
}

// Of a picture named twice the texture kept is the first that its identifier means; polygons move
// only off a texture their identifier meant, and no polygon comes to show another picture.
TEST_F(ZorTextureListTest, AFoldKeepsWhatEachIdentifierMeans) {
    const struct {
        const char* name;
        std::vector<std::pair<std::uint32_t, const char*>> list; // identifier, name
        std::uint32_t polygonOn, polygonEndsOn;
        std::vector<const char*> kept;
    } cases[] = {
        // 6 means the repeat of a; a later texture of b holds 6 too, and is left shadowed.
        {"a repeat's identifier held by a later texture", {{5, "a.rim"}, {6, "A.RIM"}, {6, "b.rim"}}, 6, 5,
         {"a.rim", "b.rim"}},
        // 3 means c: the first a is never shown, the second is kept and its polygons stay.
        {"the first of the name shadowed", {{3, "c.rim"}, {3, "a.rim"}, {4, "a.rim"}}, 4, 4, {"c.rim", "a.rim"}},
        {"a plain repeat", {{1, "a.rim"}, {2, "a.rim"}}, 2, 1, {"a.rim"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZorTextureList list;
        list.SetLoadsPictures(false);
        // Distinct names first, then each texture given its picture, as Replace Textures does.
        std::vector<TextureFoldEntry> entries;
        for (const auto& [id, name] : c.list) {
            ASSERT_EQ(list.Add("placeholder" + std::to_string(entries.size()) + ".rim", id), id);
            entries.push_back({platform::caseFoldKey(name), id});
        }
        std::size_t i = 0;
        for (CZorTexture* t = list.First(); t; t = t->m_pNext, ++i)
            ASSERT_TRUE(list.Reload(t, c.list[i].second));
        const std::string shown = platform::caseFoldKey(list.FindById(c.polygonOn)->m_strName);
        auto* shape = new CZorShape(nullptr);
        CZorPolygon2* p = polygon(*shape, c.polygonOn);
        FoldRepeatedTextures(&list, shape);
        EXPECT_EQ(p->m_nTextureId, c.polygonEndsOn);
        ASSERT_NE(list.FindById(p->m_nTextureId), nullptr);
        EXPECT_EQ(platform::caseFoldKey(list.FindById(p->m_nTextureId)->m_strName), shown);
        std::vector<std::string> names;
        for (const CZorTexture* t = list.First(); t; t = t->m_pNext)
            names.push_back(t->m_strName);
        EXPECT_EQ(names, std::vector<std::string>(c.kept.begin(), c.kept.end()));
        EXPECT_EQ(PlanTextureFold(entries).Removed(), c.list.size() - c.kept.size());
        delete shape;
    }
}

TEST_F(ZorTextureListTest, BmpNamesLayout) {
    CZorTextureList empty;
    EXPECT_EQ(bmpnames(empty), (Bytes{0, 0, 0, 0}));

    CZorTextureList one;
    one.Add("a.rim", TEXTURE_NEXT_ID);
    const Bytes payload = bmpnames(one);
    ASSERT_EQ(payload.size(), 4u + 28u);
    EXPECT_EQ(payload, TextureListPayload({{1, 128, 128, "a.rim"}}));
}

TEST_F(ZorTextureListTest, BmpNamesRoundTripKeepsTheStoredSizeOfMissingImages) {
    const Bytes original = TextureListPayload(
        {{1, 256, 64, "walls\\brick.rim"}, {2, 32, 512, "x.rim"}, {9, 128, 128, "abc.rim"}});
    Tree item = leaf("BMPNAMES", original);
    CZorTextureList list;
    ASSERT_TRUE(list.ReadBmpNames(item.get()));
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.FindById(1)->m_nWidth, 256u);
    EXPECT_EQ(list.FindById(2)->m_nHeight, 512u);
    EXPECT_EQ(bmpnames(list), original);
}

TEST_F(ZorTextureListTest, MalformedBmpNamesKeepWhatWasRead) {
    Bytes payload = TextureListPayload({{1, 64, 64, "a.rim"}, {2, 64, 64, "b.rim"}});
    payload[0] = 40; // counts more entries than present
    Tree item = leaf("BMPNAMES", payload);
    CZorTextureList list;
    EXPECT_FALSE(list.ReadBmpNames(item.get()));
    EXPECT_EQ(list.Count(), 2u);

    Bytes cut = TextureListPayload({{1, 64, 64, "a.rim"}, {2, 64, 64, "bbbbbbbb.rim"}});
    cut.erase(cut.end() - 6, cut.end()); // the second name loses its terminator
    Tree cutItem = leaf("BMPNAMES", cut);
    CZorTextureList partial;
    EXPECT_FALSE(partial.ReadBmpNames(cutItem.get()));
    EXPECT_EQ(partial.Count(), 1u);

    CZorTextureList none;
    Tree emptyItem(g_pfnCreateRifItem("BMPNAMES", 0, nullptr, 0));
    EXPECT_FALSE(none.ReadBmpNames(emptyItem.get()));
}

TEST_F(ZorTextureListTest, RegisterShapeTexturesFillsTheRemapTable) {
    CZorTextureList list;
    list.Add("a.rim", TEXTURE_NEXT_ID);
    const Bytes entries =
        TextureListPayload({{5, 64, 64, "A.RIM"}, {6, 64, 32, "b.rim"}, {7, 8, 8, "c.rim"}});
    std::uint32_t remap[3] = {};
    list.RegisterShapeTextures(entries.data(), entries.size(), remap, 3);
    EXPECT_EQ(remap[0], (5u << 16) | 1);
    EXPECT_EQ(remap[1], (6u << 16) | 2);
    EXPECT_EQ(remap[2], (7u << 16) | 3);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.FindById(2)->m_nHeight, 32u);

    // A table shorter than the list, and a list cut short, write nothing beyond what exists.
    CZorTextureList other;
    std::uint32_t small[1] = {};
    other.RegisterShapeTextures(entries.data(), entries.size(), small, 1);
    EXPECT_EQ(other.Count(), 1u);
    std::uint32_t cutTable[3] = {0xEE, 0xEE, 0xEE};
    CZorTextureList cut;
    cut.RegisterShapeTextures(entries.data(), 30, cutTable, 3);
    EXPECT_EQ(cutTable[0], (5u << 16) | 1);
    EXPECT_EQ(cutTable[1], 0xEEu);
}

TEST_F(ZorTextureListTest, RemoveUnusedTexturesRenumbersThePolygons) {
    CZorTextureList list;
    for (const char* name : {"one.rim", "two.rim", "three.rim"})
        list.Add(name, TEXTURE_NEXT_ID);
    list.m_pCurrent = list.FindById(1);

    auto* shape = new CZorShape(nullptr);
    CZorPolygon2* usesThree = polygon(*shape, 3);
    auto* sub = new CZorShape(nullptr);
    CZorPolygon2* subUsesTwo = polygon(*sub, 2);
    shape->m_SubShapes.push_back(sub);
    auto* second = new CZorShape(nullptr);
    shape->m_pNext = second;
    CZorPolygon2* alsoThree = polygon(*second, 3);
    CZorPolygon2* unknown = polygon(*second, 40);

    EXPECT_EQ(RemoveUnusedTextures(&list, shape), 1u);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.m_pCurrent, nullptr); // the removed texture was the current one
    EXPECT_EQ(list.FindById(1)->m_strName, "two.rim");
    EXPECT_EQ(list.FindById(1)->m_dwPrevId, 2u);
    EXPECT_EQ(list.FindById(2)->m_strName, "three.rim");
    EXPECT_EQ(usesThree->m_nTextureId, 2u);
    EXPECT_EQ(alsoThree->m_nTextureId, 2u);
    EXPECT_EQ(subUsesTwo->m_nTextureId, 1u);
    EXPECT_EQ(unknown->m_nTextureId, 40u);
    delete shape;

    CZorTextureList empty;
    EXPECT_EQ(RemoveUnusedTextures(&empty, nullptr), 0u);
    EXPECT_EQ(RemoveUnusedTextures(nullptr, nullptr), 0u);
}

// A list that names one picture under two identifiers (in any case of A to Z) is read with both
// until the polygons are linked, then folded into the first: polygons of sub-shapes and frames of
// animations move, the texels the file stores are kept whatever size the repeat stored, an
// identifier that a texture of another name holds stays that texture's, and the scene bar's
// choice follows.
TEST_F(ZorTextureListTest, AListNamingAPictureTwiceKeepsOneTextureForIt) {
    const Bytes payload = TextureListPayload({{1, 64, 32, "walls\\brick.rim"},
                                              {2, 128, 16, "WALLS\\BRICK.RIM"},
                                              {3, 8, 8, "floor.rim"},
                                              {3, 8, 8, "walls\\Brick.rim"},
                                              {1, 64, 32, "Walls\\Brick.Rim"}});
    Tree item = leaf("BMPNAMES", payload);
    CZorTextureList list;
    list.SetLoadsPictures(false); // the stored sizes, as a tool reads them
    ASSERT_TRUE(list.ReadBmpNames(item.get()));
    ASSERT_EQ(list.Count(), 3u);
    ASSERT_NE(list.FindById(2), nullptr);
    EXPECT_EQ(list.FindByName("walls\\BRICK.rim"), list.FindById(1));
    EXPECT_EQ(list.FindById(3)->m_strName, "floor.rim");
    list.m_pCurrent = list.FindById(2);

    // A quad (type 9) and a triangle (type 7) on the repeat, read from the file in texels; a
    // sub-shape's polygon on it too, and one on the floor animated over the repeat.
    ShapeSpec spec = SimpleShape();
    for (FaceSpec& face : spec.faces)
        face.texture = 2;
    Tree shapeItem(BuildShape(spec));
    auto* shape = new CZorShape(nullptr);
    ASSERT_TRUE(shape->Read(shapeItem.get(), false));
    auto* sub = new CZorShape(nullptr);
    CZorPolygon2* subOnRepeat = polygon(*sub, 2);
    shape->m_SubShapes.push_back(sub);
    CZorPolygon2* onFloor = polygon(*shape, 3);
    auto sequences = std::make_unique<TEXANIMSEQUENCE[]>(1);
    sequences[0].dwFrameCount = 2;
    sequences[0].pFrames = std::make_unique<TEXANIMFRAME[]>(2);
    sequences[0].pFrames[0].dwTextureId = 2;
    sequences[0].pFrames[1].dwTextureId = 3;
    onFloor->m_pSequences = std::move(sequences);
    onFloor->m_dwSequenceCount = 1;
    shape->LinkTextures(&list); // as a level's reader links them

    std::unordered_set<const CZorShape*> moved;
    EXPECT_EQ(FoldRepeatedTextures(&list, shape, &moved), 1u);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.FindById(2), nullptr);
    EXPECT_EQ(list.m_pCurrent, list.FindById(1));
    EXPECT_EQ(subOnRepeat->m_nTextureId, 1u);
    EXPECT_EQ(onFloor->m_nTextureId, 3u);
    EXPECT_EQ(onFloor->m_pSequences[0].pFrames[0].dwTextureId, 1u);
    EXPECT_EQ(onFloor->m_pSequences[0].pFrames[1].dwTextureId, 3u);
    EXPECT_EQ(moved, (std::unordered_set<const CZorShape*>{shape}));
    // Both read polygons are on the kept texture, and give back the texels the file stores.
    std::size_t set = 0;
    for (const CZorPolygon2* p = shape->m_pPolygons; p; p = p->m_pNext) {
        if (p == onFloor)
            continue;
        SCOPED_TRACE(p->m_nVertexCount);
        EXPECT_EQ(p->m_nTextureId, 1u);
        EXPECT_EQ(p->m_nTexWidth, 64);
        EXPECT_EQ(p->m_nTexHeight, 32);
        const std::vector<float>& texels = spec.uvSets[p->m_nVertexCount == 4 ? 0 : 1];
        ASSERT_EQ(p->m_TexCoords.size(), texels.size());
        for (std::size_t i = 0; i < texels.size(); ++i)
            EXPECT_FLOAT_EQ(p->m_TexCoords[i] * float(i % 2 ? 32 : 64), texels[i]) << i;
        ++set;
    }
    EXPECT_EQ(set, 2u);
    // The list written names each picture once, with the sizes it stored.
    EXPECT_EQ(bmpnames(list), TextureListPayload({{1, 64, 32, "walls\\brick.rim"}, {3, 8, 8, "floor.rim"}}));
    EXPECT_EQ(FoldRepeatedTextures(&list, shape, nullptr), 0u);
    delete shape;
}

TEST_F(ZorTextureListTest, ReloadKeepsTheIdentifierAndRemoveIgnoresStrangers) {
    CZorTextureList list;
    list.Add("one.rim", TEXTURE_NEXT_ID);
    EXPECT_FALSE(list.Reload(5, "x.rim"));
    EXPECT_TRUE(list.Reload(1, "other.rim"));
    EXPECT_EQ(list.FindById(1)->m_strName, "other.rim");
    CZorTexture stranger;
    list.Remove(&stranger);
    list.Remove(nullptr);
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(ZorTextureListTest, BindingSetsOnlyTheStatesThatChange) {
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    CZorTextureList list;
    list.Add("a.rim", TEXTURE_NEXT_ID);
    CZorTexture* texture = list.FindById(1);
    texture->m_pSurface = CreateTextureSurface(rig.device, texture->m_pBitmap.get(), false, 0, 0, 128);
    ASSERT_NE(texture->m_pSurface, nullptr);

    g_RenderContext.pBoundTexture = nullptr;
    g_RenderContext.dwAlphaBlending = 0;
    g_RenderContext.dwColorOp0 = D3DTOP_MODULATE;
    IDirectDrawSurface7* bound = nullptr;

    // Full texturing off: the lit colour alone, nothing else touched.
    list.BindPolygonTexture(rig.device, 1, 0, 0);
    DWORD value = 0;
    rig.device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG2));
    EXPECT_EQ(g_RenderContext.pBoundTexture, nullptr);
    rig.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);

    // Textured and lit; then translucent and unlit.
    list.BindPolygonTexture(rig.device, 1, RF_FULLTEXTURING | RF_FULLLIGHTING, 0);
    rig.device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(g_RenderContext.pBoundTexture, texture->m_pSurface);
    rig.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture->m_pSurface);
    if (bound)
        bound->Release();
    // The device is fresh: it blends ONE, ZERO until told otherwise, which would paint the
    // transparent texels as they are. Turning blending on brings the factors it needs.
    rig.device->GetRenderState(D3DRENDERSTATE_SRCBLEND, &value);
    ASSERT_EQ(value, DWORD(D3DBLEND_ONE));
    list.BindPolygonTexture(rig.device, 1, RF_FULLTEXTURING | RF_FULLLIGHTING,
                            POLYFLAG_TRANSLUCENT | POLYFLAG_NOLIGHTING);
    rig.device->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 1u);
    rig.device->GetRenderState(D3DRENDERSTATE_SRCBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_SRCALPHA));
    rig.device->GetRenderState(D3DRENDERSTATE_DESTBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_INVSRCALPHA));
    rig.device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG1));

    // An unknown texture unbinds and blends nothing.
    list.BindPolygonTexture(rig.device, 9, RF_FULLTEXTURING, 0);
    EXPECT_EQ(g_RenderContext.pBoundTexture, nullptr);
    rig.device->GetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 0u);
    list.ReleaseSurfaces();
    EXPECT_EQ(texture->m_pSurface, nullptr);
}

namespace {

std::uint64_t peakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::uint64_t(usage.ru_maxrss) * 1024;
}

int g_messagesShown = 0;

int countMessage(void*, const char*, const char*, UINT) {
    ++g_messagesShown;
    return 1;
}

} // namespace

// A level may list all 65535 names a BMPNAMES can count. Loading them is linear in the list: the
// lookups of a list of 4096 names and of the full list take at most three steps a name (entries
// compared in the hash indexes, LookupSteps.h); a search of the whole list per name, or a hash that
// puts every name in one bucket, takes thousands. Every missing image shares the one built-in
// picture instead of 48 KB each (3 GB for this list).
TEST_F(ZorTextureListTest, ALongListLoadsInLinearTimeAndSharesTheFallbackPicture) {
    constexpr std::uint32_t kNames = 65535;
    auto bmpNames = [](std::uint32_t count) {
        platform::ByteWriter w;
        w.u16le(static_cast<std::uint16_t>(count));
        w.u16le(0);
        for (std::uint32_t i = 0; i < count; ++i) {
            w.u32le(0x01000000u);
            w.u32le(i + 1);
            w.u32le(1);
            w.u32le(6);
            w.u16le(64);
            w.u16le(32);
            w.string("graphics\\level\\texture" + std::to_string(i) + ".rim");
            w.u8(0);
            w.align(4);
        }
        return leaf("BMPNAMES", w.bytes());
    };
    SetSceneMessageHook(&countMessage); // counted, not printed
    {
        constexpr std::uint32_t kFew = 4096;
        const Tree few = bmpNames(kFew);
        CZorTextureList small;
        const std::uint64_t start = scene::LookupSteps();
        ASSERT_TRUE(small.ReadBmpNames(few.get()));
        const std::uint64_t steps = scene::LookupSteps() - start;
        EXPECT_GE(steps, kFew);
        EXPECT_LE(steps, 3 * kFew);
    }
    const Tree names = bmpNames(kNames);
    g_messagesShown = 0;

    const std::uint64_t before = peakResidentBytes();
    const std::uint64_t stepsBefore = scene::LookupSteps();
    CZorTextureList list;
    ASSERT_TRUE(list.ReadBmpNames(names.get()));
    const std::uint64_t steps = scene::LookupSteps() - stepsBefore;
    const std::uint64_t grown = peakResidentBytes() - before;
    SetSceneMessageHook(nullptr);
    // The message for the first missing image and one for the other 65534, not one each.
    EXPECT_EQ(g_messagesShown, 2);

    EXPECT_GE(steps, kNames);
    EXPECT_LE(steps, 3 * std::uint64_t(kNames)) << "lookup steps for " << kNames << " names";
    EXPECT_EQ(list.Count(), kNames);
    EXPECT_LT(grown, std::uint64_t(256) << 20) << "bytes for " << kNames << " missing images";
    for (std::uint32_t id : {1u, 2u, 4096u, kNames}) {
        SCOPED_TRACE(id);
        const CZorTexture* texture = list.FindById(id);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_nWidth, 64u);
        EXPECT_EQ(list.FindByName("GRAPHICS\\LEVEL\\TEXTURE" + std::to_string(id - 1) + ".RIM"), texture);
        EXPECT_EQ(texture->m_pBitmap, list.First()->m_pBitmap); // one shared picture
    }
    EXPECT_EQ(list.FindById(kNames + 1), nullptr);
    // A name added again keeps its first identifier; a new one finds the list full, as many as
    // the file's count holds.
    EXPECT_EQ(list.Add("graphics\\level\\TEXTURE77.rim", TEXTURE_NEXT_ID), 78u);
    EXPECT_EQ(list.Add("new.rim", TEXTURE_NEXT_ID), TEXTURE_NEXT_ID);
    EXPECT_EQ(list.Count(), kNames);

    // Dropping all but every thousandth texture renumbers in one pass too.
    CZorShape shape(nullptr);
    for (std::uint32_t id = 1; id <= kNames; id += 1000)
        polygon(shape, id);
    EXPECT_EQ(RemoveUnusedTextures(&list, &shape), kNames - 66);
    EXPECT_EQ(list.Count(), 66u);
    std::uint32_t expected = 1;
    for (CZorPolygon2* p = shape.m_pPolygons; p; p = p->m_pNext)
        EXPECT_EQ(list.FindById(p->m_nTextureId)->m_dwId, p->m_nTextureId);
    for (CZorTexture* t = list.First(); t; t = t->m_pNext)
        EXPECT_EQ(t->m_dwId, expected++);
}

TEST_F(ZorTextureListTest, MissingImagesShareOneSurfaceOfTheBuiltInPicture) {
    CZorTextureList list;
    for (const char* name : {"a.rim", "b.rim", "c.rim"})
        list.Add(name, TEXTURE_NEXT_ID);
    DeviceRig rig;
    ASSERT_NE(rig.device, nullptr);
    list.CreateSurfaces(rig.device);
    IDirectDrawSurface7* shared = list.FindById(1)->m_pSurface;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(list.FindById(2)->m_pSurface, shared);
    EXPECT_EQ(list.FindById(3)->m_pSurface, shared);
    // Each texture holds its own reference: releasing one leaves the others' intact.
    list.FindById(1)->ReleaseSurface();
    shared->AddRef();
    EXPECT_EQ(shared->Release(), 2u);
    list.ReleaseSurfaces();
}
