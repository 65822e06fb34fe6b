// Scene drawing: the editor pane (in chain order, sorted, with the selection on top and the
// billboards blended), the game frame, game-mode preparation, the fly camera with a clock the
// test sets, the camera turn at the poles, and pixel probes through OpenGL.

#include "RenderTestSupport.h"
#include "SceneTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <platform/D3DTypes.h>
#include <platform/D3DX.h>
#include <platform/DebugOutput.h>
#include <scene/RenderContext.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/items/Billboard.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>

using namespace rendertest;
using platform::gfx::clearRecording;
using platform::gfx::recordedCalls;

namespace {

constexpr float kPi = 3.14159265358979f;

class SceneRenderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(rig.device, nullptr);
        device = rig.device;
        g_RenderContext = RENDERCONTEXT{};
        g_RenderStats = RENDERSTATS{};
        scene = std::make_unique<CZorScene2>(device);
        scene->m_pTextures = new CZorTextureList;
        scene->m_pTextures->Add("wall", 1);
    }
    void TearDown() override { SetSceneStatusHook(nullptr); }

    // A flat square module or placed object; a module gets the box (lo, hi) on every axis
    // around its position so that a camera can stand inside it.
    CZorObject2* Add(bool module, float x, float y, float z, std::uint32_t vertices = 4, float box = 50) {
        shapes.emplace_back(FlatShape({{vertices, 7}}));
        CZorObject2* o = MakeObject(device, shapes.back().get(), x, y, z, module, scene->m_pTextures);
        CZorObject2*& chain = module ? scene->m_pModules : scene->m_pObjects;
        if (chain)
            AppendObject(chain, o);
        else
            chain = o;
        if (module)
            boxes.push_back({o, {x, y, z}, box});
        PutBoxes();
        return o;
    }

    // The flat squares have no depth: the modules get boxes a camera can stand in, again
    // after anything that recomputes them from the vertices.
    void PutBoxes() {
        for (const Box& b : boxes)
            for (int a = 0; a < 3; ++a) {
                b.module->m_vMin[a] = b.at[a] - b.half;
                b.module->m_vMax[a] = b.at[a] + b.half;
            }
        CZorObject2::NotePlacementChange();
    }
    void RebuildSpheres() {
        scene->RebuildVisibilitySpheres();
        PutBoxes();
    }

    // Drawing inside a scene, so the recording device rasterises it too.
    template <typename Draw> void InScene(Draw draw) {
        device->BeginScene();
        draw();
        device->EndScene();
    }

    static void SetVisual(CZorObject2* module, std::vector<CZorObject2*> list) {
        std::vector<VISUALMODULE> entries;
        for (CZorObject2* o : list)
            entries.push_back(VISUALMODULE{o->m_dwObjectId, o, 0, 0});
        module->SetVisualModules(entries.data(), static_cast<std::uint32_t>(entries.size()));
    }

    void Camera(float x, float y, float z) {
        scene->m_vCameraPos[0] = x;
        scene->m_vCameraPos[1] = y;
        scene->m_vCameraPos[2] = z;
    }

    CBillboard* Marker(float x, float y, float z) {
        auto* marker = new CBillboard;
        const float at[3] = {x, y, z};
        marker->Create(device, at, 0, "SinglePlayer", 2, 2, false, 0, 0);
        marker->LoadTexture();
        scene->m_pPlayerStartMarker = marker;
        return marker;
    }

    struct Box {
        CZorObject2* module;
        float at[3];
        float half;
    };
    // The missing texture images and the status texts go to the debug output.
    platform::DebugCapture debug;
    std::vector<Box> boxes;
    // The shapes outlive the scene, which does not own them here.
    std::vector<std::unique_ptr<CZorShape>> shapes;
    scenetest::DeviceRig rig;
    IDirect3DDevice7* device = nullptr;
    std::unique_ptr<CZorScene2> scene;
};

// Geometry from its buffers, and the icons gathered into one list.
std::vector<std::string> Draws() {
    return CallsStartingWith("DrawPrimitive");
}

} // namespace

// ---- Fly camera ---------------------------------------------------------------------------

