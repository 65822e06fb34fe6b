/*
 * Commands for the scene's lights, generators, particle generators, player start and scene
 * settings. The constructor ties each command id to a handler and to an updater that decides when
 * it is enabled. Handlers check for a loaded scene, usually fill a modal dialog from the item
 * through the record helpers, write back only on OK, and report the change through Edited, whose
 * flags say whether content, selection or display changed. New items are placed kPlaceAhead in
 * front of the camera and become the whole selection.
 */
#include <algorithm>
#include <commands/CommandIds.h>
#include <commands/CommandWindow.h>
#include <commands/ItemCommands.h>
#include <commands/ItemRecords.h>
#include <dialogs/EnterPositionDlg.h>
#include <dialogs/GeneratorSettings.h>
#include <dialogs/LightPropertiesDlg.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/ParticleGeneratorSheet.h>
#include <dialogs/ZorScenePropertySheet.h>
#include <platform/CmdUI.h>
#include <platform/Prompts.h>
#include <scene/items/Billboard.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>

namespace {

using platform::ui::CCmdUI;

// Distance ahead of the camera, handed to PointAhead, at which new lights, generators and particle
// generators are placed.
constexpr float kPlaceAhead = 1000.0f;
// How far back from a generator, along the current view direction, the goto command puts the
// camera.
constexpr float kGotoDistance = 5000.0f;
// Asked after the scene settings when the sound folder changed while the scene still holds sound
// objects.
constexpr const char* kSoundFolderQuestion =
    "You have changed the current sound folder, but the scene\r\nstill contains sound events from another "
    "folder !\r\nDo you want to replace all existing sound events ?";

// Walks the selection list from its head and returns the first node of the given type, or null for
// an empty list or none of that type, so property and goto commands act on the first matching item
// only.
CSelectionItem* firstOfType(CSelectionItem* head, std::uint32_t type) {
    for (CSelectionItem* node = head; node; node = node->m_pNext)
        if (node->GetType() == type)
            return node;
    return nullptr;
}

// Placed items keep the device the view's context made: borrowed, as the context keeps it (its
// GetDevice hands out a new reference, which the items would never give back).
IDirect3DDevice7* itemDevice() {
    return g_pD3DDevice;
}

} // namespace

// Add, start point and settings commands need only a loaded scene; delete, properties and goto
// need the selection to hold at least one item of their type; showing or hiding all lights needs
// an editable scene, while showing or hiding all generators needs only a loaded one.
CItemCommands::CItemCommands(CLevelDocument& document, CommandWindow& window)
    : CSceneCommands(document, window) {
    auto sceneLoaded = [this](CCmdUI* ui) { EnableWithScene(ui); };
    auto holds = [this](std::uint32_t type) {
        return [this, type](CCmdUI* ui) { ui->Enable(SelectionHolds(type)); };
    };
    onCommand(ID_LIGHT_ADD, [this] { OnAddLight(); });
    onUpdate(ID_LIGHT_ADD, sceneLoaded);
    onCommand(ID_LIGHT_DELETE, [this] { OnDeleteLight(); });
    onUpdate(ID_LIGHT_DELETE, holds(SELITEM_LIGHT));
    onCommand(ID_LIGHT_PROPERTIES, [this] { OnLightProperties(); });
    onUpdate(ID_LIGHT_PROPERTIES, holds(SELITEM_LIGHT));
    onCommand(ID_LIGHTS_SHOWALL, [this] { OnLightsShowAll(); });
    onCommand(ID_LIGHTS_HIDEALL, [this] { OnLightsHideAll(); });
    for (UINT id : {ID_LIGHTS_SHOWALL, ID_LIGHTS_HIDEALL})
        onUpdate(id, [this](CCmdUI* ui) { EnableWithEditableScene(ui); });
    onCommand(ID_GENERATOR_ADD, [this] { OnAddGenerator(); });
    onUpdate(ID_GENERATOR_ADD, sceneLoaded);
    onCommand(ID_GENERATOR_DELETE, [this] { OnDeleteGenerator(); });
    onUpdate(ID_GENERATOR_DELETE, holds(SELITEM_SPAWNPOINT));
    onCommand(ID_GENERATOR_GOTO, [this] { OnGotoGenerator(); });
    onUpdate(ID_GENERATOR_GOTO, holds(SELITEM_SPAWNPOINT));
    onCommand(ID_GENERATOR_PROPERTIES, [this] { OnGeneratorProperties(); });
    onUpdate(ID_GENERATOR_PROPERTIES, holds(SELITEM_SPAWNPOINT));
    onCommand(ID_GENERATOR_SHOW_ALL, [this] { OnShowAllGenerators(true); });
    onUpdate(ID_GENERATOR_SHOW_ALL, sceneLoaded);
    onCommand(ID_GENERATOR_HIDE_ALL, [this] { OnShowAllGenerators(false); });
    onUpdate(ID_GENERATOR_HIDE_ALL, sceneLoaded);
    onCommand(ID_PARTICLE_ADD, [this] { OnAddParticleGenerator(); });
    onUpdate(ID_PARTICLE_ADD, sceneLoaded);
    onCommand(ID_PARTICLE_PROPERTIES, [this] { OnParticleGeneratorProperties(); });
    onUpdate(ID_PARTICLE_PROPERTIES, holds(SELITEM_PARTICLEGENERATOR));
    onCommand(ID_START_CURRENT, [this] { OnStartPointCurrent(); });
    onUpdate(ID_START_CURRENT, sceneLoaded);
    onCommand(ID_START_SET, [this] { OnStartPointSet(); });
    onUpdate(ID_START_SET, sceneLoaded);
    onCommand(ID_SCENE_SETTINGS, [this] { OnSceneSettings(); });
    onUpdate(ID_SCENE_SETTINGS, sceneLoaded);
}

