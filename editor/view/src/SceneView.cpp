/*
 * Builds the scene view widget from profile settings and manages its devices. It creates the
 * Direct3D context, DirectInput keyboard and mouse, and DirectSound, draws the wait screen, and
 * tears everything down on three release paths. A present from the context reaches ShowPresented,
 * which stores the frame as m_windowImage and requests a paint. paintEvent either only shows that
 * image or redraws through OnPaint, guided by m_bShowOnly and m_bInPaint. GetWindowDC and
 * ReleaseWindowDC let drawing go onto the image after a present. CreateDeviceContext must run
 * before any drawing, and it calls SetupDevice itself.
 */
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <chrono>
#include <dialogs/SplashWnd.h>
#include <platform/DirectSound.h>
#include <platform/InputSource.h>
#include <platform/ModuleLoader.h>
#include <platform/Prompts.h>
#include <platform/WindowMessages.h>
#include <platform/WindowsFonts.h>
#include <scene/SceneProfile.h>
#include <scene/items/BillboardTextures.h>
#include <scene/items/ItemGlobals.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <settings/KeyMappings.h>
#include <view/SceneView.h>
#include <view/ViewGdi.h>

namespace {

std::int64_t steadyMicroseconds() {
    using namespace std::chrono;
    // The clock is steady, so frame times never run backwards. It pairs with a frequency of
    // 1000000 so that counts divided by frequency give seconds.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The emblem of the wait screen: a plain panel drawn here rather than read from a resource.
QImage waitScreenEmblem() {
    QImage image(256, 96, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The green rises down the image, from 32 in the top row to 32 + 95 * 64 / 96 = 95 in
            // the last. Red and blue are half of the green.
            const int g = 32 + (y * 64) / image.height();
            row[x] = 0xFF000000u | std::uint32_t(g / 2) << 16 | std::uint32_t(g) << 8 | std::uint32_t(g / 2);
        }
    }
    return image;
}

} // namespace

CSceneView::CSceneView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_hWnd = platform::ui::hwndFromObject(this);

    const platform::Profile& profile = SceneProfile();
    // The four panes start as perspective, front, top and left, each at zoom 1.
    m_panes[0].nProjection = PROJ_PERSPECTIVE;
    m_panes[1].nProjection = PROJ_FRONT;
    m_panes[2].nProjection = PROJ_TOP;
    m_panes[3].nProjection = PROJ_LEFT;
    for (int i = 0; i < 4; ++i) {
        m_panes[i].nNumber = i;
        m_panes[i].fZoom = 1.0f;
    }
    m_gamePane.nNumber = 0;
    m_gamePane.nProjection = PROJ_PERSPECTIVE;
    m_gamePane.dwFlags = 0;

    m_bRulers = profile.GetProfileInt("UI", "EnableRulers", 1) != 0;
    // Each ruler takes its own side's switch as the settings page stores it ("RulersTop" ...),
    // the older "RulerTop" ... names serving as defaults, so what the designer chose on the
    // grid page holds from the next start on.
    static const char* const pageNames[4] = {"RulersLeft", "RulersTop", "RulersRight", "RulersBottom"};
    static const char* const oldNames[4] = {"RulerLeft", "RulerTop", "RulerRight", "RulerBottom"};
    for (int i = 0; i < 4; ++i) {
        // When "RulersTop" is absent and "RulerTop" is 0, the top ruler starts disabled.
        const int fallback = int(profile.GetProfileInt("UI", oldNames[i], 1));
        m_rulers[i].bEnabled = profile.GetProfileInt("UI", pageNames[i], fallback) != 0;
    }
    // A mark of -1 lies outside any scale that starts at 0 or further in, so the first
    // DrawRulerMarks erases nothing.
    for (ViewRuler& ruler : m_rulers)
        ruler.nMark = -1;

    // Only the value 1 turns these switches on, while EnableRulers counts any nonzero value.
    m_bVisibilityChecks = profile.GetProfileInt("RenderSettings", "EnableVisibilityChecks", 1) == 1;
    m_bFullTexturing = profile.GetProfileInt("UI", "EnableFullTexturing", 1) == 1;
    // This COLORREF fills pane backgrounds and, through d3dColour, clears the target.
    m_hBackBrush = profile.GetProfileInt("UI", "BackColor", 0xC0C0C0);

    ReadGridFonts();
    m_hGridHiPen = {PS_SOLID, 1, COLORREF(profile.GetProfileInt("UI", "GridHiColor", 0x808080))};

    m_fGridSpacingZ = float(profile.GetProfileInt("UI", "GridSpacingZ", 1000));
    m_fGridSpacingY = float(profile.GetProfileInt("UI", "GridSpacingY", 1000));
    m_fGridSpacingX = float(profile.GetProfileInt("UI", "GridSpacingX", 1000));
    m_bGrid = profile.GetProfileInt("UI", "EnableGrid", 1) == 1;

    m_pDDCaps = CDirectDrawCaps::classCDirectDrawCaps.CreateObject();
    // Counts are in microseconds and ticks in milliseconds, and SetClocks can replace both.
    m_counter = steadyMicroseconds;
    m_liFrequency = 1000000;
    m_ticks = [] { return std::uint32_t(steadyMicroseconds() / 1000); };
    LoadKeyMappings();
}

