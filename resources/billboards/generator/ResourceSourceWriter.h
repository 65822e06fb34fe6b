#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Turns resources into a C++ source file that defines the library's resource table
// (hidebank::kEmbeddedResources), so the images are part of the library itself.
class ResourceSourceWriter {
public:
    void add(std::string type, std::uint16_t id, std::uint16_t language, std::vector<std::uint8_t> bytes);

    // Writes the source to `path` whole or not at all, through a temporary file beside it that
    // no failure (a full disk, a file-size limit, a folder in the way) leaves behind, so an
    // interrupted build never finds a half-written table. Throws std::runtime_error naming the
    // file and the cause on failure.
    void write(const std::string& path) const;

private:
    struct Resource {
        std::string type;
        std::uint16_t id;
        std::uint16_t language;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Resource> m_resources;
};
