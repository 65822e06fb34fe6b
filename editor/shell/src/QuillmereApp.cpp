/*
 * Runs the editor application. Construction records the single app object, registers its menu
 * commands and clears the shared billboard slots. InitInstance then walks the numbered
 * StartupSteps table in order and stops at the first step that returns false. The steps load
 * helper libraries into handle members, bind their functions through the bindings layer, settle
 * the game folder in the Packwell profile, load the icon images, and create and show the main
 * frame. Run pumps the message loop and then calls ExitInstance, which tears everything down once
 * and saves the recent-file list.
 */
#include <QApplication>
#include <algorithm>
#include <bindings/ModuleBinder.h>
#include <bindings/ModuleSlots.h>
#include <cstring>
#include <dialogs/AboutDlg.h>
#include <dialogs/DialogArt.h>
#include <dialogs/ModalRunner.h>
#include <dialogs/SplashWnd.h>
#include <dialogs/TipOfTheDayDlg.h>
#include <filesystem>
#include <platform/D3DX.h>
#include <platform/DebugOutput.h>
#include <platform/GamePaths.h>
#include <platform/MessageLoop.h>
#include <platform/Profile.h>
#include <platform/Prompts.h>
#include <platform/RegistryStore.h>
#include <platform/RegularFile.h>
#include <platform/ShellExecute.h>
#include <platform/StartFolder.h>
#include <platform/WaitCursor.h>
#include <platform/WindowMessages.h>
#include <scene/SceneMessage.h>
#include <scene/SceneProfile.h>
#include <scene/TextureImages.h>
#include <scene/items/BillboardTextures.h>
#include <shell/LoadableFilterObjects.h>
#include <shell/MainFrame.h>
#include <shell/QuillmereApp.h>
#include <uikit/ImageStripCtrl.h>
#include <uikit/ScrollTextWnd.h>
#include <unistd.h>

// Non-owning copy of m_pFilterObjects, set by StepPlugins and reset to null by ExitInstance.
// GetFilterObjects returns it, so it is null before the plug-in step has run.
CLoadableFilterObjects* g_pFilterObjects = nullptr;

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object.
CQuillmereApp* g_pApp = nullptr;

// The order in which start-up copies the icons out of Hidebank (not the slot order).
const char* const kIconLoadOrder[] = {"Vessid",       "Clasper",          "Gorvant",   "TharokVessid",
                                      "Queen",        "Sentry",           "Marine",    "Tharok",
                                      "SinglePlayer", "Multiplayer",      "Mechanoid", "LightSource",
                                      "SoundSource",  "ParticleGenerator"};

// Linear search of g_BillboardTypeNames by exact, case-sensitive name. Returns -1 when the name is
// absent, which StepIcons treats as nothing to load.
int slotOfType(const char* name) {
    for (int i = 0; i < kBillboardTextureCount; ++i)
        if (std::strcmp(g_BillboardTypeNames[i], name) == 0)
            return i;
    return -1;
}

// Packwell's questions go through the program's own prompt service (scripted runs included).
BOOL packwellBrowse(void*, const char* title, char* buffer, DWORD capacity) {
    platform::ui::FolderRequest request;
    request.title = title ? title : "";
    request.flags = BIF_RETURNONLYFSDIRS;
    std::string folder;
    // The folder and its terminating NUL must fit: with a capacity of 10, a 9-character folder is
    // copied and a 10-character one fails. On failure or cancel the buffer is left untouched.
    if (!platform::ui::promptBackend().browseFolder(nullptr, request, folder) || folder.size() + 1 > capacity)
        return FALSE;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return TRUE;
}

void packwellMessage(void*, const char* text, const char* caption) {
    // The context pointer is ignored; a null text or caption shows as empty in a box with only an
    // OK button.
    MessageBoxA(nullptr, text ? text : "", caption ? caption : "", MB_OK);
}

template <typename F> F lookup(HMODULE module, const char* name) {
    // Yields null for a null module as well as for a missing symbol, so each caller only has to
    // test the result.
    return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}

