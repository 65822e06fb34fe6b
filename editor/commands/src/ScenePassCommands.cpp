/*
 * Registers and runs commands that edit the selected modules or run long lighting and visibility
 * passes over the whole scene. The visual-module commands walk the selection and act only on
 * object items that are modules, adding each to the scene's visual modules or removing it. The
 * generate and raytrace commands first take options from a modal dialog. They then attach a
 * progress dialog as the scene's pass monitor for the length of the pass and detach it afterwards.
 * Each command checks that a scene exists and no pass is running. Each one that gets past its
 * checks and dialog reports a content edit.
 */
#include <QWidget>
#include <commands/CommandIds.h>
#include <commands/CommandWindow.h>
#include <commands/ScenePassCommands.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/ProcessingSceneDlg.h>
#include <dialogs/RaytracingOptionsDlg.h>
#include <dialogs/VisibilityDetectionDlg.h>
#include <platform/CmdUI.h>
#include <scene/SceneProfile.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>

namespace {
using platform::ui::CCmdUI;
} // namespace

CScenePassCommands::CScenePassCommands(CLevelDocument& document, CommandWindow& window)
    : CSceneCommands(document, window) {
    onCommand(ID_OBJECT_ADDVISUAL, [this] { OnAddToVisualModules(); });
    onCommand(ID_OBJECT_REMOVEVISUAL, [this] { OnRemoveFromVisualModules(); });
    for (UINT id : {ID_OBJECT_ADDVISUAL, ID_OBJECT_REMOVEVISUAL})
        onUpdate(id, [this](CCmdUI* ui) { OnUpdateObjectSelected(ui); });
    onCommand(ID_SCENE_GENERATEVISUAL, [this] { OnGenerateVisualModules(); });
    onCommand(ID_SCENE_RAYTRACER, [this] { OnRaytracer(); });
    for (UINT id : {ID_SCENE_GENERATEVISUAL, ID_SCENE_RAYTRACER})
        onUpdate(id, [this](CCmdUI* ui) { EnableWithEditableScene(ui); });
}

// Enabled as soon as any selection item is an object, and the loop stops at the first one. An
// object that is not a module still enables the command, though EditVisualModules then skips it.
void CScenePassCommands::OnUpdateObjectSelected(CCmdUI* ui) {
    bool objects = false;
    if (SceneEditable())
        for (const CSelectionItem* s = Scene()->m_pSelection; s && !objects; s = s->m_pNext)
            objects = s->GetType() == SELITEM_OBJECT;
    ui->Enable(objects);
}

// Progress dialogs hang from the top-level window that holds the dialog parent. They get no parent
// when there is no dialog parent.
QWidget* CScenePassCommands::ProgressParent() {
    QWidget* parent = m_window.DialogParent();
    return parent ? parent->window() : nullptr;
}

void CScenePassCommands::EditVisualModules(bool add) {
    if (!SceneEditable())
        return;
    CZorScene2* scene = Scene();
    for (CSelectionItem* s = scene->m_pSelection; s; s = s->m_pNext) {
        if (s->GetType() != SELITEM_OBJECT)
            continue;
        // Only object items reach this cast. A null item or a non-module object is passed over
        // without a message.
        auto* object = static_cast<CZorObject2*>(s->GetItem());
        if (!object || !object->IsModule())
            continue;
        if (add)
            scene->AddVisualModule(object);
        else
            scene->RemoveVisualModule(object);
    }
    // The content edit is reported even when no selected item was a module and nothing changed.
    Edited(CLevelDocument::EditContent);
}

void CScenePassCommands::OnAddToVisualModules() {
    EditVisualModules(true);
}

void CScenePassCommands::OnRemoveFromVisualModules() {
    EditVisualModules(false);
}

void CScenePassCommands::OnGenerateVisualModules() {
    if (!SceneEditable())
        return;
    // The pass receives the dialog's m_fRange as the user left it, not the value given to the
    // constructor.
    CVisibilityDetectionDlg dlg(100000.0f, m_window.DialogParent());
    if (dialogs::RunModal(dlg) != IDOK)
        return;
    CProcessingSceneDlg progress(ProgressParent());
    // The monitor is cleared straight after the pass, so the scene keeps no pointer to this local
    // dialog once it is destroyed.
    Scene()->SetPassMonitor(&progress);
    Scene()->GenerateVisualModules(dlg.m_fRange, 0);
    Scene()->SetPassMonitor(nullptr);
    Edited(CLevelDocument::EditContent);
}

void CScenePassCommands::OnRaytracer() {
    if (!SceneEditable())
        return;
    CRaytracingOptionsDlg dlg(SceneProfile(), m_window.DialogParent());
    if (dialogs::RunModal(dlg) != IDOK)
        return;
    CZorScene2* scene = Scene();
    CProcessingSceneDlg progress(ProgressParent());
    scene->SetPassMonitor(&progress);
    // Method 0 runs the quick pass and 1 the raytracing pass. Any other value runs neither, yet
    // the monitor is still cleared and a content edit reported. The option flags count as set only
    // when they equal exactly 1.
    if (dlg.m_nMethod == 0)
        scene->QuickLighting(dlg.m_nAttenuation, dlg.m_bUseAllLights == 1, dlg.m_bRenderDiffuse == 1);
    else if (dlg.m_nMethod == 1)
        scene->RaytraceLighting(dlg.m_nAttenuation, dlg.m_bUseAllLights == 1, dlg.m_bRenderDiffuse == 1);
    scene->SetPassMonitor(nullptr);
    Edited(CLevelDocument::EditContent);
}
