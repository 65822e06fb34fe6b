// The view's texturing and polygon commands (planar mapping, UV shift, scale and rotation,
// normal and flag flips, adding, replacing and pruning textures, untextured and similar
// polygons), the Object menu's import and export, and screenshots.

#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <cstdio>
#include <dialogs/ModalRunner.h>
#include <dialogs/ReplaceTexturesDlg.h>
#include <dialogs/ResourceFileDialog.h>
#include <dialogs/RotateUVDlg.h>
#include <dialogs/ScreenshotDlg.h>
#include <dialogs/TexOpDlg.h>
#include <memory>
#include <platform/CmdUI.h>
#include <platform/Prompts.h>
#include <scene/RenderFlags.h>
#include <scene/SceneProfile.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/SceneTexturing.h>
#include <scene/level/ScreenshotBitmap.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <uikit/QxFileDialogEx.h>
#include <view/SceneView.h>

namespace {

// Command ids wired up in RegisterTexturingCommands. OnUpdateTexturingOps compares ui->m_nID
// against ID_ASSIGN_TEXTURE and ID_FLIP_NORMALS, so those two must stay distinct from the others.
constexpr UINT ID_ASSIGN_TEXTURE = 32954;
constexpr UINT ID_SCALE_UV = 32957;
constexpr UINT ID_SHIFT_UV = 32958;
constexpr UINT ID_ROTATE_UV = 32959;
constexpr UINT ID_FLIP_NORMALS = 32961;
constexpr UINT ID_FLIP_TRANSPARENCY = 32962;
constexpr UINT ID_FLIP_DOUBLESIDED = 32963;
constexpr UINT ID_FLIP_VISIBILITY = 32964;
constexpr UINT ID_FLIP_LIGHTFX = 32965;
constexpr UINT ID_ADD_TEXTURES = 32966;
constexpr UINT ID_REPLACE_TEXTURE = 32932;
constexpr UINT ID_DELETE_UNUSED_TEXTURES = 32968;
constexpr UINT ID_FIND_UNTEXTURED = 32979;
constexpr UINT ID_SELECT_SIMILAR = 32981;
constexpr UINT ID_SAVE_SCREENSHOT = 32822;
constexpr UINT ID_OBJECT_IMPORT = 32814;
constexpr UINT ID_OBJECT_EXPORT = 32785;

// Bit depths for the module writer, picked by the dialog's colour-depth index after clamping to
// 0..4; index 1 gives 8 bits.
constexpr std::uint32_t kScreenshotDepths[] = {1, 8, 16, 24, 32};

// Releases the single COM reference a ComPtr holds when it goes out of scope, so each early return
// in OnSaveScreenshot frees what was fetched so far.
struct ComRelease {
    template <typename T> void operator()(T* p) const {
        if (p)
            p->Release();
    }
};
template <typename T> using ComPtr = std::unique_ptr<T, ComRelease>;

// The render states a screenshot sets, read before and written back after, so the panes draw
// on as they were set up.
class SavedRenderStates {
public:
    // Records the current value of each listed state. A state whose read does not return zero is
    // skipped and will not be restored.
    SavedRenderStates(IDirect3DDevice7* device, std::initializer_list<D3DRENDERSTATETYPE> states)
        : m_device(device) {
        for (D3DRENDERSTATETYPE state : states) {
            DWORD value = 0;
            if (m_device->GetRenderState(state, &value) == 0)
                m_saved.push_back({state, value});
        }
    }
    // Puts every recorded value back in list order when the screenshot's inner block closes.
    ~SavedRenderStates() {
        for (const auto& [state, value] : m_saved)
            m_device->SetRenderState(state, value);
    }
    // Not copyable, so only one object ever restores these states.
    SavedRenderStates(const SavedRenderStates&) = delete;
    SavedRenderStates& operator=(const SavedRenderStates&) = delete;

private:
    IDirect3DDevice7* m_device;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> m_saved;
};

} // namespace

