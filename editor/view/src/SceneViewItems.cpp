// The item commands: add, edit, delete, show, hide and find lights, generators (spawn
// points), particle generators and the player start, and the camera's go-to. New items are
// placed 1000 units ahead of the camera and become the only selected item.

#include <dialogs/EnterPositionDlg.h>
#include <dialogs/GeneratorSettings.h>
#include <dialogs/LightPropertiesDlg.h>
#include <dialogs/ModalRunner.h>
#include <scene/items/Billboard.h>
#include <scene/items/ItemGlobals.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <view/ItemRecords.h>
#include <view/SceneView.h>

namespace {

// Command ids bound below; each one gets both a command handler and an update rule in
// RegisterItemCommands.
constexpr UINT ID_LIGHT_ADD = 32931, ID_LIGHT_DELETE = 32937, ID_LIGHT_PROPERTIES = 32772;
constexpr UINT ID_GENERATOR_ADD = 32915, ID_GENERATOR_DELETE = 32920, ID_GENERATOR_GOTO = 32921;
constexpr UINT ID_GENERATOR_PROPERTIES = 32922, ID_GENERATOR_SHOW_ALL = 32918, ID_GENERATOR_HIDE_ALL = 32919;
constexpr UINT ID_PARTICLE_ADD = 32926, ID_PARTICLE_PROPERTIES = 32929;
constexpr UINT ID_START_CURRENT = 32938, ID_START_SET = 32939;
// New items go this far along the view direction from the camera: camera (0,0,0) and view
// direction (0,0,1) give (0,0,1000).
constexpr float kPlaceAhead = 1000.0f;
// Go-to puts the camera this far back along the view direction from the generator: generator
// (100,0,0) and direction (1,0,0) put the camera at (-4900,0,0).
constexpr float kGotoDistance = 5000.0f;

// Walks the selection chain from head through m_pNext and returns the first node of the type. It
// returns null for an empty chain or when no node matches.
CSelectionItem* firstOfType(CSelectionItem* head, std::uint32_t type) {
    for (CSelectionItem* node = head; node; node = node->m_pNext)
        if (node->GetType() == type)
            return node;
    return nullptr;
}

// Unlinks one node from the selection chain (moving the head when it is the head) and
// deletes it alone.
void unlinkSelectionNode(CSelectionItem*& head, CSelectionItem* node) {
    // A node with no predecessor is the head, so the caller's head reference moves to the next
    // node. The chain stays valid even when the first node is removed.
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        head = node->m_pNext;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node->m_pPrev;
    node->m_pNext = node->m_pPrev = nullptr;
    // Only the selection node is deleted here, never the item it points to. Each caller disposes
    // of that item itself (RemoveLight, delete spawnPoint).
    delete node;
}

} // namespace

// Add commands need only a loaded scene. Delete, properties and go-to commands need at least one
// selected item of their type. The two further registration groups are chained at the end.
void CSceneView::RegisterItemCommands() {
    auto sceneLoaded = [this](platform::ui::CCmdUI* ui) { ui->Enable(m_pScene != nullptr); };
    // Builds one update rule per item type; the type is captured by value so each rule tests its
    // own type.
    auto holds = [this](std::uint32_t type) {
        return [this, type](platform::ui::CCmdUI* ui) { ui->Enable(SelectionHolds(type)); };
    };
    onCommand(ID_LIGHT_ADD, [this] { OnAddLight(); });
    onUpdate(ID_LIGHT_ADD, sceneLoaded);
    onCommand(ID_LIGHT_DELETE, [this] { OnDeleteLight(); });
    onUpdate(ID_LIGHT_DELETE, holds(SELITEM_LIGHT));
    onCommand(ID_LIGHT_PROPERTIES, [this] { OnLightProperties(); });
    onUpdate(ID_LIGHT_PROPERTIES, holds(SELITEM_LIGHT));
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
    RegisterSceneItemCommands();
    RegisterObjectCommands();
}

// False with no scene or no selection; otherwise true when at least one selection node has the
// type.
bool CSceneView::SelectionHolds(std::uint32_t type) const {
    return m_pScene && m_pScene->m_pSelection && m_pScene->m_pSelection->CountOfType(type) != 0;
}

