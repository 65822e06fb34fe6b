#include <algorithm>
#include <array>
#include <cmath>
#include <commands/CommandIds.h>
#include <commands/CommandWindow.h>
#include <commands/ItemCommands.h>
#include <commands/ObjectCommands.h>
#include <dialogs/BrowseObjectsDlg.h>
#include <dialogs/LightBrowserDlg.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/MoveCameraDlg.h>
#include <dialogs/ObjectPropertiesDlg.h>
#include <new>
#include <platform/CmdUI.h>
#include <platform/GameTextQt.h>
#include <platform/Prompts.h>
#include <platform/SaturatingCast.h>
#include <scene/LevelRange.h>
#include <scene/ZorShape.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/items/ZorStrategy.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <vector>

namespace {

using platform::ui::CCmdUI;

// The quaternion's rotation applied to a vector (the rotation part of an object's world matrix).
void rotate(const float q[4], const double v[3], double out[3]) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double n = x * x + y * y + z * z + w * w;
    if (!(n > 0)) {
        std::copy(v, v + 3, out);
        return;
    }
    const double s = 2.0 / n;
    const double m[3][3] = {{1 - s * (y * y + z * z), s * (x * y + w * z), s * (x * z - w * y)},
                            {s * (x * y - w * z), 1 - s * (x * x + z * z), s * (y * z + w * x)},
                            {s * (x * z + w * y), s * (y * z - w * x), 1 - s * (x * x + y * y)}};
    // Row vectors, as the world matrix is applied.
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
}

// The position of a named item of the scene (object, module, generator, particle generator,
// light with its index text), compared as bytes; false when none has that name.
bool findItemPosition(const CZorScene2& scene, const std::string& name, float out[3]) {
    auto named = [&](const char* n) { return n && name == n; };
    for (CZorObject2* chain : {scene.m_pModules, scene.m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext)
            if (named(o->GetName())) {
                std::copy(o->m_vPosition, o->m_vPosition + 3, out);
                return true;
            }
    for (CZorSpawnPoint2* s = scene.m_pSpawnPoints; s; s = s->m_pNext)
        if (named(s->GetName())) {
            std::copy(s->m_vPosition, s->m_vPosition + 3, out);
            return true;
        }
    for (CZorParticleGenerator* g = scene.m_pParticleGenerators; g; g = g->m_pNext)
        if (named(g->GetName())) {
            std::copy(g->m_vGeneratorPosition, g->m_vGeneratorPosition + 3, out);
            return true;
        }
    return false;
}

} // namespace

CObjectCommands::CObjectCommands(CLevelDocument& document, CommandWindow& window, CItemCommands& items)
    : CSceneCommands(document, window), m_items(items) {
    auto sceneLoaded = [this](CCmdUI* ui) { EnableWithScene(ui); };
    onCommand(ID_LIGHTS_BROWSE, [this] { OnLightsBrowse(); });
    onCommand(ID_OBJECTS_BROWSE, [this] { OnObjectsBrowse(); });
    onCommand(ID_GOTO_POSITION, [this] { OnGotoPosition(); });
    onCommand(ID_RECALCULATE_PIVOTS, [this] { OnRecalculatePivots(); });
    onCommand(ID_OBJECT_IMPORT, [this] { OnImportObjects(); });
    onCommand(ID_OBJECT_EXPORT, [this] { OnObjectExport(); });
    for (UINT id : {ID_LIGHTS_BROWSE, ID_OBJECTS_BROWSE, ID_GOTO_POSITION, ID_RECALCULATE_PIVOTS,
                    ID_OBJECT_IMPORT, ID_OBJECT_EXPORT})
        onUpdate(id, sceneLoaded);
    onCommand(ID_OBJECTS_SHOWALL, [this] { OnObjectsShowAll(); });
    onCommand(ID_OBJECTS_HIDEALL, [this] { OnObjectsHideAll(); });
    for (UINT id : {ID_OBJECTS_SHOWALL, ID_OBJECTS_HIDEALL})
        onUpdate(id, [this](CCmdUI* ui) { EnableWithEditableScene(ui); });
}