// Nine polygon and UV commands share OnUpdateTexturingOps. Adding textures, deleting unused ones,
// screenshots, import and export only need a loaded scene.
void CSceneView::RegisterTexturingCommands() {
    auto sceneLoaded = [this](platform::ui::CCmdUI* ui) { ui->Enable(m_pScene != nullptr); };
    auto texturingOps = [this](platform::ui::CCmdUI* ui) { OnUpdateTexturingOps(ui); };
    onCommand(ID_ASSIGN_TEXTURE, [this] { OnAssignTexture(); });
    onCommand(ID_SCALE_UV, [this] { OnScaleUV(); });
    onCommand(ID_SHIFT_UV, [this] { OnShiftUV(); });
    onCommand(ID_ROTATE_UV, [this] { OnRotateUV(); });
    onCommand(ID_FLIP_NORMALS, [this] { OnFlipNormals(); });
    // Each flag command hands its own polygon-flag bit to OnFlipPolygonFlag, which applies it to
    // the selection.
    onCommand(ID_FLIP_TRANSPARENCY, [this] { OnFlipPolygonFlag(POLYFLAG_TRANSLUCENT); });
    onCommand(ID_FLIP_DOUBLESIDED, [this] { OnFlipPolygonFlag(POLYFLAG_DOUBLESIDED); });
    onCommand(ID_FLIP_VISIBILITY, [this] { OnFlipPolygonFlag(POLYFLAG_INVISIBLE); });
    onCommand(ID_FLIP_LIGHTFX, [this] { OnFlipPolygonFlag(POLYFLAG_NOLIGHTING); });
    for (UINT id : {ID_ASSIGN_TEXTURE, ID_SCALE_UV, ID_SHIFT_UV, ID_ROTATE_UV, ID_FLIP_NORMALS,
                    ID_FLIP_TRANSPARENCY, ID_FLIP_DOUBLESIDED, ID_FLIP_VISIBILITY, ID_FLIP_LIGHTFX})
        onUpdate(id, texturingOps);
    onCommand(ID_ADD_TEXTURES, [this] { OnAddTextures(); });
    onCommand(ID_REPLACE_TEXTURE, [this] { OnReplaceTexture(); });
    // Replacing is enabled only when the scene has a texture list holding at least one texture.
    onUpdate(ID_REPLACE_TEXTURE, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(m_pScene && m_pScene->m_pTextures && m_pScene->m_pTextures->Count() > 0);
    });
    onCommand(ID_DELETE_UNUSED_TEXTURES, [this] { OnDeleteUnusedTextures(); });
    onCommand(ID_FIND_UNTEXTURED, [this] { OnFindUntexturedPolygons(); });
    onCommand(ID_SELECT_SIMILAR, [this] { OnSelectSimilar(); });
    onUpdate(ID_SELECT_SIMILAR, [this](platform::ui::CCmdUI* ui) {
        const CSelectionItem* head = m_pScene ? m_pScene->m_pSelection : nullptr;
        // Select Similar needs at least one polygon and at least one object in the selection, plus
        // a current texture in the list.
        ui->Enable(head && head->CountOfType(SELITEM_POLYGON) && head->CountOfType(SELITEM_OBJECT) &&
                   m_pScene->m_pTextures && m_pScene->m_pTextures->m_pCurrent);
    });
    onCommand(ID_SAVE_SCREENSHOT, [this] { OnSaveScreenshot(); });
    onCommand(ID_OBJECT_IMPORT, [this] { OnImportObjects(); });
    onCommand(ID_OBJECT_EXPORT, [this] { OnObjectExport(); });
    for (UINT id :
         {ID_ADD_TEXTURES, ID_DELETE_UNUSED_TEXTURES, ID_SAVE_SCREENSHOT, ID_OBJECT_IMPORT, ID_OBJECT_EXPORT})
        onUpdate(id, sceneLoaded);
}

// With nothing selected, all nine commands are disabled. With polygons selected, all are enabled
// except Assign Texture, which also needs a current texture. With only objects selected, Flip
// Normals alone is enabled. For example, a selection of two objects and no polygons enables Flip
// Normals only.
void CSceneView::OnUpdateTexturingOps(platform::ui::CCmdUI* ui) {
    const CSelectionItem* head = m_pScene ? m_pScene->m_pSelection : nullptr;
    if (!head) {
        ui->Enable(false);
        return;
    }
    if (head->CountOfType(SELITEM_POLYGON)) {
        const bool needsTexture = ui->m_nID == ID_ASSIGN_TEXTURE;
        ui->Enable(!needsTexture || (m_pScene->m_pTextures && m_pScene->m_pTextures->m_pCurrent));
        return;
    }
    ui->Enable(ui->m_nID == ID_FLIP_NORMALS && head->CountOfType(SELITEM_OBJECT) != 0);
}