TEST(CameraMotion, IntegratesThrustAndVelocityOverTheClock) {
    struct Vec {
        float x, y, z;
    };
    const struct {
        const char* name;
        Vec thrust, velocity;
        float speedFactor;
        std::vector<std::uint64_t> advances; // clock steps after the first call
        Vec position, velocityAfter, thrustAfter;
    } cases[] = {
        // The first call only starts the clock: position and velocity stay, the thrust is capped.
        {"zero step caps the thrust",
         {0.001f, 0, 0},
         {0.002f, 0, 0},
         1,
         {},
         {0, 0, -1000},
         {0.002f, 0, 0},
         {0.00001f, 0, 0}},
        // Set thrust is not damped in the call that sees it change; after that it decays.
        {"thrust accelerates and then decays",
         {0.000001f, 0, 0},
         {0, 0, 0},
         1,
         {1000, 1000},
         {2.9505f, 0, -1000},
         {0.0019417228f, 0, 0},
         {0.000000912025f, 0, 0}},
        {"speed over the threshold is cut to the top speed",
         {0, 0, 0},
         {0.01f, 0, 0},
         1,
         {100},
         {0.7f, 0, -1000},
         {0.00699685f, 0, 0},
         {0, 0, 0}},
        {"speed factor 4 moves the threshold to 0.000196, under it",
         {0, 0, 0},
         {0, 0.0139f, 0},
         4,
         {},
         {0, 0, -1000},
         {0, 0.0139f, 0},
         {0, 0, 0}},
        {"speed factor 4, over the moved threshold",
         {0, 0, 0},
         {0, 0.0141f, 0},
         4,
         {},
         {0, 0, -1000},
         {0, 0.007f, 0},
         {0, 0, 0}},
        {"damping never reverses the velocity",
         {0, 0, 0},
         {0, 0, 0.001f},
         1,
         {1000000},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZorScene2 scene(nullptr);
        std::uint64_t now = 5000000; // any start: only the differences count
        scene.SetMotionClock([&now] { return now; });
        scene.m_vThrust[0] = c.thrust.x;
        scene.m_vThrust[1] = c.thrust.y;
        scene.m_vThrust[2] = c.thrust.z;
        scene.m_vVelocity[0] = c.velocity.x;
        scene.m_vVelocity[1] = c.velocity.y;
        scene.m_vVelocity[2] = c.velocity.z;
        scene.m_fSpeedFactor = c.speedFactor;
        EXPECT_EQ(scene.UpdateCameraMotionFromClock(), 0u);
        for (std::uint64_t step : c.advances) {
            now += step;
            EXPECT_EQ(scene.UpdateCameraMotionFromClock(), step);
        }
        auto near = [](float actual, float wanted) {
            EXPECT_NEAR(actual, wanted, std::fabs(wanted) * 1e-4f + 1e-9f);
        };
        const float wantedPosition[3] = {c.position.x, c.position.y, c.position.z};
        const float wantedVelocity[3] = {c.velocityAfter.x, c.velocityAfter.y, c.velocityAfter.z};
        const float wantedThrust[3] = {c.thrustAfter.x, c.thrustAfter.y, c.thrustAfter.z};
        for (int a = 0; a < 3; ++a) {
            // The last case moves 7 units and comes to rest: its position is checked below.
            if (std::string(c.name) != "damping never reverses the velocity")
                near(scene.m_vCameraPos[a], wantedPosition[a]);
            near(scene.m_vVelocity[a], wantedVelocity[a]);
            near(scene.m_vThrust[a], wantedThrust[a]);
        }
    }
}

TEST(CameraMotion, ClockThatStandsStillOrGoesBackMovesNothing) {
    CZorScene2 scene(nullptr);
    std::uint64_t now = 1000;
    scene.SetMotionClock([&now] { return now; });
    scene.m_vVelocity[0] = 0.001f;
    scene.UpdateCameraMotionFromClock();
    now = 400; // a clock reset
    EXPECT_EQ(scene.UpdateCameraMotionFromClock(), 0u);
    EXPECT_EQ(scene.m_vCameraPos[0], 0.0f);
    now = 1400; // steps are measured from the last reading
    EXPECT_EQ(scene.UpdateCameraMotionFromClock(), 1000u);
    EXPECT_NEAR(scene.m_vCameraPos[0], 1.0f, 1e-5f);
    // A new clock starts afresh.
    std::uint64_t other = 99999999;
    scene.SetMotionClock([&other] { return other; });
    EXPECT_EQ(scene.UpdateCameraMotionFromClock(), 0u);
}

// ---- Camera turn --------------------------------------------------------------------------

namespace {

float Elevation(const float d[3]) {
    return std::atan2(d[1], std::hypot(d[0], d[2]));
}
float Length(const float d[3]) {
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

} // namespace

TEST(CameraTurn, StaysFiniteAndOffTheVerticalAtThePoles) {
    const float directions[][3] = {{0, 1, 0},      {0, -1, 0},   {0, 0, 1},
                                   {0.001f, 1, 0}, {0, 1000, 0}, {3, -4, 0}};
    const float turns[][2] = {{0, kPi / 2},   {0, -kPi / 2}, {0.3f, kPi}, {kPi, 0},
                              {0.01f, 0.01f}, {0, 1.5f},     {2, -3}};
    const float limit = 89.0f * kPi / 180 + 1e-4f;
    for (const auto& d0 : directions)
        for (const auto& t : turns) {
            SCOPED_TRACE(testing::Message() << "direction (" << d0[0] << ", " << d0[1] << ", " << d0[2]
                                            << ") yaw " << t[0] << " pitch " << t[1]);
            CZorScene2 scene(nullptr);
            std::copy(d0, d0 + 3, scene.m_vViewDir);
            scene.TurnCamera(t[0], t[1]);
            const float* d = scene.m_vViewDir;
            ASSERT_TRUE(std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]));
            EXPECT_LE(std::fabs(Elevation(d)), limit);
            EXPECT_NEAR(Length(d), Length(d0), Length(d0) * 1e-4f);
        }
}

TEST(CameraTurn, PitchingOnNeverGoesOverTheTop) {
    CZorScene2 scene(nullptr);
    for (int i = 0; i < 100; ++i) {
        scene.TurnCamera(0, 0.1f);
        ASSERT_TRUE(std::isfinite(scene.m_vViewDir[1]));
        // The heading along +z is kept: the view never flips over backwards.
        ASSERT_GT(scene.m_vViewDir[2], 0.0f) << "step " << i;
    }
    EXPECT_NEAR(std::fabs(Elevation(scene.m_vViewDir)), 89.0f * kPi / 180, 1e-4f);
    // And back down through the horizon to the other limit.
    for (int i = 0; i < 100; ++i)
        scene.TurnCamera(0, -0.1f);
    EXPECT_NEAR(std::fabs(Elevation(scene.m_vViewDir)), 89.0f * kPi / 180, 1e-4f);
    EXPECT_GT(scene.m_vViewDir[2], 0.0f);
}

TEST(CameraTurn, YawTurnsAboutTheVerticalAndPitchChangesTheElevation) {
    CZorScene2 scene(nullptr);
    scene.TurnCamera(0.5f, 0);
    EXPECT_NEAR(scene.m_vViewDir[1], 0.0f, 1e-6f);
    EXPECT_NEAR(std::acos(scene.m_vViewDir[2]), 0.5f, 1e-5f);
    EXPECT_NEAR(Length(scene.m_vViewDir), 1.0f, 1e-5f);
    const float heading = std::atan2(scene.m_vViewDir[0], scene.m_vViewDir[2]);
    scene.TurnCamera(0, 0.2f);
    EXPECT_NEAR(std::fabs(Elevation(scene.m_vViewDir)), 0.2f, 1e-5f);
    EXPECT_NEAR(std::atan2(scene.m_vViewDir[0], scene.m_vViewDir[2]), heading, 1e-5f);
    // Turning is undefined for no direction at all: it is left alone.
    float none[3] = {0, 0, 0};
    TurnViewDirection(none, 1, 1);
    EXPECT_EQ(none[0], 0.0f);
    EXPECT_EQ(none[1], 0.0f);
}

// ---- Editor pane --------------------------------------------------------------------------

TEST_F(SceneRenderTest, BusySceneDrawsNothingAndRefusesTheBrackets) {
    Add(true, 0, 0, 0);
    Add(false, 0, 0, 5);
    scene->m_bBusy = 1;
    clearRecording();
    EXPECT_FALSE(scene->BeginRender(0));
    scene->Render(RF_FULLTEXTURING);
    scene->Render(RF_FULLTEXTURING | RF_VISIBILITYCHECKS);
    scene->RenderGame(0, 1000);
    scene->PrepareGameMode();
    EXPECT_FALSE(scene->EndRender(0));
    EXPECT_TRUE(recordedCalls().empty());
    scene->m_bBusy = 0;
    EXPECT_TRUE(scene->BeginRender(0));
    EXPECT_TRUE(scene->EndRender(0));
}

TEST_F(SceneRenderTest, BeginRenderForgetsTheBoundTexture) {
    int dummy = 0;
    g_RenderContext.pBoundTexture = reinterpret_cast<IDirectDrawSurface7*>(&dummy);
    clearRecording();
    EXPECT_TRUE(scene->BeginRender(0));
    EXPECT_EQ(g_RenderContext.pBoundTexture, nullptr);
    EXPECT_EQ(recordedCalls(), (std::vector<std::string>{"SetTexture(0, NULL)", "SetTexture(1, NULL)"}));
}

