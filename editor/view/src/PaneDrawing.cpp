// Pane drawing of the view: full and single-pane redraws, the scene in one pane, the grid,
// pane frames, ruler strips and marks, the game frame with its overlay, and present.

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <platform/CLocaleFormat.h>
#include <platform/GameTextQt.h>
#include <platform/WindowsFonts.h>
#include <scene/RenderContext.h>
#include <scene/items/RenderFlags.h>
#include <scene/level/ZorScene2.h>
#include <view/GridLayout.h>
#include <view/SceneView.h>
#include <view/ViewGdi.h>

namespace {

using platform::gfx::GdiDC;

// Flags inside this mask come from the view-wide flags, and all other bits come from the pane's
// own dwFlags (see RenderPaneScene).
constexpr std::uint32_t kViewWideBits = 0x1FE00000;
constexpr COLORREF kTextColour = 0x00C00000;

// Unknown projections add no view bit.
std::uint32_t projectionBit(int projection) {
    switch (projection) {
    case PROJ_FRONT:
        return RF_VIEW_FRONT;
    case PROJ_REAR:
        return RF_VIEW_REAR;
    case PROJ_LEFT:
        return RF_VIEW_LEFT;
    case PROJ_RIGHT:
        return RF_VIEW_RIGHT;
    case PROJ_TOP:
        return RF_VIEW_TOP;
    case PROJ_BOTTOM:
        return RF_VIEW_BOTTOM;
    case PROJ_PERSPECTIVE:
        return RF_PERSPECTIVE;
    default:
        return 0;
    }
}

// A COLORREF keeps red in its low byte, while a D3DCOLOR keeps red in bits 16–23. The red and blue
// bytes are swapped and alpha is made opaque, so 0x00112233 becomes 0xFF332211.
D3DCOLOR d3dColour(COLORREF c) {
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The font is built once on the first call, and each call returns a copy of it.
QFont paneTitleFont() {
    static const QFont font = platform::ui::windowsFont("MS Sans Serif", -11);
    return font;
}

// The view's figures are written with a point whatever the user's locale: a designer copies a
// position into Goto Position or a script.
std::string format(const char* pattern, double value) {
    return platform::formatInCLocale(pattern, value);
}

// Where DrawPaneTexts writes in a pane: the title at the frame's corner, the field of view
// beside it while it changes, and the current module's line (when a name is given). Measured as
// the dc writes them: 8-bit text in the game's code page.
std::vector<view::LabelBox> paneTextBoxes(const ViewPane& pane, const std::string* fov,
                                          const std::string* module) {
    // The offsets must stay equal to those of the TextOut calls for the title, the FOV and the
    // module line. The FOV box sits where DrawPaneTexts writes it with an offset of 400 at the
    // frame's top plus 10. A box that drifts from its text lets grid labels overlap it. Each box
    // is as wide as the converted text's advance and as tall as the font.
    const QFontMetrics metrics(paneTitleFont());
    std::vector<view::LabelBox> boxes;
    auto add = [&](int x, int y, const std::string& text) {
        boxes.push_back(
            {x, y, x + metrics.horizontalAdvance(platform::gameTextToQString(text)), y + metrics.height()});
    };
    add(pane.rcFrame.left + 10, pane.rcFrame.top + 10, ProjectionName(pane.nProjection));
    if (fov)
        add(pane.rcFrame.left + 400, pane.rcFrame.top + 10, *fov);
    if (module)
        add(pane.rcFrame.left + 10, pane.rcView.top + 45, "Curr. Mod. : " + *module);
    return boxes;
}

// A surface's device context for the length of a scope.
class SurfaceDC {
public:
    // A null surface or a failed GetDC leaves the handle null, so callers test handle() before
    // drawing.
    explicit SurfaceDC(IDirectDrawSurface7* surface) : m_surface(surface) {
        if (m_surface && FAILED(m_surface->GetDC(&m_dc)))
            m_dc = nullptr;
    }
    ~SurfaceDC() { release(); }
    SurfaceDC(const SurfaceDC&) = delete;
    SurfaceDC& operator=(const SurfaceDC&) = delete;
    HDC handle() const { return m_dc; }
    // Callers may hand the DC back early, before a Present on the same surface. Clearing m_dc
    // makes the destructor's second call do nothing.
    void release() {
        if (m_dc)
            m_surface->ReleaseDC(m_dc);
        m_dc = nullptr;
    }

private:
    IDirectDrawSurface7* m_surface;
    HDC m_dc = nullptr;
};

// x and y are fractions of the target size. The alpha byte of colour is dropped when the line is
// drawn.
struct OverlayLine {
    float x, y;
    D3DCOLOR colour;
    std::string text;
};

// Each line as the context's text operation draws it: transparent, its top-left corner at
// (x, y) given as fractions of the target size.
void DrawOverlayLines(ID3DUDirect3DContext* context, const std::vector<OverlayLine>& lines) {
    // The reference GetBackBuffer returns is released at the end even when GetDC fails, and in
    // that case no line is drawn.
    IDirectDrawSurface7* back = context->GetBackBuffer(0);
    if (!back)
        return;
    DWORD width = 0, height = 0;
    context->GetSize(&width, &height);
    HDC hdc = nullptr;
    if (SUCCEEDED(back->GetDC(&hdc)) && hdc) {
        GdiDC* dc = GdiDC::fromHandle(hdc);
        dc->SetBkMode(TRANSPARENT);
        for (const OverlayLine& line : lines) {
            // Red is taken from bits 16–23, green from bits 8–15 and blue from bits 0–7, so
            // 0xFF00FF00 becomes RGB(0, 255, 0).
            dc->SetTextColor(RGB(BYTE(line.colour >> 16), BYTE(line.colour >> 8), BYTE(line.colour)));
            // Fractions are truncated to pixels, so 0.05 on a 640-wide target writes at x = 32.
            dc->TextOut(int(line.x * float(width)), int(line.y * float(height)), line.text);
        }
        back->ReleaseDC(hdc);
    }
    back->Release();
}

// The deleter gives a ComPtr one reference to release. It wraps interfaces the context's getters
// return, which hand a reference to the caller.
struct ComRelease {
    template <typename T> void operator()(T* p) const {
        if (p)
            p->Release();
    }
};
template <typename T> using ComPtr = std::unique_ptr<T, ComRelease>;

// The states every pane starts from, whatever was drawn before it: game mode leaves the
// material sources on the vertex colours, full lighting and the selection leave the first
// texture stage modulating or selecting the lit colour (a pane's lines and icons would take on
// that colour), and the last polygon drawn leaves its cull mode. Lines without a texture show white; a pane
// that textures or shades its polygons sets the colour operation for each of them.
void SetPaneStartStates(IDirect3DDevice7* device) {
    device->SetRenderState(D3DRENDERSTATE_COLORVERTEX, TRUE);
    device->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRENDERSTATE_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    device->SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // g_RenderContext records the values just set on the device, so it matches the device state.
    g_RenderContext.dwColorOp0 = D3DTOP_SELECTARG1;
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    g_RenderContext.dwAlphaBlending = 0;
    // A selected or double-sided polygon of the pane before leaves culling off, and an icon's
    // two sides would then both be blended in.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    g_RenderContext.dwCullMode = D3DCULL_CW;
}

} // namespace

// Filter boxes in state 1 hide their category, in hideBits order. A single pane is interactive
// unless the complete scene is on, and the full view is interactive only in game mode.
// m_nModuleDisplay 1 adds adjacent modules, 2 adds visual modules, and any other value adds
// neither.
std::uint32_t CSceneView::BuildViewFlags(bool singlePane) const {
    std::uint32_t flags = 0;
    if (m_bFullLighting)
        flags |= RF_FULLLIGHTING;
    if (m_bCompleteScene)
        flags |= RF_COMPLETESCENE;
    else if (singlePane)
        flags |= RF_INTERACTIVE;
    if (m_bFullTexturing)
        flags |= RF_FULLTEXTURING;
    if (m_bVisibilityChecks)
        flags |= RF_VISIBILITYCHECKS;
    static constexpr std::uint32_t hideBits[FILTER_COUNT] = {RF_HIDEMODULES,       RF_HIDEOBJECTS,
                                                             RF_HIDEDYNAMICLIGHTS, RF_HIDESTATICLIGHTS,
                                                             RF_HIDEGENERATORS,    RF_HIDESOUNDS};
    for (int box = 0; box < FILTER_COUNT; ++box)
        if (GetFilterState(box) == 1)
            flags |= hideBits[box];
    if (m_nModuleDisplay == 1)
        flags |= RF_ADJACENTMODULES;
    else if (m_nModuleDisplay == 2)
        flags |= RF_VISUALMODULES;
    if (!singlePane && m_bGameMode)
        flags |= RF_INTERACTIVE;
    return flags;
}

void CSceneView::Present() {
    if (!m_pContext)
        return;
    // While the gamma dialog is open, the whole back buffer is copied onto the front buffer by Blt
    // instead of the context's Present. Both references are released when the ComPtrs leave scope.
    if (m_bGammaDialogOpen) {
        ComPtr<IDirectDrawSurface7> front(m_pContext->GetFrontBuffer());
        ComPtr<IDirectDrawSurface7> back(m_pContext->GetBackBuffer(0));
        if (front && back)
            front->Blt(nullptr, back.get(), nullptr, DDBLT_WAIT, nullptr);
    } else {
        m_pContext->Present(1);
    }
}

// The steps run in order: clear, lay the panes out on the context size, draw the grid by GDI,
// render each enabled pane's scene over it, then add the 2D texts, rulers and frames. The texts go
// on the back buffer before presenting, or on the window image after presenting, depending on the
// driver. The flags are built before the context check.
void CSceneView::RenderAll(bool clear, int /*reserved*/, bool present) {
    const std::uint32_t flags = BuildViewFlags(false);
    if (!m_pContext)
        return;
    ComPtr<IDirect3DDevice7> device(m_pContext->GetDevice());
    if (!device)
        return;
    if (m_bGameMode) {
        RenderGameFrame(device.get(), flags, clear, present);
        return;
    }

    if (clear) {
        const D3DCOLOR background = d3dColour(m_hBackBrush);
        // Clearing depth fails with D3DERR_ZBUFFER_NOTPRESENT on a context without a depth buffer,
        // and then only the target is cleared.
        if (device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0) ==
            D3DERR_ZBUFFER_NOTPRESENT)
            device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
    }
    ComPtr<IDirectDrawSurface7> back(m_pContext->GetBackBuffer(0));
    if (!back)
        return;
    DWORD width = 0, height = 0;
    m_pContext->GetSize(&width, &height);
    m_rcClient = {0, 0, LONG(width), LONG(height)};
    // Panes are laid out on the context's size, so their rectangles match the surface drawn into.
    LayoutPanes(0, 0, int(width), int(height));

