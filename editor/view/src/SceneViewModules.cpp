// The view's module and display commands: pane layout and projections, the pane switches, the
// camera lock and light, showing and hiding objects and lights, the module display modes, the
// visual-module list edits, and the two scene-wide computations with their dialogs. Also the
// enable rule "a scene is loaded" that many command groups share: the groups that handle a
// command register it for that command (an update handler without a command handler would
// enable a menu item that does nothing).
//
// While a computation holds the scene, every command that would change it is disabled; the
// progress dialog is application-modal besides, so no menu reaches the view meanwhile.

#include <dialogs/ModalRunner.h>
#include <dialogs/ProcessingSceneDlg.h>
#include <dialogs/RaytracingOptionsDlg.h>
#include <dialogs/VisibilityDetectionDlg.h>
#include <platform/CmdUI.h>
#include <scene/RenderFlags.h>
#include <scene/SceneProfile.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <view/SceneView.h>

namespace {

using platform::ui::CCmdUI;

struct ProjectionCommand {
    UINT id;
    int projection;
};
constexpr ProjectionCommand kProjectionCommands[] = {
    {CSceneView::ID_VIEW_PERSPECTIVE, PROJ_PERSPECTIVE},
    {CSceneView::ID_VIEW_FRONT, PROJ_FRONT},
    {CSceneView::ID_VIEW_REAR, PROJ_REAR},
    {CSceneView::ID_VIEW_TOP, PROJ_TOP},
    {CSceneView::ID_VIEW_BOTTOM, PROJ_BOTTOM},
    {CSceneView::ID_VIEW_LEFT, PROJ_LEFT},
    {CSceneView::ID_VIEW_RIGHT, PROJ_RIGHT},
};

int ProjectionOf(UINT id) {
    for (const ProjectionCommand& c : kProjectionCommands)
        if (c.id == id)
            return c.projection;
    return -1;
}

} // namespace

void CSceneView::RegisterModuleCommands() {
    onCommandRange(ID_VIEW_PERSPECTIVE, ID_VIEW_RIGHT, [this](UINT id) { OnViewMode(id); });
    onUpdateRange(ID_VIEW_PERSPECTIVE, ID_VIEW_RIGHT, [this](CCmdUI* ui) { OnUpdateViewMode(ui); });
    onCommand(ID_VIEW_MAXIMIZE, [this] { OnMaximizeView(); });
    onUpdate(ID_VIEW_MAXIMIZE, [this](CCmdUI* ui) { OnUpdateMaximizeView(ui); });
    onCommand(ID_VIEW_WIREFRAME, [this] { OnWireframe(); });
    onCommand(ID_VIEW_FULLLIGHTING, [this] { OnFullLighting(); });
    onCommand(ID_VIEW_FULLTEXTURING, [this] { OnFullTexturing(); });
    for (UINT id : {ID_VIEW_WIREFRAME, ID_VIEW_COMPLETESCENE, ID_VIEW_FULLLIGHTING, ID_VIEW_FULLTEXTURING})
        onUpdate(id, [this](CCmdUI* ui) { OnUpdateRenderMode(ui); });
    onCommand(ID_VIEW_LOCKCAMERA, [this] { OnLockCamera(); });
    onUpdate(ID_VIEW_LOCKCAMERA, [this](CCmdUI* ui) {
        OnUpdateSceneLoaded(ui);
        ui->SetCheck(m_bLockCamera ? 1 : 0);
    });
    onCommand(ID_VIEW_CAMERALIGHTS, [this] { OnCameraLights(); });
    onUpdate(ID_VIEW_CAMERALIGHTS, [this](CCmdUI* ui) { OnUpdateCameraLights(ui); });
    onCommand(ID_OBJECTS_SHOWALL, [this] { OnObjectsShowAll(); });
    onCommand(ID_OBJECTS_HIDEALL, [this] { OnObjectsHideAll(); });
    onCommand(ID_LIGHTS_SHOWALL, [this] { OnLightsShowAll(); });
    onCommand(ID_LIGHTS_HIDEALL, [this] { OnLightsHideAll(); });
    onCommand(ID_VIEW_ADJACENTMODULES, [this] { OnShowAdjacentModules(); });
    onCommand(ID_VIEW_VISUALMODULES, [this] { OnShowVisualModules(); });
    for (UINT id : {ID_VIEW_ADJACENTMODULES, ID_VIEW_VISUALMODULES})
        onUpdate(id, [this](CCmdUI* ui) { OnUpdateModuleDisplay(ui); });
    onCommand(ID_OBJECT_ADDVISUAL, [this] { OnAddToVisualModules(); });
    onCommand(ID_OBJECT_REMOVEVISUAL, [this] { OnRemoveFromVisualModules(); });
    for (UINT id : {ID_OBJECT_ADDVISUAL, ID_OBJECT_REMOVEVISUAL})
        onUpdate(id, [this](CCmdUI* ui) { OnUpdateObjectSelected(ui); });
    onCommand(ID_SCENE_GENERATEVISUAL, [this] { OnGenerateVisualModules(); });
    onCommand(ID_SCENE_RAYTRACER, [this] { OnRaytracer(); });
    onCommand(ID_VIEW_UPDATEALL, [this] { RenderAll(true, 0, true); });
    for (UINT id : {ID_OBJECTS_SHOWALL, ID_OBJECTS_HIDEALL, ID_LIGHTS_SHOWALL, ID_LIGHTS_HIDEALL,
                    ID_SCENE_GENERATEVISUAL, ID_SCENE_RAYTRACER, ID_VIEW_UPDATEALL})
        onUpdate(id, [this](CCmdUI* ui) { OnUpdateSceneLoaded(ui); });
}

