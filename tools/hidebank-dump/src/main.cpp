// hidebank-dump OUTDIR: writes the fourteen billboard icons of libHidebank.so as DDS files
// and one PNG sheet of them all.

#include "IconDump.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <tools/ToolCli.h>
#include <vector>

namespace {

const toolcli::Program kProgram{
    "hidebank-dump", "usage: hidebank-dump OUTDIR\n"
                     "Writes the fourteen icons of the placed items, as the editor takes them out\n"
                     "of libHidebank.so, as DDS files into OUTDIR (made when missing), with one\n"
                     "PNG sheet of them all.\n"
                     "  --help, --version\n"};

} // namespace

// fontconfig keeps a few blocks of its font cache until the process ends; a sanitizer build
// should not count them as ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    toolcli::Parser args(kProgram, argc, argv);
    const std::vector<std::string> words = args.operandsOnly();
    if (args.finished())
        return args.exitCode();
    if (words.size() != 1)
        return args.fail(words.empty() ? "missing OUTDIR" : "too many operands");
    const std::string folder = words[0];
    // Nothing is shown on screen: draw without a display unless told otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    try {
        IconDump::write(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hidebank-dump: %s\n", e.what());
        return 1;
    }
    std::printf("wrote %zu icons and %s to %s\n", IconDump::kTypeNames.size(), IconDump::kSheetName,
                folder.c_str());
    return 0;
}
