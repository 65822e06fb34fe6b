/*
 * Copies each billboard icon out of the Hidebank module into its own DDS file and lays them all
 * out on one PNG sheet. write loads the module, looks up GetTextureSize and LoadTexture, creates
 * the folder and checks every output name before anything is written. Then, for each type name, it
 * gets the size, copies the bytes, writes them atomically through writeFile, decodes them, and
 * paints the full image and four smaller levels into that type's cell. One QPainter is held across
 * the whole loop and ended before the sheet is saved last.
 */
#include "IconDump.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cerrno>
#include <cstring>
#include <hidebank/DdsImage.h>
#include <hidebank/Hidebank.h>
#include <packwell/AtomicFile.h>
#include <platform/ModuleLoader.h>
#include <stdexcept>
#include <tools/ImageFile.h>
#include <tools/OutputFile.h>
#include <vector>

// A name's index fixes its cell on the sheet, column i % 7 and row i / 7: Marine, index 6, ends
// the first row, and Tharok, index 7, starts the second.
const std::array<const char*, 14> IconDump::kTypeNames = {
    "Vessid",    "Clasper",     "Gorvant",     "TharokVessid",      "Queen",
    "Sentry",    "Marine",      "Tharok",      "SinglePlayer",      "Multiplayer",
    "Mechanoid", "LightSource", "SoundSource", "ParticleGenerator",
};

namespace {

QImage toQImage(const hidebank::DdsLevel& level) {
    // In ARGB32 each value from level.at is set as a 0xAARRGGBB pixel, alpha included, one pixel
    // at a time.
    QImage image(int(level.width), int(level.height), QImage::Format_ARGB32);
    for (std::uint32_t y = 0; y < level.height; ++y)
        for (std::uint32_t x = 0; x < level.width; ++x)
            image.setPixel(int(x), int(y), level.at(x, y));
    return image;
}

std::filesystem::path iconPath(const std::filesystem::path& folder, const char* name) {
    // The check in refuseWhatIsNoFile and the writes both build names here, so the names checked
    // are exactly the names written, such as folder/Queen.dds for Queen.
    return folder / (std::string(name) + ".dds");
}

// Every file the dump writes is checked before the first is written: a FIFO or a device standing
// under one of the names (a link to /dev/null, say) stops the dump with nothing written.
void refuseWhatIsNoFile(const std::filesystem::path& folder) {
    // Fifteen names are checked: the fourteen icons first, then the sheet.
    for (const char* name : IconDump::kTypeNames)
        if (const std::string refused = toolcli::outputRefused(iconPath(folder, name).string());
            !refused.empty())
            throw std::runtime_error(refused);
    if (const std::string refused = toolcli::outputRefused((folder / IconDump::kSheetName).string());
        !refused.empty())
        throw std::runtime_error(refused);
}

// Whole or not at all: a failure (a full disk, a file-size limit) leaves the file as it was.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // errno is read straight after the failed call, so the message carries the system's reason.
    if (packwell::writeFileAtomically(path.string(), bytes, true) != packwell::WriteResult::Written)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

// A grey checkerboard, so that transparent parts of an icon show as such.
void checkerboard(QPainter& p, const QRect& area) {
    constexpr int cell = 8;
    for (int y = area.top(); y <= area.bottom(); y += cell)
        for (int x = area.left(); x <= area.right(); x += cell) {
            // Cells are counted from the area's corner, so the corner cell is always light. The
            // intersection trims a last cell that would overhang, and <= is needed because QRect's
            // right and bottom are the last pixels inside.
            const bool dark = ((x - area.left()) / cell + (y - area.top()) / cell) % 2;
            p.fillRect(QRect(x, y, cell, cell).intersected(area),
                       dark ? QColor(96, 96, 96) : QColor(150, 150, 150));
        }
}

} // namespace

