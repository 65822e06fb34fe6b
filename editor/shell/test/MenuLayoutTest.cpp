/*
 * Checks the static main menu layout: the names derived for commands, lookup by those names, that
 * no command appears twice, and where Goto Position sits.
 */
#include <gtest/gtest.h>
#include <set>
#include <shell/MenuLayout.h>
#include <string>
#include <vector>

using namespace shell;

// A name joins the menu title and the item text without ampersands, spaces, dots or the shortcut
// after the tab. Lookup ignores case ("fileopen") and gives 0 for an unknown name, or for Goto
// Position under Scene, where it no longer is.
TEST(MenuLayoutTest, CommandNamesFollowTheKeyboardPagesRule) {
    EXPECT_EQ(CommandName("&File", "&New Scene\tCtrl+N"), "FileNewScene");
    EXPECT_EQ(CommandName("&File", "&Open...  \tCtrl+O"), "FileOpen");
    EXPECT_EQ(CommandName("&Help", "&About Quillmere..."), "HelpAboutQuillmere");
    struct Case {
        const char* name;
        UINT id;
    } cases[] = {{"FileNewScene", 32773},       {"fileopen", 57601},           {"FileSave", 57603},
                 {"FileSaveas", 32805},         {"HelpAboutQuillmere", 57664}, {"FileStartZor", 32974},
                 {"CameraGotoPosition", 32841}, {"SceneGotoPosition", 0},      {"NoSuchCommand", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CommandIdByName(c.name), c.id) << c.name;
}

TEST(MenuLayoutTest, EveryCommandStandsOnceInTheMenu) {
    std::multiset<UINT> ids;
    // Walks popups recursively; separators carry no command and are skipped.
    std::function<void(const std::vector<MenuEntry>&)> walk = [&](const std::vector<MenuEntry>& items) {
        for (const MenuEntry& e : items) {
            if (e.popup())
                walk(e.items);
            else if (!e.separator())
                ids.insert(e.id);
        }
    };
    for (const MenuEntry& top : MainMenuLayout())
        walk(top.items);
    for (UINT id : ids)
        EXPECT_EQ(ids.count(id), 1u) << id;
    // Sampled commands must each be present exactly once; the loop above passes even when a
    // command is missing altogether.
    for (UINT id : {32773u, 57601u, 57603u, 32805u, 32974u, 57664u, 121u, 32862u, 32882u, 59392u, 59393u})
        EXPECT_EQ(ids.count(id), 1u) << id;
}

// "&Goto Position..." is the Camera menu's; the Scene menu keeps its settings, the start point
// and the two passes.
TEST(MenuLayoutTest, GotoPositionSitsInTheCameraMenu) {
    const MenuEntry* camera = nullptr;
    const MenuEntry* scene = nullptr;
    for (const MenuEntry& top : MainMenuLayout()) {
        if (std::string(top.text) == "&Camera")
            camera = &top;
        if (std::string(top.text) == "&Scene")
            scene = &top;
    }
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(camera->items.size(), 1u);
    EXPECT_EQ(camera->items[0].id, UINT(ID_GOTO_POSITION));
    EXPECT_STREQ(camera->items[0].text, "&Goto Position...");
    std::vector<UINT> sceneIds;
    for (const MenuEntry& e : scene->items)
        sceneIds.push_back(e.id);
    // Scene's items in order: settings, a popup, a separator, then the two passes; the popup and
    // the separator carry id 0.
    EXPECT_EQ(sceneIds,
              (std::vector<UINT>{ID_SCENE_SETTINGS, 0, 0, ID_SCENE_GENERATEVISUAL, ID_SCENE_RAYTRACER}));
    EXPECT_TRUE(scene->items[1].popup());
    EXPECT_TRUE(scene->items[2].separator());
}
