// Game mode (F9: the level flown with thrust and velocity, full screen or in the view) and
// game-navigation mode (Ctrl+Q: the perspective pane flown by moving the camera), the idle
// tick that draws their frames, and the per-frame keyboard and mouse input.
//
// While either mode runs the mouse is relative (hidden, grabbed, recentred) and the editor's
// own shortcuts are held back, so a game key such as F3 or F5 does one thing only. Every way
// out (F9, Escape, the left button, an input failure, focus loss) gives the mouse back.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <platform/InputSource.h>
#include <platform/Prompts.h>
#include <scene/RenderContext.h>
#include <scene/SceneProfile.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/level/ZorScene2.h>
#include <settings/KeyMappings.h>
#include <settings/SavedGamma.h>
#include <view/SceneView.h>

namespace {

// Per idle tick, not scaled by time: game mode's thrust and navigation's step.
constexpr float kThrustStep = 5e-7f;
constexpr float kNavigationStep = 100.0f;
constexpr float kHalfDegree = 0.00872664f;
constexpr BYTE kLeftShift = 42;

// The nine toggle actions in the order they are read; their release latches are shared by
// both modes and kept between activations.
const char* const kToggleActions[9] = {
    "Wireframe Mode",     "Full Texturing Mode",  "Full Lighting Mode",    "Toggle Modules",
    "Toggle Objects",     "Toggle Static Lights", "Toggle Dynamic Lights", "Rescan For Current Module",
    "Toggle Camera Light"};
BYTE g_ToggleLatches[9] = {};

struct MouseState {
    LONG lX = 0, lY = 0, lZ = 0;
    BYTE rgbButtons[8] = {};
};
static_assert(sizeof(MouseState) == 20);

bool keyDown(const BYTE keys[256], const char* action) {
    const WORD code = GetMappedKeyCode(action);
    return code != 0 && (keys[code & 0xFF] & 0x80) != 0;
}

// While a mode runs the view takes every key itself: the frame's accelerators (F3 camera
// lights, F5 redraw, ...) would otherwise run beside the game keys bound to the same keys.
// Losing the active window (another program, a dialog) ends the mode, so the mouse is never
// left hidden and grabbed behind the user's back.
class ShortcutBlocker : public QObject {
public:
    explicit ShortcutBlocker(std::function<void()> onDeactivated)
        : m_onDeactivated(std::move(onDeactivated)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::WindowDeactivate) {
            // Checked once the event has settled: a window manager may pass activation round
            // while the mode is being entered.
            auto* widget = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [this, widget] {
                if (!widget->isActiveWindow() && !QApplication::activePopupWidget() && m_onDeactivated)
                    m_onDeactivated();
            });
        }
        return false;
    }

private:
    std::function<void()> m_onDeactivated;
};

// The game-mode render context points into the scene it was prepared for. Outside game mode
// nothing may reach that scene through it: it may be closed and freed before the next entry,
// whose setup writes the listener vectors through these pointers.
void forgetGameRenderContext() {
    g_RenderContext.pCameraPosition = g_RenderContext.pViewDirection = nullptr;
    g_RenderContext.pVelocity = g_RenderContext.pThrust = nullptr;
    g_RenderContext.pListenerFront = g_RenderContext.pListenerTop = nullptr;
    g_RenderContext.pRegionMax = g_RenderContext.pRegionMin = nullptr;
    g_RenderContext.pCurrentModule = nullptr;
}

void pauseBeforeModeChange() {
    // Gives keys pressed to change the mode time to be released before the devices read them.
    QThread::msleep(250);
}

} // namespace

// ---- Entering and leaving ------------------------------------------------------------------

void CSceneView::OnFullscreenPreview() {
    if (m_bGameMode)
        LeaveGameMode();
    else
        EnterGameMode();
}

