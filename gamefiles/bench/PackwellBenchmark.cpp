// Packwell's compression and image figures beside zlib's Huffman-only mode, in one run.
//
//   packwell_benchmark [MB per input]   (default 50)
//
// For each input: the container's size against the order-0 entropy bound of the same bytes, and
// compression and decompression speed against deflate(Z_HUFFMAN_ONLY) and inflate of its stream.
// The decompression entry point (its output in a new block) is timed four ways beside zlib's
// inflate into a buffer made once: into fresh small pages (the fallback where the kernel has no
// huge pages), into fresh huge pages, into a block handed back by the previous call (the usual
// case of reading one level after another), and the core decoder into warm memory (the floor).
// Page faults per call are printed too: on a busy machine they say what the seconds cannot.
// Then the decoding speed of a 1024 x 1024, 8-plane RIM picture.

#include "../test/TestData.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <packwell/Packwell.h>
#include <packwell/RifCodec.h>
#include <platform/LargeBlocks.h>
#include <random>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

using namespace packwell;
using Bytes = std::vector<std::uint8_t>;

namespace {

double bestSeconds(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double entropyBytes(const Bytes& in) {
    std::array<std::uint64_t, 256> counts{};
    for (std::uint8_t b : in)
        ++counts[b];
    double bits = 0;
    for (std::uint64_t c : counts)
        if (c)
            bits -= double(c) * std::log2(double(c) / double(in.size()));
    return bits / 8;
}

// Deflate with Z_HUFFMAN_ONLY into `out` (sized by deflateBound); returns the stream's length.
std::size_t zlibHuffmanDeflate(const Bytes& in, Bytes& out) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_HUFFMAN_ONLY);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    const std::size_t length = z.total_out;
    deflateEnd(&z);
    return length;
}

void zlibInflate(const std::uint8_t* in, std::size_t size, Bytes& out) {
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    inflateEnd(&z);
}

void compressionRow(const char* name, const Bytes& in) {
    const double mb = double(in.size()) / 1e6;
    // Codec speed: both sides write into buffers made once, outside the timing.
    Bytes packed(maxRifContainerSize(in.size()));
    std::size_t packedSize = 0;
    const double tc = bestSeconds(3, [&] { packedSize = compressRifInto(in, packed.data()); });
    packed.resize(packedSize);
    RifHeader header;
    if (readRifHeader(packed, false, header) != RifStatus::Ok)
        std::abort();
    Bytes back(in.size());
    const double td = bestSeconds(3, [&] {
        if (decodeRifStream(header, back.data()) != RifStatus::Ok)
            std::abort();
    });
    if (back != in)
        std::abort();

    Bytes zpacked(compressBound(uLong(in.size())) + 1024);
    std::size_t zsize = 0;
    const double tzc = bestSeconds(3, [&] { zsize = zlibHuffmanDeflate(in, zpacked); });
    Bytes zback(in.size());
    const double tzd = bestSeconds(3, [&] { zlibInflate(zpacked.data(), zsize, zback); });
    if (zback != in)
        std::abort();

    // The entry points as the editor calls them, each call with its own new block.
    const double tec = bestSeconds(3, [&] {
        DWORD size = 0;
        ReleaseMemory(CompressRIF(in.data(), LONG(in.size()), &size));
    });
    // Decompression through the entry point: fresh small pages, fresh huge pages, a block reused.
    struct Way {
        const char* name;
        bool huge, keep;
        double seconds = 0, faults = 0;
    };
    Way ways[] = {
        {"fresh 4 KB pages", false, false}, {"fresh huge pages", true, false}, {"reused block", true, true}};
    for (Way& way : ways) {
        platform::LargeBlocks::setHugePages(way.huge);
        platform::LargeBlocks::setKeeping(way.keep);
        ReleaseMemory(DecompressRIF(packed.data(), nullptr)); // a block to reuse, when keeping
        const long faults = minorFaults();
        way.seconds = bestSeconds(3, [&] {
            DWORD size = 0;
            ReleaseMemory(DecompressRIF(packed.data(), &size));
        });
        way.faults = double(minorFaults() - faults) / 3;
    }
    platform::LargeBlocks::setHugePages(true);
    platform::LargeBlocks::setKeeping(true);
    const double ted = ways[1].seconds;

    const double bound = entropyBytes(in);
    std::printf(
        "%-11s %6.2f MB  entropy bound %10.0f B  REBCRIF1 %10zu B (x%.4f of the bound)  zlib Huffman-only "
        "%10zu B (x%.4f)\n",
        name, mb, bound, packed.size(), double(packed.size()) / bound, zsize, double(zsize) / bound);
    std::printf("%-11s compress   %7.1f MB/s  zlib deflate %7.1f MB/s  (x%.2f)   entry point with allocation "
                "%7.1f MB/s\n",
                "", mb / tc, mb / tzc, tzc / tc, mb / tec);
    std::printf("%-11s decompress %7.1f MB/s  zlib inflate %7.1f MB/s  (x%.2f)   entry point with allocation "
                "%7.1f MB/s\n",
                "", mb / td, mb / tzd, tzd / td, mb / ted);
    for (const Way& way : ways)
        std::printf("%-11s   DecompressRIF into %-17s %7.1f MB/s  vs zlib inflate x%.2f  vs warm core x%.2f  "
                    "%8.0f page faults a call\n",
                    "", way.name, mb / way.seconds, tzd / way.seconds, td / way.seconds, way.faults);
}

