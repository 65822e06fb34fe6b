// Quillmere: the level editor of Zor.
//
//   Quillmere [--script FILE] [--script-log FILE] [other switches]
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
#include <platform/WindowsFonts.h>
#include <shell/GuardedApplication.h>
#include <shell/QuillmereApp.h>
#include <shell/ScriptedDriver.h>
#include <string>
#include <vector>

namespace {

int runProgram(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::string script, scriptLog;
    if (const char* s = std::getenv("QUILLMERE_SCRIPT"))
        script = s;
    if (const char* s = std::getenv("QUILLMERE_SCRIPT_LOG"))
        scriptLog = s;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--script" && i + 1 < argc)
            script = argv[++i];
        else if (a == "--script-log" && i + 1 < argc)
            scriptLog = argv[++i];
        else
            args.push_back(a);
    }

    GuardedApplication qapp(argc, argv);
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