// Null when no scene is loaded, as well as when the scene has no texture list.
CZorTextureList* CSceneView::GetTextureList() const {
    return m_pScene ? m_pScene->m_pTextures : nullptr;
}

// Marks the level modified and schedules a repaint. Texture assignment and the UV dialogs end
// here.
void CSceneView::TexturingChanged() {
    SetModifiedFlag();
    update();
}

void CSceneView::OnAssignTexture() {
    if (!m_pScene)
        return;
    const CZorTextureList* list = GetTextureList();
    // Without a texture list or a current texture, the id passed on is 0.
    const std::uint32_t id = list && list->m_pCurrent ? list->m_pCurrent->m_dwId : 0;
    AssignPlanarTexture(*m_pScene, id);
    TexturingChanged();
}

// Shift and scale share their dialog; Cancel changes nothing and leaves the level unmodified.
void CSceneView::RunUVDialog(bool scale) {
    if (!m_pScene)
        return;
    dialogs::CTexOpDlg dialog(this);
    dialog.m_strCaption = scale ? "Scale UV" : "Shift UV";
    dialog.m_strPrompt = scale ? "Please specify UV Scaling Factor" : "Please specify UV Offset";
    dialog.m_strULabel = scale ? "U-Factor" : "U-Offset";
    dialog.m_strVLabel = scale ? "V-Factor" : "V-Offset";
    // The dialog opens on neutral values: factors of 1 for scale and offsets of 0 for shift.
    dialog.m_fU = dialog.m_fV = scale ? 1.0f : 0.0f;
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    if (scale)
        ScaleSelectedUV(*m_pScene, dialog.m_fU, dialog.m_fV);
    else
        ShiftSelectedUV(*m_pScene, dialog.m_fU, dialog.m_fV);
    TexturingChanged();
}

void CSceneView::OnScaleUV() {
    RunUVDialog(true);
}
void CSceneView::OnShiftUV() {
    RunUVDialog(false);
}

void CSceneView::OnRotateUV() {
    if (!m_pScene)
        return;
    dialogs::CRotateUVDlg dialog(this);
    // The dialog opens with the centre at 0.5, 0.5, an angle of 0 and a clockwise direction.
    dialog.m_fCentreU = dialog.m_fCentreV = 0.5f;
    dialog.m_fAngle = 0;
    dialog.m_nDirection = dialogs::CRotateUVDlg::Clockwise;
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    RotateSelectedUV(*m_pScene, dialog.m_fCentreU, dialog.m_fCentreV, dialog.m_fAngle, dialog.m_nDirection);
    TexturingChanged();
}

void CSceneView::OnFlipNormals() {
    if (!m_pScene)
        return;
    // Marks the level modified but does not call update(), unlike TexturingChanged.
    FlipSelectedNormals(*m_pScene);
    SetModifiedFlag();
}

void CSceneView::OnFlipPolygonFlag(std::uint32_t bit) {
    if (!m_pScene)
        return;
    FlipSelectedPolygonFlag(*m_pScene, bit);
    SetModifiedFlag();
}

void CSceneView::OnAddTextures() {
    if (!m_pScene)
        return;
    // The game folder is empty when no source is set. It is used both by the dialog and to shorten
    // the chosen paths.
    const std::string gameFolder = m_gameFolderSource ? m_gameFolderSource() : std::string();
    dialogs::CResourceFileDialog dialog(true, gameFolder, this);
    // A cancelled dialog adds nothing.
    if (dialog.DoModal() != IDOK)
        return;
    // The list is created on the first add, so a scene without textures can receive some.
    if (!m_pScene->m_pTextures)
        m_pScene->m_pTextures = new CZorTextureList();
    // Each name is taken by copy because StripGraphicsFolder rewrites it. A path reduced to
    // nothing is skipped, and the rest are added with TEXTURE_NEXT_ID.
    for (std::string name : dialog.GetPathNames()) {
        dialogs::StripGraphicsFolder(name, gameFolder);
        if (!name.empty())
            m_pScene->m_pTextures->Add(name, TEXTURE_NEXT_ID);
    }
    // Surfaces are built only when a device is available. The reference GetDevice hands back is
    // released right after.
    if (IDirect3DDevice7* device = m_pContext ? m_pContext->GetDevice() : nullptr) {
        m_pScene->m_pTextures->CreateSurfaces(device);
        device->Release();
    }
    SetModifiedFlag();
    RefreshItemBars();
}