    if (m_pScene && m_bGrid) {
        // The block hands the DC back before the panes' scenes render to the same surface, because
        // a held GDI DC keeps the surface locked.
        SurfaceDC dc(back.get());
        if (dc.handle())
            for (ViewPane& pane : m_panes)
                if (pane.bEnabled)
                    DrawGrid(dc.handle(), pane);
    }
    D3DVIEWPORT7 saved{};
    device->GetViewport(&saved);
    if (m_pScene)
        for (int i = 0; i < 4; ++i)
            if (m_panes[i].bEnabled)
                RenderPaneScene(device.get(), flags, i);
    device->SetViewport(&saved);

    // When the driver reports DDCAPS2_NO2DDURING3DSCENE, the texts are drawn on the window image
    // after the present. Without a caps object, drawing on the back buffer is assumed allowed.
    const bool gdiDuringScene =
        !m_pDDCaps || !(m_pDDCaps->m_ddcapsDriver.dwCaps2 & DDCAPS2_NO2DDURING3DSCENE);
    HDC hdc = nullptr;
    std::unique_ptr<SurfaceDC> backDC;
    if (gdiDuringScene) {
        backDC = std::make_unique<SurfaceDC>(back.get());
        hdc = backDC->handle();
        // Without a DC, the rendered scene is still presented, without texts.
        if (!hdc) {
            if (present)
                Present();
            return;
        }
    } else {
        if (present)
            Present();
        hdc = GetWindowDC();
        if (!hdc)
            return;
    }
    GdiDC* dc = GdiDC::fromHandle(hdc);
    dc->SetTextColor(kTextColour);
    dc->SetBkMode(TRANSPARENT);
    dc->SelectFont(paneTitleFont());
    // The module name is fetched once for all panes. The module line is written only when module
    // display is on.
    const std::string moduleName = m_pScene && m_nModuleDisplay != 0 ? m_pScene->GetCurrentModuleName() : "";
    for (const ViewPane& pane : m_panes) {
        if (!pane.bEnabled)
            continue;
        dc->Draw3dRect(pane.rcFrame, 0xC0C0C0, 0x606060);
        dc->TextOut(pane.rcFrame.left + 10, pane.rcFrame.top + 10, ProjectionName(pane.nProjection));
        if (m_nModuleDisplay != 0)
            dc->TextOut(pane.rcFrame.left + 10, pane.rcView.top + 45, "Curr. Mod. : " + moduleName);
    }
    if (m_bRulers) {
        for (int index : {0, 1, 3, 2}) {
            ViewRuler& ruler = m_rulers[index];
            if (!ruler.bEnabled)
                continue;
            // The strip's repaint has wiped the old XOR mark. Setting nMark to 0 keeps
            // DrawRulerMarks from XOR-ing it back, because 0 is not strictly inside a scale that
            // starts at 0 or further in.
            ruler.nMark = 0;
            view::DrawEdge(*dc, ruler.rcStrip, view::Edge::Raised);
            dc->FillSolidRect(ruler.rcScale, 0xA4A4A4);
        }
        // With every nMark at 0 and a new position of (0, 0), both the erase and the draw steps
        // fail the strict inside test, so the rulers stay clear.
        DrawRulerMarks(hdc, 0, 0);
    }
    if (gdiDuringScene) {
        // The back buffer's DC must be handed back before Present can use the surface.
        backDC->release();
        if (present)
            Present();
    } else {
        ReleaseWindowDC(hdc);
    }
    back.reset();
    // With a null DC, the frames are drawn on the window image. That image exists only after a
    // present has reached ShowPresented, and ReleaseWindowDC shows it again.
    DrawPaneFrames(-1, nullptr);
}

