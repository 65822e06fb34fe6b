/*
 * Helpers that build the bytes of RIFF WAVE files in memory, with every number written
 * little-endian. put16 and put32 write integers, putTag writes a four-letter tag, and chunk wraps
 * a body in its tag, size and pad byte. Tests build a body with fmtBody or tone16, wrap each body
 * with chunk, join the chunks, and pass the result to riff for the outer header.
 */
#pragma once

// WAV images built in code for the tests.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

// Keeps only the low 16 bits of v and writes the low byte first: 0x1234 becomes 34 12.
inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The size field counts only the body, never the pad byte. Passing pad = false leaves an odd-sized
// chunk unpadded.
inline void chunk(std::vector<std::uint8_t>& out, const char* tag, const std::vector<std::uint8_t>& body,
                  bool pad = true) {
    putTag(out, tag);
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (pad && (body.size() & 1))
        out.push_back(0);
}

inline std::vector<std::uint8_t> fmtBody(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                                         std::uint16_t tagValue = 1, int extraBytes = 0) {
    std::vector<std::uint8_t> b;
    // Block align is bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz the byte rate
    // written below is 176400.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    put16(b, tagValue);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * align);
    put16(b, align);
    put16(b, bits);
    // A nonzero extraBytes writes a zero 16-bit extension size and then zeros up to extraBytes
    // bytes in all. Values 1 and 2 both add just the two-byte field.
    if (extraBytes) {
        put16(b, 0);
        for (int i = 2; i < extraBytes; ++i)
            b.push_back(0);
    }
    return b;
}

// A RIFF WAVE image around the given chunks (already laid out).
inline std::vector<std::uint8_t> riff(const std::vector<std::uint8_t>& chunks) {
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    // The RIFF size counts the "WAVE" tag as well as the chunks, hence the +4.
    put32(out, static_cast<std::uint32_t>(chunks.size() + 4));
    putTag(out, "WAVE");
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// 16-bit mono samples of a sine tone.
inline std::vector<std::uint8_t> tone16(std::uint32_t rate, double hz, double seconds,
                                        double amplitude = 0.5) {
    std::vector<std::uint8_t> out;
    const auto frames = static_cast<std::size_t>(rate * seconds);
    for (std::size_t i = 0; i < frames; ++i) {
        const double s = amplitude * std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(i) / rate);
        // The scaled sample is truncated toward zero, and the 16-bit two's-complement pattern is
        // stored. Amplitude 0.5 peaks near 16383.
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767.0)));
    }
    return out;
}

} // namespace soundtest
