/*
 * Deterministic input generators: each seeds its own engine, so the same size and seed always give
 * the same bytes. randomBytes and text build flat buffers, while levelTree nests chunks built by
 * chunk and putI32, writing every integer lowest byte first. fibonacciCounts yields a byte
 * multiset with very skewed counts, then shuffles it with a fixed seed.
 */
#pragma once

// Inputs shared by the tests and the benchmark: random bytes, English-like text, and a compiled
// chunk tree shaped like a level (folders of shapes with vertex, polygon and name chunks).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace packwell::testdata {

inline std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed = 1) {
    std::mt19937_64 rng(seed);
    std::vector<std::uint8_t> out(n);
    // Each draw fills eight bytes. When n is not a multiple of eight, the last copy is shorter:
    // for n = 13, the second draw copies only 5 bytes.
    for (std::size_t i = 0; i < n; i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(out.data() + i, &v, std::min<std::size_t>(8, n - i));
    }
    return out;
}

inline std::vector<std::uint8_t> text(std::size_t n, unsigned seed = 2) {
    static const char* const words[] = {
        "the",    "level",   "editor",   "writes", "every",    "module",    "with", "its",        "shapes",
        "and",    "lights",  "of",       "a",      "scene",    "in",        "one",  "compressed", "file",
        "while",  "texture", "images",   "are",    "read",     "from",      "game", "folder",     "archives",
        "player", "start",   "sound",    "object", "particle", "generator", "is",   "placed",     "near",
        "wall",   "door",    "corridor", "room",   "light",    "bright",    "dark", "stone",      "metal"};
    std::mt19937 rng(seed);
    // With p = 0.08, index 0 comes up 8% of the time and later words rarer and rarer, which gives
    // a word-frequency skew like natural text.
    std::geometric_distribution<int> pick(0.08);
    std::string out;
    out.reserve(n + 32);
    int inSentence = 0;
    while (out.size() < n) {
        // Draws past the end of the table all map to the last word.
        std::string w = words[std::min<int>(pick(rng), std::size(words) - 1)];
        if (inSentence == 0)
            w[0] = static_cast<char>(w[0] - 'a' + 'A');
        out += w;
        // A sentence ends once its count exceeds 6 plus 0 to 9, so it holds 7 to 16 words.
        if (++inSentence > 6 + int(rng() % 10)) {
            out += (rng() % 5 == 0) ? ".\n" : ". ";
            inSentence = 0;
        } else {
            out += (rng() % 12 == 0) ? ", " : " ";
        }
    }
    // Trimming to exactly n bytes may cut the last word or punctuation in half.
    out.resize(n);
    return {out.begin(), out.end()};
}

// A chunk: 8-byte identifier, u32 length including the 12-byte header, payload.
inline void chunk(std::vector<std::uint8_t>& out, const char* id, const std::vector<std::uint8_t>& payload) {
    char name[8] = {};
    // Identifiers are zero-padded to eight bytes or cut at eight. An eight-letter id such as
    // "SHPRAWVT" fills the field with no terminator.
    std::memcpy(name, id, std::min<std::size_t>(8, std::strlen(id)));
    out.insert(out.end(), name, name + 8);
    // The stored length counts the header, so a 32-byte name payload records 44.
    const std::uint32_t length = static_cast<std::uint32_t>(12 + payload.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
}

// Casting to unsigned first keeps the shifts well defined for negatives, so -1 writes FF FF FF FF.
inline void putI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

inline std::vector<std::uint8_t> levelTree(std::size_t n, unsigned seed = 3) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out;
    // The extra room covers the last folder, which usually runs past n before the loop stops.
    out.reserve(n + 65536);
    int shape = 0;
    while (out.size() < n) {
        std::vector<std::uint8_t> folder;
        std::vector<std::uint8_t> nameChunk(32, 0);
        const std::string name = "MODULE" + std::to_string(shape++);
        // At most 31 bytes are copied, so the 32-byte name always keeps a zero after it.
        std::memcpy(nameChunk.data(), name.data(), std::min<std::size_t>(31, name.size()));
        chunk(folder, "SHPNAME", nameChunk);
        // Vertices on a grid of millimetres, as rooms built by hand are.
        const int vertices = 64 + int(rng() % 512);
        std::vector<std::uint8_t> points;
        const int baseX = int(rng() % 200) * 1000, baseZ = int(rng() % 200) * 1000;
        for (int v = 0; v < vertices; ++v) {
            putI32(points, baseX + int(rng() % 16) * 250);
            putI32(points, int(rng() % 8) * 500);
            putI32(points, baseZ + int(rng() % 16) * 250);
        }
        chunk(folder, "SHPRAWVT", points);
        // Polygons: vertex indices, a texture number, flags and texture coordinates.
        std::vector<std::uint8_t> polys;
        // There is one polygon per two vertices, each 15 integers (60 bytes): a count of 4, four
        // indices, texture, flags and four coordinate pairs.
        for (int p = 0; p < vertices / 2; ++p) {
            putI32(polys, 4);
            for (int k = 0; k < 4; ++k)
                putI32(polys, int(rng() % vertices));
            putI32(polys, int(rng() % 24));
            putI32(polys, (rng() % 4 == 0) ? 0x10 : 0);
            for (int k = 0; k < 4; ++k) {
                // The pairs run (0,0), (255,0), (0,255), (255,255).
                putI32(polys, (k & 1) ? 255 : 0);
                putI32(polys, (k & 2) ? 255 : 0);
            }
        }
        chunk(folder, "SHPPOLYS", polys);
        std::vector<std::uint8_t> normals;
        for (int v = 0; v < vertices / 4; ++v) {
            static const float units[] = {0.0f, 1.0f, -1.0f};
            for (int k = 0; k < 3; ++k) {
                std::uint32_t bits;
                const float f = units[rng() % 3];
                std::memcpy(&bits, &f, 4);
                // The float's bit pattern is stored as an integer, giving only the patterns of 0,
                // 1 and -1.
                putI32(normals, static_cast<std::int32_t>(bits));
            }
        }
        chunk(folder, "SHPNORML", normals);
        // The whole folder becomes the payload of one outer chunk.
        chunk(out, "REBSHAPE", folder);
    }
    // Truncation usually cuts the last chunk short, so its stored length exceeds the bytes that
    // remain.
    out.resize(n);
    return out;
}

// Byte values whose counts follow the Fibonacci numbers (capped), so that the Huffman tree is far
// deeper than 11 levels.
inline std::vector<std::uint8_t> fibonacciCounts(std::size_t cap = 3000) {
    std::vector<std::uint8_t> out;
    std::uint64_t a = 1, b = 1;
    for (int v = 0; v < 256; ++v) {
        // Value v gets the (v+1)th Fibonacci number of copies. With the default cap, value 17 gets
        // 2584 and value 18 is the first held at 3000.
        out.insert(out.end(), std::min<std::uint64_t>(a, cap), static_cast<std::uint8_t>(v));
        const std::uint64_t c = a + b;
        a = b;
        b = c;
    }
    std::shuffle(out.begin(), out.end(), std::mt19937(4));
    return out;
}

} // namespace packwell::testdata
