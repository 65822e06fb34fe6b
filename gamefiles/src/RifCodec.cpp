#include <algorithm>
#include <cstring>
#include <numeric>
#include <packwell/RifCodec.h>
#include <platform/ByteReader.h>

namespace packwell {
namespace {

constexpr char kMagic[8] = {'R', 'E', 'B', 'C', 'R', 'I', 'F', '1'};
constexpr std::uint32_t kCodeSpace = 1u << kRifMaxCodeLength; // 2048

std::uint32_t reverseBits(std::uint32_t code, unsigned length) {
    std::uint32_t out = 0;
    for (unsigned i = 0; i < length; ++i) {
        out = (out << 1) | (code & 1);
        code >>= 1;
    }
    return out;
}

inline void store32(std::uint8_t* p, std::uint32_t v) {
    platform::storeU32le(p, v);
}

inline void store64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// Depth of every leaf of the Huffman tree built over the sorted entries: the first two nodes of
// the list are merged, and the new node goes behind every node of equal or smaller weight.
void treeDepths(const std::array<std::uint64_t, kRifSymbols>& sortedWeights,
                std::array<unsigned, kRifSymbols>& depth) {
    struct Node {
        std::uint64_t weight;
        int left;
        int right;
    };
    std::vector<Node> nodes;
    nodes.reserve(2 * kRifSymbols);
    std::vector<int> list;
    list.reserve(kRifSymbols);
    for (std::size_t j = 0; j < kRifSymbols; ++j) {
        nodes.push_back({sortedWeights[j], -1, -1});
        list.push_back(static_cast<int>(j));
    }
    while (list.size() > 1) {
        const int a = list[0];
        const int b = list[1];
        list.erase(list.begin(), list.begin() + 2);
        const std::uint64_t weight = nodes[a].weight + nodes[b].weight;
        nodes.push_back({weight, a, b});
        const auto at = std::upper_bound(list.begin(), list.end(), weight,
                                         [&](std::uint64_t w, int n) { return w < nodes[n].weight; });
        list.insert(at, static_cast<int>(nodes.size() - 1));
    }
    std::vector<std::pair<int, unsigned>> stack{{list[0], 0u}};
    while (!stack.empty()) {
        const auto [n, d] = stack.back();
        stack.pop_back();
        if (nodes[n].left < 0) {
            depth[n] = d;
        } else {
            stack.push_back({nodes[n].left, d + 1});
            stack.push_back({nodes[n].right, d + 1});
        }
    }
}

// The canonical codes in the order both sides walk them: lengths from 1 upward, and within one
// length the symbols from the end of the sorted list backwards. Calls visit(rank, length, code)
// where rank 0 is the last sorted entry.
template <typename Visit>
void walkCanonical(const std::array<std::uint32_t, kRifMaxCodeLength + 1>& counts, Visit visit) {
    std::uint32_t next = 0;
    unsigned current = 0;
    std::size_t rank = 0;
    for (unsigned d = 1; d <= kRifMaxCodeLength; ++d) {
        for (std::uint32_t i = 0; i < counts[d]; ++i) {
            if (current == 0)
                current = d;
            else if (d > current) {
                next <<= (d - current);
                current = d;
            }
            visit(rank++, d, next);
            ++next;
        }
    }
}

// Checks that the counts describe a complete prefix code over all 257 symbols.
bool completeCode(const std::array<std::uint32_t, kRifMaxCodeLength + 1>& counts) {
    std::uint64_t symbols = 0;
    std::uint64_t space = 0;
    for (unsigned d = 1; d <= kRifMaxCodeLength; ++d) {
        symbols += counts[d];
        space += std::uint64_t(counts[d]) << (kRifMaxCodeLength - d);
    }
    return symbols == kRifSymbols && space == kCodeSpace;
}

} // namespace

std::size_t maxRifContainerSize(std::size_t inputSize) {
    const std::size_t bits = kRifMaxCodeLength * (inputSize + 1);
    return kRifHeaderSize + 4 * ((bits + 31) / 32);
}

RifCode buildRifCode(const std::array<std::uint64_t, kRifSymbols>& counts) {
    // 1. The 257 entries sorted by count; the symbol list records the order used.
    std::array<std::uint16_t, kRifSymbols> order;
    std::iota(order.begin(), order.end(), std::uint16_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint16_t a, std::uint16_t b) { return counts[a] < counts[b]; });
    std::array<std::uint64_t, kRifSymbols> sortedWeights;
    for (std::size_t j = 0; j < kRifSymbols; ++j)
        sortedWeights[j] = counts[order[j]];

