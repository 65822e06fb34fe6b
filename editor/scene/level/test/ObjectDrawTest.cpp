// Object drawing on the recording device: what is filled and outlined in each mode, the
// render-state cache, the highlight, the game-mode counters and the distance-sorted list.

#include "RenderTestSupport.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>
#include <platform/D3DTypes.h>
#include <platform/D3DX.h>
#include <platform/DebugOutput.h>
#include <scene/RenderContext.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/RenderFlags.h>
#include <stdexcept>

using namespace rendertest;
using platform::gfx::clearRecording;

namespace {

// Each test gets a new recording device, a value-initialised render context and counters, a
// highlight material with emissive (1, 1, 0, 1) installed, and a texture list where only id 1 has
// a surface. Objects are declared after shapes, so they are destroyed first, before the shapes
// they point at.
class ObjectDrawTest : public testing::Test {
protected:
    // Resetting g_RenderContext keeps states cached by an earlier test from hiding the device
    // calls a test expects. Resetting g_RenderStats lets the game-mode tests count from 0.
    void SetUp() override {
        ASSERT_NE(rig.device, nullptr);
        device = rig.device;
        g_RenderContext = RENDERCONTEXT{};
        g_RenderStats = RENDERSTATS{};
        // An emissive red of 1 is what later checks test for to tell whether the highlight is
        // still on the device.
        highlight.emissive = {1, 1, 0, 1};
        SetHighlightMaterial(&highlight);
        // Texture 1 has a surface of its own, so binding it shows as SetTexture(0, surface).
        textures.Add("wall", 1);
        // D3DXCreateTexture takes flags, size, format and level count by pointer and may change
        // them, so they are variables and not constants.
        DWORD flags = D3DX_TEXTURE_NOMIPMAP, w = 8, h = 8, levels = 1;
        D3DX_SURFACEFORMAT format = D3DX_SF_A8R8G8B8;
        // The surface is written straight into texture 1's m_pSurface. That is why binding texture
        // 1 records "surface", while an id without one, such as 2, records NULL.
        ASSERT_EQ(D3DXCreateTexture(device, &flags, &w, &h, &format, nullptr,
                                    &textures.FindById(1)->m_pSurface, &levels),
                  S_OK);
    }
    // Takes the highlight pointer back before the fixture's material member is destroyed with the
    // fixture.
    void TearDown() override { SetHighlightMaterial(nullptr); }

    // Keeps the shape and the object in the fixture, so both live until the test ends. The object
    // is made on the fixture's device with its buffers ready, so it can be drawn at once.
    CZorObject2* Object(const std::vector<PolygonSpec>& polygons) {
        shapes.emplace_back(FlatShape(polygons));
        objects.emplace_back(MakeObject(device, shapes.back().get(), 0, 0, 0, false, &textures));
        return objects.back().get();
    }

    // The missing texture images and the status texts go to the debug output.
    platform::DebugCapture debug;
    scenetest::DeviceRig rig;
    IDirect3DDevice7* device = nullptr;
    D3DMATERIAL7 highlight{};
    CZorTextureList textures;
    std::vector<std::unique_ptr<CZorShape>> shapes;
    std::vector<std::unique_ptr<CZorObject2>> objects;
    // SetSortDistance stores squared distances from this point. For example, z = -9 gives 1, z = 0
    // gives 100 and z = 40 gives 2500.
    const float camera[3] = {0, 0, -10};
    const float view[3] = {0, 0, 1};
};

} // namespace