// False without a scene or a selection list; otherwise true when the selection counts at least one
// item of the type.
bool CItemCommands::SelectionHolds(std::uint32_t type) const {
    return Scene() && Scene()->m_pSelection && Scene()->m_pSelection->CountOfType(type) != 0;
}

// ---- Lights -------------------------------------------------------------------------------

void CItemCommands::EditLightProperties(CZorLight2* light) {
    // A null light or a cancelled dialog leaves the light untouched and reports nothing; on OK the
    // dialog's values are written and the light is set again at its own stored position.
    if (!light)
        return;
    dialogs::CLightPropertiesDlg dialog(m_window.DialogParent());
    FillLightDialog(dialog, *light);
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    ApplyLightDialog(dialog, *light);
    light->SetPosition(light->m_vLightPosition);
    Edited(CLevelDocument::EditContent);
}

void CItemCommands::OnLightProperties() {
    if (!Scene())
        return;
    if (CSelectionItem* node = firstOfType(Scene()->m_pSelection, SELITEM_LIGHT))
        EditLightProperties(static_cast<CZorLight2*>(node->GetItem()));
}

// The dialog opens with its own defaults before any light exists, so Cancel creates nothing. The
// new light's position goes both into its stored vector and into the device light's position, and
// it starts disabled before the dialog's values are applied.
void CItemCommands::OnAddLight() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    dialogs::CLightPropertiesDlg dialog(m_window.DialogParent());
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    auto* light = new CZorLight2;
    float position[3];
    scene->PointAhead(kPlaceAhead, position);
    for (int i = 0; i < 3; ++i)
        light->m_vLightPosition[i] = position[i];
    light->m_Light.dvPosition = {position[0], position[1], position[2]};
    light->m_bEnabled = false;
    ApplyLightDialog(dialog, *light);
    scene->AddLight(light, itemDevice());
    auto* node = new CSelectionItem;
    node->SetLight(light);
    // The new node replaces whatever was selected, so the new light is the only selected item.
    scene->ReplaceSelection(node);
    light->SetSelected(true);
    Edited(CLevelDocument::EditContent | CLevelDocument::EditSelection);
}

void CItemCommands::OnDeleteLight() {
    CZorScene2* scene = Scene();
    if (!scene || !scene->m_pLightSet)
        return;
    // Needs a light set. DeleteSelectedItems returns how many lights went; content is reported
    // changed only when that is not zero, the selection always.
    const bool deleted = scene->DeleteSelectedItems(SELITEM_LIGHT) != 0;
    Edited(CLevelDocument::EditSelection | (deleted ? CLevelDocument::EditContent : 0u));
}

// Acts only on an editable scene; the plain lights and the placed objects' lamps are both
// switched, the lamps walked with a position cursor until GetNextObjectLight returns null. Without
// a light set only the notification is sent.
void CItemCommands::ShowLights(bool show) {
    if (!SceneEditable())
        return;
    if (CLightSet* set = Scene()->m_pLightSet) {
        for (CZorLight2* l = set->GetFirstLight(); l; l = l->m_pNext)
            l->Enable(show, false);
        LIGHTPOSITION position = set->GetFirstObjectLightPosition();
        while (CZorPlacedObjectLight2* l = set->GetNextObjectLight(position))
            l->Enable(show, false);
    }
    Edited(CLevelDocument::EditSelection | CLevelDocument::EditDisplay);
}