    // 2, 3. Tree depths, anything deeper than 11 counted at 11.
    std::array<unsigned, kRifSymbols> depth{};
    treeDepths(sortedWeights, depth);
    RifCode code;
    auto& bl = code.lengthCounts;
    for (unsigned d : depth)
        ++bl[std::min(d, kRifMaxCodeLength)];

    // 4. Too much code space used: push leaves down to depth 11.
    auto spaceUsed = [&] {
        std::uint64_t k = 0;
        for (unsigned d = 1; d <= kRifMaxCodeLength; ++d)
            k += std::uint64_t(bl[d]) << (kRifMaxCodeLength - d);
        return k;
    };
    std::uint64_t k = spaceUsed();
    while (k > kCodeSpace) {
        for (unsigned step = 1; step < kRifMaxCodeLength && k > kCodeSpace; ++step) {
            const std::uint64_t gain = (1u << step) - 1;
            const std::uint64_t wanted = (k - kCodeSpace + gain - 1) / gain;
            const std::uint64_t m = std::min<std::uint64_t>(wanted, bl[kRifMaxCodeLength - step]);
            bl[kRifMaxCodeLength - step] -= static_cast<std::uint32_t>(m);
            bl[kRifMaxCodeLength] += static_cast<std::uint32_t>(m);
            k -= m * gain;
        }
    }

    // 5. Fill the slack, shallow depths first.
    std::uint64_t slack = kCodeSpace - k;
    for (unsigned t = 0; t <= kRifMaxCodeLength && slack > 0; ++t) {
        for (unsigned s = t + 1; s <= kRifMaxCodeLength; ++s) {
            const std::uint64_t gain = (1u << (kRifMaxCodeLength - t)) - (1u << (kRifMaxCodeLength - s));
            if (slack < gain)
                break;
            const std::uint64_t m = std::min<std::uint64_t>(slack / gain, bl[s]);
            bl[s] -= static_cast<std::uint32_t>(m);
            bl[t] += static_cast<std::uint32_t>(m);
            slack -= gain * m;
        }
    }
    // Depth 0 never receives a leaf (there are 257 of them); kept in the table for the walk above.

    // 6. Canonical codes, most frequent symbol first.
    walkCanonical(bl, [&](std::size_t rank, unsigned length, std::uint32_t value) {
        const std::uint16_t symbol = order[kRifSymbols - 1 - rank];
        code.length[symbol] = static_cast<std::uint8_t>(length);
        code.code[symbol] = static_cast<std::uint16_t>(value);
    });
    for (std::size_t j = 0; j < 256; ++j)
        code.symbolList[j] = static_cast<std::uint8_t>(order[j + 1] & 0xFF);
    return code;
}

