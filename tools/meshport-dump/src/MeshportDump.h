#pragma once

#include <ostream>
#include <string>

// Prints what the 3D Studio import plug-in makes of a file: the plug-in is loaded from
// "PlugIn\Meshport.dlo" beside the program and driven through its exports, as the editor
// drives it.
class MeshportDump {
public:
    enum Result { Ok = 0, ImportFailed = 1, NoPlugin = 2 };

    explicit MeshportDump(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}
    // How many vertices (and texture vertices) of each mesh to print.
    void setVertexLines(unsigned n) { m_vertexLines = n; }

    Result run(const std::string& path);

private:
    std::ostream& m_out;
    std::ostream& m_err;
    unsigned m_vertexLines = 3;
};