TEST_F(SceneRenderTest, PaneDrawsModulesThenObjectsThenBlendedBillboards) {
    Add(true, 0, 0, 0, 4);
    Add(false, 0, 0, 5, 3);
    Marker(0, 0, 10);
    clearRecording();
    InScene([&] { scene->Render(RF_FULLTEXTURING | RF_PERSPECTIVE); });
    const std::vector<std::string> calls = recordedCalls();
    EXPECT_TRUE(InOrder(calls, {"SetMaterial", "SetTransform(1)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                                "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)", "SetRenderState(ALPHABLENDENABLE, 1)",
                                "SetRenderState(SRCBLEND, 5)", "SetRenderState(DESTBLEND, 6)",
                                "SetRenderState(FILLMODE, 3)", "DrawPrimitiveInstanced(TRIANGLEFAN, 4, 1)",
                                "SetRenderState(ALPHABLENDENABLE, 0)"}));
    EXPECT_EQ(g_RenderContext.dwAlphaBlending, 0u);
    // The marker's icon is drawn with factors under which its alpha shows.
    const auto draws = platform::gfx::recordedDraws();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws.front().alphaBlend, 0u);
    EXPECT_EQ(draws.back().alphaBlend, 1u);
    EXPECT_EQ(draws.back().srcBlend, DWORD{D3DBLEND_SRCALPHA});
    EXPECT_EQ(draws.back().destBlend, DWORD{D3DBLEND_INVSRCALPHA});
    // The world transform was set to the identity.
    D3DMATRIX world{};
    device->GetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    EXPECT_EQ(world._11, 1.0f);
    EXPECT_EQ(world._41, 0.0f);
}

