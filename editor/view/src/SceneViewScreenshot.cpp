// View > Save Screenshot: the level drawn from the game pane's camera into a target of the
// chosen size, then written as a bitmap.

#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/ScreenshotDlg.h>
#include <memory>
#include <platform/Prompts.h>
#include <scene/RenderFlags.h>
#include <scene/SceneProfile.h>
#include <scene/level/ScreenshotBitmap.h>
#include <scene/level/ZorScene2.h>
#include <uikit/QxFileDialogEx.h>
#include <view/SceneView.h>

namespace {

// Bits per pixel handed to the disk writer, indexed by the dialog's colour-depth choice clamped to
// 0..4. For example, choice 3 gives 24, and an out-of-range choice of 7 is clamped to 4 and gives
// 32.
constexpr std::uint32_t kScreenshotDepths[] = {1, 8, 16, 24, 32};

// Deleter that releases one reference of a COM interface, so every ComPtr in OnSaveScreenshot
// gives back what it holds on each early return.
struct ComRelease {
    template <typename T> void operator()(T* p) const {
        if (p)
            p->Release();
    }
};
// Owning pointer for one COM reference; it is released when the pointer leaves scope.
template <typename T> using ComPtr = std::unique_ptr<T, ComRelease>;

// The render states a screenshot sets, read before and written back after, so the panes draw
// on as they were set up.
class SavedRenderStates {
public:
    SavedRenderStates(IDirect3DDevice7* device, std::initializer_list<D3DRENDERSTATETYPE> states)
        : m_device(device) {
        // Only states the device could report (a zero result) are recorded, so a state whose read
        // failed is never written back with an invented value.
        for (D3DRENDERSTATETYPE state : states) {
            DWORD value = 0;
            if (m_device->GetRenderState(state, &value) == 0)
                m_saved.push_back({state, value});
        }
    }
    // Writes each recorded value back when the object leaves scope, whether or not the render in
    // between succeeded.
    ~SavedRenderStates() {
        for (const auto& [state, value] : m_saved)
            m_device->SetRenderState(state, value);
    }
    // Copying is disabled, so the recorded states are written back by exactly one object.
    SavedRenderStates(const SavedRenderStates&) = delete;
    SavedRenderStates& operator=(const SavedRenderStates&) = delete;

private:
    // Device the states are read from and written back to; the caller keeps it alive for this
    // object's lifetime.
    IDirect3DDevice7* m_device;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> m_saved;
};

} // namespace

// ---- Screenshots ----------------------------------------------------------------------------

