// The view's pane and display commands through its command table, with the editing commands
// after it as the frame chains them: enable rules and marks, pane layout and projections, the
// toggles, show and hide, the module display modes, the visual-module list edits, and the lock
// a running computation puts on them.

#include "ViewTestScene.h"

#include <QApplication>
#include <commands/EditorCommands.h>
#include <document/LevelDocument.h>
#include <functional>
#include <gtest/gtest.h>
#include <platform/CmdUI.h>
#include <platform/GfxSupport.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/RenderFlags.h>
#include <scene/items/ZorLight2.h>
#include <scene/level/ScenePassMonitor.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <tuple>
#include <utility>
#include <view/SceneView.h>

namespace {

using platform::gfx::BackendKind;
using platform::ui::CCmdUI;
using platform::ui::CommandCode;

// Fixture that builds an offscreen view on the recording graphics backend and offers commands to
// it the way the frame would, with helpers to run a command or read its enable and check marks.
class ModuleCommandsTest : public ::testing::Test {
protected:
    // Keeps the process-wide default backend so TearDown can put it back. The view's module
    // commands are registered before the editing commands are built over the document and this
    // view.
    void SetUp() override {
        previous = platform::gfx::defaultBackend();
        platform::gfx::setDefaultBackend(BackendKind::Recording);
        view = std::make_unique<CSceneView>();
        view->resize(800, 600);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        ASSERT_TRUE(view->CreateDeviceContext(false));
        view->RegisterModuleCommands();
        commands = std::make_unique<CEditorCommands>(document, *view);
    }
    // Destroys the editing commands before the view they were given, then restores the backend
    // saved in SetUp.
    void TearDown() override {
        commands.reset();
        view.reset();
        platform::gfx::setDefaultBackend(previous);
    }
    // The document takes ownership of the wall scene. The view is pointed at the document, then
    // its panes are laid out for the new scene.
    void LoadScene() {
        document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice)));
        view->SetDocument(&document);
        view->ResetPanes();
    }
    // The view first, then the editing commands, as the frame's chain offers a command.
    bool Offer(UINT id, CommandCode code, CCmdUI* ui) {
        // Short-circuit order: the editing commands only see a command the view did not handle, so
        // a view handler hides any editing handler for the same id.
        return view->OnCmdMsg(id, code, ui) || commands->OnCmdMsg(id, code, ui);
    }
    // Execute passes no UI object. The id is streamed into the failure message so a failing
    // command can be identified in a loop.
    void Run(UINT id) { ASSERT_TRUE(Offer(id, CommandCode::Execute, nullptr)) << id; }
    // An update that nobody handles fails the test but still returns the untouched UI object.
    CCmdUI Update(UINT id) {
        CCmdUI ui(id);
        EXPECT_TRUE(Offer(id, CommandCode::Update, &ui)) << id;
        return ui;
    }
    // A handler that never sets the enabled state counts as enabled, and one that never sets a
    // check mark counts as unchecked (0).
    bool Enabled(UINT id) { return Update(id).enabled().value_or(true); }
    int Checked(UINT id) { return Update(id).checked().value_or(0); }

    CLevelDocument document;
    std::unique_ptr<CSceneView> view;
    std::unique_ptr<CEditorCommands> commands;
    BackendKind previous{};
};

// Commands whose update rule needs a loaded scene, unlike pane-only commands such as
// ID_VIEW_FRONT.
const UINT kSceneCommands[] = {ID_VIEW_WIREFRAME,  ID_SCENE_RAYTRACER, ID_SCENE_GENERATEVISUAL,
                               ID_OBJECTS_SHOWALL, ID_LIGHTS_HIDEALL,  ID_VIEW_UPDATEALL,
                               ID_VIEW_MAXIMIZE};

TEST_F(ModuleCommandsTest, SceneLoadedRuleAndMarks) {
    for (UINT id : kSceneCommands)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(ID_VIEW_FRONT)); // an active pane is enough
    LoadScene();
    for (UINT id : kSceneCommands)
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(ID_VIEW_COMPLETESCENE));
    // Flags are written straight onto pane 0, so the check marks are read from the active pane's
    // bits rather than from commands having run.
    view->m_nActivePane = 0;
    view->m_panes[0].dwFlags = RF_COMPLETESCENE | RF_FULLLIGHTING;
    EXPECT_EQ(Checked(ID_VIEW_COMPLETESCENE), 1);
    EXPECT_EQ(Checked(ID_VIEW_FULLLIGHTING), 1);
    // Full lighting needs full texturing on the active pane.
    EXPECT_FALSE(Enabled(ID_VIEW_FULLLIGHTING));
    view->m_panes[0].dwFlags |= RF_FULLTEXTURING;
    EXPECT_TRUE(Enabled(ID_VIEW_FULLLIGHTING));
    // Holds whichever projection the scene's pane 0 starts with: the mark is 1 only for a
    // perspective projection.
    EXPECT_EQ(Checked(ID_VIEW_PERSPECTIVE), view->m_panes[0].nProjection == PROJ_PERSPECTIVE ? 1 : 0);
}