CSceneView::~CSceneView() {
    // The scene lets go of the device before it is deleted. The caps object is detached before
    // deletion, and the device objects are released before the window DC and input source go.
    if (m_pScene)
        m_pScene->SetDevice(nullptr);
    DeleteScene();
    SetDocument(nullptr);
    if (m_pDDCaps) {
        m_pDDCaps->Detach();
        delete m_pDDCaps;
        m_pDDCaps = nullptr;
    }
    ReleaseDeviceObjects();
    m_windowDC.reset();
    m_inputSource.reset();
}

void CSceneView::SetClocks(std::function<std::int64_t()> counter, std::int64_t frequency,
                           std::function<std::uint32_t()> ticks) {
    m_counter = std::move(counter);
    // A frequency of 0 or less becomes 1. Empty functions make PerformanceCounter and TickCount
    // return 0.
    m_liFrequency = frequency > 0 ? frequency : 1;
    m_ticks = std::move(ticks);
}

std::int64_t CSceneView::PerformanceCounter() const {
    return m_counter ? m_counter() : 0;
}

std::uint32_t CSceneView::TickCount() const {
    return m_ticks ? m_ticks() : 0;
}

int CSceneView::GetFilterState(int box) const {
    // An installed filter callback takes precedence. Otherwise a box outside 0..FILTER_COUNT-1
    // reads as 0.
    if (m_filterState)
        return m_filterState(box);
    return box >= 0 && box < FILTER_COUNT ? m_localFilters[box] : 0;
}

// ---- Devices ------------------------------------------------------------------------------

