// The particle generator commands (add and edit through the particle generator sheet), the
// scene settings, the camera's go-to position and the object and light browsers.

#include <dialogs/ModalRunner.h>
#include <dialogs/ParticleGeneratorSheet.h>
#include <dialogs/ZorScenePropertySheet.h>
#include <platform/Prompts.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <view/ItemRecords.h>
#include <view/SceneView.h>

namespace {
// Command id that RegisterSceneItemCommands routes to OnSceneSettings.
constexpr UINT ID_SCENE_SETTINGS = 32902;
constexpr const char* kSoundFolderQuestion =
    "You have changed the current sound folder, but the scene\r\nstill contains sound events from another "
    "folder !\r\nDo you want to replace all existing sound events ?";
} // namespace

void CSceneView::RegisterSceneItemCommands() {
    // The settings command is enabled only while a scene is loaded. OnSceneSettings still checks
    // for a scene itself, because it can also be called directly.
    auto sceneLoaded = [this](platform::ui::CCmdUI* ui) { ui->Enable(m_pScene != nullptr); };
    onCommand(ID_SCENE_SETTINGS, [this] { OnSceneSettings(); });
    onUpdate(ID_SCENE_SETTINGS, sceneLoaded);
}

void CSceneView::OnSceneSettings() {
    if (!m_pScene)
        return;
    dialogs::CZorScenePropertySheet sheet(this);
    FillSceneSheet(sheet, *m_pScene);
    if (dialogs::RunModal(sheet) != IDOK)
        return;
    // A true result from ApplySceneSheet is what raises the sound-folder question. Once the sheet
    // was confirmed, the scene is reported changed either way.
    if (ApplySceneSheet(sheet, *m_pScene))
        // The sound events keep their own files whichever the answer.
        AfxMessageBox(kSoundFolderQuestion, MB_YESNO);
    ItemsChanged();
}

// Returns true only when the sheet was confirmed and its values applied. A null generator or
// Cancel returns false and leaves the generator as filled in, which is what lets
// OnAddParticleGenerator throw a fresh one away.
bool CSceneView::EditParticleGenerator(CZorParticleGenerator* generator) {
    if (!generator)
        return false;
    dialogs::CParticleGeneratorSheet sheet(this);
    FillParticleGeneratorSheet(sheet, *generator);
    if (dialogs::RunModal(sheet) != IDOK)
        return false;
    ApplyParticleGeneratorSheet(sheet, *generator);
    ItemsChanged();
    return true;
}

void CSceneView::OnParticleGeneratorProperties() {
    if (!m_pScene)
        return;
    // Only the first particle generator met while walking the selection list is edited; any later
    // ones are left alone.
    for (CSelectionItem* node = m_pScene->m_pSelection; node; node = node->m_pNext)
        if (node->GetType() == SELITEM_PARTICLEGENERATOR) {
            EditParticleGenerator(static_cast<CZorParticleGenerator*>(node->GetItem()));
            return;
        }
}

void CSceneView::OnAddParticleGenerator() {
    if (!m_pScene)
        return;
    // The new generator belongs to this method until the sheet is confirmed. On Cancel it is
    // deleted before the scene ever links it.
    auto* generator = new CZorParticleGenerator;
    float position[3];
    PointAhead(position);
    generator->Init(ItemDevice(), "New Generator", position);
    if (!EditParticleGenerator(generator)) {
        delete generator;
        return;
    }
    // Prepends to the scene's doubly linked generator list: the new head points forward to the old
    // head, and the old head (if there is one) points back to it.
    generator->m_pNext = m_pScene->m_pParticleGenerators;
    if (m_pScene->m_pParticleGenerators)
        m_pScene->m_pParticleGenerators->m_pPrev = generator;
    m_pScene->m_pParticleGenerators = generator;
    // The new generator becomes the only selected item. Its own selected flag is set after
    // ItemsChanged, before the panes and item bars are redrawn.
    auto* node = new CSelectionItem;
    node->SetParticleGenerator(generator);
    SelectOnly(node);
    ItemsChanged();
    generator->SetSelected(true);
    InvalidateAll();
    RefreshItemBars();
}
