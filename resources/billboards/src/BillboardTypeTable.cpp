#include "BillboardTypeTable.h"

#include <platform/GamePaths.h>

namespace hidebank {

namespace {

struct TypeEntry {
    const char* name;
    std::uint16_t id;
};

// Searched in this order; the first whole-name match wins.
constexpr TypeEntry kTypes[] = {
    {"Vessid", 120},       {"Clasper", 116},
    {"Gorvant", 117},      {"TharokVessid", 118},
    {"Queen", 119},        {"Sentry", 115},
    {"Tharok", 121},       {"Marine", 123},
    {"Mechanoid", 128},    {"Multiplayer", 126},
    {"Singleplayer", 124}, {"LightSource", 129},
    {"SoundSource", 130},  {"ParticleGenerator", 131},
};

} // namespace

std::uint16_t BillboardTypeTable::resourceId(const char* typeName) {
    if (!typeName)
        return 0;
    // A-Z folded alone, whatever locale the host process has set (a Turkish one would fold "I"
    // to a dotless i and lose "LIGHTSOURCE").
    for (const TypeEntry& entry : kTypes)
        if (platform::equalIgnoringCase(typeName, entry.name))
            return entry.id;
    return 0;
}

} // namespace hidebank
