/*
 * Draws the editor's built-in pictures with QPainter at run time: the splash scene, a 32-pixel
 * light bulb and the program icon at any size. Each function paints into a fresh QImage and
 * returns it; nothing is cached, so every call repaints. The splash scales each shape and font to
 * the requested size.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <dialogs/DialogArt.h>
#include <platform/WindowsFonts.h>

namespace dialogs {

QImage DialogArt::SplashPicture(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = size.width(), h = size.height();
    // The jump between the stops at 0.55 and 0.56 makes a hard horizon at 56% of the height, which
    // the ridge then sits on.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(8, 12, 40));
    sky.setColorAt(0.55, QColor(40, 60, 110));
    sky.setColorAt(0.56, QColor(30, 30, 34));
    sky.setColorAt(1.0, QColor(10, 10, 12));
    p.fillRect(image.rect(), sky);
    // A ridge of hills along the horizon.
    QPainterPath ridge;
    ridge.moveTo(0, h * 0.56);
    for (int i = 0; i <= 12; ++i)
        ridge.lineTo(w * i / 12.0, h * (0.50 + 0.05 * ((i * 7) % 5) / 4.0));
    ridge.lineTo(w, h * 0.56);
    ridge.closeSubpath();
    p.fillPath(ridge, QColor(20, 24, 36));
    // A grid on the ground, as in the editor's panes.
    p.setPen(QColor(70, 90, 70));
    // The lines fan out: at the horizon they are w/40 apart, and at the bottom edge w/6 apart,
    // giving a sense of perspective.
    for (int i = -8; i <= 8; ++i)
        p.drawLine(QPointF(w / 2.0 + i * w / 40.0, h * 0.56), QPointF(w / 2.0 + i * w / 6.0, h));
    for (int j = 1; j <= 6; ++j) {
        // The rows sit at j²/36 of the ground's height, from about 1/36 for j=1 to the bottom edge
        // for j=6. The gaps therefore widen towards the viewer.
        const double y = h * 0.56 + (h * 0.44) * (j * j) / 36.0;
        p.drawLine(QPointF(0, y), QPointF(w, y));
    }
    // The title's size is tied to one seventh of the picture height, so it scales with the splash.
    QFont title = platform::ui::windowsFont("Verdana", -h / 7, 700, true);
    p.setFont(title);
    p.setPen(QColor(230, 200, 120));
    p.drawText(QRect(0, h / 8, w, h / 4), Qt::AlignCenter, "Quillmere");
    p.setFont(platform::ui::windowsFont("Verdana", -h / 22));
    p.setPen(QColor(200, 200, 220));
    p.drawText(QRect(0, h / 8 + h / 4, w, h / 12), Qt::AlignCenter, "Level editor for Zor");
    return image;
}

QImage DialogArt::LightBulb() {
    // An opaque RGB image on white, with no transparency.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 100, 0), 1));
    p.setBrush(QColor(255, 240, 80));
    p.drawEllipse(QRectF(7, 2, 18, 18));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(11, 20, 10, 8));
    p.setPen(QColor(80, 80, 80));
    for (int y = 22; y < 28; y += 2)
        p.drawLine(11, y, 21, y);
    return image;
}

QImage DialogArt::ProgramIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A transparent start, so the corners outside the rounded square stay clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(QPen(QColor(20, 40, 80), s / 16));
    p.setBrush(QColor(60, 110, 200));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.15, s * 0.15);
    // A quill: a white feather across the square.
    QPainterPath feather;
    feather.moveTo(s * 0.2, s * 0.85);
    feather.cubicTo(s * 0.3, s * 0.5, s * 0.6, s * 0.2, s * 0.85, s * 0.15);
    feather.cubicTo(s * 0.75, s * 0.45, s * 0.5, s * 0.7, s * 0.2, s * 0.85);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(feather);
    return image;
}

QIcon DialogArt::ProgramIcon() {
    QIcon icon;
    // Both a 16-pixel and a 32-pixel image are added, so Qt can choose the nearer size for each
    // use.
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(16)));
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(32)));
    return icon;
}

} // namespace dialogs
