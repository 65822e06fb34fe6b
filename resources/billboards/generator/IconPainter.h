#pragma once

#include <QImage>

// Draws the billboard icons: 128 x 128 pictures with alpha, one per image resource of the
// library. Every icon has its own outline and colour so that items tell apart at a glance,
// even in the small mip levels of a distant billboard.
class IconPainter {
public:
    static constexpr int kSize = 128;

    // The icon of a resource id (115 to 131); ids that no type name reaches get a neutral
    // grey plate. The image is Format_ARGB32 (straight alpha).
    static QImage paint(int resourceId);
};
