/*
 * Loads the import plug-in, checks its descriptor and entry points, opens an import session on one
 * file and prints the scene it returns: a plug-in line, then every mesh with its first vertices
 * and faces, every light, and every material with only the fields its flags mark. Once a session
 * is open it is closed on both the failed-import path and the success path, and the scene is read
 * only before that close. Errors go to the error stream and map onto the Result codes: NoPlugin
 * when the module or a required export is missing, ImportFailed when opening or importing fails.
 */
#include "MeshportDump.h"

#include <cstdarg>
#include <cstdio>
#include <meshport/ImportRecords.h>
#include <platform/DebugOutput.h>
#include <platform/ModuleLoader.h>
#include <string>

namespace {

// printf-style text onto a stream.
void Print(std::ostream& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a fixed 1024-byte buffer; vsnprintf cuts off longer output and still ends it with a
// terminator, so an overlong name is truncated rather than written past the buffer.
void Print(std::ostream& out, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out << line;
}

// A name from the file, its control characters escaped so that none reaches the terminal.
std::string Text(const char* s) {
    // A null name becomes "(none)", so it is never handed to the escaper or to %s.
    return s ? platform::escapeControlCharacters(s) : "(none)";
}

} // namespace

MeshportDump::Result MeshportDump::run(const std::string& path) {
    platform::Module plugin("PlugIn\\Meshport.dlo");
    if (!plugin) {
        m_err << "meshport-dump: cannot load PlugIn/Meshport.dlo: " << platform::lastModuleError() << "\n";
        return NoPlugin;
    }
    // The descriptor is a data export, so it is fetched as a plain address and cast, not as a
    // typed function.
    const auto* descriptor =
        static_cast<const ExportStruct*>(GetProcAddress(plugin.handle(), "ExportStruct"));
    auto open = plugin.function<PFN_OPENIMPORTSESSION>("OpenImportSession");
    auto close = plugin.function<PFN_CLOSEIMPORTSESSION>("CloseImportSession");
    auto import = plugin.function<PFN_IMPORTSCENE>("ImportScene");
    auto errorText = plugin.function<PFN_GETLASTERRORTEXT>("GetLastErrorText");
    // GetLastErrorText is not required: only the descriptor, its import flag and the three session
    // entry points are. Without that export, only the message on a failed import is lost.
    if (!descriptor || !(descriptor->flags & FILTER_CAN_IMPORT) || !open || !close || !import) {
        m_err << "meshport-dump: PlugIn/Meshport.dlo is no import plug-in\n";
        return NoPlugin;
    }
    Print(m_out, "Plug-in: %s, %s (%s), flags 0x%04X\n", Text(descriptor->name).c_str(),
          Text(descriptor->versionText).c_str(), Text(descriptor->pattern).c_str(), descriptor->flags);
    Print(m_out, "File: %s\n", path.c_str());

    IMPORTSESSION* session = open(nullptr, path.c_str(), 0);
    if (!session) {
        m_err << "meshport-dump: cannot open " << path << "\n";
        return ImportFailed;
    }
    IMPORTSCENE* scene = import(session, 0);
    if (!scene) {
        char text[256] = {};
        // text starts zeroed, so an empty message is printed when there is no error-text export
        // (code 0) or the plug-in writes nothing.
        const DWORD code = errorText ? errorText(session, text, sizeof text) : 0;
        m_err << "meshport-dump: import failed, error " << code << ": " << text << "\n";
        // The session is closed before returning, so a failed import does not leave it open.
        close(session);
        return ImportFailed;
    }

    Print(m_out, "Scene: version %u, master scale %g, ambient 0x%08X\n", scene->version, scene->masterScale,
          scene->ambient);
    Print(m_out, "Meshes: %u\n", scene->meshCount);
    for (DWORD i = 0; i < scene->meshCount; ++i) {
        const IMPORTMESH& m = scene->meshes[i];
        Print(m_out, "  mesh %u \"%s\": flags 0x%X%s, %u vertices, %u faces, %u texture vertices\n", i,
              Text(m.name).c_str(), m.flags, (m.flags & IMPORTMESH_HIDDEN) ? " (hidden)" : "", m.vertexCount,
              m.faceCount, m.texVertexCount);
        // Vertices are packed xyz triples and texture vertices uv pairs, hence 3*v and 2*v. Only
        // the first m_vertexLines are printed: with the default 3, a mesh of 8 vertices prints v0
        // to v2.
        for (DWORD v = 0; v < m.vertexCount && v < m_vertexLines; ++v) {
            Print(m_out, "    v%u (%g, %g, %g)", v, m.vertices[3 * v], m.vertices[3 * v + 1],
                  m.vertices[3 * v + 2]);
            // A uv pair is added only while v is below texVertexCount, so vertices beyond the
            // texture vertices print as plain positions.
            if (m.texVertices && v < m.texVertexCount)
                Print(m_out, " uv (%g, %g)", m.texVertices[2 * v], m.texVertices[2 * v + 1]);
            m_out << "\n";
        }
        // Faces share the same m_vertexLines limit as vertices.
        for (DWORD f = 0; f < m.faceCount && f < m_vertexLines; ++f) {
            const IMPORTFACE& face = m.faces[f];
            Print(m_out, "    f%u (%u, %u, %u) normal (%g, %g, %g) material %s\n", f, face.vertex[0],
                  face.vertex[1], face.vertex[2], face.normal[0], face.normal[1], face.normal[2],
                  Text(face.material).c_str());
        }
    }
    Print(m_out, "Lights: %u\n", scene->lightCount);
    for (DWORD i = 0; i < scene->lightCount; ++i) {
        const IMPORTLIGHT& l = scene->lights[i];
        Print(m_out, "  light %u: position (%g, %g, %g)", i, l.position[0], l.position[1], l.position[2]);
        // Optional light and material fields are printed only when their flag bit is set, so
        // fields the plug-in did not mark never show as default values.
        if (l.flags & IMPORTLIGHT_HAS_COLOUR)
            Print(m_out, ", colour 0x%08X", l.colour);
        if (l.flags & IMPORTLIGHT_OFF)
            m_out << ", off";
        m_out << "\n";
    }
    Print(m_out, "Materials: %u\n", scene->materialCount);
    for (DWORD i = 0; i < scene->materialCount; ++i) {
        const IMPORTMATERIAL& m = scene->materials[i];
        Print(m_out, "  material %u \"%s\": flags 0x%X", i, Text(m.name).c_str(), m.flags);
        if (m.flags & IMPORTMATERIAL_AMBIENT)
            Print(m_out, ", ambient 0x%08X", m.ambient);
        if (m.flags & IMPORTMATERIAL_DIFFUSE)
            Print(m_out, ", diffuse 0x%08X", m.diffuse);
        if (m.flags & IMPORTMATERIAL_SPECULAR)
            Print(m_out, ", specular 0x%08X", m.specular);
        if (m.flags & IMPORTMATERIAL_TEXTURE)
            Print(m_out, ", map \"%s\"", Text(m.textureMap).c_str());
        if (m.flags & IMPORTMATERIAL_USCALE)
            Print(m_out, ", u scale %g", m.uScale);
        if (m.flags & IMPORTMATERIAL_VSCALE)
            Print(m_out, ", v scale %g", m.vScale);
        if (m.flags & IMPORTMATERIAL_UOFFSET)
            Print(m_out, ", u offset %g", m.uOffset);
        if (m.flags & IMPORTMATERIAL_VOFFSET)
            Print(m_out, ", v offset %g", m.vOffset);
        if (m.flags & IMPORTMATERIAL_ANGLE)
            Print(m_out, ", angle %g", m.angle);
        m_out << "\n";
    }
    // The session is closed only after the last read of scene.
    close(session);
    return Ok;
}