bool CSceneView::CreateDeviceContext(bool fullScreen) {
    const platform::Profile& profile = SceneProfile();
    long width = -1, height = -1, depth = -1, refresh = -1;
    if (fullScreen) {
        const DWORD device = profile.GetProfileInt("Game mode", "Device index", -1);
        DWORD resolution = profile.GetProfileInt("Game mode", "Resolution", 0);
        // A stored resolution index past the number of modes falls back to mode 0. Values left at
        // -1 mean unspecified, and a mode that cannot be read leaves them so.
        if (resolution >= D3DXGetMaxNumVideoModes(device, 1))
            resolution = 0;
        D3DX_VIDMODEDESC mode{};
        if (SUCCEEDED(D3DXGetVideoMode(device, 1, resolution, &mode))) {
            width = long(mode.width);
            height = long(mode.height);
            depth = long(mode.bpp);
            if (mode.refreshRate != 0)
                refresh = long(mode.refreshRate);
        }
    }
    SetSplashStatus("Initializing Application...");

    if (m_pDDCaps)
        m_pDDCaps->Detach();
    // The global device, billboard textures, matrix stack and old context are all released before
    // a new context is made, so nothing refers to the old device.
    g_pD3DDevice = nullptr;
    ReleaseBillboardTextures();

    const DWORD backBuffers = profile.GetProfileInt("RenderSettings", "TrippleBuffer", 0) != 0 ? 2 : 1;
    ReleaseInterface(m_pMatrixStack);
    ReleaseInterface(m_pContext);

    if (!fullScreen) {
        platform::gfx::setWindowClientSize(m_hWnd, DWORD(qMax(1, this->width())),
                                           DWORD(qMax(1, this->height())));
        D3DUCreateContextWindowed(m_hWnd, 1, 1, 0, true, &m_pContext);
    } else {
        D3DUCreateContextFullScreen(DWORD(width), DWORD(height), DWORD(depth), DWORD(refresh),
                                    platform::ui::hwndFromObject(window()), backBuffers, 1, 0, true,
                                    &m_pContext);
    }
    // The present and gamma callbacks are installed on each new context.
    InstallPresentCallback();
    // An unspecified size is the one the context took.
    DWORD contextWidth = 0, contextHeight = 0;
    if (m_pContext)
        m_pContext->GetSize(&contextWidth, &contextHeight);
    const long gameWidth = width > 0 ? width : long(contextWidth);
    const long gameHeight = height > 0 ? height : long(contextHeight);
    // Right and bottom are inclusive, so 640 by 480 gives {0, 0, 639, 479}.
    m_gamePane.rcFrame = {0, 0, LONG(gameWidth - 1), LONG(gameHeight - 1)};
    m_gamePane.rcView = m_gamePane.rcFrame;

    if (!SetupDevice(fullScreen))
        return false;

    SetSplashStatus("Initializing Application....");
    // Input comes from this widget's events, named by the main window as the devices expect.
    const HWND mainWindow = platform::ui::hwndFromObject(window());
    if (!m_inputSource)
        m_inputSource = std::make_unique<platform::input::InputSource>(this, mainWindow);
    if (!m_pDirectInput) {
        if (FAILED(DirectInputCreateEx(nullptr, 0x0700, IID_IDirectInput7,
                                       reinterpret_cast<LPVOID*>(&m_pDirectInput), nullptr)) ||
            !m_pDirectInput) {
            m_pDirectInput = nullptr;
            AfxMessageBox("Cannot create DirectInput7 instance. Gamemode input will not be available !");
            return false;
        }
    }
    // Full screen takes the devices exclusively, and windowed mode shares them. Both keep them
    // only while in the foreground.
    const DWORD level =
        fullScreen ? (DISCL_EXCLUSIVE | DISCL_FOREGROUND) : (DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    // Keyboard and mouse are unacquired, released and created anew on each call, so the new
    // cooperative level takes effect.
    if (m_pKeyboard) {
        m_pKeyboard->Unacquire();
        m_pKeyboard->Release();
        m_pKeyboard = nullptr;
    }
    if (FAILED(m_pDirectInput->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice7,
                                              reinterpret_cast<LPVOID*>(&m_pKeyboard), nullptr)) ||
        !m_pKeyboard) {
        m_pKeyboard = nullptr;
        AfxMessageBox("Cannot create DirectInput Keyboard device !!!");
        return false;
    }
    m_pKeyboard->SetCooperativeLevel(mainWindow, level);
    m_pKeyboard->SetDataFormat(&c_dfDIKeyboard);
    if (m_pMouse) {
        m_pMouse->Unacquire();
        m_pMouse->Release();
        m_pMouse = nullptr;
    }
    if (FAILED(m_pDirectInput->CreateDeviceEx(GUID_SysMouse, IID_IDirectInputDevice7,
                                              reinterpret_cast<LPVOID*>(&m_pMouse), nullptr)) ||
        !m_pMouse) {
        m_pMouse = nullptr;
        AfxMessageBox("Cannot create DirectInput Mouse device !!!");
        return false;
    }
    m_pMouse->SetCooperativeLevel(mainWindow, level);
    m_pMouse->SetDataFormat(&c_dfDIMouse2);

    if (!m_pDirectSound) {
        SetSplashStatus("Initializing Application.....");
        // The sound library stays loaded for the rest of the run, as the import did.
        static HMODULE eax = LoadLibraryA("EAX.dll");
        using CreateFn = HRESULT (*)(const GUID*, IDirectSound**, IUnknown*);
        auto create = eax ? reinterpret_cast<CreateFn>(GetProcAddress(eax, "EAXDirectSoundCreate")) : nullptr;
        // The library handle is static, so a failed load stays null and is not tried again during
        // this run.
        if (!create || FAILED(create(nullptr, &m_pDirectSound, nullptr)) || !m_pDirectSound) {
            m_pDirectSound = nullptr;
            // Asked again on every way into and out of game mode, over a full-screen game
            // picture too: the box stays above every window.
            AfxMessageBox("Failed to create Direct Sound device. You will not be able to hear sounds !",
                          MB_OK | MB_TOPMOST);
        } else if (FAILED(m_pDirectSound->SetCooperativeLevel(m_hWnd, DSSCL_PRIORITY)) &&
                   FAILED(m_pDirectSound->SetCooperativeLevel(m_hWnd, DSSCL_EXCLUSIVE))) {
            m_pDirectSound->Release();
            m_pDirectSound = nullptr;
        }
    }
    return true;
}

