/*
 * Reads a FORM's 20-byte BMHD header and binds its CMAP and BODY, then decodes interleaved
 * bit-planes, raw or ByteRun1-packed, into 24-bit pixels through the palette. load must come
 * first: the palette and body are spans into the chunks' data, so the tree has to outlive the
 * RimImage unchanged. checkSizes rejects a body too small for the declared picture, and decode
 * runs it first.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <packwell/ErrorStore.h>
#include <packwell/RimImage.h>
#include <platform/ByteReader.h>
#include <platform/ByteWriter.h>
#include <vector>

namespace packwell {

// Fields are read big-endian in fixed order. Fewer than 20 bytes return false with out untouched,
// and bytes past the twentieth are ignored.
bool BitmapHeader::read(std::span<const std::uint8_t> bytes, BitmapHeader& out) {
    if (bytes.size() < 20)
        return false;
    platform::ByteReader r(bytes);
    out.width = r.u16be();
    out.height = r.u16be();
    out.x = r.i16be();
    out.y = r.i16be();
    out.planes = r.u8();
    out.masking = r.u8();
    out.compression = r.u8();
    out.pad = r.u8();
    out.transparentIndex = r.u16be();
    out.xAspect = r.u8();
    out.yAspect = r.u8();
    out.pageWidth = r.i16be();
    out.pageHeight = r.i16be();
    return true;
}

// The inverse of read, always 20 bytes; signed fields are written as their 16-bit two's-complement
// pattern.
std::vector<std::uint8_t> BitmapHeader::bytes() const {
    platform::ByteWriter w(20);
    w.u16be(width);
    w.u16be(height);
    w.u16be(static_cast<std::uint16_t>(x));
    w.u16be(static_cast<std::uint16_t>(y));
    w.u8(planes);
    w.u8(masking);
    w.u8(compression);
    w.u8(pad);
    w.u16be(transparentIndex);
    w.u8(xAspect);
    w.u8(yAspect);
    w.u16be(static_cast<std::uint16_t>(pageWidth));
    w.u16be(static_cast<std::uint16_t>(pageHeight));
    return w.take();
}

// Fails only when the BMHD is missing or short. CMAP and BODY may be absent, which the flags
// record for checkSizes to reject before decoding.
bool RimImage::load(const RIMChunk& form) {
    const RIMChunk* bmhd = form.child(kIdBmhd);
    if (!bmhd || !BitmapHeader::read(bmhd->data, m_header))
        return false;
    const RIMChunk* cmap = form.child(kIdCmap);
    const RIMChunk* body = form.child(kIdBody);
    m_hasPalette = cmap != nullptr;
    m_hasBody = body != nullptr;
    m_palette = cmap ? std::span<const std::uint8_t>(cmap->data) : std::span<const std::uint8_t>();
    m_body = body ? std::span<const std::uint8_t>(body->data) : std::span<const std::uint8_t>();
    return true;
}

// An index past the palette gives 0. The stored R, G, B become 0x00BBGGRR: 0x11, 0x22, 0x33 give
// 0x332211.
DWORD RimImage::transparentColour() const {
    if (m_header.transparentIndex >= colourCount())
        return 0;
    const std::uint8_t* c = m_palette.data() + 3 * std::size_t(m_header.transparentIndex);
    return DWORD(c[0]) | DWORD(c[1]) << 8 | DWORD(c[2]) << 16;
}

// Control 0..127 copies control + 1 literal bytes, −1..−127 repeats the next byte 1 − control
// times, and −128 does nothing. The result is false when input ends before out is full. A run
// longer than the room left is clipped, and its remainder is dropped.
bool unpackByteRun1(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t i = 0, o = 0;
    const std::size_t n = in.size(), m = out.size();
    while (o < m) {
        if (i >= n)
            return false;
        const auto control = static_cast<std::int8_t>(in[i++]);
        if (control >= 0) {
            const std::size_t count = std::size_t(control) + 1;
            if (count > n - i)
                return false;
            const std::size_t take = std::min(count, m - o);
            std::memcpy(out.data() + o, in.data() + i, take);
            i += count;
            o += take;
        } else if (control != -128) {
            if (i >= n)
                return false;
            // Control −3 gives 1 − (−3) = 4 copies.
            const std::size_t count = std::size_t(1 - control);
            const std::size_t take = std::min(count, m - o);
            std::memset(out.data() + o, in[i++], take);
            o += take;
        }
    }
    return true;
}

namespace {

// ByteRun1 read as a stream, a line at a time: each read fills its whole output and the next one
// goes on where it stopped, a run that passes the end of one line going on into the next, just
// as in the body unpacked whole. Only a line is ever held unpacked.
class ByteRun1Stream {
public:
    explicit ByteRun1Stream(std::span<const std::uint8_t> in) : m_in(in) {}

    // Unlike unpackByteRun1, a run that outlasts out keeps its remainder in m_literal or m_repeat,
    // and the next call finishes it first.
    bool read(std::span<std::uint8_t> out) {
        std::size_t o = 0;
        const std::size_t m = out.size(), n = m_in.size();
        while (o < m) {
            if (m_literal) {
                const std::size_t take = std::min(m_literal, m - o);
                std::memcpy(out.data() + o, m_in.data() + m_at, take);
                m_at += take;
                m_literal -= take;
                o += take;
                continue;
            }
            if (m_repeat) {
                const std::size_t take = std::min(m_repeat, m - o);
                std::memset(out.data() + o, m_value, take);
                m_repeat -= take;
                o += take;
                continue;
            }
            if (m_at >= n)
                return false;
            const auto control = static_cast<std::int8_t>(m_in[m_at++]);
            if (control >= 0) {
                m_literal = std::size_t(control) + 1;
                // The whole literal must lie in the input, even if it is copied over several
                // calls, so the memcpy calls above stay in bounds.
                if (m_literal > n - m_at)
                    return false;
            } else if (control != -128) {
                if (m_at >= n)
                    return false;
                m_repeat = std::size_t(1 - control);
                m_value = m_in[m_at++];
            }
        }
        return true;
    }

private:
    std::span<const std::uint8_t> m_in;
    std::size_t m_at = 0;
    std::size_t m_literal = 0; // bytes of a literal run still to copy
    std::size_t m_repeat = 0;  // repeats of m_value still to write
    std::uint8_t m_value = 0;
};

// Byte b spread over eight bytes, pixel 0 (bit 7 of b) in the lowest byte, each 0 or 1.
constexpr std::array<std::uint64_t, 256> makeSpread() {
    // Byte 0x81 spreads to 0x0100000000000001: bit 7 becomes byte 0, and bit 0 becomes byte 7.
    std::array<std::uint64_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if (b & (0x80u >> i))
                t[b] |= std::uint64_t(1) << (8 * i);
    return t;
}
constexpr auto kSpread = makeSpread();

} // namespace

// Each line holds one row per plane, plus a mask row when masking is 1: width 10, 4 planes, no
// mask and height 3 give 2 × 4 × 3 = 24 bytes.
std::uint64_t RimImage::bodyBytes() const {
    const std::uint64_t rowBytes = (std::uint64_t(m_header.width) + 7) / 8;
    const std::uint64_t rowsPerLine = m_header.planes + ((m_header.masking & 1) ? 1 : 0);
    return rowBytes * rowsPerLine * m_header.height;
}

DWORD RimImage::checkSizes() const {
    const unsigned w = m_header.width, h = m_header.height;
    if (!m_hasPalette || !m_hasBody || m_header.planes > 32 || w > kMaxRimImageSide || h > kMaxRimImageSide)
        return kErrorInvalidRimItem;
    // A ByteRun1 byte pair yields at most 128 bytes: a body too small for that is cut short.
    const std::uint64_t available =
        m_header.compression == 1 ? std::uint64_t(m_body.size()) * 64 : std::uint64_t(m_body.size());
    return bodyBytes() > available ? DWORD(kErrorInvalidRimItem) : DWORD(0);
}

// Writes h rows of w three-byte pixels at out + y × pitch, swapping red and blue when bgr is set.
// A mask row is stepped over because only the plane rows of each line are read. On an error, the
// rows already written stay.
DWORD RimImage::decode(std::uint8_t* out, std::size_t pitch, bool bgr) const {
    const unsigned w = m_header.width, h = m_header.height, planes = m_header.planes;
    if (const DWORD error = checkSizes())
        return error;
    if (w == 0 || h == 0)
        return 0;
    const std::size_t rowBytes = (w + 7) / 8;
    const std::size_t rowsPerLine = planes + ((m_header.masking & 1) ? 1 : 0);
    const std::size_t lineBytes = rowsPerLine * rowBytes;

    // The planes of picture row y: in the body as it is, or unpacked one line at a time (a
    // compressed body is never unpacked whole: a large picture would need as much again).
    std::vector<std::uint8_t> unpackedLine;
    std::optional<ByteRun1Stream> packed;
    if (m_header.compression == 1) {
        unpackedLine.resize(lineBytes);
        packed.emplace(m_body);
    }
    auto lineOf = [&](unsigned y) -> const std::uint8_t* {
        if (!packed)
            return m_body.data() + std::size_t(y) * lineBytes;
        return packed->read(unpackedLine) ? unpackedLine.data() : nullptr;
    };

    const std::size_t colours = colourCount();
    // When the palette has an entry for every index the planes can form, the per-pixel check is
    // skipped: 4 planes with 16 colours need none.
    const bool everyIndexValid = planes < 32 && colours >= (std::size_t(1) << planes);
    const std::uint8_t* pal = m_palette.data();
    const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;

    // Up to 8 planes, an index fits the one byte per pixel that a kSpread word provides.
    if (planes <= 8) {
        // Eight pixels at a time: each plane byte spreads into one bit of eight index bytes.
        std::vector<std::uint64_t> indices(rowBytes);
        for (unsigned y = 0; y < h; ++y) {
            const std::uint8_t* line = lineOf(y);
            if (!line)
                return kErrorInvalidRimItem;
            std::fill(indices.begin(), indices.end(), 0);
            for (unsigned p = 0; p < planes; ++p) {
                const std::uint8_t* plane = line + std::size_t(p) * rowBytes;
                for (std::size_t k = 0; k < rowBytes; ++k)
                    indices[k] |= kSpread[plane[k]] << p;
            }
            std::uint8_t* o = out + y * pitch;
            for (unsigned x = 0; x < w; ++x, o += 3) {
                // Taken by shift, so that pixel 0 is the lowest byte on any machine.
                const unsigned i = static_cast<unsigned>(indices[x / 8] >> (8 * (x % 8))) & 0xFF;
                if (!everyIndexValid && i >= colours)
                    return kErrorInvalidRimItem;
                o[r] = pal[3 * i];
                o[1] = pal[3 * i + 1];
                o[b] = pal[3 * i + 2];
            }
        }
        return 0;
    }

    // 9 to 32 planes: indices are built bit by bit per pixel, and each one is checked against the
    // palette.
    std::vector<std::uint32_t> indices(w);
    for (unsigned y = 0; y < h; ++y) {
        const std::uint8_t* line = lineOf(y);
        if (!line)
            return kErrorInvalidRimItem;
        std::fill(indices.begin(), indices.end(), 0);
        for (unsigned p = 0; p < planes; ++p) {
            const std::uint8_t* plane = line + std::size_t(p) * rowBytes;
            for (unsigned x = 0; x < w; ++x)
                indices[x] |= std::uint32_t((plane[x / 8] >> (7 - x % 8)) & 1) << p;
        }
        std::uint8_t* o = out + y * pitch;
        for (unsigned x = 0; x < w; ++x, o += 3) {
            const std::size_t i = indices[x];
            if (i >= colours)
                return kErrorInvalidRimItem;
            o[r] = pal[3 * i];
            o[1] = pal[3 * i + 1];
            o[b] = pal[3 * i + 2];
        }
    }
    return 0;
}

} // namespace packwell
