// The view's pane and display commands: pane layout and projections, the pane switches, the
// camera lock and light, the module display modes, redrawing and the screenshot. While a
// computation holds the scene, the commands that draw it are disabled.

#include <platform/CmdUI.h>
#include <scene/RenderFlags.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/level/ZorScene2.h>
#include <view/SceneView.h>

namespace {

using platform::ui::CCmdUI;

// Linear search of the table. Ids not in the table give -1, which OnViewMode rejects and
// OnUpdateViewMode never matches.
int ProjectionOf(UINT id) {
    for (const ProjectionCommand& c : ProjectionCommands())
        if (c.id == id)
            return c.projection;
    return -1;
}

} // namespace

// The table is built once, on first call, as a function-local static. The & in each label marks
// the menu mnemonic.
const std::vector<ProjectionCommand>& ProjectionCommands() {
    static const std::vector<ProjectionCommand> commands = {
        {ID_VIEW_PERSPECTIVE, PROJ_PERSPECTIVE, "&Perspective"},
        {ID_VIEW_FRONT, PROJ_FRONT, "&Front"},
        {ID_VIEW_REAR, PROJ_REAR, "&Rear"},
        {ID_VIEW_TOP, PROJ_TOP, "&Top"},
        {ID_VIEW_BOTTOM, PROJ_BOTTOM, "&Bottom"},
        {ID_VIEW_LEFT, PROJ_LEFT, "&Left"},
        {ID_VIEW_RIGHT, PROJ_RIGHT, "R&ight"},
    };
    return commands;
}

void CSceneView::RegisterModuleCommands() {
    // Every id in the range is routed here; ids between the ends that are missing from the table
    // do nothing.
    onCommandRange(ID_VIEW_PERSPECTIVE, ID_VIEW_RIGHT, [this](UINT id) { OnViewMode(id); });
    onUpdateRange(ID_VIEW_PERSPECTIVE, ID_VIEW_RIGHT, [this](CCmdUI* ui) { OnUpdateViewMode(ui); });
    onCommand(ID_VIEW_MAXIMIZE, [this] { OnMaximizeView(); });
    onUpdate(ID_VIEW_MAXIMIZE, [this](CCmdUI* ui) { OnUpdateMaximizeView(ui); });
    onCommand(ID_VIEW_WIREFRAME, [this] { OnWireframe(); });
    onCommand(ID_VIEW_FULLLIGHTING, [this] { OnFullLighting(); });
    onCommand(ID_VIEW_FULLTEXTURING, [this] { OnFullTexturing(); });
    // The four render-mode ids share one update handler, which switches on ui->m_nID.
    for (UINT id : {ID_VIEW_WIREFRAME, ID_VIEW_COMPLETESCENE, ID_VIEW_FULLLIGHTING, ID_VIEW_FULLTEXTURING})
        onUpdate(id, [this](CCmdUI* ui) { OnUpdateRenderMode(ui); });
    onCommand(ID_VIEW_LOCKCAMERA, [this] { OnLockCamera(); });
    onUpdate(ID_VIEW_LOCKCAMERA, [this](CCmdUI* ui) {
        OnUpdateSceneLoaded(ui);
        ui->SetCheck(m_bLockCamera ? 1 : 0);
    });
    onCommand(ID_VIEW_CAMERALIGHTS, [this] { OnCameraLights(); });
    onUpdate(ID_VIEW_CAMERALIGHTS, [this](CCmdUI* ui) { OnUpdateCameraLights(ui); });
    onCommand(ID_VIEW_ADJACENTMODULES, [this] { OnShowAdjacentModules(); });
    onCommand(ID_VIEW_VISUALMODULES, [this] { OnShowVisualModules(); });
    for (UINT id : {ID_VIEW_ADJACENTMODULES, ID_VIEW_VISUALMODULES})
        onUpdate(id, [this](CCmdUI* ui) { OnUpdateModuleDisplay(ui); });
    onCommand(ID_VIEW_UPDATEALL, [this] { RenderAll(true, 0, true); });
    onUpdate(ID_VIEW_UPDATEALL, [this](CCmdUI* ui) { OnUpdateSceneLoaded(ui); });
    onCommand(ID_SAVE_SCREENSHOT, [this] { OnSaveScreenshot(); });
    // Unlike SceneEditable, this stays enabled while a pass runs.
    onUpdate(ID_SAVE_SCREENSHOT, [this](CCmdUI* ui) { ui->Enable(m_pScene != nullptr); });
}

// ---- Enable rules and menu marks ------------------------------------------------------------

bool CSceneView::SceneEditable() const {
    // False without a scene or while a pass is running.
    return m_pScene && !m_pScene->IsPassRunning();
}

void CSceneView::OnUpdateSceneLoaded(CCmdUI* ui) {
    ui->Enable(SceneEditable());
}

void CSceneView::OnUpdateRenderMode(CCmdUI* ui) {
    // Without an active pane the flags are 0, so no render mode is checked.
    const std::uint32_t flags = ActivePane() ? ActivePane()->dwFlags : 0;
    switch (ui->m_nID) {
    case ID_VIEW_WIREFRAME:
        ui->Enable(SceneEditable());
        ui->SetCheck((flags & RF_WIREFRAME) ? 1 : 0);
        break;
    case ID_VIEW_COMPLETESCENE:
        // Always disabled; the item only shows the flag's state.
        ui->Enable(FALSE);
        ui->SetCheck((flags & RF_COMPLETESCENE) ? 1 : 0);
        break;
    case ID_VIEW_FULLLIGHTING:
        // Full lighting can be toggled only while full texturing is on in the active pane.
        ui->Enable(SceneEditable() && (flags & RF_FULLTEXTURING) != 0);
        ui->SetCheck((flags & RF_FULLLIGHTING) ? 1 : 0);
        break;
    case ID_VIEW_FULLTEXTURING:
        ui->Enable(SceneEditable());
        ui->SetCheck((flags & RF_FULLTEXTURING) ? 1 : 0);
        break;
    default:
        break;
    }
}

