#pragma once

// CSceneView: the one editing window. It draws the level document's scene in four panes
// (2x2, or one enlarged) and, in game mode, in a fifth pane covering the screen. It owns the
// Direct3D context, the DirectInput keyboard and mouse, the DirectSound object handed to scene
// loaders, the world matrix stack, and the pens, brushes and fonts of the grid and rulers.
//
// Frames reach the screen through the context's present callback: the presented image is
// kept as the window's contents and painted by paintEvent; drawing "on the window" (frames,
// ruler marks) goes onto that kept image.

#include <QFont>
#include <QImage>
#include <QWidget>
#include <commands/CommandIds.h>
#include <commands/CommandWindow.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <platform/CommandTarget.h>
#include <platform/D3DU.h>
#include <platform/D3DX.h>
#include <platform/DirectDrawCaps.h>
#include <platform/DirectInput.h>
#include <platform/GdiDC.h>
#include <string>
#include <vector>

class CLevelDocument;
class CSelectionItem;
class SceneViewDocumentListener;
class CZorScene2;
class ViewSettingsResults;
struct IDirectSound;

namespace platform::input {
class InputSource;
}
namespace platform::ui {
class CCmdUI;
}

// One editor pane (or the game pane).
struct ViewPane {
    int nNumber = 0;
    RECT rcFrame{0, 0, 0, 0}; // including the 2-pixel frame
    RECT rcView{0, 0, 0, 0};  // the drawing area (viewport)
    int nProjection = 6;      // 0 Front, 1 Rear, 2 Left, 3 Right, 4 Top, 5 Bottom, 6 Perspective
    D3DMATRIX matView{};
    D3DMATRIX matProj{};
    float fZoom = 1.0f; // orthographic: the pane shows fZoom x 1000 world units across
    float vEye[3] = {0, 0, 0};
    std::uint32_t dwFlags = 0;
    bool bEnabled = false;
};

// One ruler strip: 0 left, 1 top, 2 right, 3 bottom.
struct ViewRuler {
    bool bEnabled = true;
    RECT rcStrip{0, 0, 0, 0};
    RECT rcScale{0, 0, 0, 0};
    int nMark = -1; // y for the left and right rulers, x for the top and bottom ones
};

// A GDI pen as the view keeps it.
struct ViewPen {
    int nStyle = PS_SOLID;
    int nWidth = 1;
    COLORREF crColor = 0;
};

// Projection numbers.
enum : int {
    PROJ_FRONT = 0,
    PROJ_REAR = 1,
    PROJ_LEFT = 2,
    PROJ_RIGHT = 3,
    PROJ_TOP = 4,
    PROJ_BOTTOM = 5,
    PROJ_PERSPECTIVE = 6,
};

// True for the six flat projections.
constexpr bool IsOrthographic(int projection) {
    return projection >= PROJ_FRONT && projection <= PROJ_BOTTOM;
}

// The pane title of a projection ("Front" ... "Perspective"); "" for another value.
const char* ProjectionName(int projection);

// The projection commands in menu order, with their menu texts: the View menu's and the
// context menu's "Projection" popup.
struct ProjectionCommand {
    UINT id;
    int projection;
    const char* text;
};
const std::vector<ProjectionCommand>& ProjectionCommands();

class CSceneView : public QWidget, public platform::ui::CommandTarget, public CommandWindow {
public:
    explicit CSceneView(QWidget* parent = nullptr);
    ~CSceneView() override;
    CSceneView(const CSceneView&) = delete;
    CSceneView& operator=(const CSceneView&) = delete;

    // The window handle devices and the context name this view by.
    HWND GetSafeHwnd() const { return m_hWnd; }

    // ---- Devices --------------------------------------------------------------------------
    bool CreateDeviceContext(bool fullScreen);
    bool SetupDevice(bool fullScreen);
    void DrawWaitScreen();
    // Release on the main frame's destruction; safe to call more than once and in any order
    // with OnDestroy and the destructor.
    void ReleaseDevices();
    // The window's own destruction.
    void OnDestroy();

    // ---- Panes ----------------------------------------------------------------------------
    void LayoutPanes(int left, int top, int right, int bottom);
    bool ScreenToWorld(ViewPane& pane, float point[3]);
    void SetupProjection(ViewPane& pane);
    void SetupViewMatrix(ViewPane& pane);

