#pragma once

// CQuillmereApp: the editor's application object. It starts the editor step by step (the
// table below), runs the message loop, answers the application's own commands and releases
// everything in a fixed order at the end.

#include <Treeloom.h>
#include <dialogs/VersionResource.h>
#include <functional>
#include <memory>
#include <packwell/Packwell.h>
#include <platform/CommandTarget.h>
#include <platform/D3DTypes.h>
#include <platform/ModuleLoader.h>
#include <platform/Profile.h>
#include <shell/InstanceLock.h>
#include <string>
#include <vector>

class CMainFrame;
class CLoadableFilterObjects;
class CQuillmereApp;

// One step of start-up: its number, a short name, and what it does. A step that returns
// false ends start-up (the exit processing still runs).
struct StartupStep {
    int number;
    const char* name;
    bool (CQuillmereApp::*run)();
};

class CQuillmereApp : public platform::ui::CommandTarget {
public:
    CQuillmereApp();
    ~CQuillmereApp() override;
    CQuillmereApp(const CQuillmereApp&) = delete;
    CQuillmereApp& operator=(const CQuillmereApp&) = delete;

    // The command line after the program name.
    void SetCommandLine(std::vector<std::string> args) { m_args = std::move(args); }

    BOOL InitInstance();
    int Run();
    int ExitInstance();

    void OpenDocumentFile(const char* path);
    // The game folder Packwell knows (chosen before, or installed); never asks. Empty when
    // none is known.
    std::string GetGameFolder();
    // The demo game folder built beside the program or installed with it; empty without one.
    static std::string BundledDemoFolder();
    D3DMATERIAL7* GetHighlightMaterial() { return &m_mtrlHighlight; }
    CLoadableFilterObjects* GetFilterObjects();
    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    const platform::Profile& Profile() const;

    // The recent-file list (five entries, newest first), kept in "Recent File List".
    void AddToRecentFileList(const std::string& path);
    const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }

    // The start-up table, in order.
    static const std::vector<StartupStep>& StartupSteps();
    // Numbers of the steps that ran in the last InitInstance.
    const std::vector<int>& StepsRun() const { return m_stepsRun; }

    // How libraries are loaded (tests put a stand-in here); the default is LoadLibraryA.
    void SetModuleLoader(std::function<HMODULE(const char* name)> loader) {
        m_loadModule = std::move(loader);
    }
    // How the first-run programs are run and awaited (tests record them); returns false when
    // the program could not be started.
    void SetProgramRunner(std::function<bool(const std::string& path)> runner) {
        m_runProgram = std::move(runner);
    }
    // The folder start-up makes current (the program's own unless a test names another).
    void SetProgramFolder(std::string folder) { m_strProgramFolder = std::move(folder); }
    // The idle ticks the run loop has handed out.
    long long IdleTicks() const { return m_idleTicks; }

    // Members, in the order of the design.
    std::string m_strGameFolder;
    VS_FIXEDFILEINFO m_verFixedInfo;
    std::string m_strSpecialBuild;
    std::unique_ptr<shell::InstanceLock> m_hInstanceMutex;
    PACKWELLEXPORT m_packwellExport{};
    TREELOOMEXPORT m_treeloomExport{};
    HMODULE m_hTreeloom = nullptr, m_hPackwell = nullptr, m_hSkinwright = nullptr, m_hQximg32 = nullptr,
            m_hUser32 = nullptr, m_hQxStdCtrls = nullptr, m_hSheetmill = nullptr, m_hDyehouse = nullptr,
            m_hVitrine = nullptr, m_hTallyglass = nullptr, m_hHidebank = nullptr;
    D3DMATERIAL7 m_mtrlHighlight{};

    // The texts start-up shows when something is missing.
    static constexpr const char* kSecondInstanceQuestion =
        "Another instance of Quillmere seems to be running.\r\nDo you whish to start a second instance ?";
    static constexpr const char* kPackwellMissing = "Unable to load Packwell DLL !!!";
    static constexpr const char* kTreeloomMissing =
        "Unable to load Treeloom DLL !!!\r\nApplication may run very instable.";
    static constexpr const char* kSkinwrightMissing =
        "Unable to load Skinwright DLL !!!\r\nYou will not be able to change textures !";
    static constexpr const char* kHidebankMissing =
        "Failed to load resources. Missing DLL : Hidebank.DLL !\r\nQuillmere cannot continue !";
    static constexpr const char* kDirectXFailed = "Failed to initialize DirectX 7.0 !!!";
    // "--game-folder DIR" makes DIR the game folder (kept, as the folder question's answer is);
    // "--demo-game" makes the bundled demo folder the game folder when none is known yet.
    static constexpr const char* kGameFolderSwitch = "--game-folder";
    static constexpr const char* kDemoGameSwitch = "--demo-game";
    static constexpr std::size_t kGameFolderBufferBytes = 513;

    // The bug report: its subject, and the setting that holds the support address (empty by
    // default, when the designer fills in the recipient).
    static constexpr const char* kBugReportSubject = "Quillmere Beta4 Bug-Report";
    static constexpr const char* kBugReportSection = "Links";
    static constexpr const char* kBugReportAddress = "Support";