void CSceneView::OnUpdateViewMode(CCmdUI* ui) {
    const ViewPane* pane = ActivePane();
    // Needs only an active pane and no running pass; a scene does not have to be loaded.
    ui->Enable(pane != nullptr && !(m_pScene && m_pScene->IsPassRunning()));
    ui->SetCheck(pane && pane->nProjection == ProjectionOf(ui->m_nID) ? 1 : 0);
}

void CSceneView::OnUpdateMaximizeView(CCmdUI* ui) {
    ui->Enable(SceneEditable() && ActivePane() != nullptr);
    ui->SetCheck(m_bMaximized ? 1 : 0);
}

void CSceneView::OnUpdateCameraLights(CCmdUI* ui) {
    // SceneEditable runs first and ensures m_pScene is non-null before the light set is read.
    ui->Enable(SceneEditable() && m_pScene->m_pLightSet != nullptr);
    ui->SetCheck(m_bCameraLights ? 1 : 0);
}

void CSceneView::OnUpdateModuleDisplay(CCmdUI* ui) {
    ui->Enable(SceneEditable());
    // Adjacent modules is mode 1 and visual modules is mode 2; 0 shows neither.
    const int mode = ui->m_nID == ID_VIEW_ADJACENTMODULES ? 1 : 2;
    ui->SetCheck(m_nModuleDisplay == mode ? 1 : 0);
}

ViewPane* CSceneView::ActivePane() {
    // Any index outside 0..3 gives null, so each caller checks the result.
    return m_nActivePane >= 0 && m_nActivePane < 4 ? &m_panes[m_nActivePane] : nullptr;
}

const ViewPane* CSceneView::ActivePane() const {
    return m_nActivePane >= 0 && m_nActivePane < 4 ? &m_panes[m_nActivePane] : nullptr;
}

// ---- Panes ------------------------------------------------------------------------------------

void CSceneView::OnMaximizeView() {
    // When maximized, only the active pane stays enabled: with active pane 2, only pane 2 is
    // drawn. Toggling back re-enables all four.
    m_bMaximized = !m_bMaximized;
    for (int i = 0; i < 4; ++i)
        m_panes[i].bEnabled = !m_bMaximized || i == m_nActivePane;
    // The layout is recomputed from the client rectangle, then every pane's projection is rebuilt
    // for its new size.
    LayoutPanes(m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom);
    for (ViewPane& pane : m_panes)
        SetupProjection(pane);
    RenderAll(true, 0, true);
}

void CSceneView::OnViewMode(UINT id) {
    ViewPane* pane = ActivePane();
    const int projection = ProjectionOf(id);
    if (!pane || projection < 0)
        return;
    // The perspective flag is cleared and set again only for PROJ_PERSPECTIVE, so the flag always
    // matches nProjection.
    pane->dwFlags &= ~RF_PERSPECTIVE;
    pane->nProjection = projection;
    if (projection == PROJ_PERSPECTIVE)
        pane->dwFlags |= RF_PERSPECTIVE;
    SetupProjection(*pane);
    SetupViewMatrix(*pane);
    RenderPane(m_nActivePane);
}

void CSceneView::OnWireframe() {
    if (ViewPane* pane = ActivePane()) {
        // XOR toggles the flag. Wireframe redraws only the active pane, while texturing and
        // lighting redraw every pane.
        pane->dwFlags ^= RF_WIREFRAME;
        RenderPane(m_nActivePane);
    }
}

void CSceneView::OnFullTexturing() {
    if (ViewPane* pane = ActivePane()) {
        pane->dwFlags ^= RF_FULLTEXTURING;
        RenderAll(true, 0, true);
    }
}

void CSceneView::OnFullLighting() {
    if (ViewPane* pane = ActivePane()) {
        pane->dwFlags ^= RF_FULLLIGHTING;
        RenderAll(true, 0, true);
    }
}

// ---- Camera -----------------------------------------------------------------------------------

void CSceneView::OnLockCamera() {
    m_bLockCamera = !m_bLockCamera;
    RenderAll(false, 0, true);
}

void CSceneView::OnCameraLights() {
    m_bCameraLights = !m_bCameraLights;
    // The flag toggles even without a light set. When a camera light exists, it is enabled or
    // disabled to match.
    if (m_pScene && m_pScene->m_pLightSet)
        if (CZorLight2* light = m_pScene->m_pLightSet->GetCameraLight())
            light->Enable(m_bCameraLights, false);
    RenderAll(true, 0, true);
}

// ---- Module display ---------------------------------------------------------------------------

void CSceneView::OnShowAdjacentModules() {
    // Mode 2 goes to 1 and mode 1 goes to 0, so the two module modes are exclusive.
    m_nModuleDisplay = m_nModuleDisplay == 1 ? 0 : 1;
    update();
}

void CSceneView::OnShowVisualModules() {
    m_nModuleDisplay = m_nModuleDisplay == 2 ? 0 : 2;
    update();
}