RifPlan planRif(std::span<const std::uint8_t> input) {
    // Four histograms side by side keep the counting loop free of store-to-load stalls.
    std::array<std::uint64_t, kRifSymbols> counts{};
    {
        std::array<std::uint32_t, 4 * 256> h{};
        const std::uint8_t* p = input.data();
        const std::size_t n = input.size();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            ++h[p[i]];
            ++h[256 + p[i + 1]];
            ++h[512 + p[i + 2]];
            ++h[768 + p[i + 3]];
            if ((i & 0x3FFFFFFF) == 0x3FFFFFFC) {
                for (int s = 0; s < 256; ++s) {
                    counts[s] += std::uint64_t(h[s]) + h[256 + s] + h[512 + s] + h[768 + s];
                    h[s] = h[256 + s] = h[512 + s] = h[768 + s] = 0;
                }
            }
        }
        for (; i < n; ++i)
            ++h[p[i]];
        for (int s = 0; s < 256; ++s)
            counts[s] += std::uint64_t(h[s]) + h[256 + s] + h[512 + s] + h[768 + s];
    }
    RifPlan plan;
    plan.code = buildRifCode(counts);
    plan.inputSize = input.size();
    // Each table entry: the code with its first bit lowest (the stream fills words from bit 0),
    // and its length above.
    for (std::size_t s = 0; s < kRifSymbols; ++s)
        plan.table[s] =
            reverseBits(plan.code.code[s], plan.code.length[s]) | (std::uint32_t(plan.code.length[s]) << 16);
    if (!input.empty()) {
        std::uint64_t bits = plan.code.length[256];
        for (std::size_t s = 0; s < 256; ++s)
            bits += counts[s] * plan.code.length[s];
        plan.payloadBytes = 4 * ((bits + 31) / 32);
    }
    return plan;
}

bool writeRifContainer(std::span<const std::uint8_t> input, const RifPlan& plan, const RifSink& sink) {
    std::uint8_t header[kRifHeaderSize];
    std::memcpy(header, kMagic, 8);
    store32(header + 8, static_cast<std::uint32_t>(plan.payloadBytes));
    store32(header + 12, static_cast<std::uint32_t>(input.size()));
    for (unsigned d = 1; d <= kRifMaxCodeLength; ++d)
        store32(header + 16 + 4 * (d - 1), plan.code.lengthCounts[d]);
    std::memcpy(header + 60, plan.code.symbolList.data(), 256);
    if (!sink({header, kRifHeaderSize}))
        return false;
    if (input.empty())
        return true;

    // The stream is a run of bits, each word filled from bit 0 and stored little-endian: the
    // same bytes as a bit stream filled byte by byte from bit 0. Whole bytes leave the
    // accumulator after every step, so fewer than 8 bits wait between steps and four codes
    // (at most 44 bits) always fit beside them.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    constexpr std::size_t kSlack = 64;
    // A short stream needs no more than its own length.
    const std::size_t pieceSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, plan.payloadBytes));
    std::vector<std::uint8_t> piece(pieceSize + kSlack);
    std::uint8_t* const first = piece.data();
    std::uint8_t* const flushAt = first + pieceSize;
    std::uint8_t* w = first;
    std::uint64_t acc = 0;
    unsigned bits = 0;
    std::uint64_t written = 0;
    const auto& table = plan.table;
    auto settle = [&] {
        store64(w, acc);
        const unsigned whole = bits >> 3;
        w += whole;
        acc >>= 8 * whole;
        bits &= 7;
    };
    auto flush = [&]() -> bool {
        const std::size_t n = static_cast<std::size_t>(w - first);
        written += n;
        w = first;
        return n == 0 || sink({first, n});
    };
    auto put = [&](std::uint32_t e) {
        acc |= std::uint64_t(e & 0xFFFF) << bits;
        bits += e >> 16;
    };

    const std::uint8_t* p = input.data();
    const std::uint8_t* const end = p + input.size();
    while (end - p >= 4) {
        put(table[p[0]]);
        put(table[p[1]]);
        put(table[p[2]]);
        put(table[p[3]]);
        settle();
        p += 4;
        if (w >= flushAt && !flush())
            return false;
    }
    for (; p < end; ++p) {
        put(table[*p]);
        settle();
    }
    put(table[256]);
    settle();
    if (bits > 0) {
        *w++ = static_cast<std::uint8_t>(acc);
        bits = 0;
    }
    // Zero bits up to the end of the last word.
    const std::uint64_t total = written + static_cast<std::uint64_t>(w - first);
    if (total > plan.payloadBytes || plan.payloadBytes - total >= 4)
        return false;
    for (std::uint64_t i = total; i < plan.payloadBytes; ++i)
        *w++ = 0;
    return flush();
}

