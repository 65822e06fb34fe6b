// The view's document commands: open, new, save and save as. The level document runs each flow
// with its questions; the view hears when the document's scene changes and resets its panes
// to it, and draws every edit the document announces.

#include <document/LevelDocument.h>
#include <platform/Direct3D.h>
#include <scene/level/ZorScene2.h>
#include <view/SceneView.h>

class SceneViewDocumentListener : public CLevelDocument::Listener {
public:
    explicit SceneViewDocumentListener(CSceneView& view) : m_view(view) {}
    void OnDocumentSceneChanged(CZorScene2* scene) override {
        m_view.m_pScene = scene;
        if (m_bReleasing)
            return;
        m_view.ResetPanes();
        m_view.RenderAll(true, 0, true);
    }
    // An edit is drawn at once. An edit of the level may have widened its box: the flat panes'
    // eyes, which stand just outside it, follow. An edit of what is shown may have moved the
    // camera (Goto Position with a flat pane active centres only that pane): the perspective
    // pane follows it, so that what it shows is what a click in it picks, since a pick's ray
    // starts at the camera.
    void OnDocumentEdited(unsigned kinds) override {
        if (m_bReleasing)
            return;
        if (m_view.m_pScene && !m_view.m_bGameMode) {
            if (kinds & CLevelDocument::EditContent)
                for (ViewPane& pane : m_view.m_panes)
                    if (pane.nProjection != PROJ_PERSPECTIVE)
                        m_view.SetupViewMatrix(pane);
            if (kinds & CLevelDocument::EditDisplay)
                m_view.FollowCamera();
        }
        m_view.RenderAll(true, 0, true);
    }
    // While the view lets go of its devices nothing is drawn.
    bool m_bReleasing = false;

private:
    CSceneView& m_view;
};

// The scene goes with the devices it was made on: the document deletes it (a scene a caller
// put here without a document stays the caller's).
void CSceneView::DeleteScene() {
    if (m_pDocument && m_documentListener) {
        m_documentListener->m_bReleasing = true;
        m_pDocument->DeleteContents();
        m_documentListener->m_bReleasing = false;
    }
    m_pScene = nullptr;
}

void CSceneView::SetDocument(CLevelDocument* document) {
    if (m_pDocument && m_documentListener)
        m_pDocument->RemoveListener(m_documentListener.get());
    m_pDocument = document;
    if (!m_pDocument)
        return;
    if (!m_documentListener)
        m_documentListener = std::make_shared<SceneViewDocumentListener>(*this);
    m_pDocument->AddListener(m_documentListener.get());
    CLevelDocument::Services services;
    services.acquireDevice = [this]() -> IDirect3DDevice7* {
        return m_pContext ? m_pContext->GetDevice() : nullptr;
    };
    services.directSound = [this] { return m_pDirectSound; };
    services.dialogParent = this;
    m_pDocument->SetServices(std::move(services));
    m_pScene = m_pDocument->GetScene();
}

void CSceneView::SetModifiedFlag(bool modified) {
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(modified);
}

bool CSceneView::IsModified() const {
    return m_pDocument && m_pDocument->IsModified();
}

void CSceneView::RegisterDocumentCommands() {
    auto sceneLoaded = [this](platform::ui::CCmdUI* ui) { ui->Enable(m_pScene != nullptr); };
    onCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    onCommand(ID_FILE_NEW_SCENE, [this] { OnFileNew(); });
    onCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    onUpdate(ID_FILE_SAVE, sceneLoaded);
    onCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    onUpdate(ID_FILE_SAVE_AS, sceneLoaded);
    // Scene import and export have no function of their own yet.
    onCommand(ID_FILE_IMPORT_SCENE, [] {});
    onUpdate(ID_FILE_IMPORT_SCENE, sceneLoaded);
    onCommand(ID_FILE_EXPORT_SCENE, [] {});
    onUpdate(ID_FILE_EXPORT_SCENE, sceneLoaded);
}

bool CSceneView::OpenModule(const char* path) {
    return m_pDocument && m_pDocument->OpenModule(path ? path : "");
}

void CSceneView::OnFileOpen() {
    if (m_pDocument)
        m_pDocument->OnFileOpen();
}

void CSceneView::OnFileNew() {
    if (m_pDocument)
        m_pDocument->OnFileNew();
}

bool CSceneView::DoFileSave() {
    return m_pDocument && m_pDocument->DoFileSave();
}

void CSceneView::OnFileSave() {
    DoFileSave();
}

bool CSceneView::DoFileSaveAs() {
    return m_pDocument && m_pDocument->DoFileSaveAs();
}

void CSceneView::OnFileSaveAs() {
    DoFileSaveAs();
}
