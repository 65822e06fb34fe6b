#pragma once

// What the picture tests count in a pane: the pixels an icon leaves, and the connected groups
// they form.

#include "RenderPanes.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <vector>

namespace renderpanestest {

inline bool WhitePixel(QRgb c) {
    return (c & 0xFFFFFF) == 0xFFFFFF;
}

// Anything but the pane's background, its grid and its white lines.
inline bool IconPixel(QRgb c) {
    return !renderpanes::BackgroundPixel(c) && !renderpanes::GridLinePixel(c) && !WhitePixel(c);
}

// The sizes of the 4-connected groups of pixels passing `test` in `area`, largest first.
inline std::vector<int> PixelGroups(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    const QRect r = area.intersected(image.rect());
    std::vector<char> seen(std::size_t(std::max(0, r.width() * r.height())), 0);
    const auto index = [&r](QPoint p) {
        return std::size_t((p.y() - r.top()) * r.width() + (p.x() - r.left()));
    };
    std::vector<int> sizes;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (seen[index({x, y})] || !test(image.pixel(x, y)))
                continue;
            int size = 0;
            std::vector<QPoint> stack{{x, y}};
            seen[index({x, y})] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++size;
                for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (r.contains(q) && !seen[index(q)] && test(image.pixel(q))) {
                        seen[index(q)] = 1;
                        stack.push_back(q);
                    }
                }
            }
            sizes.push_back(size);
        }
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

} // namespace renderpanestest
