#pragma once

// CSceneView: the one editing window. It owns the current scene and the path it came from,
// draws it in four panes (2x2, or one enlarged) and, in game mode, in a fifth pane covering
// the screen. It owns the Direct3D context, the DirectInput keyboard and mouse, the
// DirectSound object handed to scene loaders, the world matrix stack, and the pens, brushes
// and fonts of the grid and rulers.
//
// Frames reach the screen through the context's present callback: the presented image is
// kept as the window's contents and painted by paintEvent; drawing "on the window" (frames,
// ruler marks) goes onto that kept image.

#include <QFont>
#include <QImage>
#include <QWidget>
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

class CZorScene2;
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

// The pane title of a projection ("Front" ... "Perspective"); "" for another value.
const char* ProjectionName(int projection);

class CSceneView : public QWidget, public platform::ui::CommandTarget {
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
    void ResetPanes();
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

    // ---- Hooks to the layers above (the splash screen lives in the shell).
    static void SetSplashStatusHook(std::function<void(const char*)> hook);
    static void SetSplashStatus(const char* text);
    // Clocks (performance counter and its frequency, millisecond ticks); tests inject them.
    void SetClocks(std::function<std::int64_t()> counter, std::int64_t frequency,
                   std::function<std::uint32_t()> ticks);

    // ---- Document commands (SceneViewDocument.cpp) ---
    // What the document commands need of the frame and the application above the view.
    class DocumentHost {
    public:
        virtual ~DocumentHost() = default;
        virtual void SetStatusText(const std::string& text) = 0;
        virtual void SetWindowTitle(const std::string& title) = 0;
        virtual void AddToRecentFileList(const std::string& path) = 0;
        virtual std::string GetGameFolder() = 0;
        virtual void SetSceneBarScene(CZorScene2* scene) = 0;
    };
    void SetDocumentHost(DocumentHost* host) { m_pDocumentHost = host; }
    // Adds the File menu's handlers (open, new, save, save as, import/export scene) to the
    // view's command table.
    void RegisterDocumentCommands();
    // Loads a level file into a new current scene; the old one stays when the designer
    // cancels its save or the new file does not load. True when the new scene came in.
    bool OpenModule(const char* path);
    void OnFileOpen();
    void OnFileNew();
    void OnFileSave();
    void OnFileSaveAs();
    // Save As with its outcome: false when cancelled or when writing failed (the path, the
    // title and the scene's name are then unchanged).
    bool DoFileSaveAs();
    // Save with its outcome (an untitled scene goes through Save As).
    bool DoFileSave();
    DocumentHost* m_pDocumentHost = nullptr;
    // --- end of document commands ---

    // ---- Module and display commands (SceneViewModules.cpp) ---
    enum : UINT {
        ID_VIEW_WIREFRAME = 32789,
        ID_VIEW_COMPLETESCENE = 32790,
        ID_VIEW_FULLLIGHTING = 32791,
        ID_VIEW_FULLTEXTURING = 32795,
        ID_VIEW_LOCKCAMERA = 32796,
        ID_VIEW_CAMERALIGHTS = 32809,
        ID_OBJECTS_SHOWALL = 32836,
        ID_OBJECTS_HIDEALL = 32837,
        ID_LIGHTS_SHOWALL = 32838,
        ID_LIGHTS_HIDEALL = 32839,
        ID_VIEW_UPDATEALL = 32840,
        ID_VIEW_PERSPECTIVE = 32850,
        ID_VIEW_FRONT = 32851,
        ID_VIEW_REAR = 32852,
        ID_VIEW_TOP = 32853,
        ID_VIEW_BOTTOM = 32854,
        ID_VIEW_LEFT = 32855,
        ID_VIEW_RIGHT = 32856,
        ID_VIEW_MAXIMIZE = 32857,
        ID_SCENE_RAYTRACER = 32934,
        ID_SCENE_GENERATEVISUAL = 32935,
        ID_VIEW_ADJACENTMODULES = 32975,
        ID_VIEW_VISUALMODULES = 32976,
        ID_OBJECT_ADDVISUAL = 32977,
        ID_OBJECT_REMOVEVISUAL = 32978,
    };
    void RegisterModuleCommands();
    // Called after show and hide commands so the frame can refresh its scene-bar statistics.
    void SetSceneStatisticsHook(std::function<void()> hook) { m_sceneStatisticsHook = std::move(hook); }
    void OnViewMode(UINT id);
    void OnMaximizeView();
    void OnWireframe();
    void OnFullLighting();
    void OnFullTexturing();
    void OnLockCamera();
    void OnCameraLights();
    void OnObjectsShowAll();
    void OnObjectsHideAll();
    void OnLightsShowAll();
    void OnLightsHideAll();
    void OnShowAdjacentModules();
    void OnShowVisualModules();
    void OnAddToVisualModules();
    void OnRemoveFromVisualModules();
    void OnGenerateVisualModules();
    void OnRaytracer();
    void OnUpdateRenderMode(platform::ui::CCmdUI* ui);
    void OnUpdateViewMode(platform::ui::CCmdUI* ui);
    void OnUpdateMaximizeView(platform::ui::CCmdUI* ui);
    void OnUpdateCameraLights(platform::ui::CCmdUI* ui);
    void OnUpdateModuleDisplay(platform::ui::CCmdUI* ui);
    void OnUpdateObjectSelected(platform::ui::CCmdUI* ui);
    // Enabled exactly when a scene is loaded (and no computation holds it).
    void OnUpdateSceneLoaded(platform::ui::CCmdUI* ui);
    // --- end of module and display commands ---

    // Members, in the order of the design.
    int m_nMouseMode = 2;
    int m_nSelectKind = 4;
    int m_nModuleDisplay = 0;
    ViewPane m_panes[4];
    ViewPane m_gamePane;
    ViewRuler m_rulers[4];
    int m_nRulerSize = 25;
    bool m_bRulers = true;
    CZorScene2* m_pScene = nullptr;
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
    bool m_bCompleteScene = false;
    bool m_bWireframe = false;
    bool m_bModified = false;
    int m_nActivePane = 0;
    bool m_bFullLighting = true;
    bool m_bGameMode = false;
    std::string m_strPath;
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

private:
    // Module and display commands.
    bool SceneEditable() const;
    ViewPane* ActivePane();
    const ViewPane* ActivePane() const;
    void ShowObjects(bool show);
    void ShowLights(bool show);
    void EditVisualModules(bool add);
    void SceneStatisticsChanged();
    std::function<void()> m_sceneStatisticsHook;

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
};