TEST_F(ModuleCommandsTest, MaximizeAndProjections) {
    LoadScene();
    // Pane 2 is the one that gets maximised and also the target of the projection commands below.
    view->m_nActivePane = 2;
    Run(ID_VIEW_MAXIMIZE);
    EXPECT_TRUE(view->m_bMaximized);
    EXPECT_EQ(Checked(ID_VIEW_MAXIMIZE), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view->m_panes[i].bEnabled, i == 2) << i;
    // The whole client area but the shown rulers' strips.
    const int ruler = view->m_bRulers ? view->m_nRulerSize : 0;
    // Rulers 0 and 2 are the strips that take width off the pane. For example, an 800-pixel client
    // with both shown and a 20-pixel ruler leaves 760, and hidden rulers (m_bRulers false) take
    // nothing.
    EXPECT_EQ(view->m_panes[2].rcFrame.right - view->m_panes[2].rcFrame.left,
              view->m_rcClient.right - (view->m_rulers[0].bEnabled ? ruler : 0) -
                  (view->m_rulers[2].bEnabled ? ruler : 0));
    // The same command toggles back to four panes, and pane 2 stays active for the projection
    // commands.
    Run(ID_VIEW_MAXIMIZE);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(view->m_panes[i].bEnabled) << i;

    // Choosing perspective sets both the projection value and the RF_PERSPECTIVE render bit.
    Run(ID_VIEW_PERSPECTIVE);
    EXPECT_EQ(view->m_panes[2].nProjection, PROJ_PERSPECTIVE);
    EXPECT_TRUE(view->m_panes[2].dwFlags & RF_PERSPECTIVE);
    EXPECT_EQ(Checked(ID_VIEW_PERSPECTIVE), 1);
    const struct {
        UINT id;
        int projection;
    } table[] = {{ID_VIEW_FRONT, PROJ_FRONT},   {ID_VIEW_REAR, PROJ_REAR}, {ID_VIEW_TOP, PROJ_TOP},
                 {ID_VIEW_BOTTOM, PROJ_BOTTOM}, {ID_VIEW_LEFT, PROJ_LEFT}, {ID_VIEW_RIGHT, PROJ_RIGHT}};
    // Each orthographic choice must clear RF_PERSPECTIVE and move the check mark to its own
    // command.
    for (const auto& row : table) {
        Run(row.id);
        EXPECT_EQ(view->m_panes[2].nProjection, row.projection);
        EXPECT_FALSE(view->m_panes[2].dwFlags & RF_PERSPECTIVE);
        EXPECT_EQ(Checked(row.id), 1);
    }
}

TEST_F(ModuleCommandsTest, PaneTogglesAndCamera) {
    LoadScene();
    view->m_nActivePane = 1;
    // Pane 1 is active, and pane 0's flags are kept to show the toggles touch only the active
    // pane.
    const std::uint32_t before = view->m_panes[1].dwFlags;
    const std::uint32_t other = view->m_panes[0].dwFlags;
    Run(ID_VIEW_WIREFRAME);
    // Each toggle flips one bit by XOR, so the expected value is the starting flags with every
    // toggled bit flipped once.
    EXPECT_EQ(view->m_panes[1].dwFlags, before ^ RF_WIREFRAME);
    EXPECT_EQ(view->m_panes[0].dwFlags, other);
    Run(ID_VIEW_FULLTEXTURING);
    EXPECT_EQ(view->m_panes[1].dwFlags, before ^ RF_WIREFRAME ^ RF_FULLTEXTURING);
    Run(ID_VIEW_FULLLIGHTING);
    EXPECT_EQ(view->m_panes[1].dwFlags, before ^ RF_WIREFRAME ^ RF_FULLTEXTURING ^ RF_FULLLIGHTING);

    Run(ID_VIEW_LOCKCAMERA);
    EXPECT_TRUE(view->m_bLockCamera);
    EXPECT_EQ(Checked(ID_VIEW_LOCKCAMERA), 1);
    EXPECT_TRUE(Enabled(ID_VIEW_CAMERALIGHTS));
    Run(ID_VIEW_CAMERALIGHTS);
    EXPECT_TRUE(view->m_bCameraLights);
    EXPECT_EQ(Checked(ID_VIEW_CAMERALIGHTS), 1);
    // With no light set on the scene, camera lights cannot be enabled. The set is deleted here so
    // it does not leak once detached.
    delete view->m_pScene->m_pLightSet;
    view->m_pScene->m_pLightSet = nullptr;
    EXPECT_FALSE(Enabled(ID_VIEW_CAMERALIGHTS));
}

