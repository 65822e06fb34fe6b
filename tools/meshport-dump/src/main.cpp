// meshport-dump [--vertices N] FILE.3ds: prints what the 3D Studio import plug-in reads.

#include "MeshportDump.h"

#include <iostream>
#include <limits>
#include <string>
#include <tools/ToolCli.h>
#include <vector>

namespace {

// The usage text states a default of 3; keep it in step with the 3 in main and in MeshportDump.
const toolcli::Program kProgram{"meshport-dump",
                                "usage: meshport-dump [--vertices N] FILE.3ds\n"
                                "Prints the meshes, lights and materials the 3D Studio import plug-in reads\n"
                                "from FILE.\n"
                                "  --vertices N  vertices printed per mesh (default 3)\n"
                                "  --help, --version\n"};

} // namespace

int main(int argc, char** argv) {
    unsigned vertexLines = 3;
    toolcli::Parser args(kProgram, argc, argv, {{"vertices", required_argument, nullptr, 'v'}});
    for (int opt; (opt = args.next()) != -1;) {
        // Any count from 0 to the largest unsigned is accepted. With 0, mesh headers print with no
        // vertex or face lines. Text that does not parse ends the run through fail, quoting the
        // value.
        if (opt == 'v' &&
            !toolcli::parseInteger(args.value(), 0u, std::numeric_limits<unsigned>::max(), vertexLines))
            return args.fail(std::string("--vertices takes a count, not '") + args.value() + "'");
    }
    if (args.finished())
        return args.exitCode();
    const std::vector<std::string> files = args.operands();
    if (files.size() != 1)
        return args.fail(files.empty() ? "missing FILE" : "too many operands");
    MeshportDump dump(std::cout, std::cerr);
    dump.setVertexLines(vertexLines);
    // The Result values 0, 1 and 2 become the process exit status.
    return dump.run(files[0].c_str());
}