// The tips of the day: beside the program in the build tree, or in the installed data folder
// (PREFIX/lib/quillmere/Quillmere reads PREFIX/share/quillmere/tips.txt). Relative to the
// program folder, the current folder once the start-up has entered it.
std::string tipsPath() {
    const char* installed = "../../share/quillmere/tips.txt";
    // The file beside the program wins whenever it exists. The installed path is used only when
    // that file is missing and the installed one is present; otherwise "tips.txt" is returned even
    // if neither exists.
    return !platform::isRegularFile("tips.txt") && platform::isRegularFile(installed) ? installed
                                                                                      : "tips.txt";
}

// Only arguments at least two characters long that start with '/' or '-' count. The first
// character is dropped and the rest is passed through caseFoldKey before it is compared with name.
bool hasSwitch(const std::vector<std::string>& args, const char* name) {
    for (const std::string& a : args) {
        if (a.size() < 2 || (a[0] != '/' && a[0] != '-'))
            continue;
        if (platform::caseFoldKey(std::string_view(a).substr(1)) == name)
            return true;
    }
    return false;
}

} // namespace

CQuillmereApp* AfxGetQuillmereApp() {
    return g_pApp;
}

// Forwards progress text from the Skinwright and Vitrine initialisers to the splash window.
void ModuleStatusCallback(const char* text) {
    SetSplashStatus(text);
}

// The billboard slots are emptied here so that ExitInstance's delete[] only meets blocks StepIcons
// allocated. Load and StepFirstRun go through m_loadModule and m_runProgram rather than calling
// the system directly. The default runner waits for the process and treats -1 as failure. Commands
// are registered before any start-up step runs.
CQuillmereApp::CQuillmereApp() {
    g_pApp = this;
    g_pfnWriteSurfaceToDisk = nullptr;
    for (BILLBOARDTEXTURE& entry : g_BillboardTextures)
        entry = BILLBOARDTEXTURE{};
    m_loadModule = [](const char* name) { return LoadLibraryA(name); };
    m_runProgram = [](const std::string& path) {
        platform::ProcessLaunch launch;
        launch.program = path;
        return platform::runProcessAndWait(launch) != -1;
    };
    RegisterAppCommands();
}

// Finishes shutdown if Run did not; ExitInstance's own flag keeps it from running twice.
CQuillmereApp::~CQuillmereApp() {
    if (!m_bExited)
        ExitInstance();
    if (g_pApp == this)
        g_pApp = nullptr;
}

const platform::Profile& CQuillmereApp::Profile() const {
    return SceneProfile();
}

// Step numbers record progress in m_stepsRun, and the order carries dependencies. The splash (6)
// exists before later steps write status to it. Packwell (10) settles the game folder before step
// 25 hands it to the scene. Hidebank (17) is bound before the icons (18) are copied out of it. The
// main frame (26) exists before the accelerators (27) and the tip dialog (29) use it.
const std::vector<StartupStep>& CQuillmereApp::StartupSteps() {
    static const std::vector<StartupStep> steps = {
        {1, "instance guard", &CQuillmereApp::StepInstanceGuard},
        {2, "program folder", &CQuillmereApp::StepProgramFolder},
        {3, "registry key", &CQuillmereApp::StepRegistryKey},
        {4, "first-run programs", &CQuillmereApp::StepFirstRun},
        {5, "window helpers", &CQuillmereApp::StepWindowHelpers},
        {6, "splash", &CQuillmereApp::StepSplash},
        {7, "sockets", &CQuillmereApp::StepSockets},
        {8, "controls", &CQuillmereApp::StepControls},
        {9, "Tallyglass", &CQuillmereApp::StepTallyglass},
        {10, "Packwell", &CQuillmereApp::StepPackwell},
        {11, "Treeloom", &CQuillmereApp::StepTreeloom},
        {12, "Skinwright", &CQuillmereApp::StepSkinwright},
        {13, "Vitrine", &CQuillmereApp::StepVitrine},
        {14, "Dyehouse", &CQuillmereApp::StepDyehouse},
        {15, "plug-ins", &CQuillmereApp::StepPlugins},
        {16, "Sheetmill", &CQuillmereApp::StepSheetmill},
        {17, "Hidebank", &CQuillmereApp::StepHidebank},
        {18, "icon images", &CQuillmereApp::StepIcons},
        {19, "window classes", &CQuillmereApp::StepRegisterControls},
        {20, "profile settings", &CQuillmereApp::StepProfileSettings},
        {21, "initializing", &CQuillmereApp::StepInitializing},
        {22, "Direct3D utility library", &CQuillmereApp::StepDirect3DUtility},
        {23, "highlight material", &CQuillmereApp::StepHighlightMaterial},
        {24, "version information", &CQuillmereApp::StepVersion},
        {25, "game folder", &CQuillmereApp::StepGameFolder},
        {26, "main frame", &CQuillmereApp::StepMainFrame},
        {27, "accelerators", &CQuillmereApp::StepAccelerators},
        {28, "close splash", &CQuillmereApp::StepCloseSplash},
        {29, "tip of the day", &CQuillmereApp::StepTipOfTheDay},
        {30, "done", &CQuillmereApp::StepDone},
    };
    return steps;
}