void CObjectCommands::OnLightsBrowse() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    dialogs::CLightBrowserDlg dialog(m_window.DialogParent(), scene);
    if (dialogs::RunModal(dialog) != IDOK || !dialog.ChosenLight())
        return;
    CZorLight2* light = dialog.ChosenLight();
    if (dialog.m_nAction == dialogs::CBrowseItemsDlg::ActionSelect) {
        // The light becomes the selection, as a click on its icon makes it.
        auto* node = new CSelectionItem;
        node->SetLight(light);
        scene->ReplaceSelection(node);
        light->SetSelected(true);
        Edited(CLevelDocument::EditSelection);
    } else if (dialog.m_nAction == dialogs::CBrowseItemsDlg::ActionProperties) {
        m_items.EditLightProperties(light);
    } else if (dialog.m_nAction == dialogs::CBrowseItemsDlg::ActionGoto) {
        const float at[3] = {light->m_Light.dvPosition.x, light->m_Light.dvPosition.y,
                             light->m_Light.dvPosition.z};
        m_window.GotoPoint(at);
    }
}

void CObjectCommands::OnObjectsBrowse() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    scene->NumberStrategies();
    dialogs::CBrowseObjectsDlg dialog(m_window.DialogParent(), scene);
    const int answer = dialogs::RunModal(dialog);
    CZorObject2* object = dialog.ChosenObject();
    if (answer == IDOK && object) {
        switch (dialog.m_nAction) {
        case dialogs::CBrowseItemsDlg::ActionSelect: {
            // The object becomes the selection, as a click in object mode makes it: marked
            // polygons alone were drawn selected but no command or bar knew of them.
            auto* node = new CSelectionItem;
            node->SetObject(object);
            scene->ReplaceSelection(node);
            object->SelectAllPolygons(true);
            Edited(CLevelDocument::EditSelection);
            break;
        }
        case dialogs::CBrowseItemsDlg::ActionProperties: {
            dialogs::CObjectPropertiesDlg properties(m_window.DialogParent(), object);
            const std::string name = object->GetName() ? object->GetName() : "";
            if (dialogs::RunModal(properties) == IDOK) {
                // An object given numbers that can be drawn (it was left out of the level's box
                // while they could not) is taken into the box, so the flat panes show it.
                scene->ComputeBoundingBox();
                // A new name is listed anew: the scene bar shows it.
                const bool renamed = name != (object->GetName() ? object->GetName() : "");
                Edited(CLevelDocument::EditContent | (renamed ? CLevelDocument::EditSelection : 0u));
                if (properties.m_bGoto)
                    m_window.GotoPoint(object->m_vPosition);
            }
            break;
        }
        case dialogs::CBrowseItemsDlg::ActionGoto:
            m_window.GotoPoint(object->m_vPosition);
            break;
        default:
            break;
        }
    }
    scene->NumberStrategies();
}

void CObjectCommands::OnGotoPosition() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    dialogs::CMoveCameraDlg dialog(m_window.DialogParent());
    dialog.m_pScene = scene;
    // A camera flown or started past the int range shows the range's end.
    dialog.m_nX = platform::saturatingCast<std::int32_t>(scene->m_vCameraPos[0]);
    dialog.m_nY = platform::saturatingCast<std::int32_t>(scene->m_vCameraPos[1]);
    dialog.m_nZ = platform::saturatingCast<std::int32_t>(scene->m_vCameraPos[2]);
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    float target[3] = {float(dialog.m_nX), float(dialog.m_nY), float(dialog.m_nZ)};
    if (dialog.m_nMode == 1) {
        // Looked up by the bytes the level holds; a text the code page cannot hold names nothing.
        const std::optional<std::string> name = platform::qstringToGameText(dialog.m_strItem);
        if (!name || !findItemPosition(*scene, *name, target))
            return; // no item of that name: the camera stays
    }
    scene->MoveCameraTo(target);
    m_window.CentrePanesOn(target, m_window.IsCameraLocked());
    Edited(CLevelDocument::EditDisplay);
}

