#pragma once

// The editor's own icons: one set drawn as SVG on a 16 x 16 grid with one outline colour and
// a small palette, rendered through Qt SVG at any size. Menus, toolbars and the kit's
// controls take their images from here by name.

#include <QIcon>
#include <QImage>
#include <string>
#include <vector>

namespace uikit {

class IconLibrary {
public:
    // The icon rendered at size x size pixels; a null image for an unknown name.
    static QImage Render(const std::string& name, int size = 16);
    // The icon at 16, 24 and 32 pixels, with a greyed form for disabled buttons.
    static QIcon Icon(const std::string& name);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();
    // Icons side by side, each size x size, in the given order (unknown names stay empty).
    static QImage Strip(const std::vector<std::string>& names, int size = 16);
};

} // namespace uikit
