#pragma once

#include <string>

// The texts of the desktop files Quillmere installs: the shared-MIME-info package, the desktop
// entries, and the icons (drawn here as SVG, so nothing is taken from elsewhere).

namespace propertypage::desktopfiles {

std::string mimePackage();
// The editor's entry (it opens levels from its File menu, so it names no file type); `program`
// is the editor's full path or its command name.
std::string editorEntry(const std::string& program);
// The archive viewer's entry, offered for archives in "Open With"; `program` is fflprops.
std::string viewerEntry(const std::string& program);
std::string applicationIcon();
// A document icon with a short label ("FFL", "RIF") in the given colour (#rrggbb).
std::string documentIcon(const std::string& label, const std::string& colour);
// One argument of an Exec line, quoted as the desktop entry format wants it. Empty for a
// text that cannot be written there (a control character).
std::string execArgument(const std::string& text);

} // namespace propertypage::desktopfiles