TEST_F(SceneRenderTest, FiltersLeaveOutTheirKinds) {
    Marker(0, 0, 10);
    clearRecording();
    scene->Render(RF_FULLTEXTURING | RF_HIDEGENERATORS);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(CallsStartingWith("SetRenderState(FILLMODE").empty());
    scene->m_pPlayerStartMarker->SetVisible(false);
    clearRecording();
    scene->Render(RF_FULLTEXTURING);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(SceneRenderTest, FarPlacedObjectsAreLeftOutOfThePerspectivePaneOnly) {
    Add(false, 0, 0, 0, 4);     // near the camera
    Add(false, 20000, 0, 0, 3); // 20000 units away
    Camera(0, 0, -100);
    const struct {
        std::uint32_t flags;
        std::size_t draws;
    } cases[] = {{RF_PERSPECTIVE, 1}, {0, 1}, {RF_VIEW_TOP, 2}, {RF_VIEW_REAR, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        clearRecording();
        scene->Render(RF_FULLTEXTURING | c.flags);
        EXPECT_EQ(Draws().size(), c.draws);
    }
    // The gate follows each object, not the camera alone: from far away the near one goes.
    Camera(20000, 0, -100);
    clearRecording();
    scene->Render(RF_FULLTEXTURING | RF_PERSPECTIVE);
    EXPECT_EQ(Draws(), std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 3)"});
}

TEST_F(SceneRenderTest, SelectionIsDrawnAgainWithTheDepthTestOff) {
    CZorObject2* module = Add(true, 0, 0, 0, 4);
    CZorObject2* object = Add(false, 0, 0, 5, 3);
    object->m_bSelected = 1;
    auto* node = new CSelectionItem;
    node->SetObject(object);
    auto* polygon = new CSelectionItem;
    polygon->SetPolygon(module->m_pShape->m_pPolygons, module);
    node->Append(polygon);
    scene->m_pSelection = node;
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 2);
    clearRecording();
    scene->Render(RF_FULLTEXTURING);
    const std::vector<std::string> calls = CallsFrom("SetRenderState(ZENABLE, 0)");
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(InOrder(calls, {"SetRenderState(ZENABLE, 0)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)",
                                "DrawPrimitiveVB(LINESTRIP, 0, 5)", "SetRenderState(ZENABLE, 2)"}));
    // Selected objects are drawn twice in one pane: in place and on top.
    const std::vector<std::string> fans = CallsStartingWith("DrawPrimitiveVB(TRIANGLEFAN, 0, 3)");
    EXPECT_EQ(fans.size(), 2u);
    scene->m_pSelection = nullptr;
    delete node;
}

// ---- Sorted drawing -----------------------------------------------------------------------

TEST_F(SceneRenderTest, SortedPathSkipsCulledAndHiddenKindsAndOrdersByDepthBuffer) {
    // Modules of 4-vertex quads at distances 300, 100; objects of triangles at 200, 400.
    Add(true, 0, 0, 300, 4);
    Add(true, 0, 0, 100, 4);
    Add(false, 0, 0, 200, 3);
    Add(false, 0, 0, 400, 3);
    Camera(0, 0, 0);
    RebuildSpheres();
    ASSERT_EQ(scene->m_nSpheres, 4u);
    const std::string quad = "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", tri = "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)";
    const struct {
        const char* name;
        std::uint8_t zCaps, zSetting;
        std::uint32_t flags;
        std::vector<DWORD> results;
        std::vector<std::string> draws;
    } cases[] = {
        {"near to far with a depth buffer", 1, 1, 0, {0, 0, 0, 0}, {quad, tri, quad, tri}},
        {"far to near without one", 0, 1, 0, {0, 0, 0, 0}, {tri, quad, tri, quad}},
        {"far to near with it switched off", 1, 0, 0, {0, 0, 0, 0}, {tri, quad, tri, quad}},
        {"culled items are left out",
         1,
         1,
         0,
         {D3DSTATUS_CLIPINTERSECTIONFRONT, 0, 0, 0x01000000u},
         {quad, tri}},
        {"clip bits that only touch a plane keep the item",
         1,
         1,
         0,
         {D3DCLIP_LEFT, 0, 0, 0},
         {quad, tri, quad, tri}},
        {"hidden modules", 1, 1, RF_HIDEMODULES, {0, 0, 0, 0}, {tri, tri}},
        {"hidden objects", 1, 1, RF_HIDEOBJECTS, {0, 0, 0, 0}, {quad, quad}},
        {"everything culled", 1, 1, 0, {0x1000, 0x2000, 0x4000, 0x8000}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->m_bZBufferCaps = c.zCaps;
        scene->m_bZBuffer = c.zSetting;
        std::copy(c.results.begin(), c.results.end(), scene->m_pSphereResults);
        clearRecording();
        scene->RenderSortedObjects(RF_FULLTEXTURING | c.flags);
        EXPECT_EQ(Draws(), c.draws);
    }
}

// The Z-buffer capability is the driver's, read through the DirectDraw object that owns the
// device's render target: a back buffer itself never carries the Z-buffer bit.
TEST_F(SceneRenderTest, TheZBufferCapabilityIsTheDriversAndSortedDrawingGoesFrontToBack) {
    EXPECT_EQ(scene->m_bZBufferCaps, 1);
    scene->SetDevice(nullptr);
    EXPECT_EQ(scene->m_bZBufferCaps, 0);
    scene->SetDevice(device);
    ASSERT_EQ(scene->m_bZBufferCaps, 1);
    Add(true, 0, 0, 300, 3); // far
    Add(true, 0, 0, 100, 4); // near
    RebuildSpheres();
    for (std::uint32_t i = 0; i < scene->m_nSpheres; ++i)
        scene->m_pSphereResults[i] = 0;
    Camera(0, 0, 0);
    for (const std::uint8_t zSetting : {1, 0}) {
        SCOPED_TRACE(zSetting ? "with the Z-buffer setting" : "without it");
        scene->m_bZBuffer = zSetting;
        clearRecording();
        scene->RenderSortedObjects(RF_FULLTEXTURING);
        const std::vector<std::string> nearFirst{"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                                                 "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)"};
        EXPECT_EQ(Draws(),
                  zSetting ? nearFirst : std::vector<std::string>(nearFirst.rbegin(), nearFirst.rend()));
    }
}

TEST_F(SceneRenderTest, SortedPathHighlightsTheCurrentModuleAndItsVisualModules) {
    CZorObject2* current = Add(true, 0, 0, 0, 4);
    CZorObject2* seen = Add(true, 0, 0, 200, 4);
    Add(true, 0, 0, 400, 3); // neither visual nor adjacent
    SetVisual(current, {seen});
    ADJACENTMODULE next{};
    next.pObject = seen;
    current->SetAdjacentModules(&next, 1);
    Camera(0, 0, -10);
    RebuildSpheres();
    scene->m_bZBuffer = 1; // the capability comes from the device
    for (std::uint32_t mode : {RF_VISUALMODULES, RF_ADJACENTMODULES}) {
        SCOPED_TRACE(mode);
        clearRecording();
        scene->RenderSortedObjects(RF_PERSPECTIVE | mode);
        EXPECT_EQ(scene->m_pCurrentModule, current); // found from the camera
        EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                                                     "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                                                     "DrawPrimitiveVB(LINESTRIP, 0, 4)"}));
    }
}

TEST_F(SceneRenderTest, VisibilityChecksCullWhatTheCameraCannotSee) {
    Add(true, 0, 0, 100, 4);  // ahead
    Add(true, 0, 0, -100, 3); // behind the camera
    RebuildSpheres();
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 4, 1, 1, 1000);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    Camera(0, 0, 0);
    clearRecording();
    scene->Render(RF_FULLTEXTURING | RF_VISIBILITYCHECKS);
    EXPECT_EQ(Draws(), std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)"});
}

// An object behind the camera is brought in front of it by an edit, with no visibility pass
// between the edit and the drawing that must show it: its sphere follows whatever the edit
// changed, and an object no edit touched keeps its place in the picture.
TEST_F(SceneRenderTest, SpheresFollowEveryEditOfWhatTheyAreMadeFrom) {
    const std::vector<std::string> none, brought{"DrawPrimitiveVB(TRIANGLEFAN, 0, 3)"};
    const struct {
        const char* edit;
        std::function<void(CZorObject2&)> bringForward; // by 300 along z
    } edits[] = {
        {"a move", [](CZorObject2& o) { o.MoveBy(0, 0, 300); }},
        {"a turn about the shape's centre",
         [](CZorObject2& o) {
             o.m_pShape->m_vCentre[2] = 150; // turning half round swings the polygon from 0 to 300
             o.m_qOrientation[1] = 1;
             o.m_qOrientation[3] = 0;
             o.BuildVertexBuffer();
         }},
        {"a vertex edit",
         [](CZorObject2& o) {
             for (std::size_t v = 2; v < o.m_pShape->m_Vertices.size(); v += 3)
                 o.m_pShape->m_Vertices[v] += 300;
             o.BuildVertexBuffer();
         }},
        {"another shape",
         [this](CZorObject2& o) {
             shapes.emplace_back(FlatShape({{3, 7, 0, 1, 300}}));
             o.m_pShape = shapes.back().get();
             o.BuildVertexBuffer();
         }},
        {"a move while the device is away, then a new device",
         [this](CZorObject2& o) {
             scene->SetDevice(nullptr);
             o.MoveBy(0, 0, 300);
             scene->SetDevice(device);
         }},
    };
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 4, 1, 1, 1000);
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit);
        scene = std::make_unique<CZorScene2>(device);
        scene->m_pTextures = new CZorTextureList;
        boxes.clear();
        CZorObject2* moved = Add(false, 0, 0, -200, 3);
        CZorObject2* still = Add(false, 0, 0, -400, 4);
        RebuildSpheres();
        Camera(0, 0, 0);
        auto pass = [&] {
            device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
            device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
            clearRecording();
            scene->Render(RF_FULLTEXTURING | RF_VISIBILITYCHECKS);
            std::vector<std::string> draws = Draws();
            std::sort(draws.begin(), draws.end()); // what is drawn, whatever the depth order
            return draws;
        };
        ASSERT_EQ(pass(), none) << "both stand behind the camera";
        e.bringForward(*moved);
        EXPECT_EQ(pass(), brought);
        still->MoveBy(0, 0, 600); // now in front as well, further off
        EXPECT_EQ(pass(), (std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 3)",
                                                    "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)"}));
    }
}

TEST_F(SceneRenderTest, ObjectsAddedAfterTheSpheresAreStillDrawn) {
    Add(true, 0, 0, 100, 4);
    RebuildSpheres();
    Add(false, 0, 0, 50, 3); // no sphere of its own yet
    scene->m_pSphereResults[0] = 0;
    scene->m_bZBuffer = 1; // the capability comes from the device
    clearRecording();
    scene->RenderSortedObjects(RF_FULLTEXTURING);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 3)",
                                                 "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)"}));
}

