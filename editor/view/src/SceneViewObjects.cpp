// The object and camera commands: the object and light browsers with what they return, the
// camera's go-to position, and the recalculation of shape pivots.

#include <cmath>
#include <cstring>
#include <dialogs/BrowseObjectsDlg.h>
#include <dialogs/LightBrowserDlg.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/MoveCameraDlg.h>
#include <dialogs/ObjectPropertiesDlg.h>
#include <scene/ZorShape.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/items/ZorStrategy.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <view/SceneView.h>

namespace {

constexpr UINT ID_LIGHTS_BROWSE = 32815, ID_OBJECTS_BROWSE = 32810, ID_GOTO_POSITION = 32841;
constexpr UINT ID_RECALCULATE_PIVOTS = 32982;

// Numbers the strategies of placed objects, then of modules, from 0 in chain order.
void numberStrategies(CZorScene2& scene) {
    // Objects are numbered first, so every module's number follows all of theirs. Items without a
    // strategy take no number and leave no gap: objects A, B (none) and C, then module M, get 0, 1
    // and 2 for A, C and M.
    std::uint32_t n = 0;
    for (CZorObject2* chain : {scene.m_pObjects, scene.m_pModules})
        for (CZorObject2* o = chain; o; o = o->m_pNext)
            if (o->m_pStrategy)
                o->m_pStrategy->m_dwNumber = n++;
}

// The quaternion's rotation applied to a vector (the rotation part of an object's world matrix).
void rotate(const float q[4], const double v[3], double out[3]) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // The quaternion need not be a unit one: s = 2 / n scales by its squared norm. A zero or NaN
    // norm fails the test below and leaves the vector unchanged.
    const double n = x * x + y * y + z * z + w * w;
    if (!(n > 0)) {
        std::copy(v, v + 3, out);
        return;
    }
    const double s = 2.0 / n;
    // Example: q = (0,0,0,1) gives n = 1, s = 2 and the identity matrix.
    const double m[3][3] = {{1 - s * (y * y + z * z), s * (x * y + w * z), s * (x * z - w * y)},
                            {s * (x * y - w * z), 1 - s * (x * x + z * z), s * (y * z + w * x)},
                            {s * (x * z + w * y), s * (y * z - w * x), 1 - s * (x * x + y * y)}};
    // Row vectors, as the world matrix is applied.
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
}

