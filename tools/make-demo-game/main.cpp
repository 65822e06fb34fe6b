// make-demo-game DIR [--register] [--force]: writes the demo game folder into DIR.

#include "DemoGame.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    const char* folder = nullptr;
    demo::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--register") == 0)
            options.registerFolder = true;
        else if (std::strcmp(argv[i], "--force") == 0)
            options.force = true;
        else if (!folder && argv[i][0] != '-')
            folder = argv[i];
        else {
            folder = nullptr;
            break;
        }
    }
    if (!folder) {
        std::cerr << "usage: make-demo-game DIR [--register] [--force]\n"
                     "  Writes a small game folder made by this project into DIR. A folder it did not\n"
                     "  make is refused, and a file changed since it wrote it is left as it is.\n"
                     "  --register  also records DIR as the game folder in the editor's settings\n"
                     "  --force     writes into any folder and over changed files\n";
        return 2;
    }
    try {
        for (const auto& kept : demo::writeDemoGame(folder, options))
            std::cout << "make-demo-game: kept " << kept.string() << ", changed since it was written\n";
    } catch (const std::exception& e) {
        std::cerr << "make-demo-game: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