void CSceneView::EnterGameMode() {
    if (!m_pScene)
        return;
    if (m_bNavigationMode)
        EndNavigation();
    forgetGameRenderContext();
    m_bGameMode = true;
    pauseBeforeModeChange();
    AcquireInput(false);
    m_pScene->SetDevice(nullptr);
    ReleaseGameDevices();

    const bool fullScreen = SceneProfile().GetProfileInt("Game mode", "EnableFullscreen", 0) != 0;
    if (fullScreen && m_pInteractionHost)
        m_pInteractionHost->ShowViewFullScreen(true);
    if (!CreateDeviceContext(fullScreen)) {
        LeaveGameMode();
        AfxMessageBox("There was an error entering game mode !!!");
        return;
    }
    DrawWaitScreen();
    AcquireInput(true);
    if (IDirect3DDevice7* device = m_pContext->GetDevice()) {
        // The game frame fills the whole picture (the video mode's size when full screen),
        // whatever viewport the last editor pane left on the device.
        DWORD width = 0, height = 0;
        m_pContext->GetSize(&width, &height);
        m_gamePane.rcFrame = m_gamePane.rcView = {0, 0, LONG(width), LONG(height)};
        D3DVIEWPORT7 viewport{0, 0, width, height, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        m_pScene->SetDevice(device);
        device->Release();
    }
    SetupProjection(m_gamePane);
    SetupViewMatrix(m_gamePane);
    m_pScene->ApplyRenderSettings();
    m_pScene->PrepareGameMode();
    if (m_pScene->m_pLightSet && m_pScene->m_pLightSet->GetCameraLight())
        m_pScene->m_pLightSet->GetCameraLight()->Enable(m_bCameraLights, false);
    m_liLastFrame = PerformanceCounter();
    // The designer's stored gamma is the game's: it changes the game frames only, and the
    // context made on leaving starts with the plain ramp again.
    ApplySavedGamma(m_pContext->GetFrontBuffer());
    if (!m_shortcutBlocker) {
        m_shortcutBlocker = std::make_unique<ShortcutBlocker>([this] { LeaveModeOnFocusLoss(); });
        installEventFilter(m_shortcutBlocker.get());
    }
    setCursor(Qt::BlankCursor);
    setFocus(Qt::OtherFocusReason);
    if (m_inputSource)
        m_inputSource->setRecentring(true);
}

void CSceneView::ReleaseGameDevices() {
    ReleaseInterface(m_pMatrixStack);
    ReleaseInterface(m_pKeyboard);
    ReleaseInterface(m_pMouse);
    ReleaseInterface(m_pDirectInput);
}

void CSceneView::GiveMouseBack() {
    if (m_inputSource)
        m_inputSource->setRecentring(false);
    if (m_shortcutBlocker) {
        removeEventFilter(m_shortcutBlocker.get());
        m_shortcutBlocker.reset();
    }
    unsetCursor();
}

void CSceneView::LeaveGameMode() {
    if (m_bGammaDialogOpen) {
        // The gamma dialog belongs to the game frame: it goes with it, and the editor presents
        // its panes again rather than copying them around where the dialog was.
        for (QDialog* dialog : findChildren<QDialog*>())
            if (dialog->isVisible())
                dialog->reject();
        m_bGammaDialogOpen = false;
    }
    pauseBeforeModeChange();
    if (m_pScene) {
        m_pScene->FreeModuleStateBlocks();
        // The lights switched on by range in the frames light nothing in the panes: the editor's
        // device gets them off, as they were before game mode.
        if (CLightSet* lights = m_pScene->m_pLightSet) {
            lights->EnableAll(false);
            // One by one: the set's own switch for them stays as the game frames left it.
            auto position = lights->GetFirstObjectLightPosition();
            while (CZorPlacedObjectLight2* light = lights->GetNextObjectLight(position))
                light->Enable(false, false);
        }
    }
    forgetGameRenderContext();
    AcquireInput(false);
    if (m_pScene)
        m_pScene->SetDevice(nullptr);
    ReleaseGameDevices();
    // The frame is asked back only when it was asked for full screen (a context that could not
    // be made leaves it to the setting).
    const bool fullScreen = m_pContext
                                ? platform::gfx::isFullScreenContext(m_pContext)
                                : SceneProfile().GetProfileInt("Game mode", "EnableFullscreen", 0) != 0;
    if (fullScreen && m_pInteractionHost)
        m_pInteractionHost->ShowViewFullScreen(false);
    // The flag goes first: the windowed context and the panes are sized as the editor's.
    m_bGameMode = false;
    GiveMouseBack();
    bool restored = CreateDeviceContext(false);
    if (!restored)
        restored = CreateDeviceContext(false); // a second try, after everything was released
    if (!restored) {
        // The editor stays usable (saving needs no drawing); the panes draw again once a
        // context can be made, on the next resize or redraw.
        AfxMessageBox("The editor's view could not be set up again after game mode. Please save your work "
                      "and restart Quillmere.");
        return;
    }
    DrawWaitScreen();
    if (m_pScene && m_pContext)
        if (IDirect3DDevice7* device = m_pContext->GetDevice()) {
            m_pScene->SetDevice(device);
            device->Release();
        }
    OnSize(width(), height());
    RenderAll(true, 0, true);
}

void CSceneView::OnGameNavigation() {
    if (m_bGameMode)
        return;
    m_bNavigationMode = !m_bNavigationMode;
    if (m_bNavigationMode) {
        AcquireInput(true);
        if (!m_shortcutBlocker) {
            m_shortcutBlocker = std::make_unique<ShortcutBlocker>([this] { LeaveModeOnFocusLoss(); });
            installEventFilter(m_shortcutBlocker.get());
        }
        setCursor(Qt::BlankCursor);
        setFocus(Qt::OtherFocusReason);
        if (m_inputSource)
            m_inputSource->setRecentring(true);
    } else {
        AcquireInput(false);
        GiveMouseBack();
    }
}

void CSceneView::LeaveModeOnFocusLoss() {
    if (m_bGammaDialogOpen)
        return; // the gamma dialog of game mode takes the focus on purpose
    if (m_bGameMode)
        LeaveGameMode();
    else if (m_bNavigationMode)
        EndNavigation();
}

void CSceneView::EndNavigation() {
    m_bNavigationMode = false;
    AcquireInput(false);
    GiveMouseBack();
}

bool CSceneView::AcquireInput(bool acquire) {
    if (acquire) {
        if (m_pKeyboard)
            m_pKeyboard->Acquire();
        if (m_pMouse)
            m_pMouse->Acquire();
    } else {
        if (m_pMouse)
            m_pMouse->Unacquire();
        if (m_pKeyboard)
            m_pKeyboard->Unacquire();
    }
    return true;
}

void CSceneView::ReacquireInput() {
    m_bGammaDialogOpen = false;
    // A dialog that closes after its game mode ended must not grab the editor's mouse.
    if (!m_bGameMode && !m_bNavigationMode)
        return;
    AcquireInput(true);
    TakeMouseForGame();
}

void CSceneView::TakeMouseForGame() {
    setCursor(Qt::BlankCursor);
    if (window())
        window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
    if (m_inputSource)
        m_inputSource->setRecentring(true);
}

// The gamma dialog over the game frame takes the keyboard and the mouse: the devices let go,
// and the cursor is shown and free to reach the sliders. The dialog holds the DirectDraw and
// surface references it is given and releases them itself; its closing message has the
// devices and the mouse taken back (ReacquireInput).
void CSceneView::OpenGameGammaDialog() {
    AcquireInput(false);
    if (m_inputSource)
        m_inputSource->setRecentring(false);
    unsetCursor();
    OpenGammaDialog(true);
    if (!m_bGammaDialogOpen)
        ReacquireInput(); // no dialog could be shown: the game goes on as before
}

// ---- Frames --------------------------------------------------------------------------------

void CSceneView::OnIdleFrame() {
    if (m_bGameMode) {
        ProcessGameInput();
        if (m_bGameMode)
            RenderAll(true, 0, true);
    } else if (m_bNavigationMode) {
        ProcessGameInput();
        if (m_bNavigationMode)
            RenderPane(m_nActivePane);
    }
}

void CSceneView::ProcessGameInput() {
    if (!m_pScene || !m_pMouse || !m_pKeyboard)
        return;
    auto fatal = [this] {
        if (m_bGameMode)
            LeaveGameMode();
        else
            EndNavigation();
        AfxMessageBox("An internal error occured. Please save your work and close Quillmere \n");
    };
    MouseState mouse;
    HRESULT hr = m_pMouse->GetDeviceState(sizeof mouse, &mouse);
    if (FAILED(hr)) {
        if (hr == DIERR_NOTINITIALIZED || hr == DIERR_INVALIDPARAM) {
            fatal();
            return;
        }
        if (hr == E_PENDING)
            return;
        if (hr == DIERR_NOTACQUIRED || hr == DIERR_INPUTLOST) {
            // An acquired mouse is grabbed: while the gamma dialog is up the mouse is its.
            if (!m_bGammaDialogOpen)
                m_pMouse->Acquire();
            return;
        }
        mouse = MouseState{};
    }
    BYTE keys[256] = {};
    hr = m_pKeyboard->GetDeviceState(sizeof keys, keys);
    if (FAILED(hr)) {
        if (hr == DIERR_NOTINITIALIZED || hr == DIERR_INVALIDPARAM) {
            fatal();
            return;
        }
        // A lost keyboard comes back by itself once the view is active again, unless the
        // gamma dialog has it: then the dialog's closing gives it back.
        if ((hr == DIERR_NOTACQUIRED || hr == DIERR_INPUTLOST) && !m_bGammaDialogOpen)
            m_pKeyboard->Acquire();
        return;
    }

    float* direction = m_pScene->m_vViewDir;
    // Looking straight up or down has no horizontal side: strafing then does nothing rather
    // than moving by a vector of NaNs.
    float strafe[3] = {-direction[2], 0.0f, direction[0]};
    const float side = std::sqrt(strafe[0] * strafe[0] + strafe[2] * strafe[2]);
    for (float& s : strafe)
        s = side > 1e-6f ? s / side : 0.0f;

    if ((keyDown(keys, "Return To Editor") && !m_bGammaDialogOpen) || (mouse.rgbButtons[0] & 0x80)) {
        if (m_bGameMode)
            LeaveGameMode();
        else
            EndNavigation();
        return;
    }

    const bool game = m_bGameMode;
    if (game)
        m_pScene->m_fSpeedFactor = (keys[kLeftShift] & 0x80) ? 2.0f : 1.0f;
    float* target = game ? m_pScene->m_vThrust : m_pScene->m_vCameraPos;
    const float step = game ? kThrustStep : kNavigationStep;
    auto add = [&](const float* v, float scale) {
        for (int a = 0; a < 3; ++a)
            target[a] += v[a] * scale;
    };
    if (keyDown(keys, "Move Forward"))
        add(direction, step);
    if (keyDown(keys, "Move Backward"))
        add(direction, -step);
    if (keyDown(keys, "Strafe Left"))
        add(strafe, step);
    if (keyDown(keys, "Strafe Right"))
        add(strafe, -step);
    if (keyDown(keys, "Move Up"))
        target[1] -= step;
    if (keyDown(keys, "Move Down"))
        target[1] += step;

    if (keyDown(keys, "Look Up"))
        mouse.lY -= 2;
    if (keyDown(keys, "Look Down"))
        mouse.lY += 2;
    if (keyDown(keys, "Turn Right"))
        mouse.lX += 2;
    if (keyDown(keys, "Turn Left"))
        mouse.lX -= 2;

    for (int i = 0; i < 9; ++i) {
        const bool down = keyDown(keys, kToggleActions[i]);
        if (!down && g_ToggleLatches[i]) {
            g_ToggleLatches[i] = 0;
            ApplyGameToggle(i);
        } else if (down && !g_ToggleLatches[i]) {
            g_ToggleLatches[i] = 1;
        }
    }

    if (keyDown(keys, "Gamma Control") && !m_bGammaDialogOpen && !m_bNavigationMode && m_pContext)
        OpenGameGammaDialog();

    m_pScene->TurnCamera(float(mouse.lX) * -kHalfDegree, float(mouse.lY) * kHalfDegree);
    ViewPane& pane = game ? m_gamePane : m_panes[m_nActivePane];
    SetupProjection(pane);
    SetupViewMatrix(pane);
}

void CSceneView::ApplyGameToggle(int action) {
    switch (action) {
    case 0:
        m_bWireframe = !m_bWireframe;
        break;
    case 1:
        m_bFullTexturing = !m_bFullTexturing;
        break;
    case 2:
        m_bFullLighting = !m_bFullLighting;
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        static constexpr int boxes[4] = {FILTER_MODULES, FILTER_OBJECTS, FILTER_STATICLIGHTS,
                                         FILTER_DYNAMICLIGHTS};
        const int box = boxes[action - 3];
        const int state = GetFilterState(box) == 1 ? 0 : 1;
        SetFilterStateLocal(box, state);
        if (CLightSet* lights = m_pScene ? m_pScene->m_pLightSet : nullptr) {
            if (box == FILTER_STATICLIGHTS)
                lights->EnableAll(state != 1);
            else if (box == FILTER_DYNAMICLIGHTS)
                lights->EnablePlacedLights(state != 1);
        }
        break;
    }
    case 7:
        if (m_pScene)
            m_pScene->FindCurrentModule();
        break;
    case 8:
        m_bCameraLights = !m_bCameraLights;
        if (m_pScene && m_pScene->m_pLightSet && m_pScene->m_pLightSet->GetCameraLight())
            m_pScene->m_pLightSet->GetCameraLight()->Enable(m_bCameraLights, true);
        break;
    default:
        break;
    }
}

void CSceneView::SetFilterStateLocal(int box, int state) {
    if (box >= 0 && box < FILTER_COUNT)
        m_localFilters[box] = state;
    if (m_pInteractionHost)
        m_pInteractionHost->SetFilterState(box, state);
}