BOOL CQuillmereApp::InitInstance() {
    m_stepsRun.clear();
    for (const StartupStep& step : StartupSteps()) {
        m_stepsRun.push_back(step.number);
        if (!(this->*step.run)())
            return FALSE;
    }
    return TRUE;
}

HMODULE CQuillmereApp::Load(const char* name) {
    return m_loadModule ? m_loadModule(name) : nullptr;
}

// Resets the handle to null, so freeing the same member again does nothing.
void CQuillmereApp::Free(HMODULE& module) {
    if (module)
        FreeLibrary(module);
    module = nullptr;
}

// If another instance is running, answering No drops the lock and ends start-up, while Yes holds
// the lock and continues. With no other instance the lock object is kept, but Hold is not called.
bool CQuillmereApp::StepInstanceGuard() {
    m_hInstanceMutex = std::make_unique<shell::InstanceLock>();
    if (m_hInstanceMutex->OtherInstanceRunning()) {
        if (AfxMessageBox(kSecondInstanceQuestion, MB_YESNO) != IDYES) {
            m_hInstanceMutex.reset();
            return false;
        }
        m_hInstanceMutex->Hold();
    }
    return true;
}

// A preset m_strProgramFolder takes precedence over the executable's folder. Failing to enter it
// is only logged, and later relative lookups such as tipsPath and the first-run search then
// resolve against whatever folder is current.
bool CQuillmereApp::StepProgramFolder() {
    const std::string folder = m_strProgramFolder.empty() ? platform::executableFolder() : m_strProgramFolder;
    if (!folder.empty() && ::chdir(folder.c_str()) != 0)
        OutputDebugStringA(("Quillmere: cannot enter the program folder " + folder + "\n").c_str());
    return true;
}

bool CQuillmereApp::StepRegistryKey() {
    platform::ui::setApplicationTitle("Quillmere");
    return true;
}

