// make-demo-game DIR [--register]: writes the demo game folder into DIR.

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
        else if (!folder && argv[i][0] != '-')
            folder = argv[i];
        else {
            folder = nullptr;
            break;
        }
    }
    if (!folder) {
        std::cerr << "usage: make-demo-game DIR [--register]\n"
                     "  Writes a small game folder made by this project into DIR.\n"
                     "  --register  also records DIR as the game folder in the editor's settings\n";
        return 2;
    }
    try {
        demo::writeDemoGame(folder, options);
    } catch (const std::exception& e) {
        std::cerr << "make-demo-game: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