// Dereferences m_pScene, so callers must have checked for a scene first.
void CSceneView::PointAhead(float out[3]) const {
    for (int i = 0; i < 3; ++i)
        out[i] = m_pScene->m_vCameraPos[i] + kPlaceAhead * m_pScene->m_vViewDir[i];
}

// Deletes the current selection head and installs node as the new head. The selected item itself
// stays owned by its scene list.
void CSceneView::SelectOnly(CSelectionItem* node) {
    delete m_pScene->m_pSelection;
    m_pScene->m_pSelection = node;
}

// Only marks the document modified; redrawing is left to the caller.
void CSceneView::ItemsChanged() {
    SetModifiedFlag(true);
}

// Both hooks are optional; without a scene the status hook receives null.
void CSceneView::RefreshItemBars() {
    if (m_statusSelectionHook)
        m_statusSelectionHook(m_pScene ? m_pScene->m_pSelection : nullptr);
    if (m_sceneBarStatisticsHook)
        m_sceneBarStatisticsHook();
}

// Schedules a Qt repaint instead of rendering at once, unlike RenderAll.
void CSceneView::InvalidateAll() {
    update();
}

IDirect3DDevice7* CSceneView::ItemDevice() const {
    // Borrowed: the view's context keeps the device (the context's GetDevice hands out a new
    // reference, which the items would never give back).
    return g_pD3DDevice;
}

// ---- Lights -------------------------------------------------------------------------------

void CSceneView::EditLightProperties(CZorLight2* light) {
    // A null light is ignored, so callers may pass an item lookup straight through.
    if (!light)
        return;
    dialogs::CLightPropertiesDlg dialog(this);
    FillLightDialog(dialog, *light);
    // On cancel the light keeps all its old values.
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    ApplyLightDialog(dialog, *light);
    light->SetPosition(light->m_vLightPosition);
    ItemsChanged();
    RenderAll(true, 0, true);
}

void CSceneView::OnLightProperties() {
    if (!m_pScene)
        return;
    // With several lights selected, only the first one in the chain is edited.
    if (CSelectionItem* node = firstOfType(m_pScene->m_pSelection, SELITEM_LIGHT))
        EditLightProperties(static_cast<CZorLight2*>(node->GetItem()));
}

void CSceneView::OnAddLight() {
    if (!m_pScene)
        return;
    // The dialog starts with its own defaults, not from any existing light.
    dialogs::CLightPropertiesDlg dialog(this);
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    // The light is allocated only after OK, so a cancelled add allocates nothing.
    auto* light = new CZorLight2;
    float position[3];
    PointAhead(position);
    for (int i = 0; i < 3; ++i)
        light->m_vLightPosition[i] = position[i];
    // The position is written both to the light's own vector and to the Direct3D light structure.
    light->m_Light.dvPosition = {position[0], position[1], position[2]};
    light->m_bEnabled = false;
    ApplyLightDialog(dialog, *light);
    IDirect3DDevice7* device = ItemDevice();
    // The light set is created on the first added light, using the borrowed device.
    if (!m_pScene->m_pLightSet)
        m_pScene->m_pLightSet = new CLightSet(device);
    m_pScene->m_pLightSet->AddLight(light);
    auto* node = new CSelectionItem;
    node->SetLight(light);
    SelectOnly(node);
    ItemsChanged();
    // Flagged as selected after it becomes the only selection node.
    light->SetSelected(true);
    InvalidateAll();
    RefreshItemBars();
}

void CSceneView::OnDeleteLight() {
    if (!m_pScene || !m_pScene->m_pLightSet)
        return;
    CSelectionItem* node = m_pScene->m_pSelection;
    while (node) {
        // The successor is saved first, because unlinkSelectionNode deletes the current node.
        CSelectionItem* next = node->m_pNext;
        if (node->GetType() == SELITEM_LIGHT) {
            auto* light = static_cast<CZorLight2*>(node->GetItem());
            unlinkSelectionNode(m_pScene->m_pSelection, node);
            m_pScene->m_pLightSet->RemoveLight(light);
            // The modified flag is set once per deleted light. With no light selected, the bars
            // are still refreshed and the view still redrawn.
            ItemsChanged();
        }
        node = next;
    }
    RefreshItemBars();
    RenderAll(true, 0, true);
}

// ---- Generators ---------------------------------------------------------------------------