bool CSceneView::RenderScreenshot(IDirect3DDevice7* device, std::uint32_t width, std::uint32_t height) {
    if (!device || !m_pScene)
        return false;
    // The base flag is complete scene or interactive; the view's lighting, texturing and
    // visibility switches then add their bits.
    std::uint32_t flags = m_bCompleteScene ? RF_COMPLETESCENE : RF_INTERACTIVE;
    if (m_bFullLighting)
        flags |= RF_FULLLIGHTING;
    if (m_bFullTexturing)
        flags |= RF_FULLTEXTURING;
    if (m_bVisibilityChecks)
        flags |= RF_VISIBILITYCHECKS;
    const std::pair<int, std::uint32_t> filters[] = {{FILTER_MODULES, RF_HIDEMODULES},
                                                     {FILTER_OBJECTS, RF_HIDEOBJECTS},
                                                     {FILTER_DYNAMICLIGHTS, RF_HIDEDYNAMICLIGHTS},
                                                     {FILTER_STATICLIGHTS, RF_HIDESTATICLIGHTS},
                                                     {FILTER_SOUNDS, RF_HIDESOUNDS},
                                                     {FILTER_GENERATORS, RF_HIDEGENERATORS}};
    // A filter box whose state is exactly 1 adds its hide bit. Any other state leaves that kind of
    // item drawn in the picture.
    for (const auto& [box, bit] : filters)
        if (GetFilterState(box) == 1)
            flags |= bit;

    // A target the user let go on without a depth buffer has only its colour cleared.
    HRESULT cleared = device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x40404040, 1.0f, 0);
    if (cleared == D3DERR_ZBUFFER_NOTPRESENT)
        cleared = device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40404040, 1.0f, 0);
    // Any clear failure other than the missing depth buffer ends the render before BeginScene, so
    // no EndScene is owed.
    if (cleared != 0)
        return false;
    const HRESULT begun = device->BeginScene();
    if (begun != 0) {
        // A lost surface gets all surfaces restored, but this screenshot still fails. The
        // DirectDraw reference fetched for the restore is released at once.
        if (begun == DDERR_SURFACELOST && m_pContext)
            if (IDirectDraw7* dd = m_pContext->GetDirectDraw()) {
                dd->RestoreAllSurfaces();
                dd->Release();
            }
        return false;
    }
    // A copy of the game pane is given the perspective projection and a rectangle the size of the
    // picture. The game pane's own matrices therefore stay untouched, and the projection follows
    // the picture's proportions (for example 1024 by 768) rather than the pane's.
    ViewPane pane = m_gamePane;
    pane.nProjection = PROJ_PERSPECTIVE;
    pane.rcView = RECT{0, 0, LONG(width), LONG(height)};
    SetupProjection(pane);
    SetupViewMatrix(pane);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &pane.matView);
    // The world transform is the top of the view's matrix stack, or identity when the view has no
    // stack.
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, m_pMatrixStack ? m_pMatrixStack->GetTop() : &identity);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &pane.matProj);

    const platform::Profile& profile = SceneProfile();
    // Each value comes from the RenderSettings section of the scene profile, with the given
    // fallback when the entry is absent.
    auto setting = [&](const char* name, int fallback) {
        return DWORD(profile.GetProfileInt("RenderSettings", name, fallback));
    };
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, m_bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    device->SetRenderState(D3DRENDERSTATE_EDGEANTIALIAS, setting("AntiAliasEdges", 0));
    device->SetRenderState(D3DRENDERSTATE_ANTIALIAS, setting("AntiAliasFull", 0));
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, setting("BackFaceCulling", 2));
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, setting("ZBuffer", 2));
    // Depth writes are switched on whatever the profile says.
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ZFUNC, setting("ZFunc", 4));
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, setting("SpecularHighlights", 1));
    device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, setting("Dithering", 1));
    device->SetRenderState(D3DRENDERSTATE_EXTENTS, 1);
    // Alpha test keeps only pixels whose alpha is 16 or more; those are blended over what lies
    // behind them by source alpha.
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 16);
    device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_pScene->Render(flags | RF_INTERACTIVE);
    // The caller treats false as a failed picture and saves nothing.
    return device->EndScene() == 0;
}