TEST_F(ObjectDrawTest, FilledAndWireframeDrawWhatEachModeShows) {
    // A quad of type 7, a triangle of type 6 (outlined only), a triangle of type 9 in front.
    CZorObject2* o = Object({{4, 7}, {3, 6}, {3, 9, 0, 2, -1.0f}});
    // The offsets follow from the polygon sizes. Fans skip the outlined-only triangle but not its
    // vertices, so the front triangle starts at 4 + 3 = 7. Each outline takes n + 1 vertices, so
    // the strips start at 0, 5 and 9. The texturing flag changes no draw.
    const struct {
        const char* name;
        std::uint32_t flags;
        std::vector<std::string> draws;
    } cases[] = {
        {"filled",
         RF_FULLTEXTURING,
         {"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", "DrawPrimitiveVB(TRIANGLEFAN, 7, 3)"}},
        {"filled without texturing",
         0,
         {"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", "DrawPrimitiveVB(TRIANGLEFAN, 7, 3)"}},
        // Outline records: a polygon's vertices and its first vertex again.
        {"wireframe",
         RF_WIREFRAME | RF_FULLTEXTURING,
         {"DrawPrimitiveVB(LINESTRIP, 0, 5)", "DrawPrimitiveVB(LINESTRIP, 5, 4)",
          "DrawPrimitiveVB(LINESTRIP, 9, 4)"}},
    };
    // The same object is drawn in each mode, and the recording is cleared so that only that pass
    // is compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearRecording();
        o->Render(c.flags, camera, view);
        EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB"), c.draws);
    }
}

TEST_F(ObjectDrawTest, TexturesAreBoundPerPolygonAndColourOperationFollowsTheFlags) {
    // Going by the fixture's comments, the fourth field picks the texture: 1 with a surface for
    // the quad, 2 without one for the triangle.
    CZorObject2* o = Object({{4, 7, 0, 1}, {3, 7, 0, 2}});
    clearRecording();
    o->Render(RF_FULLTEXTURING | RF_FULLLIGHTING, camera, view);
    // Texture 1 has a surface, texture 2 none; lit drawing modulates (4).
    EXPECT_TRUE(InOrder(platform::gfx::recordedCalls(),
                        {"SetTexture(0, surface)", "SetTextureStageState(0, COLOROP, 4)",
                         "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", "SetTexture(0, NULL)",
                         "DrawPrimitiveVB(TRIANGLEFAN, 4, 3)"}));

    // Untextured drawing shows the vertex colour alone (select the second argument, 3).
    g_RenderContext = RENDERCONTEXT{};
    // Clearing the cache makes the second pass start from the same state as the first, not from
    // the modulate value the first pass left behind.
    clearRecording();
    o->Render(0, camera, view);
    // Without RF_FULLTEXTURING, not even a NULL texture is bound.
    EXPECT_EQ(CallsStartingWith("SetTexture("), std::vector<std::string>{});
    EXPECT_EQ(CallsStartingWith("SetTextureStageState(0, COLOROP"),
              std::vector<std::string>{"SetTextureStageState(0, COLOROP, 3)"});
}

// The values are D3DCULL_CW (2) for one-sided polygons and D3DCULL_NONE (1) for double-sided ones.
TEST_F(ObjectDrawTest, CullModeGoesThroughTheCache) {
    // One-sided, double-sided, one-sided again: the device hears each change once.
    CZorObject2* o = Object({{4, 7}, {4, 7, POLYFLAG_DOUBLESIDED}, {3, 7}});
    clearRecording();
    o->Render(RF_FULLTEXTURING, camera, view);
    EXPECT_EQ(CallsStartingWith("SetRenderState(CULLMODE"),
              (std::vector<std::string>{"SetRenderState(CULLMODE, 2)", "SetRenderState(CULLMODE, 1)",
                                        "SetRenderState(CULLMODE, 2)"}));
    EXPECT_EQ(g_RenderContext.dwCullMode, DWORD{D3DCULL_CW});
    // A second pass with the cache already right changes nothing for the first polygon.
    clearRecording();
    o->Render(RF_FULLTEXTURING, camera, view);
    // The cache still holds CW from the last triangle, so the first quad sends nothing. Only the
    // switch to 1 and back to 2 remain, which makes two calls.
    EXPECT_EQ(CallsStartingWith("SetRenderState(CULLMODE").size(), 2u);
}

