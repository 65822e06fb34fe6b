// hidebank-dump OUTDIR: writes the fourteen billboard icons of libHidebank.so as DDS files
// and one PNG sheet of them all.

#include "IconDump.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

// fontconfig keeps a few blocks of its font cache until the process ends; a sanitizer build
// should not count them as ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hidebank-dump OUTDIR\n");
        return 2;
    }
    // Nothing is shown on screen: draw without a display unless told otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    try {
        IconDump::write(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hidebank-dump: %s\n", e.what());
        return 1;
    }
    std::printf("wrote %zu icons and %s to %s\n", IconDump::kTypeNames.size(), IconDump::kSheetName, argv[1]);
    return 0;
}