void CSceneView::OnReplaceTexture() {
    if (!m_pScene || !m_pScene->m_pTextures)
        return;
    const std::string gameFolder = m_gameFolderSource ? m_gameFolderSource() : std::string();
    dialogs::CReplaceTexturesDlg dialog(this, m_pScene->m_pTextures, gameFolder);
    // The dialog's result is not checked; surfaces are rebuilt either way, so any replaced file
    // gets its surface.
    dialogs::RunModal(dialog);
    if (IDirect3DDevice7* device = m_pContext ? m_pContext->GetDevice() : nullptr) {
        m_pScene->m_pTextures->CreateSurfaces(device);
        device->Release();
    }
    // Only a texture taken from another file changes the level; closing the dialog without
    // replacing anything leaves it unmodified.
    if (dialog.m_nReplaced > 0)
        SetModifiedFlag();
    RenderAll(true, 0, true);
}

void CSceneView::OnDeleteUnusedTextures() {
    if (!m_pScene)
        return;
    // The count is zero when the scene has no texture list. The scene's shapes decide which
    // textures count as used.
    const std::uint32_t removed =
        m_pScene->m_pTextures ? RemoveUnusedTextures(m_pScene->m_pTextures, m_pScene->m_pShapes) : 0;
    char text[64];
    // 64 bytes hold the text with any 32-bit count, which is at most ten digits.
    std::snprintf(text, sizeof text, "%u Textures removed.", removed);
    MessageBoxA(GetSafeHwnd(), removed ? text : "There are no unused textures.", "Remove unused textures",
                MB_OK);
    // The level is marked modified whatever the count, including zero.
    SetModifiedFlag();
    RefreshItemBars();
}

void CSceneView::OnFindUntexturedPolygons() {
    if (!m_pScene)
        return;
    // Counting untextured polygons leaves the modified flag alone; only the item bars are
    // refreshed.
    const std::uint32_t found = m_pScene->FindUntexturedPolygons();
    char text[64];
    std::snprintf(text, sizeof text, "%u untextured polys in scene !", found);
    MessageBoxA(GetSafeHwnd(), found ? text : "All polygons are textured !", "Find untextured polys", MB_OK);
    RefreshItemBars();
}

void CSceneView::OnSelectSimilar() {
    if (!m_pScene)
        return;
    // The busy flag stays set while the selection is torn down and rebuilt, and is cleared before
    // the redraw.
    m_pScene->m_bBusy = 1;
    CZorPolygon2* polygon = nullptr;
    CZorObject2* owner = nullptr;
    std::vector<CZorObject2*> objects;
    for (CSelectionItem* node = m_pScene->m_pSelection; node; node = node->m_pNext) {
        // Only the first selected polygon and its owner serve as the pattern, while every selected
        // object is collected.
        if (node->GetType() == SELITEM_POLYGON && !polygon) {
            polygon = static_cast<CZorPolygon2*>(node->m_pItem);
            owner = node->GetOwner();
        } else if (node->GetType() == SELITEM_OBJECT) {
            objects.push_back(static_cast<CZorObject2*>(node->m_pItem));
        }
    }
    // The pattern and objects are read out before the selection is deleted. The polygon may still
    // be null, although the update handler enables this command only with one selected. An empty
    // object list passes a count of 0.
    m_pScene->DeleteSelection();
    m_pScene->SelectSimilarPolygons(polygon, owner, objects.data(), std::uint32_t(objects.size()));
    m_pScene->m_bBusy = 0;
    SetModifiedFlag();
    RefreshItemBars();
    update();
}

// ---- Object import and export ---------------------------------------------------------------

void CSceneView::OnImportObjects() {
    // The import hook returning true means objects entered the scene. Only then is the level
    // marked modified, the bars refreshed and the panes reset.
    if (!m_pScene || !m_importObjects || !m_importObjects(m_pScene))
        return;
    SetModifiedFlag();
    RefreshItemBars();
    ResetPanes();
    update();
}

