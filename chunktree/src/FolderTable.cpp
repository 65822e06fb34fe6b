/*
 * Decides whether an eight-byte chunk identifier names a folder by reading its raw bytes as one
 * 64-bit word and comparing it against a fixed table of packed folder identifiers; a match needs
 * all eight bytes equal, trailing zero bytes included.
 */
#include "FolderTable.h"

#include <array>
#include <cstring>

namespace treeloom {

namespace {

// Packs eight characters with text[0] in the lowest byte, the layout memcpy gives the same bytes
// on a little-endian host.
constexpr std::uint64_t pack(const char (&text)[9]) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(text[i]);
    return v;
}

// The identifiers whose payload is a list of child chunks.
constexpr std::array<std::uint64_t, 26> kFolders = {
    pack("RBOBJECT"), pack("OBINTDT\0"), pack("REBSHAPE"), pack("MODULEDT"),     pack("SUBSHAPE"),
    pack("OBJPRJDT"), pack("OBJCHIER"),  pack("VIOBJECT"), pack("SHPFRAGS"),     pack("OBANSEQC"),
    pack("SHPEXTFL"), pack("ZORGENEX"),  pack("SHPMORPH"), pack("PARGENER"),     pack("FRAGTYPE"),
    pack("REBINFF2"), pack("REBENVDT"),  pack("LIGHTSET"), pack("OBANSEQS"),     pack("SPECLOBJ"),
    pack("GAMEMODE"), pack("RSPRITES"),  pack("PLACHIER"), pack("OBIN\0\0\0\0"), pack("(\0\0\0\0\0\0\0"),
    pack("SOUNDEXD"),
};

} // namespace

bool isFolderIdentifier(const void* identifier) {
    std::uint64_t raw;
    std::memcpy(&raw, identifier, sizeof raw);
    for (std::uint64_t folder : kFolders)
        if (raw == folder)
            return true;
    return false;
}

} // namespace treeloom