    // ---- Drawing --------------------------------------------------------------------------
    void RenderAll(bool clear, int reserved, bool present);
    void RenderPane(int pane);
    void RenderPaneScene(IDirect3DDevice7* device, std::uint32_t viewFlags, int pane);
    void DrawGrid(HDC dc, ViewPane& pane);
    // -1: the active pane; NULL dc: the window's.
    void DrawPaneFrames(int pane, HDC dc);
    // NULL dc: the window's.
    void DrawRulerMarks(HDC dc, int x, int y);
    void Present();
    // The render flags every pane and game frame start from.
    std::uint32_t BuildViewFlags(bool singlePane) const;

    // What the window shows now (the last present plus what was drawn on the window since).
    QImage displayedImage() const { return m_windowImage; }

    // ---- Scene-bar filter boxes (hide modules, objects, dynamic lights, static lights,
    // generators, sounds); a box in state 1 filters its kind out.
    enum FilterBox : int {
        FILTER_MODULES = 0,
        FILTER_OBJECTS,
        FILTER_DYNAMICLIGHTS,
        FILTER_STATICLIGHTS,
        FILTER_GENERATORS,
        FILTER_SOUNDS,
        FILTER_COUNT
    };
    // The main frame answers the states of its scene bar's boxes through this.
    void SetFilterStateSource(std::function<int(int box)> source) { m_filterState = std::move(source); }
    int GetFilterState(int box) const;

    // Clocks (performance counter and its frequency, millisecond ticks); tests inject them.
    void SetClocks(std::function<std::int64_t()> counter, std::int64_t frequency,
                   std::function<std::uint32_t()> ticks);

    // ---- Document commands (SceneViewDocument.cpp) ---
    // The level document whose scene the view draws and edits (NULL: none; m_pScene is then
    // whatever a caller put there and stays the caller's). The document is not the view's: its
    // owner detaches it (SetDocument(nullptr)) before it goes.
    void SetDocument(CLevelDocument* document);
    CLevelDocument* GetDocument() const { return m_pDocument; }
    // Adds the File menu's handlers (open, new, save, save as, import/export scene) to the
    // view's command table. Each delegates to the document.
    void RegisterDocumentCommands();
    bool OpenModule(const char* path);
    void OnFileOpen();
    void OnFileNew();
    void OnFileSave();
    void OnFileSaveAs();
    bool DoFileSaveAs();
    bool DoFileSave();
    // Every command that changes the scene marks the document modified through this.
    void SetModifiedFlag(bool modified = true);
    bool IsModified() const;
    // --- end of document commands ---

    // ---- Settings and gamma (SceneViewSettings.cpp) ---
    // Adds "Settings..." and "Adjust Gamma..." to the view's command table.
    void RegisterSettingsCommands();
    void OnEditSettings();
    void EditSettings(int nStartPage);
    // Re-applies the results of a confirmed settings dialog and redraws every pane.
    void ApplySettings(ViewSettingsResults& results);
    void OnAdjustGamma();
    // Game mode's gamma key opens the modeless form; while it is up m_bGammaDialogOpen is set.
    void OpenGammaDialog(bool bModeless);
    // The grid font and its turned copy from the profile.
    void ReadGridFonts();
    // --- end of settings and gamma ---

    // ---- The window the editing commands work in (CommandWindow) ---
    QWidget* DialogParent() override { return this; }
    HWND WindowHandle() const override { return m_hWnd; }
    // Every editor pane (or only the active one) centred on a point.
    void CentrePanesOn(const float position[3], bool allPanes) override;
    // The camera and every editor pane moved onto a point.
    void GotoPoint(const float position[3]) override;
    bool IsCameraLocked() const override { return m_bLockCamera; }
    void ResetPanes() override;
    // The perspective panes look from the scene's camera again, after it moved without them
    // (a command that moves only the camera, or centres only a flat pane).
    void FollowCamera();
    // --- end of the commands' window ---

    // ---- Screenshots (SceneViewScreenshot.cpp) ---
    void OnSaveScreenshot();
    // Draws the level from the game pane's camera into the device's current target.
    bool RenderScreenshot(IDirect3DDevice7* device, std::uint32_t width, std::uint32_t height);
    // --- end of screenshots ---