void CItemCommands::OnLightsShowAll() {
    ShowLights(true);
}

void CItemCommands::OnLightsHideAll() {
    ShowLights(false);
}

// ---- Generators ---------------------------------------------------------------------------

CZorSpawnPoint2* CItemCommands::AddGenerator(const GENERATORDATA& data) {
    // Returns null without a scene; otherwise the generator is added, placed ahead of the camera
    // through the billboard base's SetPosition, given its texture and made the only selected item.
    CZorScene2* scene = Scene();
    if (!scene)
        return nullptr;
    // The generator is built from the same kind of bytes a loaded one is read from: the encoded
    // chunk payload and the extension record.
    const std::vector<std::uint8_t> payload = EncodeGeneratorPayload(data);
    const std::vector<std::uint8_t> genexset = EncodeGenExSet(data);
    auto* spawnPoint = new CZorSpawnPoint2;
    spawnPoint->ReadChunk(itemDevice(), payload.data(), payload.size());
    // This bit is the has-custom flag GeneratorFlags sets when custom limits or rates are chosen;
    // only then is the extension parsed.
    if (spawnPoint->m_dwFlags & 0x8000000)
        spawnPoint->ReadExtension(genexset.data(), genexset.size(), nullptr);
    else
        // Kept for later, so that rates typed once custom values are switched on start here.
        std::copy(genexset.begin(), genexset.end(), spawnPoint->m_Extension);
    scene->AddSpawnPoint(spawnPoint);
    float position[3];
    scene->PointAhead(kPlaceAhead, position);
    spawnPoint->CBillboard::SetPosition(position);
    spawnPoint->LoadTexture();
    spawnPoint->SetSelected(true);
    auto* node = new CSelectionItem;
    node->SetSpawnPoint(spawnPoint);
    scene->ReplaceSelection(node);
    Edited(CLevelDocument::EditContent | CLevelDocument::EditSelection);
    return spawnPoint;
}

void CItemCommands::OnAddGenerator() {
    if (!Scene())
        return;
    dialogs::CGeneratorSettings sheet(m_window.DialogParent());
    if (dialogs::RunModal(sheet) != IDOK)
        return;
    AddGenerator(sheet.m_Data);
}

void CItemCommands::OnGeneratorProperties() {
    if (!Scene())
        return;
    CSelectionItem* node = firstOfType(Scene()->m_pSelection, SELITEM_SPAWNPOINT);
    if (!node)
        return;
    auto* spawnPoint = static_cast<CZorSpawnPoint2*>(node->GetItem());
    dialogs::CGeneratorSettings sheet(m_window.DialogParent());
    // Type, flags, option bytes and extension values go into the sheet through GeneratorDataFrom
    // and come back through ApplyGeneratorData, which recomputes the flags from the sheet's
    // choices.
    sheet.m_Data = GeneratorDataFrom(*spawnPoint);
    if (dialogs::RunModal(sheet) != IDOK)
        return;
    ApplyGeneratorData(sheet.m_Data, *spawnPoint);
    // The billboard is made again and its texture reloaded after the new type and texture choice
    // are written.
    spawnPoint->CreateBillboard(itemDevice());
    spawnPoint->LoadTexture();
    Edited(CLevelDocument::EditContent | CLevelDocument::EditSelection);
}

void CItemCommands::OnDeleteGenerator() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    const bool deleted = scene->DeleteSelectedItems(SELITEM_SPAWNPOINT) != 0;
    // The status pane and the scene bar no longer show the deleted generators.
    Edited(CLevelDocument::EditSelection | (deleted ? CLevelDocument::EditContent : 0u));
}

void CItemCommands::OnGotoGenerator() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    CSelectionItem* node = firstOfType(scene->m_pSelection, SELITEM_SPAWNPOINT);
    if (!node)
        return;
    auto* spawnPoint = static_cast<CZorSpawnPoint2*>(node->GetItem());
    // Example: a generator at (100, 0, 200) with a view direction of (0, 0, 1) puts the camera at
    // (100, 0, -4800).
    float position[3];
    for (int i = 0; i < 3; ++i)
        position[i] = spawnPoint->m_vPosition[i] - kGotoDistance * scene->m_vViewDir[i];
    scene->MoveCameraTo(position);
    // The panes are centred on the camera position the scene holds after the move; only the
    // display is reported changed.
    m_window.CentrePanesOn(scene->m_vCameraPos, true);
    Edited(CLevelDocument::EditDisplay);
}