bool CSceneView::SetupDevice(bool /*fullScreen*/) {
    ReleaseInterface(m_pMatrixStack);
    if (!m_pContext) {
        g_pD3DDevice = nullptr;
        return false;
    }
    IDirectDraw7* directDraw = m_pContext->GetDirectDraw();
    IDirect3D7* direct3D = m_pContext->GetDirect3D();
    // Caps are attached only when the context has a DirectDraw object.
    if (m_pDDCaps && directDraw)
        m_pDDCaps->Attach(directDraw);
    g_pDirectDraw = directDraw;
    g_bBillboardMipMaps = 1;
    // The globals keep no references of their own: the context holds the objects while it lives.
    if (directDraw)
        directDraw->Release();
    if (direct3D)
        direct3D->Release();

    // GetDevice hands over a reference, which is released on every path out below. g_pD3DDevice
    // keeps the pointer without a reference of its own.
    IDirect3DDevice7* device = m_pContext->GetDevice();
    if (!device) {
        g_pD3DDevice = nullptr;
        return false;
    }
    g_pD3DDevice = device;
    RecreateBillboardTextures();

    const platform::Profile& profile = SceneProfile();
    m_pContext->SetEdgeAntiAliasing(profile.GetProfileInt("RenderSettings", "AntiAliasEdges", 0) != 0);
    m_pContext->SetFullSceneAntiAliasing(profile.GetProfileInt("RenderSettings", "AntiAliasFull", 0) != 0);
    m_pContext->SetCullMode(D3DCULL_CW);
    m_pContext->SetDepthFunc(profile.GetProfileInt("RenderSettings", "ZFunc", 4));
    m_pContext->SetWBuffer(profile.GetProfileInt("RenderSettings", "ZBuffer", 2) == 2);
    m_pContext->SetLighting(1);
    m_pContext->SetSpecularHighlights(profile.GetProfileInt("RenderSettings", "SpecularHighlights", 1) != 0);
    m_pContext->SetDithering(profile.GetProfileInt("RenderSettings", "Dithering", 1) != 0);
    // The user's background colour is what the panes clear to; the design overwrote it with
    // a fixed grey right after.
    m_pContext->SetClearColor(profile.GetProfileInt("RenderSettings", "BackColor", 0));
    m_pContext->SetTexturePerspective(1);
    m_pContext->SetClearDepth(1.0f);

    // Without a matrix stack, the device global and billboard textures are undone and false is
    // returned, with the context left in place.
    if (FAILED(D3DXCreateMatrixStack(0, &m_pMatrixStack)) || !m_pMatrixStack) {
        m_pMatrixStack = nullptr;
        g_pD3DDevice = nullptr;
        ReleaseBillboardTextures();
        device->Release();
        return false;
    }
    m_pMatrixStack->LoadIdentity();
    // Panes are reset only after the matrix stack exists.
    ResetPanes();
    device->SetRenderState(D3DRENDERSTATE_AMBIENT,
                           profile.GetProfileInt("RenderSettings", "Ambient", 0x80808080u));
    device->Release();
    return true;
}

