// make-demo-game DIR [--register] [--force]: writes the demo game folder into DIR.

#include "DemoGame.h"

#include <exception>
#include <iostream>
#include <string>
#include <tools/ToolCli.h>
#include <vector>

namespace {

// The program name and the help text handed to the parser.
const toolcli::Program kProgram{
    "make-demo-game", "usage: make-demo-game [--register] [--force] DIR\n"
                      "Writes a small game folder made by this project into DIR: levels, textures,\n"
                      "archives, sounds and a stand-in executable. A folder it did not make is refused,\n"
                      "and a file changed since it wrote it is left as it is.\n"
                      "  --register  also records DIR as the game folder in the editor's settings\n"
                      "  --force     writes into any folder and over changed files\n"
                      "  --help, --version\n"};

} // namespace

int main(int argc, char** argv) {
    demo::Options options;
    toolcli::Parser args(kProgram, argc, argv,
                         {{"register", no_argument, nullptr, 'r'}, {"force", no_argument, nullptr, 'f'}});
    // The loop ends when next() returns -1; option values other than 'r' and 'f' are not acted on
    // here.
    for (int opt; (opt = args.next()) != -1;)
        if (opt == 'r')
            options.registerFolder = true;
        else if (opt == 'f')
            options.force = true;
    // Once the parser reports it is finished, its exit code is returned and nothing is written.
    if (args.finished())
        return args.exitCode();
    const std::vector<std::string> folders = args.operands();
    // Exactly one DIR is taken: none gives "missing DIR", two or more give "too many operands".
    if (folders.size() != 1)
        return args.fail(folders.empty() ? "missing DIR" : "too many operands");
    try {
        // Each path writeDemoGame hands back was left as it was; it is reported on standard output
        // and the exit status stays 0.
        for (const auto& kept : demo::writeDemoGame(folders[0], options))
            std::cout << "make-demo-game: kept " << kept.string() << ", changed since it was written\n";
    } catch (const std::exception& e) {
        // Any exception ends the run with status 1, its message prefixed by the folder.
        std::cerr << "make-demo-game: " << folders[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
