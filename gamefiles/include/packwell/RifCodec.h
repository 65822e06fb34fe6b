#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The "REBCRIF1" container: a byte-wise canonical Huffman code over the 256 byte values and an end
// marker, code lengths limited to 11 bits so that decoding is one lookup in a 2048-entry table.
//
// Layout (little-endian u32s): magic "REBCRIF1", payload bytes, uncompressed size, the number of
// codes of each length 1..11, the 256-byte symbol list, then the bit stream in 32-bit words.

namespace packwell {

constexpr std::size_t kRifHeaderSize = 316;
constexpr unsigned kRifMaxCodeLength = 11;
constexpr std::size_t kRifSymbols = 257; // 256 byte values and the end marker

// The largest container CompressRIF can make of n bytes.
std::size_t maxRifContainerSize(std::size_t inputSize);

// The code the encoder builds for a histogram: lengths per symbol and the header's fields.
struct RifCode {
    std::array<std::uint32_t, kRifMaxCodeLength + 1> lengthCounts{}; // [1..11] used
    std::array<std::uint8_t, 256> symbolList{};
    std::array<std::uint8_t, kRifSymbols> length{};
    std::array<std::uint16_t, kRifSymbols> code{}; // MSB-first code of `length` bits
};
RifCode buildRifCode(const std::array<std::uint64_t, kRifSymbols>& counts);

// What the encoder settles before it writes a byte: the code for the input's histogram, the
// table it encodes with, and the exact length of the stream.
struct RifPlan {
    RifCode code;
    std::array<std::uint32_t, kRifSymbols> table{}; // code with its first bit lowest | length << 16
    std::size_t inputSize = 0;
    std::uint64_t payloadBytes = 0; // the stream's length: a multiple of 4, 0 for empty input
    std::uint64_t containerSize() const { return kRifHeaderSize + payloadBytes; }
};
RifPlan planRif(std::span<const std::uint8_t> input);

// Receives the container piece by piece, in order; false stops the writing.
using RifSink = std::function<bool(std::span<const std::uint8_t>)>;
// Writes the container of `input` (planned by planRif) to `sink`: the header first, then the
// stream in pieces of about a megabyte, so that no buffer of the container's size is needed.
// False when the sink refused a piece.
bool writeRifContainer(std::span<const std::uint8_t> input, const RifPlan& plan, const RifSink& sink);

// Compresses `input` into `out`, which holds at least maxRifContainerSize(input.size()) bytes.
// Returns the container's length.
std::size_t compressRifInto(std::span<const std::uint8_t> input, std::uint8_t* out);
std::vector<std::uint8_t> compressRif(std::span<const std::uint8_t> input);

// A container's header, checked: the counts form a complete code of at most 11 bits and the
// stream is long enough to hold the uncompressed size at the shortest code length.
struct RifHeader {
    std::uint32_t uncompressedSize = 0;
    std::array<std::uint32_t, kRifMaxCodeLength + 1> lengthCounts{};
    std::span<const std::uint8_t> symbolList;
    std::span<const std::uint8_t> stream;
};
enum class RifStatus { Ok, NotRif, Corrupt };

// Reads the header of `block`. The stream is everything after the header, or, with
// `streamFromHeader`, the payload length the header states (which must lie within the block).
RifStatus readRifHeader(std::span<const std::uint8_t> block, bool streamFromHeader, RifHeader& header);
// Decodes the stream into `out` (header.uncompressedSize bytes). Corrupt when the stream ends
// before the last byte's code.
RifStatus decodeRifStream(const RifHeader& header, std::uint8_t* out);
// Both steps into a vector; `streamFromHeader` as above.
RifStatus decompressRif(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out,
                        bool streamFromHeader = false);

} // namespace packwell