private:
    // The steps.
    bool StepInstanceGuard();
    bool StepProgramFolder();
    bool StepRegistryKey();
    bool StepFirstRun();
    bool StepWindowHelpers();
    bool StepSplash();
    bool StepSockets();
    bool StepControls();
    bool StepTallyglass();
    bool StepPackwell();
    bool StepTreeloom();
    bool StepSkinwright();
    bool StepVitrine();
    bool StepDyehouse();
    bool StepPlugins();
    bool StepSheetmill();
    bool StepHidebank();
    bool StepIcons();
    bool StepRegisterControls();
    bool StepProfileSettings();
    bool StepInitializing();
    bool StepDirect3DUtility();
    bool StepHighlightMaterial();
    bool StepVersion();
    bool StepGameFolder();
    bool StepMainFrame();
    bool StepAccelerators();
    bool StepCloseSplash();
    bool StepTipOfTheDay();
    bool StepDone();

    // The game folder switches of the command line; true when one recorded a folder.
    // --demo-game makes the demo the game folder of this run without recording it.
    bool ApplyGameFolderSwitches();
    // A game folder recorded before that is gone is said once, with how to choose another.
    void ReportMissingGameFolder();
    // The known game folder, or the folder question's answer when none is known yet.
    std::string AskGameFolder();

    HMODULE Load(const char* name);
    void Free(HMODULE& module);
    void LoadRecentFiles();
    void SaveRecentFiles();
    void RegisterAppCommands();
    void OnAppAbout();
    void OnTipOfTheDay();
    void OpenUrlSetting(const char* entry);
    // The web address of a "Links" setting; empty when it is not set or not an http(s) address.
    std::string WebAddressSetting(const char* entry);

    std::vector<std::string> m_args;
    std::string m_strProgramFolder;
    std::vector<int> m_stepsRun;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CLoadableFilterObjects> m_pFilterObjects;
    std::vector<std::string> m_recentFiles;
    std::function<HMODULE(const char*)> m_loadModule;
    std::function<bool(const std::string&)> m_runProgram;
    bool m_bD3DXInitialised = false;
    bool m_bExited = false;
    // --demo-game stood in the demo folder for this run (cleared again at the end).
    bool m_bDemoForThisRun = false;
    long long m_idleTicks = 0;
};

// The application object (NULL before it is made and after it is gone).
CQuillmereApp* AfxGetQuillmereApp();
extern CLoadableFilterObjects* g_pFilterObjects;

// The status callback handed to the module libraries' Initialize.
void ModuleStatusCallback(const char* text);