void CSceneView::RenderGameFrame(IDirect3DDevice7* device, std::uint32_t flags, bool clear, bool present) {
    // The statistics are zeroed before rendering, so the overlay shows this frame's counts.
    g_RenderStats.dwPolygons = 0;
    g_RenderStats.dwVertices = 0;
    g_RenderStats.dwObjects = 0;
    if (clear)
        m_pContext->Clear(3);
    const bool inScene = SUCCEEDED(device->BeginScene());
    if (m_pScene)
        m_pScene->BeginRender(flags);
    if (inScene) {
        const std::int64_t now = PerformanceCounter();
        // elapsed is in microseconds since the last frame. With the default microsecond counter, a
        // gap of 16667 counts gives 16667. A zero or negative gap, or one of 4294967295 µs or
        // more, gives 0.
        const double seconds = double(now - m_liLastFrame) / double(m_liFrequency > 0 ? m_liFrequency : 1);
        const double micro = seconds * 1000000.0;
        const std::uint32_t elapsed = micro > 0 && micro < 4294967295.0 ? std::uint32_t(micro) : 0;
        m_liLastFrame = now;
        const D3DXMATRIX identity = [] {
            D3DXMATRIX m;
            D3DXMatrixIdentity(&m);
            return m;
        }();
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, &m_gamePane.matView);
        device->SetTransform(D3DTRANSFORMSTATE_WORLD, m_pMatrixStack ? m_pMatrixStack->GetTop() : &identity);
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &m_gamePane.matProj);
        device->SetRenderState(D3DRENDERSTATE_FILLMODE, m_bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        if (m_pScene) {
            m_pScene->UpdateCameraMotion(elapsed);
            try {
                m_pScene->RenderGame(flags, elapsed);
            } catch (...) {
                // A frame that fails is dropped; the next one starts afresh.
            }
            m_pScene->EndRender(flags);
        }
        device->EndScene();
    }

    // The overlay lines are the context's text operation (a line at fractions of the target
    // size), gathered so that the back buffer's device context is taken once per frame
    // rather than once per line.
    std::vector<OverlayLine> overlay;
    auto drawText = [&overlay](float x, float y, D3DCOLOR colour, const std::string& text) {
        overlay.push_back({x, y, colour, text});
    };
    constexpr D3DCOLOR white = 0xFFFFFFFF;
    // Light flags appear while their filter is not hidden. With full lighting and wireframe on and
    // both light filters hidden, the line reads "Full-screen mode (FL,WF,)".
    std::string mode = "Full-screen mode (";
    if (m_bFullLighting)
        mode += "FL,";
    if (m_bWireframe)
        mode += "WF,";
    if (m_bFullTexturing)
        mode += "FT,";
    if (m_bCameraLights)
        mode += "CL,";
    if (GetFilterState(FILTER_STATICLIGHTS) != 1)
        mode += "SL,";
    if (GetFilterState(FILTER_DYNAMICLIGHTS) != 1)
        mode += "DL";
    mode += ")";
    drawText(0.05f, 0.05f, white, mode);
    char text[512];
    if (m_pScene) {
        const float* pos = m_pScene->m_vCameraPos;
        drawText(0.4f, 0.05f, white,
                 platform::formatInCLocale("Pos : x=%f, y=%f, z=%f", pos[0], pos[1], pos[2]));
        std::snprintf(text, sizeof text, "Current module : %s", m_pScene->GetCurrentModuleName().c_str());
        drawText(0.05f, 0.95f, white, text);
        const float* v = m_pScene->m_vVelocity;
        const float* t = m_pScene->m_vThrust;
        // The vector lengths are scaled by 1000 for velocity and by 1000000 for acceleration
        // before formatting.
        drawText(0.05f, 0.1f, white,
                 format("Velocity: %f m/s", std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) * 1000.0));
        drawText(
            0.5f, 0.1f, white,
            format("Acceleration: %f m/s^2", std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]) * 1000000.0));
    }
    // snprintf truncates to the 512-byte buffer, so a very long module name is cut short.
    std::snprintf(text, sizeof text, "%d Polys, %d Vertices, %d Lights, %d Dyn. Lights",
                  int(g_RenderStats.dwPolygons), int(g_RenderStats.dwVertices),
                  int(g_RenderStats.dwStaticLights), int(g_RenderStats.dwDynamicLights));
    drawText(0.05f, 0.15f, white, text);

    ++m_nFrameCount;
    const std::uint32_t ticks = TickCount();
    // The first frame only starts the interval, and m_fFps keeps its last value until more than
    // 250 ticks have passed. For example, 20 frames in 300 ticks gives 66.67. Unsigned subtraction
    // keeps the interval right across a tick-count wrap.
    if (m_dwFpsTime == 0) {
        m_dwFpsTime = ticks;
    } else if (ticks - m_dwFpsTime > 250) {
        m_fFps = float(double(m_nFrameCount) * 1000.0 / double(ticks - m_dwFpsTime));
        m_nFrameCount = 0;
        m_dwFpsTime = ticks;
    }
    drawText(0.5f, 0.95f, 0xFF00FF00, format("%3.2f FPS", m_fFps));
    // The overlay lands on the back buffer after EndScene and before the present, so the presented
    // frame is whole.
    DrawOverlayLines(m_pContext, overlay);
    if (present)
        Present();
}