void CObjectCommands::OnRecalculatePivots() {
    CZorScene2* scene = Scene();
    if (!scene)
        return;
    scene->m_bBusy = 1;
    for (CZorShape* shape = scene->m_pShapes; shape; shape = shape->m_pNext) {
        const std::size_t count = shape->m_Vertices.size() / 3;
        if (count == 0)
            continue; // nothing to centre
        double mean[3] = {0, 0, 0};
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                mean[c] += shape->m_Vertices[3 * i + c];
        for (double& m : mean)
            m /= static_cast<double>(count);
        const double centre[3] = {shape->m_vCentre[0], shape->m_vCentre[1], shape->m_vCentre[2]};
        // Every object drawn with the shape, in both chains, moves so that its geometry stays
        // where it was: world = R(v - centre) + centre + position.
        const double offset[3] = {mean[0] - centre[0], mean[1] - centre[1], mean[2] - centre[2]};
        std::vector<std::pair<CZorObject2*, std::array<float, 3>>> moved;
        for (CZorObject2* chain : {scene->m_pModules, scene->m_pObjects})
            for (CZorObject2* o = chain; o; o = o->m_pNext) {
                if (o->m_pShape != shape)
                    continue;
                double turned[3];
                rotate(o->m_qOrientation, offset, turned);
                std::array<float, 3> position;
                for (int c = 0; c < 3; ++c)
                    position[c] = static_cast<float>(o->m_vPosition[c] + centre[c] + turned[c]);
                moved.emplace_back(o, position);
            }
        // A shape whose vertices or objects would end past what a level holds (or as no number,
        // an object turned by an orientation that is none) keeps its pivot, and they their places.
        bool fits = std::all_of(moved.begin(), moved.end(),
                                [](const auto& m) { return scene::FitsLevelPositions(m.second.data(), 3); });
        for (std::size_t i = 0; fits && i < count; ++i)
            for (int c = 0; c < 3; ++c)
                fits = fits && scene::FitsLevelPosition(shape->m_Vertices[3 * i + c] - mean[c]);
        if (!fits)
            continue;
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                shape->m_Vertices[3 * i + c] = static_cast<float>(shape->m_Vertices[3 * i + c] - mean[c]);
        std::fill(shape->m_vCentre, shape->m_vCentre + 3, 0.0f);
        shape->ComputeBounds();
        for (auto& [o, position] : moved) {
            std::copy(position.begin(), position.end(), o->m_vPosition);
            o->RecalcBounds();
            o->BuildVertexBuffer();
        }
    }
    scene->m_bBusy = 0;
    Edited(CLevelDocument::EditContent);
}

void CObjectCommands::ShowObjects(bool show) {
    if (!SceneEditable())
        return;
    for (CZorObject2* chain : {Scene()->m_pModules, Scene()->m_pObjects})
        for (CZorObject2* o = chain; o; o = o->m_pNext)
            o->m_bShown = show ? 1 : 0;
    Edited(CLevelDocument::EditSelection | CLevelDocument::EditDisplay);
}

void CObjectCommands::OnObjectsShowAll() {
    ShowObjects(true);
}

void CObjectCommands::OnObjectsHideAll() {
    ShowObjects(false);
}

void CObjectCommands::OnImportObjects() {
    CZorScene2* scene = Scene();
    if (!scene || !m_importObjects)
        return;
    const std::uint64_t itemsBefore = std::uint64_t(scene->m_nModules) + scene->m_nObjects;
    bool imported = false;
    try {
        imported = m_importObjects(scene);
    } catch (const std::bad_alloc&) {
        // A merge takes back what it had not linked into the level yet; the window goes on.
        AfxMessageBox("Failed to import scene !\r\nThere is not enough memory for it.", MB_OK);
        imported = std::uint64_t(scene->m_nModules) + scene->m_nObjects != itemsBefore;
    }
    if (!imported)
        return;
    m_window.ResetPanes();
    Edited(CLevelDocument::EditContent | CLevelDocument::EditSelection);
}

void CObjectCommands::OnObjectExport() {
    if (!Scene() || !m_exportObjects)
        return;
    std::vector<std::string> names;
    Scene()->GetObjectNames(names);
    m_exportObjects(names);
}