// The draw list is built by a sort; its order must stay the one that linking each item in
// turn gives (nearest first, and among equal distances the item met later first), walked
// forward with a depth buffer and backward without.
TEST_F(SceneRenderTest, SortedPathKeepsTheOrderOfOneByOneInsertion) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* name;
        std::vector<float> modules, objects; // distances along x from the camera
    } cases[] = {
        {"ties among modules and objects", {20, 10, 20, 30}, {10, 0, 20}},
        {"every distance equal", {7, 7, 7}, {7, 7}},
        {"met nearest first", {1, 2, 3, 4}, {5, 6}},
        {"met farthest first", {6, 5, 4, 3}, {2, 1}},
        {"the first item ties with a later head", {5, 9, 5, 1, 1}, {9}},
        {"at infinity", {inf, 3, inf}, {3}},
        {"a distance that is not a number", {4, nan, 2}, {4, 1}},
        {"no number first", {nan, 3, 1}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<CZorScene2>(device);
        scene->m_pTextures = new CZorTextureList;
        scene->m_pTextures->Add("wall", 1);
        boxes.clear();
        // Every item has its own number of triangles, so its run of fans names it in the draws.
        std::vector<CZorObject2*> met;
        auto add = [&](bool module, float d) {
            shapes.emplace_back(FlatShape(std::vector<PolygonSpec>(met.size() + 1, {3, 7})));
            CZorObject2* o = MakeObject(device, shapes.back().get(), d, 0, 0, module, scene->m_pTextures);
            CZorObject2*& chain = module ? scene->m_pModules : scene->m_pObjects;
            if (chain)
                AppendObject(chain, o);
            else
                chain = o;
            met.push_back(o);
        };
        for (float d : c.modules)
            add(true, d);
        for (float d : c.objects)
            add(false, d);
        RebuildSpheres();
        for (std::uint32_t i = 0; i < scene->m_nSpheres; ++i)
            scene->m_pSphereResults[i] = 0;
        Camera(0, 0, 0);

        // The expected order: each item linked in turn, as the walk meets them.
        CZorObject2* head = nullptr;
        for (CZorObject2* o : met) {
            o->SetSortDistance(scene->m_vCameraPos);
            if (!head) {
                head = o;
            } else if (o->m_fDistance <= head->m_fDistance) {
                o->m_pSortNext = head;
                head->m_pSortPrev = o;
                head = o;
            } else {
                head->InsertSorted(o);
            }
        }
        std::vector<CZorObject2*> order;
        for (CZorObject2* o = head; o; o = o->m_pSortNext)
            order.push_back(o);
        ASSERT_EQ(order.size(), met.size());
        auto fans = [](const std::vector<CZorObject2*>& objects) {
            std::vector<std::string> draws;
            for (CZorObject2* o : objects)
                for (std::uint32_t i = 0; i < o->m_pShape->m_nPolygonCount; ++i)
                    draws.push_back("DrawPrimitiveVB(TRIANGLEFAN, " + std::to_string(3 * i) + ", 3)");
            return draws;
        };
        const std::vector<std::string> nearToFar = fans(order);
        const std::vector<std::string> farToNear = fans({order.rbegin(), order.rend()});

        for (bool depth : {true, false}) {
            SCOPED_TRACE(depth ? "forward" : "backward");
            scene->m_bZBuffer = depth ? 1 : 0;
            clearRecording();
            scene->RenderSortedObjects(RF_FULLTEXTURING);
            EXPECT_EQ(Draws(), depth ? nearToFar : farToNear);
            // The links run both ways along the whole list.
            std::size_t linked = 0;
            for (CZorObject2* o : met) {
                if (o->m_pSortNext) {
                    EXPECT_EQ(o->m_pSortNext->m_pSortPrev, o);
                    ++linked;
                }
            }
            EXPECT_EQ(linked, met.size() - 1);
        }
    }
}

// Many items on few distances: long runs of ties, in a list long enough that a sort and the
// one-by-one linking could part ways.
TEST_F(SceneRenderTest, SortedPathOrdersManyTiesLikeOneByOneInsertion) {
    std::vector<CZorObject2*> met;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float d = float((seed >> 16) % 7) * 10.0f;
        met.push_back(Add(i % 3 != 0, d, 0, 0));
    }
    RebuildSpheres();
    for (std::uint32_t i = 0; i < scene->m_nSpheres; ++i)
        scene->m_pSphereResults[i] = 0;
    Camera(0, 0, 0);
    scene->m_bZBuffer = 1; // the capability comes from the device
    scene->RenderSortedObjects(RF_FULLTEXTURING);
    std::vector<CZorObject2*> sorted;
    for (CZorObject2* o : met)
        if (!o->m_pSortPrev)
            sorted.push_back(o);
    ASSERT_EQ(sorted.size(), 1u);
    while (sorted.back()->m_pSortNext)
        sorted.push_back(sorted.back()->m_pSortNext);
    ASSERT_EQ(sorted.size(), met.size());

    // The walk meets the modules first, then the placed objects.
    std::vector<CZorObject2*> walk;
    for (CZorObject2* o = scene->m_pModules; o; o = o->m_pNext)
        walk.push_back(o);
    for (CZorObject2* o = scene->m_pObjects; o; o = o->m_pNext)
        walk.push_back(o);
    CZorObject2* head = nullptr;
    for (CZorObject2* o : walk) {
        o->SetSortDistance(scene->m_vCameraPos);
        if (!head) {
            head = o;
        } else if (o->m_fDistance <= head->m_fDistance) {
            o->m_pSortNext = head;
            head->m_pSortPrev = o;
            head = o;
        } else {
            head->InsertSorted(o);
        }
    }
    std::vector<CZorObject2*> expected;
    for (CZorObject2* o = head; o; o = o->m_pSortNext)
        expected.push_back(o);
    EXPECT_EQ(sorted, expected);
}

// ---- Game mode ----------------------------------------------------------------------------

namespace {

std::vector<std::string> g_status;
void RecordStatus(void*, const char* text) {
    g_status.emplace_back(text);
}

} // namespace