TEST_F(ModuleCommandsTest, ShowHideAndStatistics) {
    LoadScene();
    // Counts only notifications that include the selection edit kind, which is what the test
    // treats as a bar refresh.
    struct BarRefreshes : CLevelDocument::Listener {
        int count = 0;
        void OnDocumentEdited(unsigned kinds) override {
            count += (kinds & CLevelDocument::EditSelection) != 0;
        }
    } refreshed;
    document.AddListener(&refreshed);
    Run(ID_OBJECTS_HIDEALL);
    EXPECT_EQ(view->m_pScene->m_pModules->m_bShown, 0);
    Run(ID_OBJECTS_SHOWALL);
    EXPECT_EQ(view->m_pScene->m_pModules->m_bShown, 1);
    auto* light = new CZorLight2;
    // The light is marked as a runtime light before it is added to the scene's set, so the light
    // commands below act on it.
    light->m_dwLocalFlags = LIGHT_LOCAL_RUNTIME;
    view->m_pScene->m_pLightSet->AddLight(light);
    Run(ID_LIGHTS_SHOWALL);
    EXPECT_TRUE(light->m_bEnabled);
    Run(ID_LIGHTS_HIDEALL);
    EXPECT_FALSE(light->m_bEnabled);
    // Each of the four show/hide runs raises exactly one selection edit.
    EXPECT_EQ(refreshed.count, 4);
    document.RemoveListener(&refreshed);
}

TEST_F(ModuleCommandsTest, ModuleDisplayModes) {
    LoadScene();
    EXPECT_EQ(Checked(ID_VIEW_ADJACENTMODULES), 0);
    EXPECT_EQ(Checked(ID_VIEW_VISUALMODULES), 0);
    // Mode 0 is off, 1 is adjacent and 2 is visual. Running the visual command again while in mode
    // 2 returns to 0 rather than staying set.
    Run(ID_VIEW_ADJACENTMODULES);
    EXPECT_EQ(view->m_nModuleDisplay, 1);
    Run(ID_VIEW_VISUALMODULES);
    EXPECT_EQ(view->m_nModuleDisplay, 2);
    EXPECT_EQ(Checked(ID_VIEW_VISUALMODULES), 1);
    EXPECT_EQ(Checked(ID_VIEW_ADJACENTMODULES), 0);
    Run(ID_VIEW_VISUALMODULES);
    EXPECT_EQ(view->m_nModuleDisplay, 0);
}

// Every way the panes are reset to a scene while a pane is maximised keeps that one pane over
// the whole view, as a drawing lays it out; F8 then brings the four panes back.
TEST_F(ModuleCommandsTest, ResettingTheMaximisedPanesKeepsOnePane) {
    // Each entry is a different path that rebuilds the panes: a new scene, a new document, a plain
    // pane reset, and a new device context.
    const std::pair<const char*, std::function<void()>> resets[] = {
        {"open",
         [&] { document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice))); }},
        {"new scene", [&] { document.OnFileNew(); }},
        {"import", [&] { view->ResetPanes(); }},
        {"new device", [&] { ASSERT_TRUE(view->CreateDeviceContext(false)); }},
    };
    for (const auto& [way, reset] : resets) {
        SCOPED_TRACE(way);
        LoadScene();
        view->m_nActivePane = 1;
        Run(ID_VIEW_MAXIMIZE);
        ASSERT_TRUE(view->m_bMaximized);
        // The maximised frame from before the reset, which every reset must reproduce edge for
        // edge.
        const RECT whole = view->m_panes[1].rcFrame;
        reset();
        // Lays the panes out as a draw would, so the frames checked below are the ones a drawing
        // produces.
        view->RenderAll(true, 0, true);
        EXPECT_TRUE(view->m_bMaximized);
        EXPECT_EQ(Checked(ID_VIEW_MAXIMIZE), 1);
        EXPECT_EQ(view->m_nActivePane, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(view->m_panes[i].bEnabled, i == 1) << i;
        const RECT& frame = view->m_panes[1].rcFrame;
        // Ties all four edges so one comparison reports any that moved.
        EXPECT_EQ(std::tie(frame.left, frame.top, frame.right, frame.bottom),
                  std::tie(whole.left, whole.top, whole.right, whole.bottom));
        Run(ID_VIEW_MAXIMIZE);
        ASSERT_FALSE(view->m_bMaximized);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(view->m_panes[i].bEnabled) << i;
            // Once restored, every pane must be narrower than the single maximised frame.
            EXPECT_LT(view->m_panes[i].rcFrame.right - view->m_panes[i].rcFrame.left,
                      whole.right - whole.left)
                << i;
        }
    }
}

