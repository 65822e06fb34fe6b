#include <algorithm>
#include <document/LevelDocument.h>
#include <new>
#include <platform/DebugOutput.h>
#include <platform/FileDialog.h>
#include <platform/GamePaths.h>
#include <platform/GameText.h>
#include <platform/Prompts.h>
#include <platform/RegularFile.h>
#include <platform/WaitCursor.h>
#include <scene/SceneProfile.h>
#include <scene/level/CoordinateSetLimit.h>
#include <scene/level/LevelFile.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/UndrawableNumbers.h>
#include <scene/level/ZorScene2.h>
#include <scene/level/ZorSceneLoader.h>
#include <sys/stat.h>

namespace {

constexpr const char* kOpenFilter = "Zor RIF files (*.rif)|*.rif|All Files (*.*)|*.*||";
constexpr const char* kSaveFilter = "Zor RIF files (*.rif)|*.rif||";
constexpr DWORD kDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING;
constexpr std::size_t kFileNameBuffer = 300;
constexpr const char* kOutOfMemory = "there is not enough memory to load it";

// The file's name after its last folder separator (either kind).
std::string fileNameOf(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The level names itself in the game's code page; a file name that the code page cannot hold
// is kept as the bytes it is, so the level still opens under the name of its file.
std::string moduleNameOfFile(const std::string& fileName) {
    const platform::GameTextEncoding name = platform::fileNameToGameText(fileName);
    return name.ok ? name.bytes : fileName;
}

std::string notYetSavedQuestion(const std::string& moduleName) {
    return "Module \"" + platform::gameTextForMessage(moduleName) + "\" is not yet saved. Save now ?";
}

std::string lowerExtension(const std::string& path) {
    const std::string name = fileNameOf(path);
    const auto dot = name.find_last_of('.');
    return platform::caseFoldKey(dot == std::string::npos ? std::string() : name.substr(dot + 1));
}

// "1 chunk", "3 chunks".
std::string chunkCount(const scene::UnsavedChunks& chunks) {
    const std::uint32_t count = scene::CountUnsavedChunks(chunks);
    return std::to_string(count) + (count == 1 ? " chunk" : " chunks");
}

std::string unsavedQuestion(const scene::UnsavedChunks& chunks) {
    return "This level holds " + chunkCount(chunks) + " Quillmere does not keep (" +
           scene::DescribeUnsavedChunks(chunks) + "). Saving writes the level without them. Save anyway ?";
}

} // namespace

void CLevelDocument::SceneDeleter::operator()(CZorScene2* scene) const {
    if (!scene)
        return;
    // The selection list is the scene's own but not deleted by it.
    delete scene->m_pSelection;
    scene->m_pSelection = nullptr;
    delete scene;
}

CLevelDocument::CLevelDocument() = default;

CLevelDocument::~CLevelDocument() = default;

void CLevelDocument::AddListener(Listener* listener) {
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CLevelDocument::RemoveListener(Listener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CLevelDocument::NotifySceneChanged() {
    for (Listener* l : std::vector<Listener*>(m_listeners))
        l->OnDocumentSceneChanged(m_pScene.get());
}

void CLevelDocument::NotifyTitle(const std::string& title) {
    for (Listener* l : std::vector<Listener*>(m_listeners))
        l->OnDocumentTitleChanged(title);
}

void CLevelDocument::NotifyFileUsed(const std::string& path) {
    for (Listener* l : std::vector<Listener*>(m_listeners))
        l->OnDocumentFileUsed(path);
}

void CLevelDocument::NotifyStatus(const std::string& text) {
    for (Listener* l : std::vector<Listener*>(m_listeners))
        l->OnDocumentStatus(text);
}

void CLevelDocument::MarkEdited(unsigned kinds) {
    if (kinds & EditContent)
        m_bModified = true;
    for (Listener* l : std::vector<Listener*>(m_listeners))
        l->OnDocumentEdited(kinds);
}

std::string CLevelDocument::GameFolder() const {
    return m_services.gameFolder ? m_services.gameFolder() : std::string();
}

IDirect3DDevice7* CLevelDocument::AcquireDevice() const {
    return m_services.acquireDevice ? m_services.acquireDevice() : nullptr;
}

IDirectSound* CLevelDocument::DirectSound() const {
    return m_services.directSound ? m_services.directSound() : nullptr;
}

// The new scene is in place and heard of before the old one goes, so nobody holds a scene
// that no longer exists.
void CLevelDocument::Replace(std::unique_ptr<CZorScene2> scene) {
    std::unique_ptr<CZorScene2, SceneDeleter> old(std::move(m_pScene));
    m_pScene.reset(scene.release());
    m_unsaved.clear();
    NotifySceneChanged();
    old.reset();
}

void CLevelDocument::SetScene(std::unique_ptr<CZorScene2> scene) {
    Replace(std::move(scene));
    m_strPath.clear();
    m_fileIdentity.reset();
    m_bModified = false;
}

void CLevelDocument::DeleteContents() {
    if (!m_pScene)
        return;
    Replace(nullptr);
}

bool CLevelDocument::AskToSaveBeforeReplacing() {
    if (!m_pScene || !m_bModified)
        return true;
    const std::string question = notYetSavedQuestion(m_pScene->GetModuleName());
    // A save the designer asked for but that did not happen keeps the scene.
    return AfxMessageBox(question, MB_YESNO) != IDYES || DoFileSaveAs();
}

bool CLevelDocument::OpenModule(const std::string& path) {
    platform::ui::CWaitCursor wait;
    if (!AskToSaveBeforeReplacing())
        return false;

    NotifyStatus("Opening module " + path + "...");
    // Taken before the bytes are read: a change made while they are read shows as one later.
    const std::optional<FileIdentity> identity = IdentityOf(path);
    IDirect3DDevice7* device = AcquireDevice();
    scene::LevelRead level;
    try {
        level = scene::ReadLevelFile(path, device, DirectSound());
    } catch (const std::bad_alloc&) {
        // All that the load made is gone again: the current scene stays, and says why.
        level = scene::LevelRead{};
        level.error = scene::LevelFileError::Unreadable;
        level.reason = path + ": " + kOutOfMemory;
    }
    if (device)
        device->Release();
    if (!level) {
        OutputDebugStringA(("Quillmere: " + level.reason + "\n").c_str());
        AfxMessageBox("Could not load scene data !", MB_OK);
        NotifyStatus(level.reason);
        return false;
    }

    if (level.scene->GetModuleName().empty()) {
        const std::string name = fileNameOf(path);
        level.scene->SetRIFName(
            moduleNameOfFile(name.size() > 4 ? name.substr(0, name.size() - 4) : std::string()));
    }
    // The level names its start module, but the camera stands at the player start, which may
    // be in another one: the current module is the one holding the camera.
    level.scene->FindCurrentModule();
    Replace(std::move(level.scene));
    m_unsaved = std::move(level.unsaved);
    m_bModified = false;
    m_strPath = path;
    m_fileIdentity = identity;
    if (m_unsaved.empty()) {
        NotifyStatus("Ready.");
    } else {
        const std::string note = "Ready. " + chunkCount(m_unsaved) + " of this level will not be saved: " +
                                 scene::DescribeUnsavedChunks(m_unsaved);
        OutputDebugStringA(("Quillmere: " + path + ": " + note + "\n").c_str());
        NotifyStatus(note);
    }
    NotifyTitle(kTitlePrefix + path);
    NotifyFileUsed(path);
    // Numbers that cannot be drawn are told once, with the scene in place: the designer finds
    // the items named in the scene bar and gives them finite values; until then they are kept.
    const std::string undrawable = scene::DescribeUndrawableNumbers(scene::FindUndrawableNumbers(*m_pScene));
    if (!undrawable.empty()) {
        OutputDebugStringA(("Quillmere: " + path + ": " + undrawable + "\n").c_str());
        AfxMessageBox(undrawable, MB_OK);
    }
    // A shape whose sets a level cannot number came from another tool: shown, never written.
    const std::string pastSets = scene::DescribeShapesPastCoordinateSets(*m_pScene);
    if (!pastSets.empty()) {
        OutputDebugStringA(("Quillmere: " + path + ": " + pastSets + "\n").c_str());
        AfxMessageBox(pastSets, MB_OK);
    }
    return true;
}

void CLevelDocument::OnFileOpen() {
    std::string folder = SceneProfile().GetProfileString("Paths", "StdRIFLevel", "");
    if (folder.empty() && m_services.gameFolder)
        folder = m_services.gameFolder();

    platform::ui::CFileDialog dialog(TRUE, nullptr, nullptr, kDialogFlags, kOpenFilter, nullptr);
    dialog.m_ofn.initialFolder = folder;
    if (dialog.DoModal() == IDOK) {
        const std::string path = dialog.GetPathName();
        const std::string ext = lowerExtension(path);
        if (ext == "rif") {
            if (OpenModule(path) && m_pScene && m_pScene->GetModuleName().empty())
                m_pScene->SetRIFName(moduleNameOfFile(dialog.GetFileTitle()));
            return;
        }
        if (!AskToSaveBeforeReplacing())
            return;
        if (ext == "dxf") {
            // A drawing-exchange file is read as text, as it is stored (a regular file only, and
            // bounded); the current scene is replaced only by a scene the loader actually built.
            std::unique_ptr<CZorScene2> scene;
            IDirect3DDevice7* device = AcquireDevice();
            try {
                std::vector<std::uint8_t> bytes;
                platform::readRegularFile(path, bytes);
                bytes.push_back(0);
                CZorSceneLoader loader(device, DirectSound());
                scene.reset(loader.LoadDXF(reinterpret_cast<const char*>(bytes.data())));
            } catch (const std::bad_alloc&) {
                OutputDebugStringA(("Quillmere: " + path + ": " + kOutOfMemory + "\n").c_str());
            }
            if (device)
                device->Release();
            if (scene) {
                Replace(std::move(scene));
                m_bModified = false;
            } else {
                AfxMessageBox("Could not load scene data !", MB_OK);
            }
        } else {
            AfxMessageBox("This format is currently not supported by Quillmere !", MB_OK);
        }
        NotifyStatus("Ready.");
    }
    // Cancelling resets the panes too: their zoom and centre go back to the scene.
    NotifySceneChanged();
}

void CLevelDocument::OnFileNew() {
    if (m_pScene && m_bModified) {
        if (AfxMessageBox("Current scene is not yet saved. Would you like to save it now ?", MB_YESNO) ==
                IDYES &&
            !DoFileSave())
            return;
    }
    IDirect3DDevice7* device = AcquireDevice();
    CZorSceneLoader loader(device, DirectSound());
    std::unique_ptr<CZorScene2> scene(loader.CreateEmptyScene());
    if (device)
        device->Release();
    if (!scene)
        return;
    const bool replaced = m_pScene != nullptr;
    Replace(std::move(scene));
    if (replaced)
        m_bModified = true;
    // The new scene has no file: Save asks for one instead of overwriting the old file.
    m_strPath.clear();
    m_fileIdentity.reset();
    NotifyStatus("Ready.");
    NotifyTitle(std::string(kTitlePrefix) + "untitled");
}

// Asked once per level: a Yes stands for every later save of the same scene.
bool CLevelDocument::ConfirmDroppingChunks() {
    if (m_unsaved.empty())
        return true;
    if (AfxMessageBox(unsavedQuestion(m_unsaved), MB_YESNO) != IDYES)
        return false;
    m_unsaved.clear();
    return true;
}

bool CLevelDocument::SaveTo(const std::string& path) {
    std::string cause;
    if (!scene::SaveLevelFile(*m_pScene, path, &cause)) {
        // The designed text, then what the system said, as opening a level reports its reason.
        std::string text = "Failed to write file !!!";
        if (!cause.empty()) {
            text += "\n\n" + path + ": " + cause;
            OutputDebugStringA(("Quillmere: cannot write " + path + ": " + cause + "\n").c_str());
        }
        AfxMessageBox(text, MB_OK);
        return false;
    }
    return true;
}

std::optional<CLevelDocument::FileIdentity> CLevelDocument::IdentityOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::uint64_t>(st.st_size);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                                   static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return identity;
}

// Another editor (or any program) may have saved the same level since this one read it: writing
// over it would lose that work without a word. A file that is gone now holds nobody's work.
bool CLevelDocument::ConfirmOverwritingChangedFile() {
    if (!m_fileIdentity)
        return true;
    const std::optional<FileIdentity> now = IdentityOf(m_strPath);
    if (!now || *now == *m_fileIdentity)
        return true;
    const std::string question = "\"" + m_strPath + "\" has been changed by another program. Overwrite it ?";
    return AfxMessageBox(question, MB_YESNO) == IDYES;
}

bool CLevelDocument::DoFileSave() {
    if (!m_pScene)
        return false;
    if (m_strPath.empty())
        return DoFileSaveAs();
    // Declining keeps the scene modified and the file as the other program left it.
    if (!ConfirmOverwritingChangedFile() || !ConfirmDroppingChunks() || !SaveTo(m_strPath))
        return false;
    // The identity of what was written, taken from the path whatever way the file was replaced.
    m_fileIdentity = IdentityOf(m_strPath);
    m_bModified = false;
    return true;
}

bool CLevelDocument::DoFileSaveAs() {
    if (!m_pScene)
        return false;
    // The dialog proposes the file as the disk would name it: in UTF-8.
    std::string proposal = platform::gameTextToUtf8(m_pScene->GetModuleName()) + ".rif";
    if (proposal.size() > kFileNameBuffer - 1)
        proposal.resize(kFileNameBuffer - 1);
    platform::ui::CFileDialog dialog(FALSE, "rif", proposal.c_str(), kDialogFlags, kSaveFilter,
                                     m_services.dialogParent);
    if (dialog.DoModal() != IDOK)
        return false;
    if (!ConfirmDroppingChunks())
        return false;
    const std::string path = dialog.GetPathName();
    // The level is named after its file, in the game's code page: a name it cannot hold is
    // refused before anything is written.
    const platform::GameTextEncoding moduleName = platform::fileNameToGameText(dialog.GetFileName());
    if (!moduleName.ok) {
        AfxMessageBox(platform::refusedCharacterMessage(moduleName), MB_OK);
        return false;
    }
    const std::string oldName = m_pScene->GetModuleName();
    m_pScene->SetRIFName(moduleName.bytes);
    if (!SaveTo(path)) {
        m_pScene->SetRIFName(oldName);
        return false;
    }
    NotifyFileUsed(path);
    m_bModified = false;
    m_strPath = path;
    m_fileIdentity = IdentityOf(path);
    NotifyTitle(kTitlePrefix + path);
    return true;
}

bool CLevelDocument::SaveModified() {
    if (!m_pScene || !m_bModified)
        return true;
    const std::string question = notYetSavedQuestion(m_pScene->GetModuleName());
    // Cancel takes the Exit back: a mistaken one then neither writes the level nor loses it.
    switch (AfxMessageBox(question, MB_YESNOCANCEL)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}