TEST_F(ObjectDrawTest, SelectedPolygonIsDrawnTwoSidedAndOutlinedInTheHighlight) {
    CZorObject2* o = Object({{4, 7}, {3, 7}});
    o->m_pShape->m_pPolygons->m_pNext->m_bSelected = 1; // the triangle
    // The cache starts at modulate (4), the value the pass restores after the highlight outline.
    g_RenderContext.dwColorOp0 = D3DTOP_MODULATE;
    clearRecording();
    o->Render(RF_FULLTEXTURING | RF_FULLLIGHTING, camera, view);
    // CallsFrom drops everything recorded before the triangle's fan, so the order checked is only
    // what follows its fill.
    const std::vector<std::string> calls = CallsFrom("DrawPrimitiveVB(TRIANGLEFAN, 4, 3)");
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(InOrder(calls, {"DrawPrimitiveVB(TRIANGLEFAN, 4, 3)", "SetTextureStageState(0, COLOROP, 3)",
                                "SetMaterial", "DrawPrimitiveVB(LINESTRIP, 5, 4)", "SetMaterial",
                                "SetTextureStageState(0, COLOROP, 4)"}));
    // A selected polygon is drawn with culling off even without POLYFLAG_DOUBLESIDED, while the
    // unselected quad keeps CW.
    EXPECT_TRUE(InOrder(platform::gfx::recordedCalls(),
                        {"SetRenderState(CULLMODE, 2)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                         "SetRenderState(CULLMODE, 1)", "DrawPrimitiveVB(TRIANGLEFAN, 4, 3)"}));
    // The material the device had before is back.
    D3DMATERIAL7 now{};
    // An emissive red other than 1 shows that the highlight material was taken off the device
    // after the outline.
    device->GetMaterial(&now);
    EXPECT_NE(now.emissive.r, 1.0f);
}

TEST_F(ObjectDrawTest, SelectedObjectIsDrawnInTheHighlightMaterialAndRestored) {
    CZorObject2* o = Object({{4, 7}});
    D3DMATERIAL7 normal{};
    normal.diffuse = {0.5f, 0.5f, 0.5f, 1};
    // This material must be back on the device after the pass. The checks at the end compare its
    // diffuse 0.5 and emissive 0.
    device->SetMaterial(&normal);
    o->m_bSelected = 1;
    clearRecording();
    device->BeginScene();
    o->Render(RF_FULLTEXTURING, camera, view);
    device->EndScene();
    EXPECT_TRUE(InOrder(platform::gfx::recordedCalls(),
                        {"SetMaterial", "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", "SetMaterial"}));
    // The fan and its outline were drawn.
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB").size(), 1u);
    ASSERT_FALSE(platform::gfx::recordedDraws().empty());
    D3DMATERIAL7 now{};
    device->GetMaterial(&now);
    // The diffuse of 0.5 and the emissive of 0 are the values set before drawing, not the
    // highlight's.
    EXPECT_EQ(now.diffuse.r, 0.5f);
    EXPECT_EQ(now.emissive.r, 0.0f);
}

TEST_F(ObjectDrawTest, WireframeHighlightsSelectedPolygonsOnly) {
    CZorObject2* o = Object({{4, 7}, {3, 6}});
    o->m_pShape->m_pPolygons->m_bSelected = 1;
    // With the cache at select-first-argument (2), the restore after the highlighted quad records
    // COLOROP 2.
    g_RenderContext.dwColorOp0 = D3DTOP_SELECTARG1;
    clearRecording();
    o->Render(RF_WIREFRAME, camera, view);
    // The whole recording is compared. Wireframe without texturing binds no texture and sets no
    // cull mode. Only the selected quad's strip is wrapped in the highlight.
    EXPECT_EQ(platform::gfx::recordedCalls(),
              (std::vector<std::string>{
                  "SetTextureStageState(0, COLOROP, 3)", "SetMaterial", "DrawPrimitiveVB(LINESTRIP, 0, 5)",
                  "SetMaterial", "SetTextureStageState(0, COLOROP, 2)", "DrawPrimitiveVB(LINESTRIP, 5, 4)"}));
}

TEST_F(ObjectDrawTest, WireframeLeavesOutOutlinesThatALaterPolygonDrawsAgain) {
    // Polygons 0 and 2 are repeated by 2 and 3; the triangle between them lies on the quads.
    CZorObject2* o = Object({{4, 7}, {3, 7}, {4, 7}, {4, 7}});
    // Strips take n + 1 vertices, so they start at 0, 5, 9 and 14. lastOfEach keeps the triangle
    // and the last of the three equal quads.
    const std::vector<std::string> all = {
        "DrawPrimitiveVB(LINESTRIP, 0, 5)", "DrawPrimitiveVB(LINESTRIP, 5, 4)",
        "DrawPrimitiveVB(LINESTRIP, 9, 5)", "DrawPrimitiveVB(LINESTRIP, 14, 5)"};
    const std::vector<std::string> lastOfEach = {"DrawPrimitiveVB(LINESTRIP, 5, 4)",
                                                 "DrawPrimitiveVB(LINESTRIP, 14, 5)"};
    // Whether a repeat may be left out depends on whether a later equal outline would cover the
    // earlier one. Ties that pass the depth test, no depth test and no depth writes allow it.
    // Strict tests and blending do not.
    const struct {
        const char* name;
        DWORD zEnable, zWrite, zFunc, blend;
        int selected; // polygon selected, -1 for none
        const std::vector<std::string>& draws;
    } cases[] = {
        {"depth test less or equal", TRUE, TRUE, D3DCMP_LESSEQUAL, FALSE, -1, lastOfEach},
        {"depth test greater or equal", TRUE, TRUE, D3DCMP_GREATEREQUAL, FALSE, -1, lastOfEach},
        {"depth test always", TRUE, TRUE, D3DCMP_ALWAYS, FALSE, -1, lastOfEach},
        {"no depth test", FALSE, TRUE, D3DCMP_LESS, FALSE, -1, lastOfEach},
        {"depth not written", TRUE, FALSE, D3DCMP_LESS, FALSE, -1, lastOfEach},
        // The first of equal depths stays: the last copy would not show.
        {"depth test less", TRUE, TRUE, D3DCMP_LESS, FALSE, -1, all},
        {"depth test greater", TRUE, TRUE, D3DCMP_GREATER, FALSE, -1, all},
        {"depth test not equal", TRUE, TRUE, D3DCMP_NOTEQUAL, FALSE, -1, all},
        // Every copy adds to a blended pixel.
        {"blending", FALSE, TRUE, D3DCMP_LESSEQUAL, TRUE, -1, all},
        // A selected polygon is drawn in the highlight, unlike its copies.
        {"a repeated polygon selected", TRUE, TRUE, D3DCMP_LESSEQUAL, FALSE, 0, all},
        {"another polygon selected", TRUE, TRUE, D3DCMP_LESSEQUAL, FALSE, 1, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The states go to the device itself, and the list of drawn outlines changes with them.
        device->SetRenderState(D3DRENDERSTATE_ZENABLE, c.zEnable);
        device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, c.zWrite);
        device->SetRenderState(D3DRENDERSTATE_ZFUNC, c.zFunc);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, c.blend);
        // Only the polygon at c.selected is marked, and -1 clears every mark left by the case
        // before.
        int index = 0;
        for (CZorPolygon2* p = o->m_pShape->m_pPolygons; p; p = p->m_pNext, ++index)
            p->m_bSelected = index == c.selected;
        clearRecording();
        o->Render(RF_WIREFRAME, camera, view);
        EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB"), c.draws);
    }

    // Filled drawing fills every polygon.
    for (CZorPolygon2* p = o->m_pShape->m_pPolygons; p; p = p->m_pNext)
        p->m_bSelected = 0;
    clearRecording();
    o->Render(RF_FULLTEXTURING, camera, view);
    // Filled drawing leaves nothing out: each of the four polygons gets its fan.
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB(TRIANGLEFAN").size(), 4u);

    // A shape changed since the buffers were built (a polygon taken away) draws every outline
    // until they are built again.
    CZorPolygon2* last = o->m_pShape->m_pPolygons->m_pNext->m_pNext->m_pNext;
    // Only the forward link is cut. last->m_pPrev stays set, which is what relinks it below.
    last->m_pPrev->m_pNext = nullptr;
    clearRecording();
    o->Render(RF_WIREFRAME, camera, view);
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB").size(), 3u);
    last->m_pPrev->m_pNext = last;
    // After relinking, a rebuild brings back the shortened list.
    o->BuildVertexBuffer();
    clearRecording();
    o->Render(RF_WIREFRAME, camera, view);
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB"), lastOfEach);
}

TEST_F(ObjectDrawTest, HiddenOrBufferlessObjectsDrawNothing) {
    CZorObject2* hidden = Object({{4, 7}});
    hidden->m_bShown = 0;
    shapes.emplace_back(FlatShape({{4, 7}}));
    // Given a shape but constructed with nullptr, this object is treated as having no buffer to
    // draw from.
    CZorObject2 bufferless(nullptr);
    bufferless.m_pShape = shapes.back().get();
    bufferless.BuildVertexBuffer();
    clearRecording();
    // All four draw entry points on both objects must record no device call. RenderGame must also
    // leave dwObjects and dwPolygons at 0.
    for (CZorObject2* o : {hidden, &bufferless}) {
        o->Render(RF_FULLTEXTURING, camera, view);
        o->Render(RF_WIREFRAME, camera, view);
        o->RenderGame(RF_FULLTEXTURING, 1000);
        o->RenderPolygon(o->m_pShape->m_pPolygons, 0, camera, view);
    }
    EXPECT_TRUE(platform::gfx::recordedCalls().empty());
    EXPECT_EQ(g_RenderStats.dwObjects, 0u);
    EXPECT_EQ(g_RenderStats.dwPolygons, 0u);
}

TEST_F(ObjectDrawTest, RenderPolygonOutlinesOnlyAPolygonOfItsShape) {
    CZorObject2* o = Object({{4, 7}, {3, 7}});
    g_RenderContext.dwColorOp0 = D3DTOP_MODULATE;
    clearRecording();
    // Only the triangle's strip (offset 4 + 1 = 5, with 3 + 1 vertices) is drawn, inside the same
    // highlight wrapping a selected polygon gets.
    o->RenderPolygon(o->m_pShape->m_pPolygons->m_pNext, RF_FULLTEXTURING | RF_FULLLIGHTING, camera, view);
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB"),
              std::vector<std::string>{"DrawPrimitiveVB(LINESTRIP, 5, 4)"});
    EXPECT_TRUE(InOrder(platform::gfx::recordedCalls(), {"SetTextureStageState(0, COLOROP, 3)", "SetMaterial",
                                                         "DrawPrimitiveVB(LINESTRIP, 5, 4)", "SetMaterial",
                                                         "SetTextureStageState(0, COLOROP, 4)"}));

    // A polygon of type 9 with 3 vertices that is not linked into o's shape. Drawing it, or
    // nullptr, must record nothing.
    CZorPolygon2 stranger(nullptr, 9);
    stranger.m_nVertexCount = 3;
    clearRecording();
    o->RenderPolygon(&stranger, 0, camera, view);
    o->RenderPolygon(nullptr, 0, camera, view);
    EXPECT_TRUE(platform::gfx::recordedCalls().empty());
}

// In game mode the selection is ignored and no outline is drawn. The outlined-only triangle is not
// filled, yet it still counts and keeps its vertices, so the next fan starts at 7.
TEST_F(ObjectDrawTest, GameFrameCountsEveryPolygonAndCullsOnlyByTheSidedness) {
    CZorObject2* o = Object({{4, 7}, {3, 6}, {3, 8, POLYFLAG_DOUBLESIDED}});
    o->m_pShape->m_pPolygons->m_bSelected = 1; // plays no part in game mode
    g_RenderStats.dwObjects = 5;
    clearRecording();
    o->RenderGame(RF_FULLTEXTURING, 1000);
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB"),
              (std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                                        "DrawPrimitiveVB(TRIANGLEFAN, 7, 3)"}));
    EXPECT_EQ(CallsStartingWith("SetRenderState(CULLMODE"),
              (std::vector<std::string>{"SetRenderState(CULLMODE, 2)", "SetRenderState(CULLMODE, 1)"}));
    // Counts: 3 polygons and 4 + 3 + 3 = 10 vertices. dwObjects goes from its preset 5 to 6, one
    // for this object.
    EXPECT_EQ(g_RenderStats.dwPolygons, 3u);
    EXPECT_EQ(g_RenderStats.dwVertices, 10u);
    EXPECT_EQ(g_RenderStats.dwObjects, 6u);
}

