#include "MeshportDump.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    unsigned vertexLines = 3;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vertices") == 0 && i + 1 < argc) {
            vertexLines = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            file = nullptr;
            break;
        }
    }
    if (!file) {
        std::cerr
            << "usage: meshport-dump [--vertices N] FILE.3ds\n"
               "Prints the meshes, lights and materials the 3D Studio import plug-in reads from FILE.\n";
        return 2;
    }
    MeshportDump dump(std::cout, std::cerr);
    dump.setVertexLines(vertexLines);
    return dump.run(file);
}