void CSceneView::OnObjectExport() {
    if (!m_pScene || !m_exportObjects)
        return;
    std::vector<std::string> names;
    // Object names are gathered and handed to the export hook; the level itself is left unchanged.
    m_pScene->GetObjectNames(names);
    m_exportObjects(names);
}

// ---- Screenshots ----------------------------------------------------------------------------

bool CSceneView::RenderScreenshot(IDirect3DDevice7* device, std::uint32_t width, std::uint32_t height) {
    if (!device || !m_pScene)
        return false;
    // Starts from complete or interactive rendering; lighting, texturing and visibility switches
    // then add their bits.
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
    // Only a filter box whose state is exactly 1 hides its kind of item from the picture.
    for (const auto& [box, bit] : filters)
        if (GetFilterState(box) == 1)
            flags |= bit;

    // Colour and depth are cleared in one call. Any failure returns before BeginScene, so EndScene
    // is never owed.
    if (device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x40404040, 1.0f, 0) != 0)
        return false;
    const HRESULT begun = device->BeginScene();
    if (begun != 0) {
        // After a lost surface, all surfaces are restored and the DirectDraw reference is
        // released, but this picture still counts as failed.
        if (begun == DDERR_SURFACELOST && m_pContext)
            if (IDirectDraw7* dd = m_pContext->GetDirectDraw()) {
                dd->RestoreAllSurfaces();
                dd->Release();
            }
        return false;
    }
    // The game pane is copied, not changed: the copy gets perspective projection and the picture's
    // rectangle, so its matrices match the target's size.
    ViewPane pane = m_gamePane;
    pane.nProjection = PROJ_PERSPECTIVE;
    pane.rcView = RECT{0, 0, LONG(width), LONG(height)};
    SetupProjection(pane);
    SetupViewMatrix(pane);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &pane.matView);
    // Uses the top of the matrix stack as the world transform, or identity when no stack exists.
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, m_pMatrixStack ? m_pMatrixStack->GetTop() : &identity);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &pane.matProj);

    const platform::Profile& profile = SceneProfile();
    // Reads a RenderSettings entry from the scene profile, falling back to the given value when
    // the entry is missing.
    auto setting = [&](const char* name, int fallback) {
        return DWORD(profile.GetProfileInt("RenderSettings", name, fallback));
    };
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, m_bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    device->SetRenderState(D3DRENDERSTATE_EDGEANTIALIAS, setting("AntiAliasEdges", 0));
    device->SetRenderState(D3DRENDERSTATE_ANTIALIAS, setting("AntiAliasFull", 0));
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, setting("BackFaceCulling", 2));
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, setting("ZBuffer", 2));
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ZFUNC, setting("ZFunc", 4));
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, setting("SpecularHighlights", 1));
    device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, setting("Dithering", 1));
    device->SetRenderState(D3DRENDERSTATE_EXTENTS, 1);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    // Pixels with alpha below 16 fail the test; the rest blend by source alpha.
    device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 16);
    device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_pScene->Render(flags | RF_INTERACTIVE);
    // A false result means nothing gets written to disk.
    return device->EndScene() == 0;
}