void CSceneView::DrawWaitScreen() {
    if (!m_pContext)
        return;
    const bool triple = SceneProfile().GetProfileInt("RenderSettings", "TrippleBuffer", 0) != 0;
    // With triple buffering, the picture is drawn into the second back buffer.
    IDirectDrawSurface7* target = m_pContext->GetBackBuffer(triple ? 1 : 0);
    if (!target)
        return;
    const QImage emblem = waitScreenEmblem();
    DWORD width = 0, height = 0;
    m_pContext->GetSize(&width, &height);
    m_pContext->Clear(1);
    HDC hdc = nullptr;
    if (SUCCEEDED(target->GetDC(&hdc)) && hdc) {
        platform::gfx::GdiDC* dc = platform::gfx::GdiDC::fromHandle(hdc);
        dc->FillSolidRect({0, 0, LONG(width), LONG(height)}, 0);
        dc->painter().drawImage((int(width) - emblem.width()) / 2, (int(height) - emblem.height()) / 2,
                                emblem);
        dc->SetBkMode(TRANSPARENT);
        dc->painter().setFont(platform::ui::windowsFont("Verdana", 36, 700, true));
        // The two rectangles' centres lie 4 pixels apart, ((w + 3) / 2 against (w - 5) / 2). The
        // dark copy drawn first thus shows 4 pixels right of and below the bright one.
        const RECT rect{4, 4, LONG(width) - 1, LONG(height) - 1};
        view::DrawTextCentred(*dc, rect, "Please wait...preparing scene data.", 0x008000);
        const RECT shifted{0, 0, LONG(width) - 5, LONG(height) - 5};
        view::DrawTextCentred(*dc, shifted, "Please wait...preparing scene data.", 0x00FF00);
        target->ReleaseDC(hdc);
    }
    if (triple) {
        // A flip chain shows the second back buffer after two flips; presenting here copies the
        // first one, so the picture is moved there first.
        if (IDirectDrawSurface7* first = m_pContext->GetBackBuffer(0)) {
            first->Blt(nullptr, target, nullptr, DDBLT_WAIT, nullptr);
            first->Release();
        }
    }
    target->Release();
    if (triple) {
        m_pContext->Present(0);
        m_pContext->Present(1);
    } else {
        m_pContext->Present(1);
    }
}

// ---- Release ------------------------------------------------------------------------------
// Each of the three paths may run after the others and more than once: every object is
// released once and its pointer cleared at once.

void CSceneView::ReleaseInput() {
    if (m_pMouse)
        m_pMouse->Unacquire();
    if (m_pKeyboard)
        m_pKeyboard->Unacquire();
}

void CSceneView::ReleaseDeviceObjects() {
    // The device global and billboard textures go before the context. The callbacks are cleared
    // and caps detached before the context is released, so the context calls nothing on the view
    // afterwards.
    g_pD3DDevice = nullptr;
    ReleaseBillboardTextures();
    ReleaseInterface(m_pDirectSound);
    ReleaseInterface(m_pMatrixStack);
    if (m_pContext) {
        platform::gfx::setPresentCallback(m_pContext, {});
        platform::gfx::setGammaCallback(m_pContext, {});
        if (m_pDDCaps)
            m_pDDCaps->Detach();
        m_pContext->Release();
        m_pContext = nullptr;
        g_pDirectDraw = nullptr;
    }
    ReleaseInterface(m_pKeyboard);
    ReleaseInterface(m_pMouse);
    ReleaseInterface(m_pDirectInput);
}

void CSceneView::DeleteGdiObjects() {
    // Pens, brushes and fonts are values here; what remains of "deleting" them is that
    // nothing draws with them afterwards.
    m_bGdiObjectsDeleted = true;
}

