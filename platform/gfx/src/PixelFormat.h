#pragma once

// The pixel formats surfaces of this layer come in, and conversion of single pixels
// to and from 0xAARRGGBB.

#include <cstdint>
#include <platform/D3DTypes.h>

namespace platform::gfx {

enum class PixelFormat {
    Unknown,
    X8R8G8B8,
    A8R8G8B8,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    A4R4G4B4,
    X4R4G4B4,
    Depth,
};

PixelFormat formatFromDDPF(const DDPIXELFORMAT& pf);
DDPIXELFORMAT ddpfFromFormat(PixelFormat f);
unsigned bytesPerPixel(PixelFormat f);
bool hasAlpha(PixelFormat f);
std::uint32_t decodePixel(PixelFormat f, const std::uint8_t* p);
void encodePixel(PixelFormat f, std::uint32_t argb, std::uint8_t* p);
const char* formatName(PixelFormat f);

} // namespace platform::gfx