// Redraws one pane: GDI fills its background and grid, depth is cleared, and its scene renders.
// Then either texts and frames go on the back buffer followed by a full present, or only the
// pane's rectangle is copied to the front buffer and the texts are drawn on the window image.
void CSceneView::RenderPane(int i) {
    if (i < 0 || i > 3 || !m_panes[i].bEnabled || !m_pContext)
        return;
    ComPtr<IDirect3DDevice7> device(m_pContext->GetDevice());
    if (!device)
        return;
    ViewPane& pane = m_panes[i];
    const std::uint32_t flags = BuildViewFlags(true);
    ComPtr<IDirectDrawSurface7> back(m_pContext->GetBackBuffer(0));
    if (!back)
        return;
    D3DVIEWPORT7 saved{};
    device->GetViewport(&saved);
    if (m_pScene) {
        {
            SurfaceDC dc(back.get());
            if (dc.handle()) {
                GdiDC::fromHandle(dc.handle())->FillSolidRect(pane.rcView, m_hBackBrush);
                if (m_bGrid)
                    DrawGrid(dc.handle(), pane);
            }
        }
        // Depth is cleared over the whole target. The other panes' colours stay as drawn.
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        RenderPaneScene(device.get(), flags, i);
    }
    device->SetViewport(&saved);

    const bool gdiDuringScene =
        !m_pDDCaps || !(m_pDDCaps->m_ddcapsDriver.dwCaps2 & DDCAPS2_NO2DDURING3DSCENE);
    const std::string moduleName = m_pScene && m_nModuleDisplay != 0 ? m_pScene->GetCurrentModuleName() : "";
    if (gdiDuringScene) {
        SurfaceDC dc(back.get());
        if (dc.handle()) {
            DrawPaneTexts(dc.handle(), i, true, 10);
            DrawPaneFrames(-1, dc.handle());
        }
        // The DC is handed back before Present uses the surface.
        dc.release();
        Present();
    } else {
        ComPtr<IDirectDrawSurface7> front(m_pContext->GetFrontBuffer());
        RECT source = pane.rcView;
        RECT dest = pane.rcView; // the front buffer is this window's own image: no screen offset
        // Only this pane's rectangle is copied, so the other panes on the front buffer stay as
        // they were.
        if (front)
            front->Blt(&dest, back.get(), &source, DDBLT_WAIT, nullptr);
        front.reset();
        back.reset();
        HDC hdc = GetWindowDC();
        if (hdc) {
            // Passing false writes the FOV in this pane at 400 across and 10 down. The back-buffer
            // path writes it 10 across and 30 down, and only in the active pane.
            DrawPaneTexts(hdc, i, false, 400);
            DrawPaneFrames(m_nActivePane, hdc);
            ReleaseWindowDC(hdc);
        }
    }
}

