// fflprops: the "Content" page of an FFL archive in a window, and the desktop registration of
// Quillmere's file types, entries, icons and file manager extension.
//
//   fflprops FILE.ffl                       shows the archive's content
//   fflprops --register [--prefix DIR]      registers for the current user, or into DIR
//   fflprops --unregister [--prefix DIR]    removes exactly what registering made
//
// Registration options for packaging: --program-folder DIR (where the programs will be, written
// into the desktop entries), --no-refresh (leave the MIME database to the package manager).

#include "ArchiveContentWindow.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <platform/ModuleLoader.h>
#include <propertypage/DesktopRegistration.h>
#include <string>
#include <tools/ToolCli.h>
#include <vector>

namespace {

const toolcli::Program kProgram{
    "fflprops", "usage: fflprops FILE.ffl\n"
                "       fflprops --register [--prefix DIR] [--program-folder DIR] [--no-refresh]\n"
                "       fflprops --unregister [--prefix DIR] [--program-folder DIR] [--no-refresh]\n"
                "Shows an FFL archive's Content page (kind, number of files, their names and sizes) in a\n"
                "window, or makes the desktop know levels and archives.\n"
                "  --register          registers the file types, desktop entries, icons and file manager\n"
                "                      extension for the current user ($XDG_DATA_HOME), or into --prefix\n"
                "  --unregister        removes exactly what --register made\n"
                "  --prefix DIR        an absolute prefix such as /usr/local instead of the user's folders\n"
                "  --program-folder DIR  where the programs will be (written into the desktop entries)\n"
                "  --no-refresh        leaves the MIME and desktop databases to the package manager\n"
                "  --help, --version\n"};

} // namespace

int main(int argc, char** argv) {
    enum { Show, Register, Unregister } mode = Show;
    propertypage::DesktopRegistration::Options options;
    bool registrationOption = false;
    toolcli::Parser args(kProgram, argc, argv,
                         {{"register", no_argument, nullptr, 'r'},
                          {"unregister", no_argument, nullptr, 'u'},
                          {"prefix", required_argument, nullptr, 'p'},
                          {"program-folder", required_argument, nullptr, 'f'},
                          {"no-refresh", no_argument, nullptr, 'n'}});
    for (int opt; (opt = args.next()) != -1;) {
        if (opt == 'r' || opt == 'u') {
            if (mode != Show)
                return args.fail("--register and --unregister exclude each other");
            mode = opt == 'r' ? Register : Unregister;
        } else if (opt == 'p' || opt == 'f') {
            if (args.value()[0] != '/')
                return args.fail(std::string(opt == 'p' ? "--prefix" : "--program-folder") +
                                 " takes an absolute folder, not '" + args.value() + "'");
            (opt == 'p' ? options.prefix : options.programFolder) = args.value();
            registrationOption = true;
        } else if (opt == 'n') {
            options.refreshCaches = false;
            registrationOption = true;
        }
    }
    if (args.finished())
        return args.exitCode();
    const std::vector<std::string> files = args.operands();
    if (mode != Show) {
        if (!files.empty())
            return args.fail("--register and --unregister take no file");
        const bool registering = mode == Register;
        // The files are copied from where this program really is, whatever the entries will name.
        options.sourceFolder = platform::executableFolder();
        propertypage::DesktopRegistration desktop(options);
        const bool ok = registering ? desktop.registerAll() : desktop.unregisterAll();
        for (const auto& note : desktop.notes())
            std::printf("fflprops: note: %s\n", note.c_str());
        if (!ok) {
            std::fprintf(stderr, "fflprops: %s failed, nothing was changed: %s\n",
                         registering ? "registration" : "unregistration", desktop.error().c_str());
            return 1;
        }
        std::printf("fflprops: %s %s\n", registering ? "registered in" : "unregistered from",
                    desktop.dataFolder().c_str());
        if (!desktop.extensionFolder().empty())
            std::printf("fflprops: file manager extension: %s/%s\n", desktop.extensionFolder().c_str(),
                        propertypage::DesktopRegistration::kExtensionFile);
        return 0;
    }
    if (registrationOption)
        return args.fail("--prefix, --program-folder and --no-refresh go with --register or --unregister");
    if (files.size() != 1)
        return args.fail(files.empty() ? "missing FILE.ffl" : "too many operands");

    QApplication app(argc, argv);
    QApplication::setApplicationName("fflprops");
    ArchiveContentWindow window(propertypage::ArchiveContent::read(files[0]));
    window.show();
    return app.exec();
}