void CSceneView::ReleaseDevices() {
    // The full-texturing switch is written back to the profile before anything is released.
    SceneProfile().WriteProfileInt("UI", "EnableFullTexturing", m_bFullTexturing ? 1 : 0);
    if (m_pDDCaps)
        m_pDDCaps->Detach();
    DeleteGdiObjects();
    ReleaseInput();
    if (m_pScene)
        m_pScene->SetDevice(nullptr);
    ReleaseDeviceObjects();
    DeleteScene();
}

void CSceneView::OnDestroy() {
    // The scene is deleted before the device objects are released, and the input source goes last.
    ReleaseInput();
    DeleteScene();
    ReleaseDeviceObjects();
    m_inputSource.reset();
}

// ---- Window -------------------------------------------------------------------------------

void CSceneView::InstallPresentCallback() {
    if (!m_pContext)
        return;
    // Each present hands its finished frame to ShowPresented.
    platform::gfx::setPresentCallback(m_pContext, [this](const QImage& image) { ShowPresented(image); });
    // A new gamma ramp (the gamma dialog's sliders, its Cancel) shows at once. The panes are
    // drawn and presented again, with what is drawn over them after the present. A game frame
    // is whole on the front buffer (its overlay is drawn before the present) and no new one
    // comes while a modal dialog holds the idle loop: the last one is presented again.
    platform::gfx::setGammaCallback(m_pContext, [this] {
        if (m_bGameMode) {
            platform::gfx::presentAgain(m_pContext);
            return;
        }
        m_bShowOnly = false;
        update();
    });
}

void CSceneView::ShowPresented(const QImage& image) {
    // Any open window DC drew on the old image, so it is dropped before the new image replaces it.
    m_windowDC.reset();
    m_windowImage = image;
    ShowWindowImage();
}

void CSceneView::ShowWindowImage() {
    // A finished frame only needs showing; it is not an invalidation that asks for a redraw.
    if (!m_bInPaint) {
        m_bShowOnly = true;
        update();
    }
}

HDC CSceneView::GetWindowDC() {
    // No DC exists before the first present. Later calls return the same handle until it is handed
    // back.
    if (m_windowImage.isNull())
        return nullptr;
    if (!m_windowDC)
        m_windowDC = std::make_unique<platform::gfx::GdiDC>(m_windowImage);
    return m_windowDC->handle();
}

void CSceneView::ReleaseWindowDC(HDC dc) {
    // Only the current handle ends painting and shows the image. Any other handle is ignored.
    if (m_windowDC && dc == m_windowDC->handle()) {
        m_windowDC->end();
        m_windowDC.reset();
        ShowWindowImage();
    }
}

void CSceneView::OnPaint() {
    // In game mode, frames come from RenderGameFrame instead.
    if (!m_bGameMode)
        RenderAll(true, 0, true);
}

void CSceneView::paintEvent(QPaintEvent*) {
    // A redraw happens unless a present asked only for showing and the image matches the widget's
    // size.
    const bool redraw = !m_bShowOnly || m_windowImage.isNull() || m_windowImage.size() != size();
    m_bShowOnly = false;
    // m_bInPaint stops the presents made during the redraw from requesting another paint through
    // ShowWindowImage.
    m_bInPaint = true;
    if (redraw)
        OnPaint();
    m_bInPaint = false;
    m_windowDC.reset();
    QPainter painter(this);
    if (m_windowImage.isNull())
        painter.fillRect(rect(), palette().window());
    else if (m_bGameMode && m_windowImage.size() != size())
        painter.drawImage(rect(), m_windowImage); // a video mode's picture, scaled to the screen
    else
        painter.drawImage(0, 0, m_windowImage);
}

void CSceneView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CSceneView::OnSize(int width, int height) {
    // Game mode keeps its video mode's size. A zero-sized widget gets its panes and projections
    // laid out, but the context keeps its size.
    if (m_bGameMode)
        return;
    m_rcClient = {0, 0, width, height};
    LayoutPanes(0, 0, width, height);
    for (ViewPane& pane : m_panes)
        SetupProjection(pane);
    if (width > 0 && height > 0) {
        platform::gfx::setWindowClientSize(m_hWnd, DWORD(width), DWORD(height));
        if (m_pContext)
            m_pContext->Resize(DWORD(width), DWORD(height));
    }
}
