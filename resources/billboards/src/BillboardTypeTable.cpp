#include "BillboardTypeTable.h"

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

// Case folding of ASCII letters only, whatever locale the host process has set (a Turkish
// locale would otherwise fold "I" to a dotless i and lose "LIGHTSOURCE").
char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (foldAscii(*a) != foldAscii(*b))
            return false;
    return *a == *b;
}

} // namespace

std::uint16_t BillboardTypeTable::resourceId(const char* typeName) {
    if (!typeName)
        return 0;
    for (const TypeEntry& entry : kTypes)
        if (sameName(typeName, entry.name))
            return entry.id;
    return 0;
}

} // namespace hidebank
