/*
 * Scans the build-time table in order and returns the first entry that matches the id, US English
 * and the exact type string; otherwise it returns empty.
 */
#include "ResourceTable.h"

#include <cstring>

namespace hidebank {

std::span<const std::uint8_t> ResourceTable::find(const char* type, std::uint16_t id) {
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        if (r.id == id && r.language == kLanguageEnglishUS && std::strcmp(r.type, type) == 0)
            return {r.data, r.size};
    }
    return {};
}

} // namespace hidebank
