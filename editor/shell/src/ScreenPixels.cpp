#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <shell/ScreenPixels.h>

namespace shell {

QImage GrabScreen() {
    QApplication::processEvents();
    QApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

long CountScreenPixels(std::uint32_t rgb) {
    const QImage shot = GrabScreen().convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = 0xFF000000u | (rgb & 0xFFFFFFu);
    long count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        count += std::count(line, line + shot.width(), wanted);
    }
    return count;
}

} // namespace shell
