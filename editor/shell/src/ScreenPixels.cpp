#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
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
    // Windows draw on connections of their own, so the display may still be taking a frame asked
    // for before the count (after a dialog closed, say): the screen is read until two reads
    // 50 ms apart agree, for at most two seconds. A picture that stays wrong is counted as it is.
    QImage shot = GrabScreen();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000) {
        QThread::msleep(50);
        QImage again = GrabScreen();
        const bool settled = again == shot;
        shot = std::move(again);
        if (settled)
            break;
    }
    return CountPixels(shot, rgb);
}

long CountPixels(const QImage& image, std::uint32_t rgb) {
    const QImage shot = image.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = 0xFF000000u | (rgb & 0xFFFFFFu);
    long count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        count += std::count(line, line + shot.width(), wanted);
    }
    return count;
}

} // namespace shell