namespace {

// A polygon whose animation step fails half-way, with the buffer still locked.
class FailingPolygon : public CZorPolygon2 {
public:
    FailingPolygon() : CZorPolygon2(nullptr, 0) {}
    // Locks the buffer and throws before any Unlock, so RenderGame must release the lock itself
    // for the relock below to succeed.
    void AnimateTexture(IDirect3DVertexBuffer7* buffer, std::uint32_t, std::uint32_t) override {
        void* data = nullptr;
        DWORD size = 0;
        buffer->Lock(0, &data, &size);
        throw std::runtime_error("animation failed");
    }
};

} // namespace

TEST_F(ObjectDrawTest, FailureWhileDrawingAGameFrameEndsOnlyThatObject) {
    auto* shape = FlatShape({{3, 7}});
    shapes.emplace_back(shape);
    // The polygon is handed to the shape through AddPolygon and is not deleted here. A non-null
    // m_pSequences is what makes it animated.
    auto* failing = new FailingPolygon;
    failing->m_Indices = {0, 1, 2};
    failing->m_nVertexCount = 3;
    failing->m_dwType = 7;
    failing->m_TexCoords = {0, 0, 1, 0, 1, 1};
    failing->m_pSequences = std::make_unique<TEXANIMSEQUENCE[]>(1); // animated
    failing->m_pShape = shape;
    shape->AddPolygon(failing);
    objects.emplace_back(MakeObject(device, shape, 0, 0, 0, false, &textures));
    CZorObject2* o = objects.back().get();

    // The exception stays inside RenderGame, and the failed object is not counted.
    EXPECT_NO_THROW(o->RenderGame(RF_FULLTEXTURING, 1000));
    EXPECT_EQ(g_RenderStats.dwObjects, 0u);
    // The buffer was given back: it can be locked again.
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(o->m_pVertexBuffer->Lock(0, &data, &size), D3D_OK);
    o->m_pVertexBuffer->Unlock();
}

