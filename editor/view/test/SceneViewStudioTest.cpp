// The texture studio and gallery commands against stand-in module entry points, in the view
// they are run from: what the studio hands back reaches the level only after OK, and a double
// click in a pane opens it too.

#include "ViewTestScene.h"

#include <QMouseEvent>
#include <QTest>
#include <bindings/ModuleSlots.h>
#include <commands/EditorCommands.h>
#include <document/LevelDocument.h>
#include <gtest/gtest.h>
#include <platform/CmdUI.h>
#include <platform/GfxSupport.h>
#include <platform/RegistryStore.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/items/ItemGlobals.h>
#include <scene/level/PolySet.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <view/SceneView.h>

namespace {

// The stand-in studio: keeps the editor's set as its "copy", edits it while "displayed" and
// answers OK or Cancel as the test says.
struct FakeStudio {
    static inline POLYSET* copy = nullptr;
    static inline bool ok = false;
    static inline int edited = 0; // the group whose first polygon is edited; -1: none
    static inline int opens = 0, closes = 0;
    static POLYSET* Open(HWND, POLYSET* set) {
        ++opens;
        // The editor frees its set right after: the studio's copy must not be it. A second
        // collect of the same selection stands in for the deep copy.
        copy = nullptr;
        (void)set;
        return nullptr;
    }
    static std::uint8_t Display(POLYSET** out) {
        if (!copy)
            return 0;
        if (edited >= 0 && std::uint32_t(edited) < copy->dwGroupCount) {
            copy->pGroups[edited].pPolygons[0].pTexCoords[0] = 0.625f;
            copy->pGroups[edited].pPolygons[0].bTransparent = 1;
        }
        if (!ok)
            return 0;
        *out = copy;
        return 1;
    }
    static void Close() {
        ++closes;
        FreePolySet(copy);
        copy = nullptr;
    }
};

// The frame's part: the view's menu commands reach the editing commands.
class CommandHost : public CSceneView::InteractionHost {
public:
    explicit CommandHost(CEditorCommands& commands) : m_commands(commands) {}
    void SetStatusCoordinates(long, long, long) override {}
    void SetStatusSelection(CSelectionItem*) override {}
    void ShowViewFullScreen(bool) override {}
    void SetFilterState(int, int) override {}
    void RunMenuCommand(UINT id) override {
        m_commands.OnCmdMsg(id, platform::ui::CommandCode::Execute, nullptr);
    }
    void UpdateMenuItem(UINT, bool&, bool&) override {}

private:
    CEditorCommands& m_commands;
};

class SceneViewStudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::gfx::defaultBackend();
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        view.resize(800, 600);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        ASSERT_TRUE(view.CreateDeviceContext(false));
        view.SetInteractionHost(&host);
        document.SetScene(std::unique_ptr<CZorScene2>(viewtest::MakeWallScene(g_pD3DDevice)));
        view.SetDocument(&document);
        g_pfnOpenTextureStudio = [](HWND parent, POLYSET* set) {
            POLYSET* result = FakeStudio::Open(parent, set);
            FakeStudio::copy = s_view->m_pScene->CollectSelectedPolygons();
            return result;
        };
        g_pfnDisplayTextureStudio = FakeStudio::Display;
        g_pfnCloseTextureStudio = FakeStudio::Close;
        s_view = &view;
        FakeStudio::opens = FakeStudio::closes = 0;
        FakeStudio::edited = 0;
    }
    void TearDown() override {
        view.SetInteractionHost(nullptr);
        g_pfnOpenTextureStudio = nullptr;
        g_pfnDisplayTextureStudio = nullptr;
        g_pfnCloseTextureStudio = nullptr;
        view.ReleaseDevices();
        platform::gfx::setDefaultBackend(previous);
    }
    void SelectWall() {
        auto* node = new CSelectionItem;
        node->SetObject(view.m_pScene->m_pModules);
        view.m_pScene->ReplaceSelection(node);
        view.m_pScene->m_pModules->SelectAllPolygons(true);
    }
    CZorPolygon2& FirstPolygon() { return *view.m_pScene->m_pModules->m_pShape->m_pPolygons; }
    bool Enabled(UINT id) {
        platform::ui::CCmdUI ui(id);
        commands.OnCmdMsg(id, platform::ui::CommandCode::Update, &ui);
        return ui.enabled().value_or(false);
    }

    static inline CSceneView* s_view = nullptr;
    platform::gfx::BackendKind previous{};
    platform::ScopedMemoryRegistry registry;
    CLevelDocument document;
    CSceneView view;
    CEditorCommands commands{document, view};
    CommandHost host{commands};
};

} // namespace