bool CQuillmereApp::StepFirstRun() {
    // Runs only while Tweak/CheckComplete reads 0. The flag is written as 1 after the search even
    // when neither program was found, and each program found runs to completion before the next.
    if (Profile().GetProfileInt("Tweak", "CheckComplete", 0) == 0) {
        for (const char* program : {"ZorChk.exe", "Coilmark.exe"}) {
            if (const auto path = platform::findFile(std::filesystem::current_path(), program))
                m_runProgram(path->string());
        }
        Profile().WriteProfileInt("Tweak", "CheckComplete", 1);
    }
    // A settings file that could not be used has been kept aside by now: the user hears of it.
    if (const std::vector<std::string> notices = platform::RegistryStore::takeNotices(); !notices.empty()) {
        std::string text = "Quillmere could not use its settings file and starts with default settings.";
        for (const std::string& notice : notices)
            text += "\n\n" + notice;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}

bool CQuillmereApp::StepWindowHelpers() {
    m_hUser32 = Load("user32.dll");
    m_hQximg32 = Load("Qximg32.dll");
    // Both handles are passed to the binder even when a load returned null.
    bindings::BindWindowHelpers(m_hUser32, m_hQximg32);
    return true;
}

bool CQuillmereApp::StepSplash() {
    ShowSplash();
    SetSplashStatus("Please wait...");
    return true;
}

// Windows Sockets need no start here: the C library's sockets are always there.
bool CQuillmereApp::StepSockets() {
    return true;
}

bool CQuillmereApp::StepControls() {
    SetSplashStatus("Loading Controls...");
    m_hQxStdCtrls = Load("QxStdCtrls.dll");
    return true;
}

bool CQuillmereApp::StepTallyglass() {
    SetSplashStatus("Initializing Quillmere startup...");
    m_hTallyglass = Load("Tallyglass.dll");
    // Tallyglass is optional, and each bound function is tested before it is called.
    if (m_hTallyglass) {
        bindings::BindTallyglass(m_hTallyglass);
        if (g_pfnInitializeTallyglass)
            g_pfnInitializeTallyglass();
        if (g_pfnShowTallyglass)
            g_pfnShowTallyglass();
    }
    return true;
}

bool CQuillmereApp::StepPackwell() {
    SetSplashStatus("Loading Packwell DLL...");
    m_hPackwell = Load("Packwell.dll");
    // Packwell is required: without it start-up ends here.
    if (!m_hPackwell) {
        AfxMessageBox(kPackwellMissing, MB_OK);
        return false;
    }
    // When Packwell exports SetPackwellUIHook, its folder and message requests are routed to
    // packwellBrowse and packwellMessage. The hook's first field is the struct size.
    if (auto setHook = lookup<BOOL (*)(const PACKWELLUIHOOK*)>(m_hPackwell, "SetPackwellUIHook")) {
        PACKWELLUIHOOK hook{sizeof(PACKWELLUIHOOK), nullptr, packwellBrowse, packwellMessage};
        setHook(&hook);
    }
    bindings::BindPackwell(m_hPackwell, m_packwellExport);
    // Asked here, before the modules that read textures below it start.
    ApplyGameFolderSwitches();
    m_strGameFolder = AskGameFolder();
    ReportMissingGameFolder();
    return true;
}

bool CQuillmereApp::StepTreeloom() {
    SetSplashStatus("Loading Treeloom DLL...");
    m_hTreeloom = Load("Treeloom.dll");
    // A missing Treeloom, like a missing Skinwright below, is reported and start-up goes on.
    if (!m_hTreeloom) {
        AfxMessageBox(kTreeloomMissing, MB_OK);
        return true;
    }
    bindings::BindTreeloom(m_hTreeloom, m_treeloomExport);
    return true;
}

bool CQuillmereApp::StepSkinwright() {
    SetSplashStatus("Loading Skinwright DLL...");
    m_hSkinwright = Load("Skinwright.dll");
    if (!m_hSkinwright) {
        AfxMessageBox(kSkinwrightMissing, MB_OK);
        return true;
    }
    bindings::BindSkinwright(m_hSkinwright);
    // The initialiser reports its progress through ModuleStatusCallback to the splash.
    if (g_pfnSkinwrightInitialize)
        g_pfnSkinwrightInitialize(ModuleStatusCallback);
    return true;
}

bool CQuillmereApp::StepVitrine() {
    SetSplashStatus("Loading Object Gallery DLL...");
    m_hVitrine = Load("Vitrine.dll");
    // A missing Vitrine is not reported and does not stop start-up.
    if (!m_hVitrine)
        return true;
    bindings::BindVitrine(m_hVitrine);
    if (g_pfnVitrineInitialize)
        g_pfnVitrineInitialize(ModuleStatusCallback);
    return true;
}

bool CQuillmereApp::StepDyehouse() {
    SetSplashStatus("Loading Object Studio DLL...");
    // Dyehouse is only loaded and kept; nothing is bound for it here.
    m_hDyehouse = Load("Dyehouse.dll");
    return true;
}

bool CQuillmereApp::StepPlugins() {
    SetSplashStatus("Loading Plugin Extensions...");
    // Plug-ins are looked for in PlugIn below the executable's folder, independent of the current
    // folder, with SetSplashStatus receiving progress.
    m_pFilterObjects =
        std::make_unique<CLoadableFilterObjects>(platform::executableFolder() + "/PlugIn", SetSplashStatus);
    g_pFilterObjects = m_pFilterObjects.get();
    return true;
}

bool CQuillmereApp::StepSheetmill() {
    SetSplashStatus("Loading Flat Image Extensions...");
    m_hSheetmill = Load("Sheetmill.dll");
    // Bound even when the load returned null.
    bindings::BindSheetmill(m_hSheetmill);
    return true;
}

bool CQuillmereApp::StepHidebank() {
    SetSplashStatus("Loading Quillmere resources");
    m_hHidebank = Load("Hidebank.dll");
    // Hidebank is required, since the icon step copies its images out of it.
    if (!m_hHidebank) {
        AfxMessageBox(kHidebankMissing, MB_OK);
        return false;
    }
    bindings::BindHidebank(m_hHidebank);
    return true;
}

bool CQuillmereApp::StepIcons() {
    // The status gains one dot per name: it starts with two and ends with sixteen after all
    // fourteen names. Names with no slot, a size of 0 or no loader still add a dot.
    std::string status = "Loading Quillmere resources..";
    SetSplashStatus(status.c_str());
    for (const char* name : kIconLoadOrder) {
        status += ".";
        const int slot = slotOfType(name);
        const DWORD size = g_pfnGetTextureSize ? g_pfnGetTextureSize(name) : 0;
        // An icon that does not arrive whole leaves its slot empty: the billboards draw
        // without it rather than from a half-filled block.
        if (slot >= 0 && size > 0 && g_pfnLoadTexture) {
            BYTE* block = new BYTE[size];
            // The loader receives the address of the block pointer and the size. Only on success
            // does the slot take the block and its size.
            if (g_pfnLoadTexture(name, &block, size)) {
                g_BillboardTextures[slot].pImage = block;
                g_BillboardTextures[slot].dwImageSize = size;
            } else {
                delete[] block;
                OutputDebugStringA(
                    (std::string("Quillmere: the icon ") + name + " could not be loaded\n").c_str());
            }
        }
        SetSplashStatus(status.c_str());
    }
    return true;
}

bool CQuillmereApp::StepRegisterControls() {
    SetSplashStatus("Registering Controls...");
    uikit::CScrollTextWnd::RegisterWndClass();
    uikit::CImageStripCtrl::RegisterWndClass();
    if (m_hSkinwright && g_pfnSkinwrightRegisterControls)
        g_pfnSkinwrightRegisterControls();
    if (m_hVitrine && g_pfnVitrineRegisterControls)
        g_pfnVitrineRegisterControls();
    return true;
}

bool CQuillmereApp::StepProfileSettings() {
    LoadRecentFiles();
    return true;
}

bool CQuillmereApp::StepInitializing() {
    SetSplashStatus("Initializing Application.");
    // The second status line adds one more dot to the first.
    SetSplashStatus("Initializing Application..");
    return true;
}

bool CQuillmereApp::StepDirect3DUtility() {
    // Failure ends start-up. m_bD3DXInitialised lets ExitInstance call D3DXUninitialize only after
    // a successful start.
    if (FAILED(D3DXInitialize())) {
        AfxMessageBox(kDirectXFailed, MB_OK);
        return false;
    }
    m_bD3DXInitialised = true;
    return true;
}

bool CQuillmereApp::StepHighlightMaterial() {
    // Zeroed first, then diffuse, ambient and emissive are set to red 1 with green, blue and alpha
    // 0; specular and power stay 0.
    m_mtrlHighlight = D3DMATERIAL7{};
    m_mtrlHighlight.diffuse = {1.0f, 0.0f, 0.0f, 0.0f};
    m_mtrlHighlight.ambient = {1.0f, 0.0f, 0.0f, 0.0f};
    m_mtrlHighlight.emissive = {1.0f, 0.0f, 0.0f, 0.0f};
    return true;
}

bool CQuillmereApp::StepVersion() {
    const auto& block = ProgramVersionBlock();
    // FindFixedFileInfo fills m_verFixedInfo, and the special-build text is read from the same
    // block.
    FindFixedFileInfo(block.data(), block.size(), m_verFixedInfo);
    m_strSpecialBuild = SpecialBuildFromBlock(block.data(), block.size());
    return true;
}

bool CQuillmereApp::StepGameFolder() {
    // The scene reads its textures below the game folder and shows its messages in ours.
    SetSceneGameFolder(m_strGameFolder);
    // A captureless lambda shows each scene message in a parentless box; ExitInstance clears the
    // hook at the very end.
    SetSceneMessageHook([](void*, const char* text, const char* caption, UINT type) {
        return MessageBoxA(nullptr, text, caption, type);
    });
    return true;
}

bool CQuillmereApp::StepMainFrame() {
    // The frame gets a reference to this app. If OnCreate fails it is destroyed before the
    // message, so ExitInstance finds no frame.
    m_pMainWnd = std::make_unique<CMainFrame>(*this);
    if (!m_pMainWnd->OnCreate()) {
        // A frame without its parts cannot be used: say so and stop rather than show it.
        m_pMainWnd.reset();
        AfxMessageBox("Failed to create the main window !", MB_OK);
        return false;
    }
    m_pMainWnd->setWindowIcon(dialogs::DialogArt::ProgramIcon());
    m_pMainWnd->show();
    return true;
}

bool CQuillmereApp::StepAccelerators() {
    // Guarded, although a successful StepMainFrame always leaves a frame.
    if (m_pMainWnd)
        m_pMainWnd->LoadSaveAccelerators(false);
    return true;
}

bool CQuillmereApp::StepCloseSplash() {
    CloseSplash();
    return true;
}

bool CQuillmereApp::StepTipOfTheDay() {
    // Skipped under the embedding or automation switch. Otherwise the dialog is built, and it is
    // shown only when its m_bStartup is set.
    if (hasSwitch(m_args, "embedding") || hasSwitch(m_args, "automation"))
        return true;
    CTipOfTheDayDlg dlg(Profile(), tipsPath(), m_pMainWnd.get());
    if (dlg.m_bStartup)
        dialogs::RunModal(dlg);
    return true;
}

bool CQuillmereApp::StepDone() {
    return true;
}

int CQuillmereApp::Run() {
    platform::ui::MessageLoop loop;
    // Counts idle ticks in m_idleTicks and returns the frame's OnIdleView result, or false when
    // there is no frame.
    loop.setIdleHandler([this](long) {
        ++m_idleTicks;
        return m_pMainWnd ? m_pMainWnd->OnIdleView() : false;
    });
    loop.run();
    return ExitInstance();
}

int CQuillmereApp::ExitInstance() {
    // A second call returns at once, so both Run and the destructor may call this.
    if (m_bExited)
        return 0;
    m_bExited = true;
    // Undoes the session value ApplyGameFolderSwitches set for kDemoGameSwitch.
    if (m_bDemoForThisRun) {
        const platform::Profile packwell(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
        packwell.SetSessionString("ZorFolder", "Current", nullptr);
        m_bDemoForThisRun = false;
    }
    if (m_pMainWnd) {
        // The view devices are released before the frame and its scene are destroyed, and all of
        // this happens before the libraries below are freed.
        m_pMainWnd->ReleaseViewDevices();
        // The window is gone by now in every normal ending; its scene goes before the
        // libraries it was read with.
        m_pMainWnd.reset();
    }
    m_hInstanceMutex.reset();
    CloseSplash();
    if (m_bD3DXInitialised)
        D3DXUninitialize();
    m_bD3DXInitialised = false;
    m_pFilterObjects.reset();
    g_pFilterObjects = nullptr;

    // The slots of a library go with it.
    Free(m_hSkinwright);
    bindings::UnbindSkinwright();
    Free(m_hSheetmill);
    bindings::UnbindSheetmill();
    Free(m_hPackwell);
    bindings::UnbindPackwell();
    Free(m_hTreeloom);
    bindings::UnbindTreeloom();
    Free(m_hQxStdCtrls);
    Free(m_hQximg32);
    Free(m_hUser32);
    bindings::UnbindWindowHelpers();
    Free(m_hHidebank);
    bindings::UnbindHidebank();

    // ReleaseBillboardTextures runs before the image blocks are deleted, and every slot is reset
    // afterwards.
    ReleaseBillboardTextures();
    for (BILLBOARDTEXTURE& entry : g_BillboardTextures) {
        delete[] entry.pImage;
        entry = BILLBOARDTEXTURE{};
    }
    // The recent list is saved after the libraries are gone, and the message hook is cleared last.
    SaveRecentFiles();
    SetSceneMessageHook(nullptr);
    return 0;
}

void CQuillmereApp::OpenDocumentFile(const char* path) {
    if (m_pMainWnd)
        m_pMainWnd->OpenModule(path);
}

std::string CQuillmereApp::GetGameFolder() {
    // The length first: a length query never asks the folder question, so later lookups stay
    // silent after the user cancelled it at start-up.
    std::string folder;
    if (g_pfnGetZorFolder) {
        DWORD size = 0;
        // A null buffer makes this a length query; a reported size of 0 leaves the result empty.
        g_pfnGetZorFolder(nullptr, &size);
        if (size > 0) {
            // One byte more than reported, zero-filled, so the copied text is always terminated.
            std::vector<char> buffer(size + 1, '\0');
            DWORD capacity = size + 1;
            if (g_pfnGetZorFolder(buffer.data(), &capacity))
                folder = buffer.data();
        }
    }
    return folder;
}

std::string CQuillmereApp::BundledDemoFolder() {
    // Built beside the program (build/bin/Quillmere, build/demo-game), or installed with it
    // (PREFIX/lib/quillmere/Quillmere, PREFIX/share/quillmere/demo-game).
    const std::filesystem::path program = platform::executableFolder();
    // Returns the first candidate that resolves to an existing folder, or empty when neither does.
    for (const auto& candidate :
         {program / ".." / "demo-game", program / "../../share/quillmere/demo-game"}) {
        std::error_code ec;
        const auto demo = std::filesystem::weakly_canonical(candidate, ec);
        if (!ec && std::filesystem::is_directory(demo, ec))
            return demo.string();
    }
    return {};
}

bool CQuillmereApp::ApplyGameFolderSwitches() {
    const platform::Profile packwell(PACKWELL_REGISTRY_KEY, PACKWELL_PROFILE_NAME);
    std::string chosen;
    bool demo = false;
    // A folder switch takes the next argument and skips it; as the last argument it is ignored. A
    // later folder switch overrides an earlier one.
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        if (m_args[i] == kGameFolderSwitch && i + 1 < m_args.size())
            chosen = m_args[++i];
        else if (m_args[i] == kDemoGameSwitch)
            demo = true;
    }
    // A chosen folder wins over the demo switch: with both present, the demo is ignored. A bad
    // folder is reported, and then nothing is written and the demo is not applied either. The
    // return value is the write's result, and false on every other path.
    if (!chosen.empty()) {
        std::error_code ec;
        // Taken from the folder the program was started in (main has made it absolute already;
        // a caller that hands a relative one means the same).
        const auto folder = std::filesystem::weakly_canonical(platform::fromStartFolder(chosen), ec);
        if (ec || !std::filesystem::is_directory(folder, ec)) {
            AfxMessageBox(("The game folder " + chosen + " is not a folder.").c_str(), MB_OK);
            return false;
        }
        return packwell.WriteProfileString("ZorFolder", "Current", folder.string().c_str());
    }
    // The demo is the game folder of this run only: the folder the user chose stays recorded
    // (and none is recorded when none was chosen).
    if (demo) {
        const std::string folder = BundledDemoFolder();
        if (!folder.empty()) {
            packwell.SetSessionString("ZorFolder", "Current", folder.c_str());
            m_bDemoForThisRun = true;
        }
    }
    return false;
}

void CQuillmereApp::ReportMissingGameFolder() {
    // Silent when no folder is recorded or the resolved folder still exists.
    if (m_strGameFolder.empty())
        return;
    std::error_code ec;
    if (std::filesystem::is_directory(platform::resolvePath(m_strGameFolder), ec))
        return;
    AfxMessageBox(("The game folder recorded in the settings, " + m_strGameFolder +
                   ", no longer exists: the levels' textures and sounds cannot be read from it.\r\n"
                   "To choose another, start Quillmere with --game-folder and the folder, or with "
                   "--demo-game to use the bundled demo game for one run.")
                      .c_str(),
                  MB_OK);
}

std::string CQuillmereApp::AskGameFolder() {
    std::string folder = GetGameFolder();
    // A known folder is returned without any question; without Packwell's function the result is
    // empty.
    if (!folder.empty() || !g_pfnGetZorFolder)
        return folder;
    // Nothing known yet: a call with a buffer asks the user, who may choose a folder longer
    // than the buffer (the choice is kept, and the second call finds it).
    std::vector<char> buffer(kGameFolderBufferBytes, '\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (g_pfnGetZorFolder(buffer.data(), &size))
        return buffer.data();
    return GetGameFolder();
}

CLoadableFilterObjects* CQuillmereApp::GetFilterObjects() {
    return g_pFilterObjects;
}

void CQuillmereApp::LoadRecentFiles() {
    // Empty entries are skipped, so gaps close up: File1 "a", File2 empty and File3 "b" give {"a",
    // "b"}.
    m_recentFiles.clear();
    for (int i = 1; i <= shell::kRecentFileCount; ++i) {
        const std::string entry = "File" + std::to_string(i);
        std::string path = Profile().GetProfileString("Recent File List", entry.c_str(), "");
        if (!path.empty())
            m_recentFiles.push_back(path);
    }
}

void CQuillmereApp::SaveRecentFiles() {
    for (int i = 1; i <= shell::kRecentFileCount; ++i) {
        const std::string entry = "File" + std::to_string(i);
        const std::size_t at = static_cast<std::size_t>(i - 1);
        Profile().WriteProfileString("Recent File List", entry.c_str(),
                                     at < m_recentFiles.size() ? m_recentFiles[at].c_str() : nullptr);
    }
}

void CQuillmereApp::AddToRecentFileList(const std::string& path) {
    if (path.empty())
        return;
    // Exact-string duplicates are removed, the path goes to the front, and the list is trimmed.
    // With a limit of 4, adding c to {a,b,c,d} gives {c,a,b,d}, and then adding e gives {e,c,a,b}.
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path), m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > static_cast<std::size_t>(shell::kRecentFileCount))
        m_recentFiles.resize(shell::kRecentFileCount);
}