void rimRow() {
    // A 1024 x 1024 picture of 256 colours with smooth areas and noise, through CreateRIM.
    const unsigned w = 1024, h = 1024;
    Bytes rgb(std::size_t(w) * h * 3);
    std::mt19937 rng(5);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const unsigned index = ((x / 16 + y / 16) * 7 + (rng() % 8 == 0 ? rng() % 5 : 0)) & 0xFF;
            std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(index);
            p[1] = static_cast<std::uint8_t>(255 - index);
            p[2] = static_cast<std::uint8_t>(index * 3);
        }
    RIMFILEINFO info{};
    info.dwSize = sizeof info;
    info.images[0].dwWidth = w;
    info.images[0].dwHeight = h;
    info.images[0].dwPlanes = 3;
    HRIM created = CreateRIM(&info, rgb.data(), DWORD(rgb.size()));
    DWORD fileSize = 0;
    auto* file = static_cast<std::uint8_t*>(CompressRIM(created, &fileSize));
    CloseRIMHandle(created);
    RIMFILEINFO readInfo{};
    readInfo.dwSize = sizeof readInfo;
    HRIM handle = GetRIMFileInfo(file, fileSize, &readInfo);
    Bytes out(rgb.size());
    const double t = bestSeconds(5, [&] {
        DWORD size = DWORD(out.size());
        if (!DecompressRIM(handle, 1, RIM_GET_RGB, out.data(), &size))
            std::abort();
    });
    if (out != rgb)
        std::abort();
    const double tb = bestSeconds(5, [&] {
        HRIMBITMAP bitmap = nullptr;
        DWORD size = sizeof bitmap;
        if (!DecompressRIM(handle, 1, RIM_GET_BITMAP, &bitmap, &size))
            std::abort();
        ReleaseMemory(bitmap);
    });
    std::printf("RIM decode  %ux%u, %u planes: RGB %7.1f MB/s of output pixels, bitmap %7.1f MB/s\n", w, h,
                readInfo.images[0].dwPlanes, double(rgb.size()) / 1e6 / t, double(rgb.size()) / 1e6 / tb);
    CloseRIMHandle(handle);
    ReleaseMemory(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: packwell_benchmark [MB]\n"
                    "Times the compression of MB million bytes (50 by default) of a level tree, random\n"
                    "bytes and text against zlib, and the RIM codec.\n");
        return 0;
    }
    const std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    const std::size_t n = mb * 1000 * 1000;
    std::printf("zlib %s; best of 3 runs each\n", zlibVersion());
    compressionRow("level tree", testdata::levelTree(n));
    compressionRow("random", testdata::randomBytes(n));
    compressionRow("text", testdata::text(n));
    rimRow();
    return 0;
}
