#pragma once

#include <cstdint>

namespace treeloom {

// True when the eight identifier bytes at `identifier` name a folder chunk. The lookup
// is on all eight raw bytes: "OBIN" with four zero bytes is a folder, "OBIN" followed
// by anything else is not.
bool isFolderIdentifier(const void* identifier);

} // namespace treeloom