void IconDump::write(const std::filesystem::path& folder) {
    // The module is opened by its file name through platform::Module, and both functions are then
    // looked up by name.
    platform::Module hidebank("Hidebank.dll");
    if (!hidebank)
        throw std::runtime_error("cannot load Hidebank: " + platform::lastModuleError());
    const auto getTextureSize = hidebank.function<PFN_GetTextureSize>("GetTextureSize");
    const auto loadTexture = hidebank.function<PFN_LoadTexture>("LoadTexture");
    if (!getTextureSize || !loadTexture)
        throw std::runtime_error("Hidebank lacks GetTextureSize or LoadTexture");

    // A plain file where the folder should be makes create_directories throw
    // std::filesystem::filesystem_error, itself a std::runtime_error, before any check or write.
    std::filesystem::create_directories(folder);
    refuseWhatIsNoFile(folder);

    constexpr int columns = 7, cellWidth = 156, cellHeight = 272, margin = 14;
    // Rows round up: (14 + 6) / 7 = 2, so the sheet is 7 × 156 = 1092 by 2 × 272 = 544 pixels.
    const int rows = int(kTypeNames.size() + columns - 1) / columns;
    QImage sheet(columns * cellWidth, rows * cellHeight, QImage::Format_ARGB32);
    sheet.fill(QColor(34, 36, 40));
    QPainter p(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    p.setFont(font);

    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        const char* name = kTypeNames[i];
        // A size of 0 means Hidebank has no image for that name, and the dump stops.
        const DWORD size = getTextureSize(name);
        if (size == 0)
            throw std::runtime_error(std::string("Hidebank has no image for ") + name);
        std::vector<std::uint8_t> bytes(size);
        // LoadTexture takes the address of a pointer to the buffer, which is sized exactly as
        // GetTextureSize reported.
        BYTE* buffer = bytes.data();
        if (!loadTexture(name, &buffer, size))
            throw std::runtime_error(std::string("Hidebank could not copy the image of ") + name);
        // The file is written from the raw bytes as Hidebank gave them, before they are decoded
        // for the sheet.
        writeFile(iconPath(folder, name), bytes);

        const hidebank::DdsImage image = hidebank::DdsImage::decode(bytes);
        // For i = 9 this gives column 2 and row 1, so left = 2 × 156 + 14 = 326 and top = 272 + 14
        // = 286.
        const int left = int(i % columns) * cellWidth + margin, top = int(i / columns) * cellHeight + margin;
        const QRect iconArea(left, top, 128, 128);
        checkerboard(p, iconArea);
        // Level 0 is painted over the checkerboard, which shows through wherever the icon is
        // transparent.
        p.drawImage(iconArea.topLeft(), toQImage(image.levels()[0]));
        // The smaller levels as a distant billboard shows them, on a dark and on a light ground:
        // 64 x 64 in one row, 32, 16 and 8 in the next.
        const QColor grounds[] = {QColor(16, 16, 16), QColor(225, 225, 225)};
        for (int g = 0; g < 2; ++g) {
            const QImage mip = toQImage(image.levels()[1]);
            // The light-ground copy sits 66 pixels to the right of the dark one (64 for level 1
            // plus a 2-pixel gap), and level 1 starts 6 pixels below the 128-pixel icon.
            const QPoint at(left + g * 66, top + 134);
            p.fillRect(QRect(at, mip.size()), grounds[g]);
            p.drawImage(at, mip);
            int x = left + g * 66;
            // Levels 2 to 4 go side by side at top + 202, 2 pixels apart; at 32, 16 and 8 pixels
            // they span 32 + 2 + 16 + 2 + 8 = 60 pixels, inside the 66 given to each ground.
            for (std::size_t level = 2; level <= 4; ++level) {
                const QImage small = toQImage(image.levels()[level]);
                const QPoint smallAt(x, top + 202);
                p.fillRect(QRect(smallAt, small.size()), grounds[g]);
                p.drawImage(smallAt, small);
                x += small.width() + 2;
            }
        }
        p.setPen(QColor(235, 235, 235));
        // The label box starts at the cell's own left edge (left minus margin) and spans the whole
        // cell width, so the name is centred in its cell.
        p.drawText(QRect(left - margin, top + 238, cellWidth, 18), Qt::AlignHCenter | Qt::AlignVCenter,
                   QString::fromLatin1(name));
    }
    // Painting is ended before the sheet is saved, so the painter no longer holds the image.
    p.end();
    const std::filesystem::path sheetPath = folder / kSheetName;
    if (std::string why; !toolcli::writePngFile(sheetPath.string(), sheet, why))
        throw std::runtime_error("cannot write " + sheetPath.string() + ": " + why);
}