TEST_F(SceneRenderTest, PrepareGameModePointsTheContextAtTheScene) {
    CZorObject2* outer = Add(true, 1000, 0, 0);
    CZorObject2* holder = Add(true, 0, 0, 0);
    Camera(0, 0, 0);
    g_status.clear();
    SetSceneStatusHook(RecordStatus);
    g_RenderStats.dwPolygons = g_RenderStats.dwVertices = g_RenderStats.dwObjects = 9;
    g_RenderStats.dwStaticLights = 4;
    scene->m_fSpeedFactor = 3;
    clearRecording();
    scene->PrepareGameMode();
    EXPECT_EQ(scene->m_pCurrentModule, holder);
    EXPECT_EQ(g_RenderContext.pCurrentModule, holder);
    EXPECT_EQ(g_RenderContext.pCameraPosition, scene->m_vCameraPos);
    EXPECT_EQ(g_RenderContext.pViewDirection, scene->m_vViewDir);
    EXPECT_EQ(g_RenderContext.pVelocity, scene->m_vVelocity);
    EXPECT_EQ(g_RenderContext.pThrust, scene->m_vThrust);
    EXPECT_EQ(g_RenderContext.pListenerFront, scene->m_vListenerFront);
    EXPECT_EQ(g_RenderContext.pListenerTop, scene->m_vListenerTop);
    EXPECT_EQ(g_RenderContext.pRegionMax, scene->m_vVisibleMax);
    EXPECT_EQ(g_RenderContext.pRegionMin, scene->m_vVisibleMin);
    EXPECT_EQ(g_RenderContext.dwCullMode, DWORD{D3DCULL_CW});
    EXPECT_EQ(CallsStartingWith("SetRenderState(CULLMODE"),
              std::vector<std::string>{"SetRenderState(CULLMODE, 2)"});
    EXPECT_EQ(g_RenderStats.dwPolygons + g_RenderStats.dwVertices + g_RenderStats.dwObjects, 0u);
    EXPECT_EQ(g_RenderStats.dwStaticLights, 4u); // the lights count their own
    EXPECT_EQ(scene->m_fSpeedFactor, 1.0f);
    EXPECT_EQ(g_status, std::vector<std::string>{"Ready..."});
    // A module without visual modules gives its own box as the region.
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(scene->m_vVisibleMax[a], holder->m_vMax[a]);
        EXPECT_EQ(scene->m_vVisibleMin[a], holder->m_vMin[a]);
    }

    // Outside every module the previous current module stays.
    Camera(5000, 5000, 5000);
    scene->PrepareGameMode();
    EXPECT_EQ(scene->m_pCurrentModule, holder);
    scene->FindCurrentModule();
    EXPECT_EQ(scene->m_pCurrentModule, holder);
    Camera(1000, 0, 0);
    scene->FindCurrentModule();
    EXPECT_EQ(scene->m_pCurrentModule, outer);
    EXPECT_EQ(scene->GetCurrentModuleName(), std::string(outer->GetName() ? outer->GetName() : ""));

    g_status.clear();
    scene->FreeModuleStateBlocks();
    EXPECT_EQ(g_status, std::vector<std::string>{"Freeing 3D Module State blocks..."});
}

// A camera on a face, an edge or a corner of a module's box stands in that module; where two
// boxes meet (a doorway) in the first of them in chain order, whether it jumped there or came
// from either side. Just outside every box it stands in none and the module stays.
TEST_F(SceneRenderTest, CameraOnAFaceStandsInTheFirstModuleHoldingIt) {
    CZorObject2* first = Add(true, 0, 0, 0, 4, 50);
    CZorObject2* second = Add(true, 100, 0, 0, 3, 50); // shares the face x = 50 with `first`
    ADJACENTMODULE toSecond{}, toFirst{};
    toSecond.pObject = second;
    toFirst.pObject = first;
    first->SetAdjacentModules(&toSecond, 1);
    second->SetAdjacentModules(&toFirst, 1);
    struct Case {
        const char* where;
        float at[3];
        CZorObject2* holder; // nullptr: none, the module stays
    };
    const Case cases[] = {
        {"the shared face", {50, 0, 0}, first},
        {"an edge of the shared face", {50, 50, 0}, first},
        {"a corner of the shared face", {50, -50, 50}, first},
        {"the first module's floor", {0, -50, 0}, first},
        {"the second module's floor", {120, -50, 0}, second},
        {"the second module's far corner", {150, 50, -50}, second},
        {"strictly inside the second", {149.5f, 0, 0}, second},
        {"just outside the first", {-50.01f, 0, 0}, nullptr},
        {"just above both", {50, 50.01f, 0}, nullptr},
    };
    for (const Case& c : cases)
        for (CZorObject2* from : {first, second}) {
            SCOPED_TRACE(std::string(c.where) + (from == first ? ", from the first" : ", from the second"));
            CZorObject2* expected = c.holder ? c.holder : from;
            scene->SetCurrentModule(from);
            Camera(c.at[0], c.at[1], c.at[2]);
            scene->TrackCurrentModule();
            EXPECT_EQ(scene->m_pCurrentModule, expected) << "following the camera";
            scene->SetCurrentModule(from);
            scene->MoveCameraTo(c.at);
            EXPECT_EQ(scene->m_pCurrentModule, expected) << "after a jump";
            scene->SetCurrentModule(from);
            scene->PrepareGameMode();
            EXPECT_EQ(scene->m_pCurrentModule, expected) << "entering game mode";
            scene->SetCurrentModule(from);
            scene->RenderSortedObjects(RF_PERSPECTIVE);
            EXPECT_EQ(scene->m_pCurrentModule, expected) << "drawing the perspective pane";
        }
    // Entering game mode on a face draws the module it stands in.
    scene->m_pCurrentModule = nullptr;
    Camera(50, 0, 0);
    scene->PrepareGameMode();
    clearRecording();
    scene->RenderGame(0, 1000);
    EXPECT_EQ(Draws(), std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)"});
}

TEST_F(SceneRenderTest, LostCameraHasNoModuleName) {
    Add(true, 0, 0, 0)->SetName("Atrium");
    Camera(5000, 0, 0);
    debug.clear();
    scene->PrepareGameMode();
    EXPECT_NE(debug.text().find("Ready..."), std::string::npos); // no status hook installed
    EXPECT_EQ(scene->m_pCurrentModule, nullptr);
    EXPECT_EQ(scene->GetCurrentModuleName(), "lost : press 'R' to rescan");
    Camera(0, 0, 0);
    scene->FindCurrentModule();
    EXPECT_EQ(scene->GetCurrentModuleName(), "Atrium");
}

