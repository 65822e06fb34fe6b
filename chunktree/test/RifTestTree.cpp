/*
 * Builds RIF chunk bytes for tests. Each chunk is eight identifier bytes, then a little-endian
 * 32-bit length that includes the 12-byte header, then the payload. leaf and folder compute that
 * length; rawChunk writes any length so tests can build corrupt input. deepTree writes its nested
 * headers in one loop, and LevelWriter makes a seeded, level-shaped file by opening chunks with a
 * placeholder length and patching each one once its contents are written.
 */
#include "RifTestTree.h"

#include <cstring>
#include <platform/ByteWriter.h>
#include <random>

namespace riftest {

std::string id(std::string_view text) {
    // substr clamps to the text and resize pads with zero bytes, so "OBIN" gains four zeros and
    // longer text is cut to eight.
    std::string out(text.substr(0, 8));
    out.resize(8, '\0');
    return out;
}

Bytes rawChunk(std::string_view identifier8, std::uint32_t length, const Bytes& payload) {
    platform::ByteWriter w;
    w.string(id(identifier8));
    w.u32le(length);
    // The length is not checked against the payload, so tests can declare lengths that are too
    // short or too long.
    w.bytes(payload.data(), payload.size());
    return w.take();
}

Bytes leaf(std::string_view name, const Bytes& payload) {
    return rawChunk(name, static_cast<std::uint32_t>(12 + payload.size()), payload);
}

// Children are simply concatenated as the payload; whether the parser treats the result as a
// folder depends only on the identifier.
Bytes folder(std::string_view name, const std::vector<Bytes>& children) {
    Bytes payload;
    for (const Bytes& child : children)
        payload.insert(payload.end(), child.begin(), child.end());
    return leaf(name, payload);
}

Bytes folder(std::string_view name, std::initializer_list<Bytes> children) {
    return folder(name, std::vector<Bytes>(children));
}

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes deepTree(std::size_t depth) {
    platform::ByteWriter w(depth * 12 + 32);
    for (std::size_t i = 0; i < depth; ++i) {
        w.string(id("RBOBJECT"));
        // Level i covers the remaining depth - i headers plus the 16-byte leaf; for a depth of 2
        // the lengths are 40 and 28, and the leaf's is 16.
        w.u32le(static_cast<std::uint32_t>(12 * (depth - i) + 16));
    }
    w.string(id("OBJHEAD1"));
    w.u32le(16);
    w.u32le(0xC0FFEE);
    return w.take();
}

namespace {

class LevelWriter {
public:
    LevelWriter(std::size_t target, std::uint32_t seed) : m_target(target), m_random(seed) {}

    Bytes write() {
        const std::size_t root = open("REBINFF2");
        leafOf("RIFVERSN", 16);
        // Whole top-level units are added until the target is reached, so the file usually ends
        // somewhat past it.
        while (m_out.size() < m_target) {
            switch (m_random() % 4) {
            case 0:
                module();
                break;
            default:
                object();
                break;
            }
        }
        close(root);
        return m_out.take();
    }

private:
    std::size_t open(std::string_view name) {
        const std::size_t start = m_out.size();
        m_out.string(id(name));
        // 12 is a placeholder covering only the header; close replaces it.
        m_out.u32le(12);
        return start;
    }
    void close(std::size_t start) {
        // Offset 8 holds the length field. Each open needs its close, inner before outer, so an
        // outer length covers the already-patched inner chunks.
        m_out.patchU32le(start + 8, static_cast<std::uint32_t>(m_out.size() - start));
    }
    // Mostly small records, now and then a large block.
    std::size_t leafSize() {
        // About 15 leaves in 1000 get 48 to 4096 bytes; the rest get 16 to 48.
        if (m_random() % 1000 < 15)
            return 48 + m_random() % (4096 - 48 + 1);
        return 16 + m_random() % 33;
    }
    void leafOf(std::string_view name, std::size_t size) {
        m_out.string(id(name));
        m_out.u32le(static_cast<std::uint32_t>(12 + size));
        for (std::size_t i = 0; i < size; ++i)
            m_out.u8(static_cast<std::uint8_t>(m_random()));
    }
    void leaves(std::initializer_list<const char*> names) {
        for (const char* name : names)
            leafOf(name, leafSize());
    }
    void shape() {
        const std::size_t s = open("REBSHAPE");
        leaves({"SHPHEAD1", "SHPCENTR", "SHPRAWVT", "SHPVNORM", "SHPPNORM", "SHPPOLYS", "SHPUVCRD"});
        const std::size_t ext = open("SHPEXTFL");
        leaves({"SHPEXTFN", "BMPLSTST", "BMNAMEXT"});
        close(ext);
        close(s);
    }
    void object() {
        const std::size_t o = open("RBOBJECT");
        leaves({"OBJHEAD1", "OBJPOSDT", "OBJNAMEX"});
        if (m_random() % 2)
            shape();
        const std::size_t info = open("OBINTDT");
        leaves({"OBJPRJFL", "OBINHEAD"});
        close(info);
        close(o);
    }
    void module() {
        const std::size_t m = open("MODULEDT");
        leaves({"MODHEADR", "MODNEIGH"});
        const std::size_t v = open("VIOBJECT");
        for (int i = 0, n = 1 + m_random() % 3; i < n; ++i)
            object();
        close(v);
        close(m);
    }

    std::size_t m_target;
    std::mt19937 m_random;
    platform::ByteWriter m_out;
};

} // namespace

Bytes levelLikeTree(std::size_t targetBytes, std::uint32_t seed) {
    return LevelWriter(targetBytes, seed).write();
}

} // namespace riftest
