#pragma once

#include <string>

class QImage;

namespace shell {

// Writes `image` as a PNG file at `path`. The path is bytes, as the user gave it: a folder named
// in Latin-1, which Qt's text cannot name, is written into all the same. False when the image is
// empty or the file cannot be written.
bool SavePng(const QImage& image, const std::string& path);

} // namespace shell
