#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <fstream>
#include <shell/PngFile.h>

namespace shell {

bool SavePng(const QImage& image, const std::string& path) {
    if (image.isNull() || path.empty())
        return false;
    // Qt encodes the picture; the file is opened by its bytes.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(encoded.constData(), encoded.size());
    out.close();
    return !out.fail();
}

} // namespace shell
