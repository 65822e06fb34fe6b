#pragma once

// A rendered picture saved as a 32-bit Windows bitmap (bottom-up rows of blue, green, red, 0).
// Surfaces of 8, 16, 24 and 32 bits per pixel with RGB masks are read at their own pixel size;
// palette and non-RGB formats are refused with the message the command shows.

#include <cstdint>
#include <platform/DirectDraw.h>
#include <string>
#include <vector>

// The whole .bmp file for a locked surface description; empty with `error` set when the
// format cannot be read.
std::vector<std::uint8_t> EncodeScreenshotBitmap(const DDSURFACEDESC2& locked, std::string* error);

// Locks the surface for reading, encodes it and writes `path`. The file appears only when it is
// complete: it is written beside the target and renamed over it. False with `error` set when
// the format is refused or the file cannot be written (a failed lock leaves `error` empty).
bool SaveSurfaceAsBitmap(IDirectDrawSurface7* surface, const std::string& path, std::string* error);