// The position of a named item of the scene (object, module, generator, particle generator,
// light with its index text); false when none has that name.
bool findItemPosition(const CZorScene2& scene, const std::string& name, float out[3]) {
    // An item without a name never matches. The first match wins, searched in this order: modules,
    // objects, spawn points, particle generators.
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

void CSceneView::RegisterObjectCommands() {
    // Every command here is enabled only while a scene is loaded.
    auto sceneLoaded = [this](platform::ui::CCmdUI* ui) { ui->Enable(m_pScene != nullptr); };
    onCommand(ID_LIGHTS_BROWSE, [this] { OnLightsBrowse(); });
    onUpdate(ID_LIGHTS_BROWSE, sceneLoaded);
    onCommand(ID_OBJECTS_BROWSE, [this] { OnObjectsBrowse(); });
    onUpdate(ID_OBJECTS_BROWSE, sceneLoaded);
    onCommand(ID_GOTO_POSITION, [this] { OnGotoPosition(); });
    onUpdate(ID_GOTO_POSITION, sceneLoaded);
    onCommand(ID_RECALCULATE_PIVOTS, [this] { OnRecalculatePivots(); });
    onUpdate(ID_RECALCULATE_PIVOTS, sceneLoaded);
}

void CSceneView::GotoPoint(const float position[3]) {
    // The camera and every pane's centre land on the item itself.
    std::copy(position, position + 3, m_pScene->m_vCameraPos);
    CentrePanesOn(position, true);
    RenderAll(true, 0, true);
}

void CSceneView::OnLightsBrowse() {
    if (!m_pScene)
        return;
    dialogs::CLightBrowserDlg dialog(this, m_pScene);
    // Cancelling, or closing without a chosen light, does nothing.
    if (dialogs::RunModal(dialog) != IDOK || !dialog.ChosenLight())
        return;
    CZorLight2* light = dialog.ChosenLight();
    if (dialog.m_nAction == dialogs::CBrowseItemsDlg::ActionProperties) {
        EditLightProperties(light);
    } else if (dialog.m_nAction == dialogs::CBrowseItemsDlg::ActionGoto) {
        const float at[3] = {light->m_Light.dvPosition.x, light->m_Light.dvPosition.y,
                             light->m_Light.dvPosition.z};
        GotoPoint(at);
    }
}

void CSceneView::OnObjectsBrowse() {
    if (!m_pScene)
        return;
    // Strategy numbers are set before the dialog opens, and set again after it closes whatever the
    // answer.
    numberStrategies(*m_pScene);
    dialogs::CBrowseObjectsDlg dialog(this, m_pScene);
    const int answer = dialogs::RunModal(dialog);
    CZorObject2* object = dialog.ChosenObject();
    if (answer == IDOK && object) {
        switch (dialog.m_nAction) {
        case dialogs::CBrowseItemsDlg::ActionSelect:
            // Selecting an object selects all its polygons, then redraws every pane.
            object->SelectAllPolygons(true);
            RenderAll(true, 0, true);
            break;
        case dialogs::CBrowseItemsDlg::ActionProperties: {
            dialogs::CObjectPropertiesDlg properties(this, object);
            if (dialogs::RunModal(properties) == IDOK) {
                // Only an accepted properties dialog counts as a change, and only then is its
                // go-to followed.
                ItemsChanged();
                if (properties.m_bGoto)
                    GotoPoint(object->m_vPosition);
            }
            break;
        }
        case dialogs::CBrowseItemsDlg::ActionGoto:
            GotoPoint(object->m_vPosition);
            break;
        default:
            break;
        }
    }
    numberStrategies(*m_pScene);
}

void CSceneView::OnGotoPosition() {
    if (!m_pScene)
        return;
    dialogs::CMoveCameraDlg dialog(this);
    dialog.m_pScene = m_pScene;
    // The dialog starts at the camera position, truncated towards zero.
    dialog.m_nX = static_cast<std::int32_t>(std::trunc(m_pScene->m_vCameraPos[0]));
    dialog.m_nY = static_cast<std::int32_t>(std::trunc(m_pScene->m_vCameraPos[1]));
    dialog.m_nZ = static_cast<std::int32_t>(std::trunc(m_pScene->m_vCameraPos[2]));
    if (dialogs::RunModal(dialog) != IDOK)
        return;
    float target[3] = {float(dialog.m_nX), float(dialog.m_nY), float(dialog.m_nZ)};
    // Mode 1 looks the target up by name; any other mode uses the typed coordinates.
    if (dialog.m_nMode == 1 && !findItemPosition(*m_pScene, dialog.m_strItem.toStdString(), target))
        return; // no item of that name: the camera stays
    std::copy(target, target + 3, m_pScene->m_vCameraPos);
    // The other panes follow only when the camera is locked.
    CentrePanesOn(target, m_bLockCamera);
    RenderAll(true, 0, true);
}

void CSceneView::OnRecalculatePivots() {
    if (!m_pScene)
        return;
    // m_bBusy stays set for the whole pass and is cleared before the redraw.
    m_pScene->m_bBusy = 1;
    for (CZorShape* shape = m_pScene->m_pShapes; shape; shape = shape->m_pNext) {
        // Vertices are flat x, y, z triples; a trailing partial triple is ignored.
        const std::size_t count = shape->m_Vertices.size() / 3;
        if (count == 0)
            continue; // nothing to centre
        double mean[3] = {0, 0, 0};
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                mean[c] += shape->m_Vertices[3 * i + c];
        for (double& m : mean)
            m /= static_cast<double>(count);
        // Each vertex moves by the mean, so the centroid sits at the origin. Vertices (0,0,0) and
        // (10,4,2) have mean (5,2,1) and become (-5,-2,-1) and (5,2,1).
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                shape->m_Vertices[3 * i + c] = static_cast<float>(shape->m_Vertices[3 * i + c] - mean[c]);
        // The old centre is read before it is zeroed, because the offset below needs it.
        const double centre[3] = {shape->m_vCentre[0], shape->m_vCentre[1], shape->m_vCentre[2]};
        std::fill(shape->m_vCentre, shape->m_vCentre + 3, 0.0f);
        shape->ComputeBounds();
        // Every object drawn with the shape, in both chains, moves so that its geometry stays
        // where it was: world = R(v - centre) + centre + position.
        const double offset[3] = {mean[0] - centre[0], mean[1] - centre[1], mean[2] - centre[2]};
        for (CZorObject2* chain : {m_pScene->m_pModules, m_pScene->m_pObjects})
            for (CZorObject2* o = chain; o; o = o->m_pNext) {
                if (o->m_pShape != shape)
                    continue;
                double turned[3];
                rotate(o->m_qOrientation, offset, turned);
                // With old centre c and mean m, the new position is p + c + R(m - c). So R(v - m)
                // plus the new position equals R(v - c) + c + p, and every vertex stays where it
                // was.
                for (int c = 0; c < 3; ++c)
                    o->m_vPosition[c] = static_cast<float>(o->m_vPosition[c] + centre[c] + turned[c]);
                // The position and the shape have both changed, so bounds and vertex buffer are
                // rebuilt.
                o->RecalcBounds();
                o->BuildVertexBuffer();
            }
    }
    m_pScene->m_bBusy = 0;
    ItemsChanged();
    InvalidateAll();
}
