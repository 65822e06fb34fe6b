#include <algorithm>
#include <cctype>
#include <shell/MenuLayout.h>

namespace shell {

namespace {
MenuEntry item(UINT id, const char* text) {
    return MenuEntry{id, text, {}};
}
MenuEntry sep() {
    return MenuEntry{};
}
MenuEntry popup(const char* text, std::vector<MenuEntry> items) {
    return MenuEntry{0, text, std::move(items)};
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

void collect(const std::string& category, const std::vector<MenuEntry>& items, const std::string& name,
             UINT& found) {
    for (const MenuEntry& e : items) {
        if (found)
            return;
        if (e.popup())
            collect(category, e.items, name, found);
        else if (e.text && e.id && lower(CommandName(category, e.text)) == name)
            found = e.id;
    }
}
} // namespace

const std::vector<MenuEntry>& MainMenuLayout() {
    static const std::vector<MenuEntry> menu = {
        popup("&File", {item(32773, "&New Scene\tCtrl+N"), item(57601, "&Open...  \tCtrl+O"),
                        item(57603, "&Save\tCtrl+S"), item(32805, "Save &as..."), sep(),
                        item(32812, "&Import Scene..."), item(32813, "&Export Scene..."), sep(),
                        item(ID_FILE_MRU_FILE1, "Recent File"), sep(), item(ID_START_ZOR, "&Start Zor..."),
                        sep(), item(ID_APP_EXIT, "E&xit")}),
        popup("&Edit", {popup("Select &mode", {item(32798, "&Object"), item(32799, "&Polygon"),
                                               item(32800, "&Edge"), item(32801, "Po&int")}),
                        item(32981, "Select similiar"), sep(), item(32842, "&Settings...\tAlt+F7")}),
        popup("&View", {item(ID_VIEW_TOOLBAR, "&Toolbar"), item(ID_VIEW_STATUS_BAR, "&Status Bar"),
                        item(ID_VIEW_MODEBAR, "Mode Bar"), item(ID_VIEW_SCENEBAR, "Scene Bar"), sep(),
                        item(32857, "&Maximize View\tF8"), item(32789, "&Wireframe\tAlt+F2"),
                        item(32790, "&Complete Scene Drawing\tAlt+F1"), item(32791, "&Full Lighting\tAlt+F3"),
                        item(32795, "&Full Texturing\tAlt+F5"), item(32796, "&Lock camera\tCtrl+Alt+L"),
                        item(32809, "&Camera Lights\tF3"), sep(), item(32975, "&Adjacent Modules (3D)"),
                        item(32976, "&Visual Modules (3D)"), sep(), item(32840, "Update All Windows\tF5"),
                        item(32822, "Save Screenshot..."), item(32898, "Ad&just Gamma...")}),
        popup("&Object", {item(32814, "&Import..."), item(32785, "&Export..."), sep(),
                          item(32810, "&Browse..."), item(32982, "&Recalculate Pivots"), sep(),
                          item(32821, "&Gallery..."), item(32901, "&Add Object to Gallery"), sep(),
                          item(32977, "Add to visual modules"), item(32978, "Remove from Visual Modules")}),
        popup("&Texture",
              {item(32954, "&Assign Texture..."), item(32894, "Edit in &Texture Studio..."), sep(),
               item(32957, "&Scale UV Coors..."), item(32958, "Shift &UV Coords..."),
               item(32959, "&Rotate UV Coords..."), sep(), item(32961, "&Flip Facenormals"),
               item(32962, "Flip &Transpacency"), item(32963, "Flip &Double-Sided"),
               item(32964, "Flip &Visibility"), item(32965, "Flip LightF&X"), sep(),
               item(32966, "&Add Textures..."), item(32932, "Replace &Texture..."),
               item(32968, "&Delete unused textures"), item(32979, "&Find untextured polygons...")}),
        popup("&Lights", {item(32931, "&Add Light..."), item(32937, "&Delete Light"),
                          item(32772, "&Properties..."), item(32815, "&Browse...")}),
        popup("&Generators", {item(32915, "&Add Generator..."), item(32920, "&Delete Generator"),
                              item(32922, "&Properties..."), sep(), item(32926, "&Add Particle Generator..."),
                              item(32929, "P&roperties...")}),
        popup("&Scene",
              {item(32902, "&Settings..."),
               popup("Start &Point", {item(32938, "&Current 3D Position"), item(32939, "&Set Position...")}),
               item(32841, "&Goto Position..."), sep(), item(32935, "Generate &Visual Modules..."),
               item(32934, "&Raytracer...")}),
        popup("&Tools", {item(ID_TOOL_FIRST, "<Tools>"), sep(), item(ID_CUSTOMIZE, "&Customize...")}),
        popup("&Help",
              {item(ID_HELP_FINDER, "&Help Topics"), item(ID_TIP_OF_THE_DAY, "Tip of the Day..."), sep(),
               popup("Z&or related Sites", {item(32970, "Zor Publisher"), item(32971, "Zor Developer"),
                                            item(32972, "Zor Fan Site"), item(32973, "Zor Fan Site 2")}),
               item(ID_HOMEPAGE, "Quillmere Homepage"), item(ID_BUG_REPORT, "S&end Bug-Report..."), sep(),
               item(ID_APP_ABOUT, "&About Quillmere...")}),
    };
    return menu;
}

const std::vector<MenuEntry>& SelectModeMenu() {
    static const std::vector<MenuEntry> menu = {item(32798, "&Object"), item(32799, "&Polygon"),
                                                item(32800, "&Edge"), item(32801, "Po&int")};
    return menu;
}

const std::vector<ToolbarButton>& MainToolbarButtons() {
    static const std::vector<ToolbarButton> buttons = {
        {32773, "new", "New Scene"},
        {57601, "open", "Open"},
        {57603, "save", "Save"},
        {0, nullptr, nullptr},
        {32789, "wireframe", "Wireframe"},
        {32795, "texturing", "Full Texturing"},
        {32791, "lighting", "Full Lighting"},
        {32809, "cameralights", "Camera Lights"},
        {0, nullptr, nullptr},
        {32840, "refresh", "Update All Windows"},
        {ID_START_ZOR, "startgame", "Start Zor"},
        {0, nullptr, nullptr},
        {ID_APP_ABOUT, "about", "About Quillmere"},
    };
    return buttons;
}

const std::vector<ToolbarButton>& ModeBarButtons() {
    static const std::vector<ToolbarButton> buttons = {
        {ID_SELECT_MODE_DROPDOWN, "selectmode", "Change the selection mode", true},
        {32798, "object", "Object"},
        {32799, "polygon", "Polygon"},
        {32800, "edge", "Edge"},
        {32801, "point", "Point"},
    };
    return buttons;
}

const std::vector<MenuImage>& MenuImages() {
    static const std::vector<MenuImage> images = [] {
        std::vector<MenuImage> list = {
            {32773, "new"},          {57601, "open"},          {57603, "save"},     {57643, "undo"},
            {57644, "redo"},         {57635, "cut"},           {57634, "copy"},     {57637, "paste"},
            {ID_APP_ABOUT, "about"}, {ID_HELP_FINDER, "help"}, {32818, "newshape"}, {32819, "newlight"},
            {32884, "saveall"},
        };
        // The tool commands share one image.
        for (UINT id = ID_TOOL_FIRST; id <= 32877; ++id)
            list.push_back({id, "tool"});
        const std::vector<MenuImage> rest = {
            {32832, "updates"},        {32821, "gallery"},       {32883, "search"},
            {32815, "browselights"},   {32810, "browseobjects"}, {32831, "properties"},
            {ID_HOMEPAGE, "homepage"},
        };
        list.insert(list.end(), rest.begin(), rest.end());
        return list;
    }();
    return images;
}

std::string CommandName(const std::string& popupText, const std::string& itemText) {
    auto clean = [](std::string s) {
        s = s.substr(0, s.find('\t'));
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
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

UINT CommandIdByName(const std::string& name) {
    const std::string wanted = lower(name);
    UINT found = 0;
    for (const MenuEntry& top : MainMenuLayout()) {
        collect(top.text ? top.text : "", top.items, wanted, found);
        if (found)
            break;
    }
    return found;
}

} // namespace shell
