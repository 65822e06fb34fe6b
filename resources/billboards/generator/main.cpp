// hidebank-art OUTPUT.cpp: draws the billboard icons, lays each out as a DDS file with its
// full mip chain and writes them as the resource table compiled into libHidebank.so.

#include "IconPainter.h"
#include "ResourceSourceWriter.h"

#include <cstdio>
#include <exception>
#include <hidebank/DdsImage.h>
#include <vector>

namespace {

std::vector<std::uint32_t> pixelsOf(const QImage& image) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hidebank-art OUTPUT.cpp\n");
        return 2;
    }
    try {
        ResourceSourceWriter writer;
        for (int id = 115; id <= 131; ++id) {
            if (id == 122)
                continue; // the numbering skips it
            const QImage icon = IconPainter::paint(id);
            const auto image =
                hidebank::DdsImage::withMipChain(hidebank::kIconSize, hidebank::kIconSize, pixelsOf(icon));
            std::vector<std::uint8_t> bytes = image.encode();
            if (bytes.size() != hidebank::kIconDdsBytes) {
                std::fprintf(stderr, "hidebank-art: icon %d came out as %zu bytes\n", id, bytes.size());
                return 1;
            }
            writer.add("DDS", static_cast<std::uint16_t>(id), 1033, std::move(bytes));
        }
        writer.write(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hidebank-art: %s\n", e.what());
        return 1;
    }
    return 0;
}