void CSceneView::DrawPaneTexts(HDC hdc, int i, bool fovAtActiveOnly, int fovOffsetX) {
    GdiDC* dc = GdiDC::fromHandle(hdc);
    if (!dc)
        return;
    const ViewPane& pane = m_panes[i];
    dc->SetTextColor(kTextColour);
    dc->SetBkMode(TRANSPARENT);
    dc->SelectFont(paneTitleFont());
    dc->TextOut(pane.rcFrame.left + 10, pane.rcFrame.top + 10, ProjectionName(pane.nProjection));
    // The FOV appears only while m_nMouseMode is 4.
    if (m_nMouseMode == 4 && (!fovAtActiveOnly || i == m_nActivePane)) {
        const std::string fov = format("FOV : %3.2f", m_fFOV);
        if (fovAtActiveOnly)
            dc->TextOut(pane.rcFrame.left + fovOffsetX, pane.rcFrame.top + 30, fov);
        else
            dc->TextOut(pane.rcFrame.left + fovOffsetX, pane.rcFrame.top + 10, fov);
    }
    if (m_pScene && m_nModuleDisplay != 0)
        dc->TextOut(pane.rcFrame.left + 10, pane.rcView.top + 45,
                    "Curr. Mod. : " + m_pScene->GetCurrentModuleName());
}