void CQuillmereApp::RegisterAppCommands() {
    onCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    onCommand(ID_TIP_OF_THE_DAY, [this] { OnTipOfTheDay(); });
    static const char* const sites[] = {"Publisher", "Developer", "FanSite1", "FanSite2"};
    onCommand(ID_HOMEPAGE, [this] { OpenUrlSetting("Homepage"); });
    // The sites array is indexed by id - ID_SITE_FIRST, so ID_SITE_FIRST opens the "Publisher"
    // setting.
    onCommandRange(ID_SITE_FIRST, ID_SITE_LAST,
                   [this](UINT id) { OpenUrlSetting(sites[id - ID_SITE_FIRST]); });
    // A link whose address is not set would do nothing: its item is disabled instead.
    onUpdate(ID_HOMEPAGE,
             [this](platform::ui::CCmdUI* ui) { ui->Enable(!WebAddressSetting("Homepage").empty()); });
    onUpdateRange(ID_SITE_FIRST, ID_SITE_LAST, [this](platform::ui::CCmdUI* ui) {
        // Each site item is enabled only while its setting yields a web address.
        ui->Enable(!WebAddressSetting(sites[ui->m_nID - ID_SITE_FIRST]).empty());
    });
    onCommand(ID_BUG_REPORT, [this] {
        // The report is composed in the desktop's mail program, addressed to the support
        // address of the settings (left for the designer to fill in when it is not set), and
        // the designer writes and sends it from there. Without a mail program nothing happens.
        const std::string address = Profile().GetProfileString(kBugReportSection, kBugReportAddress, "");
        // The address may be empty; it is handed to composeMail as it is.
        platform::composeMail(address, kBugReportSubject);
    });
    onCommand(ID_APP_EXIT, [this] {
        if (m_pMainWnd)
            m_pMainWnd->close();
    });
}

void CQuillmereApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd.get());
    dialogs::RunModal(dlg);
}

void CQuillmereApp::OnTipOfTheDay() {
    CTipOfTheDayDlg dlg(Profile(), tipsPath(), m_pMainWnd.get());
    dialogs::RunModal(dlg);
}

std::string CQuillmereApp::WebAddressSetting(const char* entry) {
    // The addresses are settings ("Links" section); only web addresses are handed on.
    std::string url = Profile().GetProfileString("Links", entry, "");
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return {};
    return url;
}

void CQuillmereApp::OpenUrlSetting(const char* entry) {
    const std::string url = WebAddressSetting(entry);
    if (url.empty())
        return;
    // The wait cursor stays up while the address is handed to the desktop.
    platform::ui::CWaitCursor wait;
    platform::openWithDesktop(url);
}
