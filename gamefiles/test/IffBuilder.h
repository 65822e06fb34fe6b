/*
 * Assembles big-endian IFF byte images for tests. iffChunk writes a four-byte id, a 32-bit
 * big-endian length and the data, padded to an even length. iffGroup puts a type in front of the
 * joined children and wraps the result as one chunk. bmhd, planarBody and ilbmForm build on these
 * two to give a FORM ILBM with header, palette and body chunks.
 */
#pragma once

// Builds IFF (RIM) files in tests: data chunks, groups with a type, and ILBM pictures from a
// palette and an index per pixel.

#include <cstdint>
#include <string>
#include <vector>

namespace packwell::testdata {

using Bytes = std::vector<std::uint8_t>;

inline void putU32be(Bytes& b, std::uint32_t v) {
    // Most significant byte first, so 0x01020304 is written as 01 02 03 04.
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void putU16be(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

inline Bytes iffChunk(const std::string& id, const Bytes& data) {
    Bytes b(id.begin(), id.end());
    putU32be(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The length field keeps the unpadded size, while odd data gets one zero byte so the next
    // chunk starts at an even offset: 3 data bytes take 4.
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

inline Bytes iffGroup(const std::string& id, const std::string& type, const std::vector<Bytes>& children) {
    // The group's length covers the four type bytes plus every child, padding included.
    Bytes data(type.begin(), type.end());
    for (const Bytes& c : children)
        data.insert(data.end(), c.begin(), c.end());
    return iffChunk(id, data);
}

inline Bytes bmhd(std::uint16_t w, std::uint16_t h, std::uint8_t planes, std::uint8_t masking = 0,
                  std::uint8_t compression = 0, std::uint16_t transparent = 0) {
    Bytes b;
    putU16be(b, w);
    putU16be(b, h);
    // Header order: width, height, x and y origin (zero), planes, masking, compression, pad,
    // transparent colour, aspect 1:1, then page width and height equal to the picture.
    putU16be(b, 0);
    putU16be(b, 0);
    b.push_back(planes);
    b.push_back(masking);
    b.push_back(compression);
    b.push_back(0);
    putU16be(b, transparent);
    b.push_back(1);
    b.push_back(1);
    putU16be(b, w);
    putU16be(b, h);
    return b;
}

// Uncompressed planes (plane rows of ceil(w / 8) bytes), with a mask row of 0xFF after each line
// when `maskRow` is set.
inline Bytes planarBody(const std::vector<std::uint32_t>& indices, unsigned w, unsigned h, unsigned planes,
                        bool maskRow = false) {
    // For example, w = 10 gives 2 bytes per plane row.
    const std::size_t rowBytes = (w + 7) / 8;
    Bytes body;
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned p = 0; p < planes; ++p) {
            Bytes row(rowBytes, 0);
            // Bit p of a pixel's index goes to plane p, and pixel x sets bit 7 - (x mod 8) of byte
            // x / 8, so pixel 0 is the top bit.
            for (unsigned x = 0; x < w; ++x)
                if ((indices[y * w + x] >> p) & 1)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            body.insert(body.end(), row.begin(), row.end());
        }
        if (maskRow)
            body.insert(body.end(), rowBytes, 0xFF);
    }
    return body;
}

// The chunks always come in the order BMHD, CMAP, BODY.
inline Bytes ilbmForm(const Bytes& header, const Bytes& cmap, const Bytes& body) {
    return iffGroup("FORM", "ILBM",
                    {iffChunk("BMHD", header), iffChunk("CMAP", cmap), iffChunk("BODY", body)});
}

} // namespace packwell::testdata