void CSceneView::RenderPaneScene(IDirect3DDevice7* device, std::uint32_t viewFlags, int i) {
    if (i < 0 || i > 3 || !device || !m_pScene)
        return;
    ViewPane& pane = m_panes[i];
    if (!pane.bEnabled)
        return;
    const int width = pane.rcView.right - pane.rcView.left, height = pane.rcView.bottom - pane.rcView.top;
    if (width <= 0 || height <= 0)
        return; // a pane without area has nothing to draw into
    // The result takes the view-wide bits from viewFlags, every other bit from the pane, and then
    // the projection's bit.
    const std::uint32_t flags =
        ((viewFlags & kViewWideBits) | (pane.dwFlags & ~kViewWideBits)) | projectionBit(pane.nProjection);
    const bool ortho = IsOrthographic(pane.nProjection);
    float camera[3] = {pane.vEye[0], pane.vEye[1], pane.vEye[2]};
    const float* bmin = m_pScene->m_vBoxMin;
    const float* bmax = m_pScene->m_vBoxMax;
    // An orthographic camera is moved 10000 units outside the scene's box along the viewing axis,
    // and its other coordinates come from the pane's eye.
    switch (pane.nProjection) {
    case PROJ_FRONT:
        camera[2] = bmin[2] - 10000;
        break;
    case PROJ_REAR:
        camera[2] = bmax[2] + 10000;
        break;
    case PROJ_LEFT:
        camera[0] = bmin[0] - 10000;
        break;
    case PROJ_RIGHT:
        camera[0] = bmax[0] + 10000;
        break;
    case PROJ_TOP:
        camera[1] = bmin[1] - 10000;
        break;
    case PROJ_BOTTOM:
        camera[1] = bmax[1] + 10000;
        break;
    default:
        break;
    }

    // After a lost surface, the context is restored and the scene begun again. On any other
    // result, success included, the scene is ended and begun once more.
    const HRESULT begun = device->BeginScene();
    if (begun == DDERR_SURFACELOST) {
        if (m_pContext)
            m_pContext->Restore();
        device->BeginScene();
    } else {
        device->EndScene();
        device->BeginScene();
    }
    m_pScene->BeginRender(flags);
    float savedCamera[3];
    // The scene's own camera position is swapped out only for Render and is put back before
    // EndRender, so later panes and game mode see the original position.
    std::copy(m_pScene->m_vCameraPos, m_pScene->m_vCameraPos + 3, savedCamera);
    if (ortho)
        std::copy(camera, camera + 3, m_pScene->m_vCameraPos);

    // The viewport covers exactly the pane's view rectangle, with depth from 0 to 1.
    const D3DVIEWPORT7 viewport{
        DWORD(pane.rcView.left), DWORD(pane.rcView.top), DWORD(width), DWORD(height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &pane.matView);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, m_pMatrixStack ? m_pMatrixStack->GetTop() : &identity);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &pane.matProj);
    device->SetRenderState(D3DRENDERSTATE_FILLMODE,
                           (pane.dwFlags & RF_WIREFRAME) ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    device->SetRenderState(D3DRENDERSTATE_LOCALVIEWER, pane.nProjection == PROJ_PERSPECTIVE ? TRUE : FALSE);
    // The start states come last, after the transforms and fill mode, right before Render.
    SetPaneStartStates(device);

    m_pScene->Render(flags);
    if (ortho)
        std::copy(savedCamera, savedCamera + 3, m_pScene->m_vCameraPos);
    m_pScene->EndRender(flags);
    device->EndScene();
}

