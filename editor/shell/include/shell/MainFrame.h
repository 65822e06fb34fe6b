#pragma once

// CMainFrame: the editor's only top-level window. It holds the view as its one pane, two
// toolbars in a band at the top, the status bar with five panes at the bottom and the window
// menu. Every command goes to the view first, then to the frame, then to the application.
// The scene bar (right-hand side), the Tools menu's tools and the customize sheet have their
// places here and come with their own parts.

#include <QMainWindow>
#include <commands/EditorCommands.h>
#include <document/LevelDocument.h>
#include <memory>
#include <optional>
#include <platform/ChildProcess.h>
#include <platform/CommandRouter.h>
#include <platform/CommandTarget.h>
#include <shell/Accelerators.h>
#include <shell/MenuLayout.h>
#include <shell/ToolArguments.h>
#include <shell/ToolStore.h>
#include <string>
#include <uikit/OwnerDrawMenu.h>
#include <vector>
#include <view/SceneView.h>

class QLabel;
class QToolBar;
class CQuillmereApp;
class CSelectionItem;
class CSceneBar;

class CMainFrame : public QMainWindow,
                   public platform::ui::CommandTarget,
                   public CLevelDocument::Listener,
                   public CSceneView::InteractionHost {
public:
    explicit CMainFrame(CQuillmereApp& app);
    ~CMainFrame() override;

    // Builds the menu, the view, the bars and the status panes; false when a part could not
    // be made (the caller reports it).
    bool OnCreate();

    // Helpers of the view and the scene code.
    void SetStatusText(const std::string& text);
    void SetStatusCoordinates(long x, long y, long z) override;
    void SetStatusSelection(CSelectionItem* head) override;
    // CSceneView::InteractionHost: game mode's full screen, the game keys' filter boxes, the
    // view's context menu.
    void ShowViewFullScreen(bool on) override;
    void SetFilterState(int box, int state) override;
    void RunMenuCommand(UINT id) override;
    void UpdateMenuItem(UINT id, bool& enabled, bool& checked) override;
    void SetSceneBarScene(CZorScene2* scene);
    void UpdateSceneBarStatistics();
    void RedrawView();
    void OpenModule(const char* path);
    // The run loop's idle tick; true while the view wants another tick at once (game mode).
    bool OnIdleView();
    void ReleaseViewDevices();
    void LoadSaveAccelerators(bool save);

    void SetWindowTitle(const std::string& title);
    void AddToRecentFileList(const std::string& path);
    std::string GetGameFolder();

    // The level being edited: the title, the status bar, the recent-file list and the scene
    // bar follow it.
    CLevelDocument& Document() { return m_document; }
    void OnDocumentSceneChanged(CZorScene2* scene) override;
    void OnDocumentTitleChanged(const std::string& title) override;
    void OnDocumentFileUsed(const std::string& path) override;
    void OnDocumentStatus(const std::string& text) override;
    // An edit that changed what is selected or counted refreshes the status and scene bars.
    void OnDocumentEdited(unsigned kinds) override;

    // The selection summary of pane 1 for a selection list (NULL: "No items selected").
    static std::string SelectionSummary(CSelectionItem* head);

    void OnStartGame();
    // The user guide beside the program (at one of its sections: "settings"; "" for its start),
    // and opening it in the desktop's browser. A missing guide, a missing opener, or an opener
    // that ends at once because it found no browser is said in a message.
    static std::string HelpPagePath(const std::string& section = {});
    void OpenHelpPage(const std::string& section = {});
    // True while the opener of the last page is watched for such an early end.
    bool IsWatchingHelpOpener() const { return m_helpOpener.has_value(); }
    // Runs the tool that the Tools menu shows under this command id.
    void OnToolCommand(UINT id);
    // Runs the customize sheet and applies what it changed.
    void OnCustomize();
    // The path variables' values now: the game folder, the scene's module name and file, the
    // folders of the settings' paths.
    shell::ToolVariables CurrentToolVariables();
    // The Tools menu's items as the last rebuild made them.
    const std::vector<shell::ToolMenuSlot>& CurrentToolSlots();
    QMenu* ToolsMenu() const { return m_toolsMenu; }

    // Inspection.
    CSceneView* View() const { return m_wndView; }
    CEditorCommands* Commands() const { return m_commands.get(); }
    platform::ui::CommandRouter& Router() { return m_router; }
    std::string StatusPaneText(int pane) const;
    const shell::AcceleratorTable& Accelerators() const { return m_accelerators; }
    QToolBar* MainToolBar() const { return m_wndToolBar; }
    QToolBar* ModeBar() const { return m_wndModeBar; }
    CSceneBar* SceneBar() const { return m_wndSceneBar; }
    // Runs a command through the routing chain as a menu would: false when nothing handled
    // it or it is disabled.
    bool ExecuteCommand(UINT id);
    // Observes every text put into status pane 0 and every window title (the scripted driver).
    void SetTextObserver(std::function<void(const std::string& kind, const std::string& text)> observer) {
        m_textObserver = std::move(observer);
    }

protected:
    // A highlighted menu item's prompt goes into status pane 0 (beside its icon) and the
    // pane's own text comes back when the highlight leaves it.
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The window's size and place, kept in the settings when it closes.
    static constexpr const char* kWindowSection = "Settings";
    static constexpr const char* kWindowEntry = "MainWindowPlacement";
    // How long an opener is watched for an early end: 60 checks 50 ms apart.
    static constexpr int kHelpOpenerCheckMs = 50;
    static constexpr int kHelpOpenerChecks = 60;
    void PlaceWindow();
    void SaveWindowPlace();

    void BuildMenu();
    void AddMenuEntries(QMenu* menu, const std::vector<shell::MenuEntry>& entries);
    QToolBar* BuildToolBar(const char* name, const std::vector<shell::ToolbarButton>& buttons);
    void BuildStatusBar();
    void BuildSceneBar();
    // The scene bar's state of one of the view's filter boxes (NULL without the bar).
    int* SceneBarFilter(int box);
    void ApplyAccelerators();
    void RebuildToolsMenu();
    void RebuildRecentFiles();
    void RegisterFrameCommands();
    void WatchHelpOpener();

    CQuillmereApp& m_app;
    CLevelDocument m_document;
    platform::ui::CommandRouter m_router;
    CSceneView* m_wndView = nullptr;
    // The editing commands, in the chain right after the view they work in.
    std::unique_ptr<CEditorCommands> m_commands;
    QToolBar* m_wndToolBar = nullptr;
    QToolBar* m_wndModeBar = nullptr;
    CSceneBar* m_wndSceneBar = nullptr;
    uikit::COwnerDrawMenu m_wndMenu;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_fileMenu = nullptr;
    QLabel* m_panes[5] = {};
    // Pane 0's own text, kept while a menu prompt covers it.
    QString m_statusText = "Ready.";
    bool m_bPromptShown = false;
    shell::AcceleratorTable m_accelerators;
    std::function<void(const std::string&, const std::string&)> m_textObserver;
    bool m_bDevicesReleased = false;
    std::vector<shell::ToolMenuSlot> m_toolSlots;
    bool m_bToolSlotsRead = false;
    // What full screen hid, the window state it replaced, and the frame's place, size and
    // dock layout before it, to come back exactly as the user left them.
    Qt::WindowStates m_savedWindowState;
    QByteArray m_savedGeometry;
    QByteArray m_savedLayout;
    std::vector<QWidget*> m_hiddenForFullScreen;
    // The opener of the page last asked for while it may still report that it found no browser.
    std::optional<platform::ChildProcess> m_helpOpener;
    std::string m_strHelpOpenerPage;
    int m_nHelpOpenerChecks = 0;
};