TEST_F(ModuleCommandsTest, VisualModuleListEditsFollowTheSelection) {
    LoadScene();
    CZorScene2* scene = view->m_pScene;
    // The scene alone offers nothing to add, so adding a visual module starts disabled.
    EXPECT_FALSE(Enabled(ID_OBJECT_ADDVISUAL));
    auto* other = new CZorObject2(nullptr);
    other->SetName("Other");
    other->m_dwObjectId = 42;
    other->m_dwFlags = OBJFLAG_MODULE;
    // The module count is raised by hand to match the object appended to the module list. The
    // first module is made current so it receives the visual entry.
    AppendObject(scene->m_pModules, other);
    ++scene->m_nModules;
    scene->m_pCurrentModule = scene->m_pModules;
    // Selecting the other module is what enables adding it to the current module's visual list.
    auto* node = new CSelectionItem;
    node->SetObject(other);
    scene->m_pSelection = node;
    EXPECT_TRUE(Enabled(ID_OBJECT_ADDVISUAL));
    Run(ID_OBJECT_ADDVISUAL);
    EXPECT_TRUE(view->IsModified());
    ASSERT_EQ(scene->m_pModules->m_nVisualCount, 1u);
    // The new entry points at the selected object itself.
    EXPECT_EQ(scene->m_pModules->m_pVisualModules[0].pObject, other);
    Run(ID_OBJECT_REMOVEVISUAL);
    EXPECT_EQ(scene->m_pModules->m_nVisualCount, 0u);
}

// A monitor that looks at the view's commands while the computation's heavy part runs.
class ProbingMonitor : public ScenePassMonitor {
public:
    explicit ProbingMonitor(std::function<void()> probe) : m_probe(std::move(probe)) {}
    void SetTaskCount(int) override {}
    void SetCurrentTask(const std::string&) override {}
    void StepTask(const std::string&) override {}
    void SetJobCount(int) override {}
    void SetCurrentJob(const std::string&) override {}
    void StepJob(const std::string&) override {}
    void PostJobText(const std::string&) override {}
    void PostJobStep(const std::string&) override {}
    void SetJobProgress(std::size_t, std::size_t) override {}
    bool Cancelled() const override { return false; }
    // The probe runs before the job's work, and the job's own result is returned.
    bool RunThread(Job& job) override {
        m_probe();
        return job.work();
    }

private:
    std::function<void()> m_probe;
};

TEST_F(ModuleCommandsTest, ARunningComputationLocksTheEditingCommands) {
    LoadScene();
    std::vector<UINT> enabledWhileRunning;
    // Records every scene command that reports enabled while a job is running.
    ProbingMonitor monitor([&] {
        for (UINT id : kSceneCommands)
            if (Enabled(id))
                enabledWhileRunning.push_back(id);
    });
    view->m_pScene->SetPassMonitor(&monitor);
    view->m_pScene->GenerateVisualModules(100000.0f, 0);
    // The monitor is detached before it goes out of scope.
    view->m_pScene->SetPassMonitor(nullptr);
    EXPECT_TRUE(enabledWhileRunning.empty());
    // Once the pass is over, the lock is lifted and generation can be offered again.
    EXPECT_TRUE(Enabled(ID_SCENE_GENERATEVISUAL));
}

TEST_F(ModuleCommandsTest, TinyClientAreaDividesByNothing) {
    LoadScene();
    // The resize takes effect only after the event queue is processed, so ResetPanes sees the 1×1
    // client area.
    view->resize(1, 1);
    QApplication::processEvents();
    view->ResetPanes();
    for (const ViewPane& pane : view->m_panes)
        EXPECT_GE(pane.fZoom, 100.0f);
    view->resize(0, 0);
    QApplication::processEvents();
    // With a zero-sized client, maximising and changing the projection must still run, and
    // maximise must still take effect.
    Run(ID_VIEW_MAXIMIZE);
    Run(ID_VIEW_FRONT);
    EXPECT_TRUE(view->m_bMaximized);
}

} // namespace
