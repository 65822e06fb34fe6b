#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <shell/ScreenPixels.h>

namespace shell {

long CountScreenPixels(std::uint32_t rgb) {
    QApplication::processEvents();
    QApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = 0xFF000000u | (rgb & 0xFFFFFFu);
    long count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        count += std::count(line, line + shot.width(), wanted);
    }
    return count;
}

} // namespace shell