void CItemCommands::OnShowAllGenerators(bool show) {
    if (!Scene())
        return;
    // Every generator in the scene's list is shown or hidden, selected or not.
    for (CZorSpawnPoint2* sp = Scene()->m_pSpawnPoints; sp; sp = sp->m_pNext)
        sp->SetVisible(show);
    Edited(CLevelDocument::EditSelection | CLevelDocument::EditDisplay);
}

// ---- Particle generators ------------------------------------------------------------------

bool CItemCommands::EditParticleGenerator(CZorParticleGenerator* generator) {
    // True only when the sheet was confirmed and its values written; the add command relies on
    // this to keep or discard a new generator.
    if (!generator)
        return false;
    dialogs::CParticleGeneratorSheet sheet(m_window.DialogParent());
    FillParticleGeneratorSheet(sheet, *generator);
    if (dialogs::RunModal(sheet) != IDOK)
        return false;
    ApplyParticleGeneratorSheet(sheet, *generator);
    Edited(CLevelDocument::EditContent);
    return true;
}

void CItemCommands::OnParticleGeneratorProperties() {
    if (!Scene())
        return;
    if (CSelectionItem* node = firstOfType(Scene()->m_pSelection, SELITEM_PARTICLEGENERATOR))
        EditParticleGenerator(static_cast<CZorParticleGenerator*>(node->GetItem()));
}

void CItemCommands::OnAddParticleGenerator() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    // The generator is made and initialised before the sheet opens so the sheet has values to
    // show; on Cancel it is deleted before the scene ever holds it.
    auto* generator = new CZorParticleGenerator;
    float position[3];
    scene->PointAhead(kPlaceAhead, position);
    generator->Init(itemDevice(), "New Generator", position);
    if (!EditParticleGenerator(generator)) {
        delete generator;
        return;
    }
    scene->AddParticleGenerator(generator);
    auto* node = new CSelectionItem;
    node->SetParticleGenerator(generator);
    scene->ReplaceSelection(node);
    generator->SetSelected(true);
    Edited(CLevelDocument::EditContent | CLevelDocument::EditSelection);
}

// ---- Player start -------------------------------------------------------------------------

void CItemCommands::MovePlayerStart(const float position[3]) {
    // Needs a scene; its callers check for one. The start is copied into the scene, and its marker
    // is moved if one exists, otherwise made once and kept on the scene.
    CZorScene2* scene = Scene();
    std::copy(position, position + 3, scene->m_vPlayerStart);
    if (scene->m_pPlayerStartMarker) {
        scene->m_pPlayerStartMarker->SetPosition(position[0], position[1], position[2]);
        return;
    }
    auto* marker = new CBillboard;
    // The same marker the level's loader makes: spinning, without a mip-map chain.
    marker->Create(itemDevice(), position, 2, "SinglePlayer", 2000.0f, -2000.0f, true, 2.0f, 0);
    marker->SetName("Player Start");
    marker->LoadTexture();
    scene->m_pPlayerStartMarker = marker;
}

void CItemCommands::OnStartPointCurrent() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    const float position[3] = {scene->m_vCameraPos[0], scene->m_vCameraPos[1], scene->m_vCameraPos[2]};
    MovePlayerStart(position);
    Edited(CLevelDocument::EditContent);
}

void CItemCommands::OnStartPointSet() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    // The dialog starts at the current start point; on OK the start is set and an existing marker
    // moved, but no marker is made when the scene has none.
    dialogs::CEnterPositionDlg dialog(m_window.DialogParent());
    dialog.m_fX = scene->m_vPlayerStart[0];
    dialog.m_fY = scene->m_vPlayerStart[1];
    dialog.m_fZ = scene->m_vPlayerStart[2];
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    scene->m_vPlayerStart[0] = dialog.m_fX;
    scene->m_vPlayerStart[1] = dialog.m_fY;
    scene->m_vPlayerStart[2] = dialog.m_fZ;
    if (scene->m_pPlayerStartMarker)
        scene->m_pPlayerStartMarker->SetPosition(dialog.m_fX, dialog.m_fY, dialog.m_fZ);
    Edited(CLevelDocument::EditContent);
}

// ---- Scene settings -----------------------------------------------------------------------

void CItemCommands::OnSceneSettings() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    dialogs::CZorScenePropertySheet sheet(m_window.DialogParent());
    FillSceneSheet(sheet, *scene);
    if (dialogs::RunModal(sheet) != IDOK)
        return;
    // ApplySceneSheet returns true when the sound folder changed and the sound manager holds sound
    // objects.
    if (ApplySceneSheet(sheet, *scene))
        // The sound events keep their own files whichever the answer.
        AfxMessageBox(kSoundFolderQuestion, MB_YESNO);
    Edited(CLevelDocument::EditContent);
}
