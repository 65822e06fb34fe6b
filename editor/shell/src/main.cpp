// Quillmere: the level editor of Zor.
//
//   Quillmere [--script FILE] [--script-log FILE] [Qt's options such as -platform NAME] [switches]
//
// The scripted driver also starts from the environment (QUILLMERE_SCRIPT and
// QUILLMERE_SCRIPT_LOG), so a test harness can drive the program without changing its
// command line.

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dialogs/SplashWnd.h>
#include <exception>
#include <memory>
#include <platform/DebugOutput.h>
#include <platform/PooledThreads.h>
#include <platform/StartFolder.h>
#include <platform/WindowsFonts.h>
#include <shell/CommandLine.h>
#include <shell/EarlyDevices.h>
#include <shell/GuardedApplication.h>
#include <shell/LaunchClock.h>
#include <shell/LaunchEnvironment.h>
#include <shell/QuillmereApp.h>
#include <shell/ScriptedDriver.h>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kUsage[] =
    "usage: quillmere [--game-folder DIR | --demo-game] [--script FILE] [--script-log FILE]\n"
    "                 [-platform NAME] [/Embedding | /Automation]\n"
    "The level and model editor of Zor. It starts on the game folder of its settings and asks for\n"
    "one when none is known; levels are opened with File > Open.\n"
    "  --game-folder DIR   makes DIR the game folder, kept for every later start\n"
    "  --demo-game         the bundled demo game is the game folder of this run; the folder\n"
    "                      chosen before stays recorded for later starts\n"
    "  --script FILE       runs a script of editor steps (also QUILLMERE_SCRIPT)\n"
    "  --script-log FILE   where the scripted run logs what the editor shows (also\n"
    "                      QUILLMERE_SCRIPT_LOG)\n"
    "  /Embedding, /Automation  start without the tip of the day\n"
    "  Qt's own options (-platform, -display, -style, -stylesheet, -geometry,\n"
    "  -qwindowgeometry, -reverse, -session) are passed to Qt.\n"
    "  --help, --version\n";

int runProgram(int argc, char** argv) {
    // Taken before anything can change the current folder (start-up enters the program's own):
    // every path the user gives is read from here.
    const std::string& startFolder = platform::startFolder();
    // Timed runs count from the launch (a harness's stamp, else now); the programs this one
    // starts are timed from their own.
    const auto started = shell::launchTime();
    ::unsetenv(shell::kLaunchedAtVariable);
    shell::restoreLaunchEnvironment();
    const shell::CommandLine line =
        shell::ParseCommandLine(std::vector<std::string>(argv, argv + argc), startFolder);
    switch (line.outcome) {
    case shell::CommandLine::Outcome::UsageError:
        std::fprintf(stderr, "quillmere: %s\n%s", line.error.c_str(), kUsage);
        return 2;
    case shell::CommandLine::Outcome::Help:
        std::fputs(kUsage, stdout);
        return 0;
    case shell::CommandLine::Outcome::Version:
        std::printf("quillmere (Quillmere) %s\n", QM_VERSION_STRING);
        return 0;
    case shell::CommandLine::Outcome::Run:
        break;
    }
    // The settings folder is read whenever the settings are, and by the programs started from
    // here, in folders of their own: it is made absolute once, for all of them.
    std::string anchored, error;
    if (const char* dir = std::getenv("QUILLMERE_REGISTRY_DIR"); dir && *dir && *dir != '/') {
        if (!shell::AnchorUserPath(startFolder, dir, anchored, error)) {
            std::fprintf(stderr, "quillmere: QUILLMERE_REGISTRY_DIR: %s\n", error.c_str());
            return 2;
        }
        ::setenv("QUILLMERE_REGISTRY_DIR", anchored.c_str(), 1);
    }
    std::string script = line.script, scriptLog = line.scriptLog;
    for (auto [variable, value] :
         {std::pair{"QUILLMERE_SCRIPT", &script}, std::pair{"QUILLMERE_SCRIPT_LOG", &scriptLog}}) {
        const char* given = std::getenv(variable);
        if (!given || !value->empty())
            continue;
        if (!shell::AnchorUserPath(startFolder, given, *value, error)) {
            std::fprintf(stderr, "quillmere: %s: %s\n", variable, error.c_str());
            return 2;
        }
    }
    const std::vector<std::string>& args = line.appArgs;

    // Qt reads its own options from the words it is given (and takes them out).
    std::vector<std::string> qtWords = line.qtArgs;
    std::vector<char*> qtArgv;
    for (std::string& word : qtWords)
        qtArgv.push_back(word.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtWords.size());

    GuardedApplication qapp(qtArgc, qtArgv.data());
    // The OpenGL driver and the sound device come up while the window system, the splash and
    // the libraries start; whatever start-up does not take is given back at the end.
    const shell::EarlyDevices earlyDevices;
    QApplication::setApplicationName("Quillmere");
    QApplication::setQuitOnLastWindowClosed(false);
    platform::ui::installFontSubstitutions();

    std::unique_ptr<shell::ScriptedDriver> driver;
    if (!script.empty()) {
        driver = std::make_unique<shell::ScriptedDriver>(script, scriptLog, started);
        if (!driver->Prepare())
            return shell::ScriptedDriver::kScriptError;
    }

    int result = 0;
    {
        CQuillmereApp app;
        app.SetCommandLine(args);
        if (!app.InitInstance()) {
            app.ExitInstance();
            DestroySplashNow();
            return driver ? driver->FinishEarly() : 0;
        }
        if (driver)
            driver->Start(app);
        result = app.Run();
    }
    DestroySplashNow();
    return driver ? driver->Finish(result) : result;
}

} // namespace

int main(int argc, char** argv) {
    // Registered before Qt starts any of its service threads, so it runs after the destructors
    // that stop them: the process ends only once they are gone.
    std::atexit([] { platform::ui::finishQtServiceThreads(); });
    // Whatever escapes the event handlers' guard (start-up, shut-down) ends the program with a
    // message, not with an uncaught exception.
    try {
        return runProgram(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quillmere: %s\n", platform::escapeControlCharacters(e.what()).c_str());
    }
    return EXIT_FAILURE;
}
