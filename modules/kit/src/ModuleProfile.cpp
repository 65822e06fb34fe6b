/*
 * Gives the modules their shared profile, turns 24-bit bitmaps into Qt images, and runs module
 * dialogs through the program's dialog runner.
 */
#include <QDialog>
#include <modulekit/ModuleProfile.h>
#include <platform/DialogRunner.h>
#include <scene/DibBitmap.h>

namespace modulekit {

const platform::Profile& ModuleProfile() {
    // Built on the first call and shared by every later one.
    static const platform::Profile profile("Brannock Software Development", "Skinwright");
    return profile;
}

QImage ImageOfBitmap(const CDibBitmap* bitmap) {
    if (!bitmap || !bitmap->Width() || !bitmap->Height())
        return {};
    QImage image(int(bitmap->Width()), int(bitmap->Height()), QImage::Format_RGB32);
    for (std::uint32_t y = 0; y < bitmap->Height(); ++y) {
        const std::uint8_t* src = bitmap->Row(y);
        auto* dest = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (std::uint32_t x = 0; x < bitmap->Width(); ++x)
            dest[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
    }
    return image;
}

int RunModuleDialog(QDialog& dialog) {
    return platform::ui::runDialogModal(dialog);
}

} // namespace modulekit
