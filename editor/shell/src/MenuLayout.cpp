/*
 * Holds the editor's menu bar, toolbar, mode bar, menu-image and prompt tables as function-local
 * statics. Each table is built on its first call and then returned by reference for the rest of
 * the run. Menus are trees of MenuEntry values made by three small helpers: a command item, a
 * separator, or a popup that owns child entries. CommandName turns a top-level popup label and an
 * item label into one compact key. CommandIdByName walks MainMenuLayout depth-first through
 * collect to map such a key back to a command id, returning 0 when nothing matches.
 */
#include <algorithm>
#include <platform/GamePaths.h>
#include <shell/MenuLayout.h>
#include <view/SceneView.h>

namespace shell {

namespace {
// A command entry has an id, a label and no children. The label may carry a shortcut after a tab,
// which CommandName and CommandMenuPath both cut off.
MenuEntry item(UINT id, const char* text) {
    return MenuEntry{id, text, {}};
}
// A default entry serves as a separator; collect passes over it unless it has both a label and a
// non-zero id.
MenuEntry sep() {
    return MenuEntry{};
}
// A popup carries id 0, so only its children can ever be matched by name.
MenuEntry popup(const char* text, std::vector<MenuEntry> items) {
    return MenuEntry{0, text, std::move(items)};
}

// Searches depth-first and stops at the first match, so when two items yield the same key the one
// earlier in the layout wins. Nested popups keep the top-level category, not their own label: Edit
// > Select mode > "&Object" is keyed as CommandName("&Edit", "&Object"), which is "EditObject".
// found must start at 0, because a non-zero value makes the call return at once.
void collect(const std::string& category, const std::vector<MenuEntry>& items, const std::string& name,
             UINT& found) {
    for (const MenuEntry& e : items) {
        if (found)
            return;
        if (e.popup())
            collect(category, e.items, name, found);
        else if (e.text && e.id && platform::caseFoldKey(CommandName(category, e.text)) == name)
            found = e.id;
    }
}
} // namespace

// Built once from ProjectionCommands, in that list's order. MainMenuLayout copies this entry into
// its View menu, so both show the same projection items.
const MenuEntry& ProjectionPopup() {
    static const MenuEntry entry = [] {
        std::vector<MenuEntry> items;
        for (const ProjectionCommand& c : ProjectionCommands())
            items.push_back(item(c.id, c.text));
        return popup("P&rojection", std::move(items));
    }();
    return entry;
}

// Twelve top-level popups, in bar order. A tab in a label separates the visible text from its
// shortcut text, and "&" marks the access key. "Recent File" and "<Tools>" each occupy a single
// id, ID_FILE_MRU_FILE1 and ID_TOOL_FIRST.
const std::vector<MenuEntry>& MainMenuLayout() {
    static const std::vector<MenuEntry> menu = {
        popup("&File",
              {item(ID_FILE_NEW_SCENE, "&New Scene\tCtrl+N"), item(ID_FILE_OPEN, "&Open...  \tCtrl+O"),
               item(ID_FILE_SAVE, "&Save\tCtrl+S"), item(ID_FILE_SAVE_AS, "Save &as..."), sep(),
               item(ID_FILE_IMPORT_SCENE, "&Import Scene..."), item(ID_FILE_EXPORT_SCENE, "&Export Scene..."),
               sep(), item(ID_FILE_MRU_FILE1, "Recent File"), sep(), item(ID_START_ZOR, "&Start Zor..."),
               sep(), item(ID_APP_EXIT, "E&xit")}),
        popup("&Edit", {popup("Select &mode",
                              {item(ID_SELECT_OBJECTS, "&Object"), item(ID_SELECT_POLYGONS, "&Polygon"),
                               item(ID_SELECT_EDGES, "&Edge"), item(ID_SELECT_POINTS, "Po&int")}),
                        item(ID_SELECT_SIMILAR, "Select similiar"), sep(),
                        item(ID_EDIT_SETTINGS, "&Settings...\tAlt+F7")}),
        popup("&View", {item(ID_VIEW_TOOLBAR, "&Toolbar"),
                        item(ID_VIEW_STATUS_BAR, "&Status Bar"),
                        item(ID_VIEW_MODEBAR, "Mode Bar"),
                        item(ID_VIEW_SCENEBAR, "Scene Bar"),
                        sep(),
                        item(ID_VIEW_MAXIMIZE, "&Maximize View\tF8"),
                        ProjectionPopup(),
                        item(ID_VIEW_WIREFRAME, "&Wireframe\tAlt+F2"),
                        item(ID_VIEW_COMPLETESCENE, "&Complete Scene Drawing\tAlt+F1"),
                        item(ID_VIEW_FULLLIGHTING, "&Full Lighting\tAlt+F3"),
                        item(ID_VIEW_FULLTEXTURING, "&Full Texturing\tAlt+F5"),
                        item(ID_VIEW_LOCKCAMERA, "&Lock camera\tCtrl+Alt+L"),
                        item(ID_VIEW_CAMERALIGHTS, "&Camera Lights\tF3"),
                        sep(),
                        item(ID_VIEW_ADJACENTMODULES, "&Adjacent Modules (3D)"),
                        item(ID_VIEW_VISUALMODULES, "&Visual Modules (3D)"),
                        sep(),
                        item(ID_VIEW_UPDATEALL, "Update All Windows\tF5"),
                        item(ID_SAVE_SCREENSHOT, "Save Screenshot..."),
                        item(ID_ADJUST_GAMMA, "Ad&just Gamma...")}),
        popup("&Object",
              {item(ID_OBJECT_IMPORT, "&Import..."), item(ID_OBJECT_EXPORT, "&Export..."), sep(),
               item(ID_OBJECTS_BROWSE, "&Browse..."), item(ID_RECALCULATE_PIVOTS, "&Recalculate Pivots"),
               sep(), item(ID_GALLERY, "&Gallery..."),
               item(ID_ADD_OBJECT_TO_GALLERY, "&Add Object to Gallery"), sep(),
               item(ID_OBJECT_ADDVISUAL, "Add to visual modules"),
               item(ID_OBJECT_REMOVEVISUAL, "Remove from Visual Modules"), sep(),
               item(ID_OBJECTS_SHOWALL, "Show All"), item(ID_OBJECTS_HIDEALL, "Hide All")}),
        popup("&Texture",
              {item(ID_ASSIGN_TEXTURE, "&Assign Texture..."),
               item(ID_EDIT_IN_TEXTURE_STUDIO, "Edit in &Texture Studio..."), sep(),
               item(ID_SCALE_UV, "&Scale UV Coors..."), item(ID_SHIFT_UV, "Shift &UV Coords..."),
               item(ID_ROTATE_UV, "&Rotate UV Coords..."), sep(), item(ID_FLIP_NORMALS, "&Flip Facenormals"),
               item(ID_FLIP_TRANSPARENCY, "Flip &Transpacency"),
               item(ID_FLIP_DOUBLESIDED, "Flip &Double-Sided"), item(ID_FLIP_VISIBILITY, "Flip &Visibility"),
               item(ID_FLIP_LIGHTFX, "Flip LightF&X"), sep(), item(ID_ADD_TEXTURES, "&Add Textures..."),
               item(ID_REPLACE_TEXTURE, "Replace &Texture..."),
               item(ID_DELETE_UNUSED_TEXTURES, "&Delete unused textures"),
               item(ID_FIND_UNTEXTURED, "&Find untextured polygons...")}),
        popup("&Lights", {item(ID_LIGHT_ADD, "&Add Light..."), item(ID_LIGHT_DELETE, "&Delete Light"),
                          item(ID_LIGHT_PROPERTIES, "&Properties..."), item(ID_LIGHTS_BROWSE, "&Browse..."),
                          sep(), item(ID_LIGHTS_SHOWALL, "Show All"), item(ID_LIGHTS_HIDEALL, "Hide All")}),
        popup("&Generators",
              {item(ID_GENERATOR_ADD, "&Add Generator..."), item(ID_GENERATOR_DELETE, "&Delete Generator"),
               item(ID_GENERATOR_PROPERTIES, "&Properties..."), sep(),
               item(ID_GENERATOR_SHOW_ALL, "&Show All"), item(ID_GENERATOR_HIDE_ALL, "&Hide All")}),
        popup("&Particle Generators", {item(ID_PARTICLE_ADD, "&Add Particle Generator..."),
                                       item(ID_PARTICLE_PROPERTIES, "&Properties...")}),
        popup("&Scene", {item(ID_SCENE_SETTINGS, "&Settings..."),
                         popup("Start &Point", {item(ID_START_CURRENT, "&Current 3D Position"),
                                                item(ID_START_SET, "&Set Position...")}),
                         sep(), item(ID_SCENE_GENERATEVISUAL, "Generate &Visual Modules..."),
                         item(ID_SCENE_RAYTRACER, "&Raytracer...")}),
        popup("&Camera", {item(ID_GOTO_POSITION, "&Goto Position...")}),
        popup("&Tools", {item(ID_TOOL_FIRST, "<Tools>"), sep(), item(ID_CUSTOMIZE, "&Customize...")}),
        popup("&Help",
              {item(ID_HELP_FINDER, "&Help Topics"), item(ID_TIP_OF_THE_DAY, "Tip of the Day..."), sep(),
               popup("Z&or related Sites",
                     {item(ID_SITE_PUBLISHER, "Zor Publisher"), item(ID_SITE_DEVELOPER, "Zor Developer"),
                      item(ID_SITE_FANSITE, "Zor Fan Site"), item(ID_SITE_FANSITE2, "Zor Fan Site 2")}),
               item(ID_HOMEPAGE, "Quillmere Homepage"), item(ID_BUG_REPORT, "S&end Bug-Report..."), sep(),
               item(ID_APP_ABOUT, "&About Quillmere...")}),
    };
    return menu;
}

// Same four ids and labels, in the same order, as Edit > Select mode, and the same order as the
// four mode buttons that follow the dropdown in ModeBarButtons.
const std::vector<MenuEntry>& SelectModeMenu() {
    static const std::vector<MenuEntry> menu = {
        item(ID_SELECT_OBJECTS, "&Object"), item(ID_SELECT_POLYGONS, "&Polygon"),
        item(ID_SELECT_EDGES, "&Edge"), item(ID_SELECT_POINTS, "Po&int")};
    return menu;
}

// Thirteen entries in bar order. The three with id 0 and null names split the commands into four
// runs of three, four, two and one.
const std::vector<ToolbarButton>& MainToolbarButtons() {
    static const std::vector<ToolbarButton> buttons = {
        {ID_FILE_NEW_SCENE, "new", "New Scene"},
        {ID_FILE_OPEN, "open", "Open"},
        {ID_FILE_SAVE, "save", "Save"},
        {0, nullptr, nullptr},
        {ID_VIEW_WIREFRAME, "wireframe", "Wireframe"},
        {ID_VIEW_FULLTEXTURING, "texturing", "Full Texturing"},
        {ID_VIEW_FULLLIGHTING, "lighting", "Full Lighting"},
        {ID_VIEW_CAMERALIGHTS, "cameralights", "Camera Lights"},
        {0, nullptr, nullptr},
        {ID_VIEW_UPDATEALL, "refresh", "Update All Windows"},
        {ID_START_ZOR, "startgame", "Start Zor"},
        {0, nullptr, nullptr},
        {ID_APP_ABOUT, "about", "About Quillmere"},
    };
    return buttons;
}

// Only the dropdown entry sets the fourth field; the four mode buttons follow in SelectModeMenu's
// order.
const std::vector<ToolbarButton>& ModeBarButtons() {
    static const std::vector<ToolbarButton> buttons = {
        {ID_SELECT_MODE_DROPDOWN, "selectmode", "Change the selection mode", true},
        {ID_SELECT_OBJECTS, "object", "Object"},
        {ID_SELECT_POLYGONS, "polygon", "Polygon"},
        {ID_SELECT_EDGES, "edge", "Edge"},
        {ID_SELECT_POINTS, "point", "Point"},
    };
    return buttons;
}

// Pairs command ids with image names, 36 in all. The list holds thirteen named commands, then
// ID_TOOL_FIRST through ID_TOOL_FIRST + 15, then the seven entries of rest appended at the end.
const std::vector<MenuImage>& MenuImages() {
    static const std::vector<MenuImage> images = [] {
        std::vector<MenuImage> list = {
            {ID_FILE_NEW_SCENE, "new"},    {ID_FILE_OPEN, "open"},     {ID_FILE_SAVE, "save"},
            {ID_EDIT_UNDO, "undo"},        {ID_EDIT_REDO, "redo"},     {ID_EDIT_CUT, "cut"},
            {ID_EDIT_COPY, "copy"},        {ID_EDIT_PASTE, "paste"},   {ID_APP_ABOUT, "about"},
            {ID_HELP_FINDER, "help"},      {ID_NEW_SHAPE, "newshape"}, {ID_NEW_LIGHT, "newlight"},
            {ID_FILE_SAVE_ALL, "saveall"},
        };
        // The first sixteen tool commands share one image.
        for (UINT id = ID_TOOL_FIRST; id < ID_TOOL_FIRST + 16; ++id)
            list.push_back({id, "tool"});
        const std::vector<MenuImage> rest = {
            {ID_CHECK_UPDATES, "updates"},
            {ID_GALLERY, "gallery"},
            {ID_SEARCH, "search"},
            {ID_LIGHTS_BROWSE, "browselights"},
            {ID_OBJECTS_BROWSE, "browseobjects"},
            {ID_PROPERTIES, "properties"},
            {ID_HOMEPAGE, "homepage"},
        };
        list.insert(list.end(), rest.begin(), rest.end());
        return list;
    }();
    return images;
}

// Two prompt texts keyed by command id, for the settings and gamma commands.
const std::vector<CommandPrompt>& CommandPrompts() {
    static const std::vector<CommandPrompt> prompts = {
        {ID_EDIT_SETTINGS, "Edit Quillmere Settings..."},
        {ID_ADJUST_GAMMA, "Adjust the gamma settings..."},
    };
    return prompts;
}

// Each label is cut at its first tab, then every '&', every space and every run of three dots is
// dropped. The two results are joined with no separator. For "&File" and "&Open...  \tCtrl+O", the
// item label keeps "&Open...  " and then becomes "Open", giving "FileOpen". Two dots on their own
// are kept. Case is left as it is; CommandIdByName passes both sides through caseFoldKey.
std::string CommandName(const std::string& popupText, const std::string& itemText) {
    auto clean = [](std::string s) {
        s = s.substr(0, s.find('\t'));
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Skipping two here, plus the loop's own step, passes all three dots. Near the end of
            // the string compare sees fewer than three characters, so it does not match.
            if (s.compare(i, 3, "...") == 0) {
                i += 2;
                continue;
            }
            if (s[i] != '&' && s[i] != ' ')
                out.push_back(s[i]);
        }
        return out;
    };
    return clean(popupText) + clean(itemText);
}

// The name is folded once and compared with the folded key of every command item, searched menu by
// menu in bar order. Each top-level label is the category for everything under it, and a null
// label counts as empty. 0 means no match; no matched item can yield 0, since collect only takes
// non-zero ids.
UINT CommandIdByName(const std::string& name) {
    const std::string wanted = platform::caseFoldKey(name);
    UINT found = 0;
    for (const MenuEntry& top : MainMenuLayout()) {
        collect(top.text ? top.text : "", top.items, wanted, found);
        if (found)
            break;
    }
    return found;
}

} // namespace shell