std::size_t compressRifInto(std::span<const std::uint8_t> input, std::uint8_t* out) {
    const RifPlan plan = planRif(input);
    std::uint8_t* at = out;
    writeRifContainer(input, plan, [&at](std::span<const std::uint8_t> piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
        return true;
    });
    return static_cast<std::size_t>(at - out);
}

std::vector<std::uint8_t> compressRif(std::span<const std::uint8_t> input) {
    const RifPlan plan = planRif(input);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(plan.containerSize()));
    writeRifContainer(input, plan, [&out](std::span<const std::uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
    });
    return out;
}

RifStatus readRifHeader(std::span<const std::uint8_t> block, bool streamFromHeader, RifHeader& header) {
    if (block.size() < 8 || std::memcmp(block.data(), kMagic, 8) != 0)
        return RifStatus::NotRif;
    try {
        platform::ByteReader reader(block);
        reader.skip(8);
        const std::uint32_t payload = reader.u32le();
        header.uncompressedSize = reader.u32le();
        for (unsigned d = 1; d <= kRifMaxCodeLength; ++d)
            header.lengthCounts[d] = reader.u32le();
        header.symbolList = reader.bytes(256);
        header.stream = streamFromHeader ? reader.bytes(payload) : reader.bytes(reader.remaining());
    } catch (const platform::ReadError&) {
        return RifStatus::Corrupt;
    }
    if (!completeCode(header.lengthCounts))
        return RifStatus::Corrupt;
    // Every byte costs at least the shortest code length: a size the stream cannot hold is a lie.
    unsigned shortest = 1;
    while (header.lengthCounts[shortest] == 0)
        ++shortest;
    if (std::uint64_t(header.uncompressedSize) * shortest > std::uint64_t(header.stream.size()) * 8)
        return RifStatus::Corrupt;
    return RifStatus::Ok;
}