namespace {

// An animated polygon whose step shows the frame of texture 1 and counts the calls.
class StepCountingPolygon : public CZorPolygon2 {
public:
    StepCountingPolygon() : CZorPolygon2(nullptr, 0) {
        m_pSequences = std::make_unique<TEXANIMSEQUENCE[]>(1);
        frame.dwTextureId = 1;
    }
    // Records its arguments and points m_pCurrentFrame at a frame of texture 1. The draw that
    // follows then binds that frame's surface instead of the polygon's own texture 2.
    void AnimateTexture(IDirect3DVertexBuffer7* buffer, std::uint32_t first, std::uint32_t elapsed) override {
        ++steps;
        lastFirst = first;
        lastElapsed = elapsed;
        lastBuffer = buffer;
        m_pCurrentFrame = &frame;
    }
    TEXANIMFRAME frame;
    int steps = 0;
    std::uint32_t lastFirst = 0, lastElapsed = 0;
    IDirect3DVertexBuffer7* lastBuffer = nullptr;
};

} // namespace

TEST_F(ObjectDrawTest, GameFrameStepsAnimationsAndDrawsTheirCurrentFrameTexture) {
    // A plain quad first, so the animated triangle starts at vertex 4.
    auto* shape = FlatShape({{4, 7, 0, 2}});
    shapes.emplace_back(shape);
    auto* animated = new StepCountingPolygon;
    animated->m_Indices = {0, 1, 2};
    animated->m_nVertexCount = 3;
    animated->m_dwType = 7;
    animated->m_nTextureId = 2; // its own texture has no surface; the frame's has
    animated->m_TexCoords = {0, 0, 1, 0, 1, 1};
    animated->m_pShape = shape;
    // The polygon is linked by hand in both directions, after the quad, so its vertices start at
    // 4.
    shape->m_pPolygons->m_pNext = animated;
    animated->m_pPrev = shape->m_pPolygons;
    objects.emplace_back(MakeObject(device, shape, 0, 0, 0, false, &textures));
    CZorObject2* o = objects.back().get();

    clearRecording();
    o->RenderGame(RF_FULLTEXTURING, 2500);
    EXPECT_EQ(animated->steps, 1);
    // first is the polygon's first vertex in the object's buffer, 4 after the quad, and elapsed is
    // passed on unchanged from RenderGame.
    EXPECT_EQ(animated->lastFirst, 4u);
    EXPECT_EQ(animated->lastElapsed, 2500u);
    EXPECT_EQ(animated->lastBuffer, o->m_pVertexBuffer);
    EXPECT_TRUE(InOrder(platform::gfx::recordedCalls(),
                        {"SetTexture(0, NULL)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                         "SetTexture(0, surface)", "DrawPrimitiveVB(TRIANGLEFAN, 4, 3)"}));
    // The editor panes do not step animations but show the frame reached.
    clearRecording();
    o->Render(RF_FULLTEXTURING, camera, view);
    EXPECT_EQ(animated->steps, 1);
    // Render does not step the animation but still draws the frame texture reached, texture 1's
    // surface.
    EXPECT_EQ(CallsStartingWith("SetTexture(0, surface)").size(), 1u);
    // Hidden, the object neither draws nor animates.
    o->m_bShown = 0;
    o->RenderGame(RF_FULLTEXTURING, 2500);
    EXPECT_EQ(animated->steps, 1);
}

TEST(SortedDrawList, InsertKeepsNearestFirstAndEqualDistancesBeforeTheirPeers) {
    const float camera[3] = {0, 0, 0};
    // Positions on x give m_fDistance values of 900, 100, 400, 100, 2500 and 0.
    const float distances[] = {30, 10, 20, 10, 50, 0};
    std::vector<std::unique_ptr<CZorObject2>> items;
    for (float d : distances) {
        items.emplace_back(std::make_unique<CZorObject2>(nullptr));
        items.back()->m_vPosition[0] = d;
        items.back()->SetSortDistance(camera);
    }
    EXPECT_EQ(items[0]->m_fDistance, 900.0f);
    EXPECT_EQ(items[0]->m_bSortMark, 1);
    // The scene's way: an item not farther than the head becomes the head.
    CZorObject2* head = items[0].get();
    // Traced: 10 ≤ 30 becomes the head. 20 and 50 go in through InsertSorted. The second 10 ≤ 10
    // becomes the head before the first 10, and 0 becomes the head last.
    for (std::size_t i = 1; i < items.size(); ++i) {
        CZorObject2* o = items[i].get();
        if (o->m_fDistance <= head->m_fDistance) {
            o->m_pSortNext = head;
            head->m_pSortPrev = o;
            head = o;
        } else {
            head->InsertSorted(o);
        }
    }
    std::vector<CZorObject2*> order;
    for (CZorObject2* o = head; o; o = o->m_pSortNext) {
        // Every forward link must be matched by the back link, since backward drawing follows
        // m_pSortPrev.
        if (o->m_pSortNext) {
            EXPECT_EQ(o->m_pSortNext->m_pSortPrev, o);
        }
        order.push_back(o);
    }
    // 0, 10 (the later one first), 10, 20, 30, 50.
    const std::vector<CZorObject2*> expected = {items[5].get(), items[3].get(), items[1].get(),
                                                items[2].get(), items[0].get(), items[4].get()};
    EXPECT_EQ(order, expected);
}

TEST_F(ObjectDrawTest, SortedListDrawsNearToFarForwardAndFarToNearBackward) {
    // Each object has its own polygon sizes, so its fans tell it apart.
    CZorObject2* nearest = Object({{4, 7}});
    CZorObject2* middle = Object({{3, 7}});
    CZorObject2* farthest = Object({{3, 7}, {4, 7}});
    // Squared distances from the camera at z = -10 are 1, 100 and 2500, so the list order is
    // nearest, middle, farthest.
    nearest->m_vPosition[2] = -9;
    middle->m_vPosition[2] = 0;
    farthest->m_vPosition[2] = 40;
    for (CZorObject2* o : {farthest, nearest, middle})
        o->SetSortDistance(camera);
    CZorObject2* head = nearest;
    head->InsertSorted(farthest);
    head->InsertSorted(middle);

    const std::vector<std::string> nearToFar = {
        "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)",
        "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)", "DrawPrimitiveVB(TRIANGLEFAN, 3, 4)"};
    clearRecording();
    // Each object draws from its own buffer starting at 0. Going forward gives nearest's quad,
    // middle's triangle, then farthest's triangle and quad.
    head->RenderSorted(camera, view, true, RF_FULLTEXTURING);
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB"), nearToFar);

    const std::vector<std::string> farToNear = {
        "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)", "DrawPrimitiveVB(TRIANGLEFAN, 3, 4)",
        "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)"};
    clearRecording();
    // Backward reverses the order of the objects but not the polygon order within one: farthest
    // still draws triangle then quad.
    head->RenderSorted(camera, view, false, RF_FULLTEXTURING);
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB"), farToNear);

    // From the middle entry on only.
    clearRecording();
    middle->RenderSorted(camera, view, false, RF_FULLTEXTURING);
    // Three fans: middle's one and farthest's two. Nearest, which comes before middle, is not
    // drawn.
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB").size(), 3u);
}

TEST_F(ObjectDrawTest, ModuleHighlightDrawsMarkedEntriesAsWireframe) {
    CZorObject2* inside = Object({{4, 7}});
    CZorObject2* outside = Object({{3, 7}});
    outside->m_vPosition[2] = 5; // farther from the camera
    inside->SetSortDistance(camera);
    outside->SetSortDistance(camera);
    // SetSortDistance set the mark to 1. Clearing it keeps inside filled, while outside, still at
    // 1, is drawn as its outline only, a strip of 3 + 1 vertices.
    inside->m_bSortMark = 0; // in the highlighted set
    inside->InsertSorted(outside);
    for (std::uint32_t mode : {RF_VISUALMODULES, RF_ADJACENTMODULES}) {
        clearRecording();
        inside->RenderSorted(camera, view, true, mode);
        EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB"),
                  (std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                                            "DrawPrimitiveVB(LINESTRIP, 0, 4)"}));
    }
    // Without a highlight mode the mark changes nothing.
    clearRecording();
    inside->RenderSorted(camera, view, true, RF_FULLTEXTURING);
    // With RF_FULLTEXTURING alone, both objects are filled and no strip is recorded.
    EXPECT_EQ(CallsStartingWith("DrawPrimitiveVB(LINESTRIP").size(), 0u);
}
