#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hidebank {

// One resource built into the library: typed, numbered and of one language, as resources
// of a Windows module are. The table itself is written at build time by the icon generator.
struct EmbeddedResource {
    const char* type;
    std::uint16_t id;
    std::uint16_t language;
    const std::uint8_t* data;
    std::uint32_t size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

inline constexpr std::uint16_t kLanguageEnglishUS = 1033;

// Looks resources up in the library's own table. The data lives as long as the library.
class ResourceTable {
public:
    // The bytes of resource `id` of `type` (compared exactly) in US English; empty when there
    // is none.
    static std::span<const std::uint8_t> find(const char* type, std::uint16_t id);
};

} // namespace hidebank
