#pragma once

#include <string>

namespace packwell {

// A path handed in by a caller, possibly written the game's way with "\" and in any letter case
// ("<game folder>\fastfile\Textures.ffl"), as the file it names on this system.
std::string resolveGamePath(const std::string& path);

} // namespace packwell