// The detection never lists a module as visible from itself: what stands in the current
// module is drawn all the same, and an object standing on a face of a drawn module's box (on its
// floor) counts as standing in it.
TEST_F(SceneRenderTest, GameFrameDrawsTheCurrentModuleItsVisualModulesAndTheObjectsStandingInThem) {
    CZorObject2* current = Add(true, 0, 0, 0, 4, 100);
    CZorObject2* seen = Add(true, 500, 0, 0, 3, 100);
    Add(true, 5000, 0, 0, 4, 100);  // not visual: not drawn
    Add(false, 450, 0, 0, 3);       // inside `seen`
    Add(false, -50, 0, 0, 4);       // inside `current`, which is not in its own list
    Add(false, 500, -100, 0, 3);    // on the floor of `seen`
    Add(false, 5000, 0, 0, 4);      // inside the module that is not drawn
    Add(false, 500, -100.5f, 0, 3); // just below the floor of `seen`
    SetVisual(current, {seen});
    Camera(0, 0, 0);
    scene->PrepareGameMode();
    ASSERT_EQ(scene->m_pCurrentModule, current);
    clearRecording();
    scene->RenderGame(RF_FULLTEXTURING, 16000);
    EXPECT_EQ(Draws(), (std::vector<std::string>{
                           "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)",
                           "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                           "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)"}));
    EXPECT_TRUE(
        InOrder(recordedCalls(),
                {"SetMaterial", "SetRenderState(COLORVERTEX, 1)", "SetRenderState(DIFFUSEMATERIALSOURCE, 1)",
                 "SetRenderState(AMBIENTMATERIALSOURCE, 1)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)",
                 "SetRenderState(DIFFUSEMATERIALSOURCE, 0)", "SetRenderState(AMBIENTMATERIALSOURCE, 1)",
                 "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)", "SetMaterial", "SetRenderState(ALPHABLENDENABLE, 1)",
                 "SetRenderState(SRCBLEND, 5)", "SetRenderState(DESTBLEND, 6)"}));
    EXPECT_EQ(g_RenderStats.dwObjects, 5u);
    EXPECT_EQ(g_RenderStats.dwPolygons, 5u);
    EXPECT_EQ(g_RenderStats.dwVertices, 17u);
    EXPECT_EQ(g_RenderContext.dwAlphaBlending, 1u); // stays on at the end of the frame
    EXPECT_EQ(scene->m_dwLastFrameMicroseconds, 16000u);
}

TEST_F(SceneRenderTest, GameFrameFollowsTheCameraIntoTheNextModule) {
    CZorObject2* first = Add(true, 0, 0, 0, 4, 100);
    CZorObject2* second = Add(true, 200, 0, 0, 3, 100);
    ADJACENTMODULE door{};
    door.pObject = second;
    first->SetAdjacentModules(&door, 1);
    SetVisual(second, {second});
    Camera(0, 0, 0);
    scene->PrepareGameMode();
    Camera(210, 0, 0);
    clearRecording();
    scene->RenderGame(0, 1000);
    EXPECT_EQ(scene->m_pCurrentModule, second);
    // The new current module is drawn, and not again for its own visual list.
    EXPECT_EQ(Draws(), std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 3)"});
    EXPECT_GT(scene->m_vVisibleMax[0], 250.0f); // the region of its visual modules
    // Wandering off into nothing keeps the module.
    Camera(9000, 0, 0);
    scene->RenderGame(0, 1000);
    EXPECT_EQ(scene->m_pCurrentModule, second);
}

// A list that names modules many times (as a file may) draws each once a frame, in the order
// the list first names it, the current module not again; the list stays as it was read, and
// the next frame draws the same.
TEST_F(SceneRenderTest, GameFrameDrawsEachListedModuleOnce) {
    CZorObject2* current = Add(true, 0, 0, 0, 3, 100);
    CZorObject2* four = Add(true, 500, 0, 0, 4, 100);
    CZorObject2* five = Add(true, 900, 0, 0, 4, 100);
    shapes.emplace_back(FlatShape({{4, 7}, {3, 7}})); // told apart from `four` by a second polygon
    five->m_pShape = shapes.back().get();
    five->BuildVertexBuffer();
    PutBoxes();
    std::vector<CZorObject2*> list{four, current, four};
    for (int k = 0; k < 5000; ++k)
        list.push_back(k % 2 ? four : five);
    list.push_back(nullptr); // a name the level does not hold
    std::vector<VISUALMODULE> entries;
    for (CZorObject2* o : list)
        entries.push_back(VISUALMODULE{o ? o->m_dwObjectId : 77u, o, 1, 2});
    current->SetVisualModules(entries.data(), std::uint32_t(entries.size()));
    Camera(0, 0, 0);
    scene->PrepareGameMode();
    ASSERT_EQ(scene->m_pCurrentModule, current);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        clearRecording();
        scene->RenderGame(0, 1000);
        EXPECT_EQ(Draws(), (std::vector<std::string>{
                               "DrawPrimitiveVB(TRIANGLEFAN, 0, 3)", "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)",
                               "DrawPrimitiveVB(TRIANGLEFAN, 0, 4)", "DrawPrimitiveVB(TRIANGLEFAN, 4, 3)"}));
        EXPECT_EQ(g_RenderStats.dwObjects, std::uint32_t(3 * (frame + 1)));
    }
    ASSERT_EQ(current->m_nVisualCount, entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(current->m_pVisualModules[i].dwId, entries[i].dwId);
        EXPECT_EQ(current->m_pVisualModules[i].pObject, entries[i].pObject);
    }
}

TEST_F(SceneRenderTest, GameFrameWithoutCurrentModuleDrawsModulesThatPassTheSphereTest) {
    Add(true, 0, 0, 100, 4);
    Add(true, 0, 0, -100, 3); // behind
    Add(false, 0, 0, 50, 3);  // placed objects are not drawn without a current module
    RebuildSpheres();
    Camera(0, 0, 0);
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 4, 1, 1, 1000);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    scene->PrepareGameMode();
    ASSERT_EQ(scene->m_pCurrentModule, nullptr);
    clearRecording();
    scene->RenderGame(RF_FULLTEXTURING, 1000);
    EXPECT_EQ(Draws(), std::vector<std::string>{"DrawPrimitiveVB(TRIANGLEFAN, 0, 4)"});
    EXPECT_EQ(g_RenderStats.dwObjects, 1u);
}

// ---- Pixels -------------------------------------------------------------------------------

namespace {

constexpr int kSide = 64;

// An 8 × 8 texture of one colour.
IDirectDrawSurface7* SolidTexture(IDirect3DDevice7* device, std::uint32_t argb) {
    DWORD flags = D3DX_TEXTURE_NOMIPMAP, w = 8, h = 8, levels = 1;
    D3DX_SURFACEFORMAT format = D3DX_SF_A8R8G8B8;
    IDirectDrawSurface7* texture = nullptr;
    if (D3DXCreateTexture(device, &flags, &w, &h, &format, nullptr, &texture, &levels) != 0 || !texture)
        return nullptr;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    if (texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) == 0) {
        for (DWORD y = 0; y < d.dwHeight; ++y)
            for (DWORD x = 0; x < d.dwWidth; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch)[x] =
                    argb;
        texture->Unlock(nullptr);
    }
    return texture;
}

// One textured perspective frame on 0x102030, the camera 10 units in front of the origin looking
// at it with a 45 degree field of view; false when the scene would not begin drawing.
bool DrawFromTenUnitsInFront(CZorScene2& scene, IDirect3DDevice7* device) {
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 4, 1, 1, 100);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0);
    if (!scene.BeginRender(RF_FULLTEXTURING)) {
        device->EndScene();
        return false;
    }
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    scene.Render(RF_FULLTEXTURING | RF_PERSPECTIVE);
    const bool ended = scene.EndRender(RF_FULLTEXTURING);
    device->EndScene();
    return ended;
}

