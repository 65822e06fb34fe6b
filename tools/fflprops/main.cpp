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

namespace {

int usage(FILE* out, int code) {
    std::fputs("usage: fflprops FILE.ffl\n"
               "       fflprops --register [--prefix DIR] [--program-folder DIR] [--no-refresh]\n"
               "       fflprops --unregister [--prefix DIR] [--program-folder DIR] [--no-refresh]\n",
               out);
    return code;
}

int registration(int argc, char** argv) {
    const bool registering = std::strcmp(argv[1], "--register") == 0;
    propertypage::DesktopRegistration::Options options;
    // The files are copied from where this program really is, whatever the entries will name.
    options.sourceFolder = platform::executableFolder();
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--prefix" && i + 1 < argc && argv[i + 1][0] == '/')
            options.prefix = argv[++i];
        else if (arg == "--program-folder" && i + 1 < argc && argv[i + 1][0] == '/')
            options.programFolder = argv[++i];
        else if (arg == "--no-refresh")
            options.refreshCaches = false;
        else
            return usage(stderr, 2);
    }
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage(stderr, 2);
    const std::string first = argv[1];
    if (first == "--help" || first == "-h")
        return usage(stdout, 0);
    if (first == "--register" || first == "--unregister")
        return registration(argc, argv);
    if (argc != 2 || first.rfind("--", 0) == 0)
        return usage(stderr, 2);

    QApplication app(argc, argv);
    QApplication::setApplicationName("fflprops");
    ArchiveContentWindow window(propertypage::ArchiveContent::read(first));
    window.show();
    return app.exec();
}
