#pragma once

#include <platform/PlatformApi.h>
#include <string>
#include <string_view>

// Text inside the game's files (names in levels, archives and pictures) is 8-bit text in the code
// page the game's levels are made with, Windows-1252: `ü` is the one byte 0xFC. This is the one
// conversion between such bytes and the UTF-8 the rest of the program shows and types.
//
// Every one of the 256 bytes decodes to a character of its own, so decoding and encoding again
// gives the bytes back: the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) decode to the control characters of the same number, as web browsers decode them. A name
// the designer did not edit therefore goes back byte for byte, and names are compared as bytes.

namespace platform {

// The UTF-8 spelling of game text.
QM_PLATFORM_API std::string gameTextToUtf8(std::string_view bytes);

// What encoding UTF-8 text as game text gives: the bytes, or the first character the code page
// cannot hold (or that is not valid UTF-8) and nothing else.
struct GameTextEncoding {
    std::string bytes;
    bool ok = true;
    char32_t refused = 0;    // the character that cannot be written, when !ok
    std::string refusedUtf8; // that character as UTF-8 (empty for a byte that is not UTF-8)
};

QM_PLATFORM_API GameTextEncoding utf8ToGameText(std::string_view utf8);

// The game-text name of a file as the disk names it. Linux names files in UTF-8, and so does a
// game folder copied from Windows: such a name is written in the code page, which finds the file
// again. A name that is no UTF-8 (Latin-1 bytes, say) is taken as the bytes it is. A UTF-8 name
// holding a character the code page cannot hold is refused, as a typed one is.
QM_PLATFORM_API GameTextEncoding fileNameToGameText(std::string_view fileName);

// The message shown when a name cannot be written, naming the character:
// `The character "€" (U+20AC) cannot be stored in a level name.`
QM_PLATFORM_API std::string refusedCharacterMessage(const GameTextEncoding& encoding);

// Game text made fit for one line of a message: decoded, every control character (a line break,
// a tab, 0x7F and the undefined bytes among them) shown escaped as \n, \t or \xHH, and cut after
// `maxCharacters` characters with "..." when longer.
QM_PLATFORM_API std::string gameTextForMessage(std::string_view bytes, std::size_t maxCharacters = 64);

} // namespace platform
