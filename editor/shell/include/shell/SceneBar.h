#pragma once

// CSceneBar: the bar at the right edge of the main frame. Six filter boxes whose states the
// view's renderer reads as render flags, six statistics texts of the current scene, and five
// tabbed pages listing the scene's objects and modules, lights, textures, sound objects and
// spawn points. Check boxes show and hide single items, the texture page chooses the texture
// list's current texture, and each page has its context menu of item commands.
//
// The lists never hold on to an item: a row names its item, and every use looks the item up
// in the scene's chains first, so a row whose item a command deleted does nothing.

#include <QDockWidget>
#include <QPoint>
#include <QRect>
#include <functional>
#include <platform/WinUser.h>
#include <shell/MenuLayout.h>
#include <string>
#include <utility>
#include <vector>

class CZorScene2;
class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
namespace uikit {
class CImageStripCtrl;
}

class CSceneBar : public QDockWidget {
public:
    // Control ids of dialog template 128.
    enum : int {
        IDC_MODULES = 1025,
        IDC_OBJECTS = 1026,
        IDC_STATICLIGHTS = 1027,
        IDC_DYNAMICLIGHTS = 1028,
        IDC_GENERATORS = 1029,
        IDC_SOUNDSOURCES = 1248,
        IDC_TAB = 1032,
        IDC_VERTICES = 1071,
        IDC_FACES = 1074,
        IDC_OBJECTCOUNT = 1075,
        IDC_LIGHTCOUNT = 1076,
        IDC_SPAWNS = 1077,
        IDC_SOUNDS = 1078,
        IDC_OBJECTTREE = 1144,
        IDC_LIGHTTREE = 1145,
        IDC_SOUNDTREE = 1146,
        IDC_GENERATORTREE = 1147,
        IDC_TEXTURESTRIP = 1232,
    };
    enum Tab : int { TAB_OBJECTS = 0, TAB_LIGHTS, TAB_TEXTURES, TAB_SOUNDS, TAB_GENERATORS };
    // The images of the objects and lights trees.
    enum Image : int {
        IMG_OBJECT = 0,
        IMG_MODULE = 1,
        IMG_LIGHT = 3,
        IMG_STARTMODULE = 4,
        IMG_PLACEDLIGHT = 5
    };

    explicit CSceneBar(QWidget* parent = nullptr);
    ~CSceneBar() override;

    // Keeps the scene (NULL allowed) and recounts.
    void SetScene(CZorScene2* scene);
    CZorScene2* GetScene() const { return m_pScene; }
    // Recounts the statistics and rebuilds every list.
    void UpdateStatistics();
    // Command 32840's entry of the bar.
    void OnUpdateAllWindows() { UpdateStatistics(); }
    // Empties every list at once (before a command deletes items it cannot recount around).
    void ClearLists();
    // Filter states from the boxes (true) or into the boxes and texts (false).
    void UpdateData(bool saveAndValidate);

    // What the bar needs of the frame: redraw every pane; run a command through the frame's
    // routing; tell whether a command is enabled now.
    void SetRedrawHook(std::function<void()> hook) { m_redraw = std::move(hook); }
    void SetCommandHooks(std::function<bool(UINT)> run, std::function<bool(UINT)> enabled) {
        m_runCommand = std::move(run);
        m_commandEnabled = std::move(enabled);
    }
    // How a context menu is shown: the default tracks a plain popup menu at the point; tests
    // and the bitmap popup menu put their own here.
    using MenuPresenter =
        std::function<void(const std::vector<shell::MenuEntry>& menu, const QPoint& globalPos)>;
    void SetMenuPresenter(MenuPresenter presenter) { m_menuPresenter = std::move(presenter); }
    // The context menu of a tab (empty for a tab without one).
    static const std::vector<shell::MenuEntry>& ContextMenu(int tab);
    // Shows the current tab's menu; `keyboard`: 5 pixels inside the bar's top-left corner.
    void ShowContextMenu(const QPoint& globalPos, bool keyboard);
    void RunMenuCommand(UINT id);

    // Switches the page (as a click on a tab does).
    void SelectTab(int tab);
    int CurrentTab() const;

    // Inspection.
    QTreeWidget* Tree(int tab) const;
    uikit::CImageStripCtrl* TextureStrip() const { return m_wndTextures; }
    QPushButton* FilterBox(int id) const;
    QTabBar* TabBar() const { return m_wndTab; }
    // The width the template lays the bar out for, and the narrowest the bar can be made.
    int TemplateWidth() const { return m_nTemplateWidth; }
    QWidget* Page(int tab) const;
    std::string StatisticText(int id) const;
    QWidget* Content() const { return m_content; }

    // Members, in the order of the design (the lists' item data is the item's address, only
    // ever compared with the live chains, never followed).
    int m_bFilterModules = 0;
    int m_bFilterObjects = 0;
    int m_bFilterStaticLights = 0;
    int m_bFilterDynamicLights = 0;
    std::string m_strFaces;
    std::string m_strLights;
    std::string m_strObjects;
    std::string m_strVertices;
    int m_bFilterGenerators = 0;
    int m_bFilterSounds = 0;
    std::string m_strSounds;
    std::string m_strSpawns;
    CZorScene2* m_pScene = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildContent();
    void OnFilterClicked();
    void OnItemChanged(QTreeWidgetItem* item, int tab);
    void OnTextureChosen(DWORD textureId);
    void LayoutPages();
    void RebuildLists();
    void CountStatistics();
    void UpdateModulesButtonImage();

    QWidget* m_content = nullptr;
    QTreeWidget* m_wndGenerators = nullptr;
    QTreeWidget* m_wndSounds = nullptr;
    uikit::CImageStripCtrl* m_wndTextures = nullptr;
    QTreeWidget* m_wndLights = nullptr;
    QTreeWidget* m_wndObjects = nullptr;
    QTabBar* m_wndTab = nullptr;
    QPushButton* m_wndModules = nullptr;
    QLabel* m_texts[6] = {};
    int m_nTemplateWidth = 0;
    // The template's places of the group boxes with their filter boxes and texts, and of the
    // tab area; every layout starts from them. Boxes and texts left of the split are the left
    // column.
    std::vector<std::pair<QWidget*, QRect>> m_groupRects;
    QRect m_areaRect;
    int m_nColumnSplit = 0;
    bool m_bRebuilding = false;
    std::function<void()> m_redraw;
    std::function<bool(UINT)> m_runCommand;
    std::function<bool(UINT)> m_commandEnabled;
    MenuPresenter m_menuPresenter;
};
