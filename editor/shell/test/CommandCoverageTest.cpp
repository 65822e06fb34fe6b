// Every command the editor gives a menu text is reachable: it stands in the main menu, the
// view's context menu or a context menu of the scene bar with that text, and the frame's command chain has a
// handler and an update handler for it, so no item is unreachable and none does nothing.

#include "ShellTestSupport.h"

#include <commands/CommandIds.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <platform/CmdUI.h>
#include <platform/CommandRouter.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <set>
#include <shell/MainFrame.h>
#include <shell/MenuLayout.h>
#include <shell/QuillmereApp.h>
#include <shell/SceneBar.h>
#include <string>
#include <view/SceneView.h>

namespace {

// How an item's state is decided: by an update handler; always enabled because a handler
// exists (the frame's and the application's own commands, and those the editor never disables);
// or never enabled (an item shown greyed, with no handler: Complete Scene Drawing, and the
// Edge and Point selection modes, which the editor does not have).
enum class Rule { Updated, Always, Never };

struct MenuCommand {
    UINT id;
    const char* text;
    Rule rule = Rule::Updated;
};

// The menu texts, written out here rather than read from the layout, so that a command that
// loses its item is noticed.
const MenuCommand kMenuCommands[] = {
    {ID_FILE_NEW_SCENE, "&New Scene\tCtrl+N", Rule::Always},
    {ID_FILE_OPEN, "&Open...  \tCtrl+O", Rule::Always},
    {ID_FILE_SAVE, "&Save\tCtrl+S"},
    {ID_FILE_SAVE_AS, "Save &as..."},
    {ID_FILE_IMPORT_SCENE, "&Import Scene..."},
    {ID_FILE_EXPORT_SCENE, "&Export Scene..."},
    {ID_START_ZOR, "&Start Zor..."},
    {ID_APP_EXIT, "E&xit", Rule::Always},
    {ID_SELECT_OBJECTS, "&Object"},
    {ID_SELECT_POLYGONS, "&Polygon"},
    {ID_SELECT_EDGES, "&Edge", Rule::Never},
    {ID_SELECT_POINTS, "Po&int", Rule::Never},
    {ID_SELECT_LIGHTS, "&Light"},
    {ID_SELECT_GENERATORS, "&Generator"},
    {ID_SELECT_SIMILAR, "Select similiar"},
    {ID_EDIT_SETTINGS, "&Settings...\tAlt+F7", Rule::Always},
    {ID_ZOOM_MODE, "&Zoom mode\tAlt+1"},
    {ID_PAN_MODE, "&Pan mode\tAlt+2"},
    {ID_SELECT_MODE, "&Select mode\tAlt+3"},
    {ID_ROTATE_MODE, "R&otate mode\tAlt+4"},
    {ID_FIELD_OF_VIEW, "F&ield Of View\tCtrl+Shift+F"},
    {ID_MOVE_SELECTION, "Mov&e Selection\tCtrl+M"},
    {ID_ROTATE_SELECTION, "Rot&ate Selection\tCtrl+R"},
    {ID_GAME_NAVIGATION, "&Game Navigation Mode\tCtrl+Q"},
    {ID_FULLSCREEN_PREVIEW, "&Fullscreen preview\tF9"},
    {ID_VIEW_TOOLBAR, "&Toolbar"},
    {ID_VIEW_STATUS_BAR, "&Status Bar"},
    {ID_VIEW_MODEBAR, "Mode Bar"},
    {ID_VIEW_SCENEBAR, "Scene Bar"},
    {ID_VIEW_MAXIMIZE, "&Maximize View\tF8"},
    {ID_VIEW_PERSPECTIVE, "&Perspective"},
    {ID_VIEW_FRONT, "&Front"},
    {ID_VIEW_REAR, "&Rear"},
    {ID_VIEW_TOP, "&Top"},
    {ID_VIEW_BOTTOM, "&Bottom"},
    {ID_VIEW_LEFT, "&Left"},
    {ID_VIEW_RIGHT, "R&ight"},
    {ID_VIEW_WIREFRAME, "&Wireframe\tAlt+F2"},
    {ID_VIEW_COMPLETESCENE, "&Complete Scene Drawing\tAlt+F1", Rule::Never},
    {ID_VIEW_FULLLIGHTING, "&Full Lighting\tAlt+F3"},
    {ID_VIEW_FULLTEXTURING, "&Full Texturing\tAlt+F5"},
    {ID_VIEW_LOCKCAMERA, "&Lock camera\tCtrl+Alt+L"},
    {ID_VIEW_CAMERALIGHTS, "&Camera Lights\tF3"},
    {ID_VIEW_ADJACENTMODULES, "&Adjacent Modules (3D)"},
    {ID_VIEW_VISUALMODULES, "&Visual Modules (3D)"},
    {ID_VIEW_UPDATEALL, "Update All Windows\tF5"},
    {ID_SAVE_SCREENSHOT, "Save Screenshot..."},
    {ID_ADJUST_GAMMA, "Ad&just Gamma...", Rule::Always},
    {ID_OBJECT_IMPORT, "&Import..."},
    {ID_OBJECT_EXPORT, "&Export..."},
    {ID_OBJECTS_BROWSE, "&Browse..."},
    {ID_RECALCULATE_PIVOTS, "&Recalculate Pivots"},
    {ID_GALLERY, "&Gallery..."},
    {ID_ADD_OBJECT_TO_GALLERY, "&Add Object to Gallery"},
    {ID_OBJECT_ADDVISUAL, "Add to visual modules"},
    {ID_OBJECT_REMOVEVISUAL, "Remove from Visual Modules"},
    {ID_OBJECTS_SHOWALL, "Show All"},
    {ID_OBJECTS_HIDEALL, "Hide All"},
    {ID_ASSIGN_TEXTURE, "&Assign Texture..."},
    {ID_EDIT_IN_TEXTURE_STUDIO, "Edit in &Texture Studio..."},
    {ID_SCALE_UV, "&Scale UV Coors..."},
    {ID_SHIFT_UV, "Shift &UV Coords..."},
    {ID_ROTATE_UV, "&Rotate UV Coords..."},
    {ID_FLIP_NORMALS, "&Flip Facenormals"},
    {ID_FLIP_TRANSPARENCY, "Flip &Transpacency"},
    {ID_FLIP_DOUBLESIDED, "Flip &Double-Sided"},
    {ID_FLIP_VISIBILITY, "Flip &Visibility"},
    {ID_FLIP_LIGHTFX, "Flip LightF&X"},
    {ID_ADD_TEXTURES, "&Add Textures..."},
    {ID_REPLACE_TEXTURE, "Replace &Texture..."},
    {ID_DELETE_UNUSED_TEXTURES, "&Delete unused textures"},
    {ID_FIND_UNTEXTURED, "&Find untextured polygons..."},
    {ID_LIGHT_ADD, "&Add Light..."},
    {ID_LIGHT_DELETE, "&Delete Light"},
    {ID_LIGHT_PROPERTIES, "&Properties..."},
    {ID_LIGHTS_BROWSE, "&Browse..."},
    {ID_LIGHTS_SHOWALL, "Show All"},
    {ID_LIGHTS_HIDEALL, "Hide All"},
    {ID_GENERATOR_ADD, "&Add Generator..."},
    {ID_GENERATOR_DELETE, "&Delete Generator"},
    {ID_GENERATOR_PROPERTIES, "&Properties..."},
    {ID_GENERATOR_SHOW_ALL, "&Show All"},
    {ID_GENERATOR_HIDE_ALL, "&Hide All"},
    {ID_GENERATOR_GOTO, "&Goto"},
    {ID_PARTICLE_ADD, "&Add Particle Generator..."},
    {ID_PARTICLE_PROPERTIES, "&Properties..."},
    {ID_SCENE_SETTINGS, "&Settings..."},
    {ID_START_CURRENT, "&Current 3D Position"},
    {ID_START_SET, "&Set Position..."},
    {ID_GOTO_POSITION, "&Goto Position..."},
    {ID_SCENE_GENERATEVISUAL, "Generate &Visual Modules..."},
    {ID_SCENE_RAYTRACER, "&Raytracer..."},
    {ID_CUSTOMIZE, "&Customize...", Rule::Always},
    {ID_HELP_FINDER, "&Help Topics", Rule::Always},
    {ID_TIP_OF_THE_DAY, "Tip of the Day...", Rule::Always},
    {ID_SITE_PUBLISHER, "Zor Publisher", Rule::Always},
    {ID_SITE_DEVELOPER, "Zor Developer", Rule::Always},
    {ID_SITE_FANSITE, "Zor Fan Site", Rule::Always},
    {ID_SITE_FANSITE2, "Zor Fan Site 2", Rule::Always},
    {ID_HOMEPAGE, "Quillmere Homepage", Rule::Always},
    {ID_BUG_REPORT, "S&end Bug-Report...", Rule::Always},
    {ID_APP_ABOUT, "&About Quillmere...", Rule::Always},
};

struct CommandCoverageTest : ::testing::Test {
    void SetUp() override {
        platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
        frame = std::make_unique<CMainFrame>(app);
        ASSERT_TRUE(frame->OnCreate());
    }
    // Every text each command has in the main menu and in the context menus of a perspective
    // and a flat pane, with and without a selection.
    std::multimap<UINT, std::string> MenuTexts() {
        std::multimap<UINT, std::string> texts;
        std::function<void(const std::vector<shell::MenuEntry>&)> walkMain = [&](const auto& items) {
            for (const shell::MenuEntry& e : items) {
                if (e.popup())
                    walkMain(e.items);
                else if (!e.separator())
                    texts.emplace(e.id, e.text);
            }
        };
        walkMain(shell::MainMenuLayout());
        std::function<void(const std::vector<CSceneView::ContextMenuItem>&)> walkContext =
            [&](const auto& items) {
                for (const CSceneView::ContextMenuItem& e : items) {
                    if (!e.items.empty())
                        walkContext(e.items);
                    else if (e.id)
                        texts.emplace(e.id, e.text);
                }
            };
        CSceneView& view = *frame->View();
        // Moving and turning the selection are offered only while something is selected.
        CSelectionItem selected;
        CSelectionItem* const kept = view.m_pScene ? view.m_pScene->m_pSelection : nullptr;
        if (view.m_pScene)
            view.m_pScene->m_pSelection = &selected;
        for (int projection : {PROJ_PERSPECTIVE, PROJ_TOP}) {
            view.m_panes[view.m_nActivePane].nProjection = projection;
            view.m_nModuleDisplay = 1;
            walkContext(view.BuildContextMenu());
        }
        if (view.m_pScene)
            view.m_pScene->m_pSelection = kept;
        for (int tab = CSceneBar::TAB_OBJECTS; tab <= CSceneBar::TAB_GENERATORS; ++tab)
            walkMain(CSceneBar::ContextMenu(tab));
        return texts;
    }
    // True when some target of the chain has an update handler for the command.
    bool HasUpdateHandler(UINT id) {
        for (platform::ui::CommandTarget* target : frame->Router().chain()) {
            platform::ui::CCmdUI ui(id);
            if (target->OnCmdMsg(id, platform::ui::CommandCode::Update, &ui))
                return true;
        }
        return false;
    }