RifStatus decodeRifStream(const RifHeader& header, std::uint8_t* out) {
    const std::size_t n = header.uncompressedSize;
    if (n == 0)
        return RifStatus::Ok;

    // One entry per 11-bit index: the symbol and the length of the code in its low bits.
    std::array<std::uint16_t, kCodeSpace> single;
    walkCanonical(header.lengthCounts, [&](std::size_t rank, unsigned length, std::uint32_t value) {
        // The 257th code stands for no stored symbol and decodes to byte 0.
        const std::uint8_t symbol = rank < 256 ? header.symbolList[255 - rank] : 0;
        const std::uint16_t entry = static_cast<std::uint16_t>(symbol << 8 | length);
        for (std::uint32_t e = reverseBits(value, length); e < kCodeSpace; e += 1u << length)
            single[e] = entry;
    });
    // A wider table for the bulk of the stream: 12 bits looked up at once give every code that
    // fits in them, up to three. Entry: the symbols in bytes 0 to 2, the bits consumed in bits
    // 24 to 27, the number of symbols in bits 28 to 29.
    constexpr unsigned kWideBits = 12;
    std::array<std::uint32_t, std::size_t(1) << kWideBits> wide;
    for (std::uint32_t i = 0; i < wide.size(); ++i) {
        std::uint32_t entry = 0;
        unsigned used = 0, count = 0;
        while (count < 3) {
            const std::uint16_t e = single[(i >> used) & (kCodeSpace - 1)];
            const unsigned length = e & 0xFF;
            if (used + length > kWideBits)
                break;
            entry |= std::uint32_t(e >> 8) << (8 * count);
            used += length;
            ++count;
        }
        wide[i] = entry | (used << 24) | (count << 28);
    }

    const std::uint8_t* s = header.stream.data();
    const std::size_t streamBytes = header.stream.size();
    std::uint64_t bitpos = 0;
    std::uint8_t* o = out;
    std::uint8_t* const end = out + n;

    // Eight stream bytes give at least 57 fresh bits: four lookups of 12 bits, at most twelve
    // bytes of output, each lookup storing three.
    auto wideStep = [&] {
        std::uint64_t buf = load64(s + (bitpos >> 3)) >> (bitpos & 7);
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t e = wide[buf & ((1u << kWideBits) - 1)];
            o[0] = static_cast<std::uint8_t>(e);
            o[1] = static_cast<std::uint8_t>(e >> 8);
            o[2] = static_cast<std::uint8_t>(e >> 16);
            const unsigned used = (e >> 24) & 0xF;
            o += e >> 28;
            buf >>= used;
            bitpos += used;
        }
    };

    // Data that hardly compresses (pictures, packed data) gets a code of nearly all 8-bit
    // lengths: then eight codes in a row are, most of the time, eight whole bytes of the stream
    // at the same bit offset, each looked up on its own instead of one after another. A byte
    // whose bits do not hold exactly one 8-bit code sends that stretch to the general lookup.
    if (header.lengthCounts[8] >= 224) {
        // Entry: the symbol, and 0x100 when the 8 bits are exactly one code.
        std::array<std::uint16_t, 256> byteCode;
        for (std::uint32_t v = 0; v < 256; ++v) {
            const std::uint16_t e = single[v];
            byteCode[v] = static_cast<std::uint16_t>((e & 0xFF) == 8 ? 0x100 | (e >> 8) : 0);
        }
        while (end - o >= 16 && (bitpos >> 3) + 16 <= streamBytes) {
            const std::uint8_t* at = s + (bitpos >> 3);
            const unsigned shift = bitpos & 7;
            const std::uint64_t lo = load64(at);
            const std::uint64_t hi = load64(at + 8);
            const std::uint64_t buf = shift ? (lo >> shift) | (hi << (64 - shift)) : lo;
            std::uint64_t word = 0;
            std::uint32_t whole = 0x100;
            for (int k = 0; k < 8; ++k) {
                const std::uint16_t e = byteCode[(buf >> (8 * k)) & 0xFF];
                whole &= e;
                word |= std::uint64_t(e & 0xFF) << (8 * k);
            }
            if (whole) {
                store64(o, word);
                o += 8;
                bitpos += 64;
            } else {
                wideStep();
            }
        }
    }
    while (end - o >= 16 && (bitpos >> 3) + 8 <= streamBytes)
        wideStep();
    // The tail: bits past the end of the stream read as zero and are caught afterwards.
    while (o < end) {
        std::uint8_t window[8] = {};
        const std::size_t at = bitpos >> 3;
        if (at < streamBytes)
            std::memcpy(window, s + at, std::min<std::size_t>(8, streamBytes - at));
        std::uint64_t buf = load64(window) >> (bitpos & 7);
        for (int k = 0; k < 4 && o < end; ++k) {
            const std::uint16_t e = single[buf & (kCodeSpace - 1)];
            *o++ = static_cast<std::uint8_t>(e >> 8);
            buf >>= e & 0xFF;
            bitpos += e & 0xFF;
        }
        if (bitpos > std::uint64_t(streamBytes) * 8)
            return RifStatus::Corrupt;
    }
    return bitpos <= std::uint64_t(streamBytes) * 8 ? RifStatus::Ok : RifStatus::Corrupt;
}

RifStatus decompressRif(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out,
                        bool streamFromHeader) {
    RifHeader header;
    const RifStatus status = readRifHeader(block, streamFromHeader, header);
    if (status != RifStatus::Ok)
        return status;
    out.resize(header.uncompressedSize);
    return decodeRifStream(header, out.data());
}

} // namespace packwell