// Only orthographic panes get a grid. The view's corners map to world coordinates, and failing
// either mapping draws nothing. Lines come from GridLines on the two axes the projection shows.
void CSceneView::DrawGrid(HDC hdc, ViewPane& pane) {
    GdiDC* dc = GdiDC::fromHandle(hdc);
    if (!dc || !IsOrthographic(pane.nProjection))
        return;
    float A[3] = {float(pane.rcView.left), float(pane.rcView.top), 0};
    float B[3] = {float(pane.rcView.right), float(pane.rcView.bottom), 0};
    if (!ScreenToWorld(pane, A) || !ScreenToWorld(pane, B))
        return;
    const view::GridAxes axes = view::GridAxesOf(pane.nProjection);
    const int hAxis = axes.nHorizontal, vAxis = axes.nVertical;
    // a1 and a2 come from the left and right edges, b1 and b2 from the top and bottom.
    const float a1 = A[hAxis], a2 = B[hAxis], b1 = A[vAxis], b2 = B[vAxis];
    const float factor = view::GridFactor(a2 - a1, b2 - b1, m_fGridSpacingX, m_fGridSpacingY);
    if (factor <= 0)
        return; // no usable step (a spacing of 0 or less, or a pane without area)

    QPainter& p = dc->painter();
    p.save();
    // Lines just outside the pane (the first step rounds toward zero) stay out of the neighbours.
    p.setClipRect(QRect(QPoint(pane.rcView.left, pane.rcView.top),
                        QPoint(pane.rcView.right - 1, pane.rcView.bottom - 1)));
    dc->SetBkMode(TRANSPARENT);
    dc->SelectPen(m_hGridHiPen.nStyle, m_hGridHiPen.nWidth, m_hGridHiPen.crColor);
    dc->SelectFont(m_hGridFont);
    // A label is drawn only whole, clear of the pane's title and module line and of the labels
    // drawn before it: a label cut at the pane's edge or written over other text reads as a
    // different number.
    const view::LabelBox paneBox{pane.rcView.left, pane.rcView.top, pane.rcView.right, pane.rcView.bottom};
    const std::string fov = format("FOV : %3.2f", m_fFOV);
    const std::string module = m_pScene && m_nModuleDisplay != 0 ? m_pScene->GetCurrentModuleName() : "";
    const std::vector<view::LabelBox> reserved = paneTextBoxes(
        pane, m_nMouseMode == 4 ? &fov : nullptr, m_pScene && m_nModuleDisplay != 0 ? &module : nullptr);
    const std::vector<view::GridLine> columns =
        view::GridLines(a1, a2, m_fGridSpacingX * factor, pane.rcView.left, pane.rcView.right);
    const std::vector<view::GridLine> rows =
        view::GridLines(b1, b2, m_fGridSpacingY * factor, pane.rcView.top, pane.rcView.bottom);
    // Every line first, every label after them: a line that falls on the label row would
    // otherwise strike the labels drawn before it out ("-32000" would read as "32000").
    for (const view::GridLine& line : columns) {
        dc->MoveTo(line.nScreen, pane.rcView.top);
        dc->LineTo(line.nScreen, pane.rcView.bottom);
    }
    for (const view::GridLine& line : rows) {
        dc->MoveTo(pane.rcView.left, line.nScreen);
        dc->LineTo(pane.rcView.right, line.nScreen);
    }
    // Numbers stand a space apart at least, as words do: closer, "0" beside "1048576000"
    // reads as one number.
    std::vector<view::LabelBox> drawn;
    // Labels of both axes share one drawn list. Each new label must stand a space width from it
    // and 2 pixels from the pane's own texts.
    const int apart = QFontMetrics(m_hGridFont).horizontalAdvance(QLatin1Char(' '));
    // The labels of one axis along one edge of the pane, in the font selected now. The
    // baseline stands far enough in for the font's ascent: a taller font than the default would
    // otherwise put every label's top outside the pane. Turned a quarter, the text runs up the
    // pane, its ascent to the left of the baseline.
    auto drawLabels = [&](const std::vector<view::GridLine>& lines, int edge, bool turned) {
        // Metrics come from the font the painter holds now, so row labels are measured in
        // m_hVertFont.
        const QFontMetrics metrics(p.font());
        const int baseline = view::GridLabelBaseline(edge, metrics.ascent());
        char label[32];
        for (const view::GridLine& line : lines) {
            if (!line.bLabelled)
                continue;
            std::snprintf(label, sizeof label, "%d", line.nValue);
            const int half = metrics.horizontalAdvance(QString::fromLatin1(label)) / 2;
            // A turned label spans ascent to the left and descent to the right of its baseline,
            // and half its width above and below its line. An upright label spans half its width
            // on either side of the line.
            const view::LabelBox box =
                turned ? view::LabelBox{baseline - metrics.ascent(), line.nScreen - half - 1,
                                        baseline + metrics.descent(), line.nScreen + half}
                       : view::LabelBox{line.nScreen - half, baseline - metrics.ascent(),
                                        line.nScreen + half + 1, baseline + metrics.descent()};
            if (!view::GridLabelFits(box, paneBox, reserved, 2) ||
                !view::GridLabelFits(box, paneBox, drawn, apart))
                continue;
            view::TextOutCentredBaseline(*dc, turned ? baseline : line.nScreen,
                                         turned ? line.nScreen : baseline, label, turned);
            drawn.push_back(box);
        }
    };
    // Column labels go along the top in the grid font and are drawn first, so row labels along the
    // left give way to them.
    drawLabels(columns, pane.rcView.top, false);
    dc->SelectFont(m_hVertFont);
    drawLabels(rows, pane.rcView.left, true);
    // This returns the painter to the state saved at the start, clip rectangle included.
    p.restore();
}