    ShellFixtureState state;
    CQuillmereApp app;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(CommandCoverageTest, EveryMenuCommandHasItsItemAHandlerAndAnUpdateHandler) {
    // A level is open, so that the commands' own tables are complete.
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW_SCENE));
    const std::multimap<UINT, std::string> texts = MenuTexts();
    for (const MenuCommand& c : kMenuCommands) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.text);
        const auto [first, last] = texts.equal_range(c.id);
        EXPECT_NE(first, last) << "no menu item";
        bool textFound = false;
        for (auto it = first; it != last; ++it)
            textFound |= it->second == c.text;
        EXPECT_TRUE(textFound) << "no item with the menu text";
        EXPECT_EQ(frame->Router().hasHandler(c.id), c.rule != Rule::Never) << "handler";
        if (c.rule == Rule::Updated) {
            EXPECT_TRUE(HasUpdateHandler(c.id)) << "no update handler";
        }
        if (c.rule == Rule::Never) {
            platform::ui::CCmdUI ui(c.id);
            frame->Router().update(ui);
            EXPECT_FALSE(ui.enabled().value_or(true)) << "shown greyed";
        }
    }
}

TEST_F(CommandCoverageTest, EveryMenuItemIsACommandOfTheTable) {
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW_SCENE));
    std::set<UINT> known;
    for (const MenuCommand& c : kMenuCommands)
        known.insert(c.id);
    // The recent files and the tools are slots the frame fills in at run time.
    for (const auto& [id, text] : MenuTexts())
        if (id != ID_FILE_MRU_FILE1 && id != ID_TOOL_FIRST) {
            EXPECT_TRUE(known.count(id)) << id << " " << text;
        }
}

TEST_F(CommandCoverageTest, TheProjectionPopupChecksTheActivePanesProjection) {
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW_SCENE));
    CSceneView& view = *frame->View();
    for (const ProjectionCommand& c : ProjectionCommands()) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(frame->ExecuteCommand(c.id));
        EXPECT_EQ(view.m_panes[view.m_nActivePane].nProjection, c.projection);
        for (const ProjectionCommand& other : ProjectionCommands()) {
            platform::ui::CCmdUI ui(other.id);
            frame->Router().update(ui);
            EXPECT_EQ(ui.checked().value_or(0), other.id == c.id ? 1 : 0) << other.text;
        }
    }
}