    // ---- Interaction (SceneViewMouse.cpp, SceneViewInput.cpp, SceneViewGameMode.cpp) ---
    // What the mouse, the keys and game mode need of the frame above the view.
    class InteractionHost {
    public:
        virtual ~InteractionHost() = default;
        virtual void SetStatusCoordinates(long x, long y, long z) = 0;
        virtual void SetStatusSelection(CSelectionItem* head) = 0;
        // Game mode's full screen: the frame shows the view alone over its screen, or restores.
        virtual void ShowViewFullScreen(bool on) = 0;
        // A game key toggled a scene-bar filter box (1: the kind is hidden).
        virtual void SetFilterState(int box, int state) = 0;
        // The chosen command of the view's context menu, and the states of its items.
        virtual void RunMenuCommand(UINT id) = 0;
        virtual void UpdateMenuItem(UINT id, bool& enabled, bool& checked) = 0;
    };
    void SetInteractionHost(InteractionHost* host) { m_pInteractionHost = host; }
    // Adds the mouse-mode, selection-kind, game-mode and navigation commands.
    void RegisterInteractionCommands();
    void SetMouseMode(int mode);
    void SetSelectKind(int kind);
    // The picking flag of the selection kind (SEL_LIGHTS ... SEL_OBJECTS).
    std::uint32_t SelectKindFlag() const;
    // The RF_HIDE* bits of the kinds the scene bar filters out.
    std::uint32_t HiddenKindFlags() const;
    // The first enabled editor pane whose frame holds the point, or -1.
    int PaneAt(POINT point) const;
    // Window messages: key state in MK_* bits, points in client coordinates (the context
    // menu's in screen coordinates, (-1, -1) from the keyboard).
    void OnLButtonDown(UINT keys, POINT point);
    void OnMouseMove(UINT keys, POINT point);
    void OnLButtonUp(UINT keys, POINT point);
    void OnRButtonUp(UINT keys, POINT point);
    void OnMouseWheel(UINT keys, int delta, POINT point);
    void OnContextMenu(POINT screen);
    void OnKeyDown(UINT key);
    void OnKeyUp(UINT key);
    // The context menu for the active pane and the selection, as OnContextMenu shows it.
    struct ContextMenuItem {
        UINT id = 0; // 0: a separator, or a sub-menu when it has items
        std::string text;
        std::vector<ContextMenuItem> items;
    };
    std::vector<ContextMenuItem> BuildContextMenu() const;
    // The "Projection" popup of the context menu.
    static std::vector<ContextMenuItem> ProjectionMenu();
    // Shows the menu at a screen point; tests replace it to see what would be shown.
    void SetContextMenuRunner(std::function<void(const std::vector<ContextMenuItem>&, POINT)> runner) {
        m_contextMenuRunner = std::move(runner);
    }
    // Game mode and navigation mode.
    void OnFullscreenPreview();
    void OnGameNavigation();
    void OnIdleFrame();
    void ProcessGameInput();
    bool AcquireInput(bool acquire);
    void ReacquireInput();
    platform::input::InputSource* InputSource() const { return m_inputSource.get(); }
    // --- end of interaction ---

    // ---- Pane and display commands (SceneViewModules.cpp) ---
    void RegisterModuleCommands();
    void OnViewMode(UINT id);
    void OnMaximizeView();
    void OnWireframe();
    void OnFullLighting();
    void OnFullTexturing();
    void OnLockCamera();
    void OnCameraLights();
    void OnShowAdjacentModules();
    void OnShowVisualModules();
    void OnUpdateRenderMode(platform::ui::CCmdUI* ui);
    void OnUpdateViewMode(platform::ui::CCmdUI* ui);
    void OnUpdateMaximizeView(platform::ui::CCmdUI* ui);
    void OnUpdateCameraLights(platform::ui::CCmdUI* ui);
    void OnUpdateModuleDisplay(platform::ui::CCmdUI* ui);
    // Enabled exactly when a scene is loaded (and no computation holds it).
    void OnUpdateSceneLoaded(platform::ui::CCmdUI* ui);
    // --- end of pane and display commands ---

