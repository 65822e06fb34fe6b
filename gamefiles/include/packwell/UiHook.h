#pragma once

#include <packwell/Packwell.h>
#include <string>

// The host's user interface as the library sees it (see PACKWELLUIHOOK).

namespace packwell {

// Asks the host for a folder; false when cancelled or when no host hook is installed.
bool browseForFolder(const std::string& title, std::string& folder);
// Shows a message through the host; without a hook it goes to the debug output.
void showMessage(const std::string& text, const std::string& caption);

} // namespace packwell