void CSceneView::OnSaveScreenshot() {
    if (!m_pScene)
        return;
    dialogs::CScreenshotDlg parameters(this);
    // No starting size is filled in here, so the dialog opens with its own defaults.
    if (dialogs::RunModal(parameters) != IDOK)
        return;
    const std::uint32_t width = parameters.m_dwWidth, height = parameters.m_dwHeight;
    // Clamps the choice into the five-entry depth table.
    const int depthIndex = std::clamp(parameters.m_nColorDepth, 0, 4);
    ComPtr<IDirect3DDevice7> device(m_pContext ? m_pContext->GetDevice() : nullptr);
    if (!device) {
        AfxMessageBox("Internal error ! Could not get 3D Device !", MB_OK);
        return;
    }
    // m_pContext is non-null at this point, since the device came from it.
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
    // The current target's description supplies the pixel format for the screenshot surface;
    // dwSize has to be set first.
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (previous->GetSurfaceDesc(&desc) != 0) {
        AfxMessageBox("Internal error ! Could not get surface description of render target surface !", MB_OK);
        return;
    }
    desc.dwWidth = width;
    desc.dwHeight = height;
    // Restricts the description to caps, size and pixel format, so leftover fields such as pitch
    // are ignored.
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7* targetRaw = nullptr;
    if (dd->CreateSurface(&desc, &targetRaw, nullptr) != 0 || !targetRaw) {
        AfxMessageBox("Internal error ! Could not create screenshot render target !", MB_OK);
        return;
    }
    ComPtr<IDirectDrawSurface7> target(targetRaw);

    // Same size as the picture, with depth-buffer caps and pixel-format flags.
    DDSURFACEDESC2 depthDesc = desc;
    depthDesc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    depthDesc.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    IDirectDrawSurface7* depthRaw = nullptr;
    // Yes carries on with a target that has no depth buffer.
    if (dd->CreateSurface(&depthDesc, &depthRaw, nullptr) != 0 || !depthRaw) {
        if (AfxMessageBox(
                "Internal error ! Could not create screenshot ZBuffer target !\r\nContinue without ZBuffer ?",
                MB_YESNO) != IDYES)
            return;
    } else {
        ComPtr<IDirectDrawSurface7> depth(depthRaw);
        // The question appears only when attaching fails; the local depth reference ends with this
        // block.
        if (target->AddAttachedSurface(depth.get()) != 0 &&
            AfxMessageBox(
                "Internal error ! Could not attach ZBuffer to screenshot target !\r\nContinue without "
                "ZBuffer ?",
                MB_YESNO) != IDYES)
            return;
    }
    if (device->SetRenderTarget(target.get(), 0) != 0) {
        AfxMessageBox("Internal error ! Could not set screenshot render target !", MB_OK);
        return;
    }
    D3DVIEWPORT7 savedViewport{};
    device->GetViewport(&savedViewport);
    // The viewport is moved to the origin and given the picture's size; its other fields are kept.
    D3DVIEWPORT7 viewport = savedViewport;
    viewport.dwX = viewport.dwY = 0;
    viewport.dwWidth = width;
    viewport.dwHeight = height;
    device->SetViewport(&viewport);
    bool rendered = false;
    {
        // The states RenderScreenshot overwrites are written back as this block closes.
        SavedRenderStates states(
            device.get(), {D3DRENDERSTATE_FILLMODE, D3DRENDERSTATE_EDGEANTIALIAS, D3DRENDERSTATE_ANTIALIAS,
                           D3DRENDERSTATE_CULLMODE, D3DRENDERSTATE_ZENABLE, D3DRENDERSTATE_ZWRITEENABLE,
                           D3DRENDERSTATE_ZFUNC, D3DRENDERSTATE_SPECULARENABLE, D3DRENDERSTATE_DITHERENABLE,
                           D3DRENDERSTATE_EXTENTS, D3DRENDERSTATE_ALPHABLENDENABLE,
                           D3DRENDERSTATE_ALPHATESTENABLE, D3DRENDERSTATE_ALPHAREF, D3DRENDERSTATE_ALPHAFUNC,
                           D3DRENDERSTATE_SRCBLEND, D3DRENDERSTATE_DESTBLEND});
        rendered = RenderScreenshot(device.get(), width, height);
    }
    // A picture whose clear or scene failed is not a picture of the level: nothing is saved.
    if (rendered) {
        // A module writer, when present, gets the surface, size and bit depth; otherwise a .bmp
        // path is asked for.
        if (g_pfnWriteSurfaceToDisk) {
            g_pfnWriteSurfaceToDisk(target.get(), width, height, kScreenshotDepths[depthIndex]);
        } else {
            uikit::CQxFileDialogEx save(FALSE, "bmp", "*.bmp",
                                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER,
                                        "Windows or OS/2 Bitmap (*.bmp)|*.bmp||", this);
            if (save.DoModal() == IDOK) {
                std::string error;
                // A message is shown only when saving fails and reports one.
                if (!SaveSurfaceAsBitmap(target.get(), save.GetPathName(), &error) && !error.empty())
                    AfxMessageBox(error, MB_OK);
            }
        }
    }
    // The panes' target and viewport are put back after the picture is written or saved, and also
    // when rendering failed.
    device->SetRenderTarget(previous.get(), 0);
    device->SetViewport(&savedViewport);
}
