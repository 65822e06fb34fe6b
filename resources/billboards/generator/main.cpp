// hidebank-art OUTPUT.cpp: draws the billboard icons, lays each out as a DDS file with its
// full mip chain and writes them as the resource table compiled into libHidebank.so.

#include "IconPainter.h"
#include "ResourceSourceWriter.h"

#include <cstdio>
#include <exception>
#include <hidebank/DdsImage.h>
#include <string>
#include <tools/OutputFile.h>
#include <tools/ToolCli.h>
#include <vector>

namespace {

// Name and usage text given to toolcli::Parser below.
const toolcli::Program kProgram{"hidebank-art",
                                "usage: hidebank-art OUTPUT.cpp\n"
                                "Draws the billboard icons and writes them, as DDS files with their mip\n"
                                "chains, as the resource table compiled into libHidebank.so.\n"
                                "  --help, --version\n"};

// Copies the image one row at a time through constScanLine, since QImage rows need not lie end to
// end. Each QRgb is 0xAARRGGBB, the pixel order DdsLevel expects for the Format_ARGB32 icons.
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
    toolcli::Parser args(kProgram, argc, argv);
    const std::vector<std::string> words = args.operandsOnly();
    if (args.finished())
        return args.exitCode();
    if (words.size() != 1)
        return args.fail(words.empty() ? "missing operand OUTPUT.cpp" : "too many operands");
    // Refused before the drawing: a FIFO or a device would take the table elsewhere.
    if (const std::string refused = toolcli::outputRefused(words[0]); !refused.empty()) {
        std::fprintf(stderr, "hidebank-art: %s\n", refused.c_str());
        return 1;
    }
    try {
        ResourceSourceWriter writer;
        // Draws ids 115 to 131 except 122, which is 16 icons. 125 and 127, which no name in
        // BillboardTypeTable reaches, are still embedded as the grey plate.
        for (int id = 115; id <= 131; ++id) {
            if (id == 122)
                continue; // the numbering skips it
            const QImage icon = IconPainter::paint(id);
            // Throws DdsFormatError, caught below, if the painted image is not kIconSize x
            // kIconSize.
            const auto image =
                hidebank::DdsImage::withMipChain(hidebank::kIconSize, hidebank::kIconSize, pixelsOf(icon));
            std::vector<std::uint8_t> bytes = image.encode();
            // 128 header bytes plus 4 bytes for each of the 128² + 64² + … + 1 = 21845 pixels
            // gives 87508. Any other size stops the run before anything is written.
            if (bytes.size() != hidebank::kIconDdsBytes) {
                std::fprintf(stderr, "hidebank-art: icon %d came out as %zu bytes\n", id, bytes.size());
                return 1;
            }
            writer.add("DDS", static_cast<std::uint16_t>(id), 1033, std::move(bytes));
        }
        // Reached only after every icon has been drawn and checked, so a failure above leaves the
        // output path untouched.
        writer.write(words[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hidebank-art: %s\n", e.what());
        return 1;
    }
    return 0;
}
