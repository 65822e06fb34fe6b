/*
 * Runs a line-based test script against the editor and writes what happens as "kind: text" lines
 * to a log file, or to standard error when there is none. Prepare reads the script, anchors its
 * file paths and queues answers for the questions start-up will ask. It also installs a logging
 * prompt backend, a splash observer and a modal runner that shows each dialog, logs it and settles
 * it from queued dialog steps. Start checks that start-up used its answers and posts RunNext,
 * which runs one step through RunStep or RunInputStep and then posts itself again. Fail closes the
 * editor with an error code, and Finish or FinishEarly turns the recorded state into the process
 * exit code.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dialogs/ModalRunner.h>
#include <dialogs/SplashWnd.h>
#include <fstream>
#include <iostream>
#include <platform/DialogTemplate.h>
#include <platform/GameText.h>
#include <platform/ProcessMemory.h>
#include <platform/ScriptedPrompts.h>
#include <platform/StartFolder.h>
#include <scene/ZorPolygon2.h>
#include <scene/ZorShape.h>
#include <scene/ZorTexture.h>
#include <scene/ZorTextureList.h>
#include <scene/level/SelectionItem.h>
#include <scene/level/ZorObject2.h>
#include <scene/level/ZorScene2.h>
#include <shell/CommandLine.h>
#include <shell/DialogFiller.h>
#include <shell/MainFrame.h>
#include <shell/MenuLayout.h>
#include <shell/PngFile.h>
#include <shell/QuillmereApp.h>
#include <shell/ScreenPixels.h>
#include <shell/ScriptedDriver.h>
#include <shell/ScriptedInputSteps.h>
#include <sstream>
#include <uikit/QxMultiDlgPage.h>
#include <uikit/QxMultiDlgServer.h>
#include <unistd.h>
#include <utility>

namespace shell {

namespace {

// Answer lines are not steps of their own: they are handed to the prompt backend's queue and used
// by the next prompt of their kind.
bool isPromptLine(const std::string& verb) {
    return verb == "message" || verb == "file" || verb == "cancel-file" || verb == "folder" ||
           verb == "cancel-folder" || verb == "colour" || verb == "cancel-colour" || verb == "cancel-font";
}

// The verb is the text before the first space and the rest is everything after it, e.g. "open
// maps/a.lvl" gives "open" and "maps/a.lvl", while "quit" gives an empty rest.
void splitStep(const std::string& line, std::string& verb, std::string& rest) {
    const auto space = line.find(' ');
    verb = line.substr(0, space);
    rest = space == std::string::npos ? std::string() : line.substr(space + 1);
}

// Selects polygons of the object or module named first, by their position in its shape's
// chain, as a click in a pane would: flag and selection node.
bool SelectPolygons(CZorScene2* scene, const std::string& rest, std::string* error) {
    // The first word is the owner's name and each further word is a polygon index; objects are
    // searched before modules, and the first named owner with a shape wins.
    std::istringstream in(rest);
    std::string name;
    in >> name;
    CZorObject2* owner = nullptr;
    // A null scene yields two null chains, so no owner is found and the step fails with a message
    // instead of dereferencing the scene.
    for (CZorObject2* first : {scene ? scene->m_pObjects : nullptr, scene ? scene->m_pModules : nullptr})
        for (CZorObject2* o = first; o && !owner; o = o->m_pNext)
            if (o->GetName() && name == o->GetName() && o->m_pShape)
                owner = o;
    if (!owner) {
        *error = "no object or module \"" + name + "\" with polygons";
        return false;
    }
    // The chain is copied into a vector so that an index is looked up directly; index 0 is the
    // shape's first polygon.
    std::vector<CZorPolygon2*> chain;
    for (CZorPolygon2* p = owner->m_pShape->m_pPolygons; p; p = p->m_pNext)
        chain.push_back(p);
    long index = 0;
    bool any = false;
    // Indices are read until the stream stops, either at the end of the text or at a word that is
    // not a number.
    while (in >> index) {
        if (index < 0 || std::size_t(index) >= chain.size()) {
            *error = name + " has no polygon " + std::to_string(index);
            return false;
        }
        CZorPolygon2* polygon = chain[std::size_t(index)];
        // A polygon that is already flagged gets no second selection node.
        if (polygon->m_bSelected)
            continue;
        auto* node = new CSelectionItem;
        node->SetPolygon(polygon, owner);
        polygon->m_bSelected = 1;
        // The new node goes to the end of the scene's selection list, or starts the list when
        // nothing is selected.
        if (scene->m_pSelection)
            scene->m_pSelection->Append(node);
        else
            scene->m_pSelection = node;
        any = true;
    }
    // With "Door" alone the stream reaches its end and the step succeeds with nothing selected,
    // while "Door x" stops before the end and is refused; "Door 2", where polygon 2 is already
    // selected, also succeeds.
    if (!any && !in.eof()) {
        *error = "select-polygons needs polygon numbers";
        return false;
    }
    return true;
}

// The file a step names is taken from the folder the program was started in, as a path on its
// command line is: start-up has entered the program folder by the time the step runs. When that
// folder is gone, a relative name is refused as an option's is (false, `error` says why).
bool AnchorStepPaths(const std::string& line, std::string& anchored, std::string& error) {
    // Lines without a path stay exactly as written, so `anchored` starts as a copy of the line.
    anchored = line;
    std::string verb, rest;
    splitStep(line, verb, rest);
    // The line is rebuilt as its verb words plus the anchored path; on refusal AnchorUserPath has
    // already filled `error`.
    auto anchor = [&](const std::string& head, const std::string& file) {
        std::string path;
        if (!AnchorUserPath(platform::startFolder(), file, path, error))
            return false;
        anchored = head + " " + path;
        return true;
    };
    // For these verbs the whole rest of the line is the path; a verb with an empty rest is kept
    // unchanged.
    static const char* const takingPaths[] = {"open", "screenshot", "screenshot-screen", "dialog-screenshot",
                                              "file", "folder"};
    for (const char* v : takingPaths)
        if (verb == v)
            return rest.empty() || anchor(verb, rest);
    // Of the "dialog" steps, only the two screenshot forms carry a file; every other dialog step
    // passes through untouched.
    if (verb == "dialog") {
        // "dialog screenshot FILE", "dialog screenshot-pages PREFIX"
        std::string step, file;
        splitStep(rest, step, file);
        if ((step == "screenshot" || step == "screenshot-pages") && !file.empty())
            return anchor(verb + " " + step, file);
    }
    return true;
}

// Carriage returns and newlines become spaces, so each log entry always stays on one line.
std::string flattened(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// Logs every prompt as it is shown, then answers it from the script.
class LoggingPrompts : public platform::ui::ScriptedPromptBackend {
public:
    // Everything it logs goes through the driver's Log, so the entries land in the same file and
    // order as the steps.
    explicit LoggingPrompts(ScriptedDriver& driver) : m_driver(driver) {}
    // The box's text and placement are logged before the scripted base class picks the answer, so
    // a test can match the answer to the box it came from.
    int messageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) override {
        // As the box shows it: bytes that are no UTF-8 (a file name in Latin-1) appear as U+FFFD.
        m_driver.Log("message", DisplayText(text));
        m_driver.Log("message-window", Placement(owner, type));
        const int answer = ScriptedPromptBackend::messageBox(owner, text, caption, type);
        m_driver.Log("answer", platform::ui::answerName(answer));
        return answer;
    }
    bool fileDialog(QWidget* owner, const platform::ui::FileDialogRequest& request,
                    platform::ui::FileDialogResult& result) override {
        // The answer is logged as the first chosen path, or as "cancel" when the dialog failed or
        // returned no paths.
        m_driver.Log("file-dialog", request.open ? "open" : "save");
        m_driver.Log("file-dialog-folder", request.initialFolder);
        const bool ok = ScriptedPromptBackend::fileDialog(owner, request, result);
        m_driver.Log("answer", ok && !result.paths.empty() ? result.paths.front() : "cancel");
        return ok;
    }
    bool browseFolder(QWidget* owner, const platform::ui::FolderRequest& request,
                      std::string& folder) override {
        m_driver.Log("folder-dialog", request.title);
        m_driver.Log("folder-dialog-folder", request.initialFolder);
        m_driver.Log("folder-dialog-window", Placement(owner, 0));
        const bool ok = ScriptedPromptBackend::browseFolder(owner, request, folder);
        m_driver.Log("answer", ok ? folder : "cancel");
        return ok;
    }

private:
    // Where the box stands: owned by a window or by none, whether a splash that is up stepped
    // aside for it or still covers it, and whether it stays above every window.
    static std::string Placement(QWidget* owner, UINT type) {
        // An owner is named by its object name, or by its class name when the object name is
        // empty.
        std::string where = !owner ? "unowned"
                            : owner->objectName().isEmpty()
                                ? std::string("owned by ") + owner->metaObject()->className()
                                : "owned by " + owner->objectName().toStdString();
        // The splash part is added only while a splash window exists.
        if (g_pSplashWnd)
            where += g_pSplashWnd->isVisible() ? ", under the splash" : ", the splash aside";
        if (type & MB_TOPMOST)
            where += ", topmost";
        return where;
    }

    ScriptedDriver& m_driver;
};

// "&Open...\tCtrl+O" compares as "Open...": mnemonic markers are dropped and so is everything from
// the first tab on.
QString withoutAmpersands(QString text) {
    return text.remove('&').section('\t', 0, 0);
}

} // namespace

// Each menu on the way is opened as a click opens it, so its contents are brought up to date
// before the next name is looked up in it; every menu opened is closed again before the chosen
// item runs.
bool ChooseMenuPath(QMenuBar& bar, const std::vector<std::string>& path) {
    // A path needs at least a top-level menu and one item in it.
    if (path.size() < 2)
        return false;
    QMenu* menu = nullptr;
    // The loop does not stop at the first match, so when two top-level menus share a name the last
    // one is used.
    for (QAction* top : bar.actions())
        if (top->menu() && withoutAmpersands(top->text()) == QString::fromStdString(path.front()))
            menu = top->menu();
    std::vector<QMenu*> opened;
    QAction* chosen = nullptr;
    // The first popup opens under the bar's left edge, in global coordinates.
    QPoint at = bar.mapToGlobal(QPoint(0, bar.height()));
    for (std::size_t level = 1; menu && level < path.size(); ++level) {
        // Processing events after the popup lets the menu's show handlers fill in and enable its
        // items before they are looked up.
        menu->popup(at);
        QApplication::processEvents();
        opened.push_back(menu);
        QAction* found = nullptr;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible() &&
                withoutAmpersands(a->text()) == QString::fromStdString(path[level]))
                found = a;
        // A missing or disabled item stops the walk with nothing chosen, so the function returns
        // false.
        if (!found || !found->isEnabled())
            break;
        // The last name has to be a plain action; if it names a submenu, nothing is triggered.
        if (level + 1 == path.size()) {
            chosen = found->menu() ? nullptr : found;
            break;
        }
        menu = found->menu();
        // A submenu opens at the top-right corner of the item that holds it, as a hover would open
        // it.
        at = opened.back()->mapToGlobal(opened.back()->actionGeometry(found).topRight());
    }
    // Menus are hidden innermost first.
    for (auto m = opened.rbegin(); m != opened.rend(); ++m)
        (*m)->hide();
    if (chosen)
        chosen->trigger();
    return chosen != nullptr;
}

long ResidentKilobytes() {
    return platform::ProcessMemory::residentKilobytes();
}

long PeakResidentKilobytes() {
    return platform::ProcessMemory::peakResidentKilobytes();
}

// Dialog steps report what they do through the same Log as every other step.
ScriptedDriver::ScriptedDriver(std::string scriptPath, std::string logPath,
                               std::chrono::steady_clock::time_point started)
    : m_scriptPath(std::move(scriptPath)), m_logPath(std::move(logPath)), m_started(started),
      m_dialogSteps([this](const std::string& kind, const std::string& text) { Log(kind, text); }) {}

// These two hooks hold lambdas that capture this driver, so they are cleared before it goes away.
ScriptedDriver::~ScriptedDriver() {
    dialogs::SetModalRunner(nullptr);
    SetSplashStatusObserver(nullptr);
}

// With QUILLMERE_SCRIPT_TIMES set to any value, each line gets the milliseconds since launch, e.g.
// "[1520] step: open a.lvl".
void ScriptedDriver::Log(const std::string& kind, const std::string& text) {
    std::string line = kind + ": " + flattened(text);
    if (std::getenv("QUILLMERE_SCRIPT_TIMES")) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_started);
        line = "[" + std::to_string(ms.count()) + "] " + line;
    }
    if (m_log.is_open()) {
        m_log << line << '\n';
        // Each line is flushed at once, so the log is complete even when the process ends through
        // std::_Exit.
        m_log.flush();
    } else {
        std::cerr << line << '\n';
    }
}

bool ScriptedDriver::Prepare() {
    if (!m_logPath.empty()) {
        // A log that cannot be opened only earns a warning; the run goes on and logs to standard
        // error.
        m_log.open(m_logPath, std::ios::trunc);
        if (!m_log)
            std::cerr << "Quillmere: cannot write the script log " << m_logPath << '\n';
    }
    std::ifstream in(m_scriptPath);
    if (!in) {
        Log("FAIL", "cannot read the script " + m_scriptPath);
        m_exitCode = kScriptError;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Trailing carriage returns and spaces are trimmed, so a script saved with CRLF line ends
        // reads the same.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // Blank lines and lines starting with '#' are skipped.
        if (line.empty() || line[0] == '#')
            continue;
        std::string anchored, error;
        // One bad path stops Prepare before any hook is installed.
        if (!AnchorStepPaths(line, anchored, error)) {
            Log("FAIL", "bad script line: " + line + " (" + error + ")");
            m_exitCode = kScriptError;
            return false;
        }
        m_steps.push_back(anchored);
    }

    m_prompts = std::make_shared<LoggingPrompts>(*this);
    // "prompts interactive" counts only as the very first step; it is skipped over, and no
    // backend, failure handler or modal runner is installed, so real prompts and dialogs appear.
    if (!m_steps.empty() && m_steps.front() == "prompts interactive") {
        // The person at the screen answers; the script only runs its steps.
        m_interactive = true;
        ++m_next;
        Log("script", m_scriptPath);
        return true;
    }
    // A prompt that has no queued answer ends the process at once with kUnexpectedPrompt;
    // std::_Exit runs no destructors or exit handlers, so the log is flushed first.
    m_prompts->setFailureHandler([this](const std::string& why) {
        Log("FAIL", "unexpected prompt: " + why);
        std::cerr << "Quillmere: unexpected prompt in a scripted run: " << why << '\n';
        if (m_log.is_open())
            m_log.flush();
        std::_Exit(kUnexpectedPrompt);
    });
    // The answers for start-up's questions are queued now.
    while (m_next < m_steps.size()) {
        std::string verb, rest;
        splitStep(m_steps[m_next], verb, rest);
        if (!isPromptLine(verb))
            break;
        std::string error;
        if (!m_prompts->appendScript(m_steps[m_next], &error)) {
            Log("FAIL", "bad script line: " + m_steps[m_next] + " (" + error + ")");
            m_exitCode = kScriptError;
            return false;
        }
        ++m_next;
    }
    // The backend is installed only after its queue is filled, so start-up's first prompt already
    // finds its answers.
    platform::ui::setPromptBackend(m_prompts);
    SetSplashStatusObserver([this](const std::string& text) { Log("splash", text); });
    // The runner's return value is the dialog's result code: IDOK or IDCANCEL, or whatever the
    // dialog steps settle on.
    dialogs::SetModalRunner([this](QDialog& dialog) {
        // A dialog is shown, recorded, worked through the queued dialog steps and closed:
        // nothing in a scripted run waits for a click.
        dialog.show();
        QApplication::processEvents();
        Log("dialog", dialog.windowTitle().toStdString());
        ForEachTreeLine(dialog, [this](const std::string& line) { Log("dialog-item", line); });
        // The order of precedence is queued "dialog" steps, then page steps, checks, fills and
        // accept counts; a dialog that none of them covers is cancelled.
        if (!m_dialogSteps.Empty()) {
            // "dialog" steps: the dialog is worked through them and ends as they say.
            bool failed = false;
            // `failed` is set when one of the steps could not be carried out; the dialog still
            // ends as the steps' result says.
            const int result = m_dialogSteps.Run(dialog, &failed);
            if (result == IDOK)
                dialog.accept();
            else
                dialog.reject();
            if (failed)
                QTimer::singleShot(0, [this] { Fail("a dialog step could not be done"); });
            return result;
        }
        if (!m_pageSteps.empty()) {
            // "dialog-page", "dialog-set", "dialog-ok": the queued steps fill it in.
            if (RunDialogSteps(dialog))
                return IDOK;
        } else if (!m_dialogChecks.empty()) {
            // "expect-dialog": the values the dialog shows, checked; then it is cancelled.
            std::string error;
            // The last argument true makes FillDialog compare the dialog's values with the spec
            // instead of typing them in.
            if (!FillDialog(dialog, m_dialogChecks.front(), &error, true)) {
                Log("FAIL", "the dialog shows other values: " + error);
                m_exitCode = kScriptError;
            } else
                Log("dialog-checked", dialog.windowTitle().toStdString());
            // The check is used up whether it passed or not; a mismatch sets the error exit code
            // but the run goes on, and the dialog is cancelled below.
            m_dialogChecks.erase(m_dialogChecks.begin());
        } else if (!m_dialogFills.empty()) {
            // "fill-dialog": the script's values typed in, then OK.
            const std::string spec = m_dialogFills.front();
            m_dialogFills.erase(m_dialogFills.begin());
            std::string error;
            // Each fill spec serves one dialog and is removed before it is used.
            if (!FillDialog(dialog, spec, &error)) {
                Log("FAIL", "cannot fill the dialog: " + error);
                m_exitCode = kScriptError;
            } else {
                dialog.accept();
                // A dialog whose own validation refuses the values stays open or unaccepted; that
                // is logged and the dialog is cancelled below.
                if (dialog.result() == QDialog::Accepted && !dialog.isVisible())
                    return IDOK;
                Log("dialog-refused", dialog.windowTitle().toStdString());
            }
        } else if (m_nDialogsToAccept > 0) {
            // "accept-dialog": OK with the values the dialog shows.
            --m_nDialogsToAccept;
            dialog.accept();
            return IDOK;
        }
        dialog.reject();
        return IDCANCEL;
    });
    Log("script", m_scriptPath);
    return true;
}

void ScriptedDriver::Start(CQuillmereApp& app) {
    m_app = &app;
    // Answers still queued at this point mean start-up never asked the questions the script
    // expected.
    if (!m_interactive && m_prompts->remaining() != 0) {
        Fail("start-up did not ask the questions the script answers");
        return;
    }
    if (CMainFrame* frame = app.MainFrame()) {
        // Texts the frame reports, such as title changes, go to the log under the kind the frame
        // gives them.
        frame->SetTextObserver([this](const std::string& kind, const std::string& text) { Log(kind, text); });
        Log("title", frame->windowTitle().toStdString());
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started);
    Log("started-ms", std::to_string(ms.count()));
    // The first step is posted rather than called, so Start returns and the main event loop is
    // running when the steps begin.
    QTimer::singleShot(0, [this] { RunNext(); });
}

void ScriptedDriver::Fail(const std::string& why) {
    Log("FAIL", why);
    std::cerr << "Quillmere: scripted run failed: " << why << '\n';
    m_exitCode = kScriptError;
    // m_quitting stops RunNext from running any further step.
    m_quitting = true;
    if (m_app && m_app->MainFrame()) {
        // A failed script ends without asking about the level it worked on.
        m_app->MainFrame()->Document().SetModifiedFlag(false);
        m_app->MainFrame()->close();
    } else
        QApplication::quit();
}

void ScriptedDriver::HandOver() {
    // An interactive run installed neither the backend nor the runner, so it has nothing to hand
    // back.
    if (m_interactive)
        return;
    // The script is done and the user takes over: real dialogs from here on.
    Log("script", "done; the program stays open");
    // A null backend and a null runner bring back the real prompts and dialogs.
    platform::ui::setPromptBackend(nullptr);
    dialogs::SetModalRunner(nullptr);
}

void ScriptedDriver::RunNext() {
    // After a quit or a failure no further step runs, even if one was already posted.
    if (m_quitting)
        return;
    // Answers queued for the next step.
    while (m_next < m_steps.size()) {
        std::string verb, rest;
        splitStep(m_steps[m_next], verb, rest);
        if (!isPromptLine(verb))
            break;
        std::string error;
        if (m_interactive) {
            Fail("answers in a script whose prompts are interactive: " + m_steps[m_next]);
            return;
        }
        if (!m_prompts->appendScript(m_steps[m_next], &error)) {
            Fail("bad script line: " + m_steps[m_next] + " (" + error + ")");
            return;
        }
        ++m_next;
    }
    // At the end of the script, answers or dialog steps that were never used fail the run;
    // otherwise control passes to the user.
    if (m_next >= m_steps.size()) {
        if (m_prompts->remaining() != 0)
            Fail("answers left over at the end of the script");
        else if (!m_dialogSteps.Empty())
            Fail("dialog steps left over at the end of the script: no dialog took them");
        else
            HandOver();
        return;
    }
    // m_next moves on before the step runs, so after a closing "quit" as the last line it equals
    // the step count and Finish does not report an early end.
    const std::string line = m_steps[m_next++];
    std::string verb, rest;
    splitStep(line, verb, rest);
    Log("step", line);
    // RunStep has already called Fail when it returns false.
    if (!RunStep(verb, rest))
        return;
    // Every answer queued for this step has to be used up while it runs.
    if (m_prompts->remaining() != 0) {
        Fail("the step \"" + line + "\" did not ask every question the script answers");
        return;
    }
    // The next step is posted, so the events this step caused are handled first and the call stack
    // does not grow from step to step.
    if (!m_quitting)
        QTimer::singleShot(0, [this] { RunNext(); });
}

bool ScriptedDriver::RunTextureStep(CMainFrame& frame, const std::string& verb, const std::string& rest) {
    // "current-texture NAME" makes a texture current; "texture-report NAME" logs the textures an
    // object's polygons use and the range of their texture coordinates.
    CZorScene2* scene = frame.View() ? frame.View()->m_pScene : nullptr;
    if (!scene) {
        Fail(verb + ": no level");
        return false;
    }
    if (verb == "current-texture") {
        CZorTexture* texture = scene->m_pTextures ? scene->m_pTextures->FindByName(rest) : nullptr;
        if (!texture) {
            Fail("no texture " + rest);
            return false;
        }
        // Later texture assignments use this as the current texture of the scene's list.
        scene->m_pTextures->m_pCurrent = texture;
        return true;
    }
    const CZorObject2* object = nullptr;
    // Modules are searched before objects here, so a module wins over an object of the same name.
    for (const CZorObject2* chain : {scene->m_pModules, scene->m_pObjects})
        for (const CZorObject2* o = chain; o && !object; o = o->m_pNext)
            if (o->GetName() && rest == o->GetName())
                object = o;
    if (!object || !object->m_pShape) {
        Fail("no object " + rest);
        return false;
    }
    std::vector<std::string> names;
    // Texture coordinates are stored as u,v pairs: (0,0) and (2,1) report "u 0..2 v 0..1"; an
    // object without coordinates keeps the starting bounds of 1e30 and -1e30.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const CZorPolygon2* p = object->m_pShape->m_pPolygons; p; p = p->m_pNext) {
        const CZorTexture* t = scene->m_pTextures ? scene->m_pTextures->FindById(p->m_nTextureId) : nullptr;
        // Names are listed in first-seen order without repeats; "none" stands for an id that
        // matches no texture, or for a scene that has no texture list.
        const std::string name = t ? t->m_strName : "none";
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
        // A trailing unpaired value is ignored, because only whole pairs are read.
        for (std::size_t i = 0; i + 1 < p->m_TexCoords.size(); i += 2)
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], p->m_TexCoords[i + a]);
                hi[a] = std::max(hi[a], p->m_TexCoords[i + a]);
            }
    }
    std::ostringstream text;
    text << rest;
    for (const std::string& name : names)
        text << ' ' << name;
    text << " u " << lo[0] << ".." << hi[0] << " v " << lo[1] << ".." << hi[1];
    Log("texture-report", text.str());
    return true;
}

bool ScriptedDriver::RunStep(const std::string& verb, const std::string& rest) {
    // The result tells RunNext whether to go on: false always follows a Fail.
    CMainFrame* frame = m_app ? m_app->MainFrame() : nullptr;
    if (!frame) {
        Fail("no main window");
        return false;
    }
    // These steps do nothing yet; they wait in m_pageSteps for the next dialog, where
    // RunDialogSteps carries them out.
    if (verb == "dialog-page" || verb == "dialog-set" || verb == "dialog-ok" || verb == "dialog-screenshot") {
        m_pageSteps.emplace_back(verb, rest);
        return true;
    }
    if (verb == "command") {
        char* end = nullptr;
        // A whole decimal number is used as the command id; anything else, e.g. "12ab", is looked
        // up by name, and an id of 0 (an empty rest or an unknown name) fails.
        UINT id = static_cast<UINT>(std::strtoul(rest.c_str(), &end, 10));
        if (!end || *end)
            id = CommandIdByName(rest);
        if (!id) {
            Fail("unknown command " + rest);
            return false;
        }
        if (!frame->ExecuteCommand(id)) {
            Fail("command " + rest + " is disabled or has no handler");
            return false;
        }
        return true;
    }
    if (verb == "menu") {
        std::vector<std::string> path;
        // The rest is split on '|' with empty parts kept: "File|Open" gives two names, "File|"
        // gives "File" and an empty name.
        for (std::size_t from = 0;;) {
            const std::size_t bar = rest.find('|', from);
            path.push_back(rest.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        if (path.size() < 2) {
            Fail("menu needs TOP|ITEM or TOP|POPUP|...|ITEM: " + rest);
            return false;
        }
        if (!ChooseMenuPath(*frame->menuBar(), path)) {
            Fail("no enabled menu item " + rest);
            return false;
        }
        return true;
    }
    if (verb == "open") {
        frame->OpenModule(rest.c_str());
        // The time logged is measured after OpenModule returns, counted from launch.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_started);
        Log("opened-ms", std::to_string(ms.count()));
        return true;
    }
    if (verb == "accept-dialog") {
        // The next three verbs only record what the next dialogs get; the modal runner uses them
        // up in the order they were queued.
        ++m_nDialogsToAccept;
        return true;
    }
    if (verb == "fill-dialog") {
        m_dialogFills.push_back(rest);
        return true;
    }
    if (verb == "expect-dialog") {
        m_dialogChecks.push_back(rest);
        return true;
    }
    if (verb == "wait-idle") {
        // Five passes of event processing, each taking at most 50 ms.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return true;
    }
    // Expectation steps compare the whole rest of the line, exactly and with case.
    auto expect = [&](const std::string& what, const std::string& actual) {
        if (actual == rest)
            return true;
        Fail(what + " is \"" + actual + "\", expected \"" + rest + "\"");
        return false;
    };
    if (verb == "expect-title")
        return expect("title", frame->windowTitle().toStdString());
    if (verb == "expect-status")
        return expect("status", frame->StatusPaneText(0));
    if (verb == "expect-selection")
        return expect("selection", frame->StatusPaneText(1));
    if (verb == "expect-modified")
        return expect("modified flag", frame->Document().IsModified() ? "1" : "0");
    if (verb == "expect-scene")
        return expect("scene", frame->View() && frame->View()->m_pScene
                                   ? frame->View()->m_pScene->GetModuleName()
                                   : std::string("none"));
    if (verb == "screenshot") {
        QApplication::processEvents();
        // The window is grabbed from its own widgets, so other windows that lie over it do not
        // show.
        const QImage shot = frame->grab().toImage();
        if (!SavePng(shot, rest)) {
            Fail("cannot save the screenshot " + rest);
            return false;
        }
        Log("screenshot", rest);
        return true;
    }
    if (verb == "count-pixels") {
        // How many pixels of the window show a colour (0xRRGGBB): what a test sees on screen.
        QApplication::processEvents();
        const long count =
            CountPixels(frame->grab().toImage(), std::uint32_t(std::strtoul(rest.c_str(), nullptr, 16)));
        Log("pixels", rest + " " + std::to_string(count));
        return true;
    }
    if (verb == "report") {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_started);
        Log("elapsed-ms", std::to_string(ms.count()));
        Log("vmrss-kb", std::to_string(ResidentKilobytes()));
        Log("vmhwm-kb", std::to_string(PeakResidentKilobytes()));
        return true;
    }
    if (verb == "set-modified") {
        // Stands in for an edit: the document questions only come up for a changed scene.
        frame->Document().SetModifiedFlag(rest == "1");
        return true;
    }
    if (verb == "dialog") {
        std::string error;
        if (!m_dialogSteps.Queue(rest, &error)) {
            Fail(error);
            return false;
        }
        return true;
    }
    if (verb == "current-texture" || verb == "texture-report")
        return RunTextureStep(*frame, verb, rest);
    if (verb == "select-polygons") {
        std::string error;
        // A missing view or scene reaches SelectPolygons as null and fails there with its message.
        if (!SelectPolygons(frame->View() ? frame->View()->m_pScene : nullptr, rest, &error)) {
            Fail(error);
            return false;
        }
        // Announced as every selection change is: the panes, the status bar and the scene bar
        // follow it.
        frame->Document().MarkEdited(CLevelDocument::EditSelection);
        return true;
    }
    if (verb == "select-object") {
        // The object or module of that name (its bytes as the level holds them, \xHH for a
        // byte) becomes the selection, as a click in object mode makes it.
        CZorScene2* scene = frame->View() ? frame->View()->m_pScene : nullptr;
        const std::string name = ScriptBytes(rest);
        CZorObject2* object = nullptr;
        for (CZorObject2* chain : {scene ? scene->m_pModules : nullptr, scene ? scene->m_pObjects : nullptr})
            for (CZorObject2* o = chain; o && !object; o = o->m_pNext)
                if (o->GetName() && name == o->GetName())
                    object = o;
        if (!object) {
            Fail("no object or module " + platform::gameTextForMessage(name));
            return false;
        }
        // The new node replaces the whole selection, and flagging every polygon of the object
        // matches what the panes draw for a selected object.
        auto* node = new CSelectionItem;
        node->SetObject(object);
        scene->ReplaceSelection(node);
        object->SelectAllPolygons(true);
        frame->Document().MarkEdited(CLevelDocument::EditSelection);
        Log("selected-object", platform::gameTextForMessage(name, 256));
        return true;
    }
    if (verb == "tab") {
        // A tab of the main window's own tab bars (the scene bar's pages), as a click chooses it.
        for (QTabBar* bar : frame->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (QString(bar->tabText(i)).remove('&') == QString::fromStdString(rest)) {
                    bar->setCurrentIndex(i);
                    QApplication::processEvents();
                    Log("tab", rest);
                    return true;
                }
        Fail("no tab " + rest);
        return false;
    }
    if (verb == "log") {
        Log("note", rest);
        return true;
    }
    if (verb == "quit") {
        // Queued dialog steps that no dialog has taken by now fail the run instead of being
        // dropped.
        if (!m_dialogSteps.Empty()) {
            Fail("dialog steps left over: no dialog took them");
            return false;
        }
        m_quitting = true;
        // The frame may stay open (a modified level whose save was cancelled or failed): the
        // script then goes on with its next step.
        if (!frame->close()) {
            m_quitting = false;
            Log("quit", "the editor stays open");
        }
        return true;
    }
    // The context lets the input steps log and fail through this driver.
    ScriptContext context{*frame,
                          [this](const std::string& kind, const std::string& text) { Log(kind, text); },
                          [this](const std::string& why) { Fail(why); }};
    bool ok = false;
    // RunInputStep returns false only for verbs it does not know; for the others `ok` carries the
    // outcome.
    if (RunInputStep(context, verb, rest, ok))
        return ok;
    Fail("unknown step " + verb);
    return false;
}

int ScriptedDriver::Finish(int loopResult) {
    // Steps still left while no error was recorded mean the event loop ended before the script
    // did.
    if (m_exitCode == kOk && m_next < m_steps.size())
        Fail("the program ended before the script did");
    // A script error overrides the event loop's own result.
    Log("exit", std::to_string(m_exitCode != kOk ? m_exitCode : loopResult));
    return m_exitCode != kOk ? m_exitCode : loopResult;
}

int ScriptedDriver::FinishEarly() {
    int code = m_exitCode;
    // This path is for a run whose start-up ended before the steps began; answers that were never
    // asked give kUnusedAnswers unless another error was recorded first.
    if (code == kOk && m_prompts && m_prompts->remaining() != 0) {
        Log("FAIL", "start-up ended before it asked every question the script answers");
        code = kUnusedAnswers;
    }
    Log("exit", "start-up ended");
    return code;
}

} // namespace shell

namespace shell {

// dialog-page CAPTION (a settings page by its tree text), dialog-set ID VALUE (a number box,
// an edit, a list position, or "click" for a button), dialog-screenshot FILE, dialog-ok.
bool ScriptedDriver::RunDialogSteps(QDialog& dialog) {
    // After "dialog-page" the control ids of later "dialog-set" steps are looked up in that page
    // only.
    QWidget* scope = &dialog;
    bool confirm = false;
    // The queued steps are taken out all at once, so each batch serves one dialog and the next
    // dialog starts with an empty queue.
    for (const auto& [verb, rest] : std::exchange(m_pageSteps, {})) {
        if (verb == "dialog-page") {
            // Page captions only work on a multi-page dialog; with several matches the last one
            // counts, and with none the scope stays as it was.
            if (auto* server = dynamic_cast<uikit::CQxMultiDlgServer*>(&dialog))
                for (int i = 0; i < server->GetPageCount(); ++i)
                    if (server->GetPageRecord(i).strCaption == rest) {
                        server->GetTree()->setCurrentItem(server->GetPageRecord(i).hItem);
                        scope = server->GetPageRecord(i).pPage;
                    }
        } else if (verb == "dialog-set") {
            std::istringstream in(rest);
            int id = 0;
            std::string value;
            in >> id >> value;
            QWidget* control = platform::ui::controlById(scope, id);
            if (auto* spin = qobject_cast<QSpinBox*>(control))
                spin->setValue(std::atoi(value.c_str()));
            else if (auto* edit = qobject_cast<QLineEdit*>(control))
                edit->setText(QString::fromStdString(value));
            else if (auto* list = qobject_cast<QComboBox*>(control)) {
                list->setCurrentIndex(std::atoi(value.c_str()));
                // setCurrentIndex alone does not emit activated, so it is emitted here so that the
                // dialog's handlers react as they would to a user's choice.
                emit list->activated(list->currentIndex());
            } else if (auto* button = qobject_cast<QAbstractButton*>(control))
                button->click();
            else
                Log("FAIL", "the dialog has no control " + std::to_string(id));
        } else if (verb == "dialog-screenshot") {
            QApplication::processEvents();
            SavePng(dialog.grab().toImage(), rest);
        } else if (verb == "dialog-ok") {
            confirm = true;
        }
        // Events are processed after each step, so the dialog reacts to one change before the next
        // one is made.
        QApplication::processEvents();
    }
    if (!confirm)
        return false;
    // Clicking the dialog's OK button runs the dialog's own OK handling; only when there is no
    // such button is it accepted directly.
    if (auto* ok = qobject_cast<QAbstractButton*>(platform::ui::controlById(&dialog, IDOK)))
        ok->click();
    else
        dialog.accept();
    QApplication::processEvents();
    // True only when the dialog ended with IDOK as its result.
    return dialog.result() == IDOK;
}

} // namespace shell
