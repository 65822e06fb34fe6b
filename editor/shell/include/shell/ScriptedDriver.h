#pragma once

// The scripted driver: runs the program from a script for tests and measurements. It answers
// every prompt from the script (an unexpected one ends the run at once with exit code 3),
// logs every text the program shows, runs commands by id or name, checks texts, saves
// screenshots and quits. One step per line:
//
//   message IDYES [text]  file PATH  cancel-file  folder PATH  cancel-folder   (prompt answers)
//   command ID|NAME       open PATH               wait-idle
//   menu TOP|ITEM         (opens a menu of the menu bar as a click does and chooses the item;
//   menu TOP|POPUP|ITEM    texts without "&"; popups inside it are opened the same way, to any
//                          depth, e.g. "menu View|Projection|Rear")
//   fill-dialog NAME=VALUE|NAME=VALUE... (the next dialog gets these values, then OK)
//   expect-dialog NAME=VALUE|...  (the next dialog must show these values; it is cancelled)
//   accept-dialog (the next dialog gets OK)
//   expect-title TEXT     expect-status TEXT      expect-selection TEXT   expect-modified 0|1
//   expect-scene NAME|none  set-modified 0|1 (stands in for an edit)
//   count-pixels 0xRRGGBB (logs how many pixels of the window show the colour)
//   screenshot FILE.png   report                  log TEXT                quit
//   dialog-page CAPTION   dialog-set ID VALUE     dialog-screenshot FILE  dialog-ok
//                         (for the next modal dialog: fill it in and confirm it)
//   select-polygons OBJECT INDEX...  (selects polygons of an object or module by chain position)
//   select-object NAME    (selects an object or module by its name as the level holds it, \xHH
//                          for a byte: "select-object Cr\xfcte 1")
//   current-texture NAME  (stands in for the scene bar's texture strip)
//   tab LABEL             (chooses a tab of the main window's tab bars, the scene bar's pages)
//   texture-report OBJECT (logs the textures of its polygons and the range of their coordinates)
//   dialog STEP           (queued for the next modal dialog; see ScriptedDialogSteps.h)
//   and the steps at the view (clicks, drags, game keys, camera, ...) of ScriptedInputSteps.h
//
// Prompt answers at the top of the script (before any other step) are for start-up. "quit" with
// a modified level meets the question before the program ends like any other step; when the
// editor stays open (its save was cancelled or failed) the script goes on. A script
// without "quit" hands the program to the user when it ends. A first line "prompts interactive"
// leaves every question to the person at the screen (the run command opens a level that way).

#include <chrono>
#include <fstream>
#include <memory>
#include <shell/ScriptedDialogSteps.h>
#include <string>
#include <utility>
#include <vector>

class CMainFrame;
class CQuillmereApp;
class QDialog;
class QMenuBar;

namespace platform::ui {
class ScriptedPromptBackend;
}

namespace shell {

// Opens the menu of the bar named path[0] as a click does, then each popup named on the way,
// and chooses the item the last name gives. False, with nothing chosen, when a name is not
// found, an item on the way is disabled, or the last one is a popup.
bool ChooseMenuPath(QMenuBar& bar, const std::vector<std::string>& path);

class ScriptedDriver {
public:
    enum ExitCode { kOk = 0, kScriptError = 2, kUnexpectedPrompt = 3, kUnusedAnswers = 4 };

    ScriptedDriver(std::string scriptPath, std::string logPath,
                   std::chrono::steady_clock::time_point started);
    ~ScriptedDriver();

    // Reads the script and installs the prompt answers meant for start-up, the logging and
    // the modal-dialog runner. False (with the reason logged) for a script that cannot be used.
    bool Prepare();
    // After a successful start-up: runs the steps one by one from the message loop.
    void Start(CQuillmereApp& app);
    // The program's exit code given the message loop's one.
    int Finish(int loopResult);
    // When start-up ended early.
    int FinishEarly();

    void Log(const std::string& kind, const std::string& text);

private:
    void RunNext();
    bool RunStep(const std::string& verb, const std::string& rest);
    bool RunTextureStep(CMainFrame& frame, const std::string& verb, const std::string& rest);
    void Fail(const std::string& why);
    void HandOver();
    // The queued dialog steps on the modal dialog being shown; true when they confirmed it.
    bool RunDialogSteps(QDialog& dialog);

    std::string m_scriptPath, m_logPath;
    std::chrono::steady_clock::time_point m_started;
    std::ofstream m_log;
    std::vector<std::string> m_steps;
    std::vector<std::pair<std::string, std::string>> m_pageSteps; // dialog-page, dialog-set, ...
    std::size_t m_next = 0;
    std::shared_ptr<platform::ui::ScriptedPromptBackend> m_prompts;
    CQuillmereApp* m_app = nullptr;
    int m_exitCode = kOk;
    bool m_quitting = false;
    int m_nDialogsToAccept = 0; // dialogs the script answers with OK, in order
    bool m_interactive = false;
    ScriptedDialogSteps m_dialogSteps;
    std::vector<std::string> m_dialogFills;  // for the next dialogs, in order
    std::vector<std::string> m_dialogChecks; // checked on the next dialogs before any fill
};

// Resident memory of this process in kB (VmRSS), 0 when unknown.
long ResidentKilobytes();
// The most the process has held so far (VmHWM), in KiB.
long PeakResidentKilobytes();

} // namespace shell
