/*
 * Collects resources in memory, in call order, and writes them as one C++ source: a byte array for
 * each resource, then the kEmbeddedResources table pointing at those arrays, then its count. The
 * whole text is built first and handed to packwell::writeFileAtomically in a single call.
 */
#include "ResourceSourceWriter.h"

#include <cerrno>
#include <cstring>
#include <packwell/AtomicFile.h>
#include <sstream>
#include <stdexcept>

void ResourceSourceWriter::add(std::string type, std::uint16_t id, std::uint16_t language,
                               std::vector<std::uint8_t> bytes) {
    // The order of add calls sets the order of the arrays and of the table rows in the output.
    m_resources.push_back(Resource{std::move(type), id, language, std::move(bytes)});
}

void ResourceSourceWriter::write(const std::string& path) const {
    std::ostringstream out;
    out << "// Written at build time by hidebank-art from the icon drawings; not edited by hand.\n"
           "#include \"ResourceTable.h\"\n\n"
           "namespace hidebank {\n\nnamespace {\n\n";
    for (const Resource& r : m_resources) {
        // Each array is named after the id alone, so ids added to one writer must differ for the
        // written source to compile.
        out << "alignas(16) const std::uint8_t kResource" << r.id << "[" << r.bytes.size() << "] = {";
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
            // Starts a new line every 24 bytes, so an 87508-byte icon spans 3647 lines.
            if (i % 24 == 0)
                out << "\n";
            out << unsigned(r.bytes[i]) << ',';
        }
        out << "\n};\n\n";
    }
    out << "} // namespace\n\nconst EmbeddedResource kEmbeddedResources[] = {\n";
    for (const Resource& r : m_resources)
        out << "    {\"" << r.type << "\", " << r.id << ", " << r.language << ", kResource" << r.id
            << ", sizeof kResource" << r.id << "},\n";
    out << "};\nconst std::size_t kEmbeddedResourceCount = " << m_resources.size()
        << ";\n\n} // namespace hidebank\n";
    const std::string text = out.str();
    if (packwell::writeFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                      true) != packwell::WriteResult::Written)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}
