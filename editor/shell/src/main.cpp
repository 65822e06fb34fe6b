// Quillmere: the level editor of Zor.
//
//   Quillmere [--script FILE] [--script-log FILE] [Qt's options such as -platform NAME] [switches]
//
// The scripted driver also starts from the environment (QUILLMERE_SCRIPT and
// QUILLMERE_SCRIPT_LOG), so a test harness can drive the program without changing its
// command line.

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dialogs/SplashWnd.h>
#include <exception>
#include <memory>
#include <platform/DebugOutput.h>
#include <platform/PooledThreads.h>
#include <platform/WindowsFonts.h>
#include <shell/EarlyDevices.h>
#include <shell/GuardedApplication.h>
#include <shell/LaunchClock.h>
#include <shell/LaunchEnvironment.h>
#include <shell/QuillmereApp.h>
#include <shell/ScriptedDriver.h>
#include <string>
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

enum class Parsed { Run, Exit };

// Reads the command line before any window system is opened, so --help, --version and a
// usage error need no display. Words that are not options (the start-up switches, a file
// name) are handed to the application object as they are.
Parsed parseCommandLine(int argc, char** argv, std::string& script, std::string& scriptLog,
                        std::vector<std::string>& rest, int& exitCode) {
    QStringList words{QStringLiteral("quillmere")};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The application's own switches, in any letter case and with '-' or '/'.
        std::string lower = a;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "-embedding" || lower == "-automation")
            rest.push_back(a);
        else
            words << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption scriptOption(QStringLiteral("script"), {}, QStringLiteral("FILE"));
    const QCommandLineOption scriptLogOption(QStringLiteral("script-log"), {}, QStringLiteral("FILE"));
    const QCommandLineOption gameFolderOption(QStringLiteral("game-folder"), {}, QStringLiteral("DIR"));
    const QCommandLineOption demoGameOption(QStringLiteral("demo-game"));
    parser.addOptions({help, version, scriptOption, scriptLogOption, gameFolderOption, demoGameOption});
    // Qt reads these itself when the application object is made.
    for (const char* name :
         {"platform", "display", "style", "stylesheet", "geometry", "qwindowgeometry", "session"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("VALUE")));
    parser.addOption(QCommandLineOption(QStringLiteral("reverse")));
    if (!parser.parse(words)) {
        std::fprintf(stderr, "quillmere: %s\n%s", parser.errorText().toLocal8Bit().constData(), kUsage);
        exitCode = 2;
        return Parsed::Exit;
    }
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        exitCode = 0;
        return Parsed::Exit;
    }
    if (parser.isSet(version)) {
        std::printf("quillmere (Quillmere) %s\n", QM_VERSION_STRING);
        exitCode = 0;
        return Parsed::Exit;
    }
    if (parser.isSet(scriptOption))
        script = parser.value(scriptOption).toLocal8Bit().toStdString();
    if (parser.isSet(scriptLogOption))
        scriptLog = parser.value(scriptLogOption).toLocal8Bit().toStdString();
    // The game-folder switches are the application's: handed on as they were given.
    if (parser.isSet(gameFolderOption)) {
        rest.push_back(CQuillmereApp::kGameFolderSwitch);
        rest.push_back(parser.value(gameFolderOption).toLocal8Bit().toStdString());
    }
    if (parser.isSet(demoGameOption))
        rest.push_back(CQuillmereApp::kDemoGameSwitch);
    for (const QString& word : parser.positionalArguments())
        rest.push_back(word.toLocal8Bit().toStdString());
    return Parsed::Run;
}

int runProgram(int argc, char** argv) {
    // Timed runs count from the launch (a harness's stamp, else now); the programs this one
    // starts are timed from their own.
    const auto started = shell::launchTime();
    ::unsetenv(shell::kLaunchedAtVariable);
    shell::restoreLaunchEnvironment();
    std::string script, scriptLog;
    if (const char* s = std::getenv("QUILLMERE_SCRIPT"))
        script = s;
    if (const char* s = std::getenv("QUILLMERE_SCRIPT_LOG"))
        scriptLog = s;
    std::vector<std::string> args;
    int exitCode = 0;
    if (parseCommandLine(argc, argv, script, scriptLog, args, exitCode) == Parsed::Exit)
        return exitCode;

    GuardedApplication qapp(argc, argv);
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