CZorSpawnPoint2* CSceneView::AddGenerator(const GENERATORDATA& data) {
    // The spawn point is built by feeding it encoded bytes through ReadChunk, not by setting its
    // fields one by one.
    const std::vector<std::uint8_t> payload = EncodeGeneratorPayload(data);
    const std::vector<std::uint8_t> genexset = EncodeGenExSet(data);
    auto* spawnPoint = new CZorSpawnPoint2;
    IDirect3DDevice7* device = ItemDevice();
    spawnPoint->ReadChunk(device, payload.data(), payload.size());
    // This bit is read from the payload just parsed and decides whether the extension bytes are
    // parsed now.
    if (spawnPoint->m_dwFlags & 0x8000000)
        spawnPoint->ReadExtension(genexset.data(), genexset.size(), nullptr);
    else
        // Kept for later, so that rates typed once custom values are switched on start here.
        std::copy(genexset.begin(), genexset.end(), spawnPoint->m_Extension);
    // The new spawn point is pushed at the head of the scene's doubly linked list.
    spawnPoint->m_pNext = m_pScene->m_pSpawnPoints;
    if (m_pScene->m_pSpawnPoints)
        m_pScene->m_pSpawnPoints->m_pPrev = spawnPoint;
    m_pScene->m_pSpawnPoints = spawnPoint;
    float position[3];
    PointAhead(position);
    // The qualified call runs CBillboard's SetPosition directly, with no virtual dispatch to an
    // override.
    spawnPoint->CBillboard::SetPosition(position);
    // The count is kept in step with the list; OnDeleteGenerator decrements it.
    ++m_pScene->m_nSpawnPoints;
    spawnPoint->LoadTexture();
    spawnPoint->SetSelected(true);
    auto* node = new CSelectionItem;
    node->SetSpawnPoint(spawnPoint);
    SelectOnly(node);
    ItemsChanged();
    InvalidateAll();
    RefreshItemBars();
    // The scene list owns the returned spawn point.
    return spawnPoint;
}

void CSceneView::OnAddGenerator() {
    if (!m_pScene)
        return;
    dialogs::CGeneratorSettings sheet(this);
    if (dialogs::RunModal(sheet) != IDOK)
        return;
    AddGenerator(sheet.m_Data);
}

void CSceneView::OnGeneratorProperties() {
    if (!m_pScene)
        return;
    CSelectionItem* node = firstOfType(m_pScene->m_pSelection, SELITEM_SPAWNPOINT);
    if (!node)
        return;
    auto* spawnPoint = static_cast<CZorSpawnPoint2*>(node->GetItem());
    dialogs::CGeneratorSettings sheet(this);
    // The sheet starts from the selected spawn point; on cancel nothing changes.
    sheet.m_Data = GeneratorDataFrom(*spawnPoint);
    if (dialogs::RunModal(sheet) != IDOK)
        return;
    ApplyGeneratorData(sheet.m_Data, *spawnPoint);
    // Runs after ApplyGeneratorData, so the billboard and texture are rebuilt from the new data.
    spawnPoint->CreateBillboard(ItemDevice());
    spawnPoint->LoadTexture();
    RefreshItemBars();
    ItemsChanged();
    InvalidateAll();
}

void CSceneView::OnDeleteGenerator() {
    if (!m_pScene)
        return;
    CSelectionItem* node = m_pScene->m_pSelection;
    while (node) {
        // The successor is saved before the node is unlinked and deleted.
        CSelectionItem* next = node->m_pNext;
        if (node->GetType() == SELITEM_SPAWNPOINT) {
            auto* spawnPoint = static_cast<CZorSpawnPoint2*>(node->GetItem());
            // The spawn point is unlinked from the scene list, moving the list head when it is the
            // head, before it is freed.
            if (spawnPoint->m_pPrev)
                spawnPoint->m_pPrev->m_pNext = spawnPoint->m_pNext;
            else
                m_pScene->m_pSpawnPoints = spawnPoint->m_pNext;
            if (spawnPoint->m_pNext)
                spawnPoint->m_pNext->m_pPrev = spawnPoint->m_pPrev;
            // The guard stops the count from going below zero.
            if (m_pScene->m_nSpawnPoints)
                --m_pScene->m_nSpawnPoints;
            spawnPoint->m_pNext = spawnPoint->m_pPrev = nullptr;
            // The selection node is removed before the spawn point is deleted, so no node is left
            // pointing at freed memory.
            unlinkSelectionNode(m_pScene->m_pSelection, node);
            delete spawnPoint;
            ItemsChanged();
        }
        node = next;
    }
    // The status pane and the scene bar no longer show the deleted generators.
    RefreshItemBars();
    RenderAll(true, 0, true);
}

