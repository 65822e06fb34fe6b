// The view's document commands: open, new, save and save as, with the questions about an
// unsaved scene, the window title, the recent-file list and the "Paths" settings.
//
// A scene the designer has worked on is never thrown away unless they said so: a new scene
// replaces it only once the new one is ready, and a save that is cancelled or fails leaves
// it (and the path it belongs to) as it was.

#include <algorithm>
#include <bindings/ModuleSlots.h>
#include <cctype>
#include <fstream>
#include <iterator>
#include <platform/FileDialog.h>
#include <platform/Prompts.h>
#include <platform/WaitCursor.h>
#include <scene/SceneProfile.h>
#include <scene/level/LevelFile.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <vector>
#include <view/SceneView.h>

namespace {

constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 32805;
constexpr UINT ID_FILE_NEW_SCENE = 32773;
constexpr UINT ID_FILE_IMPORT_SCENE = 32812;
constexpr UINT ID_FILE_EXPORT_SCENE = 32813;

constexpr const char* kOpenFilter = "Zor RIF files (*.rif)|*.rif|All Files (*.*)|*.*||";
constexpr const char* kSaveFilter = "Zor RIF files (*.rif)|*.rif||";
constexpr DWORD kDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING;
constexpr const char* kTitlePrefix = "Quillmere - ";
constexpr std::size_t kFileNameBuffer = 300;

// The file's name after its last folder separator (either kind).
std::string fileNameOf(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string lowerExtension(const std::string& path) {
    const std::string name = fileNameOf(path);
    const auto dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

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

bool CSceneView::OpenModule(const char* pathText) {
    const std::string path = pathText ? pathText : "";
    platform::ui::CWaitCursor wait;

    if (m_pScene && m_bModified) {
        const std::string question =
            "Module \"" + m_pScene->GetModuleName() + "\" is not yet saved. Save now ?";
        // A save the designer asked for but that did not happen keeps the scene.
        if (AfxMessageBox(question, MB_YESNO) == IDYES && !DoFileSaveAs())
            return false;
    }

    if (m_pDocumentHost)
        m_pDocumentHost->SetStatusText("Opening module " + path + "...");

    IDirect3DDevice7* device = m_pContext ? m_pContext->GetDevice() : nullptr;
    scene::LevelRead level = scene::ReadLevelFile(path, device, m_pDirectSound);
    if (device)
        device->Release();
    CZorScene2* scene = level.scene.release();
    if (!scene) {
        AfxMessageBox("Could not load scene data !", MB_OK);
        if (m_pDocumentHost)
            m_pDocumentHost->SetStatusText("Ready.");
        return false;
    }

    DeleteScene();
    m_pScene = scene;
    if (m_pScene->GetModuleName().empty()) {
        const std::string name = fileNameOf(path);
        m_pScene->SetRIFName(name.size() > 4 ? name.substr(0, name.size() - 4) : std::string());
    }
    m_bModified = false;
    m_strPath = path;
    if (m_pDocumentHost) {
        m_pDocumentHost->SetStatusText("Ready.");
        m_pDocumentHost->SetWindowTitle(kTitlePrefix + path);
        m_pDocumentHost->AddToRecentFileList(path);
    }
    ResetPanes();
    if (m_pDocumentHost)
        m_pDocumentHost->SetSceneBarScene(m_pScene);
    RenderAll(true, 0, true);
    return true;
}

void CSceneView::OnFileOpen() {
    std::string folder = SceneProfile().GetProfileString("Paths", "StdRIFLevel", "");
    if (folder.empty() && m_pDocumentHost)
        folder = m_pDocumentHost->GetGameFolder();

    platform::ui::CFileDialog dialog(TRUE, nullptr, nullptr, kDialogFlags, kOpenFilter, nullptr);
    dialog.m_ofn.initialFolder = folder;
    if (dialog.DoModal() == IDOK) {
        const std::string path = dialog.GetPathName();
        const std::string ext = lowerExtension(path);
        if (ext == "rif") {
            if (OpenModule(path.c_str()) && m_pScene && m_pScene->GetModuleName().empty())
                m_pScene->SetRIFName(dialog.GetFileTitle());
            return;
        }
        if (m_pScene && m_bModified) {
            const std::string question =
                "Module \"" + m_pScene->GetModuleName() + "\" is not yet saved. Save now ?";
            if (AfxMessageBox(question, MB_YESNO) == IDYES && !DoFileSaveAs())
                return;
        }
        if (ext == "dxf") {
            // A drawing-exchange file is read as text, as it is stored; the current scene is
            // replaced only by a scene the loader actually built.
            std::vector<std::uint8_t> bytes;
            std::ifstream in(path, std::ios::binary);
            if (in)
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            bytes.push_back(0);
            IDirect3DDevice7* device = m_pContext ? m_pContext->GetDevice() : nullptr;
            CZorSceneLoader loader(device, m_pDirectSound);
            CZorScene2* scene = loader.LoadDXF(reinterpret_cast<const char*>(bytes.data()));
            if (device)
                device->Release();
            if (scene) {
                DeleteScene();
                m_pScene = scene;
                m_bModified = false;
            } else {
                AfxMessageBox("Could not load scene data !", MB_OK);
            }
        } else {
            AfxMessageBox("This format is currently not supported by Quillmere !", MB_OK);
        }
        if (m_pDocumentHost)
            m_pDocumentHost->SetStatusText("Ready.");
    }
    // Cancelling resets the panes too: their zoom and centre go back to the scene.
    ResetPanes();
    if (m_pDocumentHost)
        m_pDocumentHost->SetSceneBarScene(m_pScene);
    RenderAll(true, 0, true);
}

void CSceneView::OnFileNew() {
    if (m_pScene && m_bModified) {
        if (AfxMessageBox("Current scene is not yet saved. Would you like to save it now ?", MB_YESNO) ==
                IDYES &&
            !DoFileSave())
            return;
    }
    IDirect3DDevice7* device = m_pContext ? m_pContext->GetDevice() : nullptr;
    CZorSceneLoader loader(device, m_pDirectSound);
    CZorScene2* scene = loader.CreateEmptyScene();
    if (device)
        device->Release();
    if (!scene)
        return;
    const bool replaced = m_pScene != nullptr;
    DeleteScene();
    m_pScene = scene;
    if (replaced)
        m_bModified = true;
    // The new scene has no file: Save asks for one instead of overwriting the old file.
    m_strPath.clear();
    if (m_pDocumentHost) {
        m_pDocumentHost->SetStatusText("Ready.");
        m_pDocumentHost->SetWindowTitle(std::string(kTitlePrefix) + "untitled");
        m_pDocumentHost->SetSceneBarScene(m_pScene);
    }
    ResetPanes();
    RenderAll(true, 0, true);
}

bool CSceneView::DoFileSave() {
    if (!m_pScene)
        return false;
    if (m_strPath.empty())
        return DoFileSaveAs();
    if (!scene::SaveLevelFile(*m_pScene, m_strPath)) {
        AfxMessageBox("Failed to write file !!!", MB_OK);
        return false;
    }
    m_bModified = false;
    return true;
}

void CSceneView::OnFileSave() {
    DoFileSave();
}

bool CSceneView::DoFileSaveAs() {
    if (!m_pScene)
        return false;
    std::string proposal = m_pScene->GetModuleName() + ".rif";
    if (proposal.size() > kFileNameBuffer - 1)
        proposal.resize(kFileNameBuffer - 1);
    platform::ui::CFileDialog dialog(FALSE, "rif", proposal.c_str(), kDialogFlags, kSaveFilter, this);
    if (dialog.DoModal() != IDOK)
        return false;
    const std::string path = dialog.GetPathName();
    const std::string oldName = m_pScene->GetModuleName();
    m_pScene->SetRIFName(dialog.GetFileName());
    if (!scene::SaveLevelFile(*m_pScene, path)) {
        m_pScene->SetRIFName(oldName);
        AfxMessageBox("Failed to write file !!!", MB_OK);
        return false;
    }
    if (m_pDocumentHost)
        m_pDocumentHost->AddToRecentFileList(path);
    m_bModified = false;
    m_strPath = path;
    if (m_pDocumentHost)
        m_pDocumentHost->SetWindowTitle(kTitlePrefix + path);
    return true;
}

void CSceneView::OnFileSaveAs() {
    DoFileSaveAs();
}
