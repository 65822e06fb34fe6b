// Quillmere: the level editor of Zor.
//
//   Quillmere [--script FILE] [--script-log FILE] [other switches]
//
// The scripted driver also starts from the environment (QUILLMERE_SCRIPT and
// QUILLMERE_SCRIPT_LOG), so a test harness can drive the program without changing its
// command line.

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <dialogs/SplashWnd.h>
#include <memory>
#include <platform/WindowsFonts.h>
#include <shell/QuillmereApp.h>
#include <shell/ScriptedDriver.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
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

    QApplication qapp(argc, argv);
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