// Copies the position into each pane's eye and rebuilds its projection and view matrix. With
// allPanes false and no active pane in 0..3, no pane changes.
void CSceneView::CentrePanesOn(const float position[3], bool allPanes) {
    for (int i = 0; i < 4; ++i) {
        if (!allPanes && i != m_nActivePane)
            continue;
        ViewPane& pane = m_panes[i];
        std::copy(position, position + 3, pane.vEye);
        SetupProjection(pane);
        SetupViewMatrix(pane);
    }
}

void CSceneView::OnGotoGenerator() {
    if (!m_pScene)
        return;
    CSelectionItem* node = firstOfType(m_pScene->m_pSelection, SELITEM_SPAWNPOINT);
    if (!node)
        return;
    // Only the first selected spawn point is used.
    auto* spawnPoint = static_cast<CZorSpawnPoint2*>(node->GetItem());
    for (int i = 0; i < 3; ++i)
        m_pScene->m_vCameraPos[i] = spawnPoint->m_vPosition[i] - kGotoDistance * m_pScene->m_vViewDir[i];
    // Every pane's eye moves to the new camera position.
    CentrePanesOn(m_pScene->m_vCameraPos, true);
    RenderAll(true, 0, true);
}

void CSceneView::OnShowAllGenerators(bool show) {
    if (!m_pScene)
        return;
    // Visibility applies to every spawn point in the scene, not only the selected ones.
    for (CZorSpawnPoint2* sp = m_pScene->m_pSpawnPoints; sp; sp = sp->m_pNext)
        sp->SetVisible(show);
    RefreshItemBars();
    RenderAll(true, 0, true);
}

// ---- Player start -------------------------------------------------------------------------

void CSceneView::MovePlayerStart(const float position[3]) {
    // The stored start is updated first. An existing marker is moved; otherwise a marker is
    // created once and kept by the scene.
    std::copy(position, position + 3, m_pScene->m_vPlayerStart);
    if (m_pScene->m_pPlayerStartMarker) {
        m_pScene->m_pPlayerStartMarker->SetPosition(position[0], position[1], position[2]);
        return;
    }
    auto* marker = new CBillboard;
    marker->Create(ItemDevice(), position, 2, "SinglePlayer", 2000.0f, -2000.0f, true, 0.0f, 2);
    marker->SetName("Player Start");
    marker->LoadTexture();
    m_pScene->m_pPlayerStartMarker = marker;
}

void CSceneView::OnStartPointCurrent() {
    if (!m_pScene)
        return;
    // Copied into a local array because MovePlayerStart takes an array.
    const float position[3] = {m_pScene->m_vCameraPos[0], m_pScene->m_vCameraPos[1],
                               m_pScene->m_vCameraPos[2]};
    MovePlayerStart(position);
    ItemsChanged();
    InvalidateAll();
}

void CSceneView::OnStartPointSet() {
    if (!m_pScene)
        return;
    dialogs::CEnterPositionDlg dialog(this);
    dialog.m_fX = m_pScene->m_vPlayerStart[0];
    dialog.m_fY = m_pScene->m_vPlayerStart[1];
    dialog.m_fZ = m_pScene->m_vPlayerStart[2];
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    // Copies only x; y and z are assigned on the next lines.
    std::copy_n(&dialog.m_fX, 1, m_pScene->m_vPlayerStart);
    m_pScene->m_vPlayerStart[1] = dialog.m_fY;
    m_pScene->m_vPlayerStart[2] = dialog.m_fZ;
    // An existing marker is moved, but none is created here, unlike MovePlayerStart.
    if (m_pScene->m_pPlayerStartMarker)
        m_pScene->m_pPlayerStartMarker->SetPosition(dialog.m_fX, dialog.m_fY, dialog.m_fZ);
    ItemsChanged();
    InvalidateAll();
}
