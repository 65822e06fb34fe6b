#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <uikit/CreditsArt.h>

namespace uikit {

QImage CreditsArt::AboutBackground() {
    QImage image(kBackgroundWidth, kBackgroundHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kBackgroundHeight);
    sky.setColorAt(0.0, QColor(12, 16, 40));
    sky.setColorAt(0.6, QColor(28, 36, 72));
    sky.setColorAt(1.0, QColor(8, 10, 24));
    painter.fillRect(image.rect(), sky);
    // A pale moon and a ridge line: enough of a picture to tell the window is over it. The moon
    // stays above the credits (which begin a quarter of the way down): pale text over a pale
    // moon could not be read.
    QRadialGradient moon(QPointF(400, 50), 36);
    moon.setColorAt(0.0, QColor(220, 220, 190));
    moon.setColorAt(0.7, QColor(150, 150, 130));
    moon.setColorAt(1.0, QColor(28, 36, 72, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(moon);
    painter.drawEllipse(QPointF(400, 50), 36, 36);
    QPolygonF ridge;
    ridge << QPointF(0, kBackgroundHeight);
    for (int x = 0; x <= kBackgroundWidth; x += 16)
        ridge << QPointF(x, 300 + 22 * std::sin(x / 37.0) + 11 * std::sin(x / 11.0));
    ridge << QPointF(kBackgroundWidth, kBackgroundHeight);
    painter.setBrush(QColor(4, 6, 14));
    painter.drawPolygon(ridge);
    return image;
}

QImage CreditsArt::CreditsGradient() {
    QImage image(kGradientWidth, kGradientHeight, QImage::Format_RGB32);
    // The text takes these colours over a night sky: gold at the window's top and bottom edges,
    // cream in the middle, and never dark, so a line stays readable wherever it is on its way
    // up. Every channel stays at 128 or above, so the grey shadow the text bitmap carries keeps
    // its grey when the two are combined.
    const QColor edge(208, 180, 136), middle(255, 240, 200);
    for (int y = 0; y < kGradientHeight; ++y) {
        const double t = static_cast<double>(y) / (kGradientHeight - 1);
        const double mix = std::sin(t * M_PI); // 0 at the edges, 1 in the middle
        auto channel = [mix](int from, int to) { return static_cast<int>(from + (to - from) * mix); };
        const QRgb colour = qRgb(channel(edge.red(), middle.red()), channel(edge.green(), middle.green()),
                                 channel(edge.blue(), middle.blue()));
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row, row + kGradientWidth, colour);
    }
    return image;
}

QByteArray CreditsArt::CreditsText() {
    return QByteArray("${c}Quillmere\r\n"
                      "${c}Level and model editor for Zor\r\n"
                      "\r\n"
                      "Design|The Quillmere team\r\n"
                      "Programming|The Quillmere team\r\n"
                      "Linux edition|The Quillmere for Linux team\r\n"
                      "Testing|Everyone who sent a bug report\r\n"
                      "\r\n"
                      "${c}Thanks to all contributors\r\n"
                      "${c}and to the level makers of Zor.\r\n"
                      "\r\n"
                      "${c}Zor is a trademark of its owners.\r\n"
                      "\r\n"
                      "${c}Press OK to get back to work.\r\n");
}

} // namespace uikit