TEST_F(SceneViewStudioTest, OkBringsTheStudiosEditsIntoTheLevel) {
    EXPECT_FALSE(Enabled(ID_EDIT_IN_TEXTURE_STUDIO)) << "nothing selected";
    SelectWall();
    EXPECT_TRUE(Enabled(ID_EDIT_IN_TEXTURE_STUDIO));
    FakeStudio::ok = true;
    commands.studio.OnEditInTextureStudio();
    EXPECT_EQ(FakeStudio::opens, 1);
    EXPECT_EQ(FakeStudio::closes, 1);
    EXPECT_EQ(FirstPolygon().m_TexCoords[0], 0.625f);
    EXPECT_EQ(FirstPolygon().m_dwFlags & 0x10, 0x10u);
    EXPECT_TRUE(view.IsModified());
    EXPECT_EQ(view.m_pScene->m_bBusy, 0);
}

TEST_F(SceneViewStudioTest, CancelLeavesTheLevelAlone) {
    SelectWall();
    const float before = FirstPolygon().m_TexCoords[0];
    const std::uint32_t flags = FirstPolygon().m_dwFlags;
    FakeStudio::ok = false;
    commands.studio.OnEditInTextureStudio();
    EXPECT_EQ(FakeStudio::closes, 1);
    EXPECT_EQ(FirstPolygon().m_TexCoords[0], before);
    EXPECT_EQ(FirstPolygon().m_dwFlags, flags);
    EXPECT_FALSE(view.IsModified());
}

TEST_F(SceneViewStudioTest, AnEditOfAShapeOthersPlaceTooReachesThemAll) {
    // Two objects place the wall's shape as well: selecting the wall hands its polygons over
    // once for each of the three, and the studio edits the copy of one.
    CZorScene2& scene = *view.m_pScene;
    for (const char* name : {"Copy 2", "Copy 1"}) {
        auto* copy = new CZorObject2(g_pD3DDevice);
        copy->SetName(name);
        copy->m_pShape = scene.m_pModules->m_pShape;
        copy->m_pTextureList = scene.m_pTextures;
        copy->m_dwFlags = OBJFLAG_PLACED_OBJECT;
        copy->BuildVertexBuffer();
        copy->m_pNext = scene.m_pObjects;
        scene.m_pObjects = copy;
    }
    const float u = FirstPolygon().m_TexCoords[0];
    const std::uint32_t flags = FirstPolygon().m_dwFlags;
    struct Case {
        int edited;
        bool ok;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{-1, true}, Case{0, false}}) {
        SCOPED_TRACE(testing::Message() << c.edited << (c.ok ? " OK" : " Cancel"));
        FirstPolygon().m_TexCoords[0] = u;
        FirstPolygon().m_dwFlags = flags;
        document.SetModifiedFlag(false);
        SelectWall();
        FakeStudio::edited = c.edited;
        FakeStudio::ok = c.ok;
        commands.studio.OnEditInTextureStudio();
        const bool changed = c.ok && c.edited >= 0;
        EXPECT_EQ(FirstPolygon().m_TexCoords[0], changed ? 0.625f : u);
        EXPECT_EQ(FirstPolygon().m_dwFlags, changed ? flags | 0x10 : flags);
        EXPECT_EQ(view.IsModified(), changed);
    }
}

TEST_F(SceneViewStudioTest, ADoubleClickOpensTheStudio) {
    SelectWall();
    FakeStudio::ok = true;
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(200, 150));
    QApplication::processEvents();
    EXPECT_EQ(FakeStudio::opens, 1);
    EXPECT_TRUE(view.IsModified());
}

TEST_F(SceneViewStudioTest, GalleryCommandsNeedTheGalleryModule) {
    SelectWall();
    EXPECT_FALSE(Enabled(ID_ADD_OBJECT_TO_GALLERY));
    EXPECT_FALSE(Enabled(ID_GALLERY));
    g_pfnOpenObjectGallery = [](HWND) -> BOOL { return TRUE; };
    EXPECT_TRUE(Enabled(ID_ADD_OBJECT_TO_GALLERY));
    EXPECT_TRUE(Enabled(ID_GALLERY));
    g_pfnOpenObjectGallery = nullptr;
    // Without the studio's entry points the command does nothing.
    g_pfnOpenTextureStudio = nullptr;
    commands.studio.OnEditInTextureStudio();
    EXPECT_FALSE(view.IsModified());
}