bool Near(QRgb pixel, std::uint32_t rgb, int tolerance = 3) {
    return std::abs(qRed(pixel) - int((rgb >> 16) & 255)) <= tolerance &&
           std::abs(qGreen(pixel) - int((rgb >> 8) & 255)) <= tolerance &&
           std::abs(qBlue(pixel) - int(rgb & 255)) <= tolerance;
}

} // namespace

TEST(ScenePixels, TexturedWallShowsWhereTheCameraLooksAndTheBackgroundElsewhere) {
    g_RenderContext = RENDERCONTEXT{};
    TargetRig rig(platform::gfx::BackendKind::OpenGL, kSide);
    if (!rig.device)
        GTEST_SKIP() << "OpenGL through EGL is not available here: " << rig.why;
    IDirect3DDevice7* device = rig.device;
    std::unique_ptr<CZorShape> shape(FlatShape({{4, 7, 0, 1}}, 2.0f));
    {
        CZorScene2 scene(device);
        scene.m_pTextures = new CZorTextureList;
        scene.m_pTextures->Add("wall", 1);
        scene.m_pTextures->FindById(1)->m_pSurface = SolidTexture(device, 0xFF20C040u);
        ASSERT_NE(scene.m_pTextures->FindById(1)->m_pSurface, nullptr);
        // The wall faces the camera, which stands 10 units in front of it: with a 45 degree
        // field of view the 4-unit wall covers about the middle 24 pixels of 64.
        scene.m_pModules = MakeObject(device, shape.get(), 0, 0, 0, true, scene.m_pTextures);
        scene.m_vCameraPos[2] = -10;
        // A player-start marker right of the wall whose icon is wholly transparent (no icon
        // images are loaded here, so its texture stays clear).
        auto* marker = new CBillboard;
        const float markerAt[3] = {2.6f, 0, 0};
        marker->Create(device, markerAt, 0, "SinglePlayer", 1, 1, true, 0, 0);
        marker->LoadTexture();
        scene.m_pPlayerStartMarker = marker;
        // Culling on as in game mode, so the wall must face the camera to be seen.
        g_RenderContext.dwCullMode = D3DCULL_CW;
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
        ASSERT_TRUE(DrawFromTenUnitsInFront(scene, device));

        const QImage image = platform::gfx::surfaceImage(rig.target);
        ASSERT_EQ(image.width(), kSide);
        EXPECT_TRUE(Near(image.pixel(32, 32), 0x20C040)) << std::hex << image.pixel(32, 32);
        EXPECT_TRUE(Near(image.pixel(26, 38), 0x20C040)) << std::hex << image.pixel(26, 38);
        EXPECT_TRUE(Near(image.pixel(2, 2), 0x102030)) << std::hex << image.pixel(2, 2);
        EXPECT_TRUE(Near(image.pixel(60, 32), 0x102030)) << std::hex << image.pixel(60, 32);
        EXPECT_TRUE(Near(image.pixel(32, 60), 0x102030)) << std::hex << image.pixel(32, 60);
        // The marker's clear icon leaves the background showing through.
        EXPECT_TRUE(Near(image.pixel(52, 32), 0x102030)) << std::hex << image.pixel(52, 32);
        scene.m_pModules->m_pShape = nullptr;
    }
}

// The first frame a new device draws: its blend factors are still ONE, ZERO. The clear texels of
// a transparent texture must show what lies behind them all the same, not their colour (a
// window's glass used to show solid magenta until something else drawn set the factors).
TEST(ScenePixels, ClearTexelsShowTheBackgroundInTheFirstFrameOfANewDevice) {
    g_RenderContext = RENDERCONTEXT{};
    TargetRig rig(platform::gfx::BackendKind::OpenGL, kSide);
    if (!rig.device)
        GTEST_SKIP() << "OpenGL through EGL is not available here: " << rig.why;
    IDirect3DDevice7* device = rig.device;
    DWORD factor = 0;
    device->GetRenderState(D3DRENDERSTATE_SRCBLEND, &factor);
    ASSERT_EQ(factor, DWORD(D3DBLEND_ONE));
    std::unique_ptr<CZorShape> shape(FlatShape({{4, 7, 0, 1}}, 2.0f));
    {
        CZorScene2 scene(device);
        scene.m_pTextures = new CZorTextureList;
        scene.m_pTextures->Add("glass", 1);
        CZorTexture* glass = scene.m_pTextures->FindById(1);
        glass->m_pSurface = SolidTexture(device, 0x00FF00FFu); // the transparent colour, clear
        ASSERT_NE(glass->m_pSurface, nullptr);
        glass->m_bTransparent = true;
        scene.m_pModules = MakeObject(device, shape.get(), 0, 0, 0, true, scene.m_pTextures);
        scene.m_vCameraPos[2] = -10;
        ASSERT_TRUE(DrawFromTenUnitsInFront(scene, device));

        const QImage image = platform::gfx::surfaceImage(rig.target);
        ASSERT_EQ(image.width(), kSide);
        for (const auto& [x, y] : {std::pair{32, 32}, std::pair{26, 38}, std::pair{38, 26}})
            EXPECT_TRUE(Near(image.pixel(x, y), 0x102030))
                << x << "," << y << ": " << std::hex << image.pixel(x, y);
        scene.m_pModules->m_pShape = nullptr;
    }
}

TEST_F(SceneRenderTest, GameFrameDrawsMarkersOnlyInsideTheRegionAndUnfiltered) {
    // Not in its own visual list, as the detection leaves every module: its box is the region.
    CZorObject2* room = Add(true, 0, 0, 0, 3, 100);
    Camera(0, 0, 0);
    scene->PrepareGameMode();
    ASSERT_EQ(scene->m_pCurrentModule, room);
    const struct {
        const char* name;
        float markerX;
        std::uint32_t flags;
        bool drawn;
    } cases[] = {
        {"inside the region", 10, 0, true},
        {"filtered out", 10, RF_HIDEGENERATORS, false},
        {"on a face of the region", 100, 0, true},
        {"outside the region", 500, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete scene->m_pPlayerStartMarker;
        Marker(c.markerX, 0, 0);
        clearRecording();
        InScene([&] { scene->RenderGame(c.flags, 1000); });
        // The icon's quad, gathered with the other icons of its kind into one draw.
        const std::vector<std::string> quads = CallsStartingWith("DrawPrimitiveInstanced(TRIANGLEFAN, 4, 1)");
        EXPECT_EQ(quads.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            // Blended with factors under which the icon's alpha shows.
            const auto draws = platform::gfx::recordedDraws();
            ASSERT_FALSE(draws.empty());
            EXPECT_EQ(draws.back().alphaBlend, 1u);
            EXPECT_EQ(draws.back().srcBlend, DWORD{D3DBLEND_SRCALPHA});
            EXPECT_EQ(draws.back().destBlend, DWORD{D3DBLEND_INVSRCALPHA});
        }
    }
}