void CSceneView::DrawPaneFrames(int pane, HDC hdc) {
    // When maximized, a request for another pane makes the highest-numbered enabled pane active.
    // For example, with panes 0 and 3 enabled, pane 3 is chosen.
    if (m_bMaximized && pane != m_nActivePane) {
        for (int i = 3; i >= 0; --i) {
            if (m_panes[i].bEnabled) {
                m_nActivePane = i;
                pane = i;
                break;
            }
        }
    }
    if (pane == -1)
        pane = m_nActivePane;
    if (pane < 0 || pane > 3)
        return;
    const bool windowDC = hdc == nullptr;
    if (windowDC)
        hdc = GetWindowDC();
    GdiDC* dc = GdiDC::fromHandle(hdc);
    // The active pane only has its own edge raised again. Choosing another pane redraws every
    // enabled frame and makes that pane active, even when no DC could be had.
    if (pane == m_nActivePane) {
        if (dc)
            view::DrawEdge(*dc, m_panes[pane].rcFrame, view::Edge::Raised);
    } else {
        if (dc)
            for (int i = 0; i < 4; ++i)
                if (m_panes[i].bEnabled)
                    view::DrawEdge(*dc, m_panes[i].rcFrame,
                                   i == pane ? view::Edge::Raised : view::Edge::Sunken);
        m_nActivePane = pane;
    }
    // Only a window DC taken here is handed back, and handing it back shows the image.
    if (windowDC && hdc)
        ReleaseWindowDC(hdc);
}

void CSceneView::DrawRulerMarks(HDC hdc, int x, int y) {
    const bool windowDC = hdc == nullptr;
    if (windowDC)
        hdc = GetWindowDC();
    GdiDC* dc = GdiDC::fromHandle(hdc);
    int oldRop = R2_COPYPEN;
    if (dc) {
        // A white XOR pen makes a second stroke over the same line erase the first.
        dc->SelectPen(PS_SOLID, 1, 0xFFFFFF);
        oldRop = dc->SetROP2(R2_XORPEN);
    }
    for (int i = 0; i < 4; ++i) {
        ViewRuler& ruler = m_rulers[i];
        const bool vertical = i == 0 || i == 2; // left and right rulers follow y
        const RECT& s = ruler.rcScale;
        auto inside = [&](int at) {
            return vertical ? (at > s.top && at < s.bottom) : (at > s.left && at < s.right);
        };
        auto drawMark = [&](int at) {
            if (!dc)
                return;
            if (vertical) {
                dc->MoveTo(s.left, at);
                dc->LineTo(s.right, at);
            } else {
                dc->MoveTo(at, s.top);
                dc->LineTo(at, s.bottom);
            }
        };
        // The old mark is erased before nMark moves. Marks strictly inside the scale are drawn,
        // and nMark is updated even for disabled rulers.
        if (ruler.bEnabled && inside(ruler.nMark))
            drawMark(ruler.nMark);
        ruler.nMark = vertical ? y : x;
        if (ruler.bEnabled && inside(ruler.nMark))
            drawMark(ruler.nMark);
    }
    if (dc)
        dc->SetROP2(oldRop);
    if (windowDC && hdc)
        ReleaseWindowDC(hdc);
}