// ---- Enable rules and menu marks ------------------------------------------------------------

bool CSceneView::SceneEditable() const {
    return m_pScene && !m_pScene->IsPassRunning();
}

void CSceneView::OnUpdateSceneLoaded(CCmdUI* ui) {
    ui->Enable(SceneEditable());
}

void CSceneView::OnUpdateRenderMode(CCmdUI* ui) {
    const std::uint32_t flags = ActivePane() ? ActivePane()->dwFlags : 0;
    switch (ui->m_nID) {
    case ID_VIEW_WIREFRAME:
        ui->Enable(SceneEditable());
        ui->SetCheck((flags & RF_WIREFRAME) ? 1 : 0);
        break;
    case ID_VIEW_COMPLETESCENE:
        ui->Enable(FALSE);
        ui->SetCheck((flags & RF_COMPLETESCENE) ? 1 : 0);
        break;
    case ID_VIEW_FULLLIGHTING:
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
    ui->Enable(pane != nullptr && !(m_pScene && m_pScene->IsPassRunning()));
    ui->SetCheck(pane && pane->nProjection == ProjectionOf(ui->m_nID) ? 1 : 0);
}

void CSceneView::OnUpdateMaximizeView(CCmdUI* ui) {
    ui->Enable(SceneEditable() && ActivePane() != nullptr);
    ui->SetCheck(m_bMaximized ? 1 : 0);
}

void CSceneView::OnUpdateCameraLights(CCmdUI* ui) {
    ui->Enable(SceneEditable() && m_pScene->m_pLightSet != nullptr);
    ui->SetCheck(m_bCameraLights ? 1 : 0);
}

void CSceneView::OnUpdateModuleDisplay(CCmdUI* ui) {
    ui->Enable(SceneEditable());
    const int mode = ui->m_nID == ID_VIEW_ADJACENTMODULES ? 1 : 2;
    ui->SetCheck(m_nModuleDisplay == mode ? 1 : 0);
}

void CSceneView::OnUpdateObjectSelected(CCmdUI* ui) {
    bool objects = false;
    if (SceneEditable())
        for (const CSelectionItem* s = m_pScene->m_pSelection; s && !objects; s = s->m_pNext)
            objects = s->GetType() == SELITEM_OBJECT;
    ui->Enable(objects);
}

ViewPane* CSceneView::ActivePane() {
    return m_nActivePane >= 0 && m_nActivePane < 4 ? &m_panes[m_nActivePane] : nullptr;
}

const ViewPane* CSceneView::ActivePane() const {
    return m_nActivePane >= 0 && m_nActivePane < 4 ? &m_panes[m_nActivePane] : nullptr;
}

// ---- Panes ------------------------------------------------------------------------------------

void CSceneView::OnMaximizeView() {
    m_bMaximized = !m_bMaximized;
    for (int i = 0; i < 4; ++i)
        m_panes[i].bEnabled = !m_bMaximized || i == m_nActivePane;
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
    if (m_pScene && m_pScene->m_pLightSet)
        if (CZorLight2* light = m_pScene->m_pLightSet->GetCameraLight())
            light->Enable(m_bCameraLights, false);
    RenderAll(true, 0, true);
}

// ---- Show and hide ----------------------------------------------------------------------------

void CSceneView::ShowObjects(bool show) {
    if (!SceneEditable())
        return;
    for (CZorObject2* chain : {m_pScene->m_pModules, m_pScene->m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext)
            o->m_bShown = show ? 1 : 0;
    SceneStatisticsChanged();
    RenderAll(true, 0, true);
}

void CSceneView::ShowLights(bool show) {
    if (!SceneEditable())
        return;
    if (CLightSet* set = m_pScene->m_pLightSet) {
        for (CZorLight2* l = set->GetFirstLight(); l; l = l->m_pNext)
            l->Enable(show, false);
        LIGHTPOSITION position = set->GetFirstObjectLightPosition();
        while (CZorPlacedObjectLight2* l = set->GetNextObjectLight(position))
            l->Enable(show, false);
    }
    SceneStatisticsChanged();
    RenderAll(true, 0, true);
}

void CSceneView::OnObjectsShowAll() {
    ShowObjects(true);
}
void CSceneView::OnObjectsHideAll() {
    ShowObjects(false);
}
void CSceneView::OnLightsShowAll() {
    ShowLights(true);
}
void CSceneView::OnLightsHideAll() {
    ShowLights(false);
}

void CSceneView::SceneStatisticsChanged() {
    if (m_sceneBarStatisticsHook)
        m_sceneBarStatisticsHook();
}

// ---- Module display and visual-module lists ---------------------------------------------------

void CSceneView::OnShowAdjacentModules() {
    m_nModuleDisplay = m_nModuleDisplay == 1 ? 0 : 1;
    update();
}

void CSceneView::OnShowVisualModules() {
    m_nModuleDisplay = m_nModuleDisplay == 2 ? 0 : 2;
    update();
}

void CSceneView::EditVisualModules(bool add) {
    if (!SceneEditable())
        return;
    for (CSelectionItem* s = m_pScene->m_pSelection; s; s = s->m_pNext) {
        if (s->GetType() != SELITEM_OBJECT)
            continue;
        auto* object = static_cast<CZorObject2*>(s->GetItem());
        if (!object || !object->IsModule())
            continue;
        if (add)
            m_pScene->AddVisualModule(object);
        else
            m_pScene->RemoveVisualModule(object);
    }
    SetModifiedFlag(true);
    update();
}

void CSceneView::OnAddToVisualModules() {
    EditVisualModules(true);
}

void CSceneView::OnRemoveFromVisualModules() {
    EditVisualModules(false);
}

// ---- The scene-wide computations --------------------------------------------------------------

void CSceneView::OnGenerateVisualModules() {
    if (!SceneEditable())
        return;
    CVisibilityDetectionDlg dlg(100000.0f, this);
    if (dialogs::RunModal(dlg) != IDOK)
        return;
    CProcessingSceneDlg progress(window());
    m_pScene->SetPassMonitor(&progress);
    m_pScene->GenerateVisualModules(dlg.m_fRange, 0);
    m_pScene->SetPassMonitor(nullptr);
    SetModifiedFlag(true);
}

void CSceneView::OnRaytracer() {
    if (!SceneEditable())
        return;
    CRaytracingOptionsDlg dlg(SceneProfile(), this);
    if (dialogs::RunModal(dlg) != IDOK)
        return;
    CProcessingSceneDlg progress(window());
    m_pScene->SetPassMonitor(&progress);
    if (dlg.m_nMethod == 0)
        m_pScene->QuickLighting(dlg.m_nAttenuation, dlg.m_bUseAllLights == 1, dlg.m_bRenderDiffuse == 1);
    else if (dlg.m_nMethod == 1)
        m_pScene->RaytraceLighting(dlg.m_nAttenuation, dlg.m_bUseAllLights == 1, dlg.m_bRenderDiffuse == 1);
    m_pScene->SetPassMonitor(nullptr);
    SetModifiedFlag(true);
    RenderAll(true, 0, true);
}