void CSceneView::OnSaveScreenshot() {
    if (!m_pScene)
        return;
    dialogs::CScreenshotDlg parameters(this);
    // The picture the game pane shows is the size offered first.
    parameters.m_dwWidth = std::uint32_t(std::max<LONG>(0, m_gamePane.rcView.right - m_gamePane.rcView.left));
    parameters.m_dwHeight =
        std::uint32_t(std::max<LONG>(0, m_gamePane.rcView.bottom - m_gamePane.rcView.top));
    if (dialogs::RunModal(parameters) != IDOK)
        return;
    const std::uint32_t width = parameters.m_dwWidth, height = parameters.m_dwHeight;
    // Keeps the index inside the five entries of kScreenshotDepths.
    const int depthIndex = std::clamp(parameters.m_nColorDepth, 0, 4);
    ComPtr<IDirect3DDevice7> device(m_pContext ? m_pContext->GetDevice() : nullptr);
    if (!device) {
        AfxMessageBox("Internal error ! Could not get 3D Device !", MB_OK);
        return;
    }
    // m_pContext cannot be null here, because the device was just obtained through it.
    ComPtr<IDirectDraw7> dd(m_pContext->GetDirectDraw());
    if (!dd) {
        AfxMessageBox("Internal error ! Could not get DirectDraw !", MB_OK);
        return;
    }
    IDirectDrawSurface7* previousRaw = nullptr;
    if (device->GetRenderTarget(&previousRaw) != 0 || !previousRaw) {
        AfxMessageBox("Internal error ! Could not get Render Target !", MB_OK);
        return;
    }
    ComPtr<IDirectDrawSurface7> previous(previousRaw);
    // Description of the panes' target, so the screenshot surface gets the same pixel format.
    // dwSize must be filled in before the call.
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (previous->GetSurfaceDesc(&desc) != 0) {
        AfxMessageBox("Internal error ! Could not get surface description of render target surface !", MB_OK);
        return;
    }
    desc.dwWidth = width;
    desc.dwHeight = height;
    // Only caps, size and pixel format are honoured. Other fields copied from the panes' target,
    // such as its pitch, are ignored.
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    // Offscreen surface with the 3D-device cap, so SetRenderTarget can accept it.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7* targetRaw = nullptr;
    if (dd->CreateSurface(&desc, &targetRaw, nullptr) != 0 || !targetRaw) {
        AfxMessageBox("Internal error ! Could not create screenshot render target !", MB_OK);
        return;
    }
    ComPtr<IDirectDrawSurface7> target(targetRaw);

    // The depth surface keeps the picture's size from desc, but its caps and pixel-format flags
    // are replaced.
    DDSURFACEDESC2 depthDesc = desc;
    depthDesc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    depthDesc.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    IDirectDrawSurface7* depthRaw = nullptr;
    // Answering Yes goes on with no depth buffer; the first clear in RenderScreenshot then falls
    // back to clearing colour only.
    if (dd->CreateSurface(&depthDesc, &depthRaw, nullptr) != 0 || !depthRaw) {
        if (AfxMessageBox(
                "Internal error ! Could not create screenshot ZBuffer target !\r\nContinue without ZBuffer ?",
                MB_YESNO) != IDYES)
            return;
    } else {
        ComPtr<IDirectDrawSurface7> depth(depthRaw);
        // The question is asked only when attaching fails. This block's own reference to the depth
        // surface is released at its end either way.
        if (target->AddAttachedSurface(depth.get()) != 0 &&
            AfxMessageBox(
                "Internal error ! Could not attach ZBuffer to screenshot target !\r\nContinue without "
                "ZBuffer ?",
                MB_YESNO) != IDYES)
            return;
    }
    // The panes' viewport is kept before the target changes: setting a render target resets the
    // viewport to the whole target, and the panes' clear goes by the viewport they left.
    D3DVIEWPORT7 savedViewport{};
    device->GetViewport(&savedViewport);
    if (device->SetRenderTarget(target.get(), 0) != 0) {
        AfxMessageBox("Internal error ! Could not set screenshot render target !", MB_OK);
        return;
    }
    D3DVIEWPORT7 viewport = savedViewport;
    // Only the origin and size change; the remaining fields of the saved viewport are kept.
    viewport.dwX = viewport.dwY = 0;
    viewport.dwWidth = width;
    viewport.dwHeight = height;
    device->SetViewport(&viewport);
    bool rendered = false;
    {
        // The inner block writes these states back as it closes, before the panes' target is
        // restored.
        SavedRenderStates states(
            device.get(), {D3DRENDERSTATE_FILLMODE, D3DRENDERSTATE_EDGEANTIALIAS, D3DRENDERSTATE_ANTIALIAS,
                           D3DRENDERSTATE_CULLMODE, D3DRENDERSTATE_ZENABLE, D3DRENDERSTATE_ZWRITEENABLE,
                           D3DRENDERSTATE_ZFUNC, D3DRENDERSTATE_SPECULARENABLE, D3DRENDERSTATE_DITHERENABLE,
                           D3DRENDERSTATE_EXTENTS, D3DRENDERSTATE_ALPHABLENDENABLE,
                           D3DRENDERSTATE_ALPHATESTENABLE, D3DRENDERSTATE_ALPHAREF, D3DRENDERSTATE_ALPHAFUNC,
                           D3DRENDERSTATE_SRCBLEND, D3DRENDERSTATE_DESTBLEND});
        rendered = RenderScreenshot(device.get(), width, height);
    }
    // The panes get their own target back before anything is saved: the save dialog lets the
    // window repaint, and the panes would otherwise draw over the picture (and miss the screen).
    // The screenshot target keeps what was drawn into it, and nothing else draws there now.
    device->SetRenderTarget(previous.get(), 0);
    device->SetViewport(&savedViewport);
    // A picture whose clear or scene failed is not a picture of the level: nothing is saved, and
    // the user is told so.
    if (!rendered) {
        AfxMessageBox("Internal error ! Could not render the screenshot !", MB_OK);
        return;
    }
    // When a module supplies a writer, it receives the surface, size and bit depth, and no file
    // dialog is shown.
    if (g_pfnWriteSurfaceToDisk) {
        g_pfnWriteSurfaceToDisk(target.get(), width, height, kScreenshotDepths[depthIndex]);
        return;
    }
    // Without a writer, the user picks a .bmp path. The chosen colour depth is not passed along on
    // this path.
    uikit::CQxFileDialogEx save(FALSE, "bmp", "*.bmp", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER,
                                "Windows or OS/2 Bitmap (*.bmp)|*.bmp||", this);
    if (save.DoModal() == IDOK) {
        std::string error;
        // The error text is shown only when saving fails and a message came back.
        if (!SaveSurfaceAsBitmap(target.get(), save.GetPathName(), &error) && !error.empty())
            AfxMessageBox(error, MB_OK);
    }
}
