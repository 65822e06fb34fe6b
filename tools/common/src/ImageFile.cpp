/*
 * Loads a picture from a regular file into a QImage and writes a QImage out as PNG, each returning
 * false with a one-line reason in `why`. Writing encodes into an in-memory buffer first, so the
 * file is only touched once encoding has succeeded.
 */
#include <QBuffer>
#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <packwell/AtomicFile.h>
#include <platform/RegularFile.h>
#include <tools/ImageFile.h>

namespace toolcli {

bool readImageFile(const std::string& path, QImage& image, std::string& why) {
    std::string bytes;
    if (const platform::FileReadResult read = platform::readRegularFile(path, bytes); !read) {
        why = read.describe(path);
        return false;
    }
    // loadFromData is given no format, so Qt picks it from the bytes themselves, not from the
    // path's extension.
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), qsizetype(bytes.size()))) {
        why = path + ": not a picture that can be read";
        return false;
    }
    return true;
}

bool writePngFile(const std::string& path, const QImage& image, std::string& why) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    // The checks short-circuit: a null image is refused before any encoding, and save only runs
    // into a buffer that opened.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        why = "the picture cannot be encoded as PNG";
        return false;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(encoded.constData());
    if (packwell::writeFileAtomically(path, {data, std::size_t(encoded.size())}, true) !=
        packwell::WriteResult::Written) {
        // The reason is errno as the failed write left it.
        why = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace toolcli