    // Members, in the order of the design.
    int m_nMouseMode = 2;
    int m_nSelectKind = 4;
    int m_nModuleDisplay = 0;
    ViewPane m_panes[4];
    ViewPane m_gamePane;
    ViewRuler m_rulers[4];
    int m_nRulerSize = 25;
    bool m_bRulers = true;
    CZorScene2* m_pScene = nullptr; // the document's scene (see SetDocument)
    POINT m_ptDown{0, 0};
    RECT m_rcRubber{0, 0, 0, 0};
    POINT m_ptLast{0, 0};
    bool m_bRubberBand = false;
    float m_fFOV = 1.2f;
    bool m_bMaximized = false;
    bool m_bNavigationMode = false;
    bool m_bGammaDialogOpen = false;
    bool m_bNoClear = false;
    bool m_bVisibilityChecks = true;
    bool m_bFullTexturing = true;
    // The panes' background: "UI" "BackColor", read when the view is made (no settings page
    // edits it).
    COLORREF m_hBackBrush = 0xC0C0C0;
    QFont m_hVertFont;
    QFont m_hGridFont;
    ViewPen m_hGridHiPen;
    bool m_bCameraLights = false;
    bool m_bLockCamera = false;
    float m_fGridSpacingZ = 1000.0f;
    float m_fGridSpacingY = 1000.0f;
    float m_fGridSpacingX = 1000.0f;
    bool m_bGrid = true;
    bool m_bMouseDown = false;
    // A move-selection drag moved something: its end announces an edit of the level.
    bool m_bSelectionMoved = false;
    // What a move-selection drag has not yet moved: the selection goes by whole units, the
    // ones a level keeps, and the fractions add up here until they make one.
    double m_dMoveCarry[3] = {0, 0, 0};
    bool m_bCompleteScene = false;
    bool m_bWireframe = false;
    int m_nActivePane = 0;
    bool m_bFullLighting = true;
    bool m_bGameMode = false;
    CDirectDrawCaps* m_pDDCaps = nullptr;
    ID3DXMatrixStack* m_pMatrixStack = nullptr;
    ID3DUDirect3DContext* m_pContext = nullptr;
    IDirectSound* m_pDirectSound = nullptr;
    IDirectInput7* m_pDirectInput = nullptr;
    IDirectInputDevice7* m_pMouse = nullptr;
    IDirectInputDevice7* m_pKeyboard = nullptr;
    std::int64_t m_liLastFrame = 0;
    std::int64_t m_liFrequency = 1000000;
    RECT m_rcClient{0, 0, 0, 0};

    // The game overlay's frame counter.
    std::uint32_t m_nFrameCount = 0;
    std::uint32_t m_dwFpsTime = 0;
    float m_fFps = 1.0f;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The click itself first, then the texture studio on the selection.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Module and display commands.
    bool SceneEditable() const;
    ViewPane* ActivePane();
    const ViewPane* ActivePane() const;

    void OnPaint();
    void OnSize(int width, int height);
    void ReleaseDeviceObjects();
    void DeleteScene();
    void DeleteGdiObjects();
    void ReleaseInput();
    void InstallPresentCallback();
    void ShowPresented(const QImage& image);
    void ShowWindowImage();
    HDC GetWindowDC();
    void ReleaseWindowDC(HDC dc);
    void DrawPaneTexts(HDC dc, int pane, bool fovAtActiveOnly, int fovOffsetX);
    void RenderGameFrame(IDirect3DDevice7* device, std::uint32_t flags, bool clear, bool present);
    std::int64_t PerformanceCounter() const;
    std::uint32_t TickCount() const;
    // Interaction helpers (SceneViewMouse.cpp, SceneViewGameMode.cpp).
    void DragPane(UINT keys, int dx, int dy);
    // One step of a move-selection drag, by a world offset (see m_dMoveCarry).
    void MoveSelectionByWholeUnits(float dx, float dy, float dz);
    void DrawRubberBand();
    void UpdateMouseCursor(UINT keys, POINT point);
    void ShowCursorPosition(POINT point);
    void MarkModified();
    // Announces what the mouse changed (CLevelDocument::EditKind bits) through the document's
    // edit notice, which draws every pane and refreshes the frame's bars.
    void AnnounceEdit(unsigned kinds);
    void EnterGameMode();
    void LeaveGameMode();
    void EndNavigation();
    void LeaveModeOnFocusLoss();
    void ReleaseGameDevices();
    void GiveMouseBack();
    void TakeMouseForGame();
    void OpenGameGammaDialog();
    void ShowContextMenu(const std::vector<ContextMenuItem>& menu, POINT screen);
    void ApplyGameToggle(int action);
    void SetFilterStateLocal(int box, int state);
    void RebuildPane(ViewPane& pane);

    InteractionHost* m_pInteractionHost = nullptr;
    std::function<void(const std::vector<ContextMenuItem>&, POINT)> m_contextMenuRunner;
    int m_localFilters[FILTER_COUNT] = {};
    std::unique_ptr<QObject> m_shortcutBlocker;

    HWND m_hWnd = nullptr;
    bool m_bGdiObjectsDeleted = false;
    bool m_bInPaint = false;
    bool m_bShowOnly = false; // the next paint only shows the window image
    QImage m_windowImage;
    std::unique_ptr<platform::gfx::GdiDC> m_windowDC;
    std::unique_ptr<platform::input::InputSource> m_inputSource;
    std::function<int(int)> m_filterState;
    std::function<std::int64_t()> m_counter;
    std::function<std::uint32_t()> m_ticks;
    CLevelDocument* m_pDocument = nullptr;
    std::shared_ptr<SceneViewDocumentListener> m_documentListener; // defined beside the commands
};
