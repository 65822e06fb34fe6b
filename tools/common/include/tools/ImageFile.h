#pragma once

// Pictures in files named by the bytes the user gave. Qt sees a picture's bytes, never its
// file's name: Qt's text for a name is lossy where the bytes are no UTF-8 (so "shot\xe9.png"
// and "shot\xef\xbf\xbd.png" read as one name), and a name starting with ':' is one of its
// built-in resources to it. The file is opened here, by its bytes, as every other file is.

#include <QImage>
#include <string>

namespace toolcli {

// Reads the picture in the regular file `path`. False with the reason, "not found: x.png" or
// "x.png: not a picture that can be read", in `why`.
bool readImageFile(const std::string& path, QImage& image, std::string& why);

// Writes `image` as a PNG file: encoded in memory, then written beside the target and renamed
// into place, so a failure leaves the old file as it was. False with the system's reason
// ("No such file or directory") in `why`.
bool writePngFile(const std::string& path, const QImage& image, std::string& why);

} // namespace toolcli
