// The view's commands that hand the selected polygons to the texture studio and the object
// gallery modules. The studio works on its own copy; when the designer ends it with OK, the
// copy's coordinates, flags and textures are written back into the level, which is then
// modified and drawn again. Cancel leaves the level as it was.

#include <QEvent>
#include <QObject>
#include <bindings/ModuleSlots.h>
#include <platform/WindowMessages.h>
#include <scene/ZorTextureList.h>
#include <scene/level/PolySetWriteBack.h>
#include <scene/level/ZorScene2.h>
#include <view/SceneView.h>

namespace {

constexpr UINT ID_EDIT_IN_TEXTURE_STUDIO = 32894;
constexpr UINT ID_ADD_OBJECT_TO_GALLERY = 32901;
constexpr UINT ID_GALLERY = 32821;

// A double click in any pane, in any mouse mode, opens the studio on the selection. The view
// still handles the click itself first.
class StudioDoubleClick : public QObject {
public:
    explicit StudioDoubleClick(CSceneView& view) : QObject(&view), m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_view && event->type() == QEvent::MouseButtonDblClick)
            QMetaObject::invokeMethod(
                &m_view, [view = &m_view] { view->OnEditInTextureStudio(); }, Qt::QueuedConnection);
        return false;
    }

private:
    CSceneView& m_view;
};

} // namespace

void CSceneView::RegisterStudioCommands() {
    onCommand(ID_EDIT_IN_TEXTURE_STUDIO, [this] { OnEditInTextureStudio(); });
    onUpdate(ID_EDIT_IN_TEXTURE_STUDIO,
             [this](platform::ui::CCmdUI* ui) { ui->Enable(m_pScene && m_pScene->m_pSelection); });
    onCommand(ID_ADD_OBJECT_TO_GALLERY, [this] { OnAddObjectToGallery(); });
    onUpdate(ID_ADD_OBJECT_TO_GALLERY, [this](platform::ui::CCmdUI* ui) {
        ui->Enable(m_pScene && m_pScene->m_pSelection && g_pfnOpenObjectGallery);
    });
    onCommand(ID_GALLERY, [this] { OnGallery(); });
    onUpdate(ID_GALLERY,
             [this](platform::ui::CCmdUI* ui) { ui->Enable(m_pScene && g_pfnOpenObjectGallery); });
    installEventFilter(new StudioDoubleClick(*this));
}

void CSceneView::OnEditInTextureStudio() {
    if (!m_pScene || !m_pScene->m_pSelection || !g_pfnOpenTextureStudio || !g_pfnDisplayTextureStudio ||
        !g_pfnCloseTextureStudio)
        return;
    POLYSET* set = m_pScene->CollectSelectedPolygons();
    if (!set)
        return;
    g_pfnOpenTextureStudio(m_hWnd, set);
    FreePolySet(set);
    POLYSET* edited = nullptr;
    if (g_pfnDisplayTextureStudio(&edited) && edited) {
        m_pScene->m_bBusy = 1;
        const PolySetWriteBack written = ApplyPolySet(*m_pScene, *edited);
        if (written.texturesAdded && m_pContext && m_pScene->m_pTextures) {
            if (IDirect3DDevice7* device = m_pContext->GetDevice()) {
                m_pScene->m_pTextures->CreateSurfaces(device);
                device->Release();
            }
        }
        m_pScene->m_bBusy = 0;
        if (written.polygonsChanged)
            SetModifiedFlag(true);
    }
    g_pfnCloseTextureStudio();
    RenderAll(true, 0, true);
}

void CSceneView::OnAddObjectToGallery() {
    if (!m_pScene || !g_pfnOpenObjectGallery || !g_pfnDisplayObjectGallery || !g_pfnCloseObjectGallery)
        return;
    POLYSET* set = m_pScene->CollectSelectedPolygons();
    if (!set)
        return;
    g_pfnOpenObjectGallery(m_hWnd);
    DWORD value = 0;
    g_pfnDisplayObjectGallery(set, &value);
    g_pfnCloseObjectGallery(value);
    FreePolySet(set);
}

void CSceneView::OnGallery() {
    if (!m_pScene || !g_pfnOpenObjectGallery || !g_pfnDisplayObjectGallery || !g_pfnCloseObjectGallery)
        return;
    if (!g_pfnOpenObjectGallery(m_hWnd))
        return;
    DWORD value = 0;
    g_pfnDisplayObjectGallery(nullptr, &value);
    g_pfnCloseObjectGallery(value);
}
